// The main window's side of the font library: the More menu's entry and
// Ctrl+L open its window (made on first use only: a user who never opens the
// library does not pay for it), and the faces picked there are shown here,
// inspected, compared or installed through this window's own ways.

#include "app/mainwindow.h"

#include "librarywindow/librarywindow.h"
#include "platform/system/translation.h"
#include "util/winrestorer.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

void TFormZelvar::SetUpLibraryEntry()
{
    MenuMore->addSeparator();
    QAction *library = MenuMore->addAction(Tr(QStringLiteral("Font library...")));
    library->setObjectName(QStringLiteral("ActionFontLibrary"));
    library->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    library->setShortcutContext(Qt::WindowShortcut);
    connect(library, &QAction::triggered, this, &TFormZelvar::ShowLibraryWindow);
    addAction(library);
}

void TFormZelvar::ShowLibraryWindow()
{
    if (!library_) {
        library_ = new TFormLibrary(TLibraryPaths::ForUser(), this);
        // The program ends with the main window, open library or not.
        library_->setAttribute(Qt::WA_QuitOnClose, false);
        if (libraryInstalled_)
            library_->SetInstalledFiles(libraryInstalled_);
        connect(library_, &TFormLibrary::FacePicked, this, &TFormZelvar::ShowFileFace);
        connect(library_, &TFormLibrary::InspectRequested, this, [this](const QString &path, int face) {
            ShowFileFace(path, face);
            SpeedButtonInspectorClick();
        });
        connect(library_, &TFormLibrary::CompareRequested, this, &TFormZelvar::AddFileToCompare);
        connect(library_, &TFormLibrary::InstallRequested, this, [this](const QString &path, int face) {
            ShowFileFace(path, face);
            // Only the face asked for is installed, after the check of what
            // is installed of it.
            if (ShownFile() == QFileInfo(path).absoluteFilePath() && shown_ && shown_->Face() == face)
                InstallThisVersion();
        });
        // Where it was last time, in the main window's placement file.
        try {
            restorer_->RestoreWin(library_);
        } catch (const std::exception &) {
        }
    }
    library_->show();
    library_->raise();
    library_->activateWindow();
}

void TFormZelvar::SaveLibraryPlacement()
{
    if (library_)
        restorer_->SaveWin(library_);
}

void TFormZelvar::ShowFileFace(const QString &path, int face)
{
    if (!OpenPath(path))
        return;
    // Opening shows the file's first face (or keeps the face shown when the
    // file is shown already).
    if (!ShownFile().isEmpty() && shown_ && shown_->Face() != face)
        ShowFontFile(ShownFile(), face);
}
