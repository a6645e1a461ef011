// The report component: properties, the binding to the printer, margins,
// font and line height, and the recorded pages.
#include "report/report.h"


#include "dialogs/choosefromlist.h"
#include "dialogs/messagedialogs.h"
#include "platform/system/errors.h"
#include "platform/printing/metafile.h"
#include "platform/system/strings.h"
#include "platform/system/translation.h"

#include <cmath>

namespace {

const QString kNoPrinter = QStringLiteral("No printer installed!");

// Nearest integer, halves to the even neighbour.
double Nearest(double v)
{
    return std::nearbyint(v);
}

} // namespace

TQvReport::TQvReport(QObject *owner) : QObject(owner)
{
    QStringList printers;
    bool listed = true;
    try {
        printers = Printer().Printers();
    } catch (...) {
        listed = false;
    }
    if (!listed || printers.isEmpty()) {
        ShowErrorBox(Tr(kNoPrinter));
        throw EPrinter(Tr(kNoPrinter));
    }
    ReportFont = std::make_unique<TFont>();
    Surface = &Printer().Canvas();
    FMeasureUnit = puMM;
    // All millimetre margins are still 0: each is clamped to the unprintable edge.
    SetPrinterIndex(-1);
    // Each step reads Font, which hands the previous steps on to the surface.
    Font().SetName(QStringLiteral("Courier New"));
    Font().SetSize(10);
    Font().SetStyle(0);
    SetLineSpacing(lsSingle);
    SetMarginLeft(15);
    SetMarginRight(15);
    SetMarginTop(15);
    SetMarginBottom(15);
    FHeader = Tr(QStringLiteral(">{Printed %DATE %TIME}"));
    FFooter = Tr(QStringLiteral("<{Program %EXENAME %EXETIME}^{Page %PAGE}"));
    FTableSeparator = QLatin1Char('|');
    FLayout = AllLayoutOptions;
    CurrentX = MarginLeftPx;
    CurrentY = MarginTopPx;
    FLineNumber = 0;
    FPageNumber = 0;
    FooterReserve = 0;
    RecordingClosed = true;
    FPreviewEnabled = true;
}

TQvReport::~TQvReport()
{
    ClearPages();
}

TQvReport *TQvReport::Create(QObject *owner)
{
    try {
        return new TQvReport(owner);
    } catch (const EPrinter &) {
        return nullptr;
    }
}

// --- Properties -----------------------------------------------------------

void TQvReport::SetLineSpacing(TLineSpacing spacing)
{
    // Always re-measures, also for the same value (a changed surface font
    // reaches LineHeight this way).
    FLineSpacing = spacing;
    LineHeight = LineHeightFor(FLineSpacing);
}

void TQvReport::SetLayout(TLayoutOptions layout)
{
    if (layout != FLayout)
        FLayout = layout;
}

double TQvReport::PaperWidth()
{
    return RoundDecimals(1, PixelsToUnitsX(Printer().GetDeviceCaps(PHYSICALWIDTH)));
}

double TQvReport::PaperHeight()
{
    return RoundDecimals(1, PixelsToUnitsY(Printer().GetDeviceCaps(PHYSICALHEIGHT)));
}

double TQvReport::MarginPhysX()
{
    return PixelsToUnitsX(Printer().GetDeviceCaps(PHYSICALOFFSETX));
}

double TQvReport::MarginPhysY()
{
    return PixelsToUnitsY(Printer().GetDeviceCaps(PHYSICALOFFSETY));
}

void TQvReport::WriteMargin(double x, bool vertical, double &mm, std::int32_t &px)
{
    // Margins count from the paper's edge; the pixels count from the
    // printable area's edge, which lies the unprintable edge further in.
    // Both the right and the left margin subtract the left edge, both the
    // top and the bottom the top edge: the far edges are not queried.
    const int offset = Printer().GetDeviceCaps(vertical ? PHYSICALOFFSETY : PHYSICALOFFSETX);
    mm = UnitsToMillimetres(x);
    const int p = (vertical ? UnitsToPixelsY(x) : UnitsToPixelsX(x)) - offset;
    if (p >= 0) {
        px = p;
    } else {
        px = 0;
        mm = UnitsToMillimetres(vertical ? PixelsToUnitsY(offset) : PixelsToUnitsX(offset));
    }
}

