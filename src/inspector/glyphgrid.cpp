/*
 * Lays out a face's characters as fixed-size cells under block headings and paints the part on
 * screen. SetFace and resizeEvent both end in LayOut, which cuts the sorted characters into blocks
 * whose heights count from the top of the whole grid. Painting, clicks and CellRect read that one
 * layout and subtract or add the scroll value to pass between grid and viewport coordinates. A
 * click goes through Select, as a choice made in code does, so both scroll, repaint and emit
 * SelectionChanged alike.
 */
#include "inspector/glyphgrid.h"

#include "platform/system/translation.h"
#include "report/unicodeblocks.h"

#include <QGlyphRun>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

TGlyphGrid::TGlyphGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
}

// A null face gives an empty grid. The old selection is dropped without SelectionChanged, so
// whoever shows details of the selected character has to clear them itself.
void TGlyphGrid::SetFace(std::shared_ptr<const TTextFace> face)
{
    face_ = std::move(face);
    characters_ = face_ ? face_->Characters() : QList<char32_t>();
    hasSelection_ = false;
    selected_ = 0;
    verticalScrollBar()->setValue(0);
    LayOut();
}

int TGlyphGrid::Columns() const
{
    // At least one, because LayOut and CellRect divide by the result: a viewport 600 wide gives
    // 600 / 56 = 10 columns, one 40 wide still gives 1.
    return std::max(1, viewport()->width() / CellWidth);
}

void TGlyphGrid::LayOut()
{
    blocks_.clear();
    columns_ = Columns();
    const QList<char32_t> &characters = characters_;
    int y = 0;
    auto at = characters.cbegin();
    // Each pass takes one block off the front. Characters of no block run up to the next one that
    // has a block, so several such stretches give several entries with a null block.
    while (at != characters.cend()) {
        Block b;
        b.block = UnicodeBlockOf(*at);
        // The characters are in code order: a block's last one is found by
        // search, not by a walk through them.
        auto end = b.block ? std::upper_bound(at, characters.cend(), b.block->Last)
                           : std::find_if(at + 1, characters.cend(), [](char32_t c) { return UnicodeBlockOf(c) != nullptr; });
        b.first = int(at - characters.cbegin());
        b.count = int(end - at);
        // Rounded up, so a last row partly filled counts as a row: 95 characters in 10 columns
        // give (95 + 9) / 10 = 10 rows.
        b.rows = (b.count + columns_ - 1) / columns_;
        b.y = y;
        y = b.Bottom();
        blocks_.push_back(b);
        at = end;
    }
    height_ = y;
    verticalScrollBar()->setRange(0, std::max(0, height_ - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(CellHeight / 2);
    viewport()->update();
}

std::vector<TGlyphGrid::Block>::const_iterator TGlyphGrid::BlockAt(int y) const
{
    // The blocks follow one another without gaps, so the first one whose bottom lies below y is
    // the one holding it. A y equal to a block's Bottom() belongs to the next block.
    return std::upper_bound(blocks_.begin(), blocks_.end(), y, [](int at, const Block &b) { return at < b.Bottom(); });
}

QString TGlyphGrid::Heading(const Block &block)
{
    return block.block ? QString::fromLatin1(block.block->Name) : Tr(QStringLiteral("No block"));
}

void TGlyphGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayOut();
}

QStringList TGlyphGrid::Headings() const
{
    QStringList list;
    for (const Block &b : blocks_)
        list << Heading(b);
    return list;
}

QRect TGlyphGrid::CellRect(char32_t code) const
{
    // The binary search relies on the characters being in code order; one the face does not map
    // gives an empty rectangle, which Select takes as "not found".
    const auto it = std::lower_bound(characters_.begin(), characters_.end(), code);
    if (it == characters_.end() || *it != code)
        return {};
    const int index = int(it - characters_.begin());
    // Finds the first block starting after the index and steps back one. The first block starts at
    // 0, so there is a block to step back to. With 10 columns, the cell numbered 23 in its block
    // lies in column 3, row 2: x = 168, y = CellsTop() + 128.
    const auto b = std::upper_bound(blocks_.begin(), blocks_.end(), index, [](int i, const Block &block) { return i < block.first; }) - 1;
    const int inBlock = index - b->first;
    return QRect((inBlock % columns_) * CellWidth, b->CellsTop() + inBlock / columns_ * CellHeight - verticalScrollBar()->value(),
                 CellWidth, CellHeight);
}

bool TGlyphGrid::Select(char32_t code)
{
    const QRect cell = CellRect(code);
    if (cell.isEmpty())
        return false;
    selected_ = code;
    hasSelection_ = true;
    // The cell's top in grid coordinates, which is what the scroll bar counts in; CellRect has
    // already taken the scroll value off.
    const int top = cell.top() + verticalScrollBar()->value();
    // A cell already in view does not move the grid. Otherwise room for a heading is left above
    // the cell, so one in a block's first row comes up together with its heading.
    if (cell.top() < 0 || cell.bottom() > viewport()->height())
        verticalScrollBar()->setValue(top - HeadingHeight);
    viewport()->update();
    emit SelectionChanged(code);
    return true;
}

void TGlyphGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int y = at.y() + verticalScrollBar()->value();
    const auto b = BlockAt(y);
    if (b == blocks_.end() || y < b->CellsTop())
        return;
    const int column = at.x() / CellWidth;
    const int inBlock = (y - b->CellsTop()) / CellHeight * columns_ + column;
    // The space right of the last column belongs to no cell. In 600 pixels with 10 columns a click
    // at x = 570 gives column 10, which without this test would choose the first cell of the next
    // row. The second test drops clicks behind the last character of a block.
    if (column < columns_ && inBlock < b->count)
        Select(characters_[b->first + inBlock]);
}

