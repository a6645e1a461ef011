// The freedesktop home trash, written to by the program itself.
#include "platform/system/trash.h"
#include "platform/system/filecopy.h"
#include "platform/system/filenames.h"
#include "platform/system/replacefile.h"

#include "platform/system/paths.h"
#include "platform/system/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// "a.ttf" -> "a.2.ttf": the suffix stays last, so the file keeps its type.
QString numberedName(const QString &name, int n)
{
    if (n <= 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return name + QLatin1Char('.') + QString::number(n);
    return name.left(dot) + QLatin1Char('.') + QString::number(n) + name.mid(dot);
}

// The path as the trash info records it: absolute, its bytes percent-encoded
// as a URL path is, "/" kept, as the freedesktop.org trash format asks (a
// name that is no UTF-8 keeps its bytes).
QByteArray infoPath(const QString &absolute)
{
    return EncodeFileName(absolute).toPercentEncoding("/");
}

void removeFile(const QString &path)
{
    ::unlink(EncodeFileName(path).constData());
}

// Copies a file whose trash lies on another file system, then removes it.
bool copyThenRemove(const QString &from, const QString &to)
{
    if (!CopyFileProgress(from, to, nullptr, TCopyMode::cmNoReplace))
        return false;
    if (::unlink(EncodeFileName(from).constData()) != 0) {
        removeFile(to);
        return false;
    }
    return true;
}

} // namespace

QString HomeTrashDir()
{
    const QString data = GetWindowsDir();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Trash");
}

bool MoveToTrash(const QString &path, QString *trashedAs, QString *error, const QDateTime &when)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Names are taken as bytes throughout: a name that is no UTF-8 too.
    const QFileInfo source(path);
    if (!FileOrLinkExists(path))
        return fail(Tr(QStringLiteral("%1 does not exist")).arg(DisplayFileName(path)));
    const QString trash = HomeTrashDir();
    if (trash.isEmpty())
        return fail(Tr(QStringLiteral("there is no data folder for the trash")));
    const QString files = trash + QStringLiteral("/files");
    const QString info = trash + QStringLiteral("/info");
    if (!QDir().mkpath(files) || !QDir().mkpath(info))
        return fail(Tr(QStringLiteral("the trash folder %1 cannot be made")).arg(trash));

    const QByteArray infoText = "[Trash Info]\nPath=" + infoPath(source.absoluteFilePath())
                                + "\nDeletionDate=" + when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1()
                                + "\n";
    for (int n = 1; n < 10000; ++n) {
        const QString name = numberedName(source.fileName(), n);
        const QString infoFile = info + QLatin1Char('/') + name + QStringLiteral(".trashinfo");
        const QString target = files + QLatin1Char('/') + name;
        // The info file reserves the name: made only where none is.
        const int fd = ::open(EncodeFileName(infoFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(Tr(QStringLiteral("the trash cannot be written: %1")).arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        const bool written = WriteAllTo(fd, infoText);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            removeFile(infoFile);
            return fail(Tr(QStringLiteral("the trash cannot be written")));
        }
        if (FileOrLinkExists(target)) {
            // A file without its info file: leave it, take the next name.
            removeFile(infoFile);
            continue;
        }
        const QByteArray from = EncodeFileName(source.absoluteFilePath());
        const QByteArray to = EncodeFileName(target);
        bool moved = ::rename(from.constData(), to.constData()) == 0;
        if (!moved && errno == EXDEV)
            moved = copyThenRemove(source.absoluteFilePath(), target);
        if (!moved) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            removeFile(infoFile);
            return fail(Tr(QStringLiteral("%1 cannot be moved to the trash: %2")).arg(DisplayFileName(path), why));
        }
        if (trashedAs)
            *trashedAs = target;
        return true;
    }
    return fail(Tr(QStringLiteral("the trash holds too many files of that name")));
}

bool RestoreFromTrash(const QString &trashedAs, const QString &original)
{
    if (FileOrLinkExists(original))
        return false;
    const QByteArray from = EncodeFileName(trashedAs), to = EncodeFileName(original);
    bool ok = ::rename(from.constData(), to.constData()) == 0;
    if (!ok && errno == EXDEV)
        ok = copyThenRemove(trashedAs, original);
    if (!ok)
        return false;
    const QFileInfo t(trashedAs);
    removeFile(t.absolutePath() + QStringLiteral("/../info/") + t.fileName() + QStringLiteral(".trashinfo"));
    return true;
}
