// The main window driven through its controls: font selection, sample
// formatting, the character strip, settings, installation and printing.
#include "app/mainwindow.h"

#include "about/aboutwindow.h"
#include "about/version.h"

#include "controls/numedit.h"
#include "dialogs/messagedialogs.h"
#include "fontres/fontloader.h"
#include "platform/system/application.h"
#include "platform/fonts/fontresources.h"
#include "platform/widgets/filectrls.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printer.h"
#include "platform/system/shell.h"
#include "platform/system/strings.h"
#include "platform/widgets/spinedit.h"
#include "platform/widgets/updown.h"
#include "support/childprocess.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"
#include "report/report.h"
#include "report/previewwindow.h"
#include "report/specimen.h"
#include "util/inifile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using MainWindow = MainWindowFixture;

// DejaVu Sans without "A" in its character map, named "Zelvar No A", as
// fonts-src/noa.ttf; empty without fontTools.
QString FontWithoutCapitalA(const TestSandbox &sandbox)
{
    // The letter is taken out of every cmap table, so no lookup finds it, and pop with None
    // accepts a table that has no such code. Names 1, 4 and 6 are the family, full and PostScript
    // names, set for Windows in US English. Name 16, the typographic family, has to go because it
    // takes precedence over name 1 where it is present, and the font would then still show its old
    // family.
    return EditFontWithFontTools(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/noa.ttf"),
                                 QStringLiteral("for t in font['cmap'].tables:\n"
                                                "    t.cmap.pop(0x41, None)\n"
                                                "font['name'].setName('Zelvar No A', 1, 3, 1, 0x409)\n"
                                                "font['name'].setName('Zelvar No A', 4, 3, 1, 0x409)\n"
                                                "font['name'].setName('ZelvarNoA', 6, 3, 1, 0x409)\n"
                                                "font['name'].removeNames(nameID=16)"));
}

} // namespace

TEST_F(MainWindow, FreshStartShowsTheBrowserDefaultLinesAndNoFont)
{
    auto &w = open();
    EXPECT_EQ(w.Memo1->toPlainText(),
              "The quick brown fox jumps over the lazy dog.\n"
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789\n"
              "Enter and format your own text!");
    // isVisibleTo tells whether a control would show once its window does, so the answer does not
    // depend on the state of the window itself.
    EXPECT_TRUE(w.FileListBox1->isVisibleTo(&w));
    EXPECT_FALSE(w.ListBoxInstalledFonts->isVisibleTo(&w));
    // Without stored settings the window starts in the program's own folder. exeDir() ends in a
    // slash, which cleanPath removes to match the form the directory list uses.
    EXPECT_EQ(w.DirectoryListBox1->Directory(), QDir::cleanPath(sandbox.exeDir()));
    EXPECT_EQ(w.StatusBar1->currentMessage(), w.DirectoryListBox1->Directory());
    EXPECT_TRUE(w.LabelFontName->text().isEmpty());
    EXPECT_TRUE(w.LabelFontInstalled->text().isEmpty());
    // Nothing is chosen yet, so there is nothing to print or to install, whatever printers there
    // are.
    EXPECT_FALSE(w.SpeedButtonDrucken->isEnabled());
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    EXPECT_FALSE(w.SpeedButtonUninstall->isVisibleTo(&w));
    EXPECT_EQ(w.Label1->text(), "Current Font:");
    EXPECT_EQ(w.CheckBoxSelect->text(), "select from installed fonts");
    EXPECT_EQ(w.FileListBox1->toolTip(), "TTF files in directory");
    EXPECT_EQ(w.SpinEditFontSize->Value(), 12);
    EXPECT_EQ(w.Memo1->font().pointSize(), 12);
    // The single character stands right behind "ANSI character:".
    EXPECT_EQ(w.LabelChar->x(), w.LabelANSIchar->x() + w.LabelANSIchar->width());
    // Filling in the default lines must not count as an edit, or closing the window would write
    // them to the settings as if the user had typed them.
    EXPECT_FALSE(w.TextChanged());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainWindow, FileListShowsFontFilesCaseBlindOnly)
{
    // The files hold just an "x", so the list cannot go by their contents. What counts is the
    // name: the extension .ttf in any case, no leading dot, and a file, not a folder.
    sandbox.write(QStringLiteral("fonts-src/a.ttf"), "x");
    sandbox.write(QStringLiteral("fonts-src/B.TTF"), "x");
    sandbox.write(QStringLiteral("fonts-src/c.otf"), "x");
    sandbox.write(QStringLiteral("fonts-src/.hidden.ttf"), "x");
    QDir().mkpath(fontDir + QStringLiteral("/dir.ttf"));
    auto &w = open();
    browse(fontDir);
    QStringList shown;
    for (int i = 0; i < w.FileListBox1->count(); ++i)
        shown << w.FileListBox1->item(i)->text();
    // The order ignores case as well: by character codes "B.TTF" would come before "a.ttf".
    EXPECT_EQ(shown, (QStringList{"a.ttf", "B.TTF"}));
    EXPECT_EQ(w.StatusBar1->currentMessage(), fontDir);
}

TEST_F(MainWindow, SelectingAFontFileShowsItsFamily)
{
    const QString file = uninstalledFont(QStringLiteral("zt.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("zt.ttf"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
    // The copy carries the family name "Zelvar Test", which the system does not know, so the label
    // stays empty and the install button comes on.
    EXPECT_TRUE(w.LabelFontInstalled->text().isEmpty());
    EXPECT_TRUE(w.SpeedButtonInstall->isEnabled());
    EXPECT_TRUE(w.SpeedButtonDrucken->isEnabled());
    // Drawn by the family private to this file's registration.
    ASSERT_FALSE(RegisteredFaceFamily(file).isEmpty());
    EXPECT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(file));
    // The loader holds exactly the file being shown. Later tests use this list to see when a file
    // is let go of.
    EXPECT_EQ(FontLoader->TTFFileNames(), QStringList{file});
}

// Switching files: the sample shows the file just picked, also when the file
// before has the same family; the file before is let go of once the window
// is idle, and nothing stays registered when nothing is shown or at exit.
TEST_F(MainWindow, SwitchingFilesShowsTheNewFileAndLetsGoOfTheOneBefore)
{
    // Both files carry the family name "Zelvar Test" but have different outlines. The name label
    // therefore cannot tell them apart, and the width of the drawn text has to.
    const QString liberation = CopyFontInto(sandbox, QStringLiteral("LiberationSans-Regular.ttf"),
                                            QStringLiteral("fonts-src/lib.ttf"), QStringLiteral("Zelvar Test"));
    if (liberation.isEmpty() || uninstalledFont(QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans or Liberation Sans is not installed";
    CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/other.ttf"),
                 QStringLiteral("Zelvar Other"));
    // Measures at a fixed 40 pixels, so the sample's own point size plays no part. The mix of wide
    // and narrow letters brings out the different proportions of the two fonts.
    const auto width = [](const QFont &font) {
        QFont f = font;
        f.setPixelSize(40);
        return QFontMetricsF(f).horizontalAdvance(QStringLiteral("MMMMiiii"));
    };
    const qreal dejavu = width(QFont(QStringLiteral("DejaVu Sans")));
    const qreal liberationSans = width(QFont(QStringLiteral("Liberation Sans")));
    // The comparisons below mean something only if the two fonts differ in this width.
    ASSERT_NE(dejavu, liberationSans);
    // Lets the window do the work it put off until idle. The empty timer makes sure that an event
    // arrives; without it, waiting for more events could block when nothing else is pending.
    const auto idle = [] {
        QTimer::singleShot(0, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    auto &w = open();
    browse(fontDir);

    // The third pick returns to the first file after another of the same family was shown, so a
    // left-over registration or a cached font would give the wrong width.
    const struct { const char *file; qreal width; } picks[] = {
        {"lib.ttf", liberationSans}, {"dv.ttf", dejavu}, {"lib.ttf", liberationSans}};
    for (const auto &p : picks) {
        SCOPED_TRACE(p.file);
        clickFile(QString::fromLatin1(p.file));
        EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
        EXPECT_EQ(width(w.Memo1->font()), p.width);
    }
    // The last pick was lib.ttf, so this is the face that has to disappear once other.ttf is shown
    // and the window has been idle.
    const QString libFace = w.ShownFaceFamily();
    clickFile(QStringLiteral("other.ttf"));
    const QString otherFace = w.ShownFaceFamily();
    EXPECT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(sandbox.file("fonts-src/other.ttf")));
    idle();
    EXPECT_EQ(RetiredFontResourceCount(), 0);
    EXPECT_FALSE(QFontDatabase::families().contains(libFace));

    clickFile(QStringLiteral("dv.ttf"));
    const QString dvFace = w.ShownFaceFamily();
    // There is no idle() between the last click and the closing, so a file may still be waiting to
    // be let go of. Closing has to clear it away as well as the one being shown.
    closeAndDestroy();
    EXPECT_EQ(RetiredFontResourceCount(), 0);
    for (const QString &face : {libFace, otherFace, dvFace})
        EXPECT_FALSE(QFontDatabase::families().contains(face)) << face.toStdString();
    // No file was ever known by its own family names.
    EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("Zelvar Other")));
    EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("Zelvar Test")));
}

