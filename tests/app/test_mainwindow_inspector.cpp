// The inspector from the main window: its button and Ctrl+I open it on the
// font shown, and it follows the main window from file to file and to an
// installed family, with the main window's sample text.
#include "app/mainwindow.h"

#include "inspector/inspectorwindow.h"
#include "platform/printing/metafile.h"
#include "report/report.h"
#include "report/specimen.h"
#include "platform/fonts/fontfacade.h"
#include "platform/widgets/spinedit.h"
#include "util/inifile.h"
#include "util/winrestorer.h"
#include "support/enginefonts.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using InspectorFromMainWindow = MainWindowFixture;
using PrintingWithTheInspector = MainWindowWithPreview;

QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

// The dark stretches of one row of an image, at least minWidth pixels wide,
// from x on.
int DarkRuns(const QImage &image, int y, int x, int minWidth)
{
    int runs = 0, length = 0;
    for (; x <= image.width(); ++x) {
        const bool dark = x < image.width() && y >= 0 && y < image.height() && qGray(image.pixel(x, y)) < 128;
        if (dark) {
            ++length;
            continue;
        }
        runs += length >= minWidth;
        length = 0;
    }
    return runs;
}

QString InspectedFile(TFormZelvar &w)
{
    return w.Inspector() && w.Inspector()->Face() ? w.Inspector()->Face()->Path() : QString();
}

} // namespace

TEST_F(InspectorFromMainWindow, OpensByButtonOrKeyAndFollowsTheFontShown)
{
    ASSERT_FALSE(EngineFontsDir().isEmpty());
    for (const char *name : {"features.ttf", "variable.ttf"})
        ASSERT_TRUE(QFile::copy(EngineFont(QLatin1String(name)), fontDir + QLatin1Char('/') + QLatin1String(name)));
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("features.ttf"));
    EXPECT_EQ(w.Inspector(), nullptr); // made only when wanted

    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(w.Inspector(), nullptr);
    TFormInspector &inspector = *w.Inspector();
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/features.ttf"));
    EXPECT_EQ(inspector.EditSample->toPlainText(), w.Memo1->toPlainText());
    EXPECT_NE(inspector.FeatureItem(QStringLiteral("ss01")), nullptr);

    // Stepping through the folder: the inspector stays open and follows.
    clickFile(QStringLiteral("variable.ttf"));
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/variable.ttf"));
    EXPECT_EQ(inspector.SliderAxes.size(), 1);

    // The main window's sample text follows too.
    w.Memo1->setPlainText(QStringLiteral("fi"));
    EXPECT_EQ(inspector.EditSample->toPlainText(), QStringLiteral("fi"));

    // Closed, it does not follow; the button opens it again on the font shown.
    inspector.close();
    clickFile(QStringLiteral("features.ttf"));
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/variable.ttf"));
    QTest::mouseClick(w.SpeedButtonInspector, Qt::LeftButton);
    EXPECT_EQ(w.Inspector(), &inspector);
    EXPECT_TRUE(inspector.isVisible());
    EXPECT_EQ(InspectedFile(w), fontDir + QStringLiteral("/features.ttf"));
    EXPECT_EQ(w.SpeedButtonInspector->toolTip(), QStringLiteral("Inspector (Ctrl+I)"));

    // An installed family: the file fontconfig takes for its regular face.
    const QString dejavu = InstalledFamilyFile(QStringLiteral("DejaVu Sans"));
    if (dejavu.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    QTest::mouseClick(w.CheckBoxSelect, Qt::LeftButton);
    const auto items = w.ListBoxInstalledFonts->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    w.ListBoxInstalledFonts->setCurrentItem(items.first());
    w.ListBoxInstalledFontsClick();
    EXPECT_EQ(InspectedFile(w), dejavu);
    EXPECT_TRUE(inspector.LabelFont->text().startsWith(QStringLiteral("DejaVu Sans")));

    // The program ends with the main window, the inspector open or not.
    EXPECT_FALSE(inspector.testAttribute(Qt::WA_QuitOnClose));
}

