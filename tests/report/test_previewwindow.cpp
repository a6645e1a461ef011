/*
 * Drives the report preview from inside its own modal run: navigation, zoom, scrolling keys, help
 * and printing, against virtual printers. A test records pages in a report, then RunPreview queues
 * a body, opens the preview and lets the body act on the global FormPreview before closing it.
 * Printing is judged by the documents that Printer() keeps, whose operations hold the recorded
 * pictures. The printer, the application and the window outlive a single test, so the fixture sets
 * up the printers afresh, clears the documents and removes the help handler.
 */
#include "reportprobe.h"

#include "dialogs/messagedialogs.h"
#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/widgets/screen.h"
#include "report/previewwindow.h"
#include "report/report.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The report is new for each test, but the preview window is not: CreateFormPreview keeps one that
// already exists.
class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Index 0 selects the 600 dpi A4 printer, on which the pixel numbers in the tests rest.
        // The printers are in place before the report is made, an order kept by the test that
        // swaps them.
        Printer().UseVirtualPrinters(ReportTestPrinters(), 0);
        Printer().ClearDocuments();
        CreateFormPreview();
        report = std::make_unique<TQvReport>();
    }
    void TearDown() override
    {
        report.reset();
        // Tests install handlers that refer to their local variables, so none may stay behind
        // after the test.
        Application().SetHelpHandler({});
    }

    // A run of n recorded pages, each with its number as text and a black
    // block over the whole printable area on page 1.
    void Record(int n)
    {
        // Pages count from 1, so the text "page 2" marks the second page; the printing test finds
        // its pages again by these texts.
        for (int i = 1; i <= n; ++i) {
            report->OpenRecordedPage();
            TCanvas *s = report->CurrentSurface();
            if (i == 1) {
                s->Brush().Style = bsSolid;
                s->Brush().Color = clBlack;
                s->FillRect(QRect(0, 0, Printer().PageWidth(), Printer().PageHeight()));
            }
            s->TextOut(300, 300, QStringLiteral("page %1").arg(i));
        }
        TQvReportTestAccess::SetPageNumber(*report, n);
    }

    // Opens the preview modally; body runs inside it, then the window closes.
    void RunPreview(const QString &caption, int helpContext, const std::function<void(TFormPreview &)> &body)
    {
        bool ran = false;
        // Preview does not return until the window closes, so the body has to be queued first; the
        // zero timer fires once the modal event loop runs. The captured references stay valid
        // because this function is still waiting in Preview.
        QTimer::singleShot(0, [&] {
            ran = true;
            // The window takes its final size before the checks.
            QCoreApplication::processEvents();
            body(*FormPreview);
            // Without this the modal run would not end. A failed ASSERT in the body returns from
            // the body alone, so the window is still closed; an exception leaving the body would
            // skip this line.
            FormPreview->QvBtnExitClick();
        });
        report->Preview(caption, helpContext);
        // Shows that the body really ran, since its checks would otherwise be skipped unnoticed.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(FormPreview->isVisible());
    }

    std::unique_ptr<TQvReport> report;
};

} // namespace