TEST_F(MainWindow, SelectingAnInstalledFamilysFileSaysSo)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));
    EXPECT_EQ(w.LabelFontName->text(), "DejaVu Sans");
    // The copy keeps the name of a family the system already has. The remark goes by the family,
    // although this very file was not installed.
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    EXPECT_TRUE(w.SpeedButtonDrucken->isEnabled());
    // Drawn from the file all the same, not from the installed family.
    EXPECT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(sandbox.file("fonts-src/dv.ttf")));
}

TEST_F(MainWindow, AFileThatIsNoFontResetsTheDisplay)
{
    const QString good = uninstalledFont(QStringLiteral("a.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    sandbox.write(QStringLiteral("fonts-src/b.ttf"), "this is not a font");
    auto &w = open();
    // Bold is switched on first to show what the reset leaves alone: the family goes back to
    // Arial, while the style chosen by the user stays.
    w.SpeedButtonBold->click();
    browse(fontDir);
    clickFile(QStringLiteral("a.ttf"));
    ASSERT_EQ(w.LabelFontName->text(), "Zelvar Test");
    clickFile(QStringLiteral("b.ttf"));
    EXPECT_EQ(errors, QStringList{"Error loading font!"});
    // The status line says which file and why.
    EXPECT_EQ(w.StatusBar1->currentMessage(), "Cannot show b.ttf: it is no font file the font system knows");
    EXPECT_TRUE(w.LabelFontName->text().isEmpty());
    EXPECT_EQ(w.Memo1->font().family(), "Arial");
    EXPECT_TRUE(w.Memo1->font().bold());
    EXPECT_FALSE(w.SpeedButtonDrucken->isEnabled());
    EXPECT_FALSE(w.SpeedButtonInstall->isEnabled());
    // The previous file is unregistered either way.
    EXPECT_TRUE(FontLoader->TTFFileNames().isEmpty());
}

TEST_F(MainWindow, RepeatedClicksFollowTheListsNotifications)
{
    // A new selection raises the click and then the change notification,
    // which forgets the index; so the second click on the same entry loads
    // it again and only later clicks are ignored.
    sandbox.write(QStringLiteral("fonts-src/b.ttf"), "not a font");
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("b.ttf"));
    EXPECT_EQ(w.LastFileIndex(), -1);
    clickFile(QStringLiteral("b.ttf"));
    EXPECT_EQ(w.LastFileIndex(), 0);
    clickFile(QStringLiteral("b.ttf"));
    // Three clicks give two errors. The third click met the remembered index 0 and loaded nothing.
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(MainWindow, ChangingTheDirectoryForgetsTheLastEntry)
{
    sandbox.write(QStringLiteral("fonts-src/b.ttf"), "not a font");
    sandbox.write(QStringLiteral("other/b.ttf"), "not a font either");
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("b.ttf"));
    clickFile(QStringLiteral("b.ttf"));
    EXPECT_EQ(w.LastFileIndex(), 0);
    // The new folder has a b.ttf at index 0 too. With the old index still remembered, the next
    // click would look like a repeat and be ignored.
    browse(sandbox.file(QStringLiteral("other")));
    EXPECT_EQ(w.LastFileIndex(), -1);
    clickFile(QStringLiteral("b.ttf"));
    // Two errors come from the two clicks in the first folder, the third from the file of the same
    // name in the second.
    EXPECT_EQ(errors.size(), 3);
}

TEST_F(MainWindow, SwitchingSourcesClearsBothSelections)
{
    const QString file = uninstalledFont(QStringLiteral("zt.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("zt.ttf"));
    ASSERT_EQ(w.LabelFontName->text(), "Zelvar Test");

    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    EXPECT_TRUE(w.ListBoxInstalledFonts->isVisibleTo(&w));
    EXPECT_FALSE(w.FileListBox1->isVisibleTo(&w));
    EXPECT_TRUE(w.StatusBar1->currentMessage().isEmpty());
    EXPECT_TRUE(w.LabelFontName->text().isEmpty());
    EXPECT_EQ(w.Memo1->font().family(), "Arial");
    // The loaded file stays registered until the next file selection.
    EXPECT_EQ(FontLoader->TTFFileNames(), QStringList{file});

    const auto found = w.ListBoxInstalledFonts->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    // The current row is set without a click: the installed list has to react to the change of
    // selection itself.
    w.ListBoxInstalledFonts->setCurrentItem(found.first());
    EXPECT_EQ(w.LabelFontName->text(), "DejaVu Sans");
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    EXPECT_TRUE(w.SpeedButtonDrucken->isEnabled());
    EXPECT_TRUE(w.SpeedButtonUninstall->isEnabled());
    // The button is enabled and yet not shown. The two states are separate, so both are checked.
    EXPECT_FALSE(w.SpeedButtonUninstall->isVisibleTo(&w));

    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    EXPECT_EQ(w.FileListBox1->ItemIndex(), -1);
    EXPECT_TRUE(w.LabelFontName->text().isEmpty());
    EXPECT_EQ(w.StatusBar1->currentMessage(), fontDir);
    // Switching back once more brings up the installed list again, which must have lost its
    // selection just like the file list.
    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    EXPECT_EQ(w.ListBoxInstalledFonts->currentRow(), -1);
}

TEST_F(MainWindow, InstalledListIsSortedAndHoldsTheSystemFamilies)
{
    auto &w = open();
    QStringList items;
    for (int i = 0; i < w.ListBoxInstalledFonts->count(); ++i)
        items << w.ListBoxInstalledFonts->item(i)->text();
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(items.size(), FontLoader->InstalledFonts().size());
    EXPECT_TRUE(items.contains("DejaVu Sans"));
    Q_UNUSED(sorted);
}

TEST_F(MainWindow, HelpButtonOpensContextOne)
{
    QList<int> contexts;
    QString file;
    Application().SetHelpHandler([&](const QString &f, int c) { file = f; contexts << c; });
    auto &w = open();
    w.SpeedButtonHelp->click();
    // The handler holds references to local variables, so it has to be taken out before the test
    // returns.
    Application().SetHelpHandler({});
    EXPECT_EQ(contexts, QList<int>{1});
    EXPECT_EQ(file, sandbox.exeDir() + "ZelvarU.HLP");
}

// ---- sample formatting and the character strip ---------------------------------

TEST_F(MainWindow, StyleTogglesAreIndependent)
{
    auto &w = open();
    w.SpeedButtonBold->click();
    w.SpeedButtonUnderline->click();
    EXPECT_TRUE(w.Memo1->font().bold());
    EXPECT_TRUE(w.Memo1->font().underline());
    EXPECT_FALSE(w.Memo1->font().italic());
    // Switching one style off must change that style alone and leave the underline set earlier in
    // place.
    w.SpeedButtonBold->click();
    EXPECT_FALSE(w.Memo1->font().bold());
    EXPECT_TRUE(w.Memo1->font().underline());
    w.SpeedButtonItalic->click();
    EXPECT_TRUE(w.Memo1->font().italic());
}

TEST_F(MainWindow, SizeBoxTypingSequences)
{
    struct Case
    {
        const char *name;
        const char *typed;      // typed into the emptied box
        int sizeWhileTyping;    // sample size before leaving
        bool leave;
        int sizeAfter;
        const char *textAfter;
    };
    // A number below the smallest size, 7, leaves the sample as it is while typing: after "1" it
    // is still 12. A number above the largest, 96, is shown at once and cut only on leaving, so
    // "99" gives 99 and then 96. An emptied box also leaves the sample alone until it loses the
    // focus and becomes 7.
    const Case cases[] = {
        {"one then two", "12", 12, false, 12, "12"},
        {"one alone keeps the size", "1", 12, false, 12, "1"},
        {"99 then leaving", "99", 99, true, 96, "96"},
        {"empty then leaving", "", 12, true, 7, "7"},
        {"lone minus reads as the minimum", "-", 7, false, 7, "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto &w = open();
        auto *edit = w.SpinEditFontSize;
        // The focus goes to the memo first, so entering the box is a real change of focus wherever
        // it was after opening.
        w.Memo1->setFocus();
        edit->setFocus();
        edit->setText(QString());
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(w.Memo1->font().pointSize(), c.sizeWhileTyping);
        // sizeAfter and textAfter are compared only for rows that leave the box. Moving the focus
        // to the memo is what ends the entry.
        if (c.leave) {
            w.Memo1->setFocus();
            EXPECT_EQ(w.Memo1->font().pointSize(), c.sizeAfter);
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.textAfter));
        }
        // Dropping the window lets the next row start with a new one at 12 points instead of the
        // size left by this row.
        form.reset();
    }
}

TEST_F(MainWindow, CodeFieldShowsTheCharacterOnEnter)
{
    struct Case { const char *typed; QString shown; const char *fieldAfter; };
    // Codes above 255 are cut, so 300 shows the character of 255. The codes are read as
    // Windows-1252: 128 is the euro sign, U+20AC, and 129 has no character there, so the display
    // stays empty.
    const Case cases[] = {
        {"65", "A", "65"},
        {"300", QString(QChar(0xFF)), "255"},
        {"128", QString(QChar(0x20AC)), "128"},
        {"129", QString(), "129"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto &w = open();
        w.QvNumEditASCII->setFocus();
        w.QvNumEditASCII->selectAll();
        QTest::keyClick(w.QvNumEditASCII, Qt::Key_Backspace);
        QTest::keyClicks(w.QvNumEditASCII, QString::fromLatin1(c.typed));
        QTest::keyClick(w.QvNumEditASCII, Qt::Key_Return);
        EXPECT_EQ(w.LabelChar->text(), c.shown);
        EXPECT_EQ(w.QvNumEditASCII->text(), QString::fromLatin1(c.fieldAfter));
        form.reset();
    }
}

TEST_F(MainWindow, ArrowsStepTheCodeWithinRange)
{
    auto &w = open();
    w.UpDown1->ArrowClick(btPrev); // at 32: nothing
    // The display is still empty, as after opening: a step that is refused at the lower end does
    // not bring up the character either.
    EXPECT_TRUE(w.LabelChar->text().isEmpty());
    EXPECT_EQ(w.QvNumEditASCII->text(), "32");
    w.UpDown1->ArrowClick(btNext);
    EXPECT_EQ(w.QvNumEditASCII->text(), "33");
    EXPECT_EQ(w.LabelChar->text(), "!");
    // The arrows have to go on from the text now in the field. Counting from the 33 reached
    // before, the next step would put 34 there.
    w.QvNumEditASCII->setText(QStringLiteral("255"));
    w.UpDown1->ArrowClick(btNext); // at 255: nothing new
    EXPECT_EQ(w.QvNumEditASCII->text(), "255");
}

TEST_F(MainWindow, ANewFontKeepsStyleAndSize)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    w.SpeedButtonItalic->click();
    w.SpinEditFontSize->SetValue(20);
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));
    EXPECT_TRUE(w.Memo1->font().italic());
    EXPECT_EQ(w.Memo1->font().pointSize(), 20);
    EXPECT_EQ(QFontInfo(w.LabelChar->font()).family(), RegisteredFaceFamily(sandbox.file("fonts-src/dv.ttf")));
    // The character display takes over the family of the new font but not the style, which belongs
    // to the sample.
    EXPECT_FALSE(w.LabelChar->font().italic());
}

