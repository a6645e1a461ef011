// The main window shows the font file the user picked, and only it: the
// family name the font system knows it by, the installed state decided on
// every name of the family, only the font's own glyphs on screen and paper,
// and installation of exactly the file on screen.
#include "app/mainwindow.h"

#include "fontres/fontloader.h"
#include "platform/fonts/fontfacade.h"
#include "platform/fonts/fontresources.h"
#include "platform/printing/printer.h"
#include "platform/widgets/filectrls.h"
#include "report/report.h"
#include "report/previewwindow.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using MainWindow = MainWindowFixture;

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty()
           && !QStandardPaths::findExecutable("pdffonts").isEmpty();
}

// The font names pdffonts lists for a PDF file, one per font (empty for a
// font without a PostScript name).
QStringList pdfFontNames(const QString &pdf)
{
    QStringList names;
    const QRegularExpression row(QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    for (const QString &l : run("pdffonts", {pdf}).split('\n')) {
        if (row.match(l).hasMatch())
            names << (l.startsWith(QLatin1Char(' ')) ? QString() : l.section(QLatin1Char(' '), 0, 0));
    }
    return names;
}

// The non-empty lines pdftotext reads from a PDF file, trimmed.
QStringList pdfLines(const QString &pdf)
{
    QStringList found;
    for (const QString &l : run("pdftotext", {"-layout", pdf, "-"}).split('\n'))
        if (!l.trimmed().isEmpty())
            found << l.trimmed();
    return found;
}

// A font installed in the system for the length of one test: the file sits
// in the user's font directory, and the font system lists its family. The
// font system reads its directories once at start, so the file is made
// known to it and to the family list here, as a new start would.
class InstalledFont
{
public:
    explicit InstalledFont(const QString &path)
        : id_(QFontDatabase::addApplicationFont(path))
    {
        const TFontFileFacts facts = ReadFontFileFacts(path);
        family_ = facts.family;
        SetFontFamilySource([family = family_] {
            QList<TFontFamilyReport> families = SystemFontFamilies();
            families.append({family, FontTypeTrueType});
            return families;
        });
    }
    ~InstalledFont()
    {
        SetFontFamilySource({});
        if (id_ >= 0)
            QFontDatabase::removeApplicationFont(id_);
    }
    InstalledFont(const InstalledFont &) = delete;
    InstalledFont &operator=(const InstalledFont &) = delete;
    bool ok() const { return id_ >= 0 && !family_.isEmpty(); }

private:
    int id_;
    QString family_;
};

class FontWindow : public MainWindowWithPreview
{
protected:
    void TearDown() override
    {
        MainWindowWithPreview::TearDown();
        SetFontFamilySource({});
    }
};

const QString FortyCharacters = QStringLiteral("Zelvar Family Of Exactly Forty Letters X");

} // namespace

