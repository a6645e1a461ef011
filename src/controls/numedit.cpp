// The numeric edit control: a text field that takes and shows a number within
// limits.
#include "controls/numedit.h"

#include "platform/system/errors.h"
#include "platform/system/formatsettings.h"
#include "platform/system/types.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr int kMaxDigits = 18;
// How much of the text after the selection the filter looks at.
constexpr int kLookAhead = 500;

QChar DecimalSeparator()
{
    return FormatSettings().DecimalSeparator;
}

[[noreturn]] void RaiseIntegerError(const QString &text)
{
    throw EConvertError(QLatin1Char('\'') + text + QString::fromUtf8("' ist kein gültiger Integerwert"));
}

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Swallows the mouse click that moved the focus onto a push button whose
// focus was then taken back, so that the button does not fire. Removes
// itself once the click is over, or at once when no click follows.
class ClickSwallower final : public QObject
{
public:
    explicit ClickSwallower(QWidget *button)
        : QObject(button)
    {
        button->installEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            if (!sawPress_) {
                parent()->removeEventFilter(this);
                deleteLater();
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            sawPress_ = true;
            return true;
        case QEvent::MouseButtonRelease:
            watched->removeEventFilter(this);
            deleteLater();
            return true;
        default:
            return false;
        }
    }

private:
    bool sawPress_ = false;
};

} // namespace

int VirtualKeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default:
        // Qt's codes for digits and letters equal the virtual key codes.
        return key;
    }
}

TQvNumEdit::TQvNumEdit(QWidget *owner)
    : QLineEdit(owner)
{
    // Every character goes through the key filter; input methods would bypass it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QLineEdit::textChanged, this, &TQvNumEdit::OnChange);
    SetValue(0);
}

// ---- text forms -----------------------------------------------------------

QString TQvNumEdit::DecimalText(long double v) const
{
    // Scientific notation shows at least two exponent digits here ("1.5E+05").
    return FloatToStrFixed(v, int(digitsInt_) + digitsFrac_, digitsFrac_, 2);
}

QString TQvNumEdit::HexText(long double v)
{
    // A fraction is rounded to the nearest integer, halves away from zero.
    long double r = std::isnan(v) ? 0.0L : std::round(v);
    r = std::clamp(r, static_cast<long double>(std::numeric_limits<std::int64_t>::min()),
                   static_cast<long double>(std::numeric_limits<std::int64_t>::max()));
    const auto bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(r)));
    return QLatin1Char('$') + QString::number(bits, 16).toUpper();
}

// ---- reading text ---------------------------------------------------------

bool TQvNumEdit::TextToInt(const QString &text, std::int32_t &value)
{
    return TryStrToInt(text, value, TIntSyntax::Wide);
}

bool TQvNumEdit::TextToDecimal(const QString &text, long double &value)
{
    // A number the field cannot hold is no number.
    return ParseDecimal(text, value, TDecimalRules{true, false});
}

// ---- properties -----------------------------------------------------------

void TQvNumEdit::SetDigitsFrac(std::uint8_t n)
{
    if (hex_)
        n = 0;
    if (n == digitsFrac_)
        return;
    digitsFrac_ = std::min<std::uint8_t>(n, kMaxDigits);
    Reformat();
}

void TQvNumEdit::SetDigitsInt(std::uint8_t n)
{
    if (n == digitsInt_)
        return;
    digitsInt_ = std::min<std::uint8_t>(n, kMaxDigits);
    Reformat();
}

void TQvNumEdit::SetValue(long double v)
{
    value_ = v > max_ ? max_ : (v < min_ ? min_ : v);
    ShowValue();
}

void TQvNumEdit::SetMin(long double x)
{
    if (x == min_)
        return;
    if (x <= max_)
        min_ = x;
    SetValue(value_);
}

void TQvNumEdit::SetMax(long double x)
{
    if (x == max_)
        return;
    if (x >= min_)
        max_ = x;
    SetValue(value_);
}

void TQvNumEdit::SetHex(bool b)
{
    if (b == hex_)
        return;
    hex_ = b;
    if (b)
        digitsFrac_ = 0;
    Reformat();
}

// ---- internal operations --------------------------------------------------

void TQvNumEdit::Reformat()
{
    QString t = text();
    if (t.isEmpty())
        return;
    std::int32_t n = 0;
    if (hex_) {
        if (!TextToInt(t, n))
            RaiseIntegerError(t);
        value_ = n;
        setText(HexText(n));
        return;
    }
    if (t.startsWith(QLatin1Char('$'))) {
        if (!TextToInt(t, n))
            RaiseIntegerError(t);
        t = QString::number(n);
        setText(t);
    }
    long double v = 0;
    if (TextToDecimal(t, v))
        value_ = v;
    setText(DecimalText(value_));
}

void TQvNumEdit::ShowValue()
{
    if (text().isEmpty())
        return;
    setText(hex_ ? HexText(value_) : DecimalText(value_));
}

bool TQvNumEdit::Commit()
{
    long double n = 0;
    if (hex_) {
        std::int32_t i = 0;
        if (!TextToInt(text(), i))
            return false;
        n = i;
    } else if (!TextToDecimal(text(), n)) {
        return false;
    }
    if (n < min_)
        value_ = min_;
    else if (n > max_)
        value_ = max_;
    else
        value_ = n;
    ShowValue();
    return true;
}

