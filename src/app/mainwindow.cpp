// The main window: the two font sources, the sample with its formatting, the
// character strip, installation and printing.
#include "app/mainwindow.h"

#include "about/aboutwindow.h"
#include "about/version.h"

#include "controls/numedit.h"
#include "dialogs/messagedialogs.h"
#include "fontres/fontloader.h"
#include "platform/system/ansi.h"
#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/system/filenames.h"
#include "platform/widgets/filectrls.h"
#include "platform/widgets/listrows.h"
#include "platform/system/formatsettings.h"
#include "platform/fonts/fontfacade.h"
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
#include "report/report.h"
#include "report/specimen.h"
#include "util/fileutils.h"
#include "util/inifile.h"
#include "util/winrestorer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QActionGroup>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

TFontLoader *FontLoader = nullptr;

namespace {

// True when a file (not a directory) of that name exists, a dangling link too.
bool FileExists(const QString &path)
{
    return FileOrLinkExists(path);
}

// The file list's mask under the choice "All font files".
const QString AllFontFilesMask = QStringLiteral("*.ttf;*.otf;*.ttc;*.otc");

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

// A label that sizes itself to its text, as the class library's auto-size labels do.
void setAutoSizeCaption(QLabel *l, const QString &text)
{
    l->setText(text);
    l->adjustSize();
}

} // namespace

QString TFormZelvar::SettingsFileName()
{
    return SettingsDir() + QStringLiteral("Zelvar.ini");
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
    FormCreate();
    SetUpKeyboard();
}

TFormZelvar::~TFormZelvar()
{
    FormDestroy();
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
    ComboBoxFileType->addItem(QStringLiteral("TrueType fonts (*.ttf)"), QStringLiteral("*.TTF"));
    ComboBoxFileType->addItem(QStringLiteral("All font files (*.ttf *.otf *.ttc *.otc)"), AllFontFilesMask);
    ComboBoxFileType->setToolTip(QStringLiteral("type of the files listed"));

    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    // Like the class library's lists, the browser starts in the working directory.
    DriveComboBox1->SetDrive(QDir::currentPath());
    DirectoryListBox1->SetDirectory(QDir::currentPath());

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
    ComboBoxFace->setToolTip(QStringLiteral("font of the collection"));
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
    ProgramVersion = QStringLiteral("1.1");
    Application().SetTitle(QStringLiteral("Zelvar"));
    setWindowTitle(QStringLiteral("Zelvar %1 - \u00A9 2026 Zelvar developers").arg(ProgramVersion));
    restorer_ = std::make_unique<TWinRestorer>(QString());
    StatusBar1->showMessage(DirectoryListBox1->Directory());
    FontLoader = new TFontLoader();
    SpinEditFontSize->SetValue(12);
    setAutoSizeCaption(Label1, LoadStr(2002));
    setAutoSizeCaption(LabelFontName, QString());
    SetFontStyleCaption(QString());
    setAutoSizeCaption(LabelFontInstalled, QString());
    setAutoSizeCaption(LabelANSIcode, LoadStr(2029));
    setAutoSizeCaption(LabelANSIchar, LoadStr(2030));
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
    UserFontsDir(); // the font directory exists while the program runs, as on Windows
    fontsDir_ = GetWindowsDir() + QLatin1Char('/') + FontsSubdir();
    // Partial copies of installations that a killed run left behind.
    RemoveStalePartialCopies(fontsDir_);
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
// the keys F1 (help at the window's topic) and Ctrl+Q (close, as Exit does).
void TFormZelvar::SetUpKeyboard()
{
    const struct { QWidget *control; QString name; QString description; } described[] = {
        {DriveComboBox1, QStringLiteral("Drive"), QStringLiteral("drive of the folder shown")},
        {DirectoryListBox1, QStringLiteral("Folders"), QStringLiteral("folders of the drive")},
        {ComboBoxFileType, QStringLiteral("File type"), QStringLiteral("type of the files listed")},
        {FileListBox1, LoadStr(2005), LoadStr(2005)},
        {ListBoxInstalledFonts, LoadStr(2023), LoadStr(2023)},
        {ComboBoxFace, QStringLiteral("Font of the collection"), QStringLiteral("font of the collection shown")},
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
        {Memo1, QStringLiteral("Sample text"), QStringLiteral("sample text shown in the current font")},
        {QvNumEditASCII, QStringLiteral("ANSI code"), QStringLiteral("code of the character shown, 32 to 255")},
        {UpDown1, QStringLiteral("ANSI code up and down"), QStringLiteral("steps the ANSI code")},
        {LabelChar, QStringLiteral("ANSI character"), QStringLiteral("the character of the ANSI code in the current font")},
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
}

void TFormZelvar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && SpeedButtonBold)
        DrawStylePictures();
}