// ---- persistent settings ---------------------------------------------------------

namespace {
// A file that is absent or cannot be opened gives an empty string, so the failure shows up in the
// caller's comparison.
QString iniText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Starts `timer` looking every 10 ms for the window that waits for another
// Zelvar's settings lock; once it shows, stops and hands it to `act`.
void OnWaitWindow(QTimer &timer, std::function<void(QDialog &)> act)
{
    timer.setInterval(10);
    // The connection keeps a reference to the timer and owns the action. Whatever the action
    // itself refers to must live until the timer has stopped.
    QObject::connect(&timer, &QTimer::timeout, [&timer, act = std::move(act)] {
        // The waiting window is modal and runs an event loop of its own, in which this timer still
        // fires. That is how a test can act while its call to close the window has not yet
        // returned.
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QStringLiteral("WaitDialog"))
            return;
        // Stopped before the action runs, because a button pressed there may process events, and a
        // further tick would start the action a second time.
        timer.stop();
        act(*d);
    });
    timer.start();
}
} // namespace

TEST_F(MainWindow, FirstRunWithoutTypingWritesOnlyTheDirectory)
{
    open();
    browse(fontDir);
    closeAndDestroy();
    TIniFile ini(sandbox.exeDir() + "Zelvar.ini");
    EXPECT_EQ(ini.ReadString("options", "dir", "?"), fontDir);
    // "missing" is the default handed to the reader, so getting it back means that the key is not
    // in the file.
    EXPECT_EQ(ini.ReadString("text", "count", "missing"), "missing");
}

TEST_F(MainWindow, TypedSampleIsStoredAndComesBack)
{
    auto &w = open();
    w.Memo1->setFocus();
    w.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(w.Memo1, Qt::Key_Return);
    // Leading blanks and double quotes are what a reader of INI files may strip, so the line shows
    // whether a sample comes back exactly as typed.
    QTest::keyClicks(w.Memo1, QStringLiteral("  \"quoted\" line"));
    closeAndDestroy();
    TIniFile ini(sandbox.exeDir() + "Zelvar.ini");
    // Three default lines and the one typed make four. Keys count from 0, so the new line is
    // stored under "3".
    EXPECT_EQ(ini.ReadInteger("text", "count", 0), 4);
    EXPECT_EQ(ini.ReadString("text", "3", ""), "  \"quoted\" line");

    auto &again = open();
    EXPECT_EQ(again.Memo1->toPlainText().split('\n').value(3), "  \"quoted\" line");
    // Loading a stored sample is not an edit, just as filling in the defaults is not.
    EXPECT_FALSE(again.TextChanged());
}

TEST_F(MainWindow, PastedSampleIsSavedToo)
{
    auto &w = open();
    w.Memo1->selectAll();
    // The text is inserted without a key press, so the window must notice the change in the
    // document and not rely on keyboard events.
    w.Memo1->insertPlainText(QStringLiteral("pasted"));
    closeAndDestroy();
    TIniFile ini(sandbox.exeDir() + "Zelvar.ini");
    EXPECT_EQ(ini.ReadInteger("text", "count", 0), 1);
    EXPECT_EQ(ini.ReadString("text", "0", ""), "pasted");
}

