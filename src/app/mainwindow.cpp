// The main window: its controls as the window definition lays them out, its
// creation and destruction, the layout as the window grows, the keys, help,
// About and exit. The rest of the window lives by concern in the
// mainwindow_*.cpp files beside this one.
#include "app/mainwindow.h"

#include "about/aboutwindow.h"
#include "about/version.h"
#include "controls/numedit.h"
#include "fontres/fontloader.h"
#include "platform/printing/printer.h"
#include "platform/system/application.h"
#include "dialogs/messagedialogs.h"
#include "dialogs/waitdialog.h"
#include "platform/system/paths.h"
#include "platform/system/shell.h"
#include "platform/system/strings.h"
#include "platform/widgets/filectrls.h"
#include "platform/widgets/listrows.h"
#include "platform/widgets/resourceimages.h"
#include "platform/widgets/sortedlist.h"
#include "platform/widgets/spinedit.h"
#include "platform/widgets/updown.h"
#include "report/report.h"
#include "report/specimen.h"
#include "util/fileutils.h"
#include "inspector/inspectorwindow.h"
#include "util/winrestorer.h"
#include "platform/system/translation.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFontLoader *FontLoader = nullptr;

namespace {

// Font of the window definition: "MS Sans Serif" of height -11 (8 points).
QFont formFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    return f;
}

QToolButton *toolButton(QWidget *parent, int x, int y, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 25, 25);
    b->setAutoRaise(true);
    b->setIconSize(QSize(18, 18));
    return b;
}

QLabel *label(QWidget *parent, int x, int y, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    return l;
}

} // namespace

void TFormZelvar::SetAutoSizeCaption(QLabel *l, const QString &text)
{
    l->setText(text);
    l->adjustSize();
}

QString TFormZelvar::AllFontFilesMask()
{
    return QStringLiteral("*.ttf;*.otf;*.ttc;*.otc");
}

TFormZelvar::TFormZelvar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormZelvar"));
    factsTimer_ = new QTimer(this);
    factsTimer_->setSingleShot(true);
    factsTimer_->setInterval(0);
    connect(factsTimer_, &QTimer::timeout, this, &TFormZelvar::ReadPendingFontFacts);
    createControls();
    // Another Zelvar saving its settings makes this one wait, and say so.
    previousWaitHook_ = SetProfileWaitHook(
        [this](const QString &fileName, TProfileWait state) { return WaitForSettingsLock(fileName, state); });
    askingForSettingsLock_ = true;
    FormCreate();
    SetUpKeyboard();
    SetUpMoreMenu();
    CreateInspectorControls();
}

TFormZelvar::~TFormZelvar()
{
    FormDestroy();
    StopAskingForSettingsLock();
}

