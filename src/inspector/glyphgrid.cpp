#include "inspector/glyphgrid.h"

#include "platform/system/translation.h"
#include "report/unicodeblocks.h"

#include <QGlyphRun>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>

#include <algorithm>

TGlyphGrid::TGlyphGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
}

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
    return std::max(1, viewport()->width() / CellWidth);
}

void TGlyphGrid::LayOut()
{
    rows_.clear();
    const int columns = Columns();
    int y = 0;
    qsizetype i = 0;
    while (i < characters_.size()) {
        const TUnicodeBlock *block = UnicodeBlockOf(characters_[i]);
        qsizetype end = i + 1;
        if (block)
            while (end < characters_.size() && characters_[end] <= block->Last)
                ++end;
        else
            while (end < characters_.size() && !UnicodeBlockOf(characters_[end]))
                ++end;
        Row heading;
        heading.heading = block ? QString::fromLatin1(block->Name) : Tr(QStringLiteral("No block"));
        heading.y = y;
        rows_.push_back(heading);
        y += HeadingHeight;
        for (qsizetype at = i; at < end; at += columns) {
            Row row;
            row.first = int(at);
            row.count = int(std::min<qsizetype>(columns, end - at));
            row.y = y;
            rows_.push_back(row);
            y += CellHeight;
        }
        i = end;
    }
    height_ = y;
    verticalScrollBar()->setRange(0, std::max(0, height_ - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(CellHeight / 2);
    viewport()->update();
}

void TGlyphGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    LayOut();
}

QStringList TGlyphGrid::Headings() const
{
    QStringList list;
    for (const Row &r : rows_)
        if (!r.heading.isEmpty())
            list << r.heading;
    return list;
}

QRect TGlyphGrid::CellRect(char32_t code) const
{
    const auto it = std::lower_bound(characters_.begin(), characters_.end(), code);
    if (it == characters_.end() || *it != code)
        return {};
    const int index = int(it - characters_.begin());
    for (const Row &r : rows_)
        if (r.heading.isEmpty() && index >= r.first && index < r.first + r.count)
            return QRect((index - r.first) * CellWidth, r.y - verticalScrollBar()->value(), CellWidth, CellHeight);
    return {};
}

bool TGlyphGrid::Select(char32_t code)
{
    const QRect cell = CellRect(code);
    if (cell.isEmpty())
        return false;
    selected_ = code;
    hasSelection_ = true;
    const int top = cell.top() + verticalScrollBar()->value();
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
    for (const Row &r : rows_) {
        if (!r.heading.isEmpty() || y < r.y || y >= r.y + CellHeight)
            continue;
        const int column = at.x() / CellWidth;
        if (column < r.count)
            Select(characters_[r.first + column]);
        return;
    }
}

void TGlyphGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const QColor text = palette().color(QPalette::Text);
    const QColor faint = palette().color(QPalette::Mid);
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.75));
    // The code points are drawn as one glyph run of the window's own font:
    // a screen holds a few hundred of them, which text drawing would lay out
    // one by one.
    if (labelFontFor_ != small || !labelFont_.isValid()) {
        labelFont_ = QRawFont::fromFont(small);
        labelFontFor_ = small;
    }
    const QRawFont &labelFont = labelFont_;
    const QString digits = QStringLiteral("0123456789ABCDEF");
    const QList<quint32> digitGlyphs = labelFont.isValid() ? labelFont.glyphIndexesForString(digits) : QList<quint32>();
    const QList<QPointF> digitAdvances = labelFont.advancesForGlyphIndexes(digitGlyphs);
    const bool runLabels = digitGlyphs.size() == digits.size() && !digitGlyphs.contains(0u);
    const qreal glyphSize = 30;
    const QRawFont raw = face_ ? face_->RawFont(glyphSize) : QRawFont();
    const qreal scale = face_ ? glyphSize / face_->UnitsPerEm() : 1;
    // The first row on screen, found by its position.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), top, [](int y, const Row &r) { return y < r.y; });
    if (it != rows_.begin())
        --it;
    QList<quint32> ids, labelIds;
    QList<QPointF> points, labelPoints;
    // The rows of cells on screen, for their frames: top, number of cells.
    QList<std::pair<int, int>> cellRows;
    p.setFont(small);
    for (; it != rows_.end() && it->y < bottom; ++it) {
        const int y = it->y - top;
        if (!it->heading.isEmpty()) {
            p.setPen(text);
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.drawText(QRect(4, y, viewport()->width() - 8, HeadingHeight), Qt::AlignLeft | Qt::AlignVCenter, it->heading);
            p.setFont(small);
            continue;
        }
        cellRows.append({y, it->count});
        for (int c = 0; c < it->count; ++c) {
            const char32_t code = characters_[it->first + c];
            const QRect cell(c * CellWidth, y, CellWidth, CellHeight);
            if (hasSelection_ && code == selected_)
                p.fillRect(cell, palette().color(QPalette::Highlight).lighter(160));
            if (runLabels) {
                // The code point in hexadecimal, at least four digits.
                int digitsUsed = 4;
                while (digitsUsed < 6 && (code >> (4 * digitsUsed)) != 0)
                    ++digitsUsed;
                qreal width = 0;
                for (int d = digitsUsed - 1; d >= 0; --d)
                    width += digitAdvances[(code >> (4 * d)) & 0xF].x();
                qreal x = cell.left() + (CellWidth - width) / 2;
                const qreal baseline = cell.bottom() - 2 - labelFont.descent();
                for (int d = digitsUsed - 1; d >= 0; --d) {
                    const unsigned digit = (code >> (4 * d)) & 0xF;
                    labelIds.append(digitGlyphs[digit]);
                    labelPoints.append(QPointF(x, baseline));
                    x += digitAdvances[digit].x();
                }
            } else {
                p.setPen(text);
                p.drawText(cell.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom,
                           QStringLiteral("%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper());
            }
            ids.append(face_->GlyphOf(code));
            points.append(cell.topLeft());
        }
    }
    // Each glyph centred in its cell by its advance, asked for all at once.
    const QList<QPointF> advances = raw.isValid() ? raw.advancesForGlyphIndexes(ids) : QList<QPointF>();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qreal advance = i < advances.size() ? advances[i].x() : face_->GlyphBox(ids[i]).advance * scale;
        points[i] = QPointF(points[i].x() + (CellWidth - advance) / 2, points[i].y() + 36);
    }
    // Each cell framed by a one-pixel line along its edges, drawn as thin
    // filled bars, the vertical ones through the rows of a block at once:
    // outlining each cell went through the stroker and cost more than all
    // the glyphs of a screen.
    for (qsizetype r = 0; r < cellRows.size();) {
        const int count = cellRows[r].second, from = cellRows[r].first;
        qsizetype end = r;
        for (; end < cellRows.size() && cellRows[end].second == count
               && cellRows[end].first == from + int(end - r) * CellHeight;
             ++end) {
            p.fillRect(QRect(0, cellRows[end].first, count * CellWidth, 1), faint);
            p.fillRect(QRect(0, cellRows[end].first + CellHeight - 1, count * CellWidth, 1), faint);
        }
        const int height = int(end - r) * CellHeight;
        for (int c = 0; c < count; ++c) {
            p.fillRect(QRect(c * CellWidth, from, 1, height), faint);
            p.fillRect(QRect(c * CellWidth + CellWidth - 1, from, 1, height), faint);
        }
        r = end;
    }
    p.setPen(text);
    if (!labelIds.isEmpty()) {
        QGlyphRun labels;
        labels.setRawFont(labelFont);
        labels.setGlyphIndexes(labelIds);
        labels.setPositions(labelPoints);
        p.drawGlyphRun(QPointF(0, 0), labels);
    }
    if (raw.isValid() && !ids.isEmpty()) {
        // One glyph run for the whole screen: drawn as the engine draws text.
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(ids);
        run.setPositions(points);
        p.drawGlyphRun(QPointF(0, 0), run);
    } else if (!ids.isEmpty()) {
        // A face Qt cannot take: its outlines as the engine reads them.
        if (!outlines_ || outlines_->Face() != face_) {
            outlines_ = std::make_unique<TShapedText>(face_);
            outlines_->SetPixelSize(glyphSize);
        }
        p.setRenderHint(QPainter::Antialiasing);
        for (qsizetype i = 0; i < ids.size(); ++i)
            p.fillPath(outlines_->GlyphPath(ids[i]).translated(points[i]), text);
    }
}
