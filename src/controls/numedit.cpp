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
#include <charconv>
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

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// A number as sign, significant digits and decimal exponent: the value is
// d0.d1d2... times ten to the exponent. No digits stand for zero.
struct DecimalDigits
{
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

DecimalDigits ToDigits(long double v)
{
    // 41 significant digits: far more than the 18 shown, so that rounding
    // them once more below gives the correctly rounded result.
    char buf[128];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 40);
    std::string sci(buf, res.ptr);
    DecimalDigits d;
    d.negative = sci[0] == '-';
    if (d.negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    d.exponent = std::stoi(sci.substr(ePos + 1));
    d.digits = sci.substr(0, ePos);
    d.digits.erase(std::remove(d.digits.begin(), d.digits.end(), '.'), d.digits.end());
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first `keep` significant digits, halves rounded away from zero.
void RoundDigits(DecimalDigits &d, int keep)
{
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (int(d.digits.size()) <= keep)
        return;
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9')
            d.digits[std::size_t(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[std::size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Scientific text of a number whose integer part has more digits than the
// precision allows: "1.2345E+10".
QString ScientificText(const DecimalDigits &d, QChar separator)
{
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    out += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1) {
        out += separator;
        out += QString::fromLatin1(d.digits.substr(1));
    }
    out += QLatin1Char('E');
    out += d.exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += QStringLiteral("%1").arg(std::abs(d.exponent), 2, 10, QLatin1Char('0'));
    return out;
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
    const QChar sep = DecimalSeparator();
    const int frac = digitsFrac_;
    const int precision = std::clamp(int(digitsInt_) + frac, 2, kMaxDigits);

    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // Rounded to the precision or to the fraction digits, whichever keeps fewer.
    DecimalDigits d = ToDigits(v);
    if (!d.digits.empty())
        RoundDigits(d, std::min(precision, d.exponent + 1 + frac));
    if (!d.digits.empty() && d.exponent + 1 > precision)
        return ScientificText(d, sep);

    auto digitAt = [&d](int index) {
        return index >= 0 && index < int(d.digits.size()) ? QLatin1Char(d.digits[std::size_t(index)])
                                                            : QLatin1Char('0');
    };
    QString out;
    if (d.digits.empty()) {
        out = QStringLiteral("0"); // zero, or a number that rounds to it: no sign
    } else {
        if (d.negative)
            out += QLatin1Char('-');
        if (d.exponent < 0)
            out += QLatin1Char('0');
        for (int i = 0; i <= d.exponent; ++i)
            out += digitAt(i);
    }
    if (frac > 0) {
        out += sep;
        for (int i = 1; i <= frac; ++i)
            out += d.digits.empty() ? QLatin1Char('0') : digitAt(d.exponent + i);
    }
    return out;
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
    const QChar sep = DecimalSeparator();
    const int n = int(text.size());
    int i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    std::string number;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        if (text[i] == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    number += '0';
    bool any = false;
    while (i < n && IsDigit(text[i])) {
        number += char(text[i].unicode());
        ++i;
        any = true;
    }
    if (i < n && text[i] == sep) {
        number += '.';
        ++i;
        any = true;
        while (i < n && IsDigit(text[i])) {
            number += char(text[i].unicode());
            ++i;
        }
    }
    if (!any)
        return false;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
        number += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            number += char(text[i].unicode());
            ++i;
        }
        bool expDigits = false;
        while (i < n && IsDigit(text[i])) {
            number += char(text[i].unicode());
            ++i;
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i != n)
        return false;
    long double v = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    if (res.ec != std::errc() || res.ptr != number.data() + number.size())
        return false;
    value = v;
    return true;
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
