// Program start in its fixed order, and the message loop.
#include "app/startup.h"

#include "about/aboutwindow.h"
#include "app/mainwindow.h"
#include "controls/linklabel.h"
#include "dialogs/regional.h"
#include "platform/system/application.h"
#include "platform/printing/printer.h"
#include "platform/system/endsignals.h"
#include "platform/system/paths.h"
#include "platform/widgets/resourceimages.h"
#include "report/report.h"
#include "report/previewwindow.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// The main window while the message loop runs: an end without the loop (Qt
// ends the process when the display goes away) still saves through it.
TFormZelvar *runningMain = nullptr;

void SaveOnExitWithoutLoop()
{
    if (TFormZelvar *main = std::exchange(runningMain, nullptr))
        main->SaveOnAbruptEnd();
    RemoveScratchDir();
}

} // namespace

int RunZelvar(const QString &openPath)
{
    // What killed instances left in the temporary folder goes first.
    RemoveStaleScratchDirs();
    // The units' start-up steps, in their fixed order. The preview window
    // (and its zoom cursor) is made by the first preview instead: building
    // it, with its button pictures, cost start-up time for a window that
    // many runs never show.
    InitRegionalDefaults();
    RegisterHandCursor();
    // Before any window exists, so that no window is told of the change.
    QApplication::setWindowIcon(ProgramIcon());
    // Ties the windows to the desktop entry (window class, Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Zelvar"));

    // The main window first, so that it is the application's main window.
    // The About window, which reads the version the main window set, is made
    // when it is first wanted: nothing shows it before, and its fonts and
    // picture cost start-up time.
    auto main = std::make_unique<TFormZelvar>();
    Application().AddForm(main.get());
    std::unique_ptr<TFormAbout2> about;
    main->SetAboutForm([&about] {
        if (!about) {
            about = std::make_unique<TFormAbout2>();
            Application().AddForm(about.get());
        }
        return about.get();
    });

    // kill -TERM, logout and Ctrl+C end as closing the window does.
    TEndSignals endSignals;
    QObject::connect(&endSignals, &TEndSignals::EndRequested, main.get(), [&main] {
        main->CloseFromOutside();
        QCoreApplication::exit(0); // a dialog's own loop ends too
    });
    static const bool exitHookSet = std::atexit(SaveOnExitWithoutLoop) == 0;
    Q_UNUSED(exitHookSet);
    runningMain = main.get();

    main->show();
    if (!openPath.isEmpty())
        main->OpenPath(openPath);
    int code = QApplication::exec();
    runningMain = nullptr;
    // Ended by a signal: the status says which, as the signal's default would.
    if (endSignals.Received() != 0)
        code = 128 + endSignals.Received();

    // The main window is destroyed first (it writes the settings), then the
    // About window; the report unit's shutdown frees the preview window.
    Application().RemoveForm(main.get());
    main.reset();
    Application().RemoveForm(about.get());
    about.reset();
    FreeFormPreview();
    // A printer list still being read must not outlive the application. A
    // print server that never answers holds its read for a minute and more:
    // then, with everything saved, the program ends without waiting for it.
    if (!TPrinter::instance().DropBackgroundList()) {
        RemoveScratchDir();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
