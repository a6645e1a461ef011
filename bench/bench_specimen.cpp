// Specimen sheets of a font with 60,000 glyphs: the character set sheet laid
// out into recorded pages, per page, against the plain sample sheet of the
// same font per page, measured in the same pass.
#include "benchsupport.h"

#include "platform/fonts/fontresources.h"
#include "report/report.h"
#include "report/specimen.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kGlyphs = 60000;


// The font, made once per run and registered for the program; empty when
// fontTools is missing.
const TSpecimen *LargeSpecimen()
{
    static const std::unique_ptr<TSpecimen> specimen = []() -> std::unique_ptr<TSpecimen> {
        const QString path = LargeGlyphFont(QStringLiteral("specimen/large.ttf"), kGlyphs);
        if (path.isEmpty() || AddFontResource(path) == 0)
            return nullptr;
        auto s = std::make_unique<TSpecimen>();
        s->facts = ReadFontFacts(path);
        s->family = s->facts.family;
        // The plain sheet's sample: lines of the font's own characters.
        for (int line = 0; line < 400; ++line) {
            QString text;
            for (int i = 0; i < 24; ++i)
                text += QChar(char16_t(0x4E00 + (line * 24 + i) % 20000));
            s->lines << text;
        }
        return s;
    }();
    return specimen.get();
}

std::unique_ptr<TQvReport> NewSheetReport(const TSpecimen &s)
{
    auto r = std::make_unique<TQvReport>();
    r->SetHeader(QString());
    r->SetFooter(QString());
    r->SetLayout(LayoutBit(loWordWrap));
    r->Font().SetName(s.family);
    r->Font().SetSize(12);
    return r;
}

// Milliseconds per recorded page of one run.
template <typename Print>
double MsPerPage(TQvReport &r, Print print)
{
    QElapsedTimer t;
    t.start();
    r.BeginDoc();
    print();
    r.EndDoc();
    r.CloseRecordedPage();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const int pages = r.RecordedPageCount();
    r.ClearPages();
    return pages > 0 ? ms / pages : 0.0;
}

void BM_CharacterSetSheetPage(benchmark::State &state)
{
    const TSpecimen *s = LargeSpecimen();
    if (!s || s->facts.glyphCount < kGlyphs) {
        state.SkipWithError("fontTools (python3-fonttools) could not make the large font");
        return;
    }
    auto r = NewSheetReport(*s);
    double sheet = 0, plain = 0;
    for (auto _ : state) {
        sheet = MsPerPage(*r, [&] { PrintCharacterSet(*r, *s); });
        plain = MsPerPage(*r, [&] {
            for (const QString &line : s->lines)
                r->PrintLine(line);
        });
    }
    state.counters["value"] = sheet;
    state.counters["bound"] = plain;
    state.counters["glyphs"] = double(s->facts.glyphCount);
}

} // namespace

BENCHMARK(BM_CharacterSetSheetPage)->Name("specimen_sheet_page")->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