double TQvReport::ReadMargin(double mm) const
{
    return RoundDecimals(1, MillimetresToUnits(mm));
}

double TQvReport::MarginLeft() const { return ReadMargin(MarginLeftMM); }
double TQvReport::MarginRight() const { return ReadMargin(MarginRightMM); }
double TQvReport::MarginTop() const { return ReadMargin(MarginTopMM); }
double TQvReport::MarginBottom() const { return ReadMargin(MarginBottomMM); }
void TQvReport::SetMarginLeft(double x) { WriteMargin(x, false, MarginLeftMM, MarginLeftPx); }
void TQvReport::SetMarginRight(double x) { WriteMargin(x, false, MarginRightMM, MarginRightPx); }
void TQvReport::SetMarginTop(double x) { WriteMargin(x, true, MarginTopMM, MarginTopPx); }
void TQvReport::SetMarginBottom(double x) { WriteMargin(x, true, MarginBottomMM, MarginBottomPx); }

void TQvReport::RefreshSurfaceFont()
{
    Surface->Font().Assign(*ReportFont);
    LineHeight = LineHeightFor(FLineSpacing);
}

TFont &TQvReport::Font()
{
    RefreshSurfaceFont();
    return *ReportFont;
}

void TQvReport::SetFont(const TFont &font)
{
    ReportFont->Assign(font);
    Surface->Font().Assign(font);
    LineHeight = LineHeightFor(FLineSpacing);
}

QString TQvReport::Title() const
{
    return Printer().Title();
}

void TQvReport::SetTitle(const QString &title)
{
    Printer().SetTitle(title);
}

std::int32_t TQvReport::PrinterIndex() const
{
    return Printer().PrinterIndex();
}

void TQvReport::SetPrinterIndex(std::int32_t index)
{
    if (index > Printer().Printers().size() - 1)
        index = -1;
    // A refused index leaves the report as it was.
    Printer().SetPrinterIndex(index);
    Printer().Canvas().Font().Assign(Font());
    PixelsPerInchX = Printer().GetDeviceCaps(LOGPIXELSX);
    PixelsPerInchY = Printer().GetDeviceCaps(LOGPIXELSY);
    // Written again in the new printer's pixels; a margin that an earlier
    // printer's larger edge raised keeps its raised value.
    SetMarginLeft(MillimetresToUnits(MarginLeftMM));
    SetMarginRight(MillimetresToUnits(MarginRightMM));
    SetMarginTop(MillimetresToUnits(MarginTopMM));
    SetMarginBottom(MillimetresToUnits(MarginBottomMM));
}

std::int32_t TQvReport::Copies() const
{
    return Printer().Copies();
}

void TQvReport::SetCopies(std::int32_t copies)
{
    Printer().SetCopies(copies);
}

TPrinterOrientation TQvReport::Orientation() const
{
    return Printer().Orientation();
}

void TQvReport::SetOrientation(TPrinterOrientation orientation)
{
    const double left = MarginLeft(), right = MarginRight(), top = MarginTop(), bottom = MarginBottom();
    Printer().SetOrientation(orientation);
    SetMarginLeft(left);
    SetMarginRight(right);
    SetMarginTop(top);
    SetMarginBottom(bottom);
    SetLineSpacing(FLineSpacing);
}

// --- Printer choice ---------------------------------------------------------

QStringList TQvReport::Printers() const
{
    return Printer().Printers();
}

bool TQvReport::SelectPrinter(const QString &title, const QString &prompt)
{
    std::int32_t index = PrinterIndex();
    if (!ChooseFromList(title, prompt, Printers(), index, 0))
        return false;
    SetPrinterIndex(index);
    return true;
}

// --- Conversions ------------------------------------------------------------

