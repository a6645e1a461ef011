#pragma once

// Every character a font maps, in a grid grouped by Unicode block, each cell
// with its glyph and code point. Only the rows on screen are drawn, so a font
// of tens of thousands of glyphs scrolls as fast as a small one.

#include "inspector/codepointlabels.h"
#include "textengine/shapedtext.h"
#include "textengine/textface.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QRawFont>

struct TUnicodeBlock;

#include <memory>
#include <unordered_map>
#include <vector>

class TGlyphGrid final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TGlyphGrid(QWidget *parent = nullptr);

    void SetFace(std::shared_ptr<const TTextFace> face);
    // The character chosen (clicked or found); false when the font does not
    // map it (nothing changes then).
    bool Select(char32_t code);
    char32_t Selected() const { return selected_; }
    bool HasSelection() const { return hasSelection_; }
    // The cell of a character in viewport coordinates (for tests); empty when
    // it is not in the grid.
    QRect CellRect(char32_t code) const;
    // The block headings in order ("Basic Latin", ...).
    QStringList Headings() const;

    static constexpr int CellWidth = 56;
    static constexpr int CellHeight = 64;
    static constexpr int HeadingHeight = 22;

signals:
    void SelectionChanged(char32_t code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // A block's heading and its rows of cells; the rows follow from the
    // number of columns, so a layout costs one entry per block, not per row.
    struct Block
    {
        const TUnicodeBlock *block = nullptr; // null: characters of no block
        int first = 0, count = 0; // cells: characters_[first .. first+count)
        int y = 0;                // top of the heading
        int rows = 0;
        int CellsTop() const { return y + HeadingHeight; }
        int Bottom() const { return CellsTop() + rows * CellHeight; }
    };
    void LayOut();
    int Columns() const;
    // The block whose heading or cells lie at a height of the whole grid;
    // blocks_.end() past the last.
    std::vector<Block>::const_iterator BlockAt(int y) const;
    static QString Heading(const Block &block);

    std::shared_ptr<const TTextFace> face_;
    QList<char32_t> characters_;
    std::vector<Block> blocks_;
    int columns_ = 1;
    int height_ = 0;
    char32_t selected_ = 0;
    bool hasSelection_ = false;
    mutable std::unique_ptr<TShapedText> outlines_; // glyph outlines when Qt cannot draw the face

    // The window's fonts for the code points and the headings; the headings
    // are drawn as one glyph run of a raw font. Made again when the window's
    // font changes.
    struct HeadingGlyphs
    {
        QList<quint32> ids; // empty: drawn as text
        QList<qreal> advances;
    };
    struct Fonts
    {
        QFont madeFor;
        QFont small, bold;
        QRawFont heading;
        std::unordered_map<const TUnicodeBlock *, HeadingGlyphs> headings; // by block, made when first shown
    };
    const Fonts &TextFonts();
    const HeadingGlyphs &HeadingGlyphsOf(const Block &block);
    Fonts fonts_;
    TCodePointLabels labels_;
};
