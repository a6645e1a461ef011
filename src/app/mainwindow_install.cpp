// The main window's installation of the font shown into the user's font
// directory, after a look at what of it is installed, and its record in the
// install log.
#include "app/mainwindow.h"
#include "platform/system/translation.h"

#include "dialogs/messagedialogs.h"
#include "dialogs/waitdialog.h"
#include "fontres/fontloader.h"
#include "installs/installcheck.h"
#include "installs/installchoice.h"
#include "installs/installlog.h"
#include "platform/fonts/fontfacade.h"
#include "platform/system/filenames.h"
#include "platform/system/strings.h"
#include "platform/system/trash.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/sortedlist.h"
#include "util/fileutils.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolButton>

namespace {

// A font file at least this large is copied under a window with its
// progress and Cancel; a smaller one copies in a blink under the wait cursor.
constexpr qint64 CopyInWindowBytes = qint64(8) << 20;

// True when a file (not a directory) of that name exists, a dangling link too.
bool FileExists(const QString &path)
{
    return FileOrLinkExists(path);
}

// Logs an install (the entry of the file it replaced goes in the same
// write); the message to show when that failed, else "".
QString recordInstall(const QString &source, const QString &target, const QString &replaced, const QString &family,
                      const QString &style)
{
    TInstallLogEntry entry;
    entry.source = QFileInfo(source).absoluteFilePath();
    entry.target = target;
    entry.time = QDateTime::currentDateTimeUtc();
    entry.sha256 = FileSha256(target);
    entry.family = family;
    entry.style = style;
    TInstallLog log;
    QString why;
    if (log.Record(entry, replaced.isEmpty() ? QStringList() : QStringList{replaced}, &why))
        return {};
    return Tr(QStringLiteral("The font is installed, but the install log was not written (%1):\nZelvar cannot take this install back."))
        .arg(why);
}

} // namespace

void TFormZelvar::SpeedButtonInstallClick()
{
    InstallShownFace(false);
}

void TFormZelvar::InstallThisVersion()
{
    if (!FontLoader->TTFFileNames().isEmpty())
        InstallShownFace(true);
}

