/*
 * Shapes a text with HarfBuzz and draws the resulting glyphs with Qt. The setters store text,
 * size, features, variations and language system and call Invalidate; the shaping itself waits
 * until a glyph list, the width or a drawing is asked for, and then goes through Shape. HarfBuzz
 * works in font units throughout, and the pixel size is applied only to its results, so cached
 * outlines serve every size. Draw takes one of three routes: ready masks, a Qt glyph run, or
 * filled outlines, the last when a variation is in effect or there is no valid raw font.
 */
#include "textengine/shapedtext.h"

#include "platform/fonts/glyphmasks.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QThread>
#include <QVarLengthArray>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Texts longer than this are shaped cut short: the engine serves samples.
constexpr int MaxTextLength = 100000;

// The callbacks receive the QPainterPath as their data pointer. Font outlines have y pointing up
// and Qt has it pointing down, so each of them negates y.
void MoveTo(hb_draw_funcs_t *, void *path, hb_draw_state_t *, float x, float y, void *)
{
    static_cast<QPainterPath *>(path)->moveTo(x, -y);
}
void LineTo(hb_draw_funcs_t *, void *path, hb_draw_state_t *, float x, float y, void *)
{
    static_cast<QPainterPath *>(path)->lineTo(x, -y);
}
void QuadTo(hb_draw_funcs_t *, void *path, hb_draw_state_t *, float cx, float cy, float x, float y, void *)
{
    static_cast<QPainterPath *>(path)->quadTo(cx, -cy, x, -y);
}
void CubicTo(hb_draw_funcs_t *, void *path, hb_draw_state_t *, float c1x, float c1y, float c2x, float c2y, float x,
             float y, void *)
{
    static_cast<QPainterPath *>(path)->cubicTo(c1x, -c1y, c2x, -c2y, x, -y);
}
void ClosePath(hb_draw_funcs_t *, void *path, hb_draw_state_t *, void *)
{
    static_cast<QPainterPath *>(path)->closeSubpath();
}

// Built once, at the first call, then immutable and shared by all texts; it lives until the
// program ends.
hb_draw_funcs_t *PathFuncs()
{
    static hb_draw_funcs_t *funcs = [] {
        hb_draw_funcs_t *f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, MoveTo, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, LineTo, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, QuadTo, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, CubicTo, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, ClosePath, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

} // namespace

// Needs a non-null face. The body reads face_, as the parameter has been moved from.
TShapedText::TShapedText(std::shared_ptr<const TTextFace> face)
    : face_(std::move(face))
{
    font_ = hb_font_create(face_->HbFace());
    // With the scale equal to the units per em, advances, offsets and outlines come in font units;
    // Shape and the drawing code multiply by size_ / UnitsPerEm.
    hb_font_set_scale(font_, face_->UnitsPerEm(), face_->UnitsPerEm());
}

TShapedText::~TShapedText()
{
    hb_font_destroy(font_);
}

void TShapedText::SetText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text.left(MaxTextLength);
    Invalidate();
}

void TShapedText::SetPixelSize(qreal size)
{
    // A size that is no finite number becomes 12; others are held between 1 and 10000. The
    // outlines in paths_ stay, being independent of the size.
    size = std::isfinite(size) ? std::clamp<qreal>(size, 1, 10000) : 12;
    if (size == size_)
        return;
    size_ = size;
    Invalidate();
}

// Off is a setting of its own: it switches off a feature the shaper would apply by default,
// whereas ResetFeature gives the choice back to the shaper.
void TShapedText::SetFeature(const QString &tag, bool on)
{
    features_[tag] = on;
    Invalidate();
}

void TShapedText::ResetFeature(const QString &tag)
{
    if (features_.remove(tag))
        Invalidate();
}

void TShapedText::ResetFeatures()
{
    features_.clear();
    Invalidate();
}

void TShapedText::SetFeatures(const QMap<QString, bool> &features)
{
    if (features == features_)
        return;
    features_ = features;
    Invalidate();
}

// Replaces the whole set, so axes not named return to their defaults. Values that are not finite
// are dropped.
void TShapedText::SetVariations(const QMap<QString, float> &variations)
{
    if (variations == variations_)
        return;
    variations_.clear();
    for (auto it = variations.cbegin(); it != variations.cend(); ++it)
        if (std::isfinite(it.value()))
            variations_[it.key()] = it.value();
    ApplyVariations();
}

