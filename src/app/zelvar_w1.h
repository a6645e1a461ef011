#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;
class QListWidget;
class TDriveComboBox;
class TFormAbout2;
class TDirectoryListBox;
class TFileListBox;
class TFontLoader;
class TQvNumEdit;
class TQvReport;
class TSpinEdit;
class TUpDown;
class TWinRestorer;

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

    // Controls, named as in the window definition.
    QFrame *Panel2 = nullptr;
    QFrame *Bevel1 = nullptr;
    TDriveComboBox *DriveComboBox1 = nullptr;
    TDirectoryListBox *DirectoryListBox1 = nullptr;
    TFileListBox *FileListBox1 = nullptr;
    QListWidget *ListBoxInstalledFonts = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *LabelFontName = nullptr;
    QLabel *LabelFontInstalled = nullptr;
    QCheckBox *CheckBoxSelect = nullptr;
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
    // The path of the settings file "Zelvar.ini".
    static QString SettingsFileName();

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

    // Where the About button gets its window (owned by the application): asked
    // on each click, so that the window need be made only once it is wanted.
    void SetAboutForm(std::function<TFormAbout2 *()> form) { aboutForm_ = std::move(form); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void SetUpPrinting();
    void ShowSource(bool fromFiles);
    void ResetFontDisplay();
    void ReadSettings();
    void RestoreDirectory();
    void WriteSettings();
    // alone: the sample shows the font's own glyphs only.
    void SetSampleFamily(const QString &family, bool alone);
    void SetCharFamily(const QString &family);
    void SetSampleStyle(QToolButton *button, int style);
    QStringList SampleLines() const;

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
};