// The program does not make the window at start: the first preview does.
TEST_F(PreviewTest, FirstPreviewMakesTheWindowWhenThereIsNone)
{
    // Undoes the creation in SetUp, so that Preview has to make the window itself.
    FreeFormPreview();
    ASSERT_EQ(FormPreview, nullptr);
    Record(2);
    // Taken inside the run and checked after it, when the window is no longer visible.
    bool shownMaximised = false;
    RunPreview(QStringLiteral("first"), 0, [&](TFormPreview &p) {
        shownMaximised = p.isVisible() && (p.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(p.PaintBox1->cursor().shape(), Qt::BitmapCursor);
    });
    EXPECT_TRUE(shownMaximised);
    ASSERT_NE(FormPreview, nullptr);
    EXPECT_TRUE(Screen().HasCursor(crZoom));
}

TEST_F(PreviewTest, WindowIsMadeOnceWithTheZoomCursor)
{
    TFormPreview *form = FormPreview;
    ASSERT_NE(form, nullptr);
    // A second call must keep the existing window, so pointers to it stay valid.
    CreateFormPreview();
    EXPECT_EQ(FormPreview, form);
    EXPECT_EQ(form->parent(), nullptr);
    EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(Screen().HasCursor(crZoom));
    EXPECT_EQ(form->PaintBox1->cursor().shape(), Qt::BitmapCursor);
    struct Button { QToolButton *button; const char *caption; };
    const Button buttons[] = {
        {form->QvBtnFirst, "&First"}, {form->QvBtnPrevious, "&Previous"}, {form->QvBtnNext, "&Next"},
        {form->QvBtnLast, "&Last"}, {form->QvBtnZoom, "&Zoom"}, {form->QvBtnPrint1, "Page"},
        {form->QvBtnPrintAll, "All Pages"}, {form->QvBtnExit, "&Exit"}, {form->QvBtnHelp, "&Help"},
    };
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_FALSE(b.button->icon().isNull());
        EXPECT_EQ(b.button->size(), QSize(50, 40));
    }
}

TEST_F(PreviewTest, OnePageReportOpensWithNavigationDisabled)
{
    Record(1);
    RunPreview(QStringLiteral("Preview Output on Laser A4"), 0, [](TFormPreview &f) {
        EXPECT_EQ(f.windowTitle(), "Preview Output on Laser A4");
        EXPECT_FALSE(f.QvBtnFirst->isEnabled());
        EXPECT_FALSE(f.QvBtnPrevious->isEnabled());
        EXPECT_FALSE(f.QvBtnNext->isEnabled());
        EXPECT_FALSE(f.QvBtnLast->isEnabled());
        EXPECT_EQ(f.StatusPanelText(0), "Page 1 of 1");
        EXPECT_FALSE(f.QvBtnHelp->isVisible());
        EXPECT_EQ(f.CurrentPage(), 1);
        EXPECT_EQ(f.ZoomMode(), zmWholePage);
        // The paper at 600 dpi and the printing offset of the 4.23 mm edges.
        EXPECT_EQ(f.PagePixelWidth(), 4961);
        // 297 mm at 600 dots per inch is 297 / 25.4 * 600 = 7015.7, hence 7016; the width of 210
        // mm gives 4960.6, hence 4961.
        EXPECT_EQ(f.PagePixelHeight(), 7016);
        // 4.23 / 25.4 * 600 = 99.9, which becomes 100 pixels on both axes.
        EXPECT_EQ(f.PrintingOffset(), QPoint(100, 100));
    });
    // Record leaves its last page open; after the preview the recording has been closed.
    EXPECT_TRUE(report->RecordingIsClosed());
}

TEST_F(PreviewTest, NavigationFollowsThePages)
{
    Record(3);
    RunPreview(QStringLiteral("p"), 0, [this](TFormPreview &f) {
        f.QvBtnNextClick();
        EXPECT_EQ(f.CurrentPage(), 2);
        EXPECT_TRUE(f.QvBtnFirst->isEnabled());
        EXPECT_TRUE(f.QvBtnLast->isEnabled());
        EXPECT_EQ(f.StatusPanelText(0), "Page 2 of 3");
        f.QvBtnLastClick();
        EXPECT_EQ(f.CurrentPage(), 3);
        EXPECT_FALSE(f.QvBtnNext->isEnabled());
        f.QvBtnNextClick();                  // beyond the last page: nothing
        EXPECT_EQ(f.CurrentPage(), 3);
        f.QvBtnPreviousClick();
        EXPECT_EQ(f.CurrentPage(), 2);
        f.QvBtnFirstClick();
        EXPECT_EQ(f.CurrentPage(), 1);
        EXPECT_FALSE(f.QvBtnPrevious->isEnabled());
        // Page numbers start at 1, and asking for page 0 leaves the shown page as it is.
        report->ShowPage(0);
        EXPECT_EQ(f.CurrentPage(), 1);
    });
}

