#pragma once

// The main window: the two font sources, the sample with its formatting, the
// character strip, installation and printing.

#include "fontres/shownfont.h"
#include "platform/system/profile.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTimer;
class QToolButton;
class QListWidget;
class QMenu;
struct TFontFacts;
struct TInstallLogEntry;
class TDriveComboBox;
class TFormAbout2;
class TFormCompare;
class TFormInspector;
class TFormLibrary;
class TDirectoryListBox;
class TFileListBox;
class TFontLoader;
class TQvNumEdit;
class TQvReport;
class TSpinEdit;
class TUpDown;
class TWaitDialog;
class TWinRestorer;
struct TSpecimen;

// The single font loader of the program, created and destroyed by the main window.
extern TFontLoader *FontLoader;

// The main window: two font sources (file browser or installed families),
// the sample text with its formatting, the character strip, installation and
// printing.
class TFormZelvar final : public QWidget
{
    Q_OBJECT
public:
    explicit TFormZelvar(QWidget *parent = nullptr);
    ~TFormZelvar() override;

    void setVisible(bool visible) override;

    // Ending from outside (a signal, the session's end): closes as the user
    // would, without opening the font folder afterwards.
    void CloseFromOutside();
    // Ending without the event loop (the display went away): keeps what a
    // close keeps, the placement and the settings, as far as it can.
    void SaveOnAbruptEnd();

    // Controls, named as in the window definition.
    QFrame *Panel2 = nullptr;
    QFrame *Bevel1 = nullptr;
    TDriveComboBox *DriveComboBox1 = nullptr;
    TDirectoryListBox *DirectoryListBox1 = nullptr;
    TFileListBox *FileListBox1 = nullptr;
    QListWidget *ListBoxInstalledFonts = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LabelFontName = nullptr;
    // The style of the face shown ("Bold"), beside the family; empty for a
    // regular face and for an installed family.
    QLabel *LabelFontStyle = nullptr;
    QLabel *LabelFontInstalled = nullptr;
    QCheckBox *CheckBoxSelect = nullptr;
    // The file type of the file list: TrueType fonts (index 0) or all font files.
    QComboBox *ComboBoxFileType = nullptr;
    // The faces of a loaded collection; hidden otherwise.
    QComboBox *ComboBoxFace = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel4 = nullptr;
    QToolButton *SpeedButtonBold = nullptr;
    QToolButton *SpeedButtonItalic = nullptr;
    QToolButton *SpeedButtonUnderline = nullptr;
    TSpinEdit *SpinEditFontSize = nullptr;
    QToolButton *SpeedButtonUninstall = nullptr;
    QToolButton *SpeedButtonExit = nullptr;
    QToolButton *SpeedButtonDruckerAusw = nullptr;
    QToolButton *SpeedButtonDrucken = nullptr;
    QToolButton *SpeedButtonInstall = nullptr;
    QToolButton *SpeedButtonAbout = nullptr;
    QToolButton *SpeedButtonHelp = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *LabelANSIcode = nullptr;
    TQvNumEdit *QvNumEditASCII = nullptr;
    TUpDown *UpDown1 = nullptr;
    QLabel *LabelANSIchar = nullptr;
    QLabel *LabelChar = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    // Additions: the sheet choice on the print button, the coverage verdict
    // at the right of the status bar, the note beside the character display.
    QMenu *MenuSheets = nullptr;
    QLabel *LabelCoverage = nullptr;
    QLabel *LabelCharNote = nullptr;
    // The inspector's button (Ctrl+I opens the inspector too).
    QToolButton *SpeedButtonInspector = nullptr;

    // State read by tests and by the other parts of the window.
    bool TextChanged() const { return textChanged_; }
    // The report component, made when first wanted (waiting for the printer
    // list if need be); null for good when there is no printer.
    TQvReport *Report();
    // Whether the printer list has come (it is read once the window has been
    // painted) and printing is set up accordingly.
    bool PrintingSetUp() const { return printingSetUp_; }
    QString FontsDir() const { return fontsDir_; }
    bool FontInstalled() const { return fontInstalled_; }
    int LastFileIndex() const { return lastFileIndex_; }
    // The sheet the print button makes (a TSheetKind), chosen from its menu.
    int SheetKind() const { return sheetKind_; }
    void SetSheetKind(int kind);
    // The facts of the font the sample shows; null without a font.
    const TFontFacts *SampleFacts();
    // The facts of that font as the family label's tooltip shows them.
    QString FontFactsText();
    // The path of the settings file "Zelvar.ini".
    static QString SettingsFileName();

