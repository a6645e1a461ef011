/*
 * Draws rows of hexadecimal code point labels by copying digit pixels instead of drawing text.
 * Prepare renders the sixteen digits once and keeps each one's advance and inked box, along with
 * the lines the row needs. BeginRow clears a pixel strip of that height, Add merges labels into
 * it, and DrawRow paints it. A successful Prepare has to come before BeginRow, and after a change
 * of font or ratio a new BeginRow is needed, as the strip's size depends on both.
 */
#include "inspector/codepointlabels.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>

bool TCodePointLabels::Prepare(const QFont &font, const QColor &color, qreal devicePixelRatio)
{
    // A failure is remembered too: the same font, colour and ratio return false again without
    // another try.
    if (ratio_ == devicePixelRatio && font_ == font && color_ == color)
        return ready_;
    font_ = font;
    color_ = color;
    ratio_ = devicePixelRatio;
    ready_ = false;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("0123456789ABCDEF"));
    // Glyph index 0 is the font's missing-glyph box, so a single 0 means that a digit is lacking.
    if (glyphs.size() != 16 || glyphs.contains(0u))
        return false;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    ascent_ = raw.ascent();
    descent_ = raw.descent();
    // Sizes are rounded up to whole device pixels: ascent 10, descent 3 and ratio 1.5 give (13 +
    // 4) * 1.5 = 25.5, so 26 lines.
    const int height = int(std::ceil((ascent_ + descent_ + 2 * Margin) * ratio_));
    for (int d = 0; d < 16; ++d) {
        advances_[d] = advances.value(d).x();
        QImage image(int(std::ceil((advances_[d] + 2 * Margin) * ratio_)), height, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio_);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setPen(color);
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes({glyphs[d]});
        run.setPositions({QPointF(Margin, Margin + ascent_)});
        p.drawGlyphRun(QPointF(0, 0), run);
        p.end();
        // Only the box of the ink is kept: most of the image is empty.
        Digit &digit = digits_[d];
        // The box starts inside out, so the first inked pixel sets all four sides and right stays
        // -1 when there is no ink.
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (line[x]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        }
        digit = Digit();
        if (right < 0)
            continue;
        digit.left = left, digit.top = top, digit.width = right - left + 1, digit.height = bottom - top + 1;
        for (int y = top; y <= bottom; ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            digit.pixels.insert(digit.pixels.end(), line + left, line + right + 1);
        }
    }
    // The row holds the lines of pixels that some digit inks, no more.
    int inkTop = height, inkBottom = 0;
    for (const Digit &digit : digits_)
        if (!digit.pixels.empty())
            inkTop = std::min(inkTop, digit.top), inkBottom = std::max(inkBottom, digit.top + digit.height);
    // Without any ink inkTop is still height and inkBottom 0; taking the smaller gives a row
    // height of 0, which DrawRow skips.
    inkTop_ = std::min(inkTop, inkBottom);
    rowHeight_ = inkBottom - inkTop_;
    // Tops now count from the row's first line: tops of 5 and 7 become 0 and 2.
    for (Digit &digit : digits_)
        digit.top -= inkTop_;
    ready_ = true;
    return true;
}

void TCodePointLabels::BeginRow(int width)
{
    rowWidth_ = int(std::ceil((width + 2 * Margin) * ratio_));
    row_.assign(size_t(rowWidth_) * size_t(rowHeight_), 0);
}

void TCodePointLabels::Add(char32_t code, int centre)
{
    // The code point in hexadecimal, at least four digits.
    int count = 4;
    // 0x41 keeps four digits ("0041"), while 0x1F600 has a bit left above the fourth and gets
    // five.
    while (count < 6 && (code >> (4 * count)) != 0)
        ++count;
    qreal width = 0;
    for (int d = count - 1; d >= 0; --d)
        width += advances_[(code >> (4 * d)) & 0xF];
    // Four digits of advance 6 around centre 50 start at 50 - 12 = 38.
    qreal x = std::round(centre - width / 2);
    for (int d = count - 1; d >= 0; --d) {
        const unsigned d16 = (code >> (4 * d)) & 0xF;
        const Digit &digit = digits_[d16];
        // The digit's image starts Margin before its origin, as the row does.
        const int left = int(std::lround(x * ratio_)) + digit.left;
        // Clips the digit to the strip sideways: with left at -3 its first three columns are
        // skipped. Lines need no clipping, since the row height covers every digit's ink.
        const int from = std::max(0, -left), to = std::min(digit.width, rowWidth_ - left);
        for (int y = 0; y < digit.height && from < to; ++y) {
            const quint32 *source = digit.pixels.data() + size_t(y) * size_t(digit.width);
            quint32 *target = row_.data() + size_t(digit.top + y) * size_t(rowWidth_) + left;
            // All pixels are the text colour at some coverage, premultiplied:
            // where two digits touch, the larger value is the larger
            // coverage, which is what the row should show.
            for (int i = from; i < to; ++i)
                target[i] = std::max(target[i], source[i]);
        }
        x += advances_[d16];
    }
}

void TCodePointLabels::DrawRow(QPainter &p, qreal baseline) const
{
    if (row_.empty() || rowHeight_ <= 0)
        return;
    // The image uses row_'s memory without copying it, so row_ must stay unchanged until drawImage
    // is done.
    QImage image(reinterpret_cast<const uchar *>(row_.data()), rowWidth_, rowHeight_, rowWidth_ * 4,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio_);
    // inkTop_ is in device pixels, the rest in logical ones: baseline 20, ascent 10, inkTop_ 6 and
    // ratio 2 put the strip's top at 20 - 10 - 2 + 3 = 11.
    p.drawImage(QPointF(-Margin, baseline - ascent_ - Margin + inkTop_ / ratio_), image);
}