TEST_F(PreviewTest, PaperImageFramesThePrintableArea)
{
    Record(1);
    RunPreview(QStringLiteral("p"), 0, [](TFormPreview &f) {
        const QImage image = f.PaintBox1->grab().toImage();
        const double z = f.ZoomFactor();
        EXPECT_EQ(image.width(), int(f.PagePixelWidth() * z));
        // The unprintable edge is 100 printer pixels wide, scaled here to the size on screen.
        const int ox = int(100 * z), oy = int(100 * z);
        // The margin must be wide enough for pixel (1, 1) to lie between the frame at the paper's
        // edge and the black block, which begins at the printing offset.
        ASSERT_GT(ox, 2);
        EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black));
        EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::white));
        EXPECT_EQ(QColor(image.pixel(ox + 3, oy + 3)), QColor(Qt::black));
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(Qt::black));
        // Just right of the printable area: the block ends one margin width before the paper's
        // edge, so this pixel is blank paper.
        EXPECT_EQ(QColor(image.pixel(image.width() - ox + 1, image.height() / 2)), QColor(Qt::white));
    });
}

TEST_F(PreviewTest, ZoomButtonCyclesWholePageAndFill)
{
    Record(1);
    RunPreview(QStringLiteral("p"), 0, [](TFormPreview &f) {
        // These are the factors at which the page takes 95 percent of the box's width or of its
        // height. The smaller one shows the whole page; the larger one fills the box one way and
        // lets the page run over the other way.
        const double rx = f.ScrollBox1->width() * 0.95 / f.PagePixelWidth();
        const double ry = f.ScrollBox1->height() * 0.95 / f.PagePixelHeight();
        EXPECT_DOUBLE_EQ(f.ZoomFactor(), std::min(rx, ry));
        f.QvBtnZoomClick();
        EXPECT_EQ(f.ZoomMode(), zmFill);
        EXPECT_DOUBLE_EQ(f.ZoomFactor(), std::max(rx, ry));
        f.QvBtnZoomClick();
        EXPECT_EQ(f.ZoomMode(), zmWholePage);
        EXPECT_DOUBLE_EQ(f.ZoomFactor(), std::min(rx, ry));
        f.PaintBox1MouseUp(Qt::MiddleButton, 5, 5);
        EXPECT_EQ(f.ZoomMode(), zmFree);
        // From free zoom the button goes to the whole page and not to fill.
        f.QvBtnZoomClick();
        EXPECT_EQ(f.ZoomMode(), zmWholePage);
    });
}

