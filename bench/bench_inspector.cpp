// Inspector figures: switching the inspector to another font file,
// reshaping and drawing a 200-character text after a feature toggle, and the
// glyph grid of a 60,000-glyph font (its first screen, and scrolling).
#include "benchsupport.h"

#include "inspector/glyphgrid.h"
#include "inspector/inspectorwindow.h"
#include "inspector/shapedtextview.h"

#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QScrollBar>
#include <QSpinBox>

#include <benchmark/benchmark.h>
#include <hb.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Glyphs drawn as one glyph run on a white image, with nothing in between:
// the bound of the figures that draw glyphs.
void DrawGlyphsDirectly(QImage &image, const QRawFont &raw, const QList<quint32> &ids, const QList<QPointF> &points,
                        QPointF origin)
{
    image.fill(Qt::white);
    QPainter p(&image);
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(ids);
    run.setPositions(points);
    p.drawGlyphRun(origin, run);
}

// A switch of the inspector (its tester tab) between two renamed copies of
// DejaVu Sans with the sample text at 12 points: from the call to the
// painted sample. The bound is the font switch row's: FreeType's own open of
// the file and render of the same text.
void BM_InspectorSwitch(benchmark::State &state)
{
    const QString font = SetupFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (font.isEmpty()) {
        state.SkipWithError("font file not installed");
        return;
    }
    const QString dir = ScratchPath(QStringLiteral("inspector-switch/"));
    const QString files[2] = {dir + QStringLiteral("font0.ttf"), dir + QStringLiteral("font1.ttf")};
    for (int i = 0; i < 2; ++i)
        WriteFile(files[i], RenamedFont(font, 40 + i));
    auto window = std::make_unique<TFormInspector>();
    window->SpinSize->setValue(12);
    window->SetSampleText(SampleText());
    window->show();
    QWidget *sample = window->ViewSample;
    QImage image(sample->size(), QImage::Format_ARGB32_Premultiplied);
    int index = 0;
    for (auto _ : state) {
        index ^= 1;
        const auto start = Clock::now();
        window->ShowFontFile(files[index]);
        sample->render(&image);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (!window->Face())
        state.SkipWithError("the inspector did not read the font");
    window.reset();
    QDir(dir).removeRecursively();
}
void BM_InspectorSwitchBound(benchmark::State &state)
{
    FontSwitchBound(state, SetupFontFile(QStringLiteral("DejaVuSans.ttf")), QStringLiteral("inspector"), 42);
}

QString TwoHundredCharacters()
{
    QString text;
    while (text.size() < 200)
        text += QStringLiteral("Office flights fit affluent waffles; ");
    return text.left(200);
}

constexpr qreal ReshapePixels = 24;

// A feature toggled (standard ligatures off, then on again) in the tester's
// view of a 200-character text, reshaped and drawn.
void BM_InspectorReshape(benchmark::State &state)
{
    const QString font = SetupFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (font.isEmpty()) {
        state.SkipWithError("font file not installed");
        return;
    }
    TShapedTextView view;
    view.resize(2400, 60);
    view.SetFace(TTextFace::FromFile(font));
    TTextSettings settings;
    settings.text = TwoHundredCharacters();
    settings.pixelSize = ReshapePixels;
    view.SetSettings(settings);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    bool off = false;
    for (auto _ : state) {
        off = !off;
        const auto start = Clock::now();
        if (off)
            settings.features[QStringLiteral("liga")] = false;
        else
            settings.features.remove(QStringLiteral("liga"));
        view.SetSettings(settings);
        view.render(&image);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// HarfBuzz's own shaping of the same text with the same feature, and Qt's
// drawing of the glyph run it gives, with nothing in between.
void BM_InspectorReshapeBound(benchmark::State &state)
{
    const QString font = SetupFontFile(QStringLiteral("DejaVuSans.ttf"));
    QFile file(font);
    if (font.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("font file not installed");
        return;
    }
    const QByteArray bytes = file.readAll();
    hb_blob_t *blob = hb_blob_create(bytes.constData(), unsigned(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, 0);
    hb_font_t *hbFont = hb_font_create(face);
    const int upem = int(hb_face_get_upem(face));
    hb_font_set_scale(hbFont, upem, upem);
    const QRawFont raw(bytes, ReshapePixels, QFont::PreferNoHinting);
    const QString text = TwoHundredCharacters();
    QImage image(2400, 60, QImage::Format_ARGB32_Premultiplied);
    bool off = false;
    for (auto _ : state) {
        off = !off;
        const auto start = Clock::now();
        hb_buffer_t *buffer = hb_buffer_create();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()), 0, int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        const hb_feature_t liga{HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
        hb_shape(hbFont, buffer, off ? &liga : nullptr, off ? 1 : 0);
        unsigned count = 0;
        const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        QList<quint32> ids(count);
        QList<QPointF> points(count);
        qreal x = 0;
        const qreal scale = ReshapePixels / upem;
        for (unsigned i = 0; i < count; ++i) {
            ids[i] = infos[i].codepoint;
            points[i] = QPointF(x + pos[i].x_offset * scale, -pos[i].y_offset * scale);
            x += pos[i].x_advance * scale;
        }
        hb_buffer_destroy(buffer);
        DrawGlyphsDirectly(image, raw, ids, points, QPointF(8, 30));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    hb_font_destroy(hbFont);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

constexpr int GridGlyphs = 60000;
const QSize GridSize(900, 700);

// The 60,000-glyph font (made with fontTools once per run), read by the
// engine; null, and the benchmark skipped, when it cannot be made.
std::shared_ptr<const TTextFace> GridFace(benchmark::State &state)
{
    static const std::shared_ptr<const TTextFace> face = []() -> std::shared_ptr<const TTextFace> {
        const QString path = LargeGlyphFont(QStringLiteral("specimen/large.ttf"), GridGlyphs);
        return path.isEmpty() ? nullptr : TTextFace::FromFile(path);
    }();
    if (!face || !face->Valid()) {
        state.SkipWithError("fontTools is missing: the 60,000-glyph font cannot be made");
        return nullptr;
    }
    return face;
}

// The glyph tab's grid at the size the figures take, shown.
std::unique_ptr<TGlyphGrid> ShownGrid()
{
    auto grid = std::make_unique<TGlyphGrid>();
    grid->resize(GridSize);
    grid->show();
    return grid;
}

// The glyph tab's grid given the face, from the call to its first screen
// painted: the characters listed, grouped by block, and the cells on screen
// drawn with their code points.
void BM_GlyphGridFirstScreen(benchmark::State &state)
{
    const auto face = GridFace(state);
    if (!face)
        return;
    const auto shown = ShownGrid();
    TGlyphGrid &grid = *shown;
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid.SetFace(nullptr);
        const auto start = Clock::now();
        grid.SetFace(face);
        grid.viewport()->render(&image);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// The bound: the glyphs of that first screen (the first characters the font
// maps, one cell's width apart) drawn directly as one glyph run of the face.
void BM_GlyphGridFirstScreenBound(benchmark::State &state)
{
    const auto face = GridFace(state);
    if (!face)
        return;
    const QRawFont raw = face->RawFont(30);
    const int columns = GridSize.width() / TGlyphGrid::CellWidth;
    const int rows = GridSize.height() / TGlyphGrid::CellHeight + 1;
    const QList<char32_t> characters = face->Characters();
    QImage image(GridSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const auto start = Clock::now();
        QList<quint32> ids;
        QList<QPointF> points;
        for (int i = 0; i < std::min<int>(columns * rows, int(characters.size())); ++i) {
            ids.append(face->GlyphOf(characters[i]));
            points.append(QPointF((i % columns) * TGlyphGrid::CellWidth + 12, (i / columns) * TGlyphGrid::CellHeight + 36));
        }
        DrawGlyphsDirectly(image, raw, ids, points, QPointF(0, 0));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

// Scrolling the grid a page at a time through the whole font: the slowest
// frame of a run (value), against the 16 ms of a frame at 60 Hz (bound). The
// grid's first screen is drawn before: it is a figure of its own (and, for
// a face never shown before, the info line below).
void BM_GlyphGridScroll(benchmark::State &state)
{
    const auto face = GridFace(state);
    if (!face)
        return;
    const auto shown = ShownGrid();
    TGlyphGrid &grid = *shown;
    grid.SetFace(face);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    grid.viewport()->render(&image);
    QScrollBar *bar = grid.verticalScrollBar();
    double slowest = 0;
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next > bar->maximum() ? 0 : next);
        grid.viewport()->render(&image);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        slowest = std::max(slowest, ms);
    }
    state.counters["value"] = slowest;
    state.counters["bound"] = 16.0;
}

// Not in the table: the first screen of the 60,000-glyph font read anew from
// its file, in a grid never shown before: the face read, Qt's raw font made
// from its bytes, the window's fonts for code points and headings set up.
void BM_GlyphGridNewFace(benchmark::State &state)
{
    if (!GridFace(state))
        return;
    const QString path = LargeGlyphFont(QStringLiteral("specimen/large.ttf"), GridGlyphs);
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto shown = ShownGrid();
        shown->SetFace(TTextFace::FromFile(path));
        QImage image(shown->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        shown->viewport()->render(&image);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

} // namespace

BENCHMARK(BM_GlyphGridFirstScreen)->Name("glyph_grid/first_screen")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_GlyphGridFirstScreenBound)->Name("glyph_grid/first_screen/bound")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_GlyphGridNewFace)->Name("info/glyph_grid_first_screen_new_face")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(5);
BENCHMARK(BM_GlyphGridScroll)->Name("glyph_grid/scroll_frame")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(200);
BENCHMARK(BM_InspectorSwitch)->Name("inspector_switch/dejavu_sans")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_InspectorSwitchBound)->Name("inspector_switch/dejavu_sans/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_InspectorReshape)->Name("inspector_reshape/200_characters")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_InspectorReshapeBound)->Name("inspector_reshape/200_characters/bound")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
