/*
 * Prints reports on virtual printers and checks where header, footer, rules, wrapped text, table
 * cells and shaped glyphs land. A test sets margins, furniture and layout, calls BeginDoc, prints,
 * and reads the drawing operations back, even from the page still being recorded. TextsOf, LinesOf
 * and GlyphOps filter those operations in drawing order, and expected positions are built from the
 * report's own line height, margins and text widths, so few of them depend on the installed font.
 * Other tests cover runs drawn straight on the printer, refusals by the printer, and text areas
 * too small for their content.
 */
#include "report/report.h"

#include "dialogs/messagedialogs.h"
#include "platform/system/errors.h"
#include "platform/system/formatsettings.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printer.h"
#include "platform/printing/paintercanvas.h"
#include "report/textlayout.h"
#include "support/enginefonts.h"
#include "support/testsupport.h"
#include "textengine/shapedtext.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

// Reads what the report keeps to itself: the page being recorded and the
// time its run began.
class TQvReportTestAccess
{
public:
    // Needs a page being recorded, since the recording surface is used without a check; PageOps
    // makes sure of that before it calls.
    static std::vector<TMetaOp> OpenPageOps(const TQvReport &r) { return r.RecordingSurface->Recorded(); }
    // The report keeps the start of its run as a count of days, converted here to a date and time.
    static QDateTime StartTime(const TQvReport &r) { return DaysToDateTime(r.StartTime); }
};

namespace {

// A piece of text as it was drawn: the point given to the drawing call, and whether the font
// recorded with it was bold.
struct TextRun
{
    QString text;
    int x, y;  // printer pixels
    bool bold;
};

// A drawn rule with the pen width recorded for it.
struct RuleLine
{
    int x1, y1, x2, y2; // printer pixels
    int pen;            // pen width, printer pixels
};

// Keeps the order of drawing, on which the tests rely: the footer, for example, is drawn before
// the header.
std::vector<TextRun> TextsOf(const std::vector<TMetaOp> &ops)
{
    std::vector<TextRun> runs;
    for (const TMetaOp &op : ops)
        if (op.kind == TMetaOp::Text)
            runs.push_back({op.text, op.from.x(), op.from.y(), bool(op.font.Style() & fsBold)});
    return runs;
}

std::vector<RuleLine> LinesOf(const std::vector<TMetaOp> &ops)
{
    std::vector<RuleLine> lines;
    for (const TMetaOp &op : ops)
        if (op.kind == TMetaOp::Line)
            lines.push_back({op.from.x(), op.from.y(), op.to.x(), op.to.y(), op.pen.Width});
    return lines;
}

QStringList Strings(const std::vector<TextRun> &runs)
{
    QStringList list;
    for (const TextRun &r : runs)
        list << r.text;
    return list;
}

// A report on a 300 dots-per-inch A4 virtual printer without unprintable
// edges, with the default 15 mm margins: 2480 x 3508 pixels printable.
class ReportLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetMessageHook([](const QString &, TMessageKind) { return int(mrOk); });
        TVirtualPrinter printer;
        printer.Name = QStringLiteral("Virtual 300");
        UsePrinter(printer);
    }

    void TearDown() override
    {
        // The report is released first, while the printer it was built on is still installed.
        report.reset();
        Printer().ClearDocuments();
        Printer().UseSystemPrinters();
        SetMessageHook(nullptr);
    }

    void UsePrinter(const TVirtualPrinter &printer)
    {
        // The old report goes before its printer is replaced, and the new one is built afterwards,
        // because a report takes resolution and edges from the printer it finds. Settings made on
        // the old report are lost, so call this before any others.
        report.reset();
        Printer().UseVirtualPrinters({printer});
        report = std::make_unique<TQvReport>();
    }

    // A run without furniture, so that body lines start at the top margin.
    void BeginPlain()
    {
        report->SetHeader(QString());
        report->SetFooter(QString());
        // Replaces the whole set of options, so borders and bold furniture are off as well and
        // word wrap alone is on.
        report->SetLayout(LayoutBit(loWordWrap));
        report->BeginDoc();
    }

    // Operations of page n; the page being recorded is read as it stands.
    std::vector<TMetaOp> PageOps(int n) const
    {
        // The contents of an open page are not yet in the recorded page, so they are read from the
        // recording surface.
        if (n == report->RecordedPageCount() && !report->RecordingIsClosed())
            return TQvReportTestAccess::OpenPageOps(*report);
        const TMetafile *page = report->RecordedPage(n);
        // A page number out of range gives no operations, so a test fails on its comparison and
        // not on a null pointer.
        return page ? page->Operations() : std::vector<TMetaOp>{};
    }
    std::vector<TextRun> Texts(int n) const { return TextsOf(PageOps(n)); }
    std::vector<RuleLine> Lines(int n) const { return LinesOf(PageOps(n)); }

    int Width(const QString &text) const { return report->MeasureText(text).width(); }
    int LH() const { return report->LineHeightPx(); }
    int ML() const { return report->MarginLeftPxValue(); }
    int MT() const { return report->MarginTopPxValue(); }
    int MB() const { return report->MarginBottomPxValue(); }
    int PageHeight() const { return Printer().PageHeight(); }

    // Moves the right margin so that the text area is `pixels` wide.
    void SetTextAreaWidth(int pixels)
    {
        // What is left of the printable width after the left margin and the wanted area becomes
        // the right margin. For 1000 pixels: 2480 - 177 - 1000 = 1303 pixels, or 110.32 mm. The
        // factor 300 ties this to the default printer, which has no edges to subtract; the
        // assertion catches a rounding that misses the width.
        const int right = Printer().PageWidth() - ML() - pixels;
        report->SetMarginRight(right * 25.4 / 300.0);
        ASSERT_EQ(report->TextAreaWidth(), pixels);
    }

    // A text area in which `fits` fits and one character more does not.
    void FitExactly(const QString &fits, const QString &whole)
    {
        // Takes the width halfway between the two starts: if they measure 390 and 420 pixels, the
        // area becomes 405. Even when they differ by one pixel, the whole division gives the
        // smaller, which still fits.
        const int a = Width(fits);
        const int b = Width(whole.left(fits.size() + 1));
        ASSERT_LT(a, b);
        SetTextAreaWidth((a + b) / 2);
    }

    TestSandbox sandbox;
    std::unique_ptr<TQvReport> report;
};