double TQvReport::PixelsToUnitsX(double p) const
{
    return FMeasureUnit == puMM ? p * 25.4 / PixelsPerInchX : p / PixelsPerInchX;
}

double TQvReport::PixelsToUnitsY(double p) const
{
    return FMeasureUnit == puMM ? p * 25.4 / PixelsPerInchY : p / PixelsPerInchY;
}

int TQvReport::UnitsToPixelsX(double x) const
{
    return int(Nearest(FMeasureUnit == puMM ? PixelsPerInchX * x / 25.4 : PixelsPerInchX * x));
}

int TQvReport::UnitsToPixelsY(double x) const
{
    return int(Nearest(FMeasureUnit == puMM ? PixelsPerInchY * x / 25.4 : PixelsPerInchY * x));
}

double TQvReport::MillimetresToUnits(double x) const
{
    return FMeasureUnit == puMM ? x : x / 25.4;
}

double TQvReport::UnitsToMillimetres(double x) const
{
    return FMeasureUnit == puMM ? x : x * 25.4;
}

double TQvReport::RoundDecimals(int n, double x)
{
    double f = 1;
    for (int i = 0; i < n; ++i)
        f *= 10;
    return Nearest(x * f) / f;
}

// --- Derived values -----------------------------------------------------------

int TQvReport::TextAreaWidth() const
{
    return Printer().PageWidth() - MarginLeftPx - MarginRightPx;
}

int TQvReport::TextAreaHeight() const
{
    return Printer().PageHeight() - MarginTopPx - MarginBottomPx - FooterReserve;
}

int TQvReport::LineHeightFor(TLineSpacing spacing) const
{
    const int h = Surface->TextExtent(QStringLiteral("X")).height();
    switch (spacing) {
    case lsHalf: return h / 2;
    case lsSingle: return h;
    case lsSingleAndHalf: return h + h / 2;
    case lsDouble: return 2 * h;
    }
    return h;
}

QSize TQvReport::MeasureText(const QString &text) const
{
    return Surface->TextExtent(text);
}

void TQvReport::FireEvent(const TReportNotify &handler)
{
    if (handler)
        handler(this);
}

// --- Recorded pages -------------------------------------------------------------

void TQvReport::OpenRecordedPage()
{
    CloseRecordedPage();
    Pages.push_back(std::make_unique<TMetafile>());
    RecordingSurface = std::make_unique<TPrnMetafileCanvas>(*Pages.back(), Printer().Metrics());
    RecordingClosed = false;
    Surface = RecordingSurface.get();
    // The page's text in the report font at its true point size on the
    // printer, without background.
    Surface->Font().Assign(Font());
    Surface->Brush().Style = bsClear;
    Surface->Font().SetName(Font().Name());
    Surface->Font().SetPixelsPerInch(PixelsPerInchY);
    Surface->Font().SetSize(Font().Size());
}

void TQvReport::CloseRecordedPage()
{
    if (RecordingClosed)
        return;
    // Drawing on a closed page is not allowed; the surface falls back to the
    // printer's, so that a stray call measures there instead of touching the
    // finished recorder.
    if (Surface == RecordingSurface.get())
        Surface = &Printer().Canvas();
    RecordingSurface.reset();
    RecordingClosed = true;
}

void TQvReport::ClearPages()
{
    CloseRecordedPage();
    while (!Pages.empty())
        Pages.pop_back();
}

const TMetafile *TQvReport::RecordedPage(int n) const
{
    if (n < 1 || n > int(Pages.size()))
        return nullptr;
    return Pages[size_t(n - 1)].get();
}

void TQvReport::PrintPage(std::int32_t n)
{
    if (n < 1 || n > std::int32_t(Pages.size()))
        return;
    NumberRunningHeads();
    const QString status = FormatText(Tr(QStringLiteral("Printing Page %d of %d")), {n, FPageNumber});
    if (StatusSink)
        StatusSink(status);
    // Over the whole printable area of the printer's current page.
    Printer().Canvas().StretchDraw(QRect(0, 0, Printer().PageWidth(), Printer().PageHeight()),
                                   *Pages[size_t(n - 1)]);
}