// With the inspector open on the font shown, the printed sheet draws the
// glyphs the inspector's features choose, the very ones its tester shows,
// and names the settings; the PDF holds those glyphs (the fixture's glyphs
// are plain boxes: the ligature is one box where f and i are two).
TEST_F(PrintingWithTheInspector, SheetDrawsTheGlyphsTheTesterShows)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "poppler-utils (pdftoppm, pdftotext) are not installed";
    ASSERT_FALSE(EngineFontsDir().isEmpty());
    ASSERT_TRUE(QFile::copy(EngineFont(QStringLiteral("features.ttf")), fontDir + QStringLiteral("/features.ttf")));
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("features.ttf"));
    w.Memo1->setPlainText(QStringLiteral("fi fi"));
    w.SpinEditFontSize->SetValue(48);
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(w.Inspector(), nullptr);
    TFormInspector &inspector = *w.Inspector();
    inspector.SpinSize->setValue(72);
    const struct
    {
        const char *name;
        bool ligature;
        QList<quint32> glyphs; // f_i 6, space 1, f 4, i 5
        int boxes;
        QString note;
    } cases[] = {
        {"the ligature, as by default", true, {6, 1, 6}, 2,
         QStringLiteral("Features: the font's defaults · Language: automatic")},
        {"the ligature off", false, {4, 5, 1, 4, 5}, 4, QStringLiteral("Features: liga off · Language: automatic")},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidgetItem *liga = inspector.FeatureItem(QStringLiteral("liga"));
        ASSERT_NE(liga, nullptr);
        liga->setCheckState(c.ligature ? Qt::Checked : Qt::Unchecked);

        // The screen.
        ASSERT_GE(inspector.ViewSample->RowCount(), 1);
        const TShapedText &row = inspector.ViewSample->Row(0);
        EXPECT_EQ(row.GlyphIds(), c.glyphs);
        const QImage screen = inspector.ViewSample->grab().toImage();
        const int screenY = int(4 + row.Ascent() - 0.35 * row.PixelSize());
        EXPECT_EQ(DarkRuns(screen, screenY, 0, 4), c.boxes);

        // The sheet as recorded for the PDF.
        const QString pdf = printToPdf(QStringLiteral("sheet-%1.pdf").arg(++n));
        ASSERT_TRUE(QFileInfo::exists(pdf));
        const TMetafile *page = w.Report()->RecordedPage(1);
        ASSERT_NE(page, nullptr);
        const auto drawings = page->GlyphDrawings();
        ASSERT_EQ(drawings.size(), 1u);
        EXPECT_EQ(drawings[0]->GlyphIds(), c.glyphs);
        QPoint origin;
        for (const TMetaOp &op : page->Operations())
            if (op.kind == TMetaOp::Glyphs)
                origin = op.from;
        // The label font ligates "ff" of "off"; the text is the same.
        const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                                 .replace(QChar(0xFB00), QStringLiteral("ff"));
        EXPECT_TRUE(text.contains(c.note)) << text.toStdString();

        // The PDF drawn at 150 dots per inch: the row through the middle of
        // the boxes (700 of 1000 units high, 48 points an em).
        const TDeviceMetrics &ref = page->Reference();
        ASSERT_GT(ref.LogPixelsY, 0);
        const QString image = sandbox.file(QStringLiteral("sheet-%1").arg(n));
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), pdf, image});
        const QImage printed(image + QStringLiteral(".pgm"));
        ASSERT_FALSE(printed.isNull());
        const double scale = 150.0 / ref.LogPixelsY;
        const double em = 48 * ref.LogPixelsY / 72.0;
        const int y = int((ref.PhysicalOffsetY + origin.y() - 0.35 * em) * scale);
        const int x = int((ref.PhysicalOffsetX + origin.x()) * scale) - 2;
        EXPECT_EQ(DarkRuns(printed, y, x, 4), c.boxes);
    }

    // Closed, the inspector leaves the sheet as the main window draws it.
    inspector.close();
    printToPdf(QStringLiteral("closed.pdf"));
    const TMetafile *page = w.Report()->RecordedPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->GlyphDrawings().empty());
    EXPECT_TRUE(page->Texts().contains(QStringLiteral("fi fi")));
    for (const QString &text : page->Texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Features:"))) << text.toStdString();
}

// The inspector comes back where it was, from the main window's placement file.
TEST_F(InspectorFromMainWindow, PlacementIsKeptBetweenRuns)
{
    auto &w = open();
    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(w.Inspector(), nullptr);
    w.Inspector()->resize(700, 500);
    w.Inspector()->move(40, 30);
    closeAndDestroy();
    TIniFile ini(TWinRestorer::DefaultFileName());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TFormInspector"), QStringLiteral("Width"), 0), 700);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TFormInspector"), QStringLiteral("Height"), 0), 500);

    auto &again = open();
    QTest::keyClick(&again, Qt::Key_I, Qt::ControlModifier);
    ASSERT_NE(again.Inspector(), nullptr);
    EXPECT_EQ(again.Inspector()->size(), QSize(700, 500));
    EXPECT_EQ(again.Inspector()->pos(), QPoint(40, 30));
}

// The named instances sheet reads the file shown by itself: the inspector
// need not be open.
TEST_F(PrintingWithTheInspector, NamedInstancesSheetWithoutTheInspector)
{
    ASSERT_FALSE(EngineFontsDir().isEmpty());
    ASSERT_TRUE(QFile::copy(EngineFont(QStringLiteral("variable.ttf")), fontDir + QStringLiteral("/variable.ttf")));
    auto &w = open();
    browse(fontDir);
    clickFile(QStringLiteral("variable.ttf"));
    w.Memo1->setPlainText(QStringLiteral("a a"));
    w.SetSheetKind(skNamedInstances);
    printToPdf(QStringLiteral("instances.pdf"));
    EXPECT_EQ(w.Inspector(), nullptr);
    const TMetafile *page = w.Report()->RecordedPage(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Texts().mid(1), (QStringList{"Thin", "Black"}));
    const auto drawings = page->GlyphDrawings();
    ASSERT_EQ(drawings.size(), 2u);
    for (const auto &d : drawings)
        EXPECT_EQ(d->Text(), QStringLiteral("a a"));
}
