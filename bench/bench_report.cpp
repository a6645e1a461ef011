// Report figures: laying out a long report into recorded pages, and showing
// one dense page in the preview.
#include "benchsupport.h"

#include "platform/printing/metafile.h"
#include "report/report.h"
#include "report/previewwindow.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const QString kReportFont = QStringLiteral("DejaVu Sans");
constexpr int kReportPoints = 10;

// Long lines of words that the report wraps, about six printed lines each.
QStringList LongLines(int count)
{
    static const char *const words[] = {"font", "preview", "glyph", "outline", "kerning", "baseline", "serif",
                                        "typeface", "hinting", "the", "of", "and", "ascender", "ligature"};
    QRandomGenerator gen(7);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line = QStringLiteral("%1:").arg(i);
        while (line.size() < 600) {
            line += QLatin1Char(' ');
            line += QLatin1String(words[gen.bounded(int(std::size(words)))]);
        }
        lines << line;
    }
    return lines;
}

std::unique_ptr<TQvReport> NewReport()
{
    auto r = std::make_unique<TQvReport>();
    r->SetHeader(QString());
    r->SetFooter(QString());
    r->SetLayout(LayoutBit(loWordWrap));
    r->Font().SetName(kReportFont);
    r->Font().SetSize(kReportPoints);
    return r;
}

// The lines that fill exactly 1,000 pages.
const QStringList &ThousandPages()
{
    static const QStringList lines = [] {
        const QStringList candidates = LongLines(20000);
        auto r = NewReport();
        r->BeginDoc();
        int n = 0;
        while (n < candidates.size()) {
            r->PrintLine(candidates.at(n));
            if (r->PageNumber() > 1000)
                break;
            ++n;
        }
        r->EndDoc();
        return candidates.mid(0, n);
    }();
    return lines;
}

void BM_ReportLayout(benchmark::State &state)
{
    const QStringList &lines = ThousandPages();
    auto r = NewReport();
    for (auto _ : state) {
        r->BeginDoc();
        for (const QString &line : lines)
            r->PrintLine(line);
        r->EndDoc();
        state.PauseTiming();
        const int pages = r->RecordedPageCount();
        r->ClearPages();
        state.ResumeTiming();
        if (pages != 1000)
            state.SkipWithError("the sample did not give 1,000 pages");
    }
}

// Qt's text document laying out the same text and printing it to PDF on the
// same paper, margins and resolution.
void BM_ReportLayoutBound(benchmark::State &state)
{
    const QString text = ThousandPages().join(QLatin1Char('\n'));
    auto r = NewReport();
    const QMarginsF margins(r->MarginLeft(), r->MarginTop(), r->MarginRight(), r->MarginBottom());
    const QString pdf = ScratchPath(QStringLiteral("report/bound.pdf"));
    QFont font(kReportFont);
    font.setPointSize(kReportPoints);
    for (auto _ : state) {
        QTextDocument doc;
        doc.setDefaultFont(font);
        doc.setPlainText(text);
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(300);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(margins, QPageLayout::Millimeter);
        doc.print(&printer);
        state.counters["pages"] = doc.pageCount();
    }
    QFile::remove(pdf);
}

// A report of two dense pages for the preview.
TQvReport &PreviewReport()
{
    static const std::unique_ptr<TQvReport> r = [] {
        auto report = NewReport();
        report->BeginDoc();
        for (const QString &line : LongLines(30))
            report->PrintLine(line);
        report->EndDoc();
        return report;
    }();
    return *r;
}

QSize gPreviewSize; // the paint area at whole-page zoom, from the figure

void BM_PreviewPage(benchmark::State &state)
{
    TQvReport &r = PreviewReport();
    // The preview is modal: the timing runs inside its event loop.
    QTimer::singleShot(0, [&] {
        r.ShowPage(1);
        QWidget *paper = FormPreview->PaintBox1;
        QImage image(paper->size(), QImage::Format_ARGB32_Premultiplied);
        gPreviewSize = paper->size();
        for (auto _ : state) {
            r.ShowPage(1);
            paper->render(&image);
        }
        state.counters["width"] = paper->width();
        FormPreview->QvBtnExitClick();
    });
    r.Preview(QStringLiteral("Preview"), 0);
}

// The paint area at whole-page zoom: from the figure when it ran first
// (the runs come in random order), else from opening the preview once.
QSize PreviewPaperSize()
{
    if (gPreviewSize.isEmpty()) {
        TQvReport &r = PreviewReport();
        QTimer::singleShot(0, [&] {
            r.ShowPage(1);
            gPreviewSize = FormPreview->PaintBox1->size();
            FormPreview->QvBtnExitClick();
        });
        r.Preview(QStringLiteral("Preview"), 0);
    }
    return gPreviewSize;
}

// The same text runs drawn straight with QPainter onto an image of the same size.
void BM_PreviewPageBound(benchmark::State &state)
{
    const TMetafile *page = PreviewReport().RecordedPage(1);
    if (!page || PreviewPaperSize().isEmpty()) {
        state.SkipWithError("no preview size");
        return;
    }
    QImage image(gPreviewSize, QImage::Format_ARGB32_Premultiplied);
    const QSize frame = page->FramePixels();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(double(image.width()) / frame.width(), double(image.height()) / frame.height());
        for (const TMetaOp &op : page->Operations()) {
            if (op.kind != TMetaOp::Text)
                continue;
            p.setFont(op.font.ToQFont());
            p.drawText(op.from + QPoint(0, p.fontMetrics().ascent()), op.text);
        }
    }
}

} // namespace

BENCHMARK(BM_ReportLayout)->Name("report_layout")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_ReportLayoutBound)->Name("report_layout/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_PreviewPage)->Name("preview_page")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_PreviewPageBound)->Name("preview_page/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
