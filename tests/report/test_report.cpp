/*
 * Checks a TQvReport from construction to printed output: margins, units, fonts, printer changes,
 * recorded pages and the text of a real PDF. The printer is one shared object behind Printer(), so
 * a test installs its printer list first, builds the report on it, and puts the usual list back if
 * it chose another. Pages are opened with OpenRecordedPage, drawn on through CurrentSurface and
 * closed; PrintPage then plays one into a printer document between BeginDoc and EndDoc. Messages
 * go to a hook that answers at once, and tests that care about them read what it collected.
 */
#include "reportprobe.h"

#include "dialogs/messagedialogs.h"
#include "platform/system/errors.h"
#include "report/report.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A message caught by the hook, kept with its kind so that a test can tell an error from other
// messages.
struct Message { QString text; TMessageKind kind; };

class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The printers must be in place before the report is built, because its constructor throws
        // when it finds none. The second argument is the index of the default printer; -1 would
        // mean that there is no default.
        Printer().UseVirtualPrinters(ReportTestPrinters(), 0);
        // Documents pile up in the shared printer, and tests count them, so each test starts from
        // none.
        Printer().ClearDocuments();
        // The hook holds a pointer to this fixture, which is why TearDown has to take it out
        // again.
        SetMessageHook([this](const QString &msg, TMessageKind kind) {
            messages.push_back({msg, kind});
            return int(mrOk);
        });
        report = std::make_unique<TQvReport>();
    }
    void TearDown() override
    {
        // The report goes before the hook does, so a message raised during its destruction would
        // still be collected and not shown.
        report.reset();
        SetMessageHook({});
    }

    std::vector<Message> messages;
    std::unique_ptr<TQvReport> report;
};

} // namespace

TEST_F(ReportTest, StartsWithItsInitialSettings)
{
    EXPECT_FALSE(report->Aborted());
    EXPECT_FALSE(report->Printing());
    EXPECT_EQ(report->Header(), ">{Printed %DATE %TIME}");
    EXPECT_EQ(report->Footer(), "<{Program %EXENAME %EXETIME}^{Page %PAGE}");
    EXPECT_TRUE(report->HeaderLines().isEmpty());
    EXPECT_TRUE(report->TableHeaderLines().isEmpty());
    EXPECT_TRUE(report->TableFormatLines().isEmpty());
    EXPECT_TRUE(report->TableFormat().isEmpty());
    EXPECT_TRUE(report->PreviewEnabled());
    EXPECT_EQ(report->MeasureUnit(), puMM);
    EXPECT_EQ(report->LineSpacing(), lsSingle);
    EXPECT_EQ(report->TableSeparator(), QChar(124));
    EXPECT_EQ(report->Layout(), 63);
    EXPECT_EQ(report->LineNumber(), 0);
    EXPECT_EQ(report->PageNumber(), 0);
    EXPECT_EQ(report->PrinterIndex(), 0);
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 15.0);
    EXPECT_DOUBLE_EQ(report->MarginRight(), 15.0);
    EXPECT_DOUBLE_EQ(report->MarginTop(), 15.0);
    EXPECT_DOUBLE_EQ(report->MarginBottom(), 15.0);
    const TFont &f = report->Font();
    EXPECT_EQ(f.Name(), "Courier New");
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Style(), 0u);
    // The body starts at the margins, counted from the printable area:
    // 15 mm at 600 dpi is 354 pixels, less the 100-pixel edge.
    EXPECT_EQ(report->CurrentXPx(), 254);
    EXPECT_EQ(report->CurrentYPx(), 254);
    EXPECT_EQ(report->MarginLeftPxValue(), 254);
    EXPECT_TRUE(report->RecordingIsClosed());
    EXPECT_EQ(report->RecordedPageCount(), 0);
    EXPECT_GT(report->LineHeightPx(), 0);
    EXPECT_TRUE(messages.empty());
}

