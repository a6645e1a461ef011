// The gauge: a bar with the per-cent figure on it.
#include "platform/widgets/gauge.h"

#include <cmath>

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace {

// Fills the part of the rectangle that [min, value] takes of [min, max].
void PaintBar(QWidget *w, QPaintEvent *, qint64 min, qint64 max, qint64 value, bool percent)
{
    QPainter p(w);
    // drawRect with a thin pen paints one pixel past the rectangle's width and height, so it is
    // shrunk to keep the right and bottom edges visible.
    const QRect r = w->rect().adjusted(0, 0, -1, -1);
    p.setPen(w->palette().color(QPalette::Mid));
    p.setBrush(w->palette().color(QPalette::Base));
    p.drawRect(r);
    const qint64 span = max - min;
    // An empty range (min equal to max) counts as 0 rather than dividing by zero.
    const double fraction = span > 0 ? double(value - min) / double(span) : 0.0;
    // Inside the frame only: a widget 100 wide has its frame at 0 and 99 and leaves 98 pixels to
    // fill.
    QRect fill = r.adjusted(1, 1, 0, 0);
    fill.setWidth(int(fill.width() * fraction));
    p.fillRect(fill, w->palette().color(QPalette::Highlight));
    if (percent) {
        p.setPen(w->palette().color(QPalette::Text));
        // The figure is cut, not rounded: 199 of 0 to 200 shows 99%, so 100% waits for the
        // maximum.
        p.drawText(r, Qt::AlignCenter, QStringLiteral("%1%").arg(int(fraction * 100)));
    }
}

} // namespace

TGauge::TGauge(QWidget *parent)
    : QWidget(parent)
{
}

void TGauge::SetMinValue(std::int32_t value)
{
    // A minimum above the maximum is ignored, which keeps the limits valid for std::clamp. To go
    // from 0..100 to 200..300, set the maximum first.
    if (value == minValue_ || value > maxValue_)
        return;
    minValue_ = value;
    SetProgress(std::max(progress_, minValue_));
    // Needed even when the progress stayed the same, since the new limit changes the fraction
    // drawn.
    update();
}

void TGauge::SetMaxValue(std::int32_t value)
{
    if (value == maxValue_ || value < minValue_)
        return;
    maxValue_ = value;
    SetProgress(std::min(progress_, maxValue_));
    update();
}

void TGauge::SetProgress(std::int32_t value)
{
    value = std::clamp(value, minValue_, maxValue_);
    if (value == progress_)
        return;
    progress_ = value;
    update();
    // Raised after the value is stored, and only for a real change after clamping.
    emit ProgressChanged(progress_);
}

QSize TGauge::sizeHint() const
{
    return {150, fontMetrics().height() + 6};
}

void TGauge::paintEvent(QPaintEvent *event)
{
    PaintBar(this, event, minValue_, maxValue_, progress_, true);
}

TProgressBar::TProgressBar(QWidget *parent)
    : QWidget(parent)
{
}

void TProgressBar::SetMin(std::int16_t value)
{
    if (value == min_ || value > max_)
        return;
    min_ = value;
    SetPosition(std::max(position_, min_));
    update();
}

void TProgressBar::SetMax(std::int16_t value)
{
    if (value == max_ || value < min_)
        return;
    max_ = value;
    // Lowering the maximum below the position pulls the position down and so raises
    // PositionChanged.
    SetPosition(std::min(position_, max_));
    update();
}

void TProgressBar::SetPosition(std::int16_t value)
{
    value = std::clamp(value, min_, max_);
    if (value == position_)
        return;
    position_ = value;
    update();
    emit PositionChanged(position_);
}

QSize TProgressBar::sizeHint() const
{
    return {150, 16};
}

void TProgressBar::paintEvent(QPaintEvent *event)
{
    PaintBar(this, event, min_, max_, position_, false);
}

void TGauge::ShowFraction(double done)
{
    // With limits 0 and 200, 0.25 gives 50.
    const double scaled = std::nearbyint(done * MaxValue());
    SetProgress(std::int32_t(std::int64_t(scaled) + MinValue()));
}

void TProgressBar::ShowFraction(double done)
{
    const double scaled = std::nearbyint(done * Max());
    SetPosition(std::int16_t(std::int16_t(std::int64_t(scaled)) + Min()));
}