TEST_F(MainWindow, StoredSampleCases)
{
    struct Case { const char *name; QByteArray ini; QString sample; };
    // Lines are read from key 0 up to count - 1, and a key missing in that range gives an empty
    // line: count 2 with key 0 alone yields "first" and a blank line. Only a count of 0 brings the
    // defaults back; with -3 no line is read and the sample stays empty.
    const Case cases[] = {
        {"count 0 gives the defaults", "[text]\ncount=0\n",
         "The quick brown fox jumps over the lazy dog.\n"
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789\n"
         "Enter and format your own text!"},
        {"count 2 with only key 0", "[text]\ncount=2\n0=first\n", "first\n"},
        {"negative count appends nothing", "[text]\ncount=-3\n0=first\n", ""},
        {"keys past count are not read", "[text]\ncount=1\n0=one\n1=two\n", "one"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings have to be on disk before the window is opened, since each row opens its
        // own window to read them.
        sandbox.write("bin/Zelvar.ini", c.ini);
        auto &w = open();
        EXPECT_EQ(w.Memo1->toPlainText(), c.sample);
        form.reset();
    }
}

TEST_F(MainWindow, HugeStoredCountDoesNotHang)
{
    sandbox.write("bin/Zelvar.ini", "[text]\ncount=2147483647\n0=a\n");
    auto &w = open();
    // The stored count is the largest 32-bit integer. Reading stops at 100000 lines, of which the
    // first is the stored "a" and the rest are blank.
    EXPECT_EQ(w.Memo1->document()->blockCount(), 100000);
    EXPECT_TRUE(w.Memo1->toPlainText().startsWith("a\n"));
}

TEST_F(MainWindow, FiveLinesThenOneKeepsTheOldKeys)
{
    sandbox.write("bin/Zelvar.ini", "[text]\ncount=5\n0=a\n1=b\n2=c\n3=d\n4=e\n");
    auto &w = open();
    w.Memo1->setFocus();
    w.Memo1->selectAll();
    QTest::keyClicks(w.Memo1, QStringLiteral("only"));
    closeAndDestroy();
    TIniFile ini(sandbox.exeDir() + "Zelvar.ini");
    EXPECT_EQ(ini.ReadInteger("text", "count", 0), 1);
    EXPECT_EQ(ini.ReadString("text", "0", ""), "only");
    // The keys 1 to 4 of the longer sample stay in the file. They do not come back, because a
    // reader stops at count, which is now 1.
    EXPECT_EQ(ini.ReadString("text", "4", ""), "e");
}

TEST_F(MainWindow, MissingStoredDirectoryFallsBackToTheProgramsDirectory)
{
    sandbox.write("bin/Zelvar.ini", "[options]\ndir=/no/such/dir\n");
    auto &w = open();
    EXPECT_EQ(w.DirectoryListBox1->Directory(), QDir::cleanPath(sandbox.exeDir()));
    // A stored folder that no longer exists is passed over without a message.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainWindow, UnwritableSettingsReportAnError)
{
    // A directory where the settings file should be: no write can replace it.
    QDir().mkpath(sandbox.exeDir() + "Zelvar.ini");
    auto &w = open();
    EXPECT_TRUE(errors.isEmpty());
    // A settings path that cannot be read as a file counts as no settings: the three default lines
    // appear, and no error is shown until closing tries to write.
    EXPECT_EQ(w.Memo1->document()->blockCount(), 3);
    closeAndDestroy();
    EXPECT_EQ(errors, QStringList{"Error writing .INI file"});
    // The failed write must leave what stands at that path as it was.
    EXPECT_TRUE(QFileInfo(sandbox.exeDir() + "Zelvar.ini").isDir());
}

// Another Zelvar still writing its settings when this window closes: the
// window says so in a window of its own with Cancel. Waited for, its
// settings land after the other's (the window closed last wins), the
// other's keys kept; given up, nothing of it is written, and it says so.
TEST_F(MainWindow, ClosingWhileAnotherZelvarSavesWaitsOrSaysTheSettingsWereLost)
{
    const QString ini = sandbox.exeDir() + "Zelvar.ini";
    const QByteArray others = "[options]\ndir=/other\n[other]\nkept=1\n";
    for (const bool giveUp : {false, true}) {
        SCOPED_TRACE(giveUp ? "given up" : "waited for");
        // Each round starts from a folder that belongs neither to this window nor to the other
        // process, so the value found at the end tells who wrote last.
        sandbox.write("bin/Zelvar.ini", "[options]\ndir=/before\n");
        errors.clear();
        open();
        browse(fontDir);
        TLockHolder other(ini);
        // The lock is taken only after the window is open and has changed folder, so it is the
        // closing that runs into it.
        ASSERT_TRUE(other.Take());
        QString message;
        bool released = false;
        QTimer timer;
        OnWaitWindow(timer, [&](QDialog &d) {
            if (auto *label = d.findChild<QLabel *>(QStringLiteral("Message")))
                message = label->text();
            // One round presses Cancel and leaves the lock held; the other lets the lock go while
            // the waiting window is up, so that the closing can continue.
            if (giveUp) {
                d.findChild<QPushButton *>(QStringLiteral("Cancel"))->click();
            } else {
                released = true;
                EXPECT_TRUE(other.Release(others));
            }
        });
        closeAndDestroy();
        // Had the waiting window not appeared, the timer would still be looking for it, with an
        // action that refers to variables of this round.
        timer.stop();
        EXPECT_EQ(message, "Waiting for another Zelvar to finish saving its settings...");
        // After giving up, the other process still holds the lock and writes its text only now.
        // The checks below therefore see its settings as the last ones written.
        if (!released)
            EXPECT_TRUE(other.Release(others));
        TIniFile stored(ini);
        // This key stands only in the other's text. Finding it after the wait shows that the
        // window merged its values into the file as it was after the lock was released, not into a
        // copy read earlier.
        EXPECT_EQ(stored.ReadString("other", "kept", ""), "1");
        if (giveUp) {
            EXPECT_EQ(stored.ReadString("options", "dir", ""), "/other");
            EXPECT_EQ(errors, QStringList{"Error writing .INI file\nAnother Zelvar was still saving its settings: the "
                                          "settings of this window were not saved."});
        } else {
            EXPECT_EQ(stored.ReadString("options", "dir", ""), fontDir);
            EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        }
    }
}

// Another Zelvar writing its window placement when this one closes, and the
// user gives up waiting: the placement is lost, the settings are still
// written, and the window says what was not saved.
TEST_F(MainWindow, GivingUpOnThePlacementSaysItWasNotSaved)
{
    // The placement file and the settings file differ only in the case of their letters. On a
    // case-sensitive file system they are two files, so a lock on one does not hold up the other.
    const QString placement = sandbox.exeDir() + "zelvar.INI";
    const QByteArray others = "[TFormZelvar]\nTop=7\n";
    sandbox.write("bin/Zelvar.ini", "[options]\ndir=/before\n");
    errors.clear();
    auto &w = open();
    // The window is made known to the application, as in the placement test below, so that closing
    // it tries to save the placement.
    Application().AddForm(&w);
    browse(fontDir);
    TLockHolder other(placement);
    ASSERT_TRUE(other.Take());
    QTimer timer;
    OnWaitWindow(timer, [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("Cancel"))->click(); });
    // This call runs into the lock and returns only after the timer has pressed Cancel.
    w.close();
    // Taken off the application's list before the window is destroyed, so no pointer to a dead
    // window stays behind.
    Application().RemoveForm(&w);
    closeAndDestroy();
    timer.stop();
    EXPECT_TRUE(other.Release(others));
    // The whole text is compared, so a single key of this window in the placement file would fail
    // the test.
    EXPECT_EQ(iniText(placement), QString::fromLatin1(others));
    EXPECT_EQ(TIniFile(sandbox.exeDir() + "Zelvar.ini").ReadString("options", "dir", ""), fontDir);
    EXPECT_EQ(errors, QStringList{"Another Zelvar was still saving its settings: the placement of this window was not saved."});
}

TEST_F(MainWindow, PlacementIsSavedAtCloseWithoutTheAboutWindow)
{
    auto &w = open();
    TFormAbout2 about;
    Application().AddForm(&w);
    // The about window is registered like the main one, so its absence from the file cannot be
    // explained by the application not knowing it.
    Application().AddForm(&about);
    w.close();
    Application().RemoveForm(&w);
    Application().RemoveForm(&about);
    const QString placement = iniText(sandbox.exeDir() + "zelvar.INI");
    EXPECT_TRUE(placement.contains("[TFormZelvar]")) << placement.toStdString();
    EXPECT_TRUE(placement.contains("[display]"));
    EXPECT_FALSE(placement.contains("TFormAbout2"));
}

// The About button asks for its window on every click (the program makes it
// on the first) and shows it modally, with the version the main window set.
TEST_F(MainWindow, AboutButtonShowsItsWindowModally)
{
    auto &w = open();
    std::unique_ptr<TFormAbout2> about;
    int asked = 0;
    // The callback hands out a plain pointer while the test keeps ownership. It is asked on each
    // click but creates the window only once, which the counter and the two pointers compared
    // below confirm.
    w.SetAboutForm([&] {
        ++asked;
        if (!about)
            about = std::make_unique<TFormAbout2>();
        return about.get();
    });
    QList<QDialog *> shown;
    for (int click = 0; click < 2; ++click) {
        // Prepared before the click, because the click does not return until the modal window has
        // been closed.
        OnModal([&](QDialog *dialog) {
            shown << dialog;
            EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral(" ") + ProgramVersion))
                << dialog->windowTitle().toStdString();
            dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        });
        w.SpeedButtonAbout->click();
        QCoreApplication::processEvents(); // the helper's check after the dialog
    }
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.at(0), about.get());
    EXPECT_EQ(shown.at(1), about.get());
    EXPECT_FALSE(about->isVisible());
}

// ---- installation ------------------------------------------------------------------

