// The compare window's drawer on the text engine.
#include "compare/shapedblockdrawer.h"

#include "platform/system/translation.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintDevice>

#include <cmath>

namespace {

constexpr int Padding = CompareBlockPadding;
// Shaped texts kept before the oldest are let go of (every size and text typed
// makes one per font).
constexpr int MaxShaped = 96;

int Dpi(const QPainter &painter)
{
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 0;
    return dpi > 0 ? dpi : 96;
}

QString FaceKey(const TCompareFont &font)
{
    return font.file + QLatin1Char('\n') + QString::number(font.face);
}

} // namespace

void TShapedBlockDrawer::SetShaping(const TCompareShaping &shaping)
{
    if (shaping == shaping_)
        return;
    shaping_ = shaping;
    shapingKey_ = shaping.Key();
}

std::shared_ptr<const TTextFace> TShapedBlockDrawer::Face(const TCompareFont &font) const
{
    if (font.file.isEmpty())
        return nullptr;
    const QString key = FaceKey(font);
    auto it = faces_.find(key);
    if (it == faces_.end())
        it = faces_.insert(key, TTextFace::FromFile(font.file, font.face));
    return *it;
}

QString TShapedBlockDrawer::Problem(const TCompareFont &font) const
{
    if (font.Broken())
        return font.error;
    if (font.file.isEmpty())
        return Tr(QStringLiteral("the font system names no file of this family"));
    const auto face = Face(font);
    return face->Valid() ? QString() : face->Problem();
}

const TShapedText &TShapedBlockDrawer::Shaped(QPainter &painter, const TCompareFont &font, const QString &text,
                                              int points) const
{
    const qreal pixels = points * Dpi(painter) / 72.0;
    const QString key = FaceKey(font) + QLatin1Char('\n') + QString::number(pixels) + QLatin1Char('\n') + shapingKey_
                        + QLatin1Char('\n') + text;
    auto it = shaped_.find(key);
    if (it == shaped_.end()) {
        if (shaped_.size() >= MaxShaped)
            shaped_.clear();
        const auto face = Face(font);
        auto shaped = std::make_shared<TShapedText>(face ? face : TTextFace::FromData({}));
        if (face && face->Valid())
            ApplySettings(ShapingForFace(shaping_, *face, text, pixels), *shaped);
        shaped->SetPixelSize(pixels);
        shaped->SetText(text);
        it = shaped_.insert(key, shaped);
    }
    return **it;
}

int TShapedBlockDrawer::BlockHeight(QPainter &painter, const TCompareFont &font, const QString &text, int points) const
{
    // The label's line in the window's font at the label size, measured once.
    const QFont labelFont = CompareLabelFont(painter.font());
    const QString labelKey = labelFont.key() + QLatin1Char('@') + QString::number(Dpi(painter));
    auto it = labelHeights_.find(labelKey);
    if (it == labelHeights_.end())
        it = labelHeights_.insert(labelKey, QFontMetrics(labelFont, painter.device()).height());
    if (!Problem(font).isEmpty())
        return 2 * *it + 2 * Padding;
    const TShapedText &shaped = Shaped(painter, font, text, points);
    return *it + int(std::ceil(shaped.Ascent() + shaped.Descent())) + 2 * Padding;
}

void TShapedBlockDrawer::DrawText(QPainter &painter, const TCompareFont &font, const QString &text, int points, int x,
                                  int baseline, const QColor &color) const
{
    if (!Problem(font).isEmpty())
        return;
    const QPen pen = painter.pen();
    painter.setPen(color);
    Shaped(painter, font, text, points).Draw(painter, QPointF(x, baseline));
    painter.setPen(pen);
}

int TShapedBlockDrawer::Ascent(QPainter &painter, const TCompareFont &font, int points) const
{
    if (!Problem(font).isEmpty())
        return 0;
    return int(std::ceil(Shaped(painter, font, QString(), points).Ascent()));
}

int TShapedBlockDrawer::TextWidth(QPainter &painter, const TCompareFont &font, const QString &text, int points) const
{
    if (!Problem(font).isEmpty())
        return 0;
    return int(std::ceil(Shaped(painter, font, text, points).Width()));
}
