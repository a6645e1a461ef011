// The face on screen and on paper is the face in the picked file, with
// families really installed in a font directory of the test's own: each face
// of the test families (tests/support/make_face_fonts.py) draws its capital
// "A" with the glyph of another letter, so the glyph drawn tells the face.
#include "app/mainwindow.h"

#include "platform/printing/printer.h"
#include "platform/widgets/filectrls.h"
#include "report/report.h"
#include "report/previewwindow.h"
#include "controls/numedit.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Where the fixture put the families: home/fonts is installed (the test runs
// with XDG_DATA_HOME pointing at home), files/ holds the copies to pick.
QString faceFonts()
{
    return qEnvironmentVariable("ZELVAR_FACE_FONTS");
}

// fontconfig reads its font directories once: before any test's sandbox
// points XDG_DATA_HOME elsewhere.
class FontSetFirst : public ::testing::Environment
{
public:
    void SetUp() override { QFontDatabase::families(); }
};
const auto *const fontSetFirst = ::testing::AddGlobalTestEnvironment(new FontSetFirst);

// The letter whose glyph the font draws for "A"; '?' for none of them.
QChar drawnForA(const QFont &font)
{
    static const QRawFont dejavu(SystemFontFile(QStringLiteral("DejaVuSans.ttf")), 12);
    const QRawFont raw = QRawFont::fromFont(font);
    const quint32 glyph = raw.glyphIndexesForString(QStringLiteral("A")).value(0);
    for (char16_t c = u'B'; c <= u'Z'; ++c)
        if (dejavu.glyphIndexesForString(QString(QChar(c))).value(0) == glyph)
            return QChar(c);
    return QLatin1Char('?');
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// The fonts a PDF embeds, by their names without the subset tag.
QStringList pdfFonts(const QString &pdf)
{
    QStringList names;
    const QRegularExpression row(QStringLiteral("^(?:[A-Z]{6}\\+)?(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
    for (const QString &line : run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (m.hasMatch())
            names << m.captured(1);
    }
    return names;
}

class Faces : public MainWindowWithPreview
{
protected:
    void SetUp() override
    {
        MainWindowWithPreview::SetUp();
        if (faceFonts().isEmpty() || !QFileInfo::exists(faceFonts() + QStringLiteral("/files/coll.ttc")))
            GTEST_SKIP() << "the face fonts were not made (python3-fonttools missing?)";
        if (!QFontDatabase::families().contains(QStringLiteral("Zelvar Faces")))
            GTEST_SKIP() << "fontconfig does not list the test's installed families";
        files = faceFonts() + QStringLiteral("/files");
    }

    TFormZelvar &openInFiles()
    {
        auto &w = open();
        browse(files);
        return w;
    }

    // What the window shows of the face on display.
    struct Shown
    {
        QString family, style, installed;
        QChar sample, character;
        bool canInstall;
    };
    Shown shown(TFormZelvar &w)
    {
        return {w.LabelFontName->text(), w.LabelFontStyle->text(), w.LabelFontInstalled->text(),
                drawnForA(w.Memo1->font()), drawnForA(w.LabelChar->font()), w.SpeedButtonInstall->isEnabled()};
    }

    // Prints the sample sheet to a PDF file of the sandbox; its embedded fonts.
    QStringList printedFonts(const QString &name) { return pdfFonts(printToPdf(name)); }

    QString files;
};

void expectShown(const char *what, const auto &got, const QString &family, const QString &style, bool installed,
                 QChar letter)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(got.family, family);
    EXPECT_EQ(got.style, style);
    EXPECT_EQ(got.installed, installed ? "(already installed)" : "");
    EXPECT_EQ(got.canInstall, !installed);
    EXPECT_EQ(got.sample, letter);
    EXPECT_EQ(got.character, letter);
}

// Every file of a family, installed, partly installed or not, and an impostor
// of an installed face: the face drawn is the file's own, the style beside
// the family is its own, and "installed" is said of that face only. Clicked
// in one order, then stepped back through with the keyboard.
TEST_F(Faces, EachFileShowsItsOwnFaceInOneSessionAndBack)
{
    const struct
    {
        const char *file;
        const char *family;
        const char *style;
        bool installed;
        char letter;
    } rows[] = {
        {"faces-bold.ttf", "Zelvar Faces", "Bold", true, 'O'},
        {"faces-italic.ttf", "Zelvar Faces", "Italic", true, 'V'},
        {"faces-regular.ttf", "Zelvar Faces", "", true, 'X'},
        // Claims the installed Zelvar Faces Bold with glyphs of its own.
        {"impostor.ttf", "Zelvar Faces", "Bold", true, 'W'},
        {"loose-bold.ttf", "Zelvar Loose", "Bold", false, 'M'},
        {"loose-italic.ttf", "Zelvar Loose", "Italic", false, 'N'},
        {"loose-regular.ttf", "Zelvar Loose", "", false, 'K'},
        {"part-bold.ttf", "Zelvar Part", "Bold", false, 'F'},
        {"part-italic.ttf", "Zelvar Part", "Italic", true, 'G'},
        {"part-regular.ttf", "Zelvar Part", "", false, 'E'},
    };
    auto &w = openInFiles();
    // The character display shows "A".
    w.QvNumEditASCII->setText(QStringLiteral("65"));
    QTest::keyClick(w.QvNumEditASCII, Qt::Key_Return);
    ASSERT_EQ(w.LabelChar->text(), "A");
    for (const auto &row : rows) {
        clickFile(QLatin1String(row.file));
        expectShown(row.file, shown(w), QLatin1String(row.family), QLatin1String(row.style), row.installed,
                    QLatin1Char(row.letter));
    }
    // Back up through the list with the keyboard, as a user steps through a folder.
    w.FileListBox1->setFocus();
    for (int i = int(std::size(rows)) - 2; i >= 0; --i) {
        QTest::keyClick(w.FileListBox1, Qt::Key_Up);
        const auto &row = rows[i];
        ASSERT_EQ(w.ShownFile(), files + QLatin1Char('/') + QLatin1String(row.file));
        expectShown(row.file, shown(w), QLatin1String(row.family), QLatin1String(row.style), row.installed,
                    QLatin1Char(row.letter));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

// The installed list stays family by family; a family is shown by its
// regular face, as the font system gives it.
TEST_F(Faces, InstalledFamilyIsListedOnceAndShownByItsRegularFace)
{
    auto &w = openInFiles();
    clickFile(QStringLiteral("faces-bold.ttf")); // a file of the family shown before
    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    const auto items = w.ListBoxInstalledFonts->findItems(QStringLiteral("Zelvar Faces"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w.ListBoxInstalledFonts->setCurrentItem(items.first());
    EXPECT_EQ(w.LabelFontName->text(), "Zelvar Faces");
    EXPECT_EQ(w.LabelFontStyle->text(), "");
    EXPECT_EQ(drawnForA(w.Memo1->font()), QLatin1Char('X'));
}

// Bold and italic style the face on display, on screen and on paper: the
// file's own face made bold or slanted, never another file of its family.
TEST_F(Faces, StyleButtonsActOnThePickedFace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdffonts) are not installed";
    const struct
    {
        const char *file;
        QToolButton *TFormZelvar::*button;
        char letter;
        const char *embedded;
    } rows[] = {
        {"faces-regular.ttf", &TFormZelvar::SpeedButtonBold, 'X', "ZelvarFaces-Regular"},
        {"faces-regular.ttf", &TFormZelvar::SpeedButtonItalic, 'X', "ZelvarFaces-Regular"},
        {"faces-bold.ttf", &TFormZelvar::SpeedButtonItalic, 'O', "ZelvarFaces-Bold"},
        {"loose-regular.ttf", &TFormZelvar::SpeedButtonBold, 'K', "ZelvarLoose-Regular"},
    };
    auto &w = openInFiles();
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        clickFile(QLatin1String(row.file));
        QToolButton *button = w.*row.button;
        button->click();
        ASSERT_TRUE(button->isChecked());
        EXPECT_EQ(drawnForA(w.Memo1->font()), QLatin1Char(row.letter));
        EXPECT_EQ(printedFonts(QStringLiteral("styled%1.pdf").arg(n++)), QStringList{row.embedded});
        button->click();
    }
}

// The case of a family partly installed, as a user meets it: its italic is
// installed, the bold file is picked, shown, printed and installed.
TEST_F(Faces, PartlyInstalledFamilyShowsPrintsAndInstallsTheBoldFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdffonts) are not installed";
    auto &w = openInFiles();
    clickFile(QStringLiteral("part-bold.ttf"));
    expectShown("picked", shown(w), QStringLiteral("Zelvar Part"), QStringLiteral("Bold"), false, QLatin1Char('F'));

    EXPECT_EQ(printedFonts(QStringLiteral("part-bold.pdf")), QStringList{"ZelvarPart-Bold"});
    const QString text = run(QStringLiteral("pdftotext"), {sandbox.file(QStringLiteral("part-bold.pdf")), QStringLiteral("-")});
    // The title names the face (the face's "A" is its "F", which the PDF's text may read either way).
    EXPECT_TRUE(text.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral("\"Zelvar Part\" Bold"))) << text.toStdString();

    w.SpeedButtonInstall->click();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(infos, QStringList{"Font Zelvar Part\nsuccessfully installed!"});
    EXPECT_EQ(w.LabelFontInstalled->text(), "(already installed)");
    EXPECT_TRUE(QFileInfo::exists(w.FontsDir() + QStringLiteral("/part-bold.ttf")));
    EXPECT_EQ(w.ListBoxInstalledFonts->findItems(QStringLiteral("Zelvar Part"), Qt::MatchExactly).size(), 1);

    const struct { const char *file, *style; bool installed; char letter; } after[] = {
        {"part-regular.ttf", "", false, 'E'},
        {"part-bold.ttf", "Bold", true, 'F'},
        {"part-italic.ttf", "Italic", true, 'G'},
    };
    for (const auto &a : after) {
        clickFile(QLatin1String(a.file));
        expectShown(a.file, shown(w), QStringLiteral("Zelvar Part"), QLatin1String(a.style), a.installed,
                    QLatin1Char(a.letter));
    }
}

// The faces of a collection share a family; each is drawn as chosen.
TEST_F(Faces, CollectionFacesOfOneFamilyAreEachDrawn)
{
    auto &w = openInFiles();
    w.ComboBoxFileType->setCurrentIndex(1);
    w.ComboBoxFileTypeChange();
    clickFile(QStringLiteral("coll.ttc"));
    ASSERT_EQ(w.ComboBoxFace->count(), 2);
    const struct { int face; const char *style; char letter; } steps[] = {
        {0, "", 'H'}, {1, "Bold", 'Z'}, {0, "", 'H'}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.face);
        w.ComboBoxFace->setCurrentIndex(s.face);
        w.ComboBoxFaceChange();
        EXPECT_EQ(w.LabelFontName->text(), "Zelvar Coll");
        EXPECT_EQ(w.LabelFontStyle->text(), QLatin1String(s.style));
        EXPECT_EQ(drawnForA(w.Memo1->font()), QLatin1Char(s.letter));
    }
}

} // namespace
