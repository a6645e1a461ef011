/*
 * Drives the shared Printer() through choosing a printer, reading its capabilities, printing and
 * loading the printer list. Virtual printers with known paper, edges and refusals make the numbers
 * exact and keep each document's pages as recorded operations that can be inspected. A document
 * runs from BeginDoc over NewPage to EndDoc or Abort, and the printer cannot be changed while it
 * is open. Because list, selection and documents outlive a single test, the fixture and the tests
 * without it install the list they need first. The later tests use the system list, whose last
 * entry writes PDF files.
 */
#include "platform/system/errors.h"
#include "platform/printing/printer.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

TVirtualPrinter MakePrinter(const QString &name, int dpiX, int dpiY, double edgeL, double edgeT, double edgeR,
                            double edgeB)
{
    TVirtualPrinter v;
    v.Name = name;
    v.DpiX = dpiX;
    v.DpiY = dpiY;
    // A4 in portrait, in millimetres like the edges; pixel sizes follow from these and the
    // resolution.
    v.PaperMM = QSizeF(210.0, 297.0);
    v.EdgeLeftMM = edgeL;
    v.EdgeTopMM = edgeT;
    v.EdgeRightMM = edgeR;
    v.EdgeBottomMM = edgeB;
    return v;
}

// Gives each test two virtual printers, with the second, at index 1, as the default. The two
// differ in resolution and edges, so a value taken from the wrong one shows.
class PrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Printer().UseVirtualPrinters({MakePrinter("first", 600, 600, 4.23, 5.0, 6.0, 7.0),
                                      MakePrinter("second", 300, 150, 10.0, 20.0, 10.0, 20.0)},
                                     1);
        // Recorded documents stay on the shared printer, and tests count them from zero.
        Printer().ClearDocuments();
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave its document open, which would carry over
        // into the next test.
        if (Printer().Printing())
            Printer().Abort();
        Printer().UseVirtualPrinters({MakePrinter("first", 600, 600, 4.23, 5.0, 6.0, 7.0)}, 0);
    }
};

} // namespace

TEST_F(PrinterTest, IndexMinusOneIsTheDefault)
{
    EXPECT_EQ(Printer().Printers(), (QStringList{"first", "second"}));
    EXPECT_EQ(Printer().PrinterIndex(), 1);
    Printer().SetPrinterIndex(0);
    EXPECT_EQ(Printer().PrinterIndex(), 0);
    // Minus one selects the default, and reading the index back gives the real position, 1, not
    // -1.
    Printer().SetPrinterIndex(-1);
    EXPECT_EQ(Printer().PrinterIndex(), 1);
    EXPECT_EQ(Printer().PrinterName(), "second");
}

TEST_F(PrinterTest, IndexOutsideTheListIsRefused)
{
    // -2 is the first value below the special -1, and 2 equals the number of printers, one past
    // the last index. A refused index leaves the selection as it was.
    for (int bad : {-2, 2, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Printer().SetPrinterIndex(bad), EPrinter);
        EXPECT_EQ(Printer().PrinterIndex(), 1);
    }
}

