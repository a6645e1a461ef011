// main(): the command line, then the program's start.
#include "app/cmdline.h"
#include "app/librarycommands.h"
#include "app/startup.h"
#include "platform/system/application.h"
#include "platform/system/translation.h"

#include <QDir>
#include <QList>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Qt ends the process with abort() when it cannot reach the display (a
// DISPLAY naming no running server), after a warning that says why. While
// the application object is made its messages are held back: a fatal one
// ends the program with one line naming the reason and status 1; otherwise
// they are passed on as they came.
class StartupMessages
{
public:
    StartupMessages() { previous_ = qInstallMessageHandler(&StartupMessages::handle); }
    ~StartupMessages()
    {
        qInstallMessageHandler(previous_);
        for (const Held &m : std::as_const(held_))
            previous_(m.type, QMessageLogContext(), m.text);
    }
    StartupMessages(const StartupMessages &) = delete;
    StartupMessages &operator=(const StartupMessages &) = delete;

private:
    struct Held
    {
        QtMsgType type;
        QString text;
    };
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtFatalMsg) {
            held_.append({type, text});
            return;
        }
        const QString reason = held_.isEmpty() ? text.section(QLatin1Char('\n'), 0, 0) : held_.constFirst().text;
        std::fprintf(stderr, "zelvar: cannot open a window on the display: %s\n", reason.toLocal8Bit().constData());
        std::_Exit(1);
    }

    static inline QtMessageHandler previous_ = nullptr;
    static inline QList<Held> held_;
};

} // namespace

int main(int argc, char **argv)
{
    // The program's texts in the user's language, from the first one.
    SelectUserLanguage();
    // The command line is read before Qt starts, so that --help and
    // --version work without a display.
    const QStringList arguments = CommandLineArguments(argc, argv);
    const TCommandLine command = ParseCommandLine(arguments, QDir::currentPath());
    switch (command.action) {
    case TCommandLine::Action::Help:
    case TCommandLine::Action::Version:
        std::fputs(command.output.toLocal8Bit().constData(), stdout);
        return 0;
    case TCommandLine::Action::Error:
        std::fputs(command.output.toLocal8Bit().constData(), stderr);
        return 1;
    case TCommandLine::Action::Library:
        return RunLibraryCommands(command, stdout, stderr);
    case TCommandLine::Action::Run:
        break;
    }
    // Without a display Qt would abort; say what is missing instead.
    if (!HasGraphicalDisplay(arguments, QProcessEnvironment::systemEnvironment().toStringList())) {
        std::fputs("zelvar: needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
        return 1;
    }
    RestrictTextShapers();
    auto startupMessages = std::make_unique<StartupMessages>();
    TZelvarApplication app(argc, argv);
    startupMessages.reset();
    InstallQtTranslations();
    return RunZelvar(command.path);
}