// ---------------------------------------------------------------- furniture

TEST_F(ReportLayout, DefaultFooterAndHeaderLandLeftCentreAndRight)
{
    // The footer's program name and time are expected to come from this file: its name without the
    // folder, and its modification time, which is set to a fixed moment below.
    const QString exe = sandbox.write(QStringLiteral("bin/zelvar"), "program");
    QFile file(exe);
    // Qt changes a file's time only while the file is open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime built(QDate(2026, 12, 14), QTime(15, 5, 9));
    ASSERT_TRUE(file.setFileTime(built, QFileDevice::FileModificationTime));
    file.close();

    report->SetLayout(0);
    report->BeginDoc();
    // Taken from the report and not from the clock, so a minute that turns during the test cannot
    // upset the expected header.
    const QDateTime start = TQvReportTestAccess::StartTime(*report);
    const TFormatSettings &fs = FormatSettings();
    const QString left = QStringLiteral("Program zelvar ") + FormatDateTime(fs.ShortTimeFormat, built);
    const QString centre = QStringLiteral("Page 1");
    const QString right = QStringLiteral("Printed ") + FormatDateTime(fs.ShortDateFormat, start) + QLatin1Char(' ') +
                          FormatDateTime(fs.ShortTimeFormat, start);

    const std::vector<TextRun> runs = Texts(1);
    // The footer's left and centre segments come first and the header's right segment last,
    // because a page begins with its footer.
    ASSERT_EQ(Strings(runs), QStringList({left, centre, right}));
    // The footer occupies the last line above the bottom margin, so its top is one line height
    // above that margin.
    const int footerY = PageHeight() - MB() - LH();
    EXPECT_EQ(runs[0].x, ML());
    EXPECT_EQ(runs[0].y, footerY);
    EXPECT_EQ(runs[1].x, ML() + (report->TextAreaWidth() - Width(centre)) / 2);
    EXPECT_EQ(runs[1].y, footerY);
    EXPECT_EQ(runs[2].x, ML() + report->TextAreaWidth() - Width(right));
    EXPECT_EQ(runs[2].y, MT());
    // The header took one line, and the body begins directly below it.
    EXPECT_EQ(report->CurrentYPx(), MT() + LH());
    report->EndDoc();
}

// Switches on every layout option at once and checks how header, footer, borders and table head
// share the page.
TEST_F(ReportLayout, FurnitureWithBordersAndBoldOptions)
{
    report->SetLayout(AllLayoutOptions);
    report->SetHeader(QStringLiteral("Head"));
    report->SetFooter(QStringLiteral("Foot"));
    report->SetTableFormat(QStringLiteral("<20|>20"));
    report->SetTableHeaderLines({QStringLiteral("Name|Size"), QStringLiteral("$--")});
    report->BeginDoc();

    const int lh = LH();
    // The border lies half a line above the footer's line, so one and a half lines above the
    // margin. With a line height of 41 that is 61.5, which rounds to the even 62.
    const int bottomBorder = PageHeight() - MB() - int(std::nearbyint(lh * 1.5));
    const std::vector<RuleLine> lines = Lines(1);
    // Two rules and no third: the $-- in the table head is treated as a cell and appears among the
    // texts below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].y1, bottomBorder);
    EXPECT_EQ(lines[0].x1, ML());
    EXPECT_EQ(lines[0].x2, ML() + report->TextAreaWidth());
    EXPECT_EQ(lines[0].pen, 2);
    // Below the header's line and a further half line. The half is cut to whole pixels here,
    // unlike the rounding used for the bottom border.
    const int topBorder = MT() + lh + lh / 2;
    EXPECT_EQ(lines[1].y1, topBorder);
    EXPECT_EQ(lines[1].pen, 2);

    const std::vector<TextRun> runs = Texts(1);
    ASSERT_EQ(Strings(runs), QStringList({"Foot", "Head", "Name", "Size", "$--"}));
    for (const TextRun &r : runs)
        EXPECT_TRUE(r.bold) << r.text.toStdString();
    // The table head starts one full line below the top border.
    EXPECT_EQ(runs[2].y, topBorder + lh);
    // The footer's line and the border with its gap together keep two lines free of body text.
    EXPECT_EQ(report->FooterReservePx(), 2 * lh);
    EXPECT_EQ(report->LineNumber(), 0);

    // The body is no longer bold.
    report->PrintLine(QStringLiteral("body"));
    EXPECT_FALSE(Texts(1).back().bold);
    report->EndDoc();
}

// Without a header no line is used up before the border, so it sits on the margin itself, and the
// first body line follows one line height below.
TEST_F(ReportLayout, EmptyHeaderPutsTopBorderOnTheMargin)
{
    report->SetHeader(QString());
    report->SetFooter(QString());
    report->SetLayout(LayoutBit(loBorderTop));
    report->BeginDoc();
    const std::vector<RuleLine> lines = Lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].y1, MT());
    report->PrintLine(QStringLiteral("first"));
    EXPECT_EQ(Texts(1).back().y, MT() + LH());
    report->EndDoc();
}

// With no footer the border moves down onto the margin, and the space kept free shrinks from two
// lines to one.
TEST_F(ReportLayout, BottomBorderWithoutFooterLiesOnTheMargin)
{
    report->SetFooter(QString());
    report->SetLayout(LayoutBit(loBorderBottom));
    report->BeginDoc();
    const std::vector<RuleLine> lines = Lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].y1, PageHeight() - MB());
    EXPECT_EQ(report->FooterReservePx(), LH());
    report->EndDoc();
}

// Header and table head advance lines while they are drawn, but the count is set back afterwards,
// so LineNumber counts body lines of the current page.
TEST_F(ReportLayout, LineNumberIsZeroAfterFurniture)
{
    report->SetHeader(QStringLiteral("Header"));
    report->SetTableFormat(QStringLiteral("<30"));
    report->SetTableHeaderLines({QStringLiteral("one"), QStringLiteral("two")});
    report->BeginDoc();
    EXPECT_EQ(report->LineNumber(), 0);
    report->PrintLine(QStringLiteral("x"));
    EXPECT_EQ(report->LineNumber(), 1);
    report->NewPage();
    EXPECT_EQ(report->LineNumber(), 0);
    report->EndDoc();
}

