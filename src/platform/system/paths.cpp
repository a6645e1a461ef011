// Where the program keeps its files: settings, scratch files, help, the user's
// font directory.
#include "platform/system/paths.h"

#include "platform/system/filenames.h"

#include "platform/system/application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

#include <fcntl.h>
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
    const QString dir = config + QStringLiteral("/zelvar");
    QDir().mkpath(dir);
    return withSlash(dir);
}

QString ScratchDir()
{
    // Private to this running instance: two instances never share a scratch
    // file. A private directory in the temporary folder, else one beside the
    // executable; removed when the program ends.
    static QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/zelvar-XXXXXX"));
    if (tmp.isValid())
        return withSlash(tmp.path());
    static QTemporaryDir beside(Application().ExeDir() + QStringLiteral(".zelvar-XXXXXX"));
    return beside.isValid() ? withSlash(beside.path()) : withSlash(QDir::tempPath());
}

QString GetWindowsDir()
{
    return envOrHome("XDG_DATA_HOME", "/.local/share");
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
