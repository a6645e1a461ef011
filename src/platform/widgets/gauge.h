#pragma once

// The gauge: a bar with the per-cent figure on it.

#include "platform/system/progress.h"

#include <QWidget>
#include <cstdint>

// The gauge of the class library's samples: a bar filled from MinValue to
// MaxValue with the per-cent figure on it. Progress always lies in the range.
class TGauge final : public QWidget, public TProgressDisplay
{
    Q_OBJECT
public:
    explicit TGauge(QWidget *parent = nullptr);

    std::int32_t MinValue() const { return minValue_; }
    std::int32_t MaxValue() const { return maxValue_; }
    std::int32_t Progress() const { return progress_; }
    // A minimum above the maximum (or the reverse) is ignored.
    void SetMinValue(std::int32_t value);
    void SetMaxValue(std::int32_t value);
    void SetProgress(std::int32_t value);
    // The fraction as a part of MaxValue, rounded (halves to the even
    // neighbour), counted from MinValue.
    void ShowFraction(double done) override;

    QSize sizeHint() const override;

signals:
    void ProgressChanged(std::int32_t progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 100;
    std::int32_t progress_ = 0;
};

// The system progress bar: Min, Max and Position are 16-bit values;
// Position always lies in [Min, Max].
class TProgressBar final : public QWidget, public TProgressDisplay
{
    Q_OBJECT
public:
    explicit TProgressBar(QWidget *parent = nullptr);

    std::int16_t Min() const { return min_; }
    std::int16_t Max() const { return max_; }
    std::int16_t Position() const { return position_; }
    // A minimum above the maximum (or the reverse) is ignored.
    void SetMin(std::int16_t value);
    void SetMax(std::int16_t value);
    void SetPosition(std::int16_t value);
    // The fraction as a part of Max, rounded (halves to the even neighbour),
    // counted from Min.
    void ShowFraction(double done) override;

    QSize sizeHint() const override;

signals:
    void PositionChanged(std::int16_t position);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int16_t min_ = 0;
    std::int16_t max_ = 100;
    std::int16_t position_ = 0;
};