TEST_F(PrinterTest, CapabilitiesOfAVirtualPrinter)
{
    // The edges are millimetres x 600 / 25.4, rounded: 4.23 gives 100, 5 gives 118, 6 gives 142
    // and 7 gives 165. HORZSIZE goes back to whole millimetres: 4719 pixels are 199.8 mm, so 200.
    Printer().SetPrinterIndex(0);
    struct Case { const char *name; TDeviceCap cap; int expected; };
    // A4 at 600 dpi is 4961 x 7016 pixels; edges 100, 118, 142, 165 pixels.
    const Case portrait[] = {
        {"LOGPIXELSX", LOGPIXELSX, 600}, {"LOGPIXELSY", LOGPIXELSY, 600},
        {"PHYSICALWIDTH", PHYSICALWIDTH, 4961}, {"PHYSICALHEIGHT", PHYSICALHEIGHT, 7016},
        {"PHYSICALOFFSETX", PHYSICALOFFSETX, 100}, {"PHYSICALOFFSETY", PHYSICALOFFSETY, 118},
        {"HORZRES", HORZRES, 4961 - 100 - 142}, {"VERTRES", VERTRES, 7016 - 118 - 165},
        {"HORZSIZE", HORZSIZE, 200}, {"VERTSIZE", VERTSIZE, 285},
    };
    for (const Case &c : portrait) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Printer().GetDeviceCaps(c.cap), c.expected);
    }
    EXPECT_EQ(Printer().PrintingOffset(), QPoint(100, 118));
    EXPECT_EQ(Printer().PageWidth(), 4719);

    // Turning the page swaps width with height, and the offsets too: the top edge of 118 pixels
    // becomes the horizontal offset and the left edge of 100 the vertical one.
    Printer().SetOrientation(poLandscape);
    const Case landscape[] = {
        {"PHYSICALWIDTH", PHYSICALWIDTH, 7016}, {"PHYSICALHEIGHT", PHYSICALHEIGHT, 4961},
        {"PHYSICALOFFSETX", PHYSICALOFFSETX, 118}, {"PHYSICALOFFSETY", PHYSICALOFFSETY, 100},
        {"HORZRES", HORZRES, 7016 - 118 - 165}, {"VERTRES", VERTRES, 4961 - 100 - 142},
    };
    for (const Case &c : landscape) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Printer().GetDeviceCaps(c.cap), c.expected);
    }
}

