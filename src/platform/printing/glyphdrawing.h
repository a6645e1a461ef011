#pragma once

// Glyphs a text engine has laid out, as a drawing surface keeps them: they
// draw themselves again on any painter at the painter's scale, so that the
// screen, the preview, the printer and a PDF show the same glyphs of the same
// face.

#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

class TGlyphDrawing
{
public:
    virtual ~TGlyphDrawing() = default;
    // Draws the glyphs with the painter's pen colour, the first glyph's
    // origin on the baseline at `origin` (in the painter's coordinates).
    virtual void Draw(QPainter &painter, QPointF origin) const = 0;
    // The glyph ids drawn, in order.
    virtual QList<quint32> GlyphIds() const = 0;
    // The text the glyphs stand for.
    virtual const QString &Text() const = 0;
};