// A margin smaller than the printer's unprintable edge is raised to that edge, so 0 mm and 2 mm
// both end at the same value.
TEST_F(ReportTest, MarginBelowTheUnprintableEdgeBecomesTheEdge)
{
    // The edge is 4.23 mm (100 pixels at 600 dpi, 4.2333 mm back again).
    report->SetMarginLeft(0);
    report->SetMarginTop(2);
    // The getter rounds to one decimal: 100 / 600 * 25.4 = 4.2333 reads as 4.2. MarginPhysX and
    // MarginPhysY below give the edge unrounded.
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 4.2);
    EXPECT_DOUBLE_EQ(report->MarginTop(), 4.2);
    // Pixel margins count from the printable area, so a margin equal to the edge is 100 - 100 = 0.
    EXPECT_EQ(report->MarginLeftPxValue(), 0);
    EXPECT_EQ(report->MarginTopPxValue(), 0);
    EXPECT_NEAR(report->MarginPhysX(), 4.2333, 1e-4);
    EXPECT_NEAR(report->MarginPhysY(), 4.2333, 1e-4);
    // The right and bottom margins subtract the left and top edges as well.
    report->SetMarginRight(10);
    // 10 mm at 600 dpi is 236.2, rounded to 236 pixels, which leaves 136 after the edge.
    EXPECT_EQ(report->MarginRightPxValue(), 236 - 100);
}

// Margins stay stored in millimetres whatever the unit, and conversion and rounding happen on
// reading. In inches 15 mm is 0.5906, read as 0.6, and 210 mm is 8.27, read as 8.3.
TEST_F(ReportTest, MeasureUnitChangesOnlyTheUnitOfReading)
{
    report->SetMeasureUnit(puInch);
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 0.6);
    EXPECT_DOUBLE_EQ(report->PaperWidth(), 8.3);
    EXPECT_DOUBLE_EQ(report->PaperHeight(), 11.7);
    report->SetMeasureUnit(puMM);
    // Had the rounded reading been stored, 0.6 inch would come back as 15.24 mm, read as 15.2.
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 15.0);
    EXPECT_DOUBLE_EQ(report->PaperWidth(), 210.0);
    EXPECT_DOUBLE_EQ(report->PaperHeight(), 297.0);
}

TEST_F(ReportTest, ConversionsFollowTheUnitAndRoundHalvesToEven)
{
    struct Case { const char *name; int n; double x; double expected; };
    // Ties tell the rounding rule apart: 2.5 goes down to 2 and 3.5 up to 4, where rounding halves
    // away from zero would give 3 and 4. 0.25 is exact in binary, so it is a true tie at one
    // decimal.
    const Case rounding[] = {
        {"2.5 to 2", 0, 2.5, 2.0},
        {"3.5 to 4", 0, 3.5, 4.0},
        {"-2.5 to -2", 0, -2.5, -2.0},
        {"0.25 to 0.2", 1, 0.25, 0.2},
        {"0.5906 to 0.6", 1, 15 / 25.4, 0.6},
        {"two decimals", 2, 1.234, 1.23},
    };
    for (const Case &c : rounding) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(TQvReport::RoundDecimals(c.n, c.x), c.expected);
    }
    // 25.4 mm is one inch, and so 600 pixels at this printer's resolution.
    EXPECT_EQ(report->UnitsToPixelsX(25.4), 600);
    EXPECT_DOUBLE_EQ(report->PixelsToUnitsY(600), 25.4);
    EXPECT_DOUBLE_EQ(report->UnitsToMillimetres(3), 3);
    report->SetMeasureUnit(puInch);
    EXPECT_EQ(report->UnitsToPixelsY(0.5), 300);
    EXPECT_DOUBLE_EQ(report->PixelsToUnitsX(300), 0.5);
    EXPECT_DOUBLE_EQ(report->UnitsToMillimetres(2), 50.8);
    EXPECT_DOUBLE_EQ(report->MillimetresToUnits(50.8), 2);
    // 0.5 / 600 inch: exactly half a pixel, which goes to the even neighbour.
    EXPECT_EQ(report->UnitsToPixelsX(2.5 / 600), 2);
}

