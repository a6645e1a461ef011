// The drawing surface: fonts, pens, brushes, text and lines, on a painter or
// recorded.
#include "platform/printing/canvas.h"

#include "platform/fonts/fontresources.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

TFont::TFont() : name_(QStringLiteral("MS Sans Serif")) {}

int TFont::Height() const
{
    return int(std::lround(double(size_) * pixelsPerInch_ / 72.0));
}

void TFont::Assign(const TFont &other)
{
    name_ = other.name_;
    size_ = other.size_;
    style_ = other.style_;
    color_ = other.color_;
    merging_ = other.merging_;
}

QFont TFont::ToQFont() const
{
    QFont f(ResolveFontFamily(name_));
    f.setPixelSize(std::max(1, Height()));
    f.setBold(style_ & fsBold);
    f.setItalic(style_ & fsItalic);
    f.setUnderline(style_ & fsUnderline);
    // Unhinted outlines measure the same at every size, so a line measured on
    // a recorded page keeps its width on the printer and on the screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    if (!merging_)
        UseFontAlone(f);
    return f;
}

namespace {

// The metrics of the font measured last and the widths of single characters
// found in it so far: a report measures thousands of texts in one font.
struct MeasureCache
{
    bool valid = false;
    unsigned generation = 0;
    TFont font;
    std::optional<QFontMetrics> metrics;
    std::optional<QFontMetricsF> exact;
    // Widths of single characters: the first ones in a table, the rest in a map.
    static constexpr char32_t TableSize = 0x800;
    std::vector<double> table = std::vector<double>(TableSize, std::nan(""));
    std::unordered_map<char32_t, double> advances;
    // The last texts measured, newest first: fitting a line measures a
    // start of it that was measured just before.
    QString recent[2];
    int recentWidth[2] = {0, 0};
};

// Counts the changes of the application's fonts, which may change what a
// family name stands for.
std::atomic<unsigned> fontGeneration{0};

MeasureCache &CacheFor(const TFont &font)
{
    thread_local MeasureCache cache;
    static const bool watching = [] {
        if (qGuiApp) {
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++fontGeneration; });
            // Metrics must not outlive the application's fonts.
            QObject::connect(qGuiApp, &QObject::destroyed, [c = &cache] { *c = MeasureCache(); });
        }
        return true;
    }();
    Q_UNUSED(watching);
    const unsigned generation = fontGeneration.load();
    if (!cache.valid || cache.generation != generation || !(cache.font == font)) {
        const QFont qf = font.ToQFont();
        cache.metrics.emplace(qf);
        cache.exact.emplace(qf);
        std::fill(cache.table.begin(), cache.table.end(), std::nan(""));
        cache.advances.clear();
        cache.recent[0] = cache.recent[1] = QString();
        cache.font = font;
        cache.generation = generation;
        cache.valid = true;
    }
    return cache;
}

} // namespace

QSize MeasureTextExtent(const TFont &font, const QString &text)
{
    MeasureCache &cache = CacheFor(font);
    const QFontMetrics &fm = *cache.metrics;
    for (int i = 0; i < 2; ++i)
        if (!cache.recent[i].isNull() && cache.recent[i] == text)
            return QSize(cache.recentWidth[i], fm.height());
    const int width = fm.horizontalAdvance(text);
    cache.recent[1] = std::exchange(cache.recent[0], text);
    cache.recentWidth[1] = std::exchange(cache.recentWidth[0], width);
    return QSize(width, fm.height());
}

double MeasureCharAdvance(const TFont &font, char32_t character)
{
    MeasureCache &cache = CacheFor(font);
    auto measure = [&] { return cache.exact->horizontalAdvance(QString::fromUcs4(&character, 1)); };
    if (character < MeasureCache::TableSize) {
        double &slot = cache.table[character];
        if (std::isnan(slot))
            slot = measure();
        return slot;
    }
    auto it = cache.advances.find(character);
    if (it == cache.advances.end())
        it = cache.advances.emplace(character, measure()).first;
    return it->second;
}

TCanvas::~TCanvas() = default;

void TCanvas::DrawGlyphs(int, int, const std::shared_ptr<const TGlyphDrawing> &) {}

double TCanvas::CharAdvance(char32_t character) const
{
    return MeasureCharAdvance(font_, character);
}

QSize TCanvas::TextExtent(const QString &text)
{
    return MeasureTextExtent(font_, text);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    DrawLine(penPos_, to);
    penPos_ = to;
}
