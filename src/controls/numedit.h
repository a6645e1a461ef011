#pragma once

// The numeric edit control.

#include <QLineEdit>
#include <QPointer>
#include <cstdint>

class QKeyEvent;

// Virtual key code of the Enter key, as OnKeyUp reports it.
constexpr int VK_RETURN = 13;

// The key code that OnKeyUp reports for a key event: the Windows virtual key
// codes for Enter (13), Backspace (8), Tab (9), Esc (27), space (32), the
// arrows (37 to 40), Insert (45), Delete (46), digits ('0' to '9') and
// letters ('A' to 'Z'); any other key gives its Qt key code.
int VirtualKeyCode(const QKeyEvent *event);

// A single-line edit for one number, in decimal or in hexadecimal ("$FF")
// form. Typed characters are filtered so that the text stays within the
// digit budget; the text is committed into Value on Enter and on leaving the
// control; Esc returns to the value the control had when it got the focus.
//
// Push buttons tell the focus rule their modal result by the dynamic
// property "ModalResult" (an int, TModalResult); a button of a
// QDialogButtonBox in the accept role counts as OK.
class TQvNumEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TQvNumEdit(QWidget *owner = nullptr);

    // Published properties, in the order a stored form applies them.
    std::uint8_t DigitsFrac() const { return digitsFrac_; }
    void SetDigitsFrac(std::uint8_t n);
    std::uint8_t DigitsInt() const { return digitsInt_; }
    void SetDigitsInt(std::uint8_t n);
    long double Value() const { return value_; }
    void SetValue(long double v);
    long double Min() const { return min_; }
    void SetMin(long double x);
    long double Max() const { return max_; }
    void SetMax(long double x);
    bool Hex() const { return hex_; }
    void SetHex(bool b);

    // Value as it was when the control last received the focus.
    long double EntryValue() const { return entryValue_; }

    // The text forms of a number with the settings of this control.
    QString DecimalText(long double v) const;
    static QString HexText(long double v);

    // Reading numbers from a text: the class library's integer conversion
    // ("$" and up to 32 bits of hexadecimal digits, taken as signed) and its
    // decimal conversion with the program's decimal separator.
    static bool TextToInt(const QString &text, std::int32_t &value);
    static bool TextToDecimal(const QString &text, long double &value);

signals:
    // The standard events of the edit control.
    void OnChange();
    void OnEnter();
    void OnExit();
    void OnKeyPress(QChar key); // the character after the filter; null when discarded
    void OnKeyUp(int key, Qt::KeyboardModifiers shift);

protected:
    // Hooks, each ending with the inherited one (which raises the event).
    virtual void KeyPress(QChar &key);
    virtual void DoExit();
    virtual void DoEnter();

    // Takes the number in the text into Value and rewrites the text in the
    // current form; raises EConvertError where an integer is needed but the
    // text holds none.
    void Reformat();
    // Rewrites a non-empty text as Value in the current form.
    void ShowValue();
    // Reads the text into Value within [Min, Max]; false when it holds no number.
    bool Commit();

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool WantsFocusBack(QWidget *receiving) const;
    void PutFocusBack(QWidget *receiving, Qt::FocusReason reason);

    // The control that receives the focus when this one is left, and why.
    QPointer<QWidget> receiving_;
    Qt::FocusReason exitReason_ = Qt::OtherFocusReason;

    std::uint8_t digitsFrac_ = 0;
    std::uint8_t digitsInt_ = 8;
    long double value_ = 0;
    long double min_ = 0;
    long double max_ = 99999999.9L;
    bool hex_ = false;
    long double entryValue_ = 0;

    // True from focus entry to focus exit: switching windows or opening a
    // popup menu takes the keyboard focus without leaving the control.
    bool entered_ = false;
};