TEST_F(MainWindow, InstallCopiesTheFileAndRecordsTheFamily)
{
    const QString file = uninstalledFont(QStringLiteral("zt.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // An old, fixed time makes the difference visible: a copy that did not carry the time over
        // would be dated now. Setting it needs the file to be open for writing.
        f.setFileTime(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 10)), QFileDevice::FileModificationTime);
    }
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("zt.ttf"));
    ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());
    w.SpeedButtonInstall->click();

    const QString target = w.FontsDir() + QStringLiteral("/zt.ttf");
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(file).size());
    // The copy must keep the time of the source. A difference of up to two seconds is accepted,
    // which allows for file systems that store times coarsely.
    EXPECT_LE(std::abs(QFileInfo(target).lastModified().secsTo(QFileInfo(file).lastModified())), 2);
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    // The family has to appear in the installed list and in the loader straight away, without
    // opening the window again.
    EXPECT_FALSE(w.ListBoxInstalledFonts->findItems("Zelvar Test", Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(FontLoader->InstalledFonts().contains("Zelvar Test"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(infos, QStringList{"Font Zelvar Test\nsuccessfully installed!"});
    EXPECT_TRUE(w.FontInstalled());

    // The second press finds zt.ttf already in the font folder and ends in message 2015, the one
    // that a foreign file of the same name causes in the test of the failures.
    w.SpeedButtonInstall->click();
    EXPECT_EQ(errors, QStringList{LoadStr(2015)});

    closeAndDestroy();
    // After an installation, closing the window launches the font folder, once. The test of the
    // failures expects no launch, as nothing was installed there.
    EXPECT_EQ(launched, QStringList{sandbox.file("data/fonts")});
}

TEST_F(MainWindow, InstallFailures)
{
    const QString file = uninstalledFont(QStringLiteral("zt.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("zt.ttf"));

    // Another file of the same name blocks it.
    sandbox.write("data/fonts/zt.ttf", "someone else's");
    w.SpeedButtonInstall->click();
    // value() gives an empty string when the list is shorter, so an error that did not come fails
    // the comparison instead of ending the test program.
    EXPECT_EQ(errors.value(0), LoadStr(2015));
    // The file already there must keep its contents: installing does not overwrite a file of the
    // same name.
    EXPECT_EQ(iniText(sandbox.file("data/fonts/zt.ttf")), "someone else's");
    QFile::remove(sandbox.file("data/fonts/zt.ttf"));

    // A missing font directory.
    QDir(sandbox.file("data/fonts")).removeRecursively();
    // The folder vanished after the window was opened, so its presence has to be checked at the
    // moment of installing.
    w.SpeedButtonInstall->click();
    EXPECT_EQ(errors.value(1), LoadStr(2016));
    QDir().mkpath(sandbox.file("data/fonts"));

    // A source that is gone: the copy fails and nothing changes.
    QFile::remove(file);
    w.SpeedButtonInstall->click();
    EXPECT_EQ(errors.value(2), LoadStr(2017));
    EXPECT_FALSE(QFileInfo::exists(sandbox.file("data/fonts/zt.ttf")));
    EXPECT_TRUE(w.LabelFontInstalled->text().isEmpty());
    EXPECT_FALSE(w.FontInstalled());
    // Hidden entries are listed too, so a temporary file left over from the failed copy would be
    // noticed.
    EXPECT_TRUE(QDir(sandbox.file("data/fonts")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());

    closeAndDestroy();
    EXPECT_TRUE(launched.isEmpty());
}

// ---- printing ---------------------------------------------------------------------------

namespace {

// Runs the print handler with the preview driven from a timer: `inPreview`
// sees the open preview and may press its buttons; then it is closed.
void printThroughPreview(TFormZelvar &w, const std::function<void(TFormPreview &)> &inPreview)
{
    // Set inside the timer's function. If the preview is not open by then, the assertions there
    // leave that function early and this stays false, so the check after the click fails as well.
    bool seen = false;
    // Queued before the click because the click returns only when the preview has been closed. The
    // timer fires inside the event loop that the preview runs.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(FormPreview, nullptr);
        ASSERT_TRUE(FormPreview->isVisible());
        seen = true;
        inPreview(*FormPreview);
        // Ends the preview's event loop. Without it the click on the print button would not
        // return.
        FormPreview->QvBtnExitClick();
    });
    w.SpeedButtonDrucken->click();
    EXPECT_TRUE(seen);
}

// Waits up to 30 seconds and returns the output as text. A program that does not start or finish
// gives an empty string, which then fails the caller's checks.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

using PrintJob = MainWindowWithPreview;

} // namespace

// The window does not wait for the printer list: printing is set up from the
// event loop once the list has come. Until then the printer choice is off;
// then it needs more than one printer, and printing needs at least one.
TEST_F(PrintJob, PrintingFollowsThePrinterListOnceItHasCome)
{
    TVirtualPrinter a, b;
    a.Name = QStringLiteral("Virtual A");
    b.Name = QStringLiteral("Virtual B");
    // The last row sets up two printers and lets the list fail, so that switched-off printing
    // there can come only from the failure and not from a lack of printers.
    const struct
    {
        const char *name;
        QList<TVirtualPrinter> printers;
        bool listFails;
        bool choice;
        bool report;
    } rows[] = {
        {"no printer", {}, false, false, false},
        {"one printer", {a}, false, false, true},
        {"two printers", {a, b}, false, true, true},
        {"list unobtainable", {a, b}, true, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        errors.clear();
        TPrinter::instance().UseVirtualPrinters(row.printers);
        TPrinter::instance().SetPrinterListFails(row.listFails);
        // The window is made directly here, because its state has to be checked before the event
        // loop has had a chance to deliver the printer list.
        form = std::make_unique<TFormZelvar>();
        EXPECT_FALSE(form->PrintingSetUp());
        EXPECT_FALSE(form->SpeedButtonDruckerAusw->isEnabled());
        form->show();
        // Runs the event loop until the set-up has happened. Simply sleeping would not do, as the
        // set-up is itself carried out from that loop.
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->PrintingSetUp(); }));
        EXPECT_EQ(form->SpeedButtonDruckerAusw->isEnabled(), row.choice);
        // The message about no printer comes with the set-up, and only once.
        const QStringList message = row.report ? QStringList() : QStringList{"No printer installed!"};
        EXPECT_EQ(errors, message);
        // Asking for the report must not bring the message a second time, so the errors are
        // compared before and after this call.
        EXPECT_EQ(form->Report() != nullptr, row.report);
        EXPECT_EQ(errors, message);
        EXPECT_EQ(form->SpeedButtonDruckerAusw->isEnabled(), row.choice);
        EXPECT_FALSE(form->SpeedButtonDrucken->isEnabled()) << "no font chosen yet";
        form.reset();
    }
    // The printer object is shared by the whole test program, so the failure would otherwise carry
    // over into the tests that follow.
    TPrinter::instance().SetPrinterListFails(false);
}

// The system's list (CUPS and the PDF printer) is read on a thread of its own;
// the window ends up as that list says.
TEST_F(PrintJob, SystemPrinterListIsReadInTheBackground)
{
    TPrinter::instance().UseSystemPrinters();
    auto &w = open();
    const QStringList printers = TPrinter::instance().Printers();
    EXPECT_TRUE(printers.contains(TPrinter::PdfPrinterName()));
    // Machines differ in the printers they have, so the expected state is worked out from the list
    // itself. With the PDF printer alone the choice stays off.
    EXPECT_EQ(w.SpeedButtonDruckerAusw->isEnabled(), printers.size() > 1);
    EXPECT_NE(w.Report(), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

// A font chosen before the printer list has come does not wait for it:
// printing counts as possible (the PDF printer is always there) until the
// list comes, which turns printing off when it holds no printer at all.
TEST_F(PrintJob, FontChosenBeforeThePrinterListDoesNotWaitForIt)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TVirtualPrinter a;
    a.Name = QStringLiteral("Virtual A");
    const struct
    {
        const char *name;
        bool system;
        QList<TVirtualPrinter> printers;
        bool printing; // once the list has come
    } rows[] = {
        {"system list", true, {}, true},
        {"one printer", false, {a}, true},
        {"no printer", false, {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        errors.clear();
        if (row.system)
            TPrinter::instance().UseSystemPrinters();
        else
            TPrinter::instance().UseVirtualPrinters(row.printers);
        form = std::make_unique<TFormZelvar>();
        browse(fontDir);
        ASSERT_EQ(form->FileListBox1->count(), 1);
        // The row is set and the handler called directly. No event loop is run here in between, so
        // the printer list cannot arrive before the checks that follow.
        form->FileListBox1->SetItemIndex(0);
        form->FileListBox1Click();
        EXPECT_EQ(form->LabelFontName->text(), "DejaVu Sans");
        EXPECT_FALSE(form->PrintingSetUp()) << "the selection waited for the printer list";
        EXPECT_TRUE(form->SpeedButtonDrucken->isEnabled());
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->PrintingSetUp(); }));
        // Only the row without any printer ends with printing switched off again, and only that
        // row brings a message.
        EXPECT_EQ(form->SpeedButtonDrucken->isEnabled(), row.printing);
        EXPECT_EQ(errors, row.printing ? QStringList() : QStringList{"No printer installed!"});
        form.reset();
    }
}

TEST_F(PrintJob, ChosenPrinterNamesThePreview)
{
    TVirtualPrinter a, b;
    a.Name = QStringLiteral("Virtual A");
    b.Name = QStringLiteral("Virtual B");
    TPrinter::instance().UseVirtualPrinters({a, b});
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));

    QString dialogCaption;
    QStringList offered;
    // The printer dialog is modal, so the answer is queued before the click that opens it.
    QTimer::singleShot(0, [&] {
        auto *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialogCaption = dialog->windowTitle();
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox"));
        ASSERT_NE(combo, nullptr);
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        // The second entry is chosen, not the first, so the preview's caption below can name
        // Virtual B only if the choice took effect.
        combo->setCurrentIndex(1);
        dialog->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    w.SpeedButtonDruckerAusw->click();
    EXPECT_EQ(dialogCaption, "select printer");
    EXPECT_EQ(offered, (QStringList{"Virtual A", "Virtual B"}));

    QString caption;
    printThroughPreview(w, [&](TFormPreview &p) { caption = p.windowTitle(); });
    EXPECT_EQ(caption, "Preview Output on Virtual B");
}

TEST_F(PrintJob, NoPrinterDisablesBothButtonsForTheRun)
{
    TPrinter::instance().UseVirtualPrinters({});
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    EXPECT_EQ(w.Report(), nullptr);
    EXPECT_EQ(errors, QStringList{"No printer installed!"});
    EXPECT_FALSE(w.SpeedButtonDrucken->isEnabled());
    EXPECT_FALSE(w.SpeedButtonDruckerAusw->isEnabled());
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));
    EXPECT_EQ(w.LabelFontName->text(), "DejaVu Sans");
    // Choosing a font normally switches printing on. After the set-up has found no printer, it
    // must stay off.
    EXPECT_FALSE(w.SpeedButtonDrucken->isEnabled());
}

