// Folders walked for font files, identities, whole-file reads.
#include "platform/system/filewalk.h"

#include "platform/system/descriptor.h"
#include "platform/system/filenames.h"

#include <QList>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Finds files by the ending of their names below a folder, and reads a file whole together with
// its identity. WalkFiles turns the root into bytes and starts a Walk, which keeps a stack of
// folders still to list and a set of those already seen, and hands each match to visit at once on
// the calling thread. ReadWholeFile compares the identity before and after the read and starts
// again when they differ. Both get the text of a failure from reasonOf.
QString reasonOf(int err)
{
    switch (err) {
    case ENOENT:
        return QStringLiteral("it does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case ENOTDIR:
        return QStringLiteral("it is no folder");
    case ELOOP:
        return QStringLiteral("too many symbolic links");
    case EIO:
        return QStringLiteral("the disk could not be read");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

bool endsWithOneOf(const char *name, size_t length, const QList<QByteArray> &endings)
{
    for (const QByteArray &e : endings) {
        const size_t n = size_t(e.size());
        // The name must be longer than the ending: "a.ttf" matches ".ttf", a file named just
        // ".ttf" does not.
        if (length > n && ::strncasecmp(name + length - n, e.constData(), n) == 0)
            return true;
    }
    return false;
}

struct Walk
{
    // The references and the pointer belong to the caller of WalkFiles, so a Walk must not outlive
    // that call.
    const QList<QByteArray> &endings;
    const std::function<void(TWalkEntry, const QString &, const TFileIdentity &, const QString &)> &visit;
    const std::atomic<bool> *cancel;
    QSet<QPair<quint64, quint64>> seen; // folders walked: (device, inode)

    // Relaxed order is enough, because the flag only ends the loops and no other data is read on
    // the strength of it.
    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }

    // Walks one folder given by its bytes; false and reason when it cannot be listed.
    bool folder(const QByteArray &dir, QString *reason)
    {
        // Folders are walked one level at a time with a stack, so that a deep
        // tree costs no deep recursion.
        QList<QByteArray> pending{dir};
        // While this is set, a failed open concerns the root and ends the walk with false; later
        // failures go to visit and the walk goes on.
        bool first = true;
        while (!pending.isEmpty() && !cancelled()) {
            const QByteArray path = pending.takeLast();
            int fd;
            do
                fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
            while (fd < 0 && errno == EINTR);
            if (fd < 0) {
                const QString why = reasonOf(errno);
                if (first) {
                    if (reason)
                        *reason = why;
                    return false;
                }
                visit(TWalkEntry::Unreadable, DecodeFileName(path), {}, why);
                continue;
            }
            struct stat dst;
            // The open descriptor is asked, not the path, so a folder reached by another name or
            // link is recognised. A link inside a folder that points back to it ends here.
            if (::fstat(fd, &dst) != 0 || seen.contains({quint64(dst.st_dev), quint64(dst.st_ino)})) {
                ::close(fd);
                first = false;
                continue;
            }
            seen.insert({quint64(dst.st_dev), quint64(dst.st_ino)});
            // From here on the stream owns fd and closedir() closes it; only when fdopendir()
            // fails must fd be closed by hand.
            DIR *d = ::fdopendir(fd);
            if (!d) {
                ::close(fd);
                continue;
            }
            first = false;
            const QByteArray prefix = path.endsWith('/') ? path : path + '/';
            while (dirent *e = ::readdir(d)) {
                if (cancelled())
                    break;
                const char *name = e->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                const size_t length = std::strlen(name);
                const bool wanted = endsWithOneOf(name, length, endings);
                // Links and entries of unknown type pass both tests below and are settled by
                // fstatat(), whatever their name, since they may lead to a folder.
                const unsigned char type = e->d_type;
                // Only what may be a folder or a wanted file is looked at.
                if (type == DT_REG && !wanted)
                    continue;
                if (type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK)
                    continue;
                struct stat st;
                // Looked up relative to the open folder; the flag 0 follows links, so st describes
                // the target.
                if (::fstatat(::dirfd(d), name, &st, 0) != 0)
                    continue; // a dangling link, a loop of links: nothing to index
                if (S_ISDIR(st.st_mode)) {
                    // Only noted here and opened later, so that one folder at a time is open
                    // however deep the tree is.
                    pending.append(prefix + QByteArray(name, qsizetype(length)));
                } else if (S_ISREG(st.st_mode) && wanted) {
                    visit(TWalkEntry::File, DecodeFileName(prefix + QByteArray(name, qsizetype(length))),
                          IdentityOfStat(st), QString());
                }
            }
            ::closedir(d);
        }
        // A cancelled walk returns true as well, so the caller has to look at cancel to tell it
        // from a finished one.
        return true;
    }
};

} // namespace

bool WalkFiles(const QString &root, const QList<QByteArray> &endings,
               const std::function<void(TWalkEntry, const QString &, const TFileIdentity &, const QString &)> &visit,
               const std::atomic<bool> *cancel, QString *reason)
{
    Walk walk{endings, visit, cancel, {}};
    return walk.folder(EncodeFileName(root), reason);
}

QString ReadWholeFile(const QString &path, qint64 maxBytes, QByteArray *bytes, TFileIdentity *identity)
{
    bytes->resize(0); // keeps its room for the next file
    const QByteArray name = EncodeFileName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd;
        do
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return reasonOf(errno);
        const TDescriptor file(fd);
        struct stat before;
        if (::fstat(file.get(), &before) != 0)
            return reasonOf(errno);
        // Tested on the open descriptor, so that the answer holds for the very file that is read
        // below.
        if (!S_ISREG(before.st_mode))
            return QStringLiteral("it is no regular file");
        if (before.st_size == 0)
            return QStringLiteral("the file is empty");
        if (before.st_size > maxBytes)
            return QStringLiteral("it is too large for a font");
        bytes->resize(qsizetype(before.st_size));
        qint64 done = 0;
        while (done < before.st_size) {
            const ssize_t n = ::pread(file.get(), bytes->data() + done, size_t(before.st_size - done), done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                bytes->clear();
                return reasonOf(errno);
            }
            if (n == 0)
                break; // cut short while read: read again
            done += n;
        }
        struct stat after;
        if (::fstat(file.get(), &after) != 0)
            return reasonOf(errno);
        // Too few bytes, or another size or time, means that the buffer may mix two versions of
        // the file.
        const TFileIdentity was = IdentityOfStat(before), is = IdentityOfStat(after);
        if (done == before.st_size && was == is) {
            if (identity)
                *identity = is;
            return QString();
        }
        // The file changed while it was read: read it again.
        if (identity)
            *identity = is;
        // Drops the tail that was not filled: with 600 of 1000 bytes read, 600 remain. After the
        // third attempt these bytes and the identity taken last are the result.
        bytes->resize(qsizetype(done));
    }
    return QString(); // still changing: the last read counts
}
