#pragma once

// The report component: text lines, headers, footers, rules and tables laid
// out on recorded pages, previewed and printed.

#include "platform/printing/canvas.h"
#include "platform/printing/printer.h"
#include "report/textlayout.h"
#include "textengine/textsettings.h"

#include <QChar>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TMetafile;
class TPrnMetafileCanvas;

enum TMeasureUnit : std::uint8_t { puMM = 0, puInch = 1 };
enum TLineSpacing : std::uint8_t { lsHalf = 0, lsSingle = 1, lsSingleAndHalf = 2, lsDouble = 3 };
enum TLayoutOption : std::uint8_t {
    loBorderTop = 0, loBorderBottom = 1, loHeaderBold = 2,
    loTableHeaderLinesBold = 3, loFooterBold = 4, loWordWrap = 5
};
// Set of TLayoutOption: bit n set = option n present (32 = {loWordWrap}, 63 = all six).
using TLayoutOptions = std::uint8_t;
constexpr TLayoutOptions LayoutBit(TLayoutOption o) { return TLayoutOptions(1u << unsigned(o)); }
constexpr TLayoutOptions AllLayoutOptions = 63;
// The default for persisted values ({loBorderTop, loBorderBottom, loWordWrap});
// a newly constructed report starts with all six.
constexpr TLayoutOptions DefaultLayoutOptions = 35;

// One cell of a line of cells (PrintCells): its own text, font and place.
struct TReportCell
{
    int X = 0;                     // printer pixels from the left margin
    int Width = 0;                 // printer pixels
    QString Text;
    TFont Font;                    // name, size in points, style, colour, merging
    TReportAlignment Alignment = raLeft;
    bool Frame = false;            // outlined with a thin line
    bool Shade = false;            // filled light grey: a marked empty cell
    bool WholeWords = false;       // a text wider than the cell ends at its last whole word that fits
    // Set: the text is shaped by the text engine and drawn with this face's
    // own glyphs alone (a character it lacks as its missing glyph), with the
    // features, coordinates and language of Shaping (its text and size aside:
    // the cell's Text, and Font's size and colour); the cell is as high as the
    // face's ascent and descent.
    std::shared_ptr<const TTextFace> Face;
    TTextSettings Shaping;
};

class TQvReport;
// A notification handler; the sender is the report.
using TReportNotify = std::function<void(TQvReport *sender)>;
// Where the report shows its printing progress (the preview's status panel).
using TReportStatusSink = std::function<void(const QString &text)>;

// A non-visual report component: lays out text lines, header and footer
// segments with placeholders, rules and column tables on printer pages,
// records the pages for the preview or prints them straight away.
// All geometry in printer pixels of the current printer unless said.
class TQvReport : public QObject
{
public:
    // Fails with EPrinter when there is no printer (after showing
    // "No printer installed!"); no report object remains then.
    explicit TQvReport(QObject *owner = nullptr);
    ~TQvReport() override;

    // The same, but returns null instead of raising when the report cannot be made.
    static TQvReport *Create(QObject *owner = nullptr);

