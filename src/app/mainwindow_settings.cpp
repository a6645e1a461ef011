// The main window's settings: the last folder, the file type, the sheet and
// the sample text, read at start and written at the end of the run.
#include "app/mainwindow.h"
#include "platform/system/translation.h"

#include "platform/system/filenames.h"

#include "dialogs/messagedialogs.h"
#include "dialogs/waitdialog.h"
#include "platform/system/paths.h"
#include "platform/system/strings.h"
#include "platform/widgets/filectrls.h"
#include "report/report.h"
#include "report/specimen.h"
#include "util/fileutils.h"
#include "util/inifile.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>

#include <algorithm>
#include <utility>

QString TFormZelvar::SettingsFileName()
{
    return SettingsDir() + QStringLiteral("Zelvar.ini");
}

namespace {
// A damaged file must not make the program read billions of lines.
constexpr int MaxSampleLines = 100000;
} // namespace

void TFormZelvar::Memo1KeyUp()
{
    textChanged_ = true;
}

void TFormZelvar::ReadSettings()
{
    QStringList lines;
    QString dir = DefaultBrowseDir();
    try {
        TIniFile ini(SettingsFileName());
        dir = ini.ReadString(QStringLiteral("options"), QStringLiteral("dir"), dir);
        storedFileType_ = ini.ReadInteger(QStringLiteral("filetype"), QStringLiteral("index"), 0);
        SetSheetKind(SheetKindFromKey(ini.ReadString(QStringLiteral("sheets"), QStringLiteral("sheet"), QString())));
        sheetChosen_ = false;
        const int n = ini.ReadInteger(QStringLiteral("text"), QStringLiteral("count"), 0);
        if (n == 0) {
            lines << LoadStr(2012) << LoadStr(2013) << LoadStr(2014);
        } else {
            for (int i = 0; i < std::min(n, MaxSampleLines); ++i)
                lines << ini.ReadString(QStringLiteral("text"), QString::number(i), QString());
        }
    } catch (const std::exception &) {
        ShowErrorBox(LoadStr(616));
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    startDir_ = dir;
}

void TFormZelvar::RestoreDirectory()
{
    QString dir = startDir_;
    if (!DirExists(dir)) {
        const QString start = StripTrailingBackslash(DefaultBrowseDir());
        dir = DirExists(start) ? start : QStringLiteral("/");
    }
    // The folder before its drive: the drive set first would list its root
    // folder, only to leave it at once. The browser stays where it was when
    // a step fails.
    const auto tryListing = [this](const QString &folder) {
        try {
            return DirectoryListBox1->SetDirectory(folder);
        } catch (const std::exception &) {
            return false;
        }
    };
    // A folder that cannot be listed leaves the browser in the working directory.
    if (!tryListing(dir)) {
        dir = QDir::currentPath();
        tryListing(dir);
    }
    try {
        DriveComboBox1->SetDrive(dir);
    } catch (const std::exception &) {
    }
    restoredDir_ = DirectoryListBox1->Directory();
}

void TFormZelvar::WriteSettings()
{
    // A folder whose name holds a line break cannot be a value of the file:
    // it keeps the folder stored before, and the rest is stored all the same.
    // So does one whose name is no UTF-8 text: the file holds text, and the
    // name would come back as another folder.
    bool folderKept = false, folderNotText = false;
    settingsLockGivenUp_ = false;
    const QString placementLost =
        Tr(QStringLiteral("Another Zelvar was still saving its settings: the placement of this window was not saved."));
    try {
        TIniFile ini(SettingsFileName());
        // A directory opened from outside (command line) is remembered only
        // once the user worked in it.
        const QString dir = openedFromOutside_ && !browsedByUser_ ? restoredDir_ : DirectoryListBox1->Directory();
        folderNotText = EncodeFileName(dir) != dir.toUtf8();
        if (!folderNotText && ini.CanHold(QStringLiteral("options"), QStringLiteral("dir"), dir))
            ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), dir);
        else
            folderKept = true;
        // The file type choice has a section of its own, written once the user chose.
        if (fileTypeChosen_)
            ini.WriteInteger(QStringLiteral("filetype"), QStringLiteral("index"), ComboBoxFileType->currentIndex());
        if (textChanged_) {
            const QStringList lines = SampleLines();
            ini.WriteInteger(QStringLiteral("text"), QStringLiteral("count"), int(lines.size()));
            for (qsizetype i = 0; i < lines.size(); ++i)
                ini.WriteString(QStringLiteral("text"), QString::number(i), lines.at(i));
        }
        // The sheet is kept only once the user chose one, so that a settings
        // file of a user who never does stays as it was.
        if (sheetChosen_)
            ini.WriteString(QStringLiteral("sheets"), QStringLiteral("sheet"), SheetKindKey(TSheetKind(sheetKind_)));
        // The writes are held back until here: a failure (a full disk) gets
        // the program's own message too.
        ini.UpdateFile();
    } catch (const std::exception &) {
        QString message = LoadStr(617);
        if (settingsLockGivenUp_)
            message += QLatin1Char('\n') + Tr(QStringLiteral("Another Zelvar was still saving its settings: the settings of this window were not saved."));
        if (std::exchange(placementGivenUp_, false))
            message += QLatin1Char('\n') + placementLost;
        ShowErrorBox(message);
        return;
    }
    if (std::exchange(placementGivenUp_, false))
        ShowErrorBox(placementLost);
    if (folderKept)
        ShowErrorBox(folderNotText ? Tr(QStringLiteral("The current folder cannot be stored in the settings file,\nbecause its name is not UTF-8 text.\nEverything else was stored."))
                                   : LoadStr(2031));
}

bool TFormZelvar::WaitForSettingsLock(const QString &fileName, TProfileWait state)
{
    Q_UNUSED(fileName);
    if (state == TProfileWait::Over) {
        settingsLockWait_.reset();
        return false;
    }
    if (!settingsLockWait_)
        settingsLockWait_ = std::make_unique<TWaitDialog>(
            isVisible() ? this : nullptr, Tr(QStringLiteral("Saving settings")),
            Tr(QStringLiteral("Waiting for another Zelvar to finish saving its settings...")), false);
    settingsLockWait_->Pump();
    if (settingsLockWait_->Cancelled()) {
        settingsLockGivenUp_ = true;
        return false;
    }
    return true;
}

void TFormZelvar::StopAskingForSettingsLock()
{
    if (!std::exchange(askingForSettingsLock_, false))
        return;
    // A window of a wait now under way stays until that wait is over.
    SetProfileWaitHook(std::move(previousWaitHook_));
}