// An index past the end is not an error but falls back to the default printer. Printer 1 is chosen
// first so that the fall back to 0 is a visible change.
TEST_F(ReportTest, PrinterIndexPastTheListSelectsTheDefault)
{
    report->SetPrinterIndex(1);
    EXPECT_EQ(report->PrinterIndex(), 1);
    EXPECT_EQ(Printer().PrinterName(), "Wide edges Letter");
    // The list's size is one more than its last index, the smallest value that is out of range at
    // the top.
    report->SetPrinterIndex(int(report->Printers().size()));
    EXPECT_EQ(report->PrinterIndex(), 0);
    EXPECT_EQ(Printer().PrinterName(), "Laser A4");
}

// A negative index such as -2 is refused with an exception, and the refusal must come before
// anything is altered. The margin of 17 mm differs from the initial 15, so a reset would show.
TEST_F(ReportTest, RefusedPrinterIndexLeavesTheReportAsItWas)
{
    report->SetMarginLeft(17);
    EXPECT_THROW(report->SetPrinterIndex(-2), EPrinter);
    EXPECT_EQ(report->PrinterIndex(), 0);
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 17.0);
    // 17 mm at 600 dpi is 401.6, rounded to 402 pixels, less the 100-pixel edge.
    EXPECT_EQ(report->MarginLeftPxValue(), 402 - 100);
}

// Changing the printer recomputes pixels for the new resolution and raises margins below the new
// edges: left goes from 15 to 20 mm, while top, at 25 mm, already clears the edge and stays.
TEST_F(ReportTest, PrinterChangeTakesTheNewResolutionAndKeepsRaisedMargins)
{
    report->SetMarginTop(25);
    report->SetPrinterIndex(1);                  // 20 mm edges at 300 dpi
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 20.0);
    EXPECT_DOUBLE_EQ(report->MarginTop(), 25.0);
    // 25 mm at 300 dpi is 295 pixels and the 20 mm edge is 236, which leaves 59.
    EXPECT_EQ(report->MarginTopPxValue(), 295 - 236);
    EXPECT_EQ(report->UnitsToPixelsX(25.4), 300);
    EXPECT_EQ(Printer().Canvas().Font().Name(), "Courier New");
    EXPECT_EQ(Printer().Canvas().Font().PixelsPerInch(), 300);
    report->SetPrinterIndex(0);                  // back to the 4.23 mm edges
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 20.0);
    EXPECT_DOUBLE_EQ(report->MarginRight(), 20.0);
    EXPECT_DOUBLE_EQ(report->MarginTop(), 25.0);
    // The raised 20 mm margin is now measured on the first printer again: 472 pixels at 600 dpi
    // less its 100-pixel edge.
    EXPECT_EQ(report->MarginLeftPxValue(), 472 - 100);
}

// Turning the paper swaps its width and height but not the margins: each keeps its side and is
// rewritten with one decimal.
TEST_F(ReportTest, OrientationRewritesTheMarginsRoundedAndTurnsThePaper)
{
    report->SetMarginLeft(12.34);
    report->SetMarginRight(17.06);
    report->SetMarginTop(20.25);
    report->SetMarginBottom(9.99);
    EXPECT_DOUBLE_EQ(report->PaperWidth(), 210.0);
    EXPECT_DOUBLE_EQ(report->PaperHeight(), 297.0);
    report->SetOrientation(poLandscape);
    EXPECT_EQ(report->Orientation(), poLandscape);
    EXPECT_DOUBLE_EQ(report->PaperWidth(), 297.0);
    EXPECT_DOUBLE_EQ(report->PaperHeight(), 210.0);
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 12.3);
    EXPECT_DOUBLE_EQ(report->MarginRight(), 17.1);
    // 20.25 is a tie at one decimal, 202.5 tenths, and goes to the even 202, hence 20.2 and not
    // 20.3.
    EXPECT_DOUBLE_EQ(report->MarginTop(), 20.2);
    EXPECT_DOUBLE_EQ(report->MarginBottom(), 10.0);
    // The stored millimetres are now the rounded values.
    EXPECT_EQ(report->MarginLeftPxValue(), report->UnitsToPixelsX(12.3) - 100);
    EXPECT_EQ(report->TextAreaWidth(), Printer().PageWidth() - report->MarginLeftPxValue() -
                                           report->MarginRightPxValue());
    report->SetOrientation(poPortrait);
    EXPECT_DOUBLE_EQ(report->PaperWidth(), 210.0);
}

