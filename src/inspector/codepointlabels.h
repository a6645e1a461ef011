#pragma once

// The code points under the glyph grid's cells ("0041", "1F600"), drawn as
// one composed strip per row of cells. Each of the sixteen hexadecimal digits
// is drawn once, with Qt, into a small image; a row's labels are then put
// together from those images and drawn in one go. Drawing each digit as a
// glyph of its own cost more than all the glyphs of a screen.

#include <QColor>
#include <QFont>
#include <QImage>

#include <array>
#include <vector>

class QPainter;

class TCodePointLabels
{
public:
    // Makes the digits again when the font, colour or pixel ratio changed;
    // false when the font lacks a hexadecimal digit (text drawing must serve).
    bool Prepare(const QFont &font, const QColor &color, qreal devicePixelRatio);

    // Starts a row of cells width pixels wide.
    void BeginRow(int width);
    // The code point, centred on a point of the row.
    void Add(char32_t code, int centre);
    // Draws the row with its labels' baseline at a height.
    void DrawRow(QPainter &p, qreal baseline) const;

    qreal Descent() const { return descent_; }

private:
    // Room around a digit for a glyph reaching past its advance.
    static constexpr int Margin = 2;

    QFont font_;
    QColor color_;
    qreal ratio_ = 0;
    bool ready_ = false;
    // A digit's inked pixels, premultiplied, in device pixels: the box of
    // its ink within the image drawn from the digit's origin less Margin.
    struct Digit
    {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<quint32> pixels;
    };
    std::array<Digit, 16> digits_;
    std::array<qreal, 16> advances_{}; // in pixels
    qreal ascent_ = 0, descent_ = 0;
    // The row being composed, premultiplied ARGB in device pixels.
    std::vector<quint32> row_;
    int rowWidth_ = 0, rowHeight_ = 0;
    int inkTop_ = 0; // the row's first line in the digits' images
};
