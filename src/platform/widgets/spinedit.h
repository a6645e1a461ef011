#pragma once

// The integer spin box with the class library's rules.

#include <QLineEdit>
#include <cstdint>

class QToolButton;

// The class library's integer spin box: a line edit with small up and down
// buttons. Its value is its text read as an integer, or MinValue when the
// text holds none; reading never clamps. Setting the value clamps it into
// [MinValue, MaxValue] and rewrites the text. Every change of the text
// raises changed(). The buttons and the Up and Down keys step the value by
// Increment. Typed characters other than digits, "+", "-", the decimal
// separator and control characters are refused with a beep, and so is
// Enter. On leaving, exited() comes first, then the clamp.
class TSpinEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    std::int32_t MinValue() const { return minValue_; }
    void SetMinValue(std::int32_t v) { minValue_ = v; }
    std::int32_t MaxValue() const { return maxValue_; }
    void SetMaxValue(std::int32_t v) { maxValue_ = v; }
    std::int32_t Increment() const { return increment_; }
    void SetIncrement(std::int32_t v) { increment_ = v; }
    // At most this many characters in the text (0: no limit).
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int n);

    std::int32_t Value() const;
    void SetValue(std::int32_t v);

    void UpClick();
    void DownClick();

    QToolButton *UpButton() const { return up_; }
    QToolButton *DownButton() const { return down_; }

    QSize sizeHint() const override;

signals:
    void changed();
    void entered();
    void exited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::int32_t CheckValue(std::int64_t v) const;
    bool IsValidChar(QChar c) const;

    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 100;
    std::int32_t increment_ = 1;
    QToolButton *up_ = nullptr;
    QToolButton *down_ = nullptr;
    // From focus entry to focus exit (switching windows does not leave).
    bool entered_ = false;
};