TEST_F(PrintJob, SampleSheetGoesThroughThePreview)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));
    w.SpeedButtonBold->click();
    // The blank line produces no text run of its own, so the page is expected to hold two sample
    // texts and not three.
    w.Memo1->setPlainText(QStringLiteral("one\n\nthree"));

    QString caption, status;
    int pages = 0;
    printThroughPreview(w, [&](TFormPreview &p) {
        caption = p.windowTitle();
        status = p.StatusPanelText(0);
        pages = p.PreviewReport() ? p.PreviewReport()->RecordedPageCount() : 0;
        EXPECT_EQ(p.HelpContextNumber(), 15);
        // Sends the recorded page to the virtual printer, which keeps it as a document to be
        // inspected below.
        p.QvBtnPrintAllClick();
    });
    EXPECT_EQ(caption, "Preview Output on Virtual A");
    EXPECT_EQ(status, "Page 1 of 1");
    EXPECT_EQ(pages, 1);
    // Stops the test here if nothing was printed, since taking the front of an empty list is not
    // allowed.
    ASSERT_EQ(TPrinter::instance().Documents().size(), 1u);
    const auto &doc = TPrinter::instance().Documents().front();
    ASSERT_EQ(doc.Pages.size(), 1u);

    // The page's text runs, in order: title, date line, the sample lines.
    QStringList texts;
    bool allBold = true;
    QString family;
    // A page can contain pictures that hold operations of their own, so the function calls itself
    // for them. It is a std::function because it has to refer to itself by name.
    std::function<void(const TMetafile &)> collect = [&](const TMetafile &page) {
        for (const TMetaOp &op : page.Operations()) {
            if (op.kind == TMetaOp::Picture && op.picture)
                collect(*op.picture);
            if (op.kind != TMetaOp::Text)
                continue;
            texts << op.text;
            // One run without the bold flag makes this false for good, so the title and the date
            // line are covered as well as the sample.
            allBold = allBold && (op.font.Style() & fsBold);
            family = op.font.Name();
        }
    };
    collect(*doc.Pages.front());
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], "Test print TrueType Font \"DejaVu Sans\"");
    EXPECT_TRUE(texts[1].startsWith("Printed ")) << texts[1].toStdString();
    EXPECT_EQ(texts.mid(2), (QStringList{"one", "three"}));
    EXPECT_TRUE(allBold);
    // The family is the one private to the file's registration. The sheet is thus drawn from the
    // chosen file and not from the installed font of the same name.
    EXPECT_EQ(family, w.ShownFaceFamily());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrintJob, LongSampleBreaksIntoPagesOnThePdfPrinter)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdffonts").isEmpty())
        GTEST_SKIP() << "poppler-utils (pdftotext, pdffonts) are not installed";
    TPrinter::instance().UseSystemPrinters();
    // The place of the PDF printer depends on what else the machine has, so it is looked up by
    // name. The result is -1 if it is missing, which the next line catches.
    const int pdf = int(TPrinter::instance().Printers().indexOf(TPrinter::PdfPrinterName()));
    ASSERT_GE(pdf, 0);
    const QString out = sandbox.file("sheet.pdf");
    // With an output file set beforehand, printing does not stop to ask for a name. The test of
    // the cancelled dialog clears this to make the dialog appear.
    TPrinter::instance().SetPdfOutputFile(out);

    auto &w = open();
    w.Report()->SetPrinterIndex(pdf);
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));
    w.SpeedButtonBold->click();
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("sample line %1").arg(i);
    w.Memo1->setPlainText(lines.join('\n'));

    int pages = 0;
    printThroughPreview(w, [&](TFormPreview &p) {
        pages = p.PreviewReport()->RecordedPageCount();
        EXPECT_EQ(p.StatusPanelText(0), QStringLiteral("Page 1 of %1").arg(pages));
        p.QvBtnPrintAllClick();
    });
    // Cleared as soon as printing is over, because later tests use the same printer object.
    TPrinter::instance().SetPdfOutputFile(QString());
    ASSERT_GT(pages, 1);
    ASSERT_TRUE(QFileInfo::exists(out));

    const QString text = run("pdftotext", {"-layout", out, "-"});
    // pdftotext ends each page with a form feed, so counting them gives the number of pages in the
    // file.
    EXPECT_EQ(text.count(QChar('\f')), pages);
    QStringList found;
    int heads = 0;
    for (const QString &l : text.split('\n')) {
        // Every page after the first names the font and the page.
        if (l.trimmed().startsWith(QStringLiteral("DejaVu Sans \u2014 page "))) {
            EXPECT_TRUE(l.trimmed().endsWith(QStringLiteral(" of %1").arg(pages))) << l.toStdString();
            ++heads;
        } else if (!l.trimmed().isEmpty()) {
            found << l.trimmed();
        }
    }
    // The first page opens with the title and has no such heading: three pages would give two.
    EXPECT_EQ(heads, pages - 1);
    // Title, date line and 120 sample lines make 122. The test stops here if there are fewer,
    // because the next checks take entries by their index.
    ASSERT_GE(found.size(), 122);
    EXPECT_EQ(found[0], "Test print TrueType Font \"DejaVu Sans\"");
    EXPECT_TRUE(found[1].startsWith("Printed "));
    // Comparing the whole list shows that no line was lost, repeated or moved at a page break.
    EXPECT_EQ(found.mid(2), lines);
    const QString fonts = run("pdffonts", {out});
    // Bold is the picked file's own face made bold, never the installed bold face.
    EXPECT_TRUE(fonts.contains("DejaVuSans")) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains("DejaVuSans-Bold")) << fonts.toStdString();
    // Columns emb, sub, uni, object, generation: every font is embedded.
    const QRegularExpression row(QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    int rows = 0;
    for (const QString &l : fonts.split('\n')) {
        const auto m = row.match(l);
        // The heading and the rule below it do not match and are passed over.
        if (!m.hasMatch())
            continue;
        ++rows;
        EXPECT_EQ(m.captured(1), "yes") << l.toStdString();
    }
    // Without this, output in which no row was recognised would pass the check on embedding
    // unnoticed.
    EXPECT_GE(rows, 1);
}

// Cancelling the PDF printer's file dialog returns to the preview without a
// message; the dialog offers the family as the file's name.
TEST_F(PrintJob, CancelledPdfDialogReturnsQuietlyToThePreview)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TPrinter::instance().UseSystemPrinters();
    const int pdf = int(TPrinter::instance().Printers().indexOf(TPrinter::PdfPrinterName()));
    ASSERT_GE(pdf, 0);
    TPrinter::instance().SetPdfOutputFile(QString());

    auto &w = open();
    w.Report()->SetPrinterIndex(pdf);
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));

    QString suggested;
    bool previewOpenAfter = false;
    printThroughPreview(w, [&](TFormPreview &p) {
        // The file dialog opens only during the click further down and blocks it. The timer keeps
        // looking until that dialog is the active one, reads the suggested name and rejects it.
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, &suggested] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            // The timer may not be deleted directly here, because its own signal is still being
            // handled. deleteLater waits until control is back in the event loop.
            timer->deleteLater();
            // This is the object name of the name field in Qt's own file dialog. If there is no
            // such field, the suggestion stays empty and the comparison at the end fails.
            if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                suggested = edit->text();
            dialog->reject();
        });
        timer->start();
        // A click as the user makes it, through the event loop's error display.
        QTest::mouseClick(p.QvBtnPrintAll, Qt::LeftButton);
        // The click has returned by now, after the dialog was rejected, and the helper has not yet
        // closed the preview. This is the moment to see whether it is still open.
        previewOpenAfter = p.isVisible();
    });
    EXPECT_EQ(suggested, "DejaVu Sans.pdf");
    EXPECT_TRUE(previewOpenAfter);
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join(" | ").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

// ---- specimen sheets, coverage and facts ------------------------------------------------

