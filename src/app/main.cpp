#include "app/cmdline.h"
#include "app/startup.h"
#include "platform/system/application.h"

#include <QDir>
#include <QProcessEnvironment>

#include <cstdio>

int main(int argc, char **argv)
{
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
    case TCommandLine::Action::Run:
        break;
    }
    // Without a display Qt would abort; say what is missing instead.
    if (!HasGraphicalDisplay(arguments, QProcessEnvironment::systemEnvironment().toStringList())) {
        std::fputs("zelvar: needs a graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
        return 1;
    }
    RestrictTextShapers();
    TZelvarApplication app(argc, argv);
    return RunZelvar(command.path);
}
