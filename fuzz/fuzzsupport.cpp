/*
 * Sets up one headless environment per process and keeps what the helpers share: a message counter
 * and a temporary directory. InitFuzzEnvironment has to run first, because the sandbox functions
 * dereference the pointer it sets. A target then passes its input to WriteSandboxFile, which
 * stamps every file with a new time. A broken property ends the process in FuzzFailure.
 */
#include "fuzzsupport.h"

#include "dialogs/messagedialogs.h"
#include "platform/system/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

int messages = 0;
QTemporaryDir *sandbox = nullptr;

} // namespace

void InitFuzzEnvironment(int *argc, char ***argv)
{
    // Has to come before the application object, whose constructor picks Qt's platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object lives as long as the fuzzing process.
    static int appArgc = 1;
    // Static like the count, because QApplication keeps referring to its arguments for as long as
    // it lives.
    static char name[] = "zelvar-fuzz";
    static char *appArgv[] = {name, nullptr};
    (void)argc;
    (void)argv;
    static TZelvarApplication *app = new TZelvarApplication(appArgc, appArgv);
    (void)app;

    SetMessageHook([](const QString &, TMessageKind) {
        ++messages;
        return 1; // OK
    });
    Application().SetExceptionHandler([](const QString &) { ++messages; });

    // In memory where there is such a file system: the settings file is
    // flushed to disk on every write, which a disk makes slow.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    sandbox = new QTemporaryDir(base + QStringLiteral("/zelvar-fuzz-XXXXXX"));
    const QString root = sandbox->path();
    QDir(root).mkpath(QStringLiteral("bin"));
    QDir(root).mkpath(QStringLiteral("data"));
    QDir(root).mkpath(QStringLiteral("config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    Application().SetExeName(root + QStringLiteral("/bin/zelvar"));
    std::atexit([] { delete sandbox; });
}

QString SandboxDir()
{
    return sandbox->path() + QLatin1Char('/');
}

int MessageCount()
{
    return messages;
}

void ResetMessageCount()
{
    messages = 0;
}

void GiveNewTimestamp(const QString &path)
{
    // Whole seconds: the first call stamps 1000000001, the next 1000000002, so two quick writes
    // still differ.
    static long long tick = 1000000000;
    ++tick;
    const timespec times[2] = {{tick, 0}, {tick, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

QString WriteSandboxFile(const QString &name, const char *data, std::size_t size)
{
    const QString path = SandboxDir() + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        FuzzFailure("cannot write a file into the sandbox");
    f.write(data, qint64(size));
    f.close();
    // Only after the close, since flushing the written bytes would set the time to the present
    // again.
    GiveNewTimestamp(path);
    return path;
}

void FuzzFailure(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}