// Furniture is drawn before the line count is set back, so %LINE shows the count left by the page
// before: 0 on the first page, then 4 after the four body lines.
TEST_F(ReportLayout, LinePlaceholderShowsThePreviousPagesCount)
{
    report->SetLayout(0);
    report->SetHeader(QStringLiteral("H%LINE"));
    report->SetFooter(QStringLiteral("F%LINE"));
    report->BeginDoc();
    for (int i = 0; i < 4; ++i)
        report->PrintLine(QStringLiteral("line"));
    report->NewPage();
    report->PrintLine(QStringLiteral("line"));
    report->EndDoc();
    // Footer and header are the first two texts of a page, in that order; the body lines after
    // them are left out.
    EXPECT_EQ(Strings(Texts(1)).mid(0, 2), QStringList({"F0", "H0"}));
    EXPECT_EQ(Strings(Texts(2)).mid(0, 2), QStringList({"F4", "H4"}));

    // A later run starts with the last count of the one before.
    report->BeginDoc();
    // The last page of the earlier run held one body line, and starting a new run does not clear
    // that count before the furniture is drawn.
    EXPECT_EQ(Strings(Texts(1)).mid(0, 2), QStringList({"F1", "H1"}));
    report->EndDoc();
}

TEST_F(ReportLayout, PageNumberAfterARunIsThePageCount)
{
    BeginPlain();
    const int perPage = report->TextAreaHeight() / LH();
    // Two full pages and three lines over. The surplus makes a third page certain even if an exact
    // fit pushes the last line of each page to the next.
    for (int i = 0; i < 2 * perPage + 3; ++i)
        report->PrintLine(QStringLiteral("line %1").arg(i));
    report->EndDoc();
    EXPECT_EQ(report->PageNumber(), 3);
    EXPECT_EQ(report->RecordedPageCount(), 3);
    EXPECT_FALSE(report->Printing());
    // Every page was filled down to the page-break test's limit.
    const std::vector<TextRun> page1 = Texts(1);
    ASSERT_FALSE(page1.empty());
    // Strictly less: a line whose bottom would just touch the end of the text area already goes to
    // the next page.
    EXPECT_LT(page1.back().y + LH(), MT() + report->TextAreaHeight());
    EXPECT_EQ(Texts(2).front().y, MT());
}

// Fixes the order of the events. Page 2 receives no body text and still logs one line, so its
// furniture accounts for one; of the three on page 1 the other two are the text and the rule.
TEST_F(ReportLayout, EventsFireAtTheirMoments)
{
    QStringList log;
    report->OnBeginDoc = [&](TQvReport *) { log << QStringLiteral("begin"); };
    // The event comes before the page number moves on, hence the added 1: on the first page
    // PageNumber() is still 0.
    report->OnNewPage = [&](TQvReport *r) { log << QStringLiteral("page%1").arg(r->PageNumber() + 1); };
    report->OnNewLine = [&](TQvReport *) { log << QStringLiteral("line"); };
    // Tells whether the run still counts as printing while its end is announced; the expected log
    // shows that it does.
    report->OnEndDoc = [&](TQvReport *r) { log << (r->Printing() ? "end-printing" : "end"); };
    report->SetLayout(LayoutBit(loBorderTop));
    report->SetHeader(QStringLiteral("h"));
    report->SetFooter(QStringLiteral("f"));
    report->BeginDoc();
    report->PrintLine(QStringLiteral("a"));
    report->PrintRule(2);
    report->NewPage();
    report->EndDoc();
    EXPECT_EQ(log, QStringList({"begin", "page1", "line", "line", "line", "page2", "line", "end-printing"}));
}

// ---------------------------------------------------------------- text lines

struct LiteralCase
{
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    const char *text;
    QStringList printed;
};

class ReportLiteral : public ReportLayout, public ::testing::WithParamInterface<LiteralCase> {};

TEST_P(ReportLiteral, PrintsSegmentsOrTheTextAsItStands)
{
    BeginPlain();
    report->PrintLine(QString::fromLatin1(GetParam().text));
    EXPECT_EQ(Strings(Texts(1)), GetParam().printed);
    // The line advances once in each case, even for the empty text that draws nothing.
    EXPECT_EQ(report->LineNumber(), 1);
    report->EndDoc();
}

// A text counts as segments only if it has a marker with a closed, non-empty pair of braces; then
// anything outside the braces is dropped, as x and y are. Otherwise the text is printed whole,
// with %PAGE left as it is. A rule must match exactly, so the trailing blank turns $-- into
// ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReportLiteral,
    ::testing::Values(LiteralCase{"EmptyBraces", "<{}", {"<{}"}},
                      LiteralCase{"Unclosed", "<{a", {"<{a"}},
                      LiteralCase{"OnlySegmentPrinted", "x<{a}y", {"a"}},
                      LiteralCase{"NoMarkers", "Page %PAGE", {"Page %PAGE"}},
                      LiteralCase{"RuleWithBlankIsText", "$-- ", {"$-- "}},
                      LiteralCase{"EmptyPrintsNothing", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportLayout, SegmentsShareOneLine)
{
    BeginPlain();
    report->PrintLine(QStringLiteral(">{R}<{L}^{C}"));
    const std::vector<TextRun> runs = Texts(1);
    // Written right, left, centre, but drawn left, centre, right: the order of drawing does not
    // follow the order in the text.
    ASSERT_EQ(Strings(runs), QStringList({"L", "C", "R"}));
    const int taw = report->TextAreaWidth();
    EXPECT_EQ(runs[0].x, ML());
    EXPECT_EQ(runs[1].x, ML() + (taw - Width("C")) / 2);
    EXPECT_EQ(runs[2].x, ML() + taw - Width("R"));
    for (const TextRun &r : runs)
        EXPECT_EQ(r.y, MT());
    // Three segments together advance one line.
    EXPECT_EQ(report->CurrentYPx(), MT() + LH());
    report->EndDoc();
}

// A line of exactly $-- or $== becomes a drawn rule across the text area, with a pen of 2 or 4
// pixels at 300 dots per inch.
TEST_F(ReportLayout, RulesAreDrawnNotPrinted)
{
    BeginPlain();
    const int y0 = report->CurrentYPx();
    report->PrintLine(QStringLiteral("$--"));
    const int y1 = report->CurrentYPx();
    report->PrintLine(QStringLiteral("$=="));
    EXPECT_TRUE(Texts(1).empty());
    const std::vector<RuleLine> lines = Lines(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].y1, y0);
    EXPECT_EQ(lines[0].pen, 2);
    EXPECT_EQ(lines[1].y1, y1);
    EXPECT_EQ(lines[1].pen, 4);
    EXPECT_EQ(lines[1].x1, ML());
    EXPECT_EQ(lines[1].x2, ML() + report->TextAreaWidth());
    // Each rule takes half a line.
    EXPECT_EQ(y1 - y0, LH() / 2);
    // A rule takes half the height of a line but still counts as one.
    EXPECT_EQ(report->LineNumber(), 2);
    report->EndDoc();
}

