// The compare window's drawer on the text engine.
#include "compare/shapedblockdrawer.h"

#include "platform/system/translation.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintDevice>

#include <cmath>

namespace {

// Turns a font, a text and a point size into shaped text, and answers the questions about height,
// width and ascent from the same object that is drawn, so measuring and drawing agree. Faces are
// kept by file and index; shaped texts are kept by face, pixel size and text, and are dropped when
// the shaping choices change. Problem decides first whether a font can be drawn at all.
constexpr int Padding = CompareBlockPadding;
// Shaped texts kept before the oldest are let go of (every size and text typed
// makes one per font).
constexpr int MaxShaped = 96;

int Dpi(const QPainter &painter)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    return dpi > 0 ? dpi : 96;
}

} // namespace

void TShapedBlockDrawer::SetShaping(const TCompareShaping &shaping)
{
    if (shaping == shaping_)
        return;
    shaping_ = shaping;
    // The key of a shaped text does not contain the choices, so entries made with the old ones
    // must go. The faces do not depend on them and stay.
    shaped_.clear();
}

const TShapedBlockDrawer::FaceEntry &TShapedBlockDrawer::Entry(const TCompareFont &font) const
{
    const FaceKey key{font.file, font.face};
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        // A font without a file is stored with a null face, so callers of Face must test for null.
        FaceEntry entry;
        if (!font.file.isEmpty()) {
            entry.face = TTextFace::FromFile(font.file, font.face);
            entry.problem = entry.face->Problem();
        }
        it = faces_.insert(key, entry);
    }
    return *it;
}

std::shared_ptr<const TTextFace> TShapedBlockDrawer::Face(const TCompareFont &font) const
{
    return Entry(font).face;
}

QString TShapedBlockDrawer::Problem(const TCompareFont &font) const
{
    if (font.Broken())
        return font.error;
    // This test must precede the use of entry.face below, which is null for a font without a file.
    if (font.file.isEmpty())
        return Tr(QStringLiteral("the font system names no file of this family"));
    const FaceEntry &entry = Entry(font);
    return entry.face->Valid() ? QString() : entry.problem;
}

const TShapedText &TShapedBlockDrawer::Shaped(QPainter &painter, const TCompareFont &font, const QString &text,
                                              int points) const
{
    // 24 points at 96 dpi are 32 pixels. A device with another resolution gets its own entry.
    const ShapedKey key{{font.file, font.face}, points * Dpi(painter) / 72.0, text};
    auto it = shaped_.find(key);
    if (it == shaped_.end()) {
        if (shaped_.size() >= MaxShaped)
            shaped_.clear();
        const auto face = Face(font);
        auto shaped = std::make_shared<TShapedText>(face ? face : TTextFace::FromData({}));
        if (face && face->Valid())
            ApplySettings(ShapingForFace(shaping_, *face, text, key.pixels), *shaped);
        shaped->SetPixelSize(key.pixels);
        shaped->SetText(text);
        it = shaped_.insert(key, shaped);
    }
    return **it;
}

int TShapedBlockDrawer::BlockHeight(QPainter &painter, const TCompareFont &font, const QString &text, int points) const
{
    // The label's line in the window's font at the label size, measured once.
    const QFont labelFont = CompareLabelFont(painter.font());
    if (labelDpi_ != Dpi(painter) || labelFont_ != labelFont) {
        labelFont_ = labelFont;
        labelDpi_ = Dpi(painter);
        labelHeight_ = QFontMetrics(labelFont, painter.device()).height();
    }
    // A font that cannot be shown takes two lines of label height, in place of the label and the
    // text.
    if (!Problem(font).isEmpty())
        return 2 * labelHeight_ + 2 * Padding;
    const TShapedText &shaped = Shaped(painter, font, text, points);
    // Rounded up so no part of a pixel is cut: 40.2 counts as 41.
    return labelHeight_ + int(std::ceil(shaped.Ascent() + shaped.Descent())) + 2 * Padding;
}

void TShapedBlockDrawer::DrawText(QPainter &painter, const TCompareFont &font, const QString &text, int points, int x,
                                  int baseline, const QColor &color) const
{
    if (!Problem(font).isEmpty())
        return;
    const QPen pen = painter.pen();
    painter.setPen(color);
    Shaped(painter, font, text, points).Draw(painter, QPointF(x, baseline));
    // The caller's pen is put back, so the colour does not carry over to what it draws next.
    painter.setPen(pen);
}

int TShapedBlockDrawer::Ascent(QPainter &painter, const TCompareFont &font, int points) const
{
    if (!Problem(font).isEmpty())
        return 0;
    // An empty text is shaped here, so the result depends on font, size and resolution, not on the
    // compared text.
    return int(std::ceil(Shaped(painter, font, QString(), points).Ascent()));
}

int TShapedBlockDrawer::TextWidth(QPainter &painter, const TCompareFont &font, const QString &text, int points) const
{
    if (!Problem(font).isEmpty())
        return 0;
    return int(std::ceil(Shaped(painter, font, text, points).Width()));
}
