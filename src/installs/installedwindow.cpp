// The take-back window over the install log.
#include "installs/installedwindow.h"

#include "dialogs/messagedialogs.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/filenames.h"
#include "platform/system/paths.h"
#include "platform/system/translation.h"
#include "platform/system/trash.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The problems list shows this many lines; more scroll.
constexpr int ProblemLinesShown = 6;

} // namespace

// Empty when there is no data folder; without the test the result would be a path starting at the
// root.
QString TFormInstalledByZelvar::DefaultFontsDir()
{
    const QString data = GetWindowsDir();
    return data.isEmpty() ? QString() : data + QLatin1Char('/') + FontsSubdir();
}

// Builds the widgets, fills them from the log and then fits the window to the screen. The
// connections are made before Reload, so selection changes during the filling already find their
// handler.
TFormInstalledByZelvar::TFormInstalledByZelvar(QWidget *parent, const QString &logPath, const QString &fontsDir)
    : QDialog(parent), log_(logPath), fontsDir_(fontsDir)
{
    setObjectName(QStringLiteral("FormInstalledByZelvar"));
    setWindowTitle(Tr(QStringLiteral("Installed by Zelvar")));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(Tr(QStringLiteral("Fonts Zelvar installed, newest first. Removed fonts go to the trash.")));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    ListInstalled = new QTreeWidget;
    ListInstalled->setObjectName(QStringLiteral("ListInstalled"));
    ListInstalled->setHeaderLabels({Tr(QStringLiteral("Family")), Tr(QStringLiteral("Style")), Tr(QStringLiteral("Installed")),
                                    Tr(QStringLiteral("File"))});
    ListInstalled->setRootIsDecorated(false);
    ListInstalled->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListInstalled->setAccessibleName(Tr(QStringLiteral("Fonts installed by Zelvar")));
    ListInstalled->setAccessibleDescription(Tr(QStringLiteral("Family, style, time of the install and file; pick the ones to remove")));
    layout->addWidget(ListInstalled, 1);
    LabelProblems = new QLabel;
    LabelProblems->setObjectName(QStringLiteral("LabelProblems"));
    LabelProblems->setWordWrap(true);
    LabelProblems->setTextFormat(Qt::PlainText);
    LabelProblems->setAccessibleName(Tr(QStringLiteral("Problems")));
    layout->addWidget(LabelProblems);
    // However damaged the log, its problems take a few lines: they scroll.
    TextProblems = new QPlainTextEdit;
    TextProblems->setObjectName(QStringLiteral("TextProblems"));
    TextProblems->setReadOnly(true);
    TextProblems->setLineWrapMode(QPlainTextEdit::NoWrap);
    TextProblems->setAccessibleName(Tr(QStringLiteral("Problems with the install log")));
    // Room for the lines shown, the frame above and below, and 8 pixels to spare.
    TextProblems->setMaximumHeight(TextProblems->fontMetrics().lineSpacing() * ProblemLinesShown
                                   + 2 * TextProblems->frameWidth() + 8);
    layout->addWidget(TextProblems);
    auto *buttons = new QDialogButtonBox;
    ButtonRemove = buttons->addButton(Tr(QStringLiteral("Remove")), QDialogButtonBox::ActionRole);
    ButtonRemove->setObjectName(QStringLiteral("ButtonRemove"));
    ButtonRemove->setAccessibleName(Tr(QStringLiteral("Remove the picked fonts")));
    ButtonRemove->setAccessibleDescription(Tr(QStringLiteral("Moves their files to the trash")));
    ButtonClose = buttons->addButton(Tr(QStringLiteral("Close")), QDialogButtonBox::RejectRole);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setAccessibleName(Tr(QStringLiteral("Close")));
    layout->addWidget(buttons);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFormInstalledByZelvar::ButtonRemoveClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListInstalled, &QTreeWidget::itemSelectionChanged, this,
            [this] { ButtonRemove->setEnabled(!ListInstalled->selectedItems().isEmpty()); });
    resize(640, 360);
    // Filled before fitting: the problems shown bear on the smallest width that fitScreen must
    // allow.
    Reload();
    fitScreen();
}

// Goes by the parent's screen when there is a parent, and by the dialog's own otherwise. It lowers
// the limits and the size but does not make the window larger than it has to be.
void TFormInstalledByZelvar::fitScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // The frame takes some room too.
    const QSize most(std::max(200, free.width() - 40), std::max(150, free.height() - 60));
    // The width limit gives way to what the contents need, the height limit does not. A free area
    // of 600 by 400 gives 560 by 340, so the starting 640 by 360 shrinks to that if the contents
    // allow the width.
    setMaximumSize(std::max(most.width(), minimumSizeHint().width()), most.height());
    resize(std::min(width(), most.width()), std::min(height(), most.height()));
}

// A single problem, or none, goes into the label alone. From two on, the label carries the count
// and the text box the lines.
void TFormInstalledByZelvar::showProblems(const QStringList &problems)
{
    TextProblems->setVisible(problems.size() > 1);
    if (problems.size() <= 1) {
        LabelProblems->setText(problems.value(0));
        TextProblems->clear();
        return;
    }
    // Damaged lines past the ones told one by one count too.
    const int untold = std::max(0, log_.DamagedLines() - TInstallLog::ToldLines);
    // One is taken off because the list is expected to hold a single line that stands for the
    // untold ones: 8 problems with 5 untold lines count as 8 + 4 = 12.
    const int count = int(problems.size()) + (untold > 0 ? untold - 1 : 0);
    LabelProblems->setText(Tr(QStringLiteral("%1 problems with the install log %2:")).arg(count).arg(log_.Path()));
    TextProblems->setPlainText(problems.join(QLatin1Char('\n')));
}

