/*
 * Turns one face, one group of settings and an optional list of sizes into a column of shaped rows
 * and paints them from top to bottom. Each setter stores its value and calls Rebuild, which works
 * from all three, so they may be set in any order. Sizing and painting just read the finished rows
 * and must agree on the gap of 4 pixels after each.
 */
#include "inspector/shapedtextview.h"

#include <QPainter>

#include <cmath>

TShapedTextView::TShapedTextView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void TShapedTextView::SetFace(std::shared_ptr<const TTextFace> face)
{
    face_ = std::move(face);
    Rebuild();
}

void TShapedTextView::SetSettings(const TTextSettings &settings)
{
    settings_ = settings;
    Rebuild();
}

void TShapedTextView::SetWaterfall(const QList<qreal> &sizes)
{
    waterfall_ = sizes;
    Rebuild();
}

void TShapedTextView::Rebuild()
{
    // Rows are kept when their number stays: a change only reshapes them.
    QStringList lines = settings_.text.split(QLatin1Char('\n'));
    // Sizes {12, 24} with the text "ab\ncd" give two rows of "ab".
    if (!waterfall_.isEmpty())
        lines = QStringList(waterfall_.size(), lines.value(0));
    if (!face_)
        lines.clear();
    // A row gets its face when it is made, so a new face needs new rows. Rows are made together,
    // so the first speaks for the rest.
    if (rows_.size() != size_t(lines.size()) || (!rows_.empty() && rows_.front()->Face() != face_)) {
        rows_.clear();
        for (qsizetype i = 0; i < lines.size(); ++i)
            rows_.push_back(std::make_unique<TShapedText>(face_));
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        ApplySettings(settings_, *rows_[i]);
        // Set after the settings, so that the row's own size has the last word.
        if (!waterfall_.isEmpty())
            rows_[i]->SetPixelSize(waterfall_[qsizetype(i)]);
        rows_[i]->SetText(lines[qsizetype(i)]);
    }
    updateGeometry();
    update();
}

QSize TShapedTextView::sizeHint() const
{
    qreal height = 8, width = 100;
    for (const auto &row : rows_) {
        height += std::ceil(row->Ascent() + row->Descent()) + 4;
        width = std::max(width, row->Width() + (waterfall_.isEmpty() ? 16 : 80));
    }
    return QSize(int(std::min<qreal>(width, 4000)), int(std::min<qreal>(height, 20000)));
}

void TShapedTextView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Text));
    // A waterfall names the size of each row (in points) at its left.
    const qreal left = waterfall_.isEmpty() ? 8 : 8 + fontMetrics().horizontalAdvance(QStringLiteral("000 pt")) + 8;
    qreal y = 4;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const auto &row = rows_[i];
        y += row->Ascent();
        // y is the baseline, so this tests the row's top: a row that starts below the widget ends
        // the painting.
        if (y - row->Ascent() > height())
            break;
        if (!waterfall_.isEmpty()) {
            const qreal dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
            p.setPen(palette().color(QPalette::PlaceholderText));
            // Pixels back to points: 32 pixels at 96 dpi are 32 * 72 / 96 = 24 pt.
            p.drawText(QPointF(8, y), QStringLiteral("%1 pt").arg(qRound(waterfall_[qsizetype(i)] * 72 / dpi)));
            p.setPen(palette().color(QPalette::Text));
        }
        row->Draw(p, QPointF(left, y));
        y += row->Descent() + 4;
    }
}