TEST_F(PreviewTest, ClickZoomsAndKeepsTheSpotInTheMiddle)
{
    Record(1);
    RunPreview(QStringLiteral("p"), 0, [](TFormPreview &f) {
        const double before = f.ZoomFactor();
        const int x = f.PaintBox1->width() / 2, y = f.PaintBox1->height() / 2;
        // Dividing by the factor turns the clicked spot into a point on the page, which can be
        // found again after the zoom has changed.
        const double pageX = x / before, pageY = y / before;
        f.PaintBox1MouseUp(Qt::LeftButton, x, y);
        EXPECT_EQ(f.ZoomMode(), zmFree);
        // One left click multiplies the factor by 1.5.
        EXPECT_DOUBLE_EQ(f.ZoomFactor(), before * 1.5);
        EXPECT_EQ(f.PaintBox1->width(), int(f.PagePixelWidth() * f.ZoomFactor()));
        // Where the clicked page point is now, in the view.
        const QPoint inView = f.PaintBox1->mapTo(f.ScrollBox1->viewport(),
                                                 QPoint(int(pageX * f.ZoomFactor()), int(pageY * f.ZoomFactor())));
        const QSize view = f.ScrollBox1->viewport()->size();
        // The spot can only be moved to the middle in a direction that has room to scroll, so each
        // axis is checked only if its bar has a range.
        if (f.ScrollBox1->horizontalScrollBar()->maximum() > 0)
            EXPECT_NEAR(inView.x(), view.width() / 2, 25);
        if (f.ScrollBox1->verticalScrollBar()->maximum() > 0)
            EXPECT_NEAR(inView.y(), view.height() / 2, 25);

        // A middle click only switches to free zoom.
        const double zoomed = f.ZoomFactor();
        f.PaintBox1MouseUp(Qt::MiddleButton, x, y);
        EXPECT_DOUBLE_EQ(f.ZoomFactor(), zoomed);

        // Zooming in stops once the factor has reached 1.5.
        for (int i = 0; i < 40 && f.ZoomFactor() < 1.5; ++i)
            f.PaintBox1MouseUp(Qt::LeftButton, 5, 5);
        const double largest = f.ZoomFactor();
        EXPECT_GE(largest, 1.5);
        // The last step starts below 1.5 and multiplies by 1.5, so the result stays below 2.25;
        // from 1.4, for example, it reaches 2.1. The limit is tested before the step and does not
        // cut the result to 1.5.
        EXPECT_LT(largest, 2.25);
        // The factor has reached 1.5 by now, so another left click must leave it alone.
        f.PaintBox1MouseUp(Qt::LeftButton, 5, 5);
        EXPECT_DOUBLE_EQ(f.ZoomFactor(), largest);

        // Zooming out stops at 0.03 or below.
        for (int i = 0; i < 40 && f.ZoomFactor() > 0.03; ++i)
            f.PaintBox1MouseUp(Qt::RightButton, 5, 5);
        const double smallest = f.ZoomFactor();
        EXPECT_LE(smallest, 0.03);
        f.QvBtnZoomClick();
        f.QvBtnZoomClick();                       // whole page again, then free by the click below
        const double whole = f.ZoomFactor();
        (void)whole;
        f.PaintBox1MouseUp(Qt::MiddleButton, 1, 1);
        EXPECT_EQ(f.ZoomMode(), zmFree);
    });
}

TEST_F(PreviewTest, RightClickAtTheSmallestFactorDoesNothingElse)
{
    Record(1);
    RunPreview(QStringLiteral("p"), 0, [](TFormPreview &f) {
        // The count of 40 only keeps the loop finite should the factor stop shrinking before it
        // reaches 0.03.
        for (int i = 0; i < 40 && f.ZoomFactor() > 0.03; ++i)
            f.PaintBox1MouseUp(Qt::RightButton, 1, 1);
        const double z = f.ZoomFactor();
        const QSize size = f.PaintBox1->size();
        // At the limit, a further right click must leave the factor, the size of the picture and
        // the free mode as they are.
        f.PaintBox1MouseUp(Qt::RightButton, 1, 1);
        EXPECT_DOUBLE_EQ(f.ZoomFactor(), z);
        EXPECT_EQ(f.PaintBox1->size(), size);
        EXPECT_EQ(f.ZoomMode(), zmFree);
    });
}

