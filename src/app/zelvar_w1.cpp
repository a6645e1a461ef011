/*
 * Builds and runs the main window of a font viewer, in which the user picks a TTF file or an
 * installed family, looks at it in an editable sample and a one-character strip, and can print or
 * install it. The constructor first makes and connects the widgets, then loads captions, settings
 * and font lists into them. Both font sources end in SetSampleFamily and SetCharFamily, and
 * LabelFontName holds the name that printing reads back. Switching the source, or a file that
 * fails to load, goes through ResetFontDisplay. Printing is set up late, after the first painting
 * or at the first font choice. Destruction writes the settings while the widgets still exist.
 */
#include "app/zelvar_w1.h"

#include "about/qv_about2.h"
#include "about/version.h"

#include "controls/qvkompo.h"
#include "dialogs/qvdialog.h"
#include "fontres/fontloader.h"
#include "platform/system/ansi.h"
#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/widgets/filectrls.h"
#include "platform/widgets/listrows.h"
#include "platform/system/formatsettings.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/paths.h"
#include "platform/printing/printer.h"
#include "platform/widgets/resourceimages.h"
#include "platform/widgets/screen.h"
#include "platform/widgets/sortedlist.h"
#include "platform/system/shell.h"
#include "platform/widgets/spinedit.h"
#include "platform/system/strings.h"
#include "platform/system/types.h"
#include "platform/widgets/updown.h"
#include "report/qvreport.h"
#include "util/fileutils.h"
#include "util/inifile.h"
#include "util/winrestorer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Made in FormCreate and deleted in FormDestroy, so it is null before and after the main window's
// life. The handlers use it without a test.
TFontLoader *FontLoader = nullptr;

namespace {

// True when a file (not a directory) of that name exists, a dangling link too.
bool FileExists(const QString &path)
{
    // exists() follows a link and is false when the target is gone, so the link is asked for
    // separately. A link to a directory also counts as a file here, because its name is taken.
    const QFileInfo info(path);
    return info.isSymLink() || (info.exists() && !info.isDir());
}

// Font of the window definition: "MS Sans Serif" of height -11 (8 points).
QFont formFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    return f;
}

// The parent widget owns the button, so the form keeps plain pointers and deletes none of them.
// The same holds for the labels below.
QToolButton *toolButton(QWidget *parent, int x, int y, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 25, 25);
    b->setAutoRaise(true);
    b->setIconSize(QSize(18, 18));
    return b;
}

// Sets the place only. The size comes later from setAutoSizeCaption, or from a fixed size in the
// case of LabelChar.
QLabel *label(QWidget *parent, int x, int y, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    return l;
}

// A label that sizes itself to its text, as the class library's auto-size labels do.
void setAutoSizeCaption(QLabel *l, const QString &text)
{
    // These labels are in no layout, so nothing else would resize them: without adjustSize() a
    // longer caption would be cut off at the old width.
    l->setText(text);
    l->adjustSize();
}

} // namespace

// The file name is joined on without a separator, so this relies on SettingsDir() ending in one.
QString TFormZelvar::SettingsFileName()
{
    return SettingsDir() + QStringLiteral("Zelvar.ini");
}

// The order matters: FormCreate fills widgets and reads positions that createControls has to have
// set.
TFormZelvar::TFormZelvar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormZelvar"));
    createControls();
    FormCreate();
}

// The clean-up runs in the destructor's body, before QWidget's own destructor deletes the
// children: the settings are written from the sample and the directory list, which must still be
// alive.
TFormZelvar::~TFormZelvar()
{
    FormDestroy();
}