// Replacing fonts_ as a whole also empties its cached headings, whose glyph ids hold only for the
// font they were made with. So paintEvent calls this before HeadingGlyphsOf.
const TGlyphGrid::Fonts &TGlyphGrid::TextFonts()
{
    if (fonts_.madeFor == font() && fonts_.heading.isValid())
        return fonts_;
    Fonts f;
    f.madeFor = font();
    f.small = font();
    // Three quarters of the window's size but at least 6 points: 12 gives 9, 7 gives 6. A font
    // sized in pixels reports -1 and gets 6 as well.
    f.small.setPointSizeF(std::max(6.0, f.small.pointSizeF() * 0.75));
    f.bold = font();
    f.bold.setBold(true);
    f.heading = QRawFont::fromFont(f.bold);
    fonts_ = std::move(f);
    return fonts_;
}

const TGlyphGrid::HeadingGlyphs &TGlyphGrid::HeadingGlyphsOf(const Block &block)
{
    // The entry is made even when no glyphs come of it, so a heading that must be drawn as text is
    // not tried again at each paint.
    auto [at, added] = fonts_.headings.try_emplace(block.block);
    HeadingGlyphs &glyphs = at->second;
    if (added && fonts_.heading.isValid()) {
        const QString text = Heading(block);
        glyphs.ids = fonts_.heading.glyphIndexesForString(text);
        // Glyph 0 is the missing glyph, and a differing count means that ids and UTF-16 units do
        // not pair up. Empty ids send paintEvent to drawText.
        if (glyphs.ids.size() != text.size() || glyphs.ids.contains(0u))
            glyphs.ids.clear(); // text drawing finds the characters the font lacks
        for (const QPointF &advance : fonts_.heading.advancesForGlyphIndexes(glyphs.ids))
            glyphs.advances.append(advance.x());
    }
    return glyphs;
}

namespace {

// Glyphs gathered for one run: ids and their positions.
struct TRunGlyphs
{
    QList<quint32> ids;
    QList<QPointF> points;