TEST_F(PreviewTest, PageDownScrollsMostOfTheView)
{
    Record(1);
    RunPreview(QStringLiteral("p"), 0, [](TFormPreview &f) {
        f.QvBtnZoomClick();                       // fill: the page scrolls
        QCoreApplication::processEvents();        // the scroll bars show
        QScrollBar *v = f.ScrollBox1->verticalScrollBar();
        QScrollBar *h = f.ScrollBox1->horizontalScrollBar();
        if (!v->isVisible()) {
            ADD_FAILURE() << "no vertical scroll bar in the filled view";
            return;
        }
        v->setValue(0);
        // Only the release is sent, and the scrolling is expected from it alone.
        QTest::keyRelease(&f, Qt::Key_PageDown);
        // A page step is 95 percent of the box height, cut off at the end of the bar: a height of
        // 1000 gives 950 if the bar reaches that far. Up then takes off a line step of 8.
        EXPECT_EQ(v->value(), std::min(v->maximum(), int(f.ScrollBox1->height() * 0.95)));
        QTest::keyRelease(&f, Qt::Key_Up);
        EXPECT_EQ(v->value(), std::min(v->maximum(), int(f.ScrollBox1->height() * 0.95)) - 8);
        QTest::keyRelease(&f, Qt::Key_PageUp);
        // The page step back is longer than the distance left, and the bar holds the value at its
        // minimum 0.
        EXPECT_EQ(v->value(), 0);
        QTest::keyRelease(&f, Qt::Key_Down);
        EXPECT_EQ(v->value(), 8);
        // Without a horizontal scroll bar the horizontal keys do nothing.
        if (!h->isVisible()) {
            QTest::keyRelease(&f, Qt::Key_End);
            EXPECT_EQ(h->value(), 0);
        }
        // Zoomed in far enough, both bars show; End and Home move by most
        // of a view width, Right and Left by a line step.
        for (int i = 0; i < 3; ++i)
            f.PaintBox1MouseUp(Qt::LeftButton, 5, 5);
        // Lets the layout take in the new picture size, so that the visibility checked next is up
        // to date.
        QCoreApplication::processEvents();
        if (!h->isVisible()) {
            ADD_FAILURE() << "no horizontal scroll bar after zooming in";
            return;
        }
        h->setValue(0);
        // The horizontal page step uses the same 95 percent, taken from the width of the box.
        const int pageH = int(f.ScrollBox1->width() * 0.95);
        QTest::keyRelease(&f, Qt::Key_End);
        EXPECT_EQ(h->value(), std::min(h->maximum(), pageH));
        QTest::keyRelease(&f, Qt::Key_Home);
        EXPECT_EQ(h->value(), 0);
        QTest::keyRelease(&f, Qt::Key_Right);
        EXPECT_EQ(h->value(), 8);
        QTest::keyRelease(&f, Qt::Key_Left);
        EXPECT_EQ(h->value(), 0);
    });
}

TEST_F(PreviewTest, HelpButtonOnlyWithAHelpContext)
{
    Record(1);
    // Starts at a value that neither preview uses as its context, so a handler that was not called
    // is noticed.
    int shown = -1;
    Application().SetHelpHandler([&shown](const QString &, int context) { shown = context; });
    RunPreview(QStringLiteral("p"), 15, [](TFormPreview &f) {
        EXPECT_TRUE(f.QvBtnHelp->isVisible());
        f.QvBtnHelp->click();
    });
    EXPECT_EQ(shown, 15);
    // The same window is opened again without a context and must hide the button that the run
    // before had shown.
    RunPreview(QStringLiteral("p"), 0, [](TFormPreview &f) { EXPECT_FALSE(f.QvBtnHelp->isVisible()); });
}

TEST_F(PreviewTest, F1OpensTheHelpAtTheWindowsTopic)
{
    Record(1);
    // Context 15 must call the handler exactly once, and context 0 not at all, although F1 is
    // pressed in both runs.
    const struct { int context; QList<int> shown; } cases[] = {{15, {15}}, {0, {}}};
    for (const auto &c : cases) {
        QList<int> shown;
        // Installed anew in each pass, because the handler refers to the list of that pass.
        Application().SetHelpHandler([&shown](const QString &, int context) { shown << context; });
        RunPreview(QStringLiteral("p"), c.context, [](TFormPreview &f) {
            f.activateWindow();
            QTest::keyClick(&f, Qt::Key_F1);
        });
        EXPECT_EQ(shown, c.shown) << "help context " << c.context;
    }
}