TEST_F(PrinterTest, LandscapeSwapsTheResolutions)
{
    EXPECT_EQ(Printer().GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_EQ(Printer().GetDeviceCaps(LOGPIXELSY), 150);
    // The canvas font follows the vertical resolution, since a font's size is a height. It has to
    // change with the orientation, or text would come out at half or double its size.
    EXPECT_EQ(Printer().Canvas().Font().PixelsPerInch(), 150);
    Printer().SetOrientation(poLandscape);
    EXPECT_EQ(Printer().GetDeviceCaps(LOGPIXELSX), 150);
    EXPECT_EQ(Printer().GetDeviceCaps(LOGPIXELSY), 300);
    EXPECT_EQ(Printer().Canvas().Font().PixelsPerInch(), 300);
}

TEST_F(PrinterTest, AnotherPrinterBringsItsOwnSettings)
{
    Printer().SetCopies(4);
    Printer().SetOrientation(poLandscape);
    EXPECT_EQ(Printer().Copies(), 4);
    Printer().SetPrinterIndex(1);                 // the same printer: settings stay
    EXPECT_EQ(Printer().Copies(), 4);
    // A real change of printer drops the copies and orientation set for the old one and starts
    // again from one copy in portrait.
    Printer().SetPrinterIndex(0);
    EXPECT_EQ(Printer().Copies(), 1);
    EXPECT_EQ(Printer().Orientation(), poPortrait);
}

TEST_F(PrinterTest, VirtualPrinterRecordsEveryPage)
{
    Printer().SetTitle(QStringLiteral("doc"));
    Printer().SetCopies(2);
    Printer().BeginDoc();
    EXPECT_TRUE(Printer().Printing());
    // Refused while a document is open, as its pages are laid out for the current printer.
    EXPECT_THROW(Printer().SetPrinterIndex(0), EPrinter);
    // The same canvas is used over the page change and after EndDoc, so the reference must stay
    // good while the page beneath it changes.
    TCanvas &c = Printer().Canvas();
    c.TextOut(10, 20, QStringLiteral("one"));
    Printer().NewPage();
    EXPECT_EQ(Printer().PageNumber(), 2);
    c.Font().SetStyle(fsItalic);
    c.TextOut(30, 40, QStringLiteral("two"));
    c.MoveTo(0, 50);
    c.LineTo(100, 50);
    Printer().EndDoc();
    EXPECT_FALSE(Printer().Printing());

    ASSERT_EQ(Printer().Documents().size(), 1u);
    const TPrintedDocument &doc = Printer().Documents()[0];
    EXPECT_EQ(doc.PrinterName, "second");
    EXPECT_EQ(doc.Title, "doc");
    EXPECT_EQ(doc.Copies, 2);
    EXPECT_FALSE(doc.Aborted);
    ASSERT_EQ(doc.Pages.size(), 2u);
    // Each page holds only what was drawn between its start and the next NewPage or EndDoc.
    EXPECT_EQ(doc.Pages[0]->Texts(), QStringList{"one"});
    EXPECT_EQ(doc.Pages[1]->Texts(), QStringList{"two"});
    ASSERT_EQ(doc.Pages[1]->Operations().size(), 2u);
    // For text, from holds the position given to TextOut.
    EXPECT_EQ(doc.Pages[1]->Operations()[0].from, QPoint(30, 40));
    EXPECT_EQ(doc.Pages[1]->Operations()[0].font.Style(), TFontStyles(fsItalic));
    EXPECT_EQ(doc.Pages[1]->Operations()[1].kind, TMetaOp::Line);

    // Outside a document the surface only measures.
    c.TextOut(0, 0, QStringLiteral("nowhere"));
    // Measuring needs only the font and resolution, so it works without an open document.
    EXPECT_GT(c.TextWidth(QStringLiteral("nowhere")), 0);
    EXPECT_THROW(Printer().NewPage(), EPrinter);
    EXPECT_THROW(Printer().EndDoc(), EPrinter);
}

// Each printer refuses at another stage, and what state is left differs: a failed BeginDoc opens
// nothing, a failed NewPage keeps the document on its current page, and a failed EndDoc leaves it
// open.
TEST_F(PrinterTest, RefusingPrintersRaiseThePrinterError)
{
    TVirtualPrinter begin = MakePrinter("begin", 300, 300, 0, 0, 0, 0);
    begin.RefuseBeginDoc = true;
    TVirtualPrinter page = MakePrinter("page", 300, 300, 0, 0, 0, 0);
    page.RefuseNewPage = true;
    TVirtualPrinter end = MakePrinter("end", 300, 300, 0, 0, 0, 0);
    end.RefuseEndDoc = true;
    Printer().UseVirtualPrinters({begin, page, end}, 0);

    EXPECT_THROW(Printer().BeginDoc(), EPrinter);
    EXPECT_FALSE(Printer().Printing());

    Printer().SetPrinterIndex(1);
    Printer().BeginDoc();
    EXPECT_THROW(Printer().NewPage(), EPrinter);
    EXPECT_EQ(Printer().PageNumber(), 1);
    // Succeeds although NewPage failed before it, because the document is still open with its
    // first page.
    Printer().EndDoc();

    Printer().SetPrinterIndex(2);
    Printer().BeginDoc();
    EXPECT_THROW(Printer().EndDoc(), EPrinter);
    EXPECT_TRUE(Printer().Printing());
    // After a refused EndDoc the caller still has to close the document; Abort does so, and the
    // document is kept, marked as aborted.
    Printer().Abort();
    EXPECT_TRUE(Printer().Aborted());
    EXPECT_TRUE(Printer().Documents().back().Aborted);
}

TEST(PrinterList, EmptyOrUnobtainable)
{
    // An empty list is a valid answer, so Printers() returns it without an error, but questions
    // about a current printer throw because there is none.
    Printer().UseVirtualPrinters({});
    EXPECT_TRUE(Printer().Printers().isEmpty());
    EXPECT_THROW(Printer().PrinterIndex(), EPrinter);
    EXPECT_THROW(Printer().GetDeviceCaps(LOGPIXELSX), EPrinter);
    // Unlike an empty list, a list that cannot be read makes Printers() itself throw.
    Printer().SetPrinterListFails(true);
    EXPECT_THROW(Printer().Printers(), EPrinter);
    // The switch sits on the shared printer and would make later tests fail if left on.
    Printer().SetPrinterListFails(false);
    Printer().UseSystemPrinters();
}

TEST(PrinterList, SystemListEndsWithThePdfPrinter)
{
    Printer().UseSystemPrinters();
    const QStringList names = Printer().Printers();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.back(), TPrinter::PdfPrinterName());
    EXPECT_GE(Printer().PrinterIndex(), 0);
    // The PDF printer is chosen by its position at the end, since the default may be another
    // printer of the machine.
    Printer().SetPrinterIndex(int(names.size()) - 1);
    // A4 at 600 dpi, the whole paper printable.
    EXPECT_EQ(Printer().GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_NEAR(Printer().GetDeviceCaps(PHYSICALWIDTH), 4961, 5);
    EXPECT_NEAR(Printer().GetDeviceCaps(PHYSICALHEIGHT), 7016, 5);
    EXPECT_EQ(Printer().PrintingOffset(), QPoint(0, 0));
    EXPECT_EQ(Printer().GetDeviceCaps(HORZSIZE), 210);
}

// The list read in the background: ready comes from the event loop, never
// during the request, and not to a context that is gone; the list is then
// there without another read.
TEST(PrinterList, BackgroundReadCallsBackFromTheEventLoop)
{
    const struct
    {
        const char *name;
        bool system;
    } rows[] = {{"virtual list", false}, {"system list", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.system)
            Printer().UseSystemPrinters();
        else
            Printer().UseVirtualPrinters({MakePrinter("first", 600, 600, 0, 0, 0, 0)}, 0);
        QObject context;
        // Held by pointer so that it can be destroyed after the request but before the event loop
        // runs.
        auto gone = std::make_unique<QObject>();
        int calls = 0;
        int goneCalls = 0;
        Printer().LoadListInBackground(&context, [&calls] { ++calls; });
        Printer().LoadListInBackground(gone.get(), [&goneCalls] { ++goneCalls; });
        EXPECT_EQ(calls, 0) << "called during the request";
        gone.reset();
        // Runs the event loop until the first callback arrives, failing if none comes in time.
        ASSERT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }));
        // One more round of events, so that a callback wrongly kept for the destroyed context
        // would show up in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(goneCalls, 0);
        const QStringList names = Printer().Printers();
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.back(), row.system ? TPrinter::PdfPrinterName() : QStringLiteral("first"));
    }
    Printer().UseSystemPrinters();
}

