// The compare window as the user fills it from the main window (Ctrl+K while
// stepping through a folder, the installed families too) and prints it.
#include "app/mainwindow.h"

#include "compare/comparesheet.h"
#include "compare/comparewindow.h"
#include "platform/printing/glyphdrawing.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printer.h"
#include "report/previewwindow.h"
#include "report/report.h"
#include "support/enginefonts.h"
#include "support/fonttestdata.h"
#include "support/mainwindowfixture.h"
#include "support/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using CompareFromMainWindow = MainWindowWithPreview;

// Runs pdftotext with "-" as its output, so the text comes back on standard output and no second
// file is left behind. If the tool can't be started or takes longer than 30 seconds,
// waitForFinished is false and the result is an empty string, which the contains() checks of the
// caller then report as failures.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Ligatures of the label font ("fl" in a file name) read as their letters.
    return p.waitForFinished(30000)
               ? QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC)
               : QString();
}

TEST_F(CompareFromMainWindow, CtrlKAddsTheShownFontsAndThePrintNamesEveryFile)
{
    // Both copies come from one source font, so they differ by path and by the name passed in. The
    // returned paths are what the list entries and the printed text are compared with further
    // down.
    const QString a = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/a.ttf"),
                                   QStringLiteral("Zelvar Cmp A"));
    const QString b = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/b.ttf"),
                                   QStringLiteral("Zelvar Cmp B"));
    if (a.isEmpty() || b.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    browse(fontDir);
    // The window is made on first use: browsing alone must not create it, and the first Ctrl+K
    // below must.
    EXPECT_EQ(w.CompareWindowIfMade(), nullptr);
    for (const char *name : {"a.ttf", "b.ttf"}) {
        clickFile(QLatin1String(name));
        QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
    }
    TFormCompare *compare = w.CompareWindowIfMade();
    ASSERT_NE(compare, nullptr);
    EXPECT_TRUE(compare->isVisible());
    // The message is read after the loop, so it is the one for b.ttf, the second font added.
    EXPECT_TRUE(w.StatusBar1->currentMessage().contains("added to compare (2 of 8)"))
        << w.StatusBar1->currentMessage().toStdString();
    ASSERT_EQ(compare->Fonts().Count(), 2);
    EXPECT_EQ(compare->Fonts().Fonts()[0].file, a);
    EXPECT_EQ(compare->Fonts().Fonts()[1].file, b);
    // The same font again is refused, said in the status line.
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
    // b.ttf is still the file shown, so it is the duplicate. The list stays at two, which is why
    // the installed family lands at index 2 below.
    EXPECT_TRUE(w.StatusBar1->currentMessage().contains("is compared already"));
    // An installed family, from the menu entry.
    w.CheckBoxSelect->click();
    // An exact match keeps longer names that contain this one, such as DejaVu Sans Mono, out of
    // the result.
    const auto items = w.ListBoxInstalledFonts->findItems(QStringLiteral("DejaVu Sans"), Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty());
    w.ListBoxInstalledFonts->setCurrentItem(items.first());
    w.findChild<QAction *>(QStringLiteral("ActionAddToCompare"))->trigger();
    ASSERT_EQ(compare->Fonts().Count(), 3);
    EXPECT_TRUE(compare->Fonts().Fonts()[2].installedFamily);
    EXPECT_EQ(compare->Fonts().Fonts()[2].family, "DejaVu Sans");

    // Overlay only for two.
    EXPECT_FALSE(compare->CheckOverlay->isEnabled());
    // Row 2 is the installed family. Removing it leaves the two files, which makes the overlay
    // available again and is what the printed sheet is checked against.
    compare->ListFonts->setCurrentRow(2);
    compare->ButtonRemove->click();
    EXPECT_TRUE(compare->CheckOverlay->isEnabled());
    compare->CheckOverlay->setChecked(true);
    // Grabbing renders the view at once, so the overlay painting runs here without waiting for a
    // paint event.
    compare->View->grab();

    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils (pdftotext) are not installed";
    TPrinter::instance().UseSystemPrinters();
    // indexOf gives -1 when the PDF printer is not in the list, hence the check before the index
    // is used.
    const int pdf = int(TPrinter::instance().Printers().indexOf(TPrinter::PdfPrinterName()));
    ASSERT_GE(pdf, 0);
    const QString out = sandbox.file("compare.pdf");
    TPrinter::instance().SetPdfOutputFile(out);
    w.Report()->SetPrinterIndex(pdf);
    bool seen = false;
    // The timer must be queued before the click: it fires once an event loop runs, which happens
    // while the click is still showing the preview. A failed assertion inside the lambda leaves
    // only the lambda, so seen stays false and the check after the click reports it as well.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(FormPreview, nullptr);
        seen = true;
        FormPreview->QvBtnPrintAllClick();
        FormPreview->QvBtnExitClick();
    });
    compare->ButtonPrint->click();
    EXPECT_TRUE(seen);
    // The printer is one shared instance, so the path set for this test is cleared again before
    // other tests print.
    TPrinter::instance().SetPdfOutputFile(QString());
    const QString text = pdfText(out);
    EXPECT_TRUE(text.contains("Compare: 2 fonts")) << text.toStdString();
    EXPECT_TRUE(text.contains(a)) << text.toStdString();
    EXPECT_TRUE(text.contains(b)) << text.toStdString();
    EXPECT_TRUE(text.contains("Differences")) << text.toStdString();
    EXPECT_TRUE(errors.isEmpty() && exceptions.isEmpty()) << errors.join('|').toStdString();
}

