// Recorded pages: a display list recorded against the printer and replayed
// scaled onto any surface.
#include "platform/printing/metafile.h"


#include <QPainter>
#include <QRectF>
#include <cmath>

// Turns drawing calls into a list of TMetaOp values and converts a page's frame between hundredths
// of a millimetre and reference pixels. A TPrnMetafileCanvas settles the frame when constructed,
// collects operations while it is drawn on, and hands them to its TMetafile in its destructor.
// Until then the page still holds its earlier operations, so a reader must wait for the canvas to
// go. An operation copies the font, pen or brush it needs, so replay does not depend on the
// canvas.
QSize TMetafile::FramePixels() const
{
    auto toPixels = [](int hmm, int res, int sizeMM, int fallback) {
        // A frame of 10000 on a device with 4800 pixels over 200 mm gives 10000 * 4800 / 20000 =
        // 2400 pixels. The product is taken in double, so it cannot overflow an int.
        if (hmm > 0 && res > 0 && sizeMM > 0)
            return int(std::lround(double(hmm) * res / (sizeMM * 100.0)));
        return fallback;
    };
    return QSize(toPixels(mmWidth_, reference_.HorzRes, reference_.HorzSize, width_),
                 toPixels(mmHeight_, reference_.VertRes, reference_.VertSize, height_));
}

void TMetafile::SetText(std::size_t op, const QString &text)
{
    // An index past the end or an operation of another kind is ignored. Position, font and brush
    // stay as recorded.
    if (op < ops_.size() && ops_[op].kind == TMetaOp::Text)
        ops_[op].text = text;
}

void TMetafile::SetRecording(std::vector<TMetaOp> ops, const TDeviceMetrics &reference)
{
    ops_ = std::move(ops);
    // Must come before FramePixels, which reads reference_.
    reference_ = reference;
    const QSize frame = FramePixels();
    width_ = frame.width();
    height_ = frame.height();
}

QStringList TMetafile::Texts() const
{
    QStringList texts;
    for (const TMetaOp &op : ops_)
        if (op.kind == TMetaOp::Text)
            texts << op.text;
    return texts;
}

std::vector<std::shared_ptr<const TGlyphDrawing>> TMetafile::GlyphDrawings() const
{
    std::vector<std::shared_ptr<const TGlyphDrawing>> out;
    for (const TMetaOp &op : ops_)
        if (op.kind == TMetaOp::Glyphs && op.glyphs)
            out.push_back(op.glyphs);
    return out;
}

TPrnMetafileCanvas::TPrnMetafileCanvas(TMetafile &metafile, const TDeviceMetrics &reference)
    : metafile_(metafile), reference_(reference)
{
    Start();
}

void TPrnMetafileCanvas::Start()
{
    // A page without a physical size gets the printable area's, in
    // hundredths of a millimetre; one with a pixel size gets that size
    // converted at the reference device's scale.
    auto physical = [](int pixels, int sizeMM, int res) {
        if (pixels == 0)
            return sizeMM * 100;
        return res > 0 ? int(std::lround(double(pixels) * (sizeMM * 100.0) / res)) : 0;
    };
    // Only a frame still at 0 is filled in, so a size set by the caller beforehand is kept.
    if (metafile_.MMWidth() == 0)
        metafile_.SetMMWidth(physical(metafile_.Width(), reference_.HorzSize, reference_.HorzRes));
    if (metafile_.MMHeight() == 0)
        metafile_.SetMMHeight(physical(metafile_.Height(), reference_.VertSize, reference_.VertRes));
    frame_ = QRect(0, 0, metafile_.MMWidth(), metafile_.MMHeight());
    // Text is realised at the reference device's resolution.
    Font().SetPixelsPerInch(reference_.LogPixelsY);
}

TPrnMetafileCanvas::~TPrnMetafileCanvas()
{
    // The metafile is held by reference and must outlive the canvas. This replaces its old list,
    // even when nothing was drawn.
    metafile_.SetRecording(std::move(ops_), reference_);
}

void TPrnMetafileCanvas::TextOut(int x, int y, const QString &text)
{
    TMetaOp op;
    op.kind = TMetaOp::Text;
    op.from = QPoint(x, y);
    op.text = text;
    op.font = Font();
    op.brush = Brush();
    ops_.push_back(std::move(op));
}

void TPrnMetafileCanvas::DrawGlyphs(int x, int y, const std::shared_ptr<const TGlyphDrawing> &glyphs)
{
    if (!glyphs)
        return;
    TMetaOp op;
    op.kind = TMetaOp::Glyphs;
    op.from = QPoint(x, y);
    op.font = Font();
    op.glyphs = glyphs;
    ops_.push_back(std::move(op));
}

void TPrnMetafileCanvas::DrawLine(const QPoint &from, const QPoint &to)
{
    TMetaOp op;
    op.kind = TMetaOp::Line;
    op.from = from;
    op.to = to;
    op.pen = Pen();
    ops_.push_back(std::move(op));
}

void TPrnMetafileCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    TMetaOp op;
    op.kind = TMetaOp::Rectangle;
    // QRect's corners are inclusive: 10 to 20 is stored as 10 to 19, and replay adds the 1 back.
    op.rect = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    op.pen = Pen();
    op.brush = Brush();
    ops_.push_back(std::move(op));
}

void TPrnMetafileCanvas::FillRect(const QRect &rect)
{
    TMetaOp op;
    op.kind = TMetaOp::FillRect;
    op.rect = rect;
    op.brush = Brush();
    ops_.push_back(std::move(op));
}

void TPrnMetafileCanvas::StretchDraw(const QRect &rect, const TMetafile &page)
{
    TMetaOp op;
    op.kind = TMetaOp::Picture;
    op.rect = rect;
    // A copy, so later changes to the caller's page do not reach this recording.
    op.picture = std::make_shared<TMetafile>(page);
    ops_.push_back(std::move(op));
}
