// The main window for keyboard and screen-reader users, under a dark
// palette, and as an installed program: names and descriptions of the
// controls, the Tab order, F1 and Ctrl+Q, readable pictures, and where an
// installed program keeps its files.
#include "app/mainwindow.h"

#include "about/aboutwindow.h"
#include "controls/numedit.h"
#include "platform/system/application.h"
#include "platform/system/paths.h"
#include "platform/widgets/filectrls.h"
#include "platform/widgets/spinedit.h"
#include "platform/widgets/updown.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Keyboard = MainWindowFixture;

QString AccessibleText(QWidget *w, QAccessible::Text t)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(t) : QString();
}

// Name of the control that has the keyboard (the control a child belongs to).
QString FocusName(TFormZelvar &w)
{
    QWidget *f = QApplication::focusWidget();
    while (f && f->parentWidget() && f->parentWidget() != w.Panel1 && f->parentWidget() != w.Panel2
           && f->parentWidget() != w.Panel3 && f->parentWidget() != w.Panel4 && f->parentWidget() != &w)
        f = f->parentWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
}

} // namespace

TEST_F(Keyboard, EveryControlHasANameAndADescription)
{
    auto &w = open();
    // Every control a user can reach or press: focusable ones and buttons.
    QStringList buttonNames;
    int controls = 0;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const bool button = qobject_cast<QAbstractButton *>(c) != nullptr;
        if (!button && c->focusPolicy() == Qt::NoFocus && c != w.UpDown1 && c != w.LabelChar)
            continue;
        ++controls;
        const QString name = AccessibleText(c, QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << c->objectName().toStdString() << " has no accessible name";
        EXPECT_FALSE(AccessibleText(c, QAccessible::Description).isEmpty())
            << c->objectName().toStdString() << " has no accessible description";
        if (button)
            buttonNames << name;
    }
    EXPECT_GE(controls, 18);
    // No two buttons sound alike.
    QStringList unique = buttonNames;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), buttonNames.size()) << buttonNames.join(", ").toStdString();

    // The hint texts serve as names: a few by their string-table texts.
    const struct { QWidget *control; const char *name; } named[] = {
        {w.SpeedButtonBold, "bold"}, {w.SpeedButtonExit, "exit program"}, {w.SpeedButtonHelp, "Help"},
        {w.SpinEditFontSize, "font size"}, {w.FileListBox1, "TTF files in directory"},
        {w.ListBoxInstalledFonts, "currently installed fonts"}};
    for (const auto &n : named)
        EXPECT_EQ(AccessibleText(n.control, QAccessible::Name), QLatin1String(n.name))
            << n.control->objectName().toStdString();
    EXPECT_EQ(w.LabelANSIcode->buddy(), w.QvNumEditASCII);
}

// At start the arrow keys step through the fonts: the file list has the
// focus, and Down shows the first file.
TEST_F(Keyboard, TheFileListHasTheFocusAtStart)
{
    const QString file = uninstalledFont(QStringLiteral("a.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // The browser starts in the folder the settings name.
    sandbox.write(QStringLiteral("bin/Zelvar.ini"), QStringLiteral("[options]\ndir=%1\n").arg(fontDir).toUtf8());
    auto &w = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w.FileListBox1; }))
        << FocusName(w).toStdString();
    ASSERT_EQ(w.FileListBox1->count(), 1) << w.DirectoryListBox1->Directory().toStdString();
    QTest::keyClick(w.FileListBox1, Qt::Key_Down);
    EXPECT_EQ(w.ShownFile(), file) << w.FileListBox1->currentRow();
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
}

// F5 reads the folder again: a file copied into it appears, one removed
// goes, and the file shown stays selected.
TEST_F(Keyboard, F5ReadsTheFolderAgain)
{
    const QString shown = uninstalledFont(QStringLiteral("b.ttf"));
    if (shown.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    uninstalledFont(QStringLiteral("gone.ttf"));
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("b.ttf"));
    ASSERT_EQ(w.ShownFile(), shown);
    uninstalledFont(QStringLiteral("a.ttf"));
    ASSERT_TRUE(QFile::remove(fontDir + QStringLiteral("/gone.ttf")));
    QTest::keyClick(w.FileListBox1, Qt::Key_F5);
    QStringList listed;
    for (int i = 0; i < w.FileListBox1->count(); ++i)
        listed << w.FileListBox1->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"a.ttf", "b.ttf"}));
    EXPECT_EQ(w.FileListBox1->FileName(), shown);
    EXPECT_EQ(w.ShownFile(), shown);
    // A click on the file shown does not load it again.
    EXPECT_EQ(w.LastFileIndex(), 1);
}