TEST_F(PreviewTest, AllPagesPrintsEachPageOnItsOwnSheet)
{
    Record(3);
    std::vector<QString> progress;
    RunPreview(QStringLiteral("p"), 0, [this, &progress](TFormPreview &f) {
        // The sink both keeps the messages and shows them in the second status panel, so their
        // sequence and the panel's final text can be checked separately.
        report->SetStatusSink([&progress, &f](const QString &s) {
            progress.push_back(s);
            f.SetStatusPanelText(1, s);
        });
        f.QvBtnPrintAllClick();
        // The panel is empty after the printing although the collected messages hold no empty
        // text, so it is not cleared through the sink.
        EXPECT_EQ(f.StatusPanelText(1), "");
        f.QvBtnNextClick();
        // Prints only the page on view, here page 2. This makes the fourth message and the second
        // document.
        f.QvBtnPrint1Click();
    });
    EXPECT_EQ(progress, (std::vector<QString>{"Printing Page 1 of 3", "Printing Page 2 of 3",
                                              "Printing Page 3 of 3", "Printing Page 2 of 3"}));
    ASSERT_EQ(Printer().Documents().size(), 2u);
    const TPrintedDocument &all = Printer().Documents()[0];
    ASSERT_EQ(all.Pages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A printed page consists of a single operation that draws the whole recorded page as a
        // picture; the text inside the picture tells which page it was.
        ASSERT_EQ(all.Pages[size_t(i)]->Operations().size(), 1u);
        const TMetaOp &op = all.Pages[size_t(i)]->Operations()[0];
        ASSERT_TRUE(op.picture);
        EXPECT_EQ(op.picture->Texts(), QStringList{QStringLiteral("page %1").arg(i + 1)});
    }
    const TPrintedDocument &one = Printer().Documents()[1];
    ASSERT_EQ(one.Pages.size(), 1u);
    EXPECT_EQ(one.Pages[0]->Operations()[0].picture->Texts(), QStringList{"page 2"});
}

TEST_F(PreviewTest, PrintingErrorAbortsTheDocument)
{
    QList<TVirtualPrinter> printers = ReportTestPrinters();
    printers[0].RefuseNewPage = true;
    Printer().UseVirtualPrinters(printers, 0);
    // A new report is made after the printers have been swapped, in the same order as in SetUp.
    report = std::make_unique<TQvReport>();
    Record(2);
    RunPreview(QStringLiteral("p"), 0, [](TFormPreview &f) {
        // The exception must be caught inside the body, or it would pass through the event loop
        // and skip the closing of the window.
        EXPECT_THROW(f.QvBtnPrintAllClick(), EPrinter);
        EXPECT_FALSE(Printer().Printing());
        // The message of the page that failed stays on the panel, whereas a complete run leaves it
        // empty.
        EXPECT_EQ(f.StatusPanelText(1), "Printing Page 1 of 2");
    });
    // The aborted document still counts among the printer's documents and is marked as such.
    ASSERT_EQ(Printer().Documents().size(), 1u);
    EXPECT_TRUE(Printer().Documents()[0].Aborted);
}

TEST_F(PreviewTest, ReportWithoutPagesShowsAnEmptyArea)
{
    // With no page recorded, the preview must leave the page panel alone, and this text shows
    // whether it did.
    FormPreview->SetStatusPanelText(0, QStringLiteral("before"));
    RunPreview(QStringLiteral("direct"), 0, [](TFormPreview &f) {
        EXPECT_EQ(f.StatusPanelText(0), "before");
        const QImage image = f.PaintBox1->grab().toImage();
        // With a page, this corner would be the black frame of the paper.
        EXPECT_NE(QColor(image.pixel(0, 0)), QColor(Qt::black));
        // Zooming by button and by click must also get through without a page to scale; no result
        // is checked.
        f.QvBtnZoomClick();
        f.PaintBox1MouseUp(Qt::LeftButton, 3, 3);
    });
}