// Makes the whole widget tree and connects the signals last, so that the starting values set on
// the way do not run handlers that need the font loader, which does not exist yet.
void TFormZelvar::createControls()
{
    setFont(formFont());
    setGeometry(224, 159, 502, 422); // client area of the 510 x 449 window
    setWindowIcon(ProgramIcon());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Font sources and font labels.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The panel heights are fixed. Of the starting 422 pixels this one takes 146, the tool strip
    // 35, the character strip 41 and the status bar 19; the sample gets the remaining 181 and,
    // through its stretch factor, whatever the window grows by.
    Panel2->setFixedHeight(146);
    Panel2->setFrameShape(QFrame::StyledPanel);
    root->addWidget(Panel2);

    Bevel1 = new QFrame(Panel2);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Panel);
    Bevel1->setFrameShadow(QFrame::Raised);
    Bevel1->setGeometry(0, 0, 502, 28);

    DriveComboBox1 = new TDriveComboBox(Panel2);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(10, 5, 145, 20);

    DirectoryListBox1 = new TDirectoryListBox(Panel2);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(5, 35, 145, 106);

    FileListBox1 = new TFileListBox(Panel2);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(165, 35, 145, 106);
    FileListBox1->SetMask(QStringLiteral("*.TTF"));

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    // Like the class library's lists, the browser starts in the working directory.
    DriveComboBox1->SetDrive(QDir::currentPath());
    DirectoryListBox1->SetDirectory(QDir::currentPath());

    // Lies on the same spot as FileListBox1. ShowSource makes just one of the two visible.
    ListBoxInstalledFonts = new QListWidget(Panel2);
    ListBoxInstalledFonts->setObjectName(QStringLiteral("ListBoxInstalledFonts"));
    ListBoxInstalledFonts->setGeometry(165, 35, 146, 106);
    SetListRowHeight(ListBoxInstalledFonts, 13);

    Label1 = label(Panel2, 325, 40, "Label1");
    LabelFontName = label(Panel2, 325, 60, "LabelFontName");
    LabelFontInstalled = label(Panel2, 325, 75, "LabelFontInstalled");
    CheckBoxSelect = new QCheckBox(Panel2);
    CheckBoxSelect->setObjectName(QStringLiteral("CheckBoxSelect"));
    CheckBoxSelect->setGeometry(325, 120, 156, 17);

    // Tool strip, sample and character strip.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    root->addWidget(Panel3, 1);
    auto *p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    p3->setSpacing(0);

    Panel4 = new QFrame(Panel3);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(35);
    Panel4->setFrameShape(QFrame::StyledPanel);
    p3->addWidget(Panel4);

    SpeedButtonBold = toolButton(Panel4, 7, 5, "SpeedButtonBold");
    SpeedButtonItalic = toolButton(Panel4, 43, 5, "SpeedButtonItalic");
    SpeedButtonUnderline = toolButton(Panel4, 79, 5, "SpeedButtonUnderline");
    for (QToolButton *b : {SpeedButtonBold, SpeedButtonItalic, SpeedButtonUnderline})
        b->setCheckable(true); // each its own group, may be all up

    SpinEditFontSize = new TSpinEdit(Panel4);
    SpinEditFontSize->setObjectName(QStringLiteral("SpinEditFontSize"));
    SpinEditFontSize->setGeometry(115, 8, 46, 22);
    // The limits are 7 to 96, but two typed digits can also give 1 to 6 or 97 to 99, which is why
    // the change and exit handlers look at the value again.
    SpinEditFontSize->SetMinValue(7);
    SpinEditFontSize->SetMaxValue(96);
    SpinEditFontSize->SetIncrement(1);
    SpinEditFontSize->SetMaxLength(2);
    SpinEditFontSize->SetValue(12);

    SpeedButtonUninstall = toolButton(Panel4, 180, 5, "SpeedButtonUninstall");
    SpeedButtonUninstall->setEnabled(false);
    SpeedButtonUninstall->setVisible(false);
    SpeedButtonExit = toolButton(Panel4, 285, 5, "SpeedButtonExit");
    SpeedButtonDruckerAusw = toolButton(Panel4, 320, 5, "SpeedButtonDruckerAusw");
    SpeedButtonDrucken = toolButton(Panel4, 355, 5, "SpeedButtonDrucken");
    // Printing and installing need a font on screen, so both buttons start disabled. The click
    // handlers of the font lists enable them and ResetFontDisplay disables them again.
    SpeedButtonDrucken->setEnabled(false);
    SpeedButtonInstall = toolButton(Panel4, 390, 5, "SpeedButtonInstall");
    SpeedButtonInstall->setEnabled(false);
    SpeedButtonAbout = toolButton(Panel4, 425, 5, "SpeedButtonAbout");
    SpeedButtonHelp = toolButton(Panel4, 460, 5, "SpeedButtonHelp");

    const struct { QToolButton *button; const char *picture; } pictures[] = {
        {SpeedButtonUninstall, "UNINSTALL"}, {SpeedButtonExit, "EXIT"},
        {SpeedButtonDruckerAusw, "PRINTER"}, {SpeedButtonDrucken, "PRINT"},
        {SpeedButtonInstall, "INSTALL"}, {SpeedButtonAbout, "ABOUT"}, {SpeedButtonHelp, "HELP"}};
    for (const auto &p : pictures)
        p.button->setIcon(LoadToolButtonIcon(QLatin1String(p.picture)));

    Memo1 = new QPlainTextEdit(Panel3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The size is set in points, and the code that changes the font later works on a copy of it,
    // so pointSize() stays usable for the size box and for printing.
    QFont sample(QStringLiteral("Arial"));
    sample.setPointSize(12);
    Memo1->setFont(sample);
    p3->addWidget(Memo1, 1);

    Panel1 = new QFrame(Panel3);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Panel1->setFrameShape(QFrame::StyledPanel);
    p3->addWidget(Panel1);

    LabelANSIcode = label(Panel1, 20, 15, "LabelANSIcode");
    QvNumEditASCII = new TQvNumEdit(Panel1);
    QvNumEditASCII->setObjectName(QStringLiteral("QvNumEditASCII"));
    QvNumEditASCII->setGeometry(90, 10, 31, 21);
    // Stored field values, in the order the class library loads them.
    QvNumEditASCII->setText(QStringLiteral("32"));
    QvNumEditASCII->SetDigitsInt(3);
    QvNumEditASCII->SetValue(32);
    QvNumEditASCII->SetMin(32);
    QvNumEditASCII->SetMax(255);
    UpDown1 = new TUpDown(Panel1);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(121, 10, 15, 21);
    UpDown1->SetAssociate(QvNumEditASCII);
    // The same limits as the edit field's, 32 to 255. Change both together, or the arrows and the
    // keyboard will reach different characters.
    UpDown1->SetMin(32);
    UpDown1->SetMax(255);
    UpDown1->SetIncrement(1);
    UpDown1->SetWrap(false);
    UpDown1->SetPosition(32);
    LabelANSIchar = label(Panel1, 165, 15, "LabelANSIchar");
    LabelChar = label(Panel1, 250, 10, "LabelChar");
    // A fixed cell with centred text keeps the character in place, however wide it is in the font
    // shown.
    LabelChar->setFixedSize(46, 26);
    LabelChar->setAlignment(Qt::AlignCenter);
    QFont charFont = formFont();
    charFont.setPixelSize(19);
    LabelChar->setFont(charFont);
    p3->addWidget(Panel1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    root->addWidget(StatusBar1);

    // Events.
    connect(FileListBox1, &TFileListBox::Click, this, &TFormZelvar::FileListBox1Click);
    connect(FileListBox1, &TFileListBox::Change, this, &TFormZelvar::FileListBox1Change);
    connect(DirectoryListBox1, &TDirectoryListBox::Change, this, &TFormZelvar::DirectoryListBox1Change);
    // This signal also comes when the selection moves by keyboard or is cleared, so the handler
    // has to check that an item is really selected.
    connect(ListBoxInstalledFonts, &QListWidget::itemSelectionChanged, this,
            &TFormZelvar::ListBoxInstalledFontsClick);
    connect(CheckBoxSelect, &QCheckBox::clicked, this, &TFormZelvar::CheckBoxSelectClick);
    connect(SpeedButtonHelp, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonHelpClick);
    connect(SpeedButtonExit, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonExitClick);
    connect(SpeedButtonBold, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonBoldClick);
    connect(SpeedButtonItalic, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonItalicClick);
    connect(SpeedButtonUnderline, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonUnderlineClick);
    connect(SpinEditFontSize, &TSpinEdit::changed, this, &TFormZelvar::SpinEditFontSizeChange);
    connect(SpinEditFontSize, &TSpinEdit::exited, this, &TFormZelvar::SpinEditFontSizeExit);
    connect(QvNumEditASCII, &TQvNumEdit::OnKeyUp, this, [this](int key) { QvNumEditASCIIKeyUp(key); });
    connect(UpDown1, &TUpDown::Click, this, [this] { UpDown1Click(); });
    connect(SpeedButtonInstall, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonInstallClick);
    connect(SpeedButtonUninstall, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonUninstallClick);
    connect(SpeedButtonDrucken, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonDruckenClick);
    connect(SpeedButtonDruckerAusw, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonDruckerAuswClick);
    connect(SpeedButtonAbout, &QToolButton::clicked, this, &TFormZelvar::SpeedButtonAboutClick);
    // Any edit of the sample marks it as changed, also one without a key
    // release in it (pasted from the context menu, dropped with the mouse).
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { textChanged_ = true; });
    // Lets eventFilter see the sample's key releases without a class derived from the edit.
    Memo1->installEventFilter(this);
}

