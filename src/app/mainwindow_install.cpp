// The main window's installation of the font shown into the user's font
// directory.
#include "app/mainwindow.h"

#include "dialogs/messagedialogs.h"
#include "fontres/fontloader.h"
#include "platform/system/filenames.h"
#include "platform/system/strings.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/sortedlist.h"
#include "util/fileutils.h"

#include <QFileInfo>

namespace {

// True when a file (not a directory) of that name exists, a dangling link too.
bool FileExists(const QString &path)
{
    return FileOrLinkExists(path);
}

} // namespace

void TFormZelvar::SpeedButtonInstallClick()
{
    // The file on screen: the one the loader loaded, whatever the list's
    // cursor points at now.
    const QString source = FontLoader->TTFFileNames().value(0);
    const QString target = fontsDir_ + QLatin1Char('/') + QFileInfo(source).fileName();
    if (!DirExists(fontsDir_)) {
        ShowErrorBox(LoadStr(2016));
        return;
    }
    if (FileExists(target)) {
        ShowErrorBox(LoadStr(2015));
        return;
    }
    // What is installed is the font that was shown: the very file that was
    // loaded, unchanged, copied whole, and still a font of the family shown
    // (named as it will be once installed).
    const qsizetype loaded = FontLoader->TTFFileNames().indexOf(source);
    TCopyChecks checks;
    if (loaded >= 0)
        checks.Source = FontLoader->FileIdentities().value(loaded);
    const QString shown = FontLoader->FontNames().value(loaded);
    checks.Accept = [&shown, &target](const QString &copy) { return CopyHoldsShownFamily(copy, shown, target); };
    Screen().SetCursor(crHourGlass);
    const bool ok = CopyFileProgress(source, target, nullptr, TCopyMode::cmNoReplace, &checks);
    Screen().SetCursor(crDefault);
    if (!ok) {
        // A file of that name that appeared meanwhile is never overwritten.
        ShowErrorBox(LoadStr(FileExists(target) ? 2015 : 2017));
        return;
    }
    // The face is installed from now on; its family is listed once.
    const QString family = FontLoader->FontNames().value(0);
    if (FontLoader->NoteInstalled(0, target))
        AddSortedItem(ListBoxInstalledFonts, family);
    SetAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
    ShowInfoBox(FmtLoadStr(2018, {family}));
    fontInstalled_ = true;
}

void TFormZelvar::SpeedButtonUninstallClick()
{
}