// ---- hooks ----------------------------------------------------------------

void TQvNumEdit::KeyPress(QChar &key)
{
    const QChar sep = DecimalSeparator();
    if (key.unicode() >= 'a' && key.unicode() <= 'z')
        key = QChar(key.unicode() - 'a' + 'A');
    const ushort c = key.unicode();

    auto accepted = [&]() -> bool {
        const QString t = text();
        if (hex_) {
            if (HexDigit(key) < 0)
                return false;
        } else if (!IsDigit(key) && key != sep && key != QLatin1Char('-')) {
            return false;
        }
        if (key == sep && (digitsFrac_ == 0 || t.contains(sep)))
            return false;
        if (key == QLatin1Char('-') && (min_ >= 0 || hex_ || t.contains(QLatin1Char('-'))))
            return false;

        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int length = hasSelectedText() ? selectionLength() : 0;
        const QString prospective = t.left(start) + key + t.mid(start + length, kLookAhead);

        if (key == QLatin1Char('-') && !prospective.startsWith(QLatin1Char('-')))
            return false;
        // Positions counted from 1; 0 when absent.
        const int sepPos = int(prospective.indexOf(sep)) + 1;
        const int minusPos = int(prospective.indexOf(QLatin1Char('-'))) + 1;
        const int len = int(prospective.size());
        if (sepPos > 0)
            return len - sepPos <= digitsFrac_ && sepPos - minusPos <= digitsInt_ + 1;
        return len - minusPos <= digitsInt_;
    };

    if (c == 13) {
        Commit();
        key = QChar();
    } else if (c == 8) {
        // Backspace passes unchanged.
    } else if (c == 27) {
        SetValue(entryValue_);
        selectAll();
    } else if (c <= 32) {
        key = QChar();
    } else if (!accepted()) {
        key = QChar();
    }
    emit OnKeyPress(key);
}

void TQvNumEdit::DoEnter()
{
    entryValue_ = value_;
    emit OnEnter();
}

void TQvNumEdit::DoExit()
{
    if (!hex_ && text().contains(QLatin1Char('$')))
        SetHex(true); // may raise the integer conversion error; leaving ends there
    if (hex_ && !text().contains(QLatin1Char('$')))
        setText(QLatin1Char('$') + text());
    if (Commit()) {
        Reformat();
    } else {
        SetValue(entryValue_);
        selectAll();
        if (WantsFocusBack(receiving_))
            PutFocusBack(receiving_, exitReason_);
    }
    emit OnExit();
}

bool TQvNumEdit::WantsFocusBack(QWidget *receiving) const
{
    if (!receiving)
        return false;
    if (auto *button = qobject_cast<QPushButton *>(receiving)) {
        int result = button->property("ModalResult").toInt();
        if (!button->property("ModalResult").isValid()) {
            for (QWidget *w = button->parentWidget(); w; w = w->parentWidget())
                if (auto *box = qobject_cast<QDialogButtonBox *>(w)) {
                    if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        result = mrOk;
                    break;
                }
        }
        return result == mrOk;
    }
    return true;
}

void TQvNumEdit::PutFocusBack(QWidget *receiving, Qt::FocusReason reason)
{
    // Taken back at once, so the receiving control never sees the focus
    // arrive. A click that was moving the focus onto a button is swallowed.
    if (!isVisible() || !isEnabled())
        return;
    setFocus(Qt::OtherFocusReason);
    selectAll();
    if (receiving && reason == Qt::MouseFocusReason && qobject_cast<QAbstractButton *>(receiving))
        new ClickSwallower(receiving);
}

// ---- Qt events ------------------------------------------------------------

void TQvNumEdit::keyPressEvent(QKeyEvent *event)
{
    // The character a key produces, as the edit control would receive it;
    // null for editing keys (arrows, Delete, Shift+Insert, ...), which the
    // line edit handles unfiltered.
    QChar ch;
    const auto mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: ch = QChar(13); break;
    case Qt::Key_Backspace: ch = QChar(8); break;
    case Qt::Key_Escape: ch = QChar(27); break;
    default:
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A
            && event->key() <= Qt::Key_Z) {
            ch = QChar(event->key() - Qt::Key_A + 1); // Ctrl+C, Ctrl+V, ... give control characters
        } else if (event->text().size() == 1) {
            const QChar t = event->text().at(0);
            if (t.unicode() >= 32 && t.unicode() != 127)
                ch = t;
        }
        break;
    }
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    QChar key = ch;
    KeyPress(key);
    if (key.isNull()) {
        // Discarded. Enter still travels on to a dialog's default button.
        if (ch.unicode() == 13)
            event->ignore();
        else
            event->accept();
        return;
    }
    if (key == ch) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(key), event->isAutoRepeat(),
                      ushort(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void TQvNumEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    if (!event->isAutoRepeat())
        emit OnKeyUp(VirtualKeyCode(event), event->modifiers());
}

void TQvNumEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!entered_) {
        entered_ = true;
        DoEnter();
    }
}

void TQvNumEdit::focusOutEvent(QFocusEvent *event)
{
    // The focus widget already is the control that receives the focus.
    QWidget *receiving = QApplication::focusWidget();
    QLineEdit::focusOutEvent(event);
    const auto reason = event->reason();
    if (!entered_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    entered_ = false;
    receiving_ = receiving;
    exitReason_ = reason;
    DoExit();
}