void TFormZelvar::createControls()
{
    setFont(formFont());
    setGeometry(224, 159, 502, 422); // client area of the 510 x 449 window
    // The designed size is the smallest: lists and sample grow with the window.
    setMinimumSize(502, 422);
    setAcceptDrops(true);
    setWindowIcon(ProgramIcon());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Font sources and font labels.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumHeight(146);
    Panel2->setFrameShape(QFrame::StyledPanel);
    // Extra height goes to the lists and the sample, one part to three.
    root->addWidget(Panel2, 1);
    Panel2->installEventFilter(this);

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

    // The file type choice, as the classic file dialogs have it.
    ComboBoxFileType = new QComboBox(Panel2);
    ComboBoxFileType->setObjectName(QStringLiteral("ComboBoxFileType"));
    ComboBoxFileType->setGeometry(165, 5, 145, 20);
    ComboBoxFileType->addItem(Tr(QStringLiteral("TrueType fonts (*.ttf)")), QStringLiteral("*.TTF"));
    ComboBoxFileType->addItem(Tr(QStringLiteral("All font files (*.ttf *.otf *.ttc *.otc)")), AllFontFilesMask());
    ComboBoxFileType->setToolTip(Tr(QStringLiteral("type of the files listed")));

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    // The browser's folder is listed once, when the settings say which
    // (RestoreDirectory): the working directory, where the class library's
    // lists start, only when that folder cannot be listed.

    ListBoxInstalledFonts = new QListWidget(Panel2);
    ListBoxInstalledFonts->setObjectName(QStringLiteral("ListBoxInstalledFonts"));
    ListBoxInstalledFonts->setGeometry(165, 35, 146, 106);
    SetListRowHeight(ListBoxInstalledFonts, 13);

    Label1 = label(Panel2, 325, 40, "Label1");
    LabelFontName = label(Panel2, 325, 60, "LabelFontName");
    LabelFontStyle = label(Panel2, 325, 60, "LabelFontStyle");
    LabelFontInstalled = label(Panel2, 325, 75, "LabelFontInstalled");
    CheckBoxSelect = new QCheckBox(Panel2);
    CheckBoxSelect->setObjectName(QStringLiteral("CheckBoxSelect"));
    CheckBoxSelect->setGeometry(325, 120, 156, 17);
    // The faces of a collection, shown while one is loaded.
    ComboBoxFace = new QComboBox(Panel2);
    ComboBoxFace->setObjectName(QStringLiteral("ComboBoxFace"));
    ComboBoxFace->setGeometry(325, 93, 170, 20);
    ComboBoxFace->setToolTip(Tr(QStringLiteral("font of the collection")));
    ComboBoxFace->setVisible(false);

    // Tool strip, sample and character strip.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    root->addWidget(Panel3, 3);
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
    SpeedButtonDrucken->setEnabled(false);
    // The sheet choice: a drop-down beside the button; the button itself
    // makes the sheet chosen last (the plain sample sheet at first).
    MenuSheets = new QMenu(SpeedButtonDrucken);
    MenuSheets->setObjectName(QStringLiteral("MenuSheets"));
    auto *sheetGroup = new QActionGroup(MenuSheets);
    for (int i = 0; i < SheetKindCount; ++i) {
        QAction *a = MenuSheets->addAction(SheetKindCaption(TSheetKind(i)));
        a->setCheckable(true);
        a->setChecked(i == sheetKind_);
        a->setData(i);
        sheetGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            SetSheetKind(i);
            SpeedButtonDruckenClick();
        });
    }
    SpeedButtonDrucken->setMenu(MenuSheets);
    SpeedButtonDrucken->setPopupMode(QToolButton::MenuButtonPopup);
    SpeedButtonDrucken->resize(34, 25); // room for the arrow, short of the next button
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
    QFont sample(QStringLiteral("Arial"));
    sample.setPointSize(12);
    Memo1->setFont(sample);
    p3->addWidget(Memo1, 1);
    // A font file or folder dropped on the sample opens it; text is inserted as usual.
    Memo1->viewport()->installEventFilter(this);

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
    UpDown1->SetMin(32);
    UpDown1->SetMax(255);
    UpDown1->SetIncrement(1);
    UpDown1->SetWrap(false);
    UpDown1->SetPosition(32);
    LabelANSIchar = label(Panel1, 165, 15, "LabelANSIchar");
    LabelChar = label(Panel1, 250, 10, "LabelChar");
    LabelChar->setFixedSize(46, 26);
    LabelChar->setAlignment(Qt::AlignCenter);
    QFont charFont = formFont();
    charFont.setPixelSize(19);
    LabelChar->setFont(charFont);
    LabelCharNote = label(Panel1, 300, 15, "LabelCharNote");
    LabelCharNote->setEnabled(false); // greyed, like the character it explains
    p3->addWidget(Panel1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    root->addWidget(StatusBar1);
    LabelCoverage = new QLabel(StatusBar1);
    LabelCoverage->setObjectName(QStringLiteral("LabelCoverage"));
    StatusBar1->addPermanentWidget(LabelCoverage);

    // Events.
    connect(FileListBox1, &TFileListBox::Click, this, &TFormZelvar::FileListBox1Click);
    connect(FileListBox1, &TFileListBox::Change, this, &TFormZelvar::FileListBox1Change);
    connect(DirectoryListBox1, &TDirectoryListBox::Change, this, &TFormZelvar::DirectoryListBox1Change);
    connect(DirectoryListBox1, &TDirectoryListBox::CannotOpen, this, &TFormZelvar::DirectoryListBox1CannotOpen);
    // What the user does in the browser makes its directory the one remembered.
    connect(FileListBox1, &TFileListBox::Click, this, [this] { browsedByUser_ = browsedByUser_ || !openingPath_; });
    connect(DirectoryListBox1, &TDirectoryListBox::Change, this,
            [this] { browsedByUser_ = browsedByUser_ || !openingPath_; });
    connect(ComboBoxFileType, &QComboBox::activated, this, &TFormZelvar::ComboBoxFileTypeChange);
    connect(ComboBoxFace, &QComboBox::activated, this, &TFormZelvar::ComboBoxFaceChange);
    for (QListWidget *list : {static_cast<QListWidget *>(DirectoryListBox1), static_cast<QListWidget *>(FileListBox1)}) {
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
    }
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
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        textChanged_ = true;
        UpdateCoverage();
    });
    Memo1->installEventFilter(this);
    LabelFontName->installEventFilter(this);
}

