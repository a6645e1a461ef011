// The drawing surface on a QPainter (the printer, the PDF printer, the
// screen, an image), and recorded pages played back on one.
#include "platform/printing/paintercanvas.h"

#include "platform/printing/glyphdrawing.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// Draws on a QPainter and replays recorded pages through that same drawing code. PlayMetafile maps
// the page's frame onto the destination with the painter's transform, then gives a local
// TPainterCanvas each operation in recorded order, setting the font, pen or brush it uses first. A
// picture inside a page calls PlayMetafile again, so the scales multiply. Methods that change the
// painter's state save and restore it, so the caller gets it back as it was.
QPen ToQPen(const TPen &pen)
{
    if (pen.Style == psClear)
        return QPen(Qt::NoPen);
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen};
    QPen p(ToQColor(pen.Color));
    p.setWidth(std::max(0, pen.Width)); // 0: cosmetic, one device pixel
    // The table is indexed by the enum value, so its order must follow TPenStyle.
    p.setStyle(styles[pen.Style]);
    // Flat ends stop at the end points; Qt's default square cap would lengthen wide lines by half
    // their width at each end.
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
    // Measured from the font alone, as MeasureTextExtent does, so the filled box has the size
    // TextExtent reports.
    const QFontMetrics fm(qf);
    painter_->save();
    if (Brush().Style == bsSolid)
        painter_->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(Brush().Color));
    painter_->setFont(qf);
    painter_->setPen(ToQColor(Font().Color()));
    // drawText places the baseline, while y is the top of the text: with y 100 and an ascent of 12
    // the baseline is at 112.
    painter_->drawText(QPointF(x, y + fm.ascent()), text);
    painter_->restore();
}

void TPainterCanvas::DrawGlyphs(int x, int y, const std::shared_ptr<const TGlyphDrawing> &glyphs)
{
    if (!painter_ || !glyphs)
        return;
    painter_->save();
    painter_->setPen(ToQColor(Font().Color()));
    glyphs->Draw(*painter_, QPointF(x, y));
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
    const QRect r(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (Brush().Style == bsSolid)
        painter_->fillRect(r, ToQColor(Brush().Color));
    painter_->setPen(ToQPen(Pen()));
    painter_->setBrush(Qt::NoBrush);
    // With a one-pixel pen, drawRect also covers the pixel at left + width, so the size shrinks by
    // one: 10 to 20 fills pixels 10 to 19, and the outline then runs on 10 and 19.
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
    PlayMetafile(page, *painter_, QRectF(rect));
}

void PlayMetafile(const TMetafile &page, QPainter &painter, const QRectF &dest)
{
    const QSize frame = page.FramePixels();
    // A frame without a size would divide by zero in the scale below.
    if (frame.width() <= 0 || frame.height() <= 0 || dest.isEmpty())
        return;
    painter.save();
    painter.translate(dest.topLeft());
    // The axes scale separately, so a destination of other proportions distorts the page. A
    // 4800-pixel frame in a width of 480 scales by 0.1.
    painter.scale(dest.width() / frame.width(), dest.height() / frame.height());
    // Set after the transform, so the rectangle is in page pixels; intersecting keeps the clip of
    // the caller or of an enclosing page.
    painter.setClipRect(QRect(QPoint(0, 0), frame), Qt::IntersectClip);
    // Every operation goes through the painter surface, the same code that
    // draws on the printer directly.
    TPainterCanvas canvas(&painter);
    for (const TMetaOp &op : page.Operations()) {
        switch (op.kind) {
        case TMetaOp::Text:
            // Plain assignment rather than Assign, because the recorded resolution must come
            // along: 10 points at 600 pixels per inch are 83 page pixels, but only 13 at the
            // default 96.
            canvas.Font() = op.font;
            canvas.Brush() = op.brush;
            canvas.TextOut(op.from.x(), op.from.y(), op.text);
            break;
        case TMetaOp::Glyphs:
            canvas.Font() = op.font;
            canvas.DrawGlyphs(op.from.x(), op.from.y(), op.glyphs);
            break;
        case TMetaOp::Line:
            canvas.Pen() = op.pen;
            canvas.MoveTo(op.from.x(), op.from.y());
            canvas.LineTo(op.to.x(), op.to.y());
            break;
        case TMetaOp::Rectangle:
            canvas.Pen() = op.pen;
            canvas.Brush() = op.brush;
            canvas.Rectangle(op.rect.left(), op.rect.top(), op.rect.right() + 1, op.rect.bottom() + 1);
            break;
        case TMetaOp::FillRect:
            canvas.Brush() = op.brush;
            canvas.FillRect(op.rect);
            break;
        case TMetaOp::Picture:
            if (op.picture)
                PlayMetafile(*op.picture, painter, QRectF(op.rect));
            break;
        }
    }
    painter.restore();
}