TEST_F(ReportLayout, RulesBelow300DotsPerInchUseTheThinnestPen)
{
    TVirtualPrinter low;
    low.Name = QStringLiteral("Virtual 150");
    low.DpiX = low.DpiY = 150;
    UsePrinter(low);
    BeginPlain();
    // Asks for a width of 4 and still gets pen 0, because the resolution is below 300.
    report->PrintRule(4);
    ASSERT_EQ(Lines(1).size(), 1u);
    EXPECT_EQ(Lines(1)[0].pen, 0);
    report->EndDoc();
}

struct WrapCase
{
    const char *name;
    const char *text;
    const char *fits; // the longest start that fits the text area
    QStringList printed;
};

class ReportWrap : public ReportLayout, public ::testing::WithParamInterface<WrapCase> {};

// Each case sets the width so that a chosen start of the text just fits, which fixes the place
// where the search for a break begins.
TEST_P(ReportWrap, BreaksBeforeTheLastBlankOrMarkThatFits)
{
    const WrapCase &c = GetParam();
    // The margin must be set before the run begins, since the pieces are cut to the width in force
    // when they are printed.
    FitExactly(QString::fromLatin1(c.fits), QString::fromLatin1(c.text));
    BeginPlain();
    report->PrintLine(QString::fromLatin1(c.text));
    const std::vector<TextRun> runs = Texts(1);
    EXPECT_EQ(Strings(runs), c.printed);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].x, ML());
        EXPECT_EQ(runs[i].y, MT() + int(i) * LH());
    }
    // Every piece advanced its own line, and no more.
    EXPECT_EQ(report->LineNumber(), c.printed.size());
    report->EndDoc();
}