void TFormZelvar::FormCreate()
{
    ProgramVersion = BuildVersion();
    Application().SetTitle(QStringLiteral("Zelvar"));
    setWindowTitle(QStringLiteral("Zelvar %1 - \u00A9 2026 Zelvar developers").arg(ProgramVersion));
    restorer_ = std::make_unique<TWinRestorer>(QString());
    StatusBar1->showMessage(DirectoryListBox1->Directory());
    FontLoader = new TFontLoader();
    SpinEditFontSize->SetValue(12);
    SetAutoSizeCaption(Label1, LoadStr(2002));
    SetAutoSizeCaption(LabelFontName, QString());
    SetFontStyleCaption(QString());
    SetAutoSizeCaption(LabelFontInstalled, QString());
    SetAutoSizeCaption(LabelANSIcode, LoadStr(2029));
    SetAutoSizeCaption(LabelANSIchar, LoadStr(2030));
    LabelChar->move(LabelANSIchar->x() + LabelANSIchar->width(), LabelChar->y());
    LabelCharNote->move(LabelChar->x() + LabelChar->width() + 6, LabelCharNote->y());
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
    SpeedButtonItalic->setToolTip(LoadStr(2008));
    SpeedButtonUnderline->setToolTip(LoadStr(2009));
    DrawStylePictures();
    SpinEditFontSize->setToolTip(LoadStr(2010));
    CheckBoxSelect->setText(LoadStr(2011));
    // The caption is wider in our font than in the window definition's.
    CheckBoxSelect->resize(std::max(CheckBoxSelect->width(), CheckBoxSelect->sizeHint().width()),
                           CheckBoxSelect->height());
    ReadSettings();
    SetFileType(storedFileType_);
    RestoreDirectory();
    SetSortedItems(ListBoxInstalledFonts, FontLoader->InstalledFonts());
    ShowSource(true);
    textChanged_ = false;
    Application().SetHelpFile(Application().ExeDir() + QStringLiteral("ZelvarU.HLP"));
    // The font directory exists while the program runs, as on Windows; none
    // without a home folder.
    UserFontsDir();
    fontsDir_ = GetWindowsDir().isEmpty() ? QString() : GetWindowsDir() + QLatin1Char('/') + FontsSubdir();
    // Partial copies of installations that a killed run left behind.
    if (!fontsDir_.isEmpty())
        RemoveStalePartialCopies(fontsDir_);
    if (!SettingsOutliveTheRun())
        QTimer::singleShot(0, this, [] {
            ShowInfoBox(Tr(QStringLiteral("There is no home folder: the settings are kept for this session only,\nand fonts cannot be installed.")));
        });
    fontInstalled_ = false;
    lastFileIndex_ = -1;
}

// The bold, italic and underline pictures, drawn in the palette's text colour.
void TFormZelvar::DrawStylePictures()
{
    const QColor text = palette().color(QPalette::WindowText);
    const struct { QToolButton *button; const char *picture; } styles[] = {
        {SpeedButtonBold, "BOLD"}, {SpeedButtonItalic, "ITALIC"}, {SpeedButtonUnderline, "UNDERLINE"}};
    for (const auto &s : styles)
        s.button->setIcon(QIcon(TintPicture(LoadBitmapResource(QLatin1String(s.picture)), text)));
}