// Font() returns a reference to the report's one font object and, as it is called, copies that
// font to the current surface. Changes made through a reference kept from earlier therefore reach
// the surface only at the next call.
TEST_F(ReportTest, FontReadHandsChangesToTheSurface)
{
    TFont &first = report->Font();
    TFont &second = report->Font();
    EXPECT_EQ(&first, &second);
    TCanvas *surface = report->CurrentSurface();
    ASSERT_EQ(surface, &Printer().Canvas());
    const int before = report->LineHeightPx();
    first.SetSize(20);
    first.SetStyle(fsBold);
    // The font object already has 20 points here, but nothing has handed it on, so the surface and
    // the line height measured from it are still the old ones.
    EXPECT_EQ(surface->Font().Size(), 10);
    EXPECT_EQ(report->LineHeightPx(), before);
    // Called for its effect alone: this hands size and style to the surface.
    report->Font();
    EXPECT_EQ(surface->Font().Size(), 20);
    EXPECT_EQ(surface->Font().Style(), TFontStyles(fsBold));
    // The surface keeps its own resolution: 20 points at 600 dpi.
    EXPECT_EQ(surface->Font().Height(), 167);
    EXPECT_GT(report->LineHeightPx(), before);

    TFont other;
    other.SetName(QStringLiteral("DejaVu Sans"));
    other.SetSize(8);
    report->SetFont(other);
    EXPECT_EQ(report->Font().Name(), "DejaVu Sans");
    EXPECT_EQ(surface->Font().Size(), 8);
    EXPECT_EQ(surface->Font().PixelsPerInch(), 600);
    // The report's own font keeps 96 pixels per inch; the copy on the surface is the one that
    // follows the printer.
    EXPECT_EQ(report->Font().PixelsPerInch(), 96);
}

// The line height is the height of an X times the spacing factor, cut to a whole pixel. A canvas
// that reports a fixed height of 13 makes the results independent of installed fonts.
TEST_F(ReportTest, LineHeightForScalesTheHeightOfX)
{
    FixedMetricsCanvas canvas(13);
    TQvReportTestAccess::SetSurface(*report, &canvas);
    struct Case { const char *name; TLineSpacing spacing; int expected; };
    // An odd height exposes the cut: half of 13 is 6.5 and gives 6, and 1.5 times 13 is 19.5 and
    // gives 19, where rounding to even would give 20.
    const Case cases[] = {
        {"half", lsHalf, 6},
        {"single", lsSingle, 13},
        {"one and a half", lsSingleAndHalf, 19},
        {"double", lsDouble, 26},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report->LineHeightFor(c.spacing), c.expected);
        report->SetLineSpacing(c.spacing);
        EXPECT_EQ(report->LineHeightPx(), c.expected);
    }
    EXPECT_EQ(report->MeasureText(QStringLiteral("abc")), QSize(30, 13));
    // The report outlives the local canvas, so its surface must point back at the printer before
    // the canvas goes out of scope.
    TQvReportTestAccess::SetSurface(*report, &Printer().Canvas());
}

// The setter takes a copy, so appending to the caller's list afterwards leaves the report at two
// lines. The getter gives access to the report's own list, so appending through it does count.
TEST_F(ReportTest, StringListsAreCopiedOnAssignment)
{
    QStringList lines{QStringLiteral("a|b"), QStringLiteral("c|d")};
    report->SetTableHeaderLines(lines);
    lines << QStringLiteral("e");
    EXPECT_EQ(report->TableHeaderLines().size(), 2);
    report->TableHeaderLines() << QStringLiteral("f");
    EXPECT_EQ(report->TableHeaderLines().size(), 3);
}