// Each kind of name a font may carry: the label names the family the font
// system registers the file under, in a form fit to show; the installed state
// is decided on every name of the family, with long names cut alike on both
// sides; and the sample and the character display really use the font.
TEST_F(FontWindow, TheShownFamilyIsTheOneTheFontSystemUses)
{
    ASSERT_EQ(FortyCharacters.size(), 40);
    const struct
    {
        const char *name;
        QString file;
        QList<TNameRecord> records;
        bool installed;     // a copy of the font is installed in the system
        QString label;      // the family shown
    } rows[] = {
        {"no family name", "nameless.ttf", {WindowsName(2, "Regular")}, false, "nameless"},
        {"Mac Roman name", "macroman.ttf",
         {MacRomanName(1, QByteArray("Caf\x8e Zelvar")), MacRomanName(2, "Regular")}, false,
         QStringLiteral("Caf\u00e9 Zelvar")},
        {"control characters", "control.ttf",
         {WindowsName(1, QStringLiteral("Zel\u0001var\tCtl")), WindowsName(2, "Regular")}, false,
         "Zel var Ctl"},
        {"WWS family, installed", "wws.ttf",
         {WindowsName(1, "Zelvar Fam"), WindowsName(2, "Regular"), WindowsName(16, "Zelvar Typo"),
          WindowsName(21, "Zelvar Wws")},
         true, "Zelvar Wws"},
        {"40-character family", "forty.ttf", {WindowsName(1, FortyCharacters), WindowsName(2, "Regular")}, false,
         FortyCharacters.left(33)},
        {"40-character family, installed", "forty.ttf",
         {WindowsName(1, FortyCharacters), WindowsName(2, "Regular")}, true, FortyCharacters.left(33)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        errors.clear();
        infos.clear();
        const QString file =
            CopyFontWithNames(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/") + row.file, row.records);
        if (file.isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed";
        std::unique_ptr<InstalledFont> installed;
        if (row.installed) {
            // Installed under the same file name, then selected from its copy.
            const QString copy = sandbox.file(QStringLiteral("data/fonts/") + row.file);
            QDir().mkpath(QFileInfo(copy).path());
            ASSERT_TRUE(QFile::copy(file, copy));
            installed = std::make_unique<InstalledFont>(copy);
            ASSERT_TRUE(installed->ok());
        }

        auto &w = open();
        browse(fontDir);
        clickFile(row.file);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
        EXPECT_EQ(w.LabelFontName->text(), row.label);
        EXPECT_EQ(w.LabelFontInstalled->text(), row.installed ? "(already installed)" : "");
        EXPECT_EQ(w.SpeedButtonInstall->isEnabled(), !row.installed);
        // Drawn by the family private to the file's registration, installed or not.
        EXPECT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(file));
        EXPECT_EQ(QFontInfo(w.LabelChar->font()).family(), RegisteredFaceFamily(file));

        if (!row.installed) {
            // Installing records the family under the name shown.
            w.SpeedButtonInstall->click();
            EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
            EXPECT_EQ(infos, QStringList{QStringLiteral("Font %1\nsuccessfully installed!").arg(row.label)});
            EXPECT_EQ(w.ListBoxInstalledFonts->findItems(row.label, Qt::MatchExactly).size(), 1);
            EXPECT_TRUE(QFileInfo::exists(w.FontsDir() + QLatin1Char('/') + row.file));
        }
        form.reset();
        installed.reset();
        QFile::remove(file);
        QDir(sandbox.file(QStringLiteral("data/fonts"))).removeRecursively();
        QDir().mkpath(sandbox.file(QStringLiteral("data/fonts")));
    }
}

// The sheet's title names the family as shown, never an empty name, and the
// sheet is printed in the font alone.
TEST_F(FontWindow, PrintedTitleNamesTheShownFamily)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils (pdftotext, pdffonts) are not installed";
    const struct
    {
        const char *name;
        QString file;
        QList<TNameRecord> records;
        QString title;
    } rows[] = {
        {"no family name", "nameless.ttf", {WindowsName(2, "Regular")}, "Test print TrueType Font \"nameless\""},
        {"control characters", "control.ttf",
         {WindowsName(1, QStringLiteral("Zel\u0001var\tCtl")), WindowsName(2, "Regular")},
         "Test print TrueType Font \"Zel var Ctl\""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file =
            CopyFontWithNames(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/") + row.file, row.records);
        if (file.isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed";
        auto &w = open();
        browse(fontDir);
        clickFile(row.file);
        w.Memo1->setPlainText(QStringLiteral("sample"));
        const QString pdf = printToPdf(QStringLiteral("%1.pdf").arg(row.file));
        const QStringList lines = pdfLines(pdf);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), row.title);
        EXPECT_EQ(pdfFontNames(pdf).size(), 1) << run("pdffonts", {pdf}).toStdString();
        form.reset();
        QFile::remove(file);
    }
}

// Text the font lacks is drawn as the font's own missing-glyph box, on
// screen and on paper; no other font fills in.
TEST_F(FontWindow, CharactersTheFontLacksAreNotTakenFromOtherFonts)
{
    const QString file = CopyFontInto(sandbox, QStringLiteral("LiberationSans-Regular.ttf"),
                                      QStringLiteral("fonts-src/lacking.ttf"), QStringLiteral("Zelvar Lacking"));
    if (file.isEmpty())
        GTEST_SKIP() << "Liberation Sans is not installed";
    const QChar missing(0x0628); // ARABIC LETTER BEH
    if (QFontDatabase::families(QFontDatabase::Arabic).isEmpty())
        GTEST_SKIP() << "no installed font has Arabic letters to fill in with";
    ASSERT_FALSE(QRawFont(file, 12).supportsCharacter(missing));

    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("lacking.ttf"));
    ASSERT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(file));
    w.Memo1->clear();
    w.Memo1->setFocus();
    for (const QChar c : QStringLiteral("A") + missing + QStringLiteral("B"))
        QTest::sendKeyEvent(QTest::Click, w.Memo1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    ASSERT_EQ(w.Memo1->toPlainText(), QStringLiteral("A") + missing + QStringLiteral("B"));

    // The text laid out in the sample's font, as the sample lays it out.
    QTextLayout layout(w.Memo1->toPlainText(), w.Memo1->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    bool missingBox = false;
    for (const QGlyphRun &glyphs : layout.glyphRuns()) {
        families << glyphs.rawFont().familyName();
        missingBox = missingBox || glyphs.glyphIndexes().contains(0);
    }
    families.removeDuplicates();
    EXPECT_EQ(families, QStringList{RegisteredFaceFamily(file)});
    EXPECT_TRUE(missingBox) << "the font's own box for the missing letter";
    EXPECT_EQ(QFontInfo(w.LabelChar->font()).family(), RegisteredFaceFamily(file));
    EXPECT_TRUE(w.LabelChar->font().styleStrategy() & QFont::NoFontMerging);

    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils (pdffonts) are not installed";
    const QString pdf = printToPdf(QStringLiteral("lacking.pdf"));
    const QStringList fonts = pdfFontNames(pdf);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString &f : fonts)
        EXPECT_TRUE(f.contains("ZelvarLacking")) << f.toStdString();
}

// Install copies the file the sample shows, whatever the file list's
// keyboard cursor points at: Tab into the list of another folder makes its
// first row current without selecting it.
TEST_F(FontWindow, InstallCopiesTheFileOnScreenNotTheListCursor)
{
    const QString one = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/one.ttf"),
                                     QStringLiteral("Zelvar One"));
    const QString two = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/other/two.ttf"),
                                     QStringLiteral("Zelvar Two"));
    if (one.isEmpty() || two.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("one.ttf"));
    ASSERT_EQ(w.LabelFontName->text(), "Zelvar One");

    // Another folder, opened from the directory list with the keyboard.
    w.DirectoryListBox1->setFocus();
    const auto other = w.DirectoryListBox1->findItems(QStringLiteral("other"), Qt::MatchEndsWith);
    ASSERT_EQ(other.size(), 1);
    w.DirectoryListBox1->setCurrentItem(other.first());
    QTest::keyClick(w.DirectoryListBox1, Qt::Key_Return);
    ASSERT_EQ(w.FileListBox1->Directory(), fontDir + QStringLiteral("/other"));
    // Tab passes the file type choice above the list, then enters the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.ComboBoxFileType);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.FileListBox1);
    ASSERT_EQ(w.FileListBox1->currentRow(), 0) << "the keyboard cursor is on the first row";
    EXPECT_EQ(w.FileListBox1->ItemIndex(), -1);
    EXPECT_TRUE(w.FileListBox1->FileName().isEmpty());
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar One");

    ASSERT_TRUE(w.SpeedButtonInstall->isEnabled());
    QTest::mouseClick(w.SpeedButtonInstall, Qt::LeftButton);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(infos, QStringList{"Font Zelvar One\nsuccessfully installed!"});
    EXPECT_TRUE(QFileInfo::exists(w.FontsDir() + QStringLiteral("/one.ttf")));
    EXPECT_FALSE(QFileInfo::exists(w.FontsDir() + QStringLiteral("/two.ttf")));
    EXPECT_EQ(w.ListBoxInstalledFonts->findItems(QStringLiteral("Zelvar One"), Qt::MatchExactly).size(), 1);
    EXPECT_TRUE(w.ListBoxInstalledFonts->findItems(QStringLiteral("Zelvar Two"), Qt::MatchExactly).isEmpty());

    // Selecting with the keyboard then loads the entry the cursor selects.
    QTest::keyClick(w.FileListBox1, Qt::Key_Space);
    EXPECT_EQ(w.FileListBox1->ItemIndex(), 0);
    EXPECT_EQ(w.FileListBox1->FileName(), two);
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Two");
}