void TFormZelvar::InstallShownFace(bool checkAlways)
{
    // The file on screen: the one the loader loaded, whatever the list's
    // cursor points at now.
    const QString source = FontLoader->TTFFileNames().value(0);
    QString target = fontsDir_ + QLatin1Char('/') + QFileInfo(source).fileName();
    if (fontsDir_.isEmpty()) {
        ShowErrorBox(LoadStr(2016) + QLatin1Char('\n') + Tr(QStringLiteral("There is no home folder to install fonts into.")));
        return;
    }
    if (!DirExists(fontsDir_)) {
        ShowErrorBox(LoadStr(2016));
        return;
    }
    // A file no font comes near in size (it grew since it was shown, say) is
    // neither read for the check nor copied.
    if (const QString tooLarge = FontFileTooLarge(source); !tooLarge.isEmpty()) {
        ShowErrorBox(LoadStr(2017) + QLatin1Char('\n')
                     + Tr(QStringLiteral("Cannot install %1: %2")).arg(DisplayFileName(QFileInfo(source).fileName()), tooLarge));
        return;
    }
    const qsizetype loaded = FontLoader->TTFFileNames().indexOf(source);
    // What is installed of the face is looked at first, unless this very
    // selection was just installed: its next click meets its own copy, as
    // always.
    const bool justInstalled = !checkAlways && !source.isEmpty() && source == lastInstalledSource_;
    QString replaced; // the installed file a replace moves to the trash
    if (loaded >= 0 && !justInstalled) {
        TInstallLog log;
        log.Read();
        Screen().SetCursor(crHourGlass);
        const TInstallCheck check =
            CheckBeforeInstall(source, FontLoader->FaceIndexes().value(loaded), FontLoader->FontNames().value(loaded),
                               FontLoader->FontStyles().value(loaded), target, fontsDir_, log);
        Screen().SetCursor(crDefault);
        const QString family = FontLoader->FontNames().value(loaded);
        const QString message = check.Message(family, FontLoader->FontStyles().value(loaded));
        switch (check.finding) {
        case TInstallFinding::Nothing:
        case TInstallFinding::SameName:
            break;
        case TInstallFinding::SameBytes:
            ShowInfoBox(message);
            return;
        case TInstallFinding::OtherVersion:
        case TInstallFinding::SystemFace: {
            QList<TInstallChoice> offered;
            if (check.finding == TInstallFinding::OtherVersion) {
                offered << TInstallChoice::Beside;
                if (check.versions.first().byZelvar)
                    offered << TInstallChoice::Replace;
            } else {
                offered << TInstallChoice::Install;
            }
            const TInstallChoice choice = AskInstallChoice(this, message, offered);
            if (choice == TInstallChoice::Cancel)
                return;
            if (choice == TInstallChoice::Replace)
                replaced = check.versions.first().file;
            // Beside a file of the same name: under a name of its own.
            if (FileExists(target) && replaced != target)
                target = NameBeside(target);
            break;
        }
        }
    }
    if (FileExists(target) && replaced != target) {
        ShowErrorBox(LoadStr(2015));
        return;
    }
    // A replaced file goes to the trash first; it comes back when the copy fails.
    QString trashedAs;
    if (!replaced.isEmpty()) {
        QString why;
        if (!MoveToTrash(replaced, &trashedAs, &why)) {
            ShowErrorBox(LoadStr(2017) + QStringLiteral("\n") + why);
            return;
        }
    }
    // What is installed is the font that was shown: the very file that was
    // loaded, unchanged, copied whole, and still a font of the family shown
    // (named as it will be once installed).
    TCopyChecks checks;
    if (loaded >= 0)
        checks.Source = FontLoader->FileIdentities().value(loaded);
    const QString shown = FontLoader->FontNames().value(loaded);
    checks.Accept = [&shown, &target](const QString &copy) { return CopyHoldsShownFamily(copy, shown, target); };
    // What is recorded and shown after the copy, taken before it: the events
    // a long copy lets through (a change of the folder shown) may change the
    // font shown meanwhile.
    const QString family = FontLoader->FontNames().value(0);
    const QString style = FontLoader->FontStyles().value(0);
    bool ok = false, cancelled = false;
    if (FileIdentityOf(source).Size < CopyInWindowBytes) {
        Screen().SetCursor(crHourGlass);
        ok = CopyFileProgress(source, target, nullptr, TCopyMode::cmNoReplace, &checks);
        Screen().SetCursor(crDefault);
    } else {
        // A large file copies in blocks under a window with its progress and
        // Cancel; the program answers meanwhile.
        TWaitDialog progress(this, Tr(QStringLiteral("Install font")),
                             Tr(QStringLiteral("Installing %1...")).arg(DisplayFileName(QFileInfo(source).fileName())), true);
        installProgress_ = &progress;
        progress.Pump();
        ok = CopyFileProgress(source, target, &progress, TCopyMode::cmNoReplace, &checks);
        cancelled = progress.Cancelled();
        installProgress_ = nullptr;
    }
    if (!ok) {
        if (!trashedAs.isEmpty())
            RestoreFromTrash(trashedAs, replaced);
        if (cancelled) {
            if (!endingFromOutside_)
                StatusBar1->showMessage(Tr(QStringLiteral("The installation was cancelled; nothing was installed.")));
            return;
        }
        // A file of that name that appeared meanwhile is never overwritten.
        ShowErrorBox(LoadStr(FileExists(target) ? 2015 : 2017));
        return;
    }
    // Logged at once, on disk, before anything is said: a run that ends
    // while a message is up leaves no install the log does not know, and a
    // replace leaves the new file's hash in it.
    const QString logProblem = recordInstall(source, target, replaced, family, style);
    lastInstalledSource_ = source;
    // The face is installed from now on; its family is listed once.
    if (FontLoader->TTFFileNames().value(0) == source) {
        if (FontLoader->NoteInstalled(0, target))
            AddSortedItem(ListBoxInstalledFonts, family);
        SetAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
    }
    fontInstalled_ = true;
    ShowInfoBox(FmtLoadStr(2018, {family}));
    if (!logProblem.isEmpty())
        ShowErrorBox(logProblem);
}

void TFormZelvar::ShownFontTakenBack(const QList<TInstallLogEntry> &removed)
{
    QStringList files;
    for (const TInstallLogEntry &e : removed) {
        files << e.target;
        // Its next click is an install again, checked as any.
        if (lastInstalledSource_ == e.source)
            lastInstalledSource_.clear();
    }
    FontLoader->NoteRemoved(files);
    // The face shown says at once whether it is still installed, as after an install.
    if (!shown_ || shown_->File().isEmpty() || FontLoader->TTFFileNames().value(0) != shown_->File())
        return;
    const bool installed = FontLoader->FontFlags().value(0).contains(QLatin1Char('I'));
    if (installed == shown_->Installed())
        return;
    shown_->SetInstalled(installed);
    SetAutoSizeCaption(LabelFontInstalled, installed ? LoadStr(2001) : QString());
    SpeedButtonInstall->setEnabled(!installed);
}

void TFormZelvar::SpeedButtonUninstallClick()
{
}