// Names and descriptions for screen readers, the order of the Tab key, and
// the keys F1 (help at the window's topic), Ctrl+Q (close, as Exit does)
// and F5 (read the folder again).
void TFormZelvar::SetUpKeyboard()
{
    const struct { QWidget *control; QString name; QString description; } described[] = {
        {DriveComboBox1, Tr(QStringLiteral("Drive")), Tr(QStringLiteral("drive of the folder shown"))},
        {DirectoryListBox1, Tr(QStringLiteral("Folders")), Tr(QStringLiteral("folders of the drive"))},
        {ComboBoxFileType, Tr(QStringLiteral("File type")), Tr(QStringLiteral("type of the files listed"))},
        {FileListBox1, LoadStr(2005), LoadStr(2005)},
        {ListBoxInstalledFonts, LoadStr(2023), LoadStr(2023)},
        {ComboBoxFace, Tr(QStringLiteral("Font of the collection")), Tr(QStringLiteral("font of the collection shown"))},
        {CheckBoxSelect, LoadStr(2011), LoadStr(2011)},
        {SpeedButtonBold, LoadStr(2007), LoadStr(2007)},
        {SpeedButtonItalic, LoadStr(2008), LoadStr(2008)},
        {SpeedButtonUnderline, LoadStr(2009), LoadStr(2009)},
        {SpinEditFontSize, LoadStr(2010), LoadStr(2010)},
        {SpeedButtonUninstall, LoadStr(2020), LoadStr(2020)},
        {SpeedButtonExit, LoadStr(2025), LoadStr(2025)},
        {SpeedButtonDruckerAusw, LoadStr(2027), LoadStr(2027)},
        {SpeedButtonDrucken, LoadStr(2006), LoadStr(2006)},
        {SpeedButtonInstall, LoadStr(2019), LoadStr(2019)},
        {SpeedButtonAbout, LoadStr(315), LoadStr(315)},
        {SpeedButtonHelp, LoadStr(312), LoadStr(312)},
        {Memo1, Tr(QStringLiteral("Sample text")), Tr(QStringLiteral("sample text shown in the current font"))},
        {QvNumEditASCII, Tr(QStringLiteral("ANSI code")), Tr(QStringLiteral("code of the character shown, 32 to 255"))},
        {UpDown1, Tr(QStringLiteral("ANSI code up and down")), Tr(QStringLiteral("steps the ANSI code"))},
        {LabelChar, Tr(QStringLiteral("ANSI character")), Tr(QStringLiteral("the character of the ANSI code in the current font"))},
    };
    for (const auto &d : described) {
        d.control->setAccessibleName(d.name);
        d.control->setAccessibleDescription(d.description);
    }
    LabelANSIcode->setBuddy(QvNumEditASCII);

    // Tab leaves the sample, which would otherwise keep the tab character.
    Memo1->setTabChangesFocus(true);
    QWidget *order[] = {DriveComboBox1, DirectoryListBox1, ComboBoxFileType, FileListBox1, ListBoxInstalledFonts,
                        ComboBoxFace, CheckBoxSelect,
                        SpeedButtonBold, SpeedButtonItalic, SpeedButtonUnderline, SpinEditFontSize,
                        SpeedButtonUninstall, SpeedButtonExit, SpeedButtonDruckerAusw, SpeedButtonDrucken,
                        SpeedButtonInstall, SpeedButtonAbout, SpeedButtonHelp, Memo1, QvNumEditASCII};
    for (QWidget *w : order)
        if (w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TFormZelvar::SpeedButtonHelpClick);
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &TFormZelvar::close);
    auto *reread = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(reread, &QShortcut::activated, this, &TFormZelvar::RereadFolder);
}

void TFormZelvar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && SpeedButtonBold)
        DrawStylePictures();
}

void TFormZelvar::setVisible(bool visible)
{
    // The placement is restored before the window is made: its saved
    // position is that of the frame, which the window manager adds only once
    // it takes a window; applied to a window already made, the position
    // would land on its inside and the window creep by the frame each start.
    const bool first = visible && !shownOnce_;
    if (first) {
        shownOnce_ = true;
        FormShow();
    }
    QWidget::setVisible(visible);
    // The font list has the focus first, so that the arrow keys step through
    // the fonts at once (the drive box, first in the Tab order, would change
    // the drive instead).
    if (first)
        (FileListBox1->isVisibleTo(this) ? static_cast<QWidget *>(FileListBox1) : ListBoxInstalledFonts)
            ->setFocus(Qt::OtherFocusReason);
}