// The report passes title and copies on to the shared printer, so setting them here changes
// Printer() itself.
TEST_F(ReportTest, TitleAndCopiesAreThePrintersOwn)
{
    report->SetTitle(QStringLiteral("Sample sheet"));
    EXPECT_EQ(Printer().Title(), "Sample sheet");
    report->SetCopies(3);
    EXPECT_EQ(Printer().Copies(), 3);
    EXPECT_EQ(report->Copies(), 3);
}

namespace {

// Closes the next modal dialog from the event loop: picks the list entry
// and confirms, or cancels.
void CloseNextListDialog(int pick, bool confirm)
{
    // Must be called before the dialog opens: a modal dialog blocks its caller, and the zero timer
    // fires once the dialog's event loop runs. The values are captured by copy because this
    // function has returned by then. With no modal dialog up, nothing happens.
    QTimer::singleShot(0, [pick, confirm] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The entry is picked even when the dialog is to be cancelled, so that a cancel has a
        // changed choice to discard.
        if (auto *combo = dialog->findChild<QComboBox *>())
            combo->setCurrentIndex(pick);
        if (confirm)
            dialog->done(mrOk);
        else
            dialog->done(mrCancel);
    });
}

} // namespace

// Cancelling leaves printer and margins alone although another entry was picked; confirming
// switches the printer with the same effects as SetPrinterIndex.
TEST_F(ReportTest, SelectPrinterChangesOnlyOnConfirmation)
{
    report->SetMarginLeft(10);
    CloseNextListDialog(1, false);
    EXPECT_FALSE(report->SelectPrinter(QStringLiteral("select printer"), QStringLiteral("available printers:")));
    EXPECT_EQ(report->PrinterIndex(), 0);
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 10.0);

    CloseNextListDialog(1, true);
    if (!report->SelectPrinter(QStringLiteral("select printer"), QStringLiteral("available printers:")))
        GTEST_SKIP() << "the list selection dialog is not available in this build";
    // A full printer change: the 20 mm edge raises the margin.
    EXPECT_EQ(report->PrinterIndex(), 1);
    // The margin was 10 mm, below the 20 mm edge of the second printer.
    EXPECT_DOUBLE_EQ(report->MarginLeft(), 20.0);
}

// A report given an owner belongs to it as a QObject child, so the test deletes the owner and not
// the report.
TEST_F(ReportTest, OwnerFreesTheReport)
{
    auto *owner = new QObject;
    auto *owned = new TQvReport(owner);
    bool gone = false;
    // The flag lives on this stack frame, which outlasts the report, so the lambda may write to it
    // during destruction.
    QObject::connect(owned, &QObject::destroyed, [&gone] { gone = true; });
    owned->OpenRecordedPage();
    owned->OpenRecordedPage();
    EXPECT_EQ(owned->RecordedPageCount(), 2);
    // Freed with the owner, the open page with the others.
    delete owner;
    EXPECT_TRUE(gone);
}