    // --- Published properties -------------------------------------------
    bool Aborted() const { return FAborted; }
    bool Printing() const { return FPrinting; }
    QString Header() const { return FHeader; }
    void SetHeader(const QString &header) { FHeader = header; }
    QString Footer() const { return FFooter; }
    void SetFooter(const QString &footer) { FFooter = footer; }
    QStringList &HeaderLines() { return FHeaderLines; }
    void SetHeaderLines(const QStringList &lines) { FHeaderLines = lines; }
    QStringList &TableHeaderLines() { return FTableHeaderLines; }
    void SetTableHeaderLines(const QStringList &lines) { FTableHeaderLines = lines; }
    QStringList &TableFormatLines() { return FTableFormatLines; }
    void SetTableFormatLines(const QStringList &lines) { FTableFormatLines = lines; }
    QString TableFormat() const { return FTableFormat; }
    void SetTableFormat(const QString &format) { FTableFormat = format; }
    bool PreviewEnabled() const { return FPreviewEnabled; }
    void SetPreviewEnabled(bool enabled) { FPreviewEnabled = enabled; }
    TMeasureUnit MeasureUnit() const { return FMeasureUnit; }
    void SetMeasureUnit(TMeasureUnit unit) { FMeasureUnit = unit; }
    TLineSpacing LineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(TLineSpacing spacing);
    QChar TableSeparator() const { return FTableSeparator; }
    void SetTableSeparator(QChar separator) { FTableSeparator = separator; }
    TLayoutOptions Layout() const { return FLayout; }
    void SetLayout(TLayoutOptions layout);
    std::int32_t LineNumber() const { return FLineNumber; }
    std::int32_t PageNumber() const { return FPageNumber; }
    double PaperHeight();          // measure unit, one decimal
    double PaperWidth();
    double MarginPhysX();          // measure unit, not rounded
    double MarginPhysY();
    double MarginLeft() const;     // measure unit, one decimal, from the paper's edge
    double MarginRight() const;
    double MarginTop() const;
    double MarginBottom() const;
    void SetMarginLeft(double x);
    void SetMarginRight(double x);
    void SetMarginTop(double x);
    void SetMarginBottom(double x);
    // Reading refreshes the surface font and LineHeight, then gives the report font itself.
    TFont &Font();
    void SetFont(const TFont &font);
    QString Title() const;
    void SetTitle(const QString &title);
    std::int32_t PrinterIndex() const;
    void SetPrinterIndex(std::int32_t index);
    std::int32_t Copies() const;
    void SetCopies(std::int32_t copies);
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation orientation);
    TReportNotify OnBeginDoc, OnEndDoc, OnAbort, OnNewLine, OnNewPage;

    // --- Report component ----------------------------------------------
    QStringList Printers() const;
    bool SelectPrinter(const QString &title, const QString &prompt);

    double PixelsToUnitsX(double p) const;
    double PixelsToUnitsY(double p) const;
    int UnitsToPixelsX(double x) const;
    int UnitsToPixelsY(double x) const;
    double MillimetresToUnits(double x) const;
    double UnitsToMillimetres(double x) const;
    // nearest(x * 10^n) / 10^n, halves to even.
    static double RoundDecimals(int n, double x);

    // Derived values: TextAreaWidth/Height (printer pixels), line height of a
    // spacing measured with "X" on Surface, a text's size on Surface.
    int TextAreaWidth() const;
    int TextAreaHeight() const;
    int LineHeightFor(TLineSpacing spacing) const;
    QSize MeasureText(const QString &text) const;

    // --- Text layout (defined in reportlayout.cpp) -------------------
    void BeginDoc();
    void EndDoc();
    std::int32_t NewPage();
    std::int32_t NewLine();
    std::int32_t AdvanceLine(TLineSpacing spacing);
    void PrintText(const QString &text, bool advance, TReportAlignment alignment);
    void PrintLine(const QString &text);
    void PrintTableLine(const QString &text);
    void PrintRule(int thickness);   // 2 thin, 4 thick
    // A line of cells, each in its own font: as high as its tallest cell (and
    // at least minHeight printer pixels), on a new page when it does not fit
    // on this one; then the position moves down by that height. The surface
    // keeps the report font.
    void PrintCells(const std::vector<TReportCell> &cells, int minHeight = 0);
    // A line of text shaped on a face with the settings (their text and size
    // aside) at pointSize, across the text area, laid out as a cell of
    // PrintCells: it ends at its last whole word that fits.
    void PrintShapedLine(const std::shared_ptr<const TTextFace> &face, const TTextSettings &settings,
                         const QString &text, int pointSize);
    QString ExpandPlaceholders(const QString &text) const;
    // A line at the top of every page started from now on, in its own font,
    // followed by "page n of m" once the run's pages are known (by "page n"
    // when pages are printed as they are laid out). Empty: none.
    void SetRunningHead(const QString &text, const TFont &font);
    // Completes the running heads of the recorded pages with their numbers;
    // done by the preview and at the end of a run, and harmless to repeat.
    void NumberRunningHeads();

    // Layout steps, open so that the layout can be checked piece by piece.
    void StartPage();
    // The page-break test: NewPage when the next line would not fit.
    void PageBreakTest();
    QString FitToWidth(const QString &text, int width, bool breakAtChars) const;
    // Whether a start of text, found from its characters' widths, measures
    // wider than width (and so the whole text does).
    bool StartTooWide(const QString &text, int width) const;
    // Alignment and width (printer pixels) of a column format.
    void ParseColumnFormat(const QString &format, TReportAlignment &alignment, int &width) const;
    void BeginBold();
    void EndBold();

    // --- Page recording and printing -------------------------------------
    void OpenRecordedPage();
    void CloseRecordedPage();
    void ClearPages();
    void PrintPage(std::int32_t n);
    // Recorded pages of the current run; page n is RecordedPage(n), from 1.
    int RecordedPageCount() const { return int(Pages.size()); }
    const TMetafile *RecordedPage(int n) const;
    bool RecordingIsClosed() const { return RecordingClosed; }
    void SetStatusSink(TReportStatusSink sink) { StatusSink = std::move(sink); }

    // --- Preview (defined with the preview window) ------------------------
    void Preview(const QString &caption, std::int32_t helpContext);
    void ShowPage(std::int32_t n);

    // Where text and lines are drawn now.
    TCanvas *CurrentSurface() const { return Surface; }
    std::int32_t CurrentXPx() const { return CurrentX; }
    std::int32_t CurrentYPx() const { return CurrentY; }
    std::int32_t LineHeightPx() const { return LineHeight; }
    std::int32_t FooterReservePx() const { return FooterReserve; }
    std::int32_t MarginLeftPxValue() const { return MarginLeftPx; }
    std::int32_t MarginRightPxValue() const { return MarginRightPx; }
    std::int32_t MarginTopPxValue() const { return MarginTopPx; }
    std::int32_t MarginBottomPxValue() const { return MarginBottomPx; }