// Reads the log from disk again and rebuilds shown_ and the list together. Row i of the list is
// entry i of shown_, and ButtonRemoveClick depends on that: anything that reorders one must
// reorder the other.
void TFormInstalledByZelvar::Reload()
{
    log_.Read();
    ListInstalled->clear();
    QStringList problems = log_.Problems();
    shown_.clear();
    // Only files in the font folder are Zelvar's to take back: a line that
    // points elsewhere is told and never offered.
    for (const TInstallLogEntry &e : log_.Entries()) {
        if (InFontFolder(e.target, fontsDir_))
            shown_ << e;
        else
            problems << Tr(QStringLiteral("%1 is not in the font folder %2: Zelvar takes back only fonts it installed there."))
                            .arg(DisplayFileName(QDir::toNativeSeparators(e.target)), fontsDir_);
    }
    // Sorted before the rows are made, so that both have the same order. Entries of the same time
    // keep the log's order.
    std::stable_sort(shown_.begin(), shown_.end(),
                     [](const TInstallLogEntry &a, const TInstallLogEntry &b) { return a.time > b.time; });
    for (const TInstallLogEntry &e : shown_) {
        auto *item = new QTreeWidgetItem(ListInstalled);
        const QString style = ShownStyleName(e.style);
        item->setText(0, ShownFamilyName(e.family));
        item->setText(1, style.isEmpty() ? QStringLiteral("Regular") : style);
        item->setText(2, e.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        item->setText(3, DisplayFileName(QDir::toNativeSeparators(e.target)));
        item->setToolTip(3, Tr(QStringLiteral("from %1")).arg(DisplayFileName(QDir::toNativeSeparators(e.source))));
    }
    // The last column, the file, is left out: it takes the width that remains.
    for (int c = 0; c < 3; ++c)
        ListInstalled->resizeColumnToContents(c);
    // Said only when there is nothing else to tell; with a problem at hand, that problem explains
    // the empty list.
    if (shown_.isEmpty() && problems.isEmpty())
        problems << Tr(QStringLiteral("Zelvar has installed no font that it can take back."));
    showProblems(problems);
    // The new list has no selection, and clearing the old one need not send the signal that would
    // turn the button off.
    ButtonRemove->setEnabled(false);
}

// Works through the picked rows one by one, so that a file that fails does not hold up the others.
// Files go to the trash first; the log is then written once for all that are gone, and the
// problems are gathered for one message at the end.
void TFormInstalledByZelvar::ButtonRemoveClick()
{
    QStringList gone, problems;
    QList<TInstallLogEntry> taken;
    for (QTreeWidgetItem *item : ListInstalled->selectedItems()) {
        // A reference into shown_, valid because the list is not rebuilt until Reload below.
        const TInstallLogEntry &e = shown_.at(ListInstalled->indexOfTopLevelItem(item));
        // The log may hold equal entries; once the first is dealt with, its file is gone and the
        // second has nothing left to do.
        if (taken.contains(e))
            continue;
        // Reload sorted such entries out already, but the folders may have changed while the
        // window was open, so it is tested again right before the file is moved.
        if (!InFontFolder(e.target, fontsDir_)) {
            problems << Tr(QStringLiteral("%1 is not in the font folder %2: Zelvar takes back only fonts it installed there."))
                            .arg(DisplayFileName(QDir::toNativeSeparators(e.target)), fontsDir_);
            continue;
        }
        // No entry comes back both for a file that is gone and for one that was changed, so the
        // next test tells them apart. A changed file is no longer what was installed and is left
        // in place.
        if (!log_.StillInstalled(e.target)) {
            if (!FileOrLinkExists(e.target)) {
                // Gone already: its entry goes, nothing else can.
                gone << e.target;
                taken << e;
            } else {
                problems << Tr(QStringLiteral("%1 was changed since Zelvar installed it: it stays."))
                                .arg(QDir::toNativeSeparators(e.target));
            }
            continue;
        }
        QString why;
        // The entry leaves the log only if the move worked; otherwise the font stays listed and
        // the reason is told.
        if (MoveToTrash(e.target, nullptr, &why)) {
            gone << e.target;
            taken << e;
        } else {
            problems << why;
        }
    }
    if (!gone.isEmpty()) {
        QString why;
        // A log that cannot be written does not undo the moves: the files are gone all the same,
        // so the entries still count as removed and the font change is still announced.
        if (!log_.RemoveTargets(gone, &why))
            problems << Tr(QStringLiteral("The install log was not written (%1).")).arg(why);
        // Adds up over several clicks while the window is open.
        removed_ << taken;
        BroadcastFontChange();
    }
    removeProblems_ = problems.join(QLatin1Char('\n'));
    // Reloaded before the error box opens, so that the list behind it already shows the new state.
    // The message is kept in removeProblems_, since Reload replaces what the problem area shows.
    Reload();
    if (!removeProblems_.isEmpty())
        ShowErrorBox(removeProblems_);
}