// The break goes before the last blank or mark within the part that fits. With "alpha beta,"
// fitting, that mark is the comma, so the comma opens the next line; once "alpha beta, g" fits, it
// is the blank after the comma, which then stays above. In the last case the one blank is the
// third character, too early to count, so the text is cut between letters after "ab cdefg".
INSTANTIATE_TEST_SUITE_P(
    Texts, ReportWrap,
    ::testing::Values(WrapCase{"AtBlank", "alpha beta gamma", "alpha beta ga", {"alpha beta", "gamma"}},
                      WrapCase{"CommaStartsNextLine", "alpha beta, gamma", "alpha beta,", {"alpha beta", ", gamma"}},
                      WrapCase{"CommaStaysWhenBlankFits", "alpha beta, gamma", "alpha beta, g",
                               {"alpha beta,", "gamma"}},
                      WrapCase{"NoBreakUpToPositionFive", "ab cdefghijklmn", "ab cdefg", {"ab cdefg", "hijklmn"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Long lines in a real font, wrapped with the help of single characters'
// widths, give the pieces that measuring starts alone gives.
TEST_F(ReportLayout, LongLinesWrapAsMeasuredStartsDo)
{
    // Kerned pairs, ligature candidates and double blanks, so that a line's width need not equal
    // the sum of its characters' widths.
    const QString words[] = {"font",    "Wave",  "glyph,", "AVATAR", "office", "fi", "ff",  "T.",
                             "iiiiii", "MMMM", "kerning;", "the",    "of",     "W", "?!", "  "};
    // A fixed seed gives the same lines in each run, so a failure can be repeated.
    std::mt19937 rng(11);
    QStringList lines;
    for (int i = 0; i < 40; ++i) {
        QString line;
        // The lines grow from at least 50 to at least 830 characters, so the set holds short lines
        // as well as ones that need many pieces.
        while (line.size() < 50 + i * 20)
            line += words[rng() % std::size(words)] + QLatin1Char(' ');
        lines << line;
    }
    for (const TReportAlignment alignment : {raLeft, raCentre, raRight}) {
        SCOPED_TRACE(int(alignment));
        BeginPlain();
        const int area = report->TextAreaWidth();
        const TTextMeasure measure = [this](const QString &t) { return Width(t); };
        QStringList expected;
        for (const QString &line : lines) {
            // A line that fits is expected exactly as it is, with its trailing blank; trimming
            // applies only to the pieces of a wrapped line.
            if (Width(line) <= area) {
                expected << line;
                continue;
            }
            QString rest = line;
            while (!rest.isEmpty()) {
                // The reference result: FitToWidth gets nothing but a way to measure whole
                // strings, so no widths of single characters enter into it.
                const QString part = FitToWidth(rest, area, true, measure);
                if (!TrimBlanks(part).isEmpty())
                    expected << TrimBlanks(part);
                // Removes the untrimmed length. Using the trimmed one would leave blanks behind to
                // be measured again at the start of the next piece.
                rest.remove(0, part.size());
            }
        }
        QStringList printed;
        std::vector<TextRun> runs;
        for (const QString &line : lines)
            report->PrintText(line, true, alignment);
        // The run is still open here, and Texts reads the last page from the recording surface.
        for (int page = 1; page <= report->RecordedPageCount(); ++page)
            for (const TextRun &run : Texts(page)) {
                printed << run.text;
                runs.push_back(run);
            }
        EXPECT_EQ(printed, expected);
        for (const TextRun &run : runs) {
            const int w = Width(run.text);
            EXPECT_LE(w, area) << run.text.toStdString();
            // Left starts at the margin, right ends at the far edge, and centre splits the
            // remaining width with whole division.
            const int x = alignment == raLeft ? ML() : alignment == raRight ? ML() + area - w : ML() + (area - w) / 2;
            EXPECT_EQ(run.x, x) << run.text.toStdString();
        }
        report->EndDoc();
        Printer().ClearDocuments();
    }
}

// The alignment applies to each piece on its own: the second is placed by its own width and not by
// that of the first.
TEST_F(ReportLayout, WrappedPiecesKeepTheirAlignment)
{
    FitExactly(QStringLiteral("alpha beta ga"), QStringLiteral("alpha beta gamma"));
    BeginPlain();
    report->PrintText(QStringLiteral("alpha beta gamma"), false, raRight);
    const std::vector<TextRun> runs = Texts(1);
    ASSERT_EQ(Strings(runs), QStringList({"alpha beta", "gamma"}));
    EXPECT_EQ(runs[1].x, ML() + report->TextAreaWidth() - Width("gamma"));
    report->EndDoc();
}

// BeginPlain would turn word wrap on, so the same settings are made here with no options. The line
// is cut between letters, the rest is dropped and one line is used.
TEST_F(ReportLayout, TooWideLineIsCutWithoutWordWrap)
{
    FitExactly(QStringLiteral("alpha beta ga"), QStringLiteral("alpha beta gamma"));
    report->SetHeader(QString());
    report->SetFooter(QString());
    report->SetLayout(0);
    report->BeginDoc();
    report->PrintLine(QStringLiteral("alpha beta gamma"));
    EXPECT_EQ(Strings(Texts(1)), QStringList({"alpha beta ga"}));
    EXPECT_EQ(report->LineNumber(), 1);
    report->EndDoc();
}

struct AlignCase
{
    const char *name;
    TReportAlignment alignment;
};

class ReportAlignedBreak : public ReportLayout, public ::testing::WithParamInterface<AlignCase> {};

// Fills the first page until one more line would no longer fit, so that the aligned text itself
// triggers the page break and must carry its alignment across.
TEST_P(ReportAlignedBreak, LineMovedToANewPageKeepsItsAlignment)
{
    BeginPlain();
    while (report->CurrentYPx() + LH() < MT() + report->TextAreaHeight())
        report->PrintLine(QStringLiteral("filler"));
    // If the filler had already broken the page, the text below would not test the move at all.
    ASSERT_EQ(report->PageNumber(), 1);
    const QString text = QStringLiteral("aligned");
    report->PrintText(text, true, GetParam().alignment);
    ASSERT_EQ(report->PageNumber(), 2);
    const std::vector<TextRun> runs = Texts(2);
    ASSERT_EQ(Strings(runs), QStringList({text}));
    const int taw = report->TextAreaWidth();
    // Right and centre are the alignments instantiated for this test, so whatever is not right is
    // centred.
    const int x = GetParam().alignment == raRight ? ML() + taw - Width(text) : ML() + (taw - Width(text)) / 2;
    EXPECT_EQ(runs[0].x, x);
    EXPECT_EQ(runs[0].y, MT());
    report->EndDoc();
}

INSTANTIATE_TEST_SUITE_P(Alignments, ReportAlignedBreak,
                         ::testing::Values(AlignCase{"Right", raRight}, AlignCase{"Centre", raCentre}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- tables

TEST_F(ReportLayout, ParseColumnFormatGivesAlignmentAndPixels)
{
    // Formats and their expected reading. No number means a width of one unit. A first character
    // that is no alignment mark gives left and a width of a single pixel, whatever follows it. A
    // number beyond the range of a double is limited to 1.0e6 mm.
    struct Row
    {
        const char *format;
        TReportAlignment alignment;
        int width;
    } rows[] = {
        {"", raLeft, report->UnitsToPixelsX(1)},
        {">", raRight, report->UnitsToPixelsX(1)},
        {"x20", raLeft, 1},
        {"^12.5", raCentre, report->UnitsToPixelsX(12.5)},
        {"<1e999", raLeft, report->UnitsToPixelsX(1.0e6)},
    };
    for (const Row &row : rows) {
        // Start values that differ from most expected results, so a call that fails to write its
        // outputs is noticed.
        TReportAlignment alignment = raRight;
        int width = -1;
        report->ParseColumnFormat(QString::fromLatin1(row.format), alignment, width);
        EXPECT_EQ(alignment, row.alignment) << row.format;
        EXPECT_EQ(width, row.width) << row.format;
    }
    EXPECT_EQ(report->UnitsToPixelsX(12.5), 148); // 12.5 mm at 300 dots per inch
}

// There are two formats for three cells, so c has no column and is dropped.
TEST_F(ReportLayout, TableCellsBeyondTheFormatsAreIgnored)
{
    report->SetTableFormat(QStringLiteral("<20|<20"));
    BeginPlain();
    report->PrintTableLine(QStringLiteral("a|b|c"));
    const std::vector<TextRun> runs = Texts(1);
    ASSERT_EQ(Strings(runs), QStringList({"a", "b"}));
    // 20 mm at 300 dots per inch is 236 pixels, which puts b at 177 + 236 = 413.
    const int col = report->UnitsToPixelsX(20);
    EXPECT_EQ(runs[0].x, ML());
    EXPECT_EQ(runs[1].x, ML() + col);
    EXPECT_EQ(report->LineNumber(), 1);
    report->EndDoc();
}

// 5 mm is 59 pixels, too narrow for the text, so a start of it is printed and centred by the width
// of what remains. The next column begins after 59 pixels whatever the cell held.
TEST_F(ReportLayout, TableCellIsCutToItsColumn)
{
    report->SetTableFormat(QStringLiteral("^5|>20"));
    BeginPlain();
    report->PrintTableLine(QStringLiteral("a long cell text|b"));
    const std::vector<TextRun> runs = Texts(1);
    ASSERT_EQ(runs.size(), 2u);
    const int col = report->UnitsToPixelsX(5);
    EXPECT_LE(Width(runs[0].text), col);
    EXPECT_TRUE(QStringLiteral("a long cell text").startsWith(runs[0].text));
    EXPECT_EQ(runs[0].x, ML() + (col - Width(runs[0].text)) / 2);
    EXPECT_EQ(runs[1].x, ML() + col + report->UnitsToPixelsX(20) - Width("b"));
    report->EndDoc();
}

// Columns of a kilometre each add up beyond the integer range of the
// pixel positions; the cells on the paper are still laid out and the rest
// land far off it, without the positions wrapping round.
TEST_F(ReportLayout, ManyHugeColumnsKeepTheirPositionsInRange)
{
    // A column limited to 1.0e6 mm is 11,811,024 pixels at 300 dots per inch, so the running sum
    // passes the largest 32-bit int at the 182nd of the 400 columns. The negative width drives the
    // sum the other way.
    for (const char *width : {"<1e999", "<-1e999"}) {
        QStringList formats, cells;
        for (int i = 0; i < 400; ++i) {
            formats << QString::fromLatin1(width);
            cells << QStringLiteral("c%1").arg(i);
        }
        report->SetTableFormat(formats.join(QLatin1Char('|')));
        BeginPlain();
        report->PrintTableLine(cells.join(QLatin1Char('|')));
        const std::vector<TextRun> runs = Texts(1);
        ASSERT_EQ(runs.size(), 400u) << width;
        EXPECT_EQ(runs[0].x, ML()) << width;
        for (std::size_t i = 1; i < runs.size(); ++i) {
            // The character after the alignment mark tells the direction. Neighbours may be equal,
            // since positions at the limit cannot move further; a sum that wrapped round would
            // jump to the other side and break the order.
            if (width[1] == '-')
                EXPECT_LE(runs[i].x, runs[i - 1].x) << i;
            else
                EXPECT_GE(runs[i].x, runs[i - 1].x) << i;
        }
        report->EndDoc();
    }
}

// With no formats no cell has a column, so nothing is drawn, yet the table line still uses up one
// line.
TEST_F(ReportLayout, EmptyTableFormatOnlyAdvances)
{
    BeginPlain();
    report->PrintTableLine(QStringLiteral("a|b"));
    EXPECT_TRUE(Texts(1).empty());
    EXPECT_EQ(report->LineNumber(), 1);
    report->EndDoc();
}

// A cell that starts with {$ has its placeholders replaced, and the mark itself is printed too: on
// page 3 it reads {$3. The second cell lacks the mark and keeps %PAGE.
TEST_F(ReportLayout, PlaceholdersOnlyInCellsMarkedForThem)
{
    report->SetTableFormat(QStringLiteral("<30|<30"));
    BeginPlain();
    report->NewPage();
    report->NewPage();
    report->PrintTableLine(QStringLiteral("{$%PAGE|%PAGE"));
    EXPECT_EQ(Strings(Texts(3)), QStringList({"{$3", "%PAGE"}));
    report->EndDoc();
}

// ---------------------------------------------------------------- runs and modes

TEST_F(ReportLayout, DirectModeDrawsOnThePrintersPages)
{
    // With the preview off nothing is recorded: the run opens a printer document and its pages are
    // the printer's own.
    report->SetPreviewEnabled(false);
    report->SetTitle(QStringLiteral("Direct"));
    Printer().ClearDocuments();
    BeginPlain();
    report->PrintLine(QStringLiteral("one"));
    report->NewPage();
    report->PrintLine(QStringLiteral("two"));
    report->EndDoc();
    EXPECT_EQ(report->RecordedPageCount(), 0);
    EXPECT_EQ(report->PageNumber(), 2);
    ASSERT_EQ(Printer().Documents().size(), 1u);
    const TPrintedDocument &doc = Printer().Documents().back();
    EXPECT_EQ(doc.Title, QStringLiteral("Direct"));
    ASSERT_EQ(doc.Pages.size(), 2u);
    EXPECT_EQ(doc.Pages[0]->Texts(), QStringList({"one"}));
    EXPECT_EQ(doc.Pages[1]->Texts(), QStringList({"two"}));
}

// The begin event fires before the printer is asked to start. After the refusal no page has begun
// and the report is no longer printing, so it is as it was before the call.
TEST_F(ReportLayout, DirectModeRefusedBeginDoc)
{
    TVirtualPrinter refusing;
    refusing.Name = QStringLiteral("Refusing");
    refusing.RefuseBeginDoc = true;
    UsePrinter(refusing);
    report->SetPreviewEnabled(false);
    bool began = false, paged = false;
    report->OnBeginDoc = [&](TQvReport *) { began = true; };
    report->OnNewPage = [&](TQvReport *) { paged = true; };
    try {
        report->BeginDoc();
        // Reached only if no exception came; a different exception type is not caught here and
        // fails the test by itself.
        FAIL() << "BeginDoc did not fail";
    } catch (const EPrinter &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to begin printing."));
    }
    EXPECT_TRUE(began);
    EXPECT_FALSE(paged);
    EXPECT_FALSE(report->Printing());
    EXPECT_EQ(report->PageNumber(), 0);
}

// A refused page leaves the run alive on page 1, and EndDoc can still finish it.
TEST_F(ReportLayout, DirectModeRefusedNewPage)
{
    TVirtualPrinter refusing;
    refusing.Name = QStringLiteral("Refusing");
    refusing.RefuseNewPage = true;
    UsePrinter(refusing);
    report->SetPreviewEnabled(false);
    report->BeginDoc();
    try {
        report->NewPage();
        FAIL() << "NewPage did not fail";
    } catch (const EPrinter &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to print a new page."));
    }
    EXPECT_EQ(report->PageNumber(), 1);
    EXPECT_TRUE(report->Printing());
    report->EndDoc();
}

// If the printer cannot finish, the end event does not fire and the report still counts as
// printing.
TEST_F(ReportLayout, DirectModeRefusedEndDoc)
{
    TVirtualPrinter refusing;
    refusing.Name = QStringLiteral("Refusing");
    refusing.RefuseEndDoc = true;
    UsePrinter(refusing);
    report->SetPreviewEnabled(false);
    bool ended = false;
    report->OnEndDoc = [&](TQvReport *) { ended = true; };
    report->BeginDoc();
    try {
        report->EndDoc();
        FAIL() << "EndDoc did not fail";
    } catch (const EPrinter &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to finish printing."));
    }
    EXPECT_FALSE(ended);
    EXPECT_TRUE(report->Printing());
    // The document is still open on the shared printer, so it is dropped here before the next test
    // uses that printer.
    Printer().Abort();
}

// Output calls have an effect only between BeginDoc and EndDoc. The same calls are sent before the
// first run, where the counters must stay at zero, and after a finished run, where its results
// must stay as they were.
TEST_F(ReportLayout, OutputOutsideARunIsIgnored)
{
    int events = 0;
    report->OnNewLine = [&](TQvReport *) { ++events; };
    report->OnNewPage = [&](TQvReport *) { ++events; };
    report->SetTableFormat(QStringLiteral("<20"));
    auto sendEverything = [&] {
        report->PrintLine(QStringLiteral("stray"));
        report->PrintText(QStringLiteral("stray"), false, raRight);
        report->PrintRule(2);
        report->PrintTableLine(QStringLiteral("stray"));
        report->NewLine();
        report->AdvanceLine(lsDouble);
        report->NewPage();
    };

    sendEverything();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(report->PageNumber(), 0);
    EXPECT_EQ(report->LineNumber(), 0);
    EXPECT_EQ(report->RecordedPageCount(), 0);

    BeginPlain();
    report->PrintLine(QStringLiteral("inside"));
    report->EndDoc();
    const int y = report->CurrentYPx();
    // The run itself fired events, so the count starts again for the stray calls.
    events = 0;
    sendEverything();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(report->PageNumber(), 1);
    EXPECT_EQ(report->LineNumber(), 1);
    EXPECT_EQ(report->CurrentYPx(), y);
    EXPECT_EQ(report->RecordedPageCount(), 1);
    EXPECT_EQ(Strings(Texts(1)), QStringList({"inside"}));
}

// ---------------------------------------------------------------- sound stops

TEST_F(ReportLayout, TextAreaLowerThanALineStillEndsEveryPage)
{
    report->SetTableFormat(QStringLiteral("<50"));
    report->SetTableHeaderLines({QStringLiteral("table head")});
    // The printable height of 3508 pixels is 297.01 mm. Taking off the top margin and 1 mm leaves
    // a bottom margin of 281.01 mm, and a text area of about 12 pixels.
    const double pageMM = Printer().PageHeight() * 25.4 / 300.0;
    report->SetMarginBottom(pageMM - 15.0 - 1.0); // a text area of 1 mm
    ASSERT_LT(report->TextAreaHeight(), LH());
    report->BeginDoc();
    // Drawing furniture must not itself ask for a new page here, or a page too low for its own
    // table head would never be finished.
    EXPECT_EQ(report->PageNumber(), 1);
    // The header and the table head are drawn regardless.
    const QStringList first = Strings(Texts(1));
    EXPECT_TRUE(first.contains(QStringLiteral("table head")));
    report->PrintLine(QStringLiteral("one"));
    report->PrintLine(QStringLiteral("two"));
    report->EndDoc();
    // Each body line needs a page of its own, and nothing more.
    EXPECT_EQ(report->PageNumber(), 3);
    EXPECT_TRUE(Strings(Texts(2)).contains(QStringLiteral("one")));
    EXPECT_TRUE(Strings(Texts(3)).contains(QStringLiteral("two")));
}

// Wrapping has to take at least one character each time, even if it does not fit, or it would
// never get to the end of the text.
TEST_F(ReportLayout, CharacterWiderThanTheTextAreaIsDrawnOnce)
{
    SetTextAreaWidth(Width("W") / 2);
    BeginPlain();
    report->PrintLine(QStringLiteral("W"));
    EXPECT_EQ(Strings(Texts(1)), QStringList({"W"}));
    EXPECT_EQ(report->LineNumber(), 1);
    // A longer text falls apart into its characters, each drawn once on its own line.
    report->PrintLine(QStringLiteral("WM W"));
    EXPECT_EQ(Strings(Texts(1)), QStringList({"W", "W", "M", "W"}));
    // One line for the first W and three for W, M, W. The blank between M and W makes a piece with
    // nothing to print and takes no line.
    EXPECT_EQ(report->LineNumber(), 4);
    report->EndDoc();
}

// The margins of 15 and 250 mm together exceed the 210 mm of the paper, so not even an empty width
// is left. The text still falls apart into single characters, and the blank is dropped.
TEST_F(ReportLayout, NegativeTextAreaWidthStillEnds)
{
    report->SetMarginRight(250.0); // wider than the paper with the left margin
    ASSERT_LT(report->TextAreaWidth(), 0);
    BeginPlain();
    report->PrintLine(QStringLiteral("ab c"));
    EXPECT_EQ(Strings(Texts(1)), QStringList({"a", "b", "c"}));
    report->EndDoc();
}

} // namespace

// ---------------------------------------------------------------- shaped lines

namespace {

// Picks out the glyph operations in drawing order, as TextsOf does for text.
std::vector<TMetaOp> GlyphOps(const std::vector<TMetaOp> &ops)
{
    std::vector<TMetaOp> out;
    for (const TMetaOp &op : ops)
        if (op.kind == TMetaOp::Glyphs)
            out.push_back(op);
    return out;
}

// The box of the dark pixels of an image; empty when there are none.
QRect InkBox(const QImage &image)
{
    // Starts as a null rectangle, and uniting that with a first pixel gives just the pixel, so no
    // special case is needed.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The glyphs of features.ttf by id, in its glyph order.
enum : quint32 { gNotdef, gSpace, gA, gB, gF, gI, gFI, gASmallCap, gAAlternate, gBTurkish };

} // namespace

// A shaped line is recorded as the glyphs the face's own tables choose for
// the settings, on a line as high as the face's ascent and descent.
TEST_F(ReportLayout, ShapedLinesRecordTheFacesOwnGlyphs)
{
    // The face is loaded from the test font file, so the glyph ids do not depend on the fonts
    // installed.
    const auto face = TTextFace::FromFile(EngineFont(QStringLiteral("features.ttf")));
    ASSERT_TRUE(face->Valid());
    // Each case names the features and language system asked for, the text, and the glyph ids
    // expected in order. With the ligature, f and i become one glyph, so four characters give
    // three ids.
    const struct
    {
        const char *name;
        QMap<QString, bool> features;
        TLanguageSystem system;
        QString text;
        QList<quint32> glyphs;
    } cases[] = {
        {"the ligature by default", {}, {}, QStringLiteral("fi a"), {gFI, gSpace, gA}},
        {"the ligature turned off", {{QStringLiteral("liga"), false}}, {}, QStringLiteral("fi a"), {gF, gI, gSpace, gA}},
        {"small capitals on", {{QStringLiteral("smcp"), true}}, {}, QStringLiteral("a b"), {gASmallCap, gSpace, gB}},
        {"a stylistic set", {{QStringLiteral("ss01"), true}}, {}, QStringLiteral("a"), {gAAlternate}},
        {"the Turkish b", {}, {QStringLiteral("latn"), QStringLiteral("TRK ")}, QStringLiteral("b"), {gBTurkish}},
        {"a character the face lacks is its own missing glyph", {}, {}, QStringLiteral("az"), {gA, gNotdef}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTextSettings settings;
        // Features and language system are what the call should take from the settings; text and
        // size come from its own arguments.
        settings.features = c.features;
        settings.system = c.system;
        settings.text = QStringLiteral("not this text");
        settings.pixelSize = 7; // nor this size
        BeginPlain();
        report->PrintShapedLine(face, settings, c.text, 24);
        const std::vector<TMetaOp> glyphs = GlyphOps(PageOps(1));
        // The whole line is a single operation, however many glyphs it holds.
        ASSERT_EQ(glyphs.size(), 1u);
        ASSERT_TRUE(glyphs[0].glyphs);
        EXPECT_EQ(glyphs[0].glyphs->GlyphIds(), c.glyphs);
        EXPECT_EQ(glyphs[0].glyphs->Text(), c.text);
        EXPECT_TRUE(Texts(1).empty()); // nothing drawn by the font system
        // 24 points at 300 dots per inch: 100 pixels an em; the face's
        // ascent 800 and descent 200 units.
        EXPECT_EQ(glyphs[0].from, QPoint(ML(), MT() + 80));
        // The line advances by ascent and descent, 80 + 20 pixels, and not by the height of the
        // report's own font.
        EXPECT_EQ(report->CurrentYPx(), MT() + 100);
        EXPECT_EQ(report->LineNumber(), 1);
        report->EndDoc();
    }
}

// Replayed on a surface a quarter of the size, the recorded glyphs land where
// they were laid out, a quarter as large: the ligature's one box is narrower
// than the two glyphs it replaces.
TEST_F(ReportLayout, ShapedLinesReplayScaled)
{
    const auto face = TTextFace::FromFile(EngineFont(QStringLiteral("features.ttf")));
    ASSERT_TRUE(face->Valid());
    // The right end of the ink in font units, with 0.1 pixel to the unit. The ligature's line is
    // 600 + 250 for fi and the blank, plus 460 to the end of a's box: 131 pixels. With f and i
    // apart it is 178.
    const struct
    {
        const char *name;
        bool ligature;
        double inkRight; // reference pixels from the origin: the end of a's box
    } cases[] = {
        {"ligature", true, (600 + 250 + 460) * 0.1},
        {"no ligature", false, (530 + 540 + 250 + 460) * 0.1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTextSettings settings;
        if (!c.ligature)
            settings.features.insert(QStringLiteral("liga"), false);
        BeginPlain();
        report->PrintShapedLine(face, settings, QStringLiteral("fi a"), 24);
        report->EndDoc();
        // The page must be closed before RecordedPage can give its operations.
        report->CloseRecordedPage();
        const TMetafile *page = report->RecordedPage(1);
        ASSERT_NE(page, nullptr);
        const QPoint origin = GlyphOps(page->Operations()).at(0).from;
        const QSize frame = page->FramePixels();
        // 2480 x 3508 pixels become 620 x 877. The white fill that follows matters, since InkBox
        // takes dark pixels for ink.
        QImage image(frame / 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&image);
            PlayMetafile(*page, p, QRectF(QPointF(0, 0), QSizeF(frame) / 4));
        }
        const QRect ink = InkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        // The boxes start 50 units after the origin and rise 700 units (a
        // small capital a only 450).
        EXPECT_NEAR(ink.left(), (origin.x() + 5) / 4.0, 1.5);
        // QRect::right() is the last pixel inside the box, so 1 is added to get the edge.
        EXPECT_NEAR(ink.right() + 1, (origin.x() + c.inkRight) / 4.0, 1.5);
        // The recorded origin lies on the baseline: the ink rises 70 reference pixels above it
        // and, as the next check shows, ends on it.
        EXPECT_NEAR(ink.top(), (origin.y() - 70) / 4.0, 1.5);
        EXPECT_NEAR(ink.bottom() + 1, origin.y() / 4.0, 1.5);
    }
}

// A shaped line wider than the paper ends at its last whole word that fits,
// and a line that does not fit on the page starts the next.
TEST_F(ReportLayout, ShapedLinesFitTheTextArea)
{
    const auto face = TTextFace::FromFile(EngineFont(QStringLiteral("features.ttf")));
    ASSERT_TRUE(face->Valid());
    BeginPlain();
    // Sixty words make about 5075 pixels, far more than the 2126 of the text area. 25 words take
    // 25 * 85 - 25 = 2100 and fit; a 26th would not.
    QStringList words(60, QStringLiteral("fi"));
    report->PrintShapedLine(face, {}, words.join(QLatin1Char(' ')), 24);
    std::vector<TMetaOp> glyphs = GlyphOps(PageOps(1));
    ASSERT_EQ(glyphs.size(), 1u);
    // The recorded operation holds the glyphs through a more general type; the cast reaches the
    // shaped line and its Width().
    const auto *line = dynamic_cast<const TShapedText *>(glyphs[0].glyphs.get());
    ASSERT_NE(line, nullptr);
    // "fi " is 85 pixels wide at 100 pixels an em.
    EXPECT_TRUE(line->Text().endsWith(QStringLiteral(" fi")));
    EXPECT_LE(line->Width(), report->TextAreaWidth());
    // One word more would have been too wide, so the line was not cut shorter than necessary.
    EXPECT_GT(line->Width() + 85, report->TextAreaWidth());
    EXPECT_TRUE(words.join(QLatin1Char(' ')).startsWith(line->Text()));

    // 72 points: 300 pixels a line.
    const int perPage = (report->TextAreaHeight() - 100) / 300; // after the first line
    for (int i = 0; i <= perPage; ++i)
        report->PrintShapedLine(face, {}, QStringLiteral("a"), 72);
    EXPECT_EQ(report->PageNumber(), 2);
    for (int n = 1; n <= 2; ++n)
        for (const TMetaOp &op : GlyphOps(PageOps(n)))
            EXPECT_LE(op.from.y(), MT() + report->TextAreaHeight()) << "page " << n;
    glyphs = GlyphOps(PageOps(2));
    ASSERT_EQ(glyphs.size(), 1u);
    // The ascent of 800 units at 300 pixels an em puts the baseline 240 pixels below the top
    // margin, as on a fresh page.
    EXPECT_EQ(glyphs[0].from.y(), MT() + 240);
    report->EndDoc();
}
