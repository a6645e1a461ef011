// The main window's drop-down of the additions beside the font size: install
// another version of the face shown, the fonts Zelvar installed, compare, the
// font library, and their keys.
#include "app/mainwindow.h"

#include "fontres/fontloader.h"
#include "installs/installedwindow.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/translation.h"

#include <QAction>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

void TFormZelvar::SetUpMoreMenu()
{
    SpeedButtonMore = new QToolButton(Panel4);
    SpeedButtonMore->setObjectName(QStringLiteral("SpeedButtonMore"));
    SpeedButtonMore->setGeometry(209, 5, 44, 25);
    SpeedButtonMore->setAutoRaise(true);
    SpeedButtonMore->setText(Tr(QStringLiteral("More")));
    SpeedButtonMore->setToolTip(Tr(QStringLiteral("Compare, install another version, take back installs")));
    SpeedButtonMore->setPopupMode(QToolButton::InstantPopup);
    SpeedButtonMore->setAccessibleName(Tr(QStringLiteral("more")));
    SpeedButtonMore->setAccessibleDescription(SpeedButtonMore->toolTip());
    // Outside the Tab order of the window's own controls: each entry has
    // its key instead.
    SpeedButtonMore->setFocusPolicy(Qt::NoFocus);
    MenuMore = new QMenu(SpeedButtonMore);
    MenuMore->setObjectName(QStringLiteral("MenuMore"));
    QAction *install = MenuMore->addAction(Tr(QStringLiteral("Install this version...")));
    install->setObjectName(QStringLiteral("ActionInstallThisVersion"));
    install->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    install->setShortcutContext(Qt::WindowShortcut);
    connect(install, &QAction::triggered, this, &TFormZelvar::InstallThisVersion);
    QAction *installed = MenuMore->addAction(Tr(QStringLiteral("Installed by Zelvar...")));
    installed->setObjectName(QStringLiteral("ActionInstalledByZelvar"));
    installed->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    installed->setShortcutContext(Qt::WindowShortcut);
    connect(installed, &QAction::triggered, this, &TFormZelvar::ShowInstalledByZelvar);
    // The actions' keys work in the whole window, the menu closed too.
    addAction(install);
    addAction(installed);
    connect(MenuMore, &QMenu::aboutToShow, this,
            [this, install] { install->setEnabled(!FontLoader->TTFFileNames().isEmpty()); });
    SpeedButtonMore->setMenu(MenuMore);
    SetUpCompareEntries();
    SetUpLibraryEntry();
}

void TFormZelvar::ShowInstalledByZelvar()
{
    TFormInstalledByZelvar window(this);
    window.exec();
    if (window.Removed().isEmpty())
        return;
    // A family whose every face is gone leaves the installed lists.
    const QList<TInstalledFace> faces = InstalledFontFaces();
    for (const TInstallLogEntry &e : window.Removed()) {
        const QString family = ShownFamilyName(e.family);
        bool still = false;
        for (const TInstalledFace &f : faces) {
            if (!QFileInfo::exists(f.file))
                continue;
            for (const QString &name : f.families)
                still = still || ShownFamilyName(name).compare(family, Qt::CaseInsensitive) == 0;
        }
        if (still)
            continue;
        FontLoader->InstalledFonts().removeIf(
            [&family](const QString &f) { return f.compare(family, Qt::CaseInsensitive) == 0; });
        for (QListWidgetItem *item : ListBoxInstalledFonts->findItems(family, Qt::MatchFixedString))
            delete item;
        if (lastInstalledSource_ == e.source)
            lastInstalledSource_.clear();
    }
    ShownFontTakenBack(window.Removed());
}