// An empty printer list and a list that cannot be obtained must end alike. The constructor throws,
// Create returns null, and neither leaves a half-built child with the owner.
TEST(ReportCreation, NoPrinterShowsTheErrorAndYieldsNoReport)
{
    struct Case { const char *name; bool listFails; };
    const Case cases[] = {{"empty list", false}, {"list unobtainable", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Printer().UseVirtualPrinters({});
        Printer().SetPrinterListFails(c.listFails);
        std::vector<Message> messages;
        SetMessageHook([&messages](const QString &msg, TMessageKind kind) {
            messages.push_back({msg, kind});
            return int(mrOk);
        });
        QObject owner;
        EXPECT_THROW(TQvReport r(&owner), EPrinter);
        EXPECT_TRUE(owner.children().isEmpty());
        EXPECT_EQ(TQvReport::Create(&owner), nullptr);
        EXPECT_TRUE(owner.children().isEmpty());
        // Two attempts give two messages in all. The test stops here on any other number, because
        // the next checks index into the list.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, "No printer installed!");
        EXPECT_EQ(messages[0].kind, mkError);
        // The hook refers to a vector local to this round of the loop, so it is removed before the
        // round ends.
        SetMessageHook({});
        Printer().SetPrinterListFails(false);
    }
    Printer().UseVirtualPrinters(ReportTestPrinters(), 0);
}

// With printers installed but no default among them, the exception comes without a message box,
// unlike the case of no printers at all.
TEST(ReportCreation, NoDefaultPrinterFailsWithThePrinterError)
{
    Printer().UseVirtualPrinters(ReportTestPrinters(), -1);
    std::vector<Message> messages;
    SetMessageHook([&messages](const QString &msg, TMessageKind kind) {
        messages.push_back({msg, kind});
        return int(mrOk);
    });
    EXPECT_THROW(TQvReport r, EPrinter);
    EXPECT_TRUE(messages.empty());
    SetMessageHook({});
    Printer().UseVirtualPrinters(ReportTestPrinters(), 0);
}

// --- Recorded pages -----------------------------------------------------------

TEST_F(ReportTest, RecordedPageHasTheReportFontAndTheFrameOfThePrintableArea)
{
    // Sets the size after the report was built, so the page opened next has to pick it up from the
    // report's font.
    report->Font().SetSize(12);
    report->OpenRecordedPage();
    TCanvas *surface = report->CurrentSurface();
    ASSERT_NE(surface, &Printer().Canvas());
    EXPECT_EQ(surface->Font().Name(), "Courier New");
    EXPECT_EQ(surface->Font().Size(), 12);
    EXPECT_EQ(surface->Font().PixelsPerInch(), 600);
    EXPECT_EQ(surface->Brush().Style, bsClear);
    EXPECT_EQ(report->LineHeightPx(), surface->TextHeight(QStringLiteral("X")));
    surface->TextOut(254, 254, QStringLiteral("first line"));
    surface->Pen().Width = 4;
    surface->MoveTo(254, 400);
    surface->LineTo(1000, 400);
    report->CloseRecordedPage();
    EXPECT_TRUE(report->RecordingIsClosed());
    EXPECT_EQ(report->CurrentSurface(), &Printer().Canvas());

    const TMetafile *page = report->RecordedPage(1);
    ASSERT_NE(page, nullptr);
    // HORZSIZE and VERTSIZE are whole millimetres; the recorded frame is in hundredths of a
    // millimetre, hence the factor of 100.
    EXPECT_EQ(page->MMWidth(), Printer().GetDeviceCaps(HORZSIZE) * 100);
    EXPECT_EQ(page->MMHeight(), Printer().GetDeviceCaps(VERTSIZE) * 100);
    EXPECT_EQ(page->FramePixels(), QSize(Printer().PageWidth(), Printer().PageHeight()));
    // Text and line are the operations recorded. The pen width and MoveTo add none of their own;
    // they show up in the pen and start point that the line carries.
    ASSERT_EQ(page->Operations().size(), 2u);
    const TMetaOp &text = page->Operations()[0];
    EXPECT_EQ(text.kind, TMetaOp::Text);
    EXPECT_EQ(text.text, "first line");
    EXPECT_EQ(text.from, QPoint(254, 254));
    EXPECT_EQ(text.font.Size(), 12);
    // 12 points at 600 dpi: 12 * 600 / 72 = 100 pixels.
    EXPECT_EQ(text.font.Height(), 100);
    EXPECT_EQ(text.brush.Style, bsClear);
    const TMetaOp &line = page->Operations()[1];
    EXPECT_EQ(line.kind, TMetaOp::Line);
    EXPECT_EQ(line.pen.Width, 4);
    EXPECT_EQ(line.to, QPoint(1000, 400));
}

// Opening a page closes the one before it, so three openings leave two finished pages and one
// open. PrintPage closes the open page before it prints.
TEST_F(ReportTest, ThreeOpenedPagesLeaveThreePagesTheLastClosedByPrintPage)
{
    std::vector<QString> status;
    report->SetStatusSink([&status](const QString &s) { status.push_back(s); });
    for (int i = 1; i <= 3; ++i) {
        report->OpenRecordedPage();
        report->CurrentSurface()->TextOut(0, 0, QStringLiteral("page %1").arg(i));
    }
    // The pages are opened directly and not by a run, so the page number is set by hand.
    TQvReportTestAccess::SetPageNumber(*report, 3);
    EXPECT_EQ(report->RecordedPageCount(), 3);
    EXPECT_FALSE(report->RecordingIsClosed());
    EXPECT_EQ(report->RecordedPage(2)->Texts(), QStringList{"page 2"});
    // The open page already has its place in the list, but its drawing arrives there when the page
    // is closed.
    EXPECT_TRUE(report->RecordedPage(3)->Texts().isEmpty());

    // Outside the recorded pages nothing happens, not even the status text.
    report->PrintPage(0);
    report->PrintPage(4);
    EXPECT_FALSE(report->RecordingIsClosed());
    EXPECT_TRUE(status.empty());

    Printer().BeginDoc();
    report->PrintPage(3);
    Printer().EndDoc();
    EXPECT_TRUE(report->RecordingIsClosed());
    EXPECT_EQ(report->RecordedPage(3)->Texts(), QStringList{"page 3"});
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "Printing Page 3 of 3");
}

