#pragma once

// The drawing surface on a QPainter, and recorded pages played back on one.

#include "platform/printing/metafile.h"

class QPainter;
class QRectF;

// A canvas that draws with a QPainter: the printer, the PDF printer, the
// screen, an image. Without a painter it only measures (an information
// surface): drawing goes nowhere.
class TPainterCanvas : public TCanvas
{
public:
    explicit TPainterCanvas(QPainter *painter = nullptr) : painter_(painter) {}
    ~TPainterCanvas() override;

    QPainter *Painter() const { return painter_; }
    void SetPainter(QPainter *painter) { painter_ = painter; }

    void TextOut(int x, int y, const QString &text) override;
    void DrawGlyphs(int x, int y, const std::shared_ptr<const TGlyphDrawing> &glyphs) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void FillRect(const QRect &rect) override;
    void StretchDraw(const QRect &rect, const TMetafile &page) override;

protected:
    void DrawLine(const QPoint &from, const QPoint &to) override;

private:
    QPainter *painter_;
};

// Plays a recorded page back onto a painter, scaled into dest: every
// operation goes through a painter surface, the same code that draws on the
// printer directly.
void PlayMetafile(const TMetafile &page, QPainter &painter, const QRectF &dest);
