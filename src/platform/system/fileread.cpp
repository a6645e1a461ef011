// File reading with the classic I/O error codes of the program's messages.
#include "platform/system/fileread.h"

#include "platform/system/descriptor.h"
#include "platform/system/filenames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads the start of a file and reports failures as the codes listed in the header. ReadFileHead
// hands each errno, with the stage it came from, to IOErrorCodeFromErrno, which needs the stage
// only for EIO and for errors without a case of their own. The caller's array is emptied first and
// filled only after the read has succeeded.
int IOErrorCodeFromErrno(int err, const QString &path, TIOStage stage)
{
    switch (err) {
    case ENOENT:
        // Windows tells a missing file from a missing directory on its way.
        return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5;
    case ETXTBSY:
    case EBUSY:
        return 32;
    case ENOSPC:
    case EDQUOT:
        return 112;
    case EIO:
        return stage == ioWrite ? 101 : 100;
    default:
        return stage == ioOpen ? 5 : stage == ioRead ? 100 : 101;
    }
}

int ReadFileHead(const QString &path, qint64 maxBytes, QByteArray &data, qsizetype slack)
{
    data.clear();
    if (path.isEmpty())
        return 2;
    const QByteArray name = EncodeFileName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return IOErrorCodeFromErrno(errno, path, ioOpen);
    const TDescriptor file(fd);
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return IOErrorCodeFromErrno(errno, path, ioRead);
    // Opening a directory read-only succeeds, so it has to be caught here and not by the errno of
    // open().
    if (S_ISDIR(st.st_mode))
        return 5;

    // Not filled first: the read fills it.
    QByteArray buffer;
    // Reserved before the resize, so that the slack is part of the same allocation; negative sizes
    // count as 0.
    buffer.reserve(qsizetype(qMax<qint64>(maxBytes, 0)) + qMax<qsizetype>(slack, 0));
    buffer.resize(qsizetype(qMax<qint64>(maxBytes, 0)));
    qsizetype got = 0;
    // read() may give less than asked for, so only a full buffer or n == 0 ends the loop.
    while (got < buffer.size()) {
        const ssize_t n = ::read(file.get(), buffer.data() + got, size_t(buffer.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IOErrorCodeFromErrno(errno, path, ioRead);
        }
        if (n == 0)
            break;
        got += n;
    }
    buffer.truncate(got);
    data = buffer;
    return 0;
}
