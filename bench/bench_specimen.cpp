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

// fontTools builds a TrueType font of that many glyphs (simple boxes), mapped
// from ASCII and the CJK and Hangul blocks: no such font comes with Debian
// as TrueType (the CJK fonts there are CFF).
const char *const kMakeFont = R"(import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
n = int(sys.argv[2])
codes = list(range(0x20, 0x7F))
for a, b in [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xAC00, 0xD7A3), (0x20000, 0x2A6DF)]:
    codes += range(a, b + 1)
codes = codes[: n - 1]
names = ['.notdef'] + ['g%d' % i for i in range(len(codes))]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({c: names[i + 1] for i, c in enumerate(codes)})
glyphs = {}
for i, name in enumerate(names):
    pen = TTGlyphPen(None)
    w = 100 + (i * 37) % 700
    pen.moveTo((50, 0)); pen.lineTo((50, w)); pen.lineTo((50 + w, w)); pen.lineTo((50 + w, 0)); pen.closePath()
    glyphs[name] = pen.glyph()
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({name: (1000, 50) for name in names})
fb.setupHorizontalHeader(ascent=880, descent=-120)
fb.setupNameTable({'familyName': 'Zelvar Bench Large', 'styleName': 'Regular'})
fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
fb.setupPost()
fb.save(sys.argv[1])
)";

// The font, made once per run and registered for the program; empty when
// fontTools is missing.
const TSpecimen *LargeSpecimen()
{
    static const std::unique_ptr<TSpecimen> specimen = []() -> std::unique_ptr<TSpecimen> {
        const QString path = ScratchPath(QStringLiteral("specimen/large.ttf"));
        for (const QString python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kMakeFont), path, QString::number(kGlyphs)});
            if (p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                break;
        }
        if (!QFileInfo::exists(path) || AddFontResource(path) == 0)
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
