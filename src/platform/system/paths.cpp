// Where the program keeps its files: settings, scratch files, help, the user's
// font directory.
#include "platform/system/paths.h"

#include "platform/system/filenames.h"

#include "platform/system/application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <pwd.h>
#include <unistd.h>

namespace {

QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// The user's home directory: HOME, or the user database's entry when HOME
// is unset, empty or not absolute (never the root directory in its place).
QString homeDir()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    const passwd *pw = ::getpwuid(::geteuid());
    if (pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return QDir::cleanPath(DecodeFileName(QByteArray(pw->pw_dir)));
    return {};
}

QString envOrHome(const char *var, const char *homeSuffix)
{
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return QDir::cleanPath(v);
    const QString home = homeDir();
    if (home.isEmpty())
        return {};
    return QDir::cleanPath(home + QLatin1String(homeSuffix));
}

} // namespace

bool IsWritableDir(const QString &dir)
{
    const QByteArray path = EncodeFileName(dir);
    // Asked with the effective credentials, which the writes use too (plain
    // access() answers yes for root even where its capabilities are dropped).
    return QFileInfo(dir).isDir() && ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

QString PortableMarkerName()
{
    return QStringLiteral("zelvar.portable");
}

bool KeepsFilesBesideProgram()
{
    const QString exeDir = Application().ExeDir();
    return QFileInfo(exeDir + PortableMarkerName()).isFile() && IsWritableDir(exeDir);
}

QString DefaultBrowseDir()
{
    if (KeepsFilesBesideProgram())
        return Application().ExeDir();
    const QString fonts = UserFontsDir();
    if (!fonts.isEmpty())
        return withSlash(fonts);
    return withSlash(QDir::homePath());
}

QString SettingsDir()
{
    const QString exeDir = Application().ExeDir();
    if (KeepsFilesBesideProgram())
        return exeDir;
    const QString config = envOrHome("XDG_CONFIG_HOME", "/.config");
    // No home folder: the settings live as long as the run (never in a
    // folder made at the root).
    if (config.isEmpty())
        return ScratchDir();
    const QString dir = config + QStringLiteral("/zelvar");
    QDir().mkpath(dir);
    return withSlash(dir);
}

namespace {

// A scratch directory holds a lock file that its instance keeps locked for
// as long as it runs: a directory whose lock can be taken was left behind.
constexpr char ScratchLockName[] = ".instance-lock";
constexpr char ScratchPattern[] = "zelvar-XXXXXX";

class ScratchDirectory
{
public:
    ~ScratchDirectory() { Remove(); }
    QString Path()
    {
        if (path_.isEmpty())
            Make();
        return path_;
    }
    void Remove()
    {
        if (path_.isEmpty())
            return;
        QDir(path_).removeRecursively();
        if (lockFd_ >= 0)
            ::close(lockFd_);
        lockFd_ = -1;
        path_.clear();
    }

private:
    void Make()
    {
        // In the temporary folder, else beside the executable.
        for (const QString &base : {QDir::tempPath() + QLatin1Char('/'), Application().ExeDir() + QLatin1Char('.')}) {
            QByteArray name = EncodeFileName(base) + ScratchPattern;
            if (!::mkdtemp(name.data()))
                continue;
            path_ = DecodeFileName(name);
            lockFd_ = ::open((name + '/' + ScratchLockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lockFd_ >= 0)
                ::flock(lockFd_, LOCK_EX | LOCK_NB);
            return;
        }
    }
    QString path_;
    int lockFd_ = -1;
};

ScratchDirectory &Scratch()
{
    static ScratchDirectory dir;
    return dir;
}

} // namespace

bool SettingsOutliveTheRun()
{
    return KeepsFilesBesideProgram() || !envOrHome("XDG_CONFIG_HOME", "/.config").isEmpty();
}

QString ScratchDir()
{
    // Private to this running instance: two instances never share a scratch
    // file. Removed when the program ends.
    const QString dir = Scratch().Path();
    return dir.isEmpty() ? withSlash(QDir::tempPath()) : withSlash(dir);
}

void RetireScratchFile(const QString &path)
{
    static QList<QByteArray> retired;
    static quint64 next = 0;
    const QByteArray from = EncodeFileName(path);
    const QByteArray aside = from + ".retired" + QByteArray::number(++next);
    if (::rename(from.constData(), aside.constData()) != 0) {
        ::unlink(from.constData());
        return;
    }
    retired.append(aside);
    QAbstractEventDispatcher *dispatcher = QCoreApplication::instance()
                                               ? QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())
                                               : nullptr;
    const auto unlinkRetired = [] {
        for (const QByteArray &file : std::exchange(retired, {}))
            ::unlink(file.constData());
    };
    if (!dispatcher) {
        unlinkRetired();
        return;
    }
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, unlinkRetired);
    }
}

void RemoveScratchDir()
{
    Scratch().Remove();
}

int RemoveStaleScratchDirs()
{
    const QDir temp(QDir::tempPath());
    // One pass over the folder's names, with no pattern machine to build: the
    // temporary folder is listed at every start.
    constexpr size_t prefix = sizeof ScratchPattern - 1 - 6; // "zelvar-"
    QStringList names;
    EntriesIn(temp.path(), TEntryKind::Directory, names, [](const char *name, size_t length) {
        return length == sizeof ScratchPattern - 1 && std::memcmp(name, ScratchPattern, prefix) == 0;
    });
    int removed = 0;
    for (const QString &name : std::as_const(names)) {
        const QByteArray dir = EncodeFileName(temp.filePath(name));
        struct stat st;
        if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        // No lock file: not a scratch directory of this kind, or one being made.
        const int fd = ::open((dir + '/' + ScratchLockName).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        const bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && QDir(DecodeFileName(dir)).removeRecursively())
            ++removed;
        ::close(fd);
    }
    return removed;
}

QString GetWindowsDir()
{
    return envOrHome("XDG_DATA_HOME", "/.local/share");
}

QString UserCacheDir()
{
    return envOrHome("XDG_CACHE_HOME", "/.cache");
}

QString FontsSubdir()
{
    return QStringLiteral("fonts");
}

QString UserFontsDir()
{
    const QString base = GetWindowsDir();
    if (base.isEmpty())
        return {};
    const QString dir = base + QLatin1Char('/') + FontsSubdir();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return {};
    return dir;
}
