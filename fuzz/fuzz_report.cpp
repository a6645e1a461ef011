// A report run recorded for the preview, laid out from arbitrary header,
// footer, table format, table lines and text lines: every page records, and
// column formats of any width keep the layout within integers.
#include "fuzzsupport.h"

#include "report/report.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

namespace {

// One report object, made at start-up, serves every input, so each run sets its options afresh.
// The input first supplies units, margins and texts, then a list of printing steps between
// BeginDoc and EndDoc. Recorded pages are counted during and after the run and cleared at its end.
std::unique_ptr<TQvReport> report;

QString Text(FuzzedDataProvider &fdp, std::size_t max)
{
    return QString::fromStdString(fdp.ConsumeRandomLengthString(max));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    report.reset(TQvReport::Create());
    if (!report)
        FuzzFailure("no report object (no printer)");
    report->SetPreviewEnabled(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    TQvReport &r = *report;
    r.SetMeasureUnit(TMeasureUnit(fdp.ConsumeIntegralInRange(0, 1)));
    r.SetLineSpacing(TLineSpacing(fdp.ConsumeIntegralInRange(0, 3)));
    r.SetLayout(fdp.ConsumeIntegralInRange<TLayoutOptions>(0, AllLayoutOptions));
    r.SetTableSeparator(QChar(fdp.ConsumeIntegral<char16_t>()));
    r.SetMarginLeft(fdp.ConsumeFloatingPointInRange<double>(0, 100));
    r.SetMarginRight(fdp.ConsumeFloatingPointInRange<double>(0, 100));
    r.SetMarginTop(fdp.ConsumeFloatingPointInRange<double>(0, 100));
    r.SetMarginBottom(fdp.ConsumeFloatingPointInRange<double>(0, 100));
    r.SetHeader(Text(fdp, 40));
    r.SetFooter(Text(fdp, 40));
    r.SetTableFormat(Text(fdp, 2400));
    QStringList tableHeader;
    // Counts down from 0, 1 or 2; at 0 the list stays empty and still replaces the header lines of
    // the run before.
    for (int n = fdp.ConsumeIntegralInRange(0, 2); n > 0; --n)
        tableHeader.append(Text(fdp, 40));
    r.SetTableHeaderLines(tableHeader);

    r.BeginDoc();
    int lines = 0;
    // Ends when the input is used up or after 40 steps, whichever comes first.
    while (fdp.remaining_bytes() > 0 && lines++ < 40) {
        const QString line = Text(fdp, 120);
        switch (fdp.ConsumeIntegralInRange(0, 3)) {
        case 0: r.PrintLine(line); break;
        case 1: r.PrintTableLine(line); break;
        case 2: r.PrintText(line, fdp.ConsumeBool(), TReportAlignment(fdp.ConsumeIntegralInRange(0, 2))); break;
        default: r.NewPage(); break;
        }
        // With 40 steps at most, this leaves room for 50 pages a step on average.
        FUZZ_CHECK(r.RecordedPageCount() <= 2000);
    }
    r.EndDoc();
    // Holds even when the loop never ran: a document without lines still has a page.
    FUZZ_CHECK(r.RecordedPageCount() >= 1);
    r.ClearPages();
    return 0;
}