void TFormZelvar::FormShow()
{
    restorer_->RestoreAllWindows();
}

void TFormZelvar::closeEvent(QCloseEvent *event)
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    event->accept();
}

void TFormZelvar::FormClose()
{
    // A placement file that cannot be written never keeps the window open.
    // Only a wait the user gave up is told, with the settings.
    settingsLockGivenUp_ = false;
    try {
        restorer_->SaveAllWindows();
        // The inspector's and the library's placement, when they were opened
        // in this run.
        if (inspector_)
            restorer_->SaveWin(inspector_);
        SaveLibraryPlacement();
    } catch (const std::exception &) {
        placementGivenUp_ = settingsLockGivenUp_;
    }
    if (fontInstalled_ && !endingFromOutside_)
        StartFileBrowser(fontsDir_);
}

void TFormZelvar::CloseFromOutside()
{
    endingFromOutside_ = true;
    StopAskingForSettingsLock();
    // An install under way stops, leaving nothing, as its Cancel does.
    if (installProgress_)
        installProgress_->reject();
    close();
}

void TFormZelvar::SaveOnAbruptEnd()
{
    endingFromOutside_ = true;
    StopAskingForSettingsLock();
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    try {
        WriteSettings();
    } catch (const std::exception &) {
    }
}

void TFormZelvar::FormDestroy()
{
    report_.reset();
    delete FontLoader;
    FontLoader = nullptr;
    restorer_.reset();
    WriteSettings();
}

void TFormZelvar::LayOutSources()
{
    // The controls keep their designed places; the lists take the extra
    // width (one third each) and height, the labels move right with them.
    const int extraW = std::max(0, Panel2->width() - 502);
    const int extraH = std::max(0, Panel2->height() - 146);
    const int listW = 145 + extraW / 3;
    const int listH = 106 + extraH;
    const int shift = 2 * (extraW / 3);
    Bevel1->setGeometry(0, 0, Panel2->width(), 28);
    DirectoryListBox1->setGeometry(5, 35, listW, listH);
    ComboBoxFileType->setGeometry(165 + extraW / 3, 5, 145 + extraW / 3, 20);
    FileListBox1->setGeometry(165 + extraW / 3, 35, listW, listH);
    ListBoxInstalledFonts->setGeometry(165 + extraW / 3, 35, listW + 1, listH);
    Label1->move(325 + shift, 40);
    LabelFontName->move(325 + shift, 60);
    SetFontStyleCaption(LabelFontStyle->text());
    LabelFontInstalled->move(325 + shift, 75);
    ComboBoxFace->move(325 + shift, 93);
    CheckBoxSelect->move(325 + shift, 120 + extraH);
}

bool TFormZelvar::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    // The printer list is read after the window's first painting (the timer
    // fires once that is through): reading it, with CUPS answering, would
    // otherwise compete with showing the window for the processor.
    if (event->type() == QEvent::Paint && !printerListAsked_) {
        printerListAsked_ = true;
        QTimer::singleShot(0, this, [this] {
            TPrinter::instance().LoadListInBackground(this, [this] { SetUpPrinting(); });
        });
    }
    return done;
}

bool TFormZelvar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyRelease)
        Memo1KeyUp();
    if (watched == Panel2 && event->type() == QEvent::Resize)
        LayOutSources();
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
        if (DropPaths(static_cast<QDropEvent *>(event), event->type() == QEvent::Drop))
            return true;
    }
    if (watched == LabelFontName && event->type() == QEvent::ToolTip)
        LabelFontName->setToolTip(FontFactsText());
    return QWidget::eventFilter(watched, event);
}

void TFormZelvar::SpeedButtonHelpClick()
{
    Application().HelpContext(1);
}

void TFormZelvar::SpeedButtonExitClick()
{
    close();
}

void TFormZelvar::SpeedButtonAboutClick()
{
    if (TFormAbout2 *about = aboutForm_ ? aboutForm_() : nullptr)
        about->ShowModal();
}

void TFormZelvar::dragEnterEvent(QDragEnterEvent *event)
{
    DropPaths(event, false);
}

void TFormZelvar::dragMoveEvent(QDragMoveEvent *event)
{
    DropPaths(event, false);
}

void TFormZelvar::dropEvent(QDropEvent *event)
{
    DropPaths(event, true);
}