// Fills the finished widgets with texts, settings and lists. The font loader is made before its
// list of installed fonts is read, and ReadSettings comes before RestoreDirectory, which uses the
// directory it found.
void TFormZelvar::FormCreate()
{
    ProgramVersion = QStringLiteral("1.1");
    Application().SetTitle(QStringLiteral("Zelvar"));
    setWindowTitle(QStringLiteral("Zelvar %1 - \u00A9 2026 Zelvar developers").arg(ProgramVersion));
    restorer_ = std::make_unique<TWinRestorer>(QString());
    StatusBar1->showMessage(DirectoryListBox1->Directory());
    FontLoader = new TFontLoader();
    SpinEditFontSize->SetValue(12);
    setAutoSizeCaption(Label1, LoadStr(2002));
    setAutoSizeCaption(LabelFontName, QString());
    setAutoSizeCaption(LabelFontInstalled, QString());
    setAutoSizeCaption(LabelANSIcode, LoadStr(2029));
    setAutoSizeCaption(LabelANSIchar, LoadStr(2030));
    // Puts the character right behind its caption, whose width is known only once the text has
    // been set above.
    LabelChar->move(LabelANSIchar->x() + LabelANSIchar->width(), LabelChar->y());
    ListBoxInstalledFonts->setToolTip(LoadStr(2023));
    FileListBox1->setToolTip(LoadStr(2005));
    SpeedButtonExit->setToolTip(LoadStr(2025));
    // The printer list comes from CUPS, which can take a while: it is read in
    // the background once the window is up (event), and the printer choice
    // waits for it (SetUpPrinting).
    SpeedButtonDruckerAusw->setEnabled(false);
    SpeedButtonDruckerAusw->setToolTip(LoadStr(2027));
    SpeedButtonDrucken->setToolTip(LoadStr(2006));
    SpeedButtonAbout->setToolTip(LoadStr(315));
    SpeedButtonInstall->setToolTip(LoadStr(2019));
    SpeedButtonUninstall->setToolTip(LoadStr(2020));
    SpeedButtonHelp->setToolTip(LoadStr(312));
    SpeedButtonBold->setToolTip(LoadStr(2007));
    SpeedButtonBold->setIcon(QIcon(LoadBitmapResource(QStringLiteral("BOLD"))));
    SpeedButtonItalic->setToolTip(LoadStr(2008));
    SpeedButtonItalic->setIcon(QIcon(LoadBitmapResource(QStringLiteral("ITALIC"))));
    SpeedButtonUnderline->setToolTip(LoadStr(2009));
    SpeedButtonUnderline->setIcon(QIcon(LoadBitmapResource(QStringLiteral("UNDERLINE"))));
    SpinEditFontSize->setToolTip(LoadStr(2010));
    CheckBoxSelect->setText(LoadStr(2011));
    // The caption is wider in our font than in the window definition's.
    CheckBoxSelect->resize(std::max(CheckBoxSelect->width(), CheckBoxSelect->sizeHint().width()),
                           CheckBoxSelect->height());
    ReadSettings();
    RestoreDirectory();
    SetSortedItems(ListBoxInstalledFonts, FontLoader->InstalledFonts());
    ShowSource(true);
    // Filling the sample in ReadSettings emitted textChanged and set the flag. It is cleared here,
    // so that a sample the user never touches is not written back at the end.
    textChanged_ = false;
    Application().SetHelpFile(Application().ExeDir() + QStringLiteral("ZelvarU.HLP"));
    UserFontsDir(); // the font directory exists while the program runs, as on Windows
    // Where SpeedButtonInstallClick copies to, and the folder that FormClose opens after an
    // installation.
    fontsDir_ = GetWindowsDir() + QLatin1Char('/') + FontsSubdir();
    fontInstalled_ = false;
    lastFileIndex_ = -1;
}

