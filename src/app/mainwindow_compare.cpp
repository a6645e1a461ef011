// The main window's way into the compare window: Ctrl+K (and the More
// menu's entry) adds the font shown, file or installed family; another entry
// shows the window.
#include "app/mainwindow.h"

#include "compare/comparewindow.h"
#include "platform/system/translation.h"
#include "report/report.h"

#include <QAction>
#include <QMenu>
#include <QStatusBar>

// Brings fonts into one compare window, which is made on first need and then reused. The font
// shown takes one of two paths, by file and face or by family name, and either way the window's
// answer goes to the status bar for five seconds. Adding shows the window without activating it,
// while asking for the window itself brings it to the front with the keys.
TFormCompare *TFormZelvar::CompareWindowIfMade() const
{
    return compare_;
}

TFormCompare *TFormZelvar::CompareWindow()
{
    // The guarded pointer turns null if the window is destroyed, so the next call makes a new one.
    if (!compare_) {
        compare_ = new TFormCompare(this);
        // Runs only when the window asks for the report: the printer list is awaited first, and
        // the result may be null without a printer.
        compare_->SetReportSource([this]() -> TQvReport * {
            AwaitPrinterList();
            return Report();
        });
    }
    return compare_;
}

void TFormZelvar::AddShownToCompare()
{
    if (!shown_) {
        StatusBar1->showMessage(Tr(QStringLiteral("No font is shown to add to compare.")), 5000);
        return;
    }
    // An empty path marks an installed family, which has no file or face number to pass on.
    if (!shown_->File().isEmpty()) {
        AddFileToCompare(shown_->File(), shown_->Face());
        return;
    }
    TFormCompare *window = CompareWindow();
    const QString said = window->AddInstalledFamily(shown_->Family());
    ShowCompareWithoutKeys(window);
    StatusBar1->showMessage(said, 5000);
}

void TFormZelvar::AddFileToCompare(const QString &file, int face)
{
    TFormCompare *window = CompareWindow();
    const QString said = window->AddFile(file, face);
    ShowCompareWithoutKeys(window);
    StatusBar1->showMessage(said, 5000);
}

void TFormZelvar::ShowCompareWithoutKeys(TFormCompare *window)
{
    // The user may go on stepping through the folder: the window shows
    // without taking the keys from this one.
    if (!window->isVisible()) {
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
    }
}

void TFormZelvar::ShowCompareWindow()
{
    TFormCompare *window = CompareWindow();
    // The attribute stays set after an earlier add, so it is cleared before showing.
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    window->show();
    window->raise();
    window->activateWindow();
}

void TFormZelvar::SetUpCompareEntries()
{
    // MenuMore must already exist here.
    MenuMore->addSeparator();
    QAction *add = MenuMore->addAction(Tr(QStringLiteral("Add to compare")));
    add->setObjectName(QStringLiteral("ActionAddToCompare"));
    add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    add->setShortcutContext(Qt::WindowShortcut);
    connect(add, &QAction::triggered, this, &TFormZelvar::AddShownToCompare);
    QAction *show = MenuMore->addAction(Tr(QStringLiteral("Compare window...")));
    show->setObjectName(QStringLiteral("ActionCompareWindow"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    show->setShortcutContext(Qt::WindowShortcut);
    connect(show, &QAction::triggered, this, &TFormZelvar::ShowCompareWindow);
    // Held by the window as well, so the keys do not depend on the drop-down being open.
    addAction(add);
    addAction(show);
}