    // Opens a font file (the browser shows its folder and it is selected, as
    // by a click) or a folder (the browser shows it), as a path given on the
    // command line or dropped on the window. A path that does not exist, or a
    // folder that cannot be read, is told in the status line; false then.
    // The folder is remembered at the end only when the user works in it.
    bool OpenPath(const QString &path);
    // The file the display shows ("" when none).
    QString ShownFile() const { return shown_ ? shown_->File() : QString(); }
    // The family the sample, the character display and the sheets draw
    // with: the shown file's face under its private family, or the
    // installed family chosen ("" when none).
    QString ShownFaceFamily() const { return shown_ ? shown_->DrawFamily() : QString(); }

    // Event handlers.
    void FileListBox1Click();
    void FileListBox1Change();
    void ListBoxInstalledFontsClick();
    void CheckBoxSelectClick();
    void DirectoryListBox1Change();
    void SpeedButtonHelpClick();
    void SpeedButtonExitClick();
    void SpeedButtonBoldClick();
    void SpeedButtonItalicClick();
    void SpeedButtonUnderlineClick();
    void SpinEditFontSizeChange();
    void SpinEditFontSizeExit();
    void QvNumEditASCIIKeyUp(int key);
    void UpDown1Click();
    void Memo1KeyUp();
    void SpeedButtonInstallClick();
    void SpeedButtonUninstallClick();
    void SpeedButtonDruckenClick();
    void SpeedButtonDruckerAuswClick();
    void SpeedButtonAboutClick();
    void ComboBoxFileTypeChange();
    void ComboBoxFaceChange();
    void DirectoryListBox1CannotOpen(const QString &dir);
    // F5: the folder shown is read again; the file shown stays selected.
    void RereadFolder();
    // Ctrl+Shift+I: installs the face shown after the check of what is
    // installed, also when the face counts as installed (another version).
    void InstallThisVersion();
    // The window of the fonts Zelvar installed, which takes them back.
    void ShowInstalledByZelvar();
    // Ctrl+K: the font shown (file or installed family) joins the compare
    // window, which shows without taking the keys; the window itself.
    void AddShownToCompare();
    void ShowCompareWindow();
    // The compare window, made when first wanted (null before).
    TFormCompare *CompareWindowIfMade() const;
    // The drop-down of the additions (install a version, installed by
    // Zelvar, compare).
    QToolButton *SpeedButtonMore = nullptr;
    QMenu *MenuMore = nullptr;
    // Opens the inspector on the font shown (made on first use); it then
    // follows the font shown until it is closed.
    void SpeedButtonInspectorClick();
    // The inspector window; null until first opened.
    TFormInspector *Inspector() const { return inspector_; }
    // Ctrl+L: the font library window (made on first use), raised.
    void ShowLibraryWindow();
    // The library window; null until first opened.
    TFormLibrary *LibraryWindow() const { return library_; }
    // Where the library window takes the installed fonts' files from when it
    // is made (fontconfig's list unless set; tests give their own).
    void SetLibraryInstalledFiles(std::function<QStringList()> source) { libraryInstalled_ = std::move(source); }
    // Shows a face of a font file as opening it does (the browser shows its
    // folder, the file selected), then that face of a collection.
    void ShowFileFace(const QString &path, int face);
    // A face of a file joins the compare window, which shows without taking
    // the keys.
    void AddFileToCompare(const QString &file, int face);