// A direct read during the background read waits for it; a switch of the list
// drops it, and its late call changes nothing.
TEST(PrinterList, BackgroundReadMeetsDirectReadsAndSwitches)
{
    QObject context;
    Printer().UseSystemPrinters();
    Printer().LoadListInBackground(&context, [] {});
    // No events are processed between the request and this call, so the list has to be complete
    // without the callback having run.
    const QStringList names = Printer().Printers();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.back(), TPrinter::PdfPrinterName());

    Printer().UseSystemPrinters();
    Printer().LoadListInBackground(&context, [] {});
    // Replaces the list while the background read may still be under way.
    Printer().UseVirtualPrinters({MakePrinter("only", 600, 600, 0, 0, 0, 0)}, 0);
    EXPECT_EQ(Printer().Printers(), QStringList{"only"});
    // Lets a late result of the dropped read arrive; the system's printers must not replace the
    // virtual list.
    QCoreApplication::processEvents();
    EXPECT_EQ(Printer().Printers(), QStringList{"only"});
    Printer().UseSystemPrinters();
}

TEST(PrinterPdf, WritesTheFileAndAbortLeavesNone)
{
    TestSandbox sandbox;
    Printer().UseSystemPrinters();
    Printer().SetPrinterIndex(int(Printer().Printers().size()) - 1);
    const QString file = sandbox.file(QStringLiteral("out.pdf"));
    Printer().SetPdfOutputFile(file);

    Printer().BeginDoc();
    Printer().Canvas().TextOut(600, 600, QStringLiteral("Hello"));
    Printer().NewPage();
    Printer().Canvas().TextOut(600, 600, QStringLiteral("World"));
    Printer().EndDoc();
    ASSERT_TRUE(QFile::exists(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file begins with these five bytes, so this tells a real PDF from a file that merely
    // exists.
    EXPECT_TRUE(f.read(5) == "%PDF-");
    f.close();
    // Removed so that the check after Abort is about the second document and not a file left by
    // the first.
    QFile::remove(file);

    Printer().BeginDoc();
    Printer().Canvas().TextOut(600, 600, QStringLiteral("Hello"));
    // Aborted with a page already drawn on, so output that was begun must not stay on disk.
    Printer().Abort();
    EXPECT_FALSE(QFile::exists(file));
    Printer().SetPdfOutputFile(QString());
}