// Runs its steps once, from whichever comes first: the callback of the background printer list, or
// Report() when a font is chosen before that list has arrived.
void TFormZelvar::SetUpPrinting()
{
    if (printingSetUp_)
        return;
    // Set before the work, because Report() below calls this method again. That inner call must
    // return at once, or the two would call each other without end.
    printingSetUp_ = true;
    QStringList printers;
    bool listed = true;
    try {
        printers = TPrinter::instance().Printers();
    } catch (const std::exception &) {
        // A list that cannot be read is treated like an empty one: the choice stays disabled and
        // the report component is made now.
        listed = false;
    }
    // With a single printer there is nothing to choose, so the button needs at least two.
    SpeedButtonDruckerAusw->setEnabled(printers.size() > 1);
    // Without any printer the report component tells so now, once. Else it
    // is made when first wanted: measuring its fonts takes milliseconds.
    if (!listed || printers.isEmpty())
        Report();
}

// Gives the report component, made at the first call, or null when it could not be made. If there
// is no printer, SetUpPrinting has already made the attempt through a nested call, and the outer
// call finds reportMade_ set and just returns the result.
TQvReport *TFormZelvar::Report()
{
    SetUpPrinting();
    if (!reportMade_) {
        // Records the attempt, not its success: after a failure later calls return null without
        // trying again.
        reportMade_ = true;
        report_.reset(TQvReport::Create());
        // Without it printing stays off for the run.
        if (!report_) {
            SpeedButtonDrucken->setEnabled(false);
            SpeedButtonDruckerAusw->setEnabled(false);
        }
    }
    return report_.get();
}

void TFormZelvar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the window is shown after being hidden. Restoring the
    // placement again would undo moves the user has made since, so it is done the first time only.
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
}

void TFormZelvar::FormShow()
{
    restorer_->RestoreAllWindows();
}

void TFormZelvar::closeEvent(QCloseEvent *event)
{
    // Closing can be asked for more than once, by the user and from outside. The flag keeps the
    // placement from being saved twice and the file browser from being opened twice.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    event->accept();
}

