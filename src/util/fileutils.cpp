// File utilities: names, directories and sizes (the copy of a file is
// platform/system/filecopy.cpp).
#include "util/fileutils.h"

#include "platform/system/filenames.h"

#include <dirent.h>
#include <sys/stat.h>

QString ExtractBaseName(const QString &path)
{
    qsizetype start = 0;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char(':')) {
            start = i + 1;
            break;
        }
    }
    QString name = path.mid(start, 255);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString StripTrailingBackslash(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

bool DirExists(const QString &dir)
{
    if (dir.isEmpty())
        return false;
    QString path = StripTrailingBackslash(dir);
    if (path.isEmpty())
        path = QStringLiteral("/"); // the root lost its separator
    // A directory counts when it can be listed (it always lists its own ".").
    DIR *d = ::opendir(EncodeFileName(path).constData());
    if (!d)
        return false;
    ::closedir(d);
    return true;
}

std::int32_t FileSizeOf(const QString &path)
{
    if (path.isEmpty())
        return -1;
    struct stat st;
    if (::stat(EncodeFileName(path).constData(), &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode))
        return 0;
    return std::int32_t(std::uint32_t(std::uint64_t(st.st_size) & 0xFFFFFFFFu));
}
