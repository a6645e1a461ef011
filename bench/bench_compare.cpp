// Compare figures: the redraw of eight fonts in the compare window's
// drawing (the text engine's drawer, with labels) against eight draws of the
// same text shaped by the engine alone; the difference table
// of two 60,000-glyph fonts against reading both fonts' character maps.
#include "benchsupport.h"

#include "compare/comparefonts.h"
#include "compare/shapedblockdrawer.h"
#include "textengine/shapedtext.h"
#include "fontres/fontdifferences.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <vector>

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

// The median of a way's round times, in milliseconds.
double MedianMs(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]) / 1e6;
}

void BM_CompareRedraw(benchmark::State &state)
{
    TCompareList *list = EightFonts();
    if (list->Count() < TCompareList::MaxFonts) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    QImage image(1200, 1200, QImage::Format_ARGB32_Premultiplied);
    TShapedBlockDrawer drawer;
    TCompareShaping shaping; // a feature chosen, as the window passes it on
    shaping.features.insert(QStringLiteral("liga"), false);
    drawer.SetShaping(shaping);
    TCompareLabels labels; // kept between redraws, as the window keeps them
    constexpr int Points = 24;
    constexpr int Rounds = 41;
    // The bound: each font's text shaped once by the engine, drawn alone.
    std::vector<std::unique_ptr<TShapedText>> singles;
    for (const TCompareFont &f : list->Fonts()) {
        auto shaped = std::make_unique<TShapedText>(TTextFace::FromFile(f.file, f.face));
        shaped->SetFeature(QStringLiteral("liga"), false);
        shaped->SetPixelSize(Points * image.logicalDpiY() / 72.0);
        shaped->SetText(kText);
        singles.push_back(std::move(shaped));
    }
    // Warm the glyph caches and shape for both ways alike.
    {
        QPainter p(&image);
        DrawCompareBlocks(p, drawer, list->Fonts(), kText, Points, image.rect(), false, &labels);
        for (const auto &s : singles)
            s->Draw(p, QPointF(8, 40));
    }
    const auto drawCompare = [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        DrawCompareBlocks(p, drawer, list->Fonts(), kText, Points, image.rect(), false, &labels);
    };
    const auto drawSingles = [&] {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        int y = 40;
        for (const auto &s : singles) {
            s->Draw(p, QPointF(8, y));
            y += 60;
        }
    };
    // Each round's time of each way; a run's figure is the median round, so
    // that a round another process interrupted does not count.
    double compare = 0, single = 0;
    for (auto _ : state) {
        // The two ways take turns, each first in every other round, so that
        // a burst of load from elsewhere falls on both alike.
        std::vector<qint64> compareNs, singleNs;
        QElapsedTimer t;
        for (int r = 0; r < Rounds; ++r) {
            for (int way = 0; way < 2; ++way) {
                const bool isCompare = (way == 0) == (r % 2 == 0);
                t.start();
                isCompare ? drawCompare() : drawSingles();
                (isCompare ? compareNs : singleNs).push_back(t.nsecsElapsed());
            }
        }
        compare = MedianMs(compareNs);
        single = MedianMs(singleNs);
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
        // The two ways take turns, each first in every other round; a run's
        // figure is its median round, so that a burst of load from elsewhere
        // falls on both alike and a single slow round does not count.
        constexpr int Rounds = 9;
        std::vector<qint64> tableNs, mapsNs;
        QElapsedTimer t;
        for (int r = 0; r < Rounds; ++r) {
            for (int way = 0; way < 2; ++way) {
                t.start();
                if ((way == 0) == (r % 2 == 0)) {
                    const TFontComparison c = CompareFonts(ReadFontFacts(first), ReadFontFacts(second));
                    tableNs.push_back(t.nsecsElapsed());
                    rows = c.rows.size();
                } else {
                    codes = ReadCharacterMap(lib, first) + ReadCharacterMap(lib, second);
                    mapsNs.push_back(t.nsecsElapsed());
                }
            }
        }
        table = MedianMs(tableNs);
        maps = MedianMs(mapsNs);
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