void TShapedText::SetVariation(const QString &tag, float value)
{
    if (!std::isfinite(value))
        return;
    variations_[tag] = value;
    ApplyVariations();
}

void TShapedText::ResetVariations()
{
    variations_.clear();
    ApplyVariations();
}

// HarfBuzz replaces all earlier variations by the list it is given, so the complete map is passed
// each time, and an empty one restores the default instance. The cached outlines belong to the old
// instance and must go too.
void TShapedText::ApplyVariations()
{
    std::vector<hb_variation_t> vars;
    for (auto it = variations_.cbegin(); it != variations_.cend(); ++it)
        vars.push_back({TagOf(it.key()), it.value()});
    hb_font_set_variations(font_, vars.data(), unsigned(vars.size()));
    paths_.clear();
    Invalidate();
}

// Values are clamped to the axis range before they are compared: 50 on an axis from 100 to 900
// with default 100 still counts as the default. Tags the face has no axis for are ignored. Draw
// relies on this to choose between the face's own glyphs and varied outlines.
bool TShapedText::AtDefaultInstance() const
{
    if (variations_.isEmpty())
        return true;
    for (const TFontAxis &axis : face_->Axes()) {
        const auto it = variations_.constFind(axis.tag);
        if (it != variations_.cend() && std::clamp(*it, axis.minimum, axis.maximum) != axis.defaultValue)
            return false;
    }
    return true;
}

void TShapedText::SetLanguageSystem(const TLanguageSystem &system)
{
    if (system == system_)
        return;
    system_ = system;
    Invalidate();
}