    // The two lists run in parallel, one position per id. The points are already baseline
    // positions in the viewport, hence the run's origin at (0, 0).
    void Draw(QPainter &p, const QRawFont &font) const
    {
        if (ids.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(ids);
        run.setPositions(points);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
};

} // namespace

// The first loop fills the selected cell, writes the labels and only gathers glyphs; the frames
// and then the glyphs follow, so that neither is covered by the selection's fill.
void TGlyphGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const QColor text = palette().color(QPalette::Text);
    const QColor faint = palette().color(QPalette::Mid);
    const Fonts &fonts = TextFonts();
    // The pixels drawn on: the window's, or an image a rendering goes to.
    const QPaintDevice *pixels = p.paintEngine() && p.paintEngine()->paintDevice() ? p.paintEngine()->paintDevice() : p.device();
    const bool composedLabels = labels_.Prepare(fonts.small, text, pixels->devicePixelRatio());
    const qreal glyphSize = 30;
    const QRawFont raw = face_ ? face_->RawFont(glyphSize) : QRawFont();
    // From font units to pixels: with 1000 units per em an advance of 600 becomes 600 * 30 / 1000
    // = 18 pixels.
    const qreal scale = face_ ? glyphSize / face_->UnitsPerEm() : 1;
    const qreal labelBaseline = CellHeight - 3 - std::round(labels_.Descent());
    // The baseline that centres ascent and descent in the heading's height: (22 + 12 - 4) / 2 = 15
    // for an ascent of 12 and a descent of 4.
    const qreal headingBaseline = std::round((HeadingHeight + (fonts.heading.isValid() ? fonts.heading.ascent() - fonts.heading.descent() : 0)) / 2);
    TRunGlyphs glyphs, headings;
    glyphs.ids.reserve(256);
    glyphs.points.reserve(256);
    // The rows of cells on screen, for their frames: top, number of cells.
    QList<std::pair<int, int>> cellRows;
    p.setPen(text);
    for (auto b = BlockAt(top); b != blocks_.end() && b->y < bottom; ++b) {
        if (b->CellsTop() <= top) {
            // The heading is above the screen.
        } else if (const HeadingGlyphs &heading = HeadingGlyphsOf(*b); !heading.ids.isEmpty()) {
            qreal x = 4;
            for (qsizetype i = 0; i < heading.ids.size(); ++i) {
                headings.ids.append(heading.ids[i]);
                headings.points.append(QPointF(x, b->y - top + headingBaseline));
                x += heading.advances[i];
            }
        } else {
            p.setFont(fonts.bold);
            p.drawText(QRect(4, b->y - top, viewport()->width() - 8, HeadingHeight), Qt::AlignLeft | Qt::AlignVCenter, Heading(*b));
        }
        // Starts at the row cut by the upper edge: with top = 300 and cells from 22 on, 278 / 64 =
        // 4, and row 4 is drawn at y = -22. While the heading is still in view the difference is
        // negative, hence the 0.
        for (int row = std::max(0, (top - b->CellsTop()) / CellHeight);
             row < b->rows && b->CellsTop() + row * CellHeight < bottom; ++row) {
            const int y = b->CellsTop() + row * CellHeight - top;
            const int first = b->first + row * columns_;
            const int count = std::min(columns_, b->count - row * columns_);
            cellRows.append({y, count});
            if (composedLabels)
                labels_.BeginRow(count * CellWidth);
            for (int c = 0; c < count; ++c) {
                const char32_t code = characters_[first + c];
                const QRect cell(c * CellWidth, y, CellWidth, CellHeight);
                if (hasSelection_ && code == selected_)
                    p.fillRect(cell, palette().color(QPalette::Highlight).lighter(160));
                if (composedLabels) {
                    labels_.Add(code, cell.left() + CellWidth / 2);
                } else {
                    p.setFont(fonts.small);
                    p.drawText(cell.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom,
                               QStringLiteral("%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper());
                }
                // face_ is set here, since without a face SetFace leaves no characters and so no
                // blocks. The point is only the cell's corner until the advances are known.
                glyphs.ids.append(face_->GlyphOf(code));
                glyphs.points.append(cell.topLeft());
            }
            if (composedLabels)
                labels_.DrawRow(p, y + labelBaseline);
        }
    }
    // Each glyph centred in its cell by its advance, asked for all at once.
    const QList<QPointF> advances = raw.isValid() ? raw.advancesForGlyphIndexes(glyphs.ids) : QList<QPointF>();
    for (qsizetype i = 0; i < glyphs.ids.size(); ++i) {
        const qreal advance = i < advances.size() ? advances[i].x() : face_->GlyphBox(glyphs.ids[i]).advance * scale;
        // An advance of 18 moves the glyph (56 - 18) / 2 = 19 pixels to the right; the baseline
        // lies 36 pixels below the cell's top for each glyph.
        glyphs.points[i] += QPointF((CellWidth - advance) / 2, 36);
    }
    // Each cell framed by a one-pixel line along its edges, drawn as filled
    // bars: the vertical ones through the rows of a block at once, and the
    // edges of two neighbouring cells as one bar two pixels wide. A bar costs
    // per line of pixels it covers, and outlining each cell went through the
    // stroker and cost more than all the glyphs of a screen.
    for (qsizetype r = 0; r < cellRows.size();) {
        const int count = cellRows[r].second, from = cellRows[r].first;
        qsizetype end = r;
        // Rows join while they are equally long and follow each other directly; a heading between
        // them or a shorter last row starts a new group. Rows of 10, 10 and 4 cells give one group
        // 128 pixels high and one of 64. Row r itself always fits, so the outer loop moves on.
        for (; end < cellRows.size() && cellRows[end].second == count
               && cellRows[end].first == from + int(end - r) * CellHeight;
             ++end) {
            p.fillRect(QRect(0, cellRows[end].first, count * CellWidth, 1), faint);
            p.fillRect(QRect(0, cellRows[end].first + CellHeight - 1, count * CellWidth, 1), faint);
        }
        const int height = int(end - r) * CellHeight;
        p.fillRect(QRect(0, from, 1, height), faint);
        for (int c = 1; c < count; ++c)
            p.fillRect(QRect(c * CellWidth - 1, from, 2, height), faint);
        p.fillRect(QRect(count * CellWidth - 1, from, 1, height), faint);
        r = end;
    }
    p.setPen(text);
    headings.Draw(p, fonts.heading);
    if (raw.isValid()) {
        // One glyph run for the whole screen: drawn as the engine draws text.
        glyphs.Draw(p, raw);
    } else if (!glyphs.ids.isEmpty()) {
        // A face Qt cannot take: its outlines as the engine reads them.
        if (!outlines_ || outlines_->Face() != face_) {
            outlines_ = std::make_unique<TShapedText>(face_);
            outlines_->SetPixelSize(glyphSize);
        }
        p.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < glyphs.ids.size(); ++i)
            p.fillPath(outlines_->GlyphPath(glyphs.ids[i]).translated(glyphs.points[i]), text);
    }
}