private:
    friend class TQvReportTestAccess;

    void RefreshSurfaceFont();
    // One margin write: millimetres stored, pixels from the printable area's edge.
    void WriteMargin(double x, bool vertical, double &mm, std::int32_t &px);
    double ReadMargin(double mm) const;
    void FireEvent(const TReportNotify &handler);
    void PrintRunningHead();

    std::vector<std::unique_ptr<TMetafile>> Pages;
    std::unique_ptr<TPrnMetafileCanvas> RecordingSurface;
    bool RecordingClosed = true;
    bool FPreviewEnabled = true;
    bool FAborted = false;
    bool FPrinting = false;
    bool FPieceFits = false; // the next PrintText prints a wrapped piece
    TCanvas *Surface = nullptr;
    std::unique_ptr<TFont> ReportFont;
    double StartTime = 0.0;                  // days since 1899-12-30
    TFontStyles SavedStyle = 0;
    TLayoutOptions FLayout = AllLayoutOptions;
    QChar FTableSeparator = QLatin1Char('|');
    std::int32_t FLineNumber = 0;
    std::int32_t FPageNumber = 0;
    QString FHeader, FFooter;
    QStringList FHeaderLines;
    QString FTableFormat;
    QStringList FTableHeaderLines, FTableFormatLines;
    TMeasureUnit FMeasureUnit = puMM;
    TLineSpacing FLineSpacing = lsSingle;
    std::int32_t LineHeight = 0;             // printer pixels
    std::int32_t MarginTopPx = 0, MarginBottomPx = 0, MarginLeftPx = 0, MarginRightPx = 0; // printer pixels, from the printable area
    double MarginTopMM = 0, MarginBottomMM = 0, MarginLeftMM = 0, MarginRightMM = 0;       // millimetres, from the paper
    std::int32_t FooterReserve = 0;          // printer pixels
    // The running head, and where it was recorded: page number and the index
    // of its text among that page's operations.
    QString RunningHeadText;
    std::unique_ptr<TFont> RunningHeadFont;
    struct RecordedHead
    {
        int page = 0;
        std::size_t op = 0;
        QString text;
    };
    std::vector<RecordedHead> RecordedHeads;
    bool InPageStart = false;                // page furniture being laid out: it never breaks the page
    std::int32_t PixelsPerInchX = 0, PixelsPerInchY = 0;
    std::int32_t CurrentX = 0, CurrentY = 0; // printer pixels
    TReportStatusSink StatusSink;
};

// One printing run of a sheet: begins the document, lays it out (layOut),
// shows it in the print preview, from which it is printed, and ends it. A
// document without a title is named fallbackDocName (a PDF's name). An error
// (of the printer object, say) ends the run, which is closed first, and is
// shown by the standard error display; a cancel by the user says nothing.
void PrintThroughPreview(TQvReport &r, const std::function<void()> &layOut, const QString &fallbackDocName);
