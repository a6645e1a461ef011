// The main window's font sources: the file browser (folders, file type,
// files, the faces of a collection, paths opened from outside) and the list of
// installed families, and the switch between them.
#include "app/mainwindow.h"

#include "fontres/fontloader.h"
#include "platform/system/filenames.h"
#include "platform/widgets/filectrls.h"
#include "platform/system/translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QMimeData>
#include <QStatusBar>

void TFormZelvar::ShowSource(bool fromFiles)
{
    ListBoxInstalledFonts->setVisible(!fromFiles);
    DriveComboBox1->setVisible(fromFiles);
    DirectoryListBox1->setVisible(fromFiles);
    FileListBox1->setVisible(fromFiles);
    ComboBoxFileType->setVisible(fromFiles);
    if (fromFiles) {
        FileListBox1->SetItemIndex(-1);
        ShowDirectoryStatus();
    } else {
        ListBoxInstalledFonts->blockSignals(true);
        ListBoxInstalledFonts->setCurrentRow(-1);
        ListBoxInstalledFonts->clearSelection();
        ListBoxInstalledFonts->blockSignals(false);
        StatusBar1->clearMessage();
    }
    // The display is reset: a click on the file shown last shows it again.
    lastFileIndex_ = -1;
    ResetFontDisplay();
}

void TFormZelvar::CheckBoxSelectClick()
{
    ShowSource(!CheckBoxSelect->isChecked());
}

void TFormZelvar::DirectoryListBox1Change()
{
    ShowDirectoryStatus();
}

void TFormZelvar::ShowDirectoryStatus()
{
    QString text = DisplayFileName(DirectoryListBox1->Directory());
    // A folder whose fonts the TrueType choice hides says so. Counted only
    // for a folder that lists no file, so large folders cost nothing more.
    if (FileListBox1->count() == 0 && ComboBoxFileType->currentIndex() == 0) {
        const int hidden = FileListBox1->CountFiles(AllFontFilesMask());
        if (hidden > 0)
            text += QStringLiteral("  -  %1 font file(s) not of TrueType: choose \"All font files\" to see them")
                        .arg(hidden);
    }
    StatusBar1->showMessage(text);
}

void TFormZelvar::RereadFolder()
{
    const QString dir = DirectoryListBox1->Directory();
    if (!DirectoryListBox1->SetDirectory(dir)) {
        DirectoryListBox1CannotOpen(dir);
        return;
    }
    // The file shown stays the one selected when it is still there.
    const QFileInfo shown(ShownFile());
    if (!shown.fileName().isEmpty() && shown.absolutePath() == QFileInfo(dir).absoluteFilePath()) {
        const auto found = FileListBox1->findItems(shown.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty()) {
            FileListBox1->SetItemIndex(FileListBox1->row(found.first()));
            lastFileIndex_ = FileListBox1->ItemIndex();
        }
    }
}

void TFormZelvar::DirectoryListBox1CannotOpen(const QString &dir)
{
    StatusBar1->showMessage(QFileInfo::exists(dir) ? Tr(QStringLiteral("Cannot open folder %1: it cannot be read")).arg(DisplayFileName(dir))
                                                   : Tr(QStringLiteral("Cannot open folder %1: it is gone")).arg(DisplayFileName(dir)));
}

void TFormZelvar::ComboBoxFileTypeChange()
{
    fileTypeChosen_ = true;
    SetFileType(ComboBoxFileType->currentIndex());
}

void TFormZelvar::SetFileType(int index)
{
    if (index < 0 || index >= ComboBoxFileType->count())
        index = 0;
    ComboBoxFileType->setCurrentIndex(index);
    FontLoader->SetAllFontFiles(index == 1);
    FileListBox1->SetMask(ComboBoxFileType->itemData(index).toString());
    if (FileListBox1->isVisibleTo(this))
        ShowDirectoryStatus();
}

void TFormZelvar::FileListBox1Change()
{
    lastFileIndex_ = -1;
}

void TFormZelvar::FileListBox1Click()
{
    const int index = FileListBox1->ItemIndex();
    if (index == lastFileIndex_)
        return;
    lastFileIndex_ = index;
    ShowFontFile(index < 0 ? QString() : FileListBox1->FileName());
}

void TFormZelvar::ComboBoxFaceChange()
{
    const int face = ComboBoxFace->currentIndex() < 0 ? -1 : ComboBoxFace->currentData().toInt();
    if (face >= 0 && !ShownFile().isEmpty())
        ShowFontFile(ShownFile(), face);
}

bool TFormZelvar::OpenPath(const QString &path)
{
    openedFromOutside_ = true;
    browsedByUser_ = false;
    openingPath_ = true;
    const bool opened = OpenPathNow(path);
    openingPath_ = false;
    return opened;
}

bool TFormZelvar::OpenPathNow(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        StatusBar1->showMessage(Tr(QStringLiteral("File or folder not found: %1")).arg(path));
        return false;
    }
    if (CheckBoxSelect->isChecked()) {
        CheckBoxSelect->setChecked(false);
        ShowSource(true);
    }
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // A font file of another type than the chosen one is listed all the same
    // (for this run; the stored choice stays).
    if (!info.isDir() && ComboBoxFileType->currentIndex() == 0
        && TFileListBox::MatchesMask(info.fileName(), AllFontFilesMask())
        && !TFileListBox::MatchesMask(info.fileName(), FileListBox1->Mask()))
        SetFileType(1);
    try {
        DriveComboBox1->SetDrive(dir);
    } catch (const std::exception &) {
    }
    if (!DirectoryListBox1->SetDirectory(dir)) {
        DirectoryListBox1CannotOpen(dir);
        return false;
    }
    if (info.isDir())
        return true;
    const auto found = FileListBox1->findItems(info.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty()) {
        FileListBox1->scrollToItem(found.first());
        FileListBox1->ClickItem(FileListBox1->row(found.first()));
    } else {
        // Not listed (no font file name): tried all the same, so that the
        // user hears why nothing is shown.
        lastFileIndex_ = -1;
        ShowFontFile(info.absoluteFilePath());
    }
    return true;
}

bool TFormZelvar::DropPaths(QDropEvent *event, bool drop)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile())
        return false;
    const QString path = data->urls().first().toLocalFile();
    if (!QFileInfo::exists(path))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (drop) {
        OpenPath(path);
        // Opened in the window: the user works there.
        browsedByUser_ = true;
    }
    return true;
}

void TFormZelvar::ListBoxInstalledFontsClick()
{
    QListWidgetItem *item = ListBoxInstalledFonts->currentItem();
    if (!item || !item->isSelected())
        return;
    ShowFont(TShownFont::OfInstalledFamily(item->text()));
}
