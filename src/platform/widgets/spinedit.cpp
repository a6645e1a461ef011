// The integer spin box with the class library's rules.
#include "platform/widgets/spinedit.h"

#include "platform/system/formatsettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <limits>

// Keeps an integer as the text of a line edit, so there is no separate stored value: Value parses
// the text each time, and SetValue and the step methods write it back through CheckValue. Keys are
// filtered before the line edit sees them, while typed numbers may lie out of range until focus
// leaves. The entered_ flag pairs each entered() with a later exited().
TSpinEdit::TSpinEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // Text composed by an input method does not arrive as plain key presses and would bypass the
    // filter in keyPressEvent.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    for (auto *b : {up_, down_}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setCursor(Qt::ArrowCursor);
        b->setAutoRaise(false);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, &TSpinEdit::UpClick);
    connect(down_, &QToolButton::clicked, this, &TSpinEdit::DownClick);
    connect(this, &QLineEdit::textChanged, this, &TSpinEdit::changed);
    setText(QStringLiteral("0"));
}

void TSpinEdit::SetMaxLength(int n)
{
    // 32767 is QLineEdit's own default limit, used here for zero and negative lengths.
    setMaxLength(n > 0 ? n : 32767);
}

std::int32_t TSpinEdit::Value() const
{
    std::int32_t v = 0;
    return TryStrToInt(text(), v, TIntSyntax::Wide) ? v : minValue_;
}

std::int32_t TSpinEdit::CheckValue(std::int64_t v) const
{
    // The range applies only when it is not reversed; with MinValue equal to MaxValue the result
    // is that one value. The 32-bit limits hold in either case.
    if (maxValue_ >= minValue_)
        v = std::clamp<std::int64_t>(v, minValue_, maxValue_);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void TSpinEdit::SetValue(std::int32_t v)
{
    setText(QString::number(CheckValue(v)));
}

void TSpinEdit::UpClick()
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // The sum is made in 64 bits so that a step beyond the 32-bit limits is clamped, not wrapped.
    // Text that is no integer counts as MinValue: with the defaults, an empty box steps up to 1.
    setText(QString::number(CheckValue(std::int64_t(Value()) + increment_)));
}

void TSpinEdit::DownClick()
{
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    setText(QString::number(CheckValue(std::int64_t(Value()) - increment_)));
}

bool TSpinEdit::IsValidChar(QChar c) const
{
    // Carriage return is tested first, as the next test lets the other control characters through.
    if (c.unicode() == 13)
        return false;
    if (c.unicode() < 32)
        return true;
    return (c.unicode() >= '0' && c.unicode() <= '9') || c == QLatin1Char('+') || c == QLatin1Char('-')
        || c == FormatSettings().DecimalSeparator;
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        UpClick();
        event->accept();
        return;
    case Qt::Key_Down:
        DownClick();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        QApplication::beep();
        event->accept();
        return;
    default:
        break;
    }
    // Only keys that type a character are filtered; control keys (Backspace,
    // Ctrl+V, ...) and editing keys go to the line edit.
    const auto mods = event->modifiers();
    // Ctrl together with Alt is not treated as a control key, because AltGr can be reported that
    // way and types characters.
    const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    if (!control && event->text().size() == 1) {
        const QChar c = event->text().at(0);
        if (c.unicode() >= 32 && c.unicode() != 127 && !IsValidChar(c)) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TSpinEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!entered_) {
        entered_ = true;
        emit entered();
    }
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const auto reason = event->reason();
    // Switching windows or opening a popup such as the context menu is no exit: entered_ stays
    // set, so the focus coming back does not raise entered() again.
    if (!entered_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    entered_ = false;
    emit exited();
    // The value is read after exited(), so a handler's change is what gets checked. With the
    // default range, 150 becomes 100; text that is no integer reads as MinValue, passes the check
    // and stays as typed.
    const std::int32_t v = Value();
    if (CheckValue(v) != v)
        SetValue(v);
}

void TSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // A height of 25 gives buttons 16 wide, the upper 12 high and the lower 13, which takes the
    // odd pixel. The right text margin keeps the text clear of them.
    const int w = std::max(12, height() * 2 / 3);
    const int h = height() / 2;
    up_->setGeometry(width() - w, 0, w, h);
    down_->setGeometry(width() - w, h, w, height() - h);
    setTextMargins(0, 0, w, 0);
}

QSize TSpinEdit::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("999")) + base.height() + 12, base.height()};
}