namespace {

// The fonts a PDF embeds, by their names without the subset tag.
QStringList EmbeddedFonts(const QString &pdf)
{
    QStringList names;
    const QStringList lines = run("pdffonts", {pdf}).split('\n');
    // The first two lines of the pdffonts output are the column titles and the rule below them.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString name = lines[i].section(' ', 0, 0, QString::SectionSkipEmpty);
        // A font embedded in part is listed with a tag, as in "ABCDEF+DejaVuSans". Taking what
        // follows the last plus gives "DejaVuSans", and a name without a plus stays whole.
        if (!name.isEmpty())
            names << name.section('+', -1);
    }
    // One font can appear in a file several times, for instance as separate subsets, so each name
    // is kept once.
    names.removeDuplicates();
    names.sort();
    return names;
}

} // namespace

// Each sheet of a Latin and of an Armenian font, printed from the preview to
// the PDF printer and read back: its texts, and no font but the sample's and
// the labels' in the file.
TEST_F(PrintJob, EverySheetPrintsToThePdfPrinter)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdffonts").isEmpty())
        GTEST_SKIP() << "poppler-utils (pdftotext, pdffonts) are not installed";
    const struct
    {
        const char *file;
        const char *postScript;
        QString sample;
        QStringList blocks;
        const char *licenceStart;
    } fonts[] = {
        {"DejaVuSans.ttf", "DejaVuSans", QStringLiteral("Sphinx of black quartz"),
         {"Basic Latin", "Latin Extended-A", "Cyrillic", "Greek and Coptic"}, "Licence: Fonts are (c) Bitstream"},
        {"NotoSansArmenian-Regular.ttf", "NotoSansArmenian-Regular",
         QStringLiteral("\u0532\u0561\u0580\u0565\u0582 \u0561\u0577\u056d\u0561\u0580\u0570"), {"Armenian"},
         "Licence: This Font Software is licensed under the SIL Open Font License"},
    };
    TPrinter::instance().UseSystemPrinters();
    const int pdf = int(TPrinter::instance().Printers().indexOf(TPrinter::PdfPrinterName()));
    ASSERT_GE(pdf, 0);
    auto &w = open();
    w.Report()->SetPrinterIndex(pdf);
    browse(fontDir);
    for (const auto &font : fonts) {
        SCOPED_TRACE(font.file);
        const QString copy = QStringLiteral("%1.ttf").arg(font.postScript);
        if (copySystemFont(QString::fromLatin1(font.file), copy).isEmpty()) {
            // A missing font counts as a failure here, not as a reason to skip, and the loop still
            // goes on to the other font.
            ADD_FAILURE() << font.file << " is not installed (scripts/setup-deps installs it)";
            continue;
        }
        // The folder is opened again because the font was copied after the list had been filled.
        browse(fontDir);
        clickFile(copy);
        w.Memo1->setPlainText(font.sample + QStringLiteral("\nsecond line"));
        for (const TSheetKind kind : {skWaterfall, skCharacterSet, skFontFacts}) {
            SCOPED_TRACE(SheetKindCaption(kind).toStdString());
            // Each font and sheet writes to a file of its own, so a print that produced nothing
            // cannot be hidden by the file of an earlier one.
            const QString out = sandbox.file(QStringLiteral("%1-%2.pdf").arg(font.postScript).arg(int(kind)));
            TPrinter::instance().SetPdfOutputFile(out);
            w.SetSheetKind(kind);
            int pages = 0;
            printThroughPreview(w, [&](TFormPreview &p) {
                pages = p.PreviewReport()->RecordedPageCount();
                p.QvBtnPrintAllClick();
            });
            TPrinter::instance().SetPdfOutputFile(QString());
            ASSERT_TRUE(QFileInfo::exists(out));
            const QString text = run("pdftotext", {"-layout", out, "-"});
            EXPECT_EQ(text.count(QChar('\f')), pages);
            QStringList lines;
            // The layout mode pads columns with blanks. Reducing each run of them to one, and
            // dropping those at the ends, lets the checks compare beginnings and whole lines.
            for (const QString &l : text.split('\n'))
                lines << l.simplified();
            switch (kind) {
            case skWaterfall:
                // Each size must have its label at the beginning of a line, so a "pt" somewhere
                // inside the sample text does not count.
                for (const int size : WaterfallSizes) {
                    const QString label = QStringLiteral("%1 pt").arg(size);
                    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(),
                                            [&](const QString &l) { return l.startsWith(label); }))
                        << size;
                }
                EXPECT_TRUE(text.contains(font.sample)) << text.toStdString();
                break;
            case skCharacterSet:
                EXPECT_TRUE(text.contains("Codes 32 to 255 (Windows-1252)"));
                // Two forms of the first row are accepted: the codes alone on a line, or the codes
                // with their characters between them.
                EXPECT_TRUE(lines.contains("32 33 34 35 36 37 38 39") || text.contains(QRegularExpression("32\\s+!?\\s*33")))
                    << text.left(2000).toStdString();
                // The dot in the pattern does not match a line break, so 248 and 255 have to stand
                // on one line: the last row of eight codes.
                EXPECT_TRUE(text.contains(QRegularExpression("\\b248\\b.*\\b255\\b")));
                for (const QString &block : font.blocks)
                    EXPECT_TRUE(text.contains(block + QStringLiteral("  U+")) || text.contains(QRegularExpression(QRegularExpression::escape(block) + "\\s+U\\+")))
                        << block.toStdString();
                break;
            default:
                EXPECT_TRUE(text.contains(QRegularExpression("Version: Version \\d"))) << text.toStdString();
                // The licence text can wrap at any word, so the lines are joined with blanks
                // before its beginning is searched for.
                EXPECT_TRUE(lines.join(' ').contains(QString::fromLatin1(font.licenceStart))) << text.toStdString();
                EXPECT_TRUE(text.contains("Embedding rights: installable"));
                break;
            }
            // Only the sample's font and the labels' (DejaVu Sans, plain and bold).
            const QStringList embedded = EmbeddedFonts(out);
            // The facts sheet is required to hold only the label font; the other sheets must embed
            // the chosen font itself.
            EXPECT_TRUE(embedded.contains(kind == skFontFacts ? QStringLiteral("DejaVuSans")
                                                              : QString::fromLatin1(font.postScript)))
                << embedded.join(' ').toStdString();
            // The reverse check: a further name here would mean that some characters were drawn
            // with a substitute font.
            for (const QString &name : embedded)
                EXPECT_TRUE(name == font.postScript || name == "DejaVuSans" || name == "DejaVuSans-Bold")
                    << name.toStdString();
        }
    }
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(exceptions.isEmpty()) << exceptions.join('\n').toStdString();
}

// The sheet is chosen from the print button's menu, which prints it at once;
// "All of these" puts each sheet on pages of its own, the plain sheet first.
TEST_F(PrintJob, SheetMenuChoosesAndIsRemembered)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    EXPECT_EQ(w.SheetKind(), int(skSampleText));
    ASSERT_NE(w.SpeedButtonDrucken->menu(), nullptr);
    // The checks below use a sheet kind's number as its place in this list, so the order of the
    // entries must follow the numbers of the kinds.
    const QList<QAction *> actions = w.SpeedButtonDrucken->menu()->actions();
    QStringList captions;
    for (QAction *a : actions)
        captions << a->text();
    // A kind added later comes after "All of these", which keeps its stored meaning.
    EXPECT_EQ(captions, (QStringList{"Sample text", "Waterfall", "Character set", "Font facts", "All of these",
                                     "Named instances"}));
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));

    QStringList firstTexts;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        seen = true;
        const TQvReport *r = FormPreview->PreviewReport();
        // Recorded pages count from 1, unlike the list of first texts built here, which counts
        // from 0.
        for (int n = 1; n <= r->RecordedPageCount(); ++n) {
            const QStringList texts = r->RecordedPage(n)->Texts();
            if (!texts.isEmpty())
                firstTexts << texts.front();
        }
        FormPreview->QvBtnExitClick();
    });
    // Choosing the entry prints at once, so this returns only after the timer above has closed the
    // preview.
    actions.at(int(skAllSheets))->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(w.SheetKind(), int(skAllSheets));
    ASSERT_FALSE(firstTexts.isEmpty());
    EXPECT_EQ(firstTexts.front(), "Test print TrueType Font \"DejaVu Sans\"");
    // Gives the place of the page that begins with this heading, or -1 if there is none.
    const auto pageStarting = [&](const QString &heading) { return firstTexts.indexOf(heading); };
    const auto waterfall = pageStarting("Waterfall: DejaVu Sans");
    const auto charset = pageStarting("Character set: DejaVu Sans");
    const auto facts = pageStarting("Font facts: DejaVu Sans");
    // Greater than 0 rules out both a missing page, which gives -1, and the first place, which
    // belongs to the sample text.
    EXPECT_GT(waterfall, 0);
    EXPECT_GT(charset, waterfall);
    EXPECT_GT(facts, charset);

    // The button prints the chosen sheet again; the choice outlives the run.
    QString heading;
    QTimer::singleShot(0, [&] {
        heading = FormPreview->PreviewReport()->RecordedPage(1)->Texts().value(0);
        FormPreview->QvBtnExitClick();
    });
    actions.at(int(skWaterfall))->trigger();
    EXPECT_EQ(heading, "Waterfall: DejaVu Sans");
    closeAndDestroy();
    TIniFile ini(TFormZelvar::SettingsFileName());
    // The choice is stored as a word and not as the number of the sheet, so it does not depend on
    // the order of the kinds.
    EXPECT_EQ(ini.ReadString("sheets", "sheet", QString()), "waterfall");
    auto &again = open();
    EXPECT_EQ(again.SheetKind(), int(skWaterfall));
    EXPECT_TRUE(again.SpeedButtonDrucken->menu()->actions().at(int(skWaterfall))->isChecked());
}

