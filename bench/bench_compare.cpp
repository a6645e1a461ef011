// Compare figures: the redraw of eight fonts in the compare window's
// drawing against eight single draws of the same text; the difference table
// of two 60,000-glyph fonts against reading both fonts' character maps.
#include "benchsupport.h"

#include "compare/comparefonts.h"
#include "fontres/fontdifferences.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

namespace {

constexpr int kGlyphs = 60000;
const QString kText = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789");

// Eight renamed copies of DejaVu Sans in the compare list.
TCompareList *EightFonts()
{
    static const std::unique_ptr<TCompareList> list = [] {
        auto l = std::make_unique<TCompareList>();
        const QString source = SetupFontFile(QStringLiteral("DejaVuSans.ttf"));
        if (source.isEmpty())
            return l;
        for (int i = 0; i < TCompareList::MaxFonts; ++i) {
            const QString path = ScratchPath(QStringLiteral("compare/f%1.ttf").arg(i));
            WriteFile(path, RenamedFont(source, 7000 + i));
            l->AddFile(path);
        }
        return l;
    }();
    return list.get();
}

void BM_CompareRedraw(benchmark::State &state)
{
    TCompareList *list = EightFonts();
    if (list->Count() < TCompareList::MaxFonts) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    QImage image(1200, 1200, QImage::Format_ARGB32_Premultiplied);
    const TFamilyBlockDrawer drawer;
    TCompareLabels labels; // kept between redraws, as the window keeps them
    constexpr int Points = 24;
    constexpr int Rounds = 20;
    // Warm the glyph caches for both ways alike.
    {
        QPainter p(&image);
        DrawCompareBlocks(p, drawer, list->Fonts(), kText, Points, image.rect(), false, &labels);
    }
    double compare = 0, single = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < Rounds; ++r) {
            image.fill(Qt::white);
            QPainter p(&image);
            DrawCompareBlocks(p, drawer, list->Fonts(), kText, Points, image.rect(), false, &labels);
        }
        compare = double(t.nsecsElapsed()) / 1e6 / Rounds;
        t.restart();
        for (int r = 0; r < Rounds; ++r) {
            image.fill(Qt::white);
            QPainter p(&image);
            int y = 40;
            for (const TCompareFont &f : list->Fonts()) {
                drawer.DrawText(p, f, kText, Points, 8, y, Qt::black);
                y += 60;
            }
        }
        single = double(t.nsecsElapsed()) / 1e6 / Rounds;
    }
    state.counters["value"] = compare;
    state.counters["bound"] = single;
}

// Every code a face's Unicode character map maps, read with FreeType.
qint64 ReadCharacterMap(FT_Library lib, const QString &path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.toLocal8Bit().constData(), 0, &face) != 0)
        return 0;
    qint64 count = 0;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        FT_UInt glyph = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph))
            ++count;
    }
    FT_Done_Face(face);
    return count;
}

void BM_DifferenceTable(benchmark::State &state)
{
    static const QString first = LargeGlyphFont(QStringLiteral("compare/large1.ttf"), kGlyphs, QStringLiteral("Zelvar Diff One"));
    static const QString second = LargeGlyphFont(QStringLiteral("compare/large2.ttf"), kGlyphs - 500, QStringLiteral("Zelvar Diff Two"));
    if (first.isEmpty() || second.isEmpty()) {
        state.SkipWithError("fontTools (python3-fonttools) could not make the large fonts");
        return;
    }
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    double table = 0, maps = 0;
    qint64 rows = 0, codes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const TFontComparison c = CompareFonts(ReadFontFacts(first), ReadFontFacts(second));
        table = double(t.nsecsElapsed()) / 1e6;
        rows = c.rows.size();
        t.restart();
        codes = ReadCharacterMap(lib, first) + ReadCharacterMap(lib, second);
        maps = double(t.nsecsElapsed()) / 1e6;
    }
    FT_Done_FreeType(lib);
    state.counters["value"] = table;
    state.counters["bound"] = maps;
    state.counters["codes"] = double(codes);
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK(BM_CompareRedraw)->Name("compare_redraw")->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(BM_DifferenceTable)->Name("difference_table")->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