// After the source is switched away and back, the file shown before shows
// again on one click; a further click on the file shown does nothing.
TEST_F(FontWindow, ReselectingAFileAfterSwitchingSourcesShowsIt)
{
    const QString file = uninstalledFont(QStringLiteral("zt.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("zt.ttf"));
    clickFile(QStringLiteral("zt.ttf"));
    ASSERT_EQ(w.LabelFontName->text(), "Zelvar Test");

    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    ASSERT_TRUE(w.LabelFontName->text().isEmpty());

    clickFile(QStringLiteral("zt.ttf"));
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
    EXPECT_EQ(QFontInfo(w.Memo1->font()).family(), RegisteredFaceFamily(file));
    EXPECT_TRUE(w.SpeedButtonDrucken->isEnabled());
    EXPECT_TRUE(w.SpeedButtonInstall->isEnabled());

    // The file is shown: clicking it again does not load it again (a load
    // would now fail, the file being gone).
    ASSERT_TRUE(QFile::remove(file));
    clickFile(QStringLiteral("zt.ttf"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Test");
}

// The installed families are listed letter case blind, and the three lists
// have the rows of the original's list boxes at 96 dots per inch.
TEST_F(FontWindow, InstalledListOrderAndListRowHeights)
{
    SetFontFamilySource([] {
        return QList<TFontFamilyReport>{{"Zeta", 4}, {"alpha", 4}, {"Beta", 4}, {"beta", 4}, {"Alpha Two", 4}};
    });
    sandbox.write(QStringLiteral("fonts-src/a.ttf"), "x");
    sandbox.write(QStringLiteral("fonts-src/b.ttf"), "x");
    auto &w = open();
    QStringList items;
    for (int i = 0; i < w.ListBoxInstalledFonts->count(); ++i)
        items << w.ListBoxInstalledFonts->item(i)->text();
    EXPECT_EQ(items, (QStringList{"alpha", "Alpha Two", "Beta", "Zeta"}));

    browse(fontDir);
    const struct
    {
        const char *name;
        QListWidget *list;
        bool installedSource; // shown with the installed families
        int height;           // pixels at 96 dots per inch
    } rows[] = {
        {"directory list", w.DirectoryListBox1, false, 16},
        {"file list", w.FileListBox1, false, 13},
        {"installed list", w.ListBoxInstalledFonts, true, 13},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (w.CheckBoxSelect->isChecked() != row.installedSource)
            QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
        ASSERT_TRUE(row.list->isVisible());
        ASSERT_GE(row.list->count(), 2);
        const int expected = qRound(row.height * row.list->logicalDpiY() / 96.0);
        const QRect first = row.list->visualItemRect(row.list->item(0));
        EXPECT_EQ(first.height(), expected);
        EXPECT_EQ(row.list->visualItemRect(row.list->item(1)).top(), first.top() + expected);
    }
}
