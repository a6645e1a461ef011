// The report's text layout: the run, the page furniture, lines with
// segments, wrapping and clipping, rules, tables, line advance and page breaks.
#include "report/report.h"

#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "report/textlayout.h"
#include "platform/system/translation.h"
#include "textengine/shapedtext.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QString kCannotBegin = QStringLiteral("Unable to begin printing.");
const QString kCannotFinish = QStringLiteral("Unable to finish printing.");
const QString kCannotNewPage = QStringLiteral("Unable to print a new page.");

// Width of a text on a surface, printer pixels; a printer error counts as 0.
int SafeTextWidth(TCanvas *surface, const QString &text)
{
    try {
        return surface->TextExtent(text).width();
    } catch (const EPrinter &) {
        return 0;
    }
}

// Widths of single characters on a surface, to guess where a text is cut.
TCharAdvance CharAdvanceOn(TCanvas *surface)
{
    return [surface](char32_t c) { return surface->CharAdvance(c); };
}

// Sets a flag for the lifetime of the guard, also when an error leaves.
class FlagGuard
{
public:
    explicit FlagGuard(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = old_; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    bool &flag_;
    bool old_;
};

// x of a text w pixels wide in a column from x0, width pixels wide. Table
// columns add up beyond the integer range (a format may ask for a kilometre
// per column): such positions, far off the paper, stop at the range's ends.
int AlignedX(long long x0, long long width, long long w, TReportAlignment alignment)
{
    long long x = x0;
    switch (alignment) {
    case raRight: x = x0 + width - w; break;
    case raCentre: x = x0 + (width - w) / 2; break; // truncates toward zero
    case raLeft: break;
    }
    return int(std::clamp<long long>(x, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// --- Report run ---------------------------------------------------------------

void TQvReport::BeginDoc()
{
    Surface = &Printer().Canvas();
    ClearPages();
    RecordedHeads.clear();
    FPageNumber = 0;
    StartTime = DateTimeToDays(QDateTime::currentDateTime());
    FireEvent(OnBeginDoc);
    if (!FPreviewEnabled) {
        Surface = &Printer().Canvas();
        // The document name is Title, which lives in the printer object.
        try {
            Printer().BeginDoc();
        } catch (const EPrinter &) {
            throw EPrinter(Tr(kCannotBegin));
        }
    }
    FPrinting = true;
    FAborted = false;
    FireEvent(OnNewPage);
    StartPage();
}

void TQvReport::EndDoc()
{
    if (!FPreviewEnabled) {
        try {
            Printer().EndDoc();
        } catch (const EPrinter &) {
            throw EPrinter(Tr(kCannotFinish));
        }
    }
    FireEvent(OnEndDoc);
    Surface = &Printer().Canvas();
    FPrinting = false;
    FAborted = false;
}

// --- Pages ----------------------------------------------------------------------

std::int32_t TQvReport::NewPage()
{
    // Outside a run there is no page to start (and no recorded page may be
    // added to a finished run).
    if (!FPrinting)
        return FPageNumber;
    FireEvent(OnNewPage);
    StartPage();
    return FPageNumber;
}

void TQvReport::StartPage()
{
    if (!FPrinting)
        return;
    if (FPreviewEnabled) {
        OpenRecordedPage();
    } else if (FPageNumber > 0) {
        // The first page of a direct run is the one the document started.
        try {
            Printer().NewPage();
        } catch (const EPrinter &) {
            throw EPrinter(Tr(kCannotNewPage));
        }
    }
    ++FPageNumber;
    FooterReserve = 0;

    // The furniture draws where it must even when the text area is lower
    // than a line: a page break from here would start pages without end.
    FlagGuard furniture(InPageStart);
    const int pageHeight = Printer().PageHeight(); // printer pixels
    const int rulePen = (PixelsPerInchY / 300) * 2;

    if (FLayout & LayoutBit(loBorderBottom)) {
        CurrentX = MarginLeftPx;
        CurrentY = pageHeight - MarginBottomPx;
        if (!FFooter.isEmpty())
            CurrentY -= int(std::nearbyint(LineHeight * 1.5)); // halves to even
        Surface->Pen().Width = rulePen;
        Surface->MoveTo(MarginLeftPx, CurrentY);
        Surface->LineTo(MarginLeftPx + TextAreaWidth(), CurrentY);
        FooterReserve += LineHeight;
    }

    if (!FFooter.isEmpty()) {
        CurrentX = MarginLeftPx;
        CurrentY = pageHeight - MarginBottomPx - LineHeight;
        const bool bold = FLayout & LayoutBit(loFooterBold);
        if (bold)
            BeginBold();
        PrintText(ExpandPlaceholders(FFooter), false, raLeft);
        if (bold)
            EndBold();
        FooterReserve += LineHeight;
    }

    CurrentX = MarginLeftPx;
    CurrentY = MarginTopPx;

    if (!RunningHeadText.isEmpty() && RunningHeadFont && FPageNumber > 1)
        PrintRunningHead();

    if (!FHeader.isEmpty()) {
        const bool bold = FLayout & LayoutBit(loHeaderBold);
        if (bold)
            BeginBold();
        PrintLine(ExpandPlaceholders(FHeader));
        if (bold)
            EndBold();
    }

    if (FLayout & LayoutBit(loBorderTop)) {
        Surface->Pen().Width = rulePen;
        if (!FHeader.isEmpty())
            CurrentY += LineHeight / 2;
        Surface->MoveTo(MarginLeftPx, CurrentY);
        Surface->LineTo(MarginLeftPx + TextAreaWidth(), CurrentY);
        CurrentY += LineHeight;
    }

    FLineNumber = 0;

    if (!FTableHeaderLines.isEmpty()) {
        const bool bold = FLayout & LayoutBit(loTableHeaderLinesBold);
        if (bold)
            BeginBold();
        const QStringList lines = FTableHeaderLines; // a handler may change the list
        for (const QString &line : lines)
            PrintTableLine(line);
        if (bold)
            EndBold();
        // The body's line count starts after all of the furniture.
        FLineNumber = 0;
    }
}

void TQvReport::PageBreakTest()
{
    if (InPageStart)
        return;
    if (CurrentY + LineHeight >= MarginTopPx + TextAreaHeight())
        NewPage();
}

void TQvReport::BeginBold()
{
    SavedStyle = Surface->Font().Style();
    Surface->Font().SetStyle(SavedStyle | fsBold);
}

void TQvReport::EndBold()
{
    Surface->Font().SetStyle(SavedStyle);
}

// --- Line advance --------------------------------------------------------------

std::int32_t TQvReport::AdvanceLine(TLineSpacing spacing)
{
    if (!FPrinting)
        return FLineNumber;
    FireEvent(OnNewLine);
    CurrentY += LineHeightFor(spacing); // measured afresh on the surface
    CurrentX = MarginLeftPx;
    return ++FLineNumber;
}

std::int32_t TQvReport::NewLine()
{
    return AdvanceLine(FLineSpacing);
}

// --- Text lines ------------------------------------------------------------------

void TQvReport::PrintText(const QString &text, bool advance, TReportAlignment alignment)
{
    // Output outside a run is ignored: no page, no counter, no event.
    if (!FPrinting)
        return;
    // Only the piece handed down by the wrapping below is known to fit.
    const bool pieceFits = std::exchange(FPieceFits, false);

    if (text == QLatin1String("$--")) {
        PrintRule(2);
        return;
    }
    if (text == QLatin1String("$==")) {
        PrintRule(4);
        return;
    }

    QString left, centre, right;
    if (SplitSegments(text, left, centre, right)) {
        PrintText(left, false, raLeft);
        PrintText(centre, false, raCentre);
        PrintText(right, false, raRight);
        if (advance)
            NewLine();
        return;
    }

    QString line = text;
    const int areaWidth = TextAreaWidth();
    // A single character cannot be shortened: wrapping it would print it
    // again and again, so it is drawn once like an unwrapped line.
    const bool wrap = (FLayout & LayoutBit(loWordWrap)) && CharacterCount(line) > 1;
    // A long line that is to be wrapped is shown too wide by a start of it;
    // measuring that start spares shaping the whole line. A left-aligned
    // wrapped piece needs no width at all: cut from a start that fits, it fits.
    int w = 0; // printer pixels
    if (!(pieceFits && alignment == raLeft))
        w = wrap && StartTooWide(line, areaWidth) ? areaWidth + 1 : SafeTextWidth(Surface, line);
    if (w > areaWidth) {
        if (wrap) {
            QString rest = line;
            while (!rest.isEmpty()) {
                const QString part = FitToWidth(rest, areaWidth, true);
                const QString piece = TrimBlanks(part);
                if (!piece.isEmpty()) {
                    FPieceFits = true;
                    PrintText(piece, true, alignment);
                }
                if (part.size() >= rest.size())
                    rest.clear();
                else
                    rest.remove(0, part.size());
            }
            return; // every piece advanced its own line
        }
        line = FitToWidth(line, areaWidth, false);
        w = SafeTextWidth(Surface, line);
    }

    if (advance)
        PageBreakTest();

    CurrentX = AlignedX(MarginLeftPx, areaWidth, w, alignment);
    if (!line.isEmpty()) {
        try {
            Surface->TextOut(CurrentX, CurrentY, line);
        } catch (const EPrinter &) {
            // The line is skipped; the advance still happens.
        }
    }

    if (advance)
        NewLine();
}

void TQvReport::PrintLine(const QString &text)
{
    PrintText(text, true, raLeft);
}

bool TQvReport::StartTooWide(const QString &text, int width) const
{
    TCanvas *surface = Surface;
    const qsizetype over = GuessTooWideStart(text, width, CharAdvanceOn(surface));
    return over >= 0 && SafeTextWidth(surface, text.left(over)) > width;
}

QString TQvReport::FitToWidth(const QString &text, int width, bool breakAtChars) const
{
    TCanvas *surface = Surface;
    return ::FitToWidth(
        text, width, breakAtChars, [surface](const QString &s) { return SafeTextWidth(surface, s); },
        CharAdvanceOn(surface));
}

// --- Running heads ----------------------------------------------------------------

namespace {

QString NumberedHead(const QString &head, int page, int pages)
{
    return pages > 0 ? Tr(QStringLiteral("%1 — page %2 of %3")).arg(head).arg(page).arg(pages)
                     : Tr(QStringLiteral("%1 — page %2")).arg(head).arg(page);
}

} // namespace

void TQvReport::SetRunningHead(const QString &text, const TFont &font)
{
    RunningHeadText = text;
    RunningHeadFont = std::make_unique<TFont>(font);
}

void TQvReport::PrintRunningHead()
{
    const TFont saved = Surface->Font();
    TFont f = saved; // the surface's resolution
    f.Assign(*RunningHeadFont);
    Surface->Font() = f;
    const int height = MeasureTextExtent(f, QStringLiteral("X")).height();
    if (RecordingSurface && Surface == RecordingSurface.get()) {
        // The page count is known once the run is laid out: the number follows then.
        RecordedHeads.push_back({FPageNumber, RecordingSurface->Recorded().size(), RunningHeadText});
        Surface->TextOut(MarginLeftPx, CurrentY, RunningHeadText);
    } else {
        Surface->TextOut(MarginLeftPx, CurrentY, NumberedHead(RunningHeadText, FPageNumber, 0));
    }
    Surface->Font() = saved;
    CurrentY += height + height / 2;
}

void TQvReport::NumberRunningHeads()
{
    CloseRecordedPage();
    const int pages = RecordedPageCount();
    for (const RecordedHead &head : RecordedHeads)
        if (head.page >= 1 && head.page <= pages)
            Pages[std::size_t(head.page - 1)]->SetText(head.op, NumberedHead(head.text, head.page, pages));
}

// --- Segments and placeholders ---------------------------------------------------

QString TQvReport::ExpandPlaceholders(const QString &text) const
{
    const QFileInfo program(Application().ExeName());
    TPlaceholderValues values;
    values.LineNumber = FLineNumber;
    values.PageNumber = FPageNumber;
    values.StartTime = DaysToDateTime(StartTime);
    values.ExeName = program.fileName();
    if (program.exists())
        values.ExeModified = program.lastModified();
    return ExpandPlaceholderValues(text, values);
}

// --- Rules ------------------------------------------------------------------------

void TQvReport::PrintRule(int thickness)
{
    if (!FPrinting)
        return;
    PageBreakTest();
    // 2 pixels thin, 4 thick at 300 dots per inch; 0 (the thinnest) below.
    Surface->Pen().Width = (PixelsPerInchY / 300) * thickness;
    Surface->MoveTo(MarginLeftPx, CurrentY);
    Surface->LineTo(MarginLeftPx + TextAreaWidth(), CurrentY);
    AdvanceLine(lsHalf);
}

// --- Tables -----------------------------------------------------------------------

void TQvReport::ParseColumnFormat(const QString &format, TReportAlignment &alignment, int &width) const
{
    const TColumnFormat column = ParseColumnFormatText(format);
    alignment = column.Alignment;
    if (!column.IsNumber) {
        width = 1;
        return;
    }
    // Far beyond any paper (a kilometre), so that the pixels fit an integer.
    const double limit = MillimetresToUnits(1.0e6);
    width = UnitsToPixelsX(std::clamp(column.Width, -limit, limit));
}

void TQvReport::PrintTableLine(const QString &text)
{
    if (!FPrinting)
        return;
    const QStringList formats = SplitAtSeparator(FTableFormat, FTableSeparator);
    const QStringList cells = SplitAtSeparator(text, FTableSeparator);
    long long x = MarginLeftPx; // printer pixels; the sum of the column widths
    try {
        PageBreakTest();
        for (qsizetype i = 0; i < formats.size(); ++i) {
            TReportAlignment alignment = raLeft;
            int width = 1; // printer pixels
            ParseColumnFormat(formats.at(i), alignment, width);
            QString cell = i < cells.size() ? cells.at(i) : QString();
            if (cell.contains(QLatin1String("{$")))
                cell = ExpandPlaceholders(cell);
            cell = FitToWidth(cell, width, false);
            const int w = SafeTextWidth(Surface, cell);
            CurrentX = AlignedX(x, width, w, alignment);
            if (!cell.isEmpty())
                Surface->TextOut(CurrentX, CurrentY, cell);
            x += width;
        }
    } catch (...) {
        NewLine();
        throw;
    }
    NewLine();
}

// --- Lines of cells ----------------------------------------------------------------

void TQvReport::PrintCells(const std::vector<TReportCell> &cells, int minHeight)
{
    if (!FPrinting)
        return;
    const auto cellFont = [this](const TReportCell &cell) {
        TFont f = Surface->Font(); // the surface's resolution
        f.Assign(cell.Font);
        return f;
    };
    int height = std::max(minHeight, 0); // printer pixels
    // Cells of a face are shaped first: their height is the face's.
    std::vector<std::shared_ptr<TShapedText>> shaped(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TReportCell &cell = cells[i];
        if (!cell.Face || !cell.Face->Valid()) {
            height = std::max(height, MeasureTextExtent(cellFont(cell), QStringLiteral("X")).height());
            continue;
        }
        auto text = std::make_shared<TShapedText>(cell.Face);
        ApplySettings(cell.Shaping, *text);
        text->SetPixelSize(cell.Font.Size() * qreal(cellFont(cell).PixelsPerInch()) / 72);
        text->SetText(cell.Text);
        height = std::max(height, int(std::ceil(text->Ascent() + text->Descent())));
        shaped[i] = std::move(text);
    }
    // A line taller than a whole page is drawn on a fresh page all the same.
    if (!InPageStart && FLineNumber > 0 && CurrentY + height >= MarginTopPx + TextAreaHeight())
        NewPage();
    const TFont saved = Surface->Font();
    const TPen savedPen = Surface->Pen();
    const TBrush savedBrush = Surface->Brush();
    try {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const TReportCell &cell = cells[i];
            const int x = MarginLeftPx + cell.X;
            if (cell.Shade) {
                Surface->Brush() = TBrush{TColor(0xDDDDDD), bsSolid}; // light grey
                Surface->FillRect(QRect(x, CurrentY, cell.Width, height));
            }
            if (cell.Frame) {
                Surface->Pen() = TPen{0, clBlack, psSolid};
                Surface->Brush() = TBrush{clWhite, bsClear};
                Surface->Rectangle(x, CurrentY, x + cell.Width, CurrentY + height);
            }
            Surface->Brush() = savedBrush;
            if (cell.Text.isEmpty())
                continue;
            Surface->Font() = cellFont(cell);
            if (cell.Face) {
                // Only the face's own glyphs: a face that cannot be read draws nothing.
                const std::shared_ptr<TShapedText> &glyphs = shaped[i];
                if (!glyphs)
                    continue;
                const auto width = [&glyphs] { return int(std::ceil(glyphs->Width())); };
                if (cell.WholeWords && width() > cell.Width) {
                    const QString whole = cell.Text;
                    const QString fitted = FitWholeWords(whole, cell.Width, [&](const QString &t) {
                        glyphs->SetText(t);
                        return width();
                    });
                    glyphs->SetText(fitted);
                }
                CurrentX = AlignedX(x, cell.Width, width(), cell.Alignment);
                Surface->DrawGlyphs(CurrentX, CurrentY + int(std::lround(glyphs->Ascent())), glyphs);
                continue;
            }
            QString text = cell.Text;
            int w = SafeTextWidth(Surface, text);
            if (cell.WholeWords && w > cell.Width) {
                text = FitWholeWords(text, cell.Width, [this](const QString &t) { return SafeTextWidth(Surface, t); });
                w = SafeTextWidth(Surface, text);
            }
            CurrentX = AlignedX(x, cell.Width, w, cell.Alignment);
            Surface->TextOut(CurrentX, CurrentY, text);
        }
    } catch (...) {
        Surface->Font() = saved;
        Surface->Pen() = savedPen;
        Surface->Brush() = savedBrush;
        throw;
    }
    Surface->Font() = saved;
    Surface->Pen() = savedPen;
    Surface->Brush() = savedBrush;
    FireEvent(OnNewLine);
    CurrentY += height;
    CurrentX = MarginLeftPx;
    ++FLineNumber;
}

void TQvReport::PrintShapedLine(const std::shared_ptr<const TTextFace> &face, const TTextSettings &settings,
                                const QString &text, int pointSize)
{
    TReportCell cell;
    cell.Width = TextAreaWidth();
    cell.Text = text;
    cell.Font.SetSize(pointSize);
    cell.WholeWords = true;
    cell.Face = face;
    cell.Shaping = settings;
    PrintCells({cell});
}
