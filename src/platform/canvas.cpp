/*
 * Draws text, lines, rectangles and recorded pages through a QPainter with the canvas's current
 * font, pen and brush. Measuring and drawing text both go through TFont::ToQFont, so a measured
 * extent fits what TextOut draws at the same resolution. Without a painter the drawing methods of
 * TPainterCanvas do nothing.
 */
#include "platform/canvas.h"

#include "platform/fontresources.h"
#include "platform/metafile.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <cmath>

TFont::TFont() : name_(QStringLiteral("MS Sans Serif")) {}

int TFont::Height() const
{
    // Points to pixels, rounded: 10 points at 96 pixels per inch give 13.33, so 13.
    return int(std::lround(double(size_) * pixelsPerInch_ / 72.0));
}

// pixelsPerInch_ stays the target's own: a 10 point font copied from 96 to 600 pixels per inch
// goes from 13 pixels high to 83.
void TFont::Assign(const TFont &other)
{
    name_ = other.name_;
    size_ = other.size_;
    style_ = other.style_;
    color_ = other.color_;
}

QFont TFont::ToQFont() const
{
    QFont f(ResolveFontFamily(name_));
    // QFont takes no pixel size below 1, and a small font can round to 0.
    f.setPixelSize(std::max(1, Height()));
    f.setBold(style_ & fsBold);
    f.setItalic(style_ & fsItalic);
    f.setUnderline(style_ & fsUnderline);
    // Unhinted outlines measure the same at every size, so a line measured on
    // a recorded page keeps its width on the printer and on the screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QSize MeasureTextExtent(const TFont &font, const QString &text)
{
    const QFontMetrics fm(font.ToQFont());
    // The height is the font's, whatever the text: an empty text is 0 wide but a full line high.
    return QSize(fm.horizontalAdvance(text), fm.height());
}

TCanvas::~TCanvas() = default;

QSize TCanvas::TextExtent(const QString &text)
{
    return MeasureTextExtent(font_, text);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    DrawLine(penPos_, to);
    // Moving the pen position lets the next call go on from this end.
    penPos_ = to;
}

namespace {

QPen ToQPen(const TPen &pen)
{
    if (pen.Style == psClear)
        return QPen(Qt::NoPen);
    // Indexed by pen.Style, so the entries must keep the order of the style constants.
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen};
    QPen p(ToQColor(pen.Color));
    p.setWidth(std::max(0, pen.Width)); // 0: cosmetic, one device pixel
    p.setStyle(styles[pen.Style]);
    // Qt's default square cap would lengthen a wide line by half its width at each end.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

} // namespace

TPainterCanvas::~TPainterCanvas() = default;

void TPainterCanvas::TextOut(int x, int y, const QString &text)
{
    if (!painter_ || text.isEmpty())
        return;
    const QFont qf = Font().ToQFont();
    const QFontMetrics fm(qf);
    painter_->save();
    if (Brush().Style == bsSolid)
        painter_->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(Brush().Color));
    painter_->setFont(qf);
    painter_->setPen(ToQColor(Font().Color()));
    // y is the top of the text, while drawText wants the baseline: y 100 with an ascent of 12
    // draws at 112.
    painter_->drawText(QPointF(x, y + fm.ascent()), text);
    painter_->restore();
}

void TPainterCanvas::DrawLine(const QPoint &from, const QPoint &to)
{
    if (!painter_)
        return;
    painter_->save();
    painter_->setPen(ToQPen(Pen()));
    painter_->drawLine(from, to);
    painter_->restore();
}

void TPainterCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (!painter_)
        return;
    painter_->save();
    // x2 and y2 lie just outside: 0 to 10 covers pixels 0 to 9.
    const QRect r(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (Brush().Style == bsSolid)
        painter_->fillRect(r, ToQColor(Brush().Color));
    painter_->setPen(ToQPen(Pen()));
    painter_->setBrush(Qt::NoBrush);
    // A one pixel outline reaches one pixel past the width given to drawRect, so a 10 pixel box is
    // passed as 9 to stay on the filled area.
    if (Pen().Style != psClear)
        painter_->drawRect(r.adjusted(0, 0, -1, -1));
    painter_->restore();
}

void TPainterCanvas::FillRect(const QRect &rect)
{
    if (!painter_ || Brush().Style == bsClear)
        return;
    painter_->fillRect(rect, ToQColor(Brush().Color));
}

void TPainterCanvas::StretchDraw(const QRect &rect, const TMetafile &page)
{
    if (!painter_)
        return;
    page.Play(*painter_, QRectF(rect));
}