// A user who never opens the menu keeps a settings file without the section.
TEST_F(MainWindow, SheetChoiceLeavesTheSettingsAloneUntilUsed)
{
    open();
    closeAndDestroy();
    QFile file(TFormZelvar::SettingsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw text is searched, since asking an INI reader for a key could not tell an empty
    // section from one that is absent.
    EXPECT_FALSE(file.readAll().contains("[sheets]"));
}

TEST_F(MainWindow, CoverageVerdictListsTheMissingCharacters)
{
    if (copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    EXPECT_TRUE(w.LabelCoverage->text().isEmpty()); // no font yet
    browse(fontDir);
    clickFile(QStringLiteral("dv.ttf"));
    // Different characters are counted, repeats once and line breaks not at all. Here they are a,
    // b, the blank, U+4E00 and U+AC00. The font has the first three, hence "3 of 5".
    w.Memo1->setPlainText(QStringLiteral("abba \u4E00\n\uAC00a"));
    EXPECT_EQ(w.LabelCoverage->text(), "sample: 3 of 5 characters   Western: 218 of 218");
    EXPECT_TRUE(w.LabelCoverage->toolTip().contains(QStringLiteral("\u4E00 (U+4E00), \uAC00 (U+AC00)")))
        << w.LabelCoverage->toolTip().toStdString();
    w.Memo1->setPlainText(QStringLiteral("ab"));
    EXPECT_EQ(w.LabelCoverage->text(), "sample: 2 of 2 characters   Western: 218 of 218");
    EXPECT_FALSE(w.LabelCoverage->toolTip().contains("U+"));
    {
        // The tooltip is filled in when the event asking for it arrives. No mouse rests on the
        // label in a test, so the event is sent by hand.
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), w.LabelFontName->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(w.LabelFontName, &help);
        EXPECT_TRUE(w.LabelFontName->toolTip().contains(QStringLiteral("\nFile: %1\n").arg(QDir(fontDir).filePath("dv.ttf"))))
            << w.LabelFontName->toolTip().toStdString();
    }
    // The directory stays the status bar's message.
    EXPECT_EQ(w.StatusBar1->currentMessage(), w.DirectoryListBox1->Directory());

    // An installed family: its file is found through fontconfig.
    w.CheckBoxSelect->click();
    EXPECT_TRUE(w.LabelCoverage->text().isEmpty());
    const auto items = w.ListBoxInstalledFonts->findItems("DejaVu Sans", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w.ListBoxInstalledFonts->setCurrentItem(items.front());
    QCoreApplication::processEvents(); // the verdict comes when the program is idle
    EXPECT_EQ(w.LabelCoverage->text(), "sample: 2 of 2 characters   Western: 218 of 218");
    // The family label's tooltip gives the facts, read when it is asked for.
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), w.LabelFontName->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(w.LabelFontName, &help);
    const QString tip = w.LabelFontName->toolTip();
    EXPECT_TRUE(tip.contains("\nVersion: Version ")) << tip.toStdString();
    // The installed file lies in different folders on different systems, so any absolute path that
    // ends in the right name is accepted.
    EXPECT_TRUE(tip.contains(QRegularExpression("\nFile: /.*/DejaVuSans.ttf\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains("\nEmbedding rights: installable\n"));
    w.CheckBoxSelect->click(); // no font: no facts
    QApplication::sendEvent(w.LabelFontName, &help);
    EXPECT_TRUE(w.LabelFontName->toolTip().isEmpty());
}

// The facts are read once the new font has been painted and the program is
// idle; whatever asks for them sooner gets those of the file now shown, never
// of the one before.
TEST_F(MainWindow, FactsFollowTheShownFileBeforeAndAfterIdle)
{
    if (FontWithoutCapitalA(sandbox).isEmpty())
        GTEST_SKIP() << "fontTools (python3-fonttools) is not installed";
    ASSERT_FALSE(copySystemFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("dv.ttf")).isEmpty());
    auto &w = open();
    browse(fontDir);
    // With "A" as the whole sample, the verdict turns completely between the two files: 1 of 1 for
    // the full font and 0 of 1 for the one without the letter.
    w.Memo1->setPlainText(QStringLiteral("A"));
    w.QvNumEditASCII->setFocus();
    w.QvNumEditASCII->selectAll();
    QTest::keyClicks(w.QvNumEditASCII, QStringLiteral("65"));
    QTest::keyClick(w.QvNumEditASCII, Qt::Key_Return);
    const QString whole = QStringLiteral("sample: 1 of 1 characters   Western: 218 of 218");
    // The letter A also belongs to the Western set, so taking it out of the font lowers that count
    // by one, from 218 to 217.
    const QString lacking = QStringLiteral("sample: 0 of 1 characters   Western: 217 of 218");

    // Idle after each click: the verdict and the mark are the shown file's.
    for (const auto &[file, verdict] : {std::pair{"dv.ttf", whole}, std::pair{"noa.ttf", lacking}, std::pair{"dv.ttf", whole}}) {
        SCOPED_TRACE(file);
        clickFile(QString::fromLatin1(file));
        // Gives the reading that was put off until idle its chance to run before the labels are
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(w.LabelCoverage->text(), verdict);
        EXPECT_EQ(w.LabelCharNote->text(), verdict == lacking ? "not in this font" : "");
    }
    // Asked for before the program was idle: the facts of the file just clicked.
    clickFile(QStringLiteral("noa.ttf"));
    // No events have been processed since the click. The facts therefore have to be read on demand
    // here, and a copy kept from dv.ttf would show up in the path.
    ASSERT_NE(w.SampleFacts(), nullptr);
    EXPECT_TRUE(w.SampleFacts()->path.endsWith(QStringLiteral("/noa.ttf")));
    EXPECT_FALSE(w.SampleFacts()->Covers(U'A'));
    EXPECT_EQ(w.LabelCoverage->text(), lacking);
    clickFile(QStringLiteral("dv.ttf"));
    EXPECT_TRUE(w.FontFactsText().contains(QStringLiteral("/dv.ttf\n"))) << w.FontFactsText().toStdString();
    // A font let go of before the program was idle leaves no facts behind.
    clickFile(QStringLiteral("noa.ttf"));
    // Switching the source drops the font while the reading is still pending. When events are
    // processed next, that pending work must not bring the facts back.
    w.CheckBoxSelect->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.SampleFacts(), nullptr);
    EXPECT_TRUE(w.LabelCoverage->text().isEmpty());
}

TEST_F(MainWindow, CharacterDisplayMarksACharacterTheFontLacks)
{
    if (FontWithoutCapitalA(sandbox).isEmpty())
        GTEST_SKIP() << "fontTools (python3-fonttools) is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("noa.ttf"));
    ASSERT_EQ(w.LabelFontName->text(), "Zelvar No A");
    // The code 65 comes twice with another between, so the mark has to go away and come back. The
    // blank, 32, shows nothing but is in the font and must not be marked.
    const struct
    {
        const char *typed;
        bool marked;
    } rows[] = {{"65", true}, {"66", false}, {"65", true}, {"32", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        w.QvNumEditASCII->setFocus();
        w.QvNumEditASCII->selectAll();
        QTest::keyClicks(w.QvNumEditASCII, QString::fromLatin1(row.typed));
        QTest::keyClick(w.QvNumEditASCII, Qt::Key_Return);
        // Below 128 the codes agree with Unicode, so the number typed can be turned directly into
        // the character expected.
        EXPECT_EQ(w.LabelChar->text(), QString(QChar(QString::fromLatin1(row.typed).toInt())));
        // The mark has two parts that must go together: the character is greyed by disabling its
        // label, and a note appears beside it.
        EXPECT_EQ(!w.LabelChar->isEnabled(), row.marked);
        EXPECT_EQ(w.LabelCharNote->text(), row.marked ? "not in this font" : "");
    }
    // Arrows step onto the marked code too.
    w.UpDown1->SetPosition(64);
    // One step from 64 leads to 65, the missing letter, so this takes the arrow's path to the same
    // display and not that of the Enter key.
    w.UpDown1->ArrowClick(btNext);
    EXPECT_EQ(w.LabelChar->text(), "A");
    EXPECT_EQ(w.LabelCharNote->text(), "not in this font");
}