void TFormZelvar::FormClose()
{
    // A placement file that cannot be written never keeps the window open.
    try {
        restorer_->SaveAllWindows();
    } catch (const std::exception &) {
    }
    // Only an installation in this run opens the font folder, so that the user can see the new
    // file there.
    if (fontInstalled_)
        StartFileBrowser(fontsDir_);
}

// WriteSettings comes last but still inside the window's destructor, as it reads from child
// widgets. The pointer to the loader is cleared because it is global and outlives the window.
void TFormZelvar::FormDestroy()
{
    report_.reset();
    delete FontLoader;
    FontLoader = nullptr;
    restorer_.reset();
    WriteSettings();
}

// ---- font sources --------------------------------------------------------------

void TFormZelvar::ShowSource(bool fromFiles)
{
    // The installed list and the three file browser widgets are exact opposites, so one source is
    // visible at a time.
    ListBoxInstalledFonts->setVisible(!fromFiles);
    DriveComboBox1->setVisible(fromFiles);
    DirectoryListBox1->setVisible(fromFiles);
    FileListBox1->setVisible(fromFiles);
    if (fromFiles) {
        FileListBox1->SetItemIndex(-1);
        StatusBar1->showMessage(DirectoryListBox1->Directory());
    } else {
        // Clearing the selection would otherwise send itemSelectionChanged to
        // ListBoxInstalledFontsClick in the middle of the reset.
        ListBoxInstalledFonts->blockSignals(true);
        ListBoxInstalledFonts->setCurrentRow(-1);
        ListBoxInstalledFonts->clearSelection();
        ListBoxInstalledFonts->blockSignals(false);
        StatusBar1->clearMessage();
    }
    // The display is reset: a click on the file shown last shows it again.
    lastFileIndex_ = -1;
    // The file selection is cleared as well, so the labels, the sample and the buttons must not go
    // on describing a font from the other source.
    ResetFontDisplay();
}

// Returns the sample to Arial and disables what needs a chosen font. Size and style of the sample
// stay, and so does the file held by the font loader: only the display is reset.
void TFormZelvar::ResetFontDisplay()
{
    SetSampleFamily(QStringLiteral("Arial"), false);
    setAutoSizeCaption(LabelFontName, QString());
    setAutoSizeCaption(LabelFontInstalled, QString());
    SpeedButtonDrucken->setEnabled(false);
    SpeedButtonInstall->setEnabled(false);
    SpeedButtonUninstall->setEnabled(false);
}

// Works on a copy of the current font, so that size, bold, italic and underline survive a change
// of family. With alone set, the font goes through UseFontAlone; the neutral Arial does without
// it.
void TFormZelvar::SetSampleFamily(const QString &family, bool alone)
{
    QFont f = Memo1->font();
    f.setFamily(ResolveFontFamily(family));
    // The copy still carries the strategy of the family shown before. It is put back to the
    // default first, so that alone decides afresh each time.
    f.setStyleStrategy(QFont::PreferDefault);
    if (alone)
        UseFontAlone(f);
    Memo1->setFont(f);
}

// Keeps the strip's 19 pixel size by changing a copy of the label's font. It has no alone
// parameter, because the strip is given chosen fonts only, never the neutral one.
void TFormZelvar::SetCharFamily(const QString &family)
{
    QFont f = LabelChar->font();
    f.setFamily(ResolveFontFamily(family));
    UseFontAlone(f);
    LabelChar->setFont(f);
}

void TFormZelvar::CheckBoxSelectClick()
{
    // A checked box means installed fonts, an unchecked one font files, hence the negation.
    ShowSource(!CheckBoxSelect->isChecked());
}

void TFormZelvar::DirectoryListBox1Change()
{
    StatusBar1->showMessage(DirectoryListBox1->Directory());
}

void TFormZelvar::FileListBox1Change()
{
    // An index counts only within one list: after a change, row 3 may be a different file, and a
    // click on it must load again.
    lastFileIndex_ = -1;
}