TEST_F(CompareFromMainWindow, ABrokenFontShowsItsErrorInItsBlock)
{
    const QString a = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("fonts-src/a.ttf"),
                                   QStringLiteral("Zelvar Cmp A"));
    if (a.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    auto &w = open();
    w.findChild<QAction *>(QStringLiteral("ActionCompareWindow"))->trigger();
    TFormCompare *compare = w.CompareWindowIfMade();
    ASSERT_NE(compare, nullptr);
    compare->AddFile(a);
    // The first 300 bytes still begin like a font file, but the glyph data is cut off. The entry
    // is kept in the list and marked broken, so the count is two.
    compare->AddFile(sandbox.write("fonts-src/cut.ttf", ReadTestFile(a).left(300)));
    ASSERT_EQ(compare->Fonts().Count(), 2);
    EXPECT_FALSE(compare->Fonts().Fonts()[0].Broken());
    EXPECT_TRUE(compare->Fonts().Fonts()[1].Broken());
    EXPECT_FALSE(compare->Fonts().Fonts()[1].error.isEmpty());
    compare->View->grab(); // draws without a fault
    TQvReport &r = *w.Report();
    r.BeginDoc();
    // The sheet gets the window's own font list and drawer, broken entry included, and must still
    // record a page.
    PrintCompareSheet(r, compare->Fonts().Fonts(), compare->Drawer(), QStringLiteral("Hamburg"), 20);
    r.EndDoc();
    EXPECT_GE(r.RecordedPageCount(), 1);
}

// The printed comparison draws what the window draws: each font from its own
// file with the choices made for all, taken only by the fonts that have them,
// and records with each font the choice as it took it.
TEST_F(CompareFromMainWindow, ThePrintedSheetDrawsEachFontsOwnGlyphsWithTheChoices)
{
    const QString features = EngineFont(QStringLiteral("features.ttf"));
    const QString variable = EngineFont(QStringLiteral("variable.ttf"));
    if (features.isEmpty() || variable.isEmpty())
        GTEST_SKIP() << "fontTools is missing: the engine fonts cannot be made";
    auto &w = open();
    w.findChild<QAction *>(QStringLiteral("ActionCompareWindow"))->trigger();
    TFormCompare *compare = w.CompareWindowIfMade();
    ASSERT_NE(compare, nullptr);
    compare->AddFile(features);
    compare->AddFile(variable);
    // Small capitals on, for every font that has them.
    QListWidgetItem *smcp = nullptr;
    // The item is found by the tag stored in its user data, not by its visible text. One font
    // having the feature is enough for it to be listed.
    for (int i = 0; i < compare->ListFeatures->count(); ++i)
        if (compare->ListFeatures->item(i)->data(Qt::UserRole).toString() == QLatin1String("smcp"))
            smcp = compare->ListFeatures->item(i);
    ASSERT_NE(smcp, nullptr);
    smcp->setCheckState(Qt::Checked);

    TQvReport &r = *w.Report();
    r.BeginDoc();
    PrintCompareSheet(r, compare->Fonts().Fonts(), compare->Drawer(), QStringLiteral("a"), 20);
    r.EndDoc();
    r.CloseRecordedPage(); // as the preview does
    ASSERT_GE(r.RecordedPageCount(), 1);
    // One inner list for each recorded glyph drawing, in the order drawn. With the sample "a" each
    // font gives one glyph, so features.ttf, added first, gives {7} and variable.ttf gives {2}.
    QList<QList<quint32>> glyphs;
    QStringList texts;
    for (const TMetaOp &op : r.RecordedPage(1)->Operations()) {
        if (op.kind == TMetaOp::Glyphs && op.glyphs)
            glyphs << op.glyphs->GlyphIds();
        else if (op.kind == TMetaOp::Text)
            texts << op.text;
    }
    // features.ttf: a is glyph 2, its small capital 7; variable.ttf: a is 2.
    EXPECT_EQ(glyphs, (QList<QList<quint32>>{{7}, {2}}));
    // Exactly one text may name the feature: variable.ttf keeps its plain glyph 2, so the choice
    // must not be recorded with it.
    EXPECT_TRUE(texts.filter(QStringLiteral("smcp on")).size() == 1) << texts.join('|').toStdString();
}

} // namespace