TEST_F(Keyboard, TabVisitsEveryControlInWindowOrder)
{
    auto &w = open();
    w.DriveComboBox1->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w.DriveComboBox1; }));

    // Print, install and the printer choice (one printer) are disabled at
    // start and so not visited; the installed list is hidden.
    const QStringList expected = {"DriveComboBox1", "DirectoryListBox1", "ComboBoxFileType", "FileListBox1", "CheckBoxSelect",
                                  "SpeedButtonBold", "SpeedButtonItalic", "SpeedButtonUnderline",
                                  "SpinEditFontSize", "SpeedButtonExit", "SpeedButtonAbout", "SpeedButtonHelp",
                                  "Memo1", "QvNumEditASCII", "DriveComboBox1"};
    QStringList visited{FocusName(w)};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << FocusName(w);
    }
    EXPECT_EQ(visited, expected);

    // Backwards from the sample to the last tool button.
    w.Memo1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Memo1, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(w), "SpeedButtonHelp");
}

TEST_F(Keyboard, TabLeavesTheSampleWithoutATabCharacter)
{
    auto &w = open();
    const QString before = w.Memo1->toPlainText();
    w.Memo1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Memo1, Qt::Key_Tab);
    EXPECT_EQ(w.Memo1->toPlainText(), before);
    EXPECT_FALSE(w.Memo1->toPlainText().contains(QLatin1Char('\t')));
    EXPECT_EQ(FocusName(w), "QvNumEditASCII");
}

TEST_F(Keyboard, F1OpensTheMainTopicFromAnyControl)
{
    QList<int> contexts;
    Application().SetHelpHandler([&](const QString &, int c) { contexts << c; });
    auto &w = open();
    for (QWidget *c : {static_cast<QWidget *>(w.Memo1), static_cast<QWidget *>(w.FileListBox1),
                       static_cast<QWidget *>(w.QvNumEditASCII)}) {
        c->setFocus(Qt::TabFocusReason);
        QTest::keyClick(c, Qt::Key_F1);
    }
    Application().SetHelpHandler({});
    EXPECT_EQ(contexts, (QList<int>{1, 1, 1}));
}

TEST_F(Keyboard, CtrlQClosesThroughTheNormalClose)
{
    auto &w = open();
    Application().AddForm(&w); // as the program's start does
    w.Memo1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.Memo1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.Memo1, QStringLiteral("!"));
    QTest::keyClick(w.Memo1, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
    // The close saved the placement; the destruction that follows the
    // settings, the typed sample among them.
    EXPECT_TRUE(QFileInfo::exists(sandbox.exeDir() + "zelvar.INI"));
    form.reset();
    QFile ini(sandbox.exeDir() + "Zelvar.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("count=3")) << text.toStdString();
    EXPECT_TRUE(text.contains("Enter and format your own text!!")) << text.toStdString();
}

// ---- a dark palette ------------------------------------------------------------------

namespace {

// WCAG relative luminance and contrast ratio.
double Luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Fusion's dark colours, as a dark desktop theme sets them.
QPalette DarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), text(Qt::white), base(42, 42, 42);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}

// The darkest or lightest opaque pixel of a picture, whichever stands out
// least against the ground: the picture is readable when even it does.
double WorstContrast(const QImage &image, const QColor &ground)
{
    double worst = 1e9;
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 255)
                continue;
            ++opaque;
            worst = std::min(worst, Contrast(c, ground));
        }
    return opaque ? worst : 0.0;
}

class DarkPaletteTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        oldPalette_ = QApplication::palette();
        oldStyle_ = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        QApplication::setPalette(oldPalette_);
        QApplication::setStyle(QStyleFactory::create(oldStyle_));
    }
    QPalette oldPalette_;
    QString oldStyle_;
};

} // namespace