// Replaces the loaded file by the clicked one and brings labels, buttons, sample and character
// strip into line with the result. A negative index means that no file is selected and empties the
// display.
void TFormZelvar::FileListBox1Click()
{
    const int index = FileListBox1->ItemIndex();
    if (index == lastFileIndex_)
        return;
    // Noted before loading, so a file that failed is not tried again by a second click on the same
    // row. Choosing another row, or a change of the list, makes it possible again.
    lastFileIndex_ = index;
    // The hourglass has to be taken back on every path, so do not return between here and the last
    // line of the method.
    Screen().SetCursor(crHourGlass);
    bool loaded = false;
    if (index < 0) {
        FontLoader->RemoveAllFonts();
    } else {
        // The file shown so far is let go of once the new font has been
        // painted: letting go makes Qt read the whole font set again.
        const TDeferFontRelease deferRelease;
        // Emptied before loading, so that the loader holds one file and entry 0 of its lists
        // belongs to the font on screen. SpeedButtonInstallClick counts on that too.
        FontLoader->RemoveAllFonts();
        loaded = FontLoader->LoadFont(FileListBox1->FileName());
    }
    if (index < 0) {
        ResetFontDisplay();
    } else if (loaded) {
        const QString name = FontLoader->FontNames().value(0);
        setAutoSizeCaption(LabelFontName, name);
        if (FontLoader->FontFlags().value(0).contains(QLatin1Char('I'))) {
            setAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
            SpeedButtonInstall->setEnabled(false);
        } else {
            setAutoSizeCaption(LabelFontInstalled, QString());
            SpeedButtonInstall->setEnabled(true);
        }
        SetSampleFamily(name, true);
        SetCharFamily(name);
        // A choice made before the printer list came waits for it.
        SpeedButtonDrucken->setEnabled(Report() != nullptr);
    } else {
        // Nothing is shown: nothing stays registered.
        ReleaseRetiredFontResources();
        // Taken back before the message box opens, so that the user does not have to answer it
        // with an hourglass.
        Screen().SetCursor(crDefault);
        ShowErrorBox(LoadStr(2003));
        ResetFontDisplay();
    }
    Screen().SetCursor(crDefault);
}

// Shows a family without the font loader, since an installed font is already known to the system.
void TFormZelvar::ListBoxInstalledFontsClick()
{
    QListWidgetItem *item = ListBoxInstalledFonts->currentItem();
    // Also reached when the selection has just been cleared. What is on screen then stays as it
    // is.
    if (!item || !item->isSelected())
        return;
    const QString family = item->text();
    SetSampleFamily(family, true);
    SetCharFamily(family);
    setAutoSizeCaption(LabelFontName, family);
    setAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
    // The first choice of a font may make the report component here, and that in turn reads the
    // printer list if the background read has not delivered it yet.
    SpeedButtonDrucken->setEnabled(Report() != nullptr);
    SpeedButtonUninstall->setEnabled(true);
}

void TFormZelvar::SpeedButtonHelpClick()
{
    Application().HelpContext(1);
}

void TFormZelvar::SpeedButtonExitClick()
{
    // Goes through closeEvent like the title bar's button, so the placement is saved either way.
    close();
}

bool TFormZelvar::event(QEvent *event)
{
    // The base class handles the event first, so the painting is done by the time its type is
    // looked at below.
    const bool done = QWidget::event(event);
    // The printer list is read after the window's first painting (the timer
    // fires once that is through): reading it, with CUPS answering, would
    // otherwise compete with showing the window for the processor.
    if (event->type() == QEvent::Paint && !printerListAsked_) {
        // Set before the timer is started: a second paint event may come before it fires and must
        // not start another read.
        printerListAsked_ = true;
        // With the window given as context, the timer does not fire once the window has been
        // destroyed.
        QTimer::singleShot(0, this, [this] {
            TPrinter::instance().LoadListInBackground(this, [this] { SetUpPrinting(); });
        });
    }
    return done;
}

bool TFormZelvar::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches: the event is passed on below, and the edit handles the key as
    // usual.
    if (watched == Memo1 && event->type() == QEvent::KeyRelease)
        Memo1KeyUp();
    return QWidget::eventFilter(watched, event);
}

// ---- sample formatting and the character strip ----------------------------------

void TFormZelvar::SetSampleStyle(QToolButton *button, int style)
{
    // Changes one attribute on a copy of the current font and leaves the others, so the buttons
    // combine: Italic pressed while Bold is down gives both.
    QFont f = Memo1->font();
    const bool on = button->isChecked();
    switch (style) {
    case fsBold: f.setBold(on); break;
    case fsItalic: f.setItalic(on); break;
    case fsUnderline: f.setUnderline(on); break;
    }
    Memo1->setFont(f);
}

void TFormZelvar::SpeedButtonBoldClick() { SetSampleStyle(SpeedButtonBold, fsBold); }
void TFormZelvar::SpeedButtonItalicClick() { SetSampleStyle(SpeedButtonItalic, fsItalic); }
void TFormZelvar::SpeedButtonUnderlineClick() { SetSampleStyle(SpeedButtonUnderline, fsUnderline); }

void TFormZelvar::SpinEditFontSizeChange()
{
    if (SpinEditFontSize->text().trimmed().isEmpty())
        return;
    const int size = SpinEditFontSize->Value();
    // While 12 is being typed the box holds 1 for a moment. That is below the minimum of 7, so the
    // sample keeps its old size until the 2 follows.
    if (size < SpinEditFontSize->MinValue())
        return;
    // No upper test: 97 to 99 are shown while typing; leaving the box clamps.
    QFont f = Memo1->font();
    f.setPointSize(size);
    Memo1->setFont(f);
}

