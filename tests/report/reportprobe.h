#pragma once

#include "platform/printing/canvas.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printer.h"
#include "report/report.h"

#include <QList>

// Reaches into a report's private state where a test has to stage a
// situation the public operations cannot set up directly.
class TQvReportTestAccess
{
public:
    static void SetSurface(TQvReport &report, TCanvas *surface) { report.Surface = surface; }
    static void SetPageNumber(TQvReport &report, int n) { report.FPageNumber = n; }
};

// A surface whose every text is 10 pixels per character wide and a fixed
// number of pixels high; draws nothing.
class FixedMetricsCanvas final : public TCanvas
{
public:
    explicit FixedMetricsCanvas(int height) : height_(height) {}
    QSize TextExtent(const QString &text) override { return QSize(10 * int(text.size()), height_); }
    void TextOut(int, int, const QString &) override {}
    void Rectangle(int, int, int, int) override {}
    void FillRect(const QRect &) override {}
    void StretchDraw(const QRect &, const TMetafile &) override {}

protected:
    void DrawLine(const QPoint &, const QPoint &) override {}

private:
    int height_;
};

// Two virtual printers for report tests: the default one at 600 dots per
// inch on A4 with 4.23 mm unprintable edges, and one at 300 dots per inch on
// Letter with 20 mm edges.
inline QList<TVirtualPrinter> ReportTestPrinters()
{
    TVirtualPrinter a;
    a.Name = QStringLiteral("Laser A4");
    a.DpiX = a.DpiY = 600;
    a.PaperMM = QSizeF(210.0, 297.0);
    a.EdgeLeftMM = a.EdgeTopMM = a.EdgeRightMM = a.EdgeBottomMM = 4.23;
    TVirtualPrinter b;
    b.Name = QStringLiteral("Wide edges Letter");
    b.DpiX = b.DpiY = 300;
    b.PaperMM = QSizeF(215.9, 279.4);
    b.EdgeLeftMM = b.EdgeTopMM = b.EdgeRightMM = b.EdgeBottomMM = 20.0;
    return {a, b};
}