    // Where the About button gets its window (owned by the application): asked
    // on each click, so that the window need be made only once it is wanted.
    void SetAboutForm(std::function<TFormAbout2 *()> form) { aboutForm_ = std::move(form); }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void SetUpPrinting();
    bool PrintingPossible() const;
    // Before printing: the printer list, waited for a moment; without an
    // answer from the print server the PDF printer alone serves, and the
    // user is told once.
    void AwaitPrinterList();
    void DrawStylePictures();
    void SetUpKeyboard();
    void ShowSource(bool fromFiles);
    void ResetFontDisplay();
    void ReadSettings();
    void RestoreDirectory();
    void WriteSettings();
    // The settings files' wait for another process's lock (the hook of
    // SetProfileWaitHook): a window that says so, with Cancel.
    bool WaitForSettingsLock(const QString &fileName, TProfileWait state);
    // Ending from outside no window is shown any more: the wait is the
    // settings layer's own, without asking.
    void StopAskingForSettingsLock();
    // alone: the sample shows the font's own glyphs only.
    void SetSampleFamily(const QString &family, bool alone);
    void SetCharFamily(const QString &family);
    // The style label, placed right behind the family name.
    void SetFontStyleCaption(const QString &style);
    // A label that sizes itself to its text, as the class library's auto-size labels do.
    static void SetAutoSizeCaption(QLabel *label, const QString &text);
    // The file list's mask under the choice "All font files".
    static QString AllFontFilesMask();
    void SetSampleStyle(QToolButton *button, int style);
    QStringList SampleLines() const;
    void ShowFontFile(const QString &fileName, int face = 0);
    // Shows a loaded face or an installed family: labels, buttons, sample,
    // character display; its facts follow when the program is idle.
    void ShowFont(const TShownFont &font);
    void ShowFaces();
    void ShowDirectoryStatus();
    void SetFileType(int index);
    bool OpenPathNow(const QString &path);
    // Accepts (drop false) or opens (drop true) a local file or folder; false
    // for anything else, which is left to the control.
    bool DropPaths(QDropEvent *event, bool drop);
    void LayOutSources();
    // The facts of the font now shown are read once it has been painted and
    // the program is idle (or sooner, when something asks for them): a user
    // stepping through a list of files does not wait for the facts of each
    // one passed.
    void ReadFontFactsWhenIdle();
    void ReadPendingFontFacts();
    void UpdateCoverage();
    void MarkCharacter();
    // Installation (mainwindow_install.cpp): with the check of what is
    // installed first unless checkAlways is false and the face shown was
    // just installed; and the install's record in the log.
    void InstallShownFace(bool checkAlways);
    // After installs were taken back: the face shown tells at once whether
    // it is still installed (mainwindow_install.cpp).
    void ShownFontTakenBack(const QList<TInstallLogEntry> &removed);
    // The additions' drop-down and keys (mainwindow_more.cpp).
    void SetUpMoreMenu();
    // The compare entries of the drop-down (mainwindow_compare.cpp).
    void SetUpCompareEntries();
    // The library's entry of the drop-down (mainwindow_library.cpp).
    void SetUpLibraryEntry();
    // Its placement, at close, when it was opened in this run.
    void SaveLibraryPlacement();
    TFormCompare *CompareWindow();
    void ShowCompareWithoutKeys(TFormCompare *window);
    // The inspector: its button and key, and the font it is told to show.
    void CreateInspectorControls();
    void FollowInInspector();
    // The file and face the inspector shows for the font shown (for an
    // installed family, the file fontconfig takes for its regular face);
    // empty when there is none.
    QString InspectedFile(int &face) const;
    // What a printed sheet takes from the inspector: when it is open on the
    // face shown, that face and its features, instance and language, which
    // the sheets are then drawn with. Else the sheets draw as the main window
    // does; the face of the file is still read when faceWanted.
    void TakeInspectorSettings(TSpecimen &specimen, bool faceWanted) const;

    std::unique_ptr<TWinRestorer> restorer_;
    bool textChanged_ = false;
    std::unique_ptr<TQvReport> report_;
    bool printingSetUp_ = false;
    bool printerListAsked_ = false;
    bool reportMade_ = false;
    QString fontsDir_;
    bool fontInstalled_ = false;
    int lastFileIndex_ = -1;
    QString startDir_;
    std::function<TFormAbout2 *()> aboutForm_;
    bool shownOnce_ = false;
    bool closed_ = false;
    bool endingFromOutside_ = false;
    TProfileWaitHook previousWaitHook_;
    bool askingForSettingsLock_ = false;
    std::unique_ptr<TWaitDialog> settingsLockWait_;
    bool settingsLockGivenUp_ = false; // the user gave up waiting since WriteSettings began
    bool placementGivenUp_ = false;    // ... while the window's placement was written at close
    QPointer<TWaitDialog> installProgress_; // the window of a copy under way
    std::optional<TShownFont> shown_;    // the font shown; none after a reset
    std::optional<TShownFont> charFont_; // the character display's, kept by a reset
    int storedFileType_ = 0;
    bool fileTypeChosen_ = false;
    QString restoredDir_;
    bool openedFromOutside_ = false;
    bool browsedByUser_ = false;
    bool openingPath_ = false;
    int sheetKind_ = 0;
    bool sheetChosen_ = false;
    bool factsPending_ = false;
    QTimer *factsTimer_ = nullptr;
    QString lastInstalledSource_; // the file the last install copied
    QPointer<TFormCompare> compare_;
    TFormInspector *inspector_ = nullptr;
    TFormLibrary *library_ = nullptr;
    std::function<QStringList()> libraryInstalled_;
};