// PrintPage puts the recorded page on the printer as one picture that fills the printable area,
// and leaves the recording in place for another print.
TEST_F(ReportTest, PrintPageStretchesThePageOverThePrintableArea)
{
    for (int i = 1; i <= 5; ++i) {
        report->OpenRecordedPage();
        report->CurrentSurface()->TextOut(254, 254, QStringLiteral("page %1").arg(i));
    }
    report->CloseRecordedPage();
    TQvReportTestAccess::SetPageNumber(*report, 5);
    QString status;
    report->SetStatusSink([&status](const QString &s) { status = s; });

    // Printed after the run has ended, and again later: the pages stay.
    for (int round = 0; round < 2; ++round) {
        Printer().BeginDoc();
        report->PrintPage(2);
        Printer().EndDoc();
    }
    EXPECT_EQ(status, "Printing Page 2 of 5");
    ASSERT_EQ(Printer().Documents().size(), 2u);
    const TPrintedDocument &doc = Printer().Documents().back();
    // Each round opened a document of its own, and one PrintPage call fills one page of it without
    // starting another.
    ASSERT_EQ(doc.Pages.size(), 1u);
    ASSERT_EQ(doc.Pages[0]->Operations().size(), 1u);
    const TMetaOp &op = doc.Pages[0]->Operations()[0];
    EXPECT_EQ(op.kind, TMetaOp::Picture);
    EXPECT_EQ(op.rect, QRect(0, 0, Printer().PageWidth(), Printer().PageHeight()));
    ASSERT_TRUE(op.picture);
    EXPECT_EQ(op.picture->Texts(), QStringList{"page 2"});
}

// Clearing while the second page is still open must drop that page too and return the report to
// the closed state. The next page opened is number 1 again.
TEST_F(ReportTest, ClearPagesFreesTheRun)
{
    report->OpenRecordedPage();
    report->OpenRecordedPage();
    report->ClearPages();
    EXPECT_EQ(report->RecordedPageCount(), 0);
    EXPECT_TRUE(report->RecordingIsClosed());
    report->OpenRecordedPage();
    report->CurrentSurface()->TextOut(0, 0, QStringLiteral("new run"));
    report->CloseRecordedPage();
    EXPECT_EQ(report->RecordedPageCount(), 1);
    EXPECT_EQ(report->RecordedPage(1)->Texts(), QStringList{"new run"});
    EXPECT_EQ(report->RecordedPage(2), nullptr);
}

// --- Printing to the PDF printer --------------------------------------------------