TEST_F(DarkPaletteTest, StylePicturesAndCopyrightStayReadable)
{
    // The palette set before the window is made and changed while it is open.
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "dark palette before the start" : "dark palette while open");
        QApplication::setPalette(before ? DarkPalette() : oldPalette_);
        auto &w = open();
        if (!before)
            QApplication::setPalette(DarkPalette());
        const QColor ground = w.Panel4->palette().color(QPalette::Window);
        for (QToolButton *b : {w.SpeedButtonBold, w.SpeedButtonItalic, w.SpeedButtonUnderline}) {
            const QImage picture = b->icon().pixmap(QSize(18, 18)).toImage();
            EXPECT_GE(WorstContrast(picture, ground), 4.5) << b->objectName().toStdString();
        }
        form.reset();
        QApplication::setPalette(oldPalette_);
    }

    QApplication::setPalette(DarkPalette());
    TFormAbout2 about;
    const QColor text = about.LabelCopyR->palette().color(about.LabelCopyR->foregroundRole());
    EXPECT_GE(Contrast(text, about.palette().color(QPalette::Window)), 4.5);
}

// ---- an installed program ------------------------------------------------------------

namespace {

// The program's directory without the mark of a build tree or portable copy,
// as an installation leaves it.
class InstalledProgram : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QFile::remove(sandbox.exeDir() + PortableMarkerName());
    }

    // The entries of a folder, hidden ones too.
    static QStringList entries(const QString &dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // A first run as a user makes it: the window starts in the user's font
    // folder, a font is shown and the sample edited, then the window closes.
    void firstRun()
    {
        auto &w = open();
        Application().AddForm(&w); // as the program's start does
        EXPECT_EQ(QDir::cleanPath(w.DirectoryListBox1->Directory()), QDir::cleanPath(sandbox.file("data/fonts")));
        browse(fontDir);
        clickFile(QStringLiteral("dv.ttf"));
        EXPECT_EQ(w.LabelFontName->text(), "DejaVu Sans");
        w.Memo1->setFocus();
        QTest::keyClicks(w.Memo1, QStringLiteral("x"));
        closeAndDestroy();
    }
};

} // namespace

TEST_F(InstalledProgram, WritesNothingBesideItselfAndBrowsesTheFontFolder)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QStringList binBefore = entries(sandbox.exeDir());
    firstRun(); // a fresh start: the user's font folder, not the program's
    EXPECT_EQ(entries(sandbox.exeDir()), binBefore);
    EXPECT_TRUE(QFileInfo::exists(sandbox.file("config/zelvar/Zelvar.ini")));
    EXPECT_TRUE(QFileInfo::exists(sandbox.file("config/zelvar/zelvar.INI")));

    // The next start comes back to the folder browsed last.
    auto &again = open();
    EXPECT_EQ(QDir::cleanPath(again.DirectoryListBox1->Directory()), QDir::cleanPath(fontDir));
    closeAndDestroy();
}

TEST_F(InstalledProgram, PortableMarkKeepsTheFilesBesideTheProgram)
{
    sandbox.write(QStringLiteral("bin/") + PortableMarkerName(), QByteArray());
    auto &w = open();
    EXPECT_EQ(QDir::cleanPath(w.DirectoryListBox1->Directory()), QDir::cleanPath(sandbox.exeDir()));
    closeAndDestroy();
    EXPECT_TRUE(QFileInfo::exists(sandbox.exeDir() + "Zelvar.ini"));
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("config/zelvar/Zelvar.ini")));
}

// Run by the installation test with the installed program's path, as root
// runs it: the installation's bin/ stays as it was, whatever the run does.
TEST_F(InstalledProgram, RunFromAnInstalledPrefixLeavesItsBinAlone)
{
    const QString exe = qEnvironmentVariable("ZELVAR_INSTALLED_EXE");
    if (exe.isEmpty())
        GTEST_SKIP() << "run by the installation test only (ZELVAR_INSTALLED_EXE unset)";
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Application().SetExeName(exe);
    const QString bin = QFileInfo(exe).absolutePath();
    const QStringList before = entries(bin);
    firstRun();
    EXPECT_EQ(entries(bin), before);
    EXPECT_TRUE(QFileInfo::exists(sandbox.file("config/zelvar/Zelvar.ini")));
}
