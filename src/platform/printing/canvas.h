#pragma once

// The drawing surface: fonts, pens, brushes, text and lines, on a painter or
// recorded.

#include "platform/system/types.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QFont;
class QPainter;
class TMetafile;
class TGlyphDrawing;

// A font as a drawing surface holds it: name, size in points, style, colour
// and the resolution (pixels per inch) it is realised at. Assigning a font of
// another resolution keeps the point size, so the pixel height follows the
// receiving surface.
class TFont
{
public:
    TFont();

    QString Name() const { return name_; }
    void SetName(const QString &name) { name_ = name; }
    // Points.
    int Size() const { return size_; }
    void SetSize(int points) { size_ = points; }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style) { style_ = style; }
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    // Off: the font is drawn alone, a character it lacks as its own
    // missing-glyph box (the selected font on a sample sheet). On by default.
    bool FontMerging() const { return merging_; }
    void SetFontMerging(bool on) { merging_ = on; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }

    // Character height in pixels at PixelsPerInch: points x ppi / 72, rounded.
    int Height() const;

    // Takes name, style, colour, point size and merging; keeps the own resolution.
    void Assign(const TFont &other);

    bool operator==(const TFont &other) const = default;

    // The Qt font for drawing at this font's own pixel height.
    QFont ToQFont() const;

private:
    QString name_;
    int size_ = 8;                 // points
    TFontStyles style_ = 0;
    TColor color_ = clBlack;
    bool merging_ = true;
    int pixelsPerInch_ = 96;
};

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

struct TPen
{
    int Width = 1;                 // surface pixels; 0 draws the thinnest line the surface can
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    bool operator==(const TPen &) const = default;
};

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    bool operator==(const TBrush &) const = default;
};

// A drawing surface: font, pen, brush, text and its extent, lines,
// rectangles and stretch-drawing of a recorded page. Coordinates are the
// surface's own pixels. Text is placed by its top-left corner; with a solid
// brush its background box is filled, with a clear brush it is transparent.
class TCanvas
{
public:
    TCanvas() = default;
    virtual ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TFont &Font() { return font_; }
    const TFont &Font() const { return font_; }
    TPen &Pen() { return pen_; }
    TBrush &Brush() { return brush_; }

    // Width and height of a text in the current font, surface pixels.
    // The height is the font's full line height (ascent + descent).
    virtual QSize TextExtent(const QString &text);
    int TextWidth(const QString &text) { return TextExtent(text).width(); }
    int TextHeight(const QString &text) { return TextExtent(text).height(); }
    // The width of one character on its own in the current font, with its fraction.
    double CharAdvance(char32_t character) const;

    virtual void TextOut(int x, int y, const QString &text) = 0;
    // Glyphs a text engine laid out, in the font's colour, the first glyph's
    // origin on the baseline at (x, y). A surface that cannot draw them (one
    // that only measures) leaves them out.
    virtual void DrawGlyphs(int x, int y, const std::shared_ptr<const TGlyphDrawing> &glyphs);

    QPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }
    // A line with the pen from the pen position to (x, y), which becomes the pen position.
    void LineTo(int x, int y);

    // Outline with the pen, inside filled with the brush (unless clear);
    // covers x1..x2-1, y1..y2-1.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    // The rectangle filled with the brush, no outline.
    virtual void FillRect(const QRect &rect) = 0;
    // A recorded page stretched into the rectangle.
    virtual void StretchDraw(const QRect &rect, const TMetafile &page) = 0;

protected:
    virtual void DrawLine(const QPoint &from, const QPoint &to) = 0;

private:
    TFont font_;
    TPen pen_;
    TBrush brush_;
    QPoint penPos_;
};

// Measures a text in a font at the font's own resolution (the one rule every
// surface uses, so that measuring on the recorder and drawing on the printer agree).
QSize MeasureTextExtent(const TFont &font, const QString &text);
// The width of one character (a code point) on its own in that font, pixels
// with their fraction, by the same rule.
double MeasureCharAdvance(const TFont &font, char32_t character);