namespace {

// Full path of a program on the search path, or an empty string if there is none, which the PDF
// test uses to decide whether to skip.
QString FindTool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace

// Follows a recorded page through the PDF printer into a file, then reads text and positions back
// with pdftotext to show that margins count from the paper's edge.
TEST(ReportPdf, RecordedPagePrintsAtItsPlace)
{
    if (FindTool(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TestSandbox sandbox;
    Printer().UseSystemPrinters();
    SetMessageHook([](const QString &, TMessageKind) { return int(mrOk); });
    auto report = std::make_unique<TQvReport>();
    // indexOf gives -1 when the PDF printer is not in the list, and the assertion stops before
    // that becomes a printer index.
    const int pdf = int(report->Printers().indexOf(TPrinter::PdfPrinterName()));
    ASSERT_GE(pdf, 0);
    report->SetPrinterIndex(pdf);
    report->SetMarginLeft(20);
    report->SetMarginTop(30);
    // Read after the printer was chosen, since resolution and edges, and with them the pixel
    // values, belong to that printer.
    const int left = report->MarginLeftPxValue();
    const int top = report->MarginTopPxValue();

    report->OpenRecordedPage();
    TCanvas *s = report->CurrentSurface();
    s->TextOut(left, top, QStringLiteral("Recorded first line"));
    s->TextOut(left, top + 2 * report->LineHeightPx(), QStringLiteral("Recorded third line"));
    report->CloseRecordedPage();
    TQvReportTestAccess::SetPageNumber(*report, 1);

    const QString file = sandbox.file(QStringLiteral("page.pdf"));
    // The output file has to be known before BeginDoc; it is emptied again afterwards because the
    // setting stays with the shared printer.
    Printer().SetPdfOutputFile(file);
    Printer().SetTitle(QStringLiteral("Report test"));
    Printer().BeginDoc();
    report->PrintPage(1);
    Printer().EndDoc();
    Printer().SetPdfOutputFile(QString());
    ASSERT_TRUE(QFile::exists(file));

    QProcess p;
    p.start(FindTool(QStringLiteral("pdftotext")), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    QStringList nonEmpty;
    // Trimming also removes the form feed that pdftotext writes at the end of a page, which would
    // otherwise count as a line.
    for (const QString &l : lines)
        if (!l.trimmed().isEmpty())
            nonEmpty << l.trimmed();
    EXPECT_EQ(nonEmpty, (QStringList{"Recorded first line", "Recorded third line"}));

    // Place: the word boxes, in points from the paper's top-left corner.
    QProcess b;
    b.start(FindTool(QStringLiteral("pdftotext")), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    ASSERT_TRUE(b.waitForFinished(30000));
    const QString html = QString::fromUtf8(b.readAllStandardOutput());
    // Captures the left, top and bottom edges of each box around the word Recorded, which begins
    // both lines.
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">Recorded</word>"));
    auto it = word.globalMatch(html);
    std::vector<QPointF> places;
    while (it.hasNext()) {
        const auto m = it.next();
        // Capture 3 is the box's bottom, so the y values compared below are bottoms and not tops.
        places.emplace_back(m.captured(1).toDouble(), m.captured(3).toDouble());
    }
    ASSERT_EQ(places.size(), 2u);
    const QPoint offset = Printer().PrintingOffset();
    const double dpi = Printer().GetDeviceCaps(LOGPIXELSX);
    // Margins count from the printable area, so the printing offset is added to reach the paper's
    // edge. Dividing by dpi gives inches, and 72 points make an inch.
    const double expectedX = (offset.x() + left) * 72.0 / dpi;  // points
    EXPECT_NEAR(places[0].x(), expectedX, 1.5);
    EXPECT_NEAR(places[1].x(), expectedX, 1.5);
    // 20 mm and 30 mm from the paper's edges.
    EXPECT_NEAR(places[0].x(), 20 / 25.4 * 72, 1.5);
    // Baselines (bottom of the box less the descent) two lines apart.
    const double lineGap = 2 * report->LineHeightPx() * 72.0 / dpi;
    EXPECT_NEAR(places[1].y() - places[0].y(), lineGap, 1.0);
    // 30 mm is 85.04 points. The first line's bottom must lie below that and less than two line
    // heights further down.
    EXPECT_GT(places[0].y(), 30 / 25.4 * 72);
    EXPECT_LT(places[0].y(), 30 / 25.4 * 72 + 2 * report->LineHeightPx() * 72.0 / dpi);

    // The report is released while its own printers are still installed; then the virtual list
    // returns for the tests that follow.
    report.reset();
    SetMessageHook({});
    Printer().UseVirtualPrinters(ReportTestPrinters(), 0);
}