void TFormZelvar::SetUpPrinting()
{
    if (printingSetUp_)
        return;
    printingSetUp_ = true;
    QStringList printers;
    bool listed = true;
    try {
        printers = TPrinter::instance().Printers();
    } catch (const std::exception &) {
        listed = false;
    }
    SpeedButtonDruckerAusw->setEnabled(printers.size() > 1);
    // Without any printer the report component tells so now, once. Else it
    // is made when first wanted: measuring its fonts takes milliseconds.
    if (!listed || printers.isEmpty())
        Report();
}

TQvReport *TFormZelvar::Report()
{
    SetUpPrinting();
    if (!reportMade_) {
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

bool TFormZelvar::PrintingPossible() const
{
    // Until the printer list has come, printing counts as possible (the PDF
    // printer is always there): a selection never waits for the print
    // server. A list without any printer turns printing off when it comes.
    return !reportMade_ || report_ != nullptr;
}

bool TFormZelvar::AwaitPrinterList()
{
    TPrinter &printer = TPrinter::instance();
    if (printer.ListKnown())
        return true;
    // A slow or silent print server: wait for the list under the wait
    // cursor, repainting meanwhile, but not beyond the printer's limit.
    Screen().SetCursor(crHourGlass);
    QDeadlineTimer deadline(printer.ListWaitLimit());
    while (!printer.ListKnown() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        printer.WaitForList(int(std::min<qint64>(50, deadline.remainingTime())));
    }
    Screen().SetCursor(crDefault);
    return printer.ListKnown();
}

void TFormZelvar::setVisible(bool visible)
{
    // The placement is restored before the window is made: its saved
    // position is that of the frame, which the window manager adds only once
    // it takes a window; applied to a window already made, the position
    // would land on its inside and the window creep by the frame each start.
    if (visible && !shownOnce_) {
        shownOnce_ = true;
        FormShow();
    }
    QWidget::setVisible(visible);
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
    try {
        restorer_->SaveAllWindows();
    } catch (const std::exception &) {
    }
    if (fontInstalled_)
        StartFileBrowser(fontsDir_);
}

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

void TFormZelvar::ResetFontDisplay()
{
    ComboBoxFace->clear();
    ComboBoxFace->setVisible(false);
    shownFile_.clear();
    shownFaceFamily_.clear();
    SetSampleFamily(QStringLiteral("Arial"), false);
    pendingFactsPath_.clear();
    sampleFacts_.reset();
    LabelFontName->setToolTip(QString());
    UpdateCoverage();
    setAutoSizeCaption(LabelFontName, QString());
    SetFontStyleCaption(QString());
    setAutoSizeCaption(LabelFontInstalled, QString());
    SpeedButtonDrucken->setEnabled(false);
    SpeedButtonInstall->setEnabled(false);
    SpeedButtonUninstall->setEnabled(false);
}

void TFormZelvar::SetSampleFamily(const QString &family, bool alone)
{
    QFont f = Memo1->font();
    f.setFamily(ResolveFontFamily(family));
    f.setStyleStrategy(QFont::PreferDefault);
    if (alone)
        UseFontAlone(f);
    Memo1->setFont(f);
}

void TFormZelvar::SetCharFamily(const QString &family)
{
    QFont f = LabelChar->font();
    f.setFamily(ResolveFontFamily(family));
    UseFontAlone(f);
    LabelChar->setFont(f);
}

void TFormZelvar::SetFontStyleCaption(const QString &style)
{
    setAutoSizeCaption(LabelFontStyle, style);
    LabelFontStyle->move(LabelFontName->x() + LabelFontName->width() + (LabelFontName->text().isEmpty() ? 0 : 4),
                         LabelFontName->y());
}

QString TFormZelvar::ShownFontName() const
{
    return LabelFontStyle->text().isEmpty() ? LabelFontName->text()
                                            : LabelFontName->text() + QLatin1Char(' ') + LabelFontStyle->text();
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
        const int hidden = FileListBox1->CountFiles(AllFontFilesMask);
        if (hidden > 0)
            text += QStringLiteral("  -  %1 font file(s) not of TrueType: choose \"All font files\" to see them")
                        .arg(hidden);
    }
    StatusBar1->showMessage(text);
}

void TFormZelvar::DirectoryListBox1CannotOpen(const QString &dir)
{
    StatusBar1->showMessage(QFileInfo::exists(dir) ? QStringLiteral("Cannot open folder %1: it cannot be read").arg(DisplayFileName(dir))
                                                   : QStringLiteral("Cannot open folder %1: it is gone").arg(DisplayFileName(dir)));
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

void TFormZelvar::ShowFontFile(const QString &fileName, int face)
{
    Screen().SetCursor(crHourGlass);
    bool loaded = false;
    if (fileName.isEmpty()) {
        FontLoader->RemoveAllFonts();
    } else {
        // The file shown so far is let go of once the new font has been
        // painted: letting go makes Qt read the whole font set again.
        const TDeferFontRelease deferRelease;
        FontLoader->RemoveAllFonts();
        loaded = FontLoader->LoadFont(fileName, face);
    }
    if (fileName.isEmpty()) {
        ResetFontDisplay();
    } else if (loaded) {
        shownFile_ = fileName;
        shownFaceFamily_ = FontLoader->FaceFamilies().value(0);
        const QString name = FontLoader->FontNames().value(0);
        setAutoSizeCaption(LabelFontName, name);
        SetFontStyleCaption(ShownStyleName(FontLoader->FontStyles().value(0)));
        if (FontLoader->FontFlags().value(0).contains(QLatin1Char('I'))) {
            setAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
            SpeedButtonInstall->setEnabled(false);
        } else {
            setAutoSizeCaption(LabelFontInstalled, QString());
            SpeedButtonInstall->setEnabled(true);
        }
        // The face of the file, under the family private to its load.
        SetSampleFamily(shownFaceFamily_, true);
        SetCharFamily(shownFaceFamily_);
        ShowFaces(fileName, face);
        SetFontFacts(fileName, face);
        SpeedButtonDrucken->setEnabled(PrintingPossible());
    } else {
        // Nothing is shown: nothing stays registered.
        ReleaseRetiredFontResources();
        Screen().SetCursor(crDefault);
        ShowErrorBox(LoadStr(2003));
        ResetFontDisplay();
    }
    Screen().SetCursor(crDefault);
}

void TFormZelvar::ShowFaces(const QString &fileName, int face)
{
    // Only a collection of several fonts offers a choice.
    const QList<TFontFaceName> faces = FontLoader->AllFontFiles() ? FontFileFaces(fileName) : QList<TFontFaceName>();
    ComboBoxFace->clear();
    if (faces.size() < 2) {
        ComboBoxFace->setVisible(false);
        return;
    }
    for (qsizetype i = 0; i < faces.size(); ++i)
        ComboBoxFace->addItem(QStringLiteral("%1: %2 %3").arg(i + 1).arg(faces.at(i).family, faces.at(i).style).trimmed());
    ComboBoxFace->setCurrentIndex(face);
    ComboBoxFace->setVisible(true);
}

void TFormZelvar::ComboBoxFaceChange()
{
    const int face = ComboBoxFace->currentIndex();
    if (face >= 0 && !shownFile_.isEmpty())
        ShowFontFile(shownFile_, face);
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
        StatusBar1->showMessage(QStringLiteral("File or folder not found: %1").arg(path));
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
        && TFileListBox::MatchesMask(info.fileName(), AllFontFilesMask)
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
    const QString family = item->text();
    shownFaceFamily_ = family;
    SetSampleFamily(family, true);
    SetCharFamily(family);
    setAutoSizeCaption(LabelFontName, family);
    SetFontStyleCaption(QString());
    int face = 0;
    const QString file = InstalledFamilyFile(family, &face);
    if (file.isEmpty())
        ClearFontFacts();
    else
        SetFontFacts(file, face);
    setAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
    SpeedButtonDrucken->setEnabled(PrintingPossible());
    SpeedButtonUninstall->setEnabled(true);
}

void TFormZelvar::SpeedButtonHelpClick()
{
    Application().HelpContext(1);
}

void TFormZelvar::SpeedButtonExitClick()
{
    close();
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

// ---- sample formatting and the character strip ----------------------------------

void TFormZelvar::SetSampleStyle(QToolButton *button, int style)
{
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
    if (size < SpinEditFontSize->MinValue())
        return;
    // No upper test: 97 to 99 are shown while typing; leaving the box clamps.
    QFont f = Memo1->font();
    f.setPointSize(size);
    Memo1->setFont(f);
}

void TFormZelvar::SpinEditFontSizeExit()
{
    if (SpinEditFontSize->text().trimmed().isEmpty())
        SpinEditFontSize->SetValue(SpinEditFontSize->MinValue());
    else if (SpinEditFontSize->Value() < SpinEditFontSize->MinValue())
        SpinEditFontSize->SetValue(SpinEditFontSize->MinValue());
}

void TFormZelvar::QvNumEditASCIIKeyUp(int key)
{
    if (key == VK_RETURN) {
        LabelChar->setText(AnsiChar(int(QvNumEditASCII->Value())));
        MarkCharacter();
    }
}

void TFormZelvar::UpDown1Click()
{
    std::int32_t code = 0;
    LabelChar->setText(TryStrToInt(QvNumEditASCII->text(), code) ? AnsiChar(code) : QString());
    MarkCharacter();
}

// ---- persistent settings ------------------------------------------------------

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
    try {
        DriveComboBox1->SetDrive(dir);
        DirectoryListBox1->SetDirectory(dir);
    } catch (const std::exception &) {
        // The browser stays where it was.
    }
    restoredDir_ = DirectoryListBox1->Directory();
}

QStringList TFormZelvar::SampleLines() const
{
    // Like a multi-line edit's line list: an empty text has no lines, and a
    // final line break does not start another line.
    QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TFormZelvar::WriteSettings()
{
    // A folder whose name holds a line break cannot be a value of the file:
    // it keeps the folder stored before, and the rest is stored all the same.
    bool folderKept = false;
    try {
        TIniFile ini(SettingsFileName());
        // A directory opened from outside (command line) is remembered only
        // once the user worked in it.
        const QString dir = openedFromOutside_ && !browsedByUser_ ? restoredDir_ : DirectoryListBox1->Directory();
        if (ini.CanHold(QStringLiteral("options"), QStringLiteral("dir"), dir))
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
        ShowErrorBox(LoadStr(617));
        return;
    }
    if (folderKept)
        ShowErrorBox(LoadStr(2031));
}

// ---- installation -------------------------------------------------------------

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
    // loaded, unchanged, copied whole, and still a font of the family shown.
    const qsizetype loaded = FontLoader->TTFFileNames().indexOf(source);
    TCopyChecks checks;
    if (loaded >= 0)
        checks.Source = FontLoader->FileIdentities().value(loaded);
    const QString shown = FontLoader->FontNames().value(loaded);
    checks.Accept = [&shown, &target](const QString &copy) {
        // A name read from a resource file may be cut (at 33 bytes).
        const bool cut = shown.toUtf8().size() >= 30;
        // Named as it will be once installed: a font without a family name of
        // its own is known by its file's name, not by the temporary copy's.
        // Of a collection, any face may be the one shown.
        const int faces = std::max<int>(1, int(FontFileFaces(copy).size()));
        for (int face = 0; face < faces; ++face)
            for (const QString &family : FontFileFamilies(copy, face, target))
                if (QString::compare(family, shown, Qt::CaseInsensitive) == 0
                    || (cut && family.startsWith(shown, Qt::CaseInsensitive)))
                    return true;
        return false;
    };
    Screen().SetCursor(crHourGlass);
    const bool ok = CopyFileProgress(source, target, nullptr, TCopyMode::cmNoReplace, &checks);
    Screen().SetCursor(crDefault);
    if (!ok) {
        // A file of that name that appeared meanwhile is never overwritten.
        ShowErrorBox(LoadStr(FileExists(target) ? 2015 : 2017));
        return;
    }
    const QString family = FontLoader->FontNames().value(0);
    // The face is installed from now on; its family is listed once.
    if (!FontLoader->InstalledFonts().contains(family, Qt::CaseInsensitive)) {
        FontLoader->InstalledFonts().append(family);
        AddSortedItem(ListBoxInstalledFonts, family);
    }
    const int face = FontLoader->FaceIndexes().value(0);
    FontLoader->AddInstalledFace(QStringList{family} + FontFileFamilies(target, face),
                                 FontLoader->FontStyles().value(0));
    setAutoSizeCaption(LabelFontInstalled, LoadStr(2001));
    BroadcastFontChange();
    ShowInfoBox(FmtLoadStr(2018, {family}));
    fontInstalled_ = true;
}

void TFormZelvar::SpeedButtonUninstallClick()
{
}

// ---- About ------------------------------------------------------------------------

void TFormZelvar::SpeedButtonAboutClick()
{
    if (TFormAbout2 *about = aboutForm_ ? aboutForm_() : nullptr)
        about->ShowModal();
}

// ---- printing -------------------------------------------------------------------------

void TFormZelvar::SpeedButtonDruckenClick()
{
    if (!AwaitPrinterList()) {
        // The printer object's error, in the standard error display.
        Application().ShowException(TPrinter::ListUnavailableText());
        return;
    }
    if (!Report())
        return;
    TQvReport &r = *report_;
    r.SetHeader(QString());
    r.SetFooter(QString());
    r.SetLayout(LayoutBit(loWordWrap));
    TFont &font = r.Font();
    // The face shown, drawn by its own family. A font keeps at most 31
    // characters of a family name and ignores an empty one.
    const QString family = (shownFaceFamily_.isEmpty() ? LabelFontName->text() : shownFaceFamily_).left(31);
    if (!family.isEmpty())
        font.SetName(family);
    // The sheet shows the font alone, as the sample does.
    font.SetFontMerging(false);
    const QFont sample = Memo1->font();
    font.SetStyle((sample.bold() ? fsBold : 0) | (sample.italic() ? fsItalic : 0)
                  | (sample.underline() ? fsUnderline : 0));
    font.SetSize(sample.pointSize());
    // An error (of the printer object, say) ends the handler and is shown by
    // the standard error display; a run it interrupted is closed first.
    try {
        r.BeginDoc();
        const TSheetKind kind = TSheetKind(sheetKind_);
        if (kind == skSampleText || kind == skAllSheets)
            PrintSampleSheet(r);
        if (kind != skSampleText) {
            TSpecimen specimen;
            specimen.family = LabelFontName->text();
            specimen.styleName = LabelFontStyle->text();
            specimen.faceFamily = shownFaceFamily_;
            specimen.style = font.Style();
            specimen.lines = SampleLines();
            if (const TFontFacts *facts = SampleFacts())
                specimen.facts = *facts;
            // Each sheet of "All of these" starts a page of its own.
            bool first = kind != skAllSheets;
            const auto sheet = [&](TSheetKind k, void (*print)(TQvReport &, const TSpecimen &)) {
                if (kind != k && kind != skAllSheets)
                    return;
                if (!first)
                    r.NewPage();
                first = false;
                print(r, specimen);
            };
            sheet(skWaterfall, PrintWaterfall);
            sheet(skCharacterSet, PrintCharacterSet);
            sheet(skFontFacts, PrintFontFacts);
        }
        // A sheet without a title: a PDF of it is named after the family.
        TPrinter::instance().SetFallbackDocName(ShownFontName());
        r.Preview(QStringLiteral("Preview Output on ") + r.Printers().value(r.PrinterIndex()), 15);
        r.EndDoc();
    } catch (const std::exception &e) {
        if (r.Printing()) {
            try {
                r.EndDoc();
            } catch (const std::exception &) {
            }
        }
        if (dynamic_cast<const EAbort *>(&e))
            return; // cancelled by the user: nothing to tell
        const auto *ex = dynamic_cast<const Exception *>(&e);
        Application().ShowException(ex ? ex->Message() : QString::fromUtf8(e.what()));
    }
}

void TFormZelvar::PrintSampleSheet(TQvReport &r)
{
    // The title names the face: the family, then its style unless regular.
    QString title = FmtLoadStr(2004, {LabelFontName->text()});
    if (!LabelFontStyle->text().isEmpty())
        title += QLatin1Char(' ') + LabelFontStyle->text();
    r.PrintLine(title);
    // The clock is read once, so that date and time always belong together.
    const QDateTime now = QDateTime::currentDateTime();
    r.PrintLine(FmtLoadStr(2026, {FormatDateTime(FormatSettings().ShortDateFormat, now),
                                  FormatDateTime(FormatSettings().ShortTimeFormat, now)}));
    r.PrintLine(QString());
    for (const QString &line : SampleLines())
        r.PrintLine(line);
}

void TFormZelvar::SetSheetKind(int kind)
{
    sheetKind_ = std::clamp(kind, 0, SheetKindCount - 1);
    sheetChosen_ = true;
    for (QAction *a : MenuSheets->actions())
        a->setChecked(a->data().toInt() == sheetKind_);
}

// ---- coverage and facts ---------------------------------------------------------------

namespace {

QString CharacterList(const QList<char32_t> &codes)
{
    QStringList items;
    for (const char32_t c : codes)
        items << QStringLiteral("%1 (U+%2)")
                     .arg(QString::fromUcs4(&c, 1), QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
    return items.join(QStringLiteral(", "));
}

} // namespace

void TFormZelvar::SetFontFacts(const QString &path, int faceIndex)
{
    pendingFactsPath_ = path;
    pendingFactsFace_ = faceIndex;
    sampleFacts_.reset();
    charFacts_.reset();
    // The tooltip text is made when it is asked for (eventFilter).
    LabelFontName->setToolTip(QString());
    factsTimer_->start();
}

void TFormZelvar::ReadPendingFontFacts()
{
    if (pendingFactsPath_.isEmpty())
        return;
    const QString path = std::exchange(pendingFactsPath_, QString());
    factsTimer_->stop();
    auto facts = std::make_shared<TFontFacts>(ReadFontFacts(path, pendingFactsFace_));
    sampleFacts_ = facts;
    charFacts_ = facts;
    UpdateCoverage();
    MarkCharacter();
}

const TFontFacts *TFormZelvar::SampleFacts()
{
    ReadPendingFontFacts();
    return sampleFacts_.get();
}

QString TFormZelvar::FontFactsText()
{
    ReadPendingFontFacts();
    if (!sampleFacts_)
        return {};
    QStringList tip;
    for (const TFactLine &line : FontFactLines(*sampleFacts_)) {
        QString value = line.value.simplified();
        if (value.size() > 160) // the licence text is long: its start is enough here
            value = value.left(160) + QStringLiteral("...");
        tip << line.label + QStringLiteral(": ") + value;
    }
    return tip.join(QLatin1Char('\n'));
}

void TFormZelvar::ClearFontFacts()
{
    pendingFactsPath_.clear();
    factsTimer_->stop();
    sampleFacts_.reset();
    charFacts_.reset();
    LabelFontName->setToolTip(QString());
    UpdateCoverage();
    MarkCharacter();
}

void TFormZelvar::UpdateCoverage()
{
    ReadPendingFontFacts();
    if (!sampleFacts_) {
        LabelCoverage->clear();
        LabelCoverage->setToolTip(QString());
        return;
    }
    const TCoverageCount sample = SampleCoverage(*sampleFacts_, Memo1->toPlainText());
    const TCoverageCount western = WesternCoverage(*sampleFacts_);
    LabelCoverage->setText(QStringLiteral("sample: %1 of %2 characters   Western: %3 of %4")
                               .arg(sample.have).arg(sample.total).arg(western.have).arg(western.total));
    QStringList tip;
    tip << (sample.missing.isEmpty() ? QStringLiteral("The font has every character of the sample.")
                                     : QStringLiteral("Missing from the sample: ") + CharacterList(sample.missing));
    if (!western.missing.isEmpty())
        tip << QStringLiteral("Missing from Western: ") + CharacterList(western.missing);
    LabelCoverage->setToolTip(tip.join(QLatin1Char('\n')));
}

void TFormZelvar::MarkCharacter()
{
    ReadPendingFontFacts();
    const QString ch = LabelChar->text();
    const bool lacking = charFacts_ && !ch.isEmpty() && !charFacts_->Covers(ch.at(0).unicode());
    // Greyed with a note, rather than the font's empty box or nothing.
    LabelChar->setEnabled(!lacking);
    LabelChar->setToolTip(lacking ? QStringLiteral("U+%1 is not in this font")
                                        .arg(QString::number(ch.at(0).unicode(), 16).toUpper().rightJustified(4, u'0'))
                                  : QString());
    setAutoSizeCaption(LabelCharNote, lacking ? QStringLiteral("not in this font") : QString());
}

void TFormZelvar::SpeedButtonDruckerAuswClick()
{
    if (TQvReport *report = Report())
        report->SelectPrinter(LoadStr(2027), LoadStr(2028));
}