// Settles what SpinEditFontSizeChange passed over while typing: an empty box, or a value such as
// 5, becomes 7 when the box is left.
void TFormZelvar::SpinEditFontSizeExit()
{
    if (SpinEditFontSize->text().trimmed().isEmpty())
        SpinEditFontSize->SetValue(SpinEditFontSize->MinValue());
    else if (SpinEditFontSize->Value() < SpinEditFontSize->MinValue())
        SpinEditFontSize->SetValue(SpinEditFontSize->MinValue());
}

void TFormZelvar::QvNumEditASCIIKeyUp(int key)
{
    // Typed digits take effect with Return only, so the character does not jump about while a code
    // like 169 is half entered.
    if (key == VK_RETURN)
        LabelChar->setText(AnsiChar(int(QvNumEditASCII->Value())));
}

void TFormZelvar::UpDown1Click()
{
    std::int32_t code = 0;
    // Reads the field's text, which may have been edited by hand. Text 65 shows A, and text that
    // is not a number empties the label.
    LabelChar->setText(TryStrToInt(QvNumEditASCII->text(), code) ? AnsiChar(code) : QString());
}

// ---- persistent settings ------------------------------------------------------

namespace {
// A damaged file must not make the program read billions of lines.
constexpr int MaxSampleLines = 100000;
} // namespace

void TFormZelvar::Memo1KeyUp()
{
    // Any key release counts, an arrow key too, so the sample may be written again although its
    // text is the same.
    textChanged_ = true;
}

// Reads the last directory and the sample. The directory is only kept in startDir_ here;
// RestoreDirectory checks it and moves the browser.
void TFormZelvar::ReadSettings()
{
    QStringList lines;
    QString dir = Application().ExeDir();
    try {
        TIniFile ini(SettingsFileName());
        dir = ini.ReadString(QStringLiteral("options"), QStringLiteral("dir"), dir);
        const int n = ini.ReadInteger(QStringLiteral("text"), QStringLiteral("count"), 0);
        // A missing count reads as 0, and a sample saved empty has the count 0 as well. Both bring
        // the three default lines.
        if (n == 0) {
            lines << LoadStr(2012) << LoadStr(2013) << LoadStr(2014);
        } else {
            // A count of 3 reads the keys 0, 1 and 2, and a missing key gives an empty line. A
            // negative count reads nothing and leaves the sample empty.
            for (int i = 0; i < std::min(n, MaxSampleLines); ++i)
                lines << ini.ReadString(QStringLiteral("text"), QString::number(i), QString());
        }
    } catch (const std::exception &) {
        // After the message the start goes on with what was read up to the failure, or with the
        // program's directory and an empty sample.
        ShowErrorBox(LoadStr(616));
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    startDir_ = dir;
}

// Tries the saved directory, then the program's own, then the root, since the saved one may have
// been deleted or be on a drive that is not mounted.
void TFormZelvar::RestoreDirectory()
{
    QString dir = startDir_;
    if (!DirExists(dir)) {
        const QString exeDir = StripTrailingBackslash(Application().ExeDir());
        dir = DirExists(exeDir) ? exeDir : QStringLiteral("/");
    }
    try {
        DriveComboBox1->SetDrive(dir);
        DirectoryListBox1->SetDirectory(dir);
    } catch (const std::exception &) {
        // The browser stays where it was.
    }
}

QStringList TFormZelvar::SampleLines() const
{
    // Like a multi-line edit's line list: an empty text has no lines, and a
    // final line break does not start another line.
    QString text = Memo1->toPlainText();
    // split() would turn an empty text into one empty line, and WriteSettings would then store a
    // count of 1 instead of 0.
    if (text.isEmpty())
        return {};
    // Takes off one line break only: "a\nb\n" gives a and b, while "a\n\n" gives a and an empty
    // line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TFormZelvar::WriteSettings()
{
    // This runs inside the window's destructor, where an exception that got out would end the
    // program. Failures therefore end in the message below.
    try {
        TIniFile ini(SettingsFileName());
        ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), DirectoryListBox1->Directory());
        // An untouched sample is left as it is in the file, so the default lines are not stored
        // just because the program ran.
        if (textChanged_) {
            const QStringList lines = SampleLines();
            // When the sample has become shorter, say 3 lines after 5, this code leaves the keys 3
            // and 4 in place. ReadSettings stops at the count and does not see them.
            ini.WriteInteger(QStringLiteral("text"), QStringLiteral("count"), int(lines.size()));
            for (qsizetype i = 0; i < lines.size(); ++i)
                ini.WriteString(QStringLiteral("text"), QString::number(i), lines.at(i));
        }
        // The writes are held back until here: a failure (a full disk) gets
        // the program's own message too.
        ini.UpdateFile();
    } catch (const std::exception &) {
        ShowErrorBox(LoadStr(617));
    }
}

// ---- installation -------------------------------------------------------------