void TShapedText::Shape() const
{
    if (shaped_)
        return;
    // Set before the early return, so that an empty result is remembered as well.
    shaped_ = true;
    glyphs_.clear();
    width_ = 0;
    if (!face_->Valid() || text_.isEmpty())
        return;
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text_.utf16()), int(text_.size()), 0,
                        int(text_.size()));
    // Without a script, script and language are both left to the guess below.
    if (!system_.script.isEmpty()) {
        hb_script_t script = HB_SCRIPT_INVALID;
        hb_language_t language = HB_LANGUAGE_INVALID;
        // "dflt" stands for the script's default language system and is no language tag, so none
        // is passed.
        const hb_tag_t languageTag = system_.language == QLatin1String("dflt") ? HB_TAG_NONE : TagOf(system_.language);
        hb_ot_tags_to_script_and_language(TagOf(system_.script), languageTag, &script, &language);
        if (script != HB_SCRIPT_INVALID && script != HB_SCRIPT_UNKNOWN)
            hb_buffer_set_script(buffer, script);
        if (language != HB_LANGUAGE_INVALID)
            hb_buffer_set_language(buffer, language);
    }
    // Fills in only what is still unset, including the direction, so it has to follow the explicit
    // script and language.
    hb_buffer_guess_segment_properties(buffer);
    std::vector<hb_feature_t> features;
    for (auto it = features_.cbegin(); it != features_.cend(); ++it)
        features.push_back({TagOf(it.key()), it.value() ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    hb_shape(font_, buffer, features.data(), unsigned(features.size()));

    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    // Font units to pixels: at size 20 and 2000 units per em the scale is 0.01, and an advance of
    // 1200 becomes 12 pixels.
    const qreal scale = size_ / face_->UnitsPerEm();
    glyphs_.reserve(int(count));
    for (unsigned i = 0; i < count; ++i) {
        TShapedGlyph g;
        // A damaged layout table may substitute a glyph the face lacks: it
        // is drawn as the missing glyph.
        g.glyph = infos[i].codepoint < unsigned(face_->GlyphCount()) ? infos[i].codepoint : 0;
        // The text was added as UTF-16, so a cluster is an index into text_ in UTF-16 units.
        g.cluster = int(infos[i].cluster);
        g.xAdvance = positions[i].x_advance * scale;
        g.yAdvance = -positions[i].y_advance * scale;
        g.xOffset = positions[i].x_offset * scale;
        g.yOffset = -positions[i].y_offset * scale;
        // The width is the sum of the advances; offsets and ink beyond the advances do not count.
        width_ += g.xAdvance;
        glyphs_.append(g);
    }
    // The glyph infos and positions belong to the buffer, so it is released only after they have
    // been copied.
    hb_buffer_destroy(buffer);
}

const QList<TShapedGlyph> &TShapedText::Glyphs() const
{
    Shape();
    return glyphs_;
}

QList<quint32> TShapedText::GlyphIds() const
{
    Shape();
    QList<quint32> ids;
    ids.reserve(glyphs_.size());
    for (const TShapedGlyph &g : glyphs_)
        ids.append(g.glyph);
    return ids;
}

qreal TShapedText::Width() const
{
    Shape();
    return width_;
}

// Without a usable hhea value the ascent is 8/10 of the em and the descent 2/10: 16 and 4 pixels
// at size 20 with 1000 units per em.
qreal TShapedText::Ascent() const
{
    const TVerticalMetrics &m = face_->Metrics();
    const int units = m.hheaKnown && m.hheaAscender > 0 ? m.hheaAscender : face_->UnitsPerEm() * 8 / 10;
    return units * size_ / face_->UnitsPerEm();
}

// Returned as a positive distance below the baseline, although hhea stores it as a negative
// number.
qreal TShapedText::Descent() const
{
    const TVerticalMetrics &m = face_->Metrics();
    const int units = m.hheaKnown && m.hheaDescender < 0 ? -m.hheaDescender : face_->UnitsPerEm() * 2 / 10;
    return units * size_ / face_->UnitsPerEm();
}

// The outline in font units at the current variations, fetched once per glyph. A glyph the face
// lacks gets an empty path. The reference points into paths_, which ApplyVariations clears.
const QPainterPath &TShapedText::UnitPath(quint32 glyph) const
{
    auto it = paths_.find(glyph);
    if (it == paths_.end()) {
        QPainterPath path;
        if (glyph < unsigned(face_->GlyphCount()))
            hb_font_get_glyph_shape(font_, glyph, PathFuncs(), &path);
        it = paths_.insert(glyph, path);
    }
    return *it;
}

QPainterPath TShapedText::GlyphPath(quint32 glyph) const
{
    const qreal scale = size_ / face_->UnitsPerEm();
    return QTransform::fromScale(scale, scale).map(UnitPath(glyph));
}

void TShapedText::Draw(QPainter &painter, QPointF origin) const
{
    Shape();
    if (glyphs_.isEmpty())
        return;
    // A text's first drawing on the screen comes from FreeType's masks of the
    // face: Qt's raw font costs a fontconfig lookup before its first glyph,
    // more than the face's switch otherwise. Drawn again (an edit, a
    // repaint), the text goes through Qt's glyph cache, quicker once made.
    if (AtDefaultInstance() && !std::exchange(drawnBefore_, true) && DrawMasks(painter, origin)) {
        drewRun_ = true;
        return;
    }
    QRawFont raw;
    if (AtDefaultInstance()) {
        // Qt makes a font engine for each size: kept while the size stays.
        if (rawSize_ != size_) {
            raw_ = face_->RawFont(size_);
            rawSize_ = size_;
        }
        raw = raw_;
    }
    // An invalid raw font, or none because a variation is set, leads to the outlines below.
    drewRun_ = raw.isValid();
    if (drewRun_) {
        QList<quint32> ids;
        QList<QPointF> points;
        ids.reserve(glyphs_.size());
        points.reserve(glyphs_.size());
        // The pen starts at zero because drawGlyphRun adds the origin itself; the outline route
        // below starts at the origin instead.
        QPointF pen;
        for (const TShapedGlyph &g : glyphs_) {
            ids.append(g.glyph);
            points.append(pen + QPointF(g.xOffset, g.yOffset));
            pen += QPointF(g.xAdvance, g.yAdvance);
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(ids);
        run.setPositions(points);
        painter.drawGlyphRun(origin, run);
        return;
    }
    const qreal scale = size_ / face_->UnitsPerEm();
    QPainterPath all;
    QPointF pen = origin;
    for (const TShapedGlyph &g : glyphs_) {
        const QPointF at = pen + QPointF(g.xOffset, g.yOffset);
        QTransform place;
        // QTransform applies the later call first: the outline is scaled to pixels, then moved to
        // its place.
        place.translate(at.x(), at.y());
        place.scale(scale, scale);
        all.addPath(place.map(UnitPath(g.glyph)));
        pen += QPointF(g.xAdvance, g.yAdvance);
    }
    // With the default odd-even rule, overlapping contours or glyphs would leave holes. Filling
    // one joint path also paints an overlap only once when the pen's colour is translucent.
    all.setFillRule(Qt::WindingFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(all, painter.pen().color());
    painter.restore();
}

// Paints nothing until its last step, so at every false before it Draw can still take another
// route. True means the text is done, even if it had no ink.
bool TShapedText::DrawMasks(QPainter &painter, QPointF origin) const
{
    // The screen only, where pixels are the end: a printer or a PDF gets the
    // glyph run, which it keeps as text. Masks are made on the GUI thread.
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !QCoreApplication::instance()
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    const QTransform toDevice = painter.deviceTransform();
    // Only moving and an equal, positive scale in both directions pass; rotated, sheared, mirrored
    // or unevenly stretched text is refused.
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != toDevice.m22() || toDevice.m11() <= 0)
        return false;
    TGlyphMasks *masks = face_->Masks();
    if (!masks || !masks->TrueTypeOutlines())
        return false;
    const qreal scale = toDevice.m11();

    struct Placed
    {
        QImage coverage; // shared with the masks, whose next Get may move them
        QPoint at;
    };
    QVarLengthArray<Placed, 128> placed;
    QRect box;
    QPointF pen = origin;
    for (const TShapedGlyph &g : glyphs_) {
        // As Qt places a glyph: the position in 64ths of a pixel, whole
        // pixels down, across the quarter pixel at or before it.
        const QPointF at = toDevice.map(pen + QPointF(g.xOffset, g.yOffset));
        // Moved on before the exits below, so that a glyph without ink still takes its space.
        pen += QPointF(g.xAdvance, g.yAdvance);
        if (!(std::abs(at.x()) < 1e7 && std::abs(at.y()) < 1e7)) // far off (or no number): Qt's to clip
            return false;
        // For x = 10.3 this gives 659 64ths: whole pixel 10, remainder 19, quarter 1. The shift
        // rounds down for negative positions too: -0.3 gives -19, pixel -1, remainder 45, quarter
        // 2, which is -0.5.
        const qint64 x64 = std::llround(at.x() * 64), y64 = std::llround(at.y() * 64);
        const int left = int(x64 >> 6);
        const TGlyphMasks::Mask *mask = masks->Get(g.glyph, size_, scale, int((x64 & 63) >> 4));
        // One glyph without a mask gives up the whole text; a mask with null coverage merely has
        // nothing to draw.
        if (!mask)
            return false;
        if (mask->coverage.isNull())
            continue;
        // Vertically the baseline goes to the nearest whole pixel: 20.5 is 1312 64ths, and (1312 +
        // 32) >> 6 is 21.
        const QPoint topLeft = QPoint(left, int((y64 + 32) >> 6)) + mask->offset;
        placed.append({mask->coverage, topLeft});
        box |= QRect(topLeft, mask->coverage.size());
    }
    if (box.isEmpty())
        return true;
    // A text too large to compose in one image goes to Qt.
    if (qint64(box.width()) * box.height() > 8'000'000)
        return false;
    // The glyphs' coverage joined as Qt's drawing of one after the other in
    // one colour joins it, then the pen's colour through it, drawn at once.
    QImage cover(box.size(), QImage::Format_Alpha8);
    cover.fill(0);
    for (const Placed &p : placed) {
        const int dx = p.at.x() - box.left(), dy = p.at.y() - box.top();
        for (int row = 0; row < p.coverage.height(); ++row) {
            const uchar *from = p.coverage.constScanLine(row);
            uchar *to = cover.scanLine(dy + row) + dx;
            // Joins as a + b - a * b / 255, rounded: 128 over 128 gives 256 - 64 = 192. Full
            // coverage stays 255, so the sum never overflows a byte.
            for (int col = 0; col < p.coverage.width(); ++col)
                to[col] = uchar(to[col] + from[col] - (to[col] * from[col] + 127) / 255);
        }
    }
    QImage ink(box.size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(painter.pen().color());
    {
        // The block ends this painter before ink is drawn. DestinationIn multiplies the pen's
        // colour by the coverage and leaves the rest transparent.
        QPainter mask(&ink);
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mask.drawImage(0, 0, cover);
    }
    // The ink is made in device pixels. At scale 2, an image 100 pixels wide then measures 50
    // units, which the painter scales back to 100, pixel for pixel; its corner is mapped back in
    // the same way.
    ink.setDevicePixelRatio(scale);
    painter.drawImage(toDevice.inverted().map(QPointF(box.topLeft())), ink);
    return true;
}
