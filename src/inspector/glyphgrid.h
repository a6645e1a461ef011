#pragma once

// Every character a font maps, in a grid grouped by Unicode block, each cell
// with its glyph and code point. Only the rows on screen are drawn, so a font
// of tens of thousands of glyphs scrolls as fast as a small one.

#include "textengine/shapedtext.h"
#include "textengine/textface.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QList>
#include <QRawFont>

#include <memory>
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
    struct Row
    {
        QString heading;         // a heading row when not empty
        int first = 0, count = 0; // cells: characters_[first .. first+count)
        int y = 0;
    };
    void LayOut();
    int Columns() const;

    std::shared_ptr<const TTextFace> face_;
    QList<char32_t> characters_;
    std::vector<Row> rows_;
    int height_ = 0;
    char32_t selected_ = 0;
    bool hasSelection_ = false;
    mutable std::unique_ptr<TShapedText> outlines_; // glyph outlines when Qt cannot draw the face
    QRawFont labelFont_;   // the code points' font, made for labelFontFor_
    QFont labelFontFor_;
};