void TFormZelvar::SpeedButtonInstallClick()
{
    // The file on screen: the one the loader loaded, whatever the list's
    // cursor points at now.
    const QString source = FontLoader->TTFFileNames().value(0);
    // The copy keeps the name of the source file, so it is the file name, not the font's name,
    // that can clash with a font already there.
    const QString target = fontsDir_ + QLatin1Char('/') + QFileInfo(source).fileName();
    if (!DirExists(fontsDir_)) {
        ShowErrorBox(LoadStr(2016));
        return;
    }
    if (FileExists(target)) {
        ShowErrorBox(LoadStr(2015));
        return;
    }
    Screen().SetCursor(crHourGlass);
    // The test above and the copy are two steps, and a file may appear between them. With
    // cmNoReplace the copy itself refuses to overwrite it.
    const bool ok = CopyFileProgress(source, target, nullptr, TCopyMode::cmNoReplace);
    Screen().SetCursor(crDefault);
    if (!ok) {
        // A file of that name that appeared meanwhile is never overwritten.
        ShowErrorBox(LoadStr(FileExists(target) ? 2015 : 2017));
        return;
    }
    const QString family = FontLoader->FontNames().value(0);
    // The loader's list and the list box are both extended, so that the new family can be chosen
    // at once without reading the installed fonts again.
    FontLoader->InstalledFonts().append(family);
    AddSortedItem(ListBoxInstalledFonts, family);
    setAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
    BroadcastFontChange();
    ShowInfoBox(FmtLoadStr(2018, {family}));
    // Makes FormClose open the font folder when the window closes. It is set only after a
    // successful copy.
    fontInstalled_ = true;
}

void TFormZelvar::SpeedButtonUninstallClick()
{
}

// ---- About ------------------------------------------------------------------------

void TFormZelvar::SpeedButtonAboutClick()
{
    // The getter set from outside makes the About window at its first call. Without a getter, or
    // when it gives null, the click does nothing.
    if (TFormAbout2 *about = aboutForm_ ? aboutForm_() : nullptr)
        about->ShowModal();
}

// ---- printing -------------------------------------------------------------------------

void TFormZelvar::SpeedButtonDruckenClick()
{
    // The button can be enabled only with a report component, but the test also guards the use of
    // report_ below.
    if (!Report())
        return;
    TQvReport &r = *report_;
    // The report object is kept between print runs, so header, footer, layout and font are set
    // again each time.
    r.SetHeader(QString());
    r.SetFooter(QString());
    r.SetLayout(LayoutBit(loWordWrap));
    TFont &font = r.Font();
    // A font keeps at most 31 characters of a family name and ignores an empty one.
    const QString family = LabelFontName->text().left(31);
    if (!family.isEmpty())
        font.SetName(family);
    // The sheet shows the font alone, as the sample does.
    font.SetFontMerging(false);
    const QFont sample = Memo1->font();
    // Each style is one bit, so bold and underline together are the two values joined by or, and 0
    // means a plain font.
    font.SetStyle((sample.bold() ? fsBold : 0) | (sample.italic() ? fsItalic : 0)
                  | (sample.underline() ? fsUnderline : 0));
    font.SetSize(sample.pointSize());
    // An error (of the printer object, say) ends the handler and is shown by
    // the standard error display; a run it interrupted is closed first.
    try {
        r.BeginDoc();
        // The heading line takes the whole name from the label, not the one cut to 31 characters
        // for the font.
        r.PrintLine(FmtLoadStr(2004, {LabelFontName->text()}));
        // The clock is read once, so that date and time always belong together.
        const QDateTime now = QDateTime::currentDateTime();
        r.PrintLine(FmtLoadStr(2026, {FormatDateTime(FormatSettings().ShortDateFormat, now),
                                      FormatDateTime(FormatSettings().ShortTimeFormat, now)}));
        r.PrintLine(QString());
        for (const QString &line : SampleLines())
            r.PrintLine(line);
        // The preview belongs between BeginDoc and EndDoc, after the last line has been printed
        // into the run.
        r.Preview(QStringLiteral("Preview Output on ") + r.Printers().value(r.PrinterIndex()), 15);
        r.EndDoc();
    } catch (const std::exception &e) {
        // The error may have come before a run was open, so EndDoc is called only while one is. A
        // second error from it is dropped, so that the first one, the cause, is shown.
        if (r.Printing()) {
            try {
                r.EndDoc();
            } catch (const std::exception &) {
            }
        }
        // The program's own Exception brings its message as a QString. Other exceptions have only
        // the bytes of what(), which are read as UTF-8.
        const auto *ex = dynamic_cast<const Exception *>(&e);
        Application().ShowException(ex ? ex->Message() : QString::fromUtf8(e.what()));
    }
}

void TFormZelvar::SpeedButtonDruckerAuswClick()
{
    if (TQvReport *report = Report())
        report->SelectPrinter(LoadStr(2027), LoadStr(2028));
}
