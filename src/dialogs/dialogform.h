#pragma once

// The form of the dialogs built in code, and what places and measures them.

#include <QDialog>
#include <QSize>

class QFont;
class QKeyEvent;
class QPushButton;
class QWidget;

// While true, dialogs are centred over the active window when sized.
extern bool CenterDialogsOverActiveForm;

// Multiply then divide, rounded to the nearest integer (halves away from
// zero); -1 when the divisor is 0. Turns dialog units into pixels.
int MulDiv(int number, int numerator, int denominator);

// Converts dialog units to pixels for one character size: horizontal units
// are a quarter of the average character width, vertical ones an eighth of
// the character height.
struct DialogUnits
{
    QSize charSize; // pixels
    int h(int units) const { return MulDiv(units, charSize.width(), 4); }
    int v(int units) const { return MulDiv(units, charSize.height(), 8); }
};

// The font of dialogs built in code when no other is asked for: the
// application font's family at 8 points.
QFont DefaultDialogFont();

// Average character width and the character height of a font, in pixels.
QSize GetAverageCharSize(const QFont &font);

void CenterOnScreen(QWidget *control);
void CenterOverActiveForm(QWidget *control);

// The form class of the dialogs built in code: fixed dialog frame,
// buttons that end the modal state with their modal result, an optional
// default button (Enter) and cancel button (Escape). Closing from the
// title bar ends with 2.
class TQvDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TQvDialogForm(QWidget *parent = nullptr);

    // A push button whose click ends the modal state with modalResult
    // (0: the button does not close the window).
    QPushButton *AddButton(const QString &name, const QString &caption, int modalResult);
    static int ModalResultOf(const QPushButton *button);

    QPushButton *DefaultButton() const { return defaultButton_; }
    void SetDefaultButton(QPushButton *button);
    QPushButton *CancelButton() const { return cancelButton_; }
    void SetCancelButton(QPushButton *button) { cancelButton_ = button; }

    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    // Screen-centre position mode: centred on the screen each time it is shown.
    bool ScreenCenter() const { return screenCenter_; }
    void SetScreenCenter(bool on) { screenCenter_ = on; }

    // Sets the client size and places the window: over the active form
    // while CenterDialogsOverActiveForm holds, otherwise centred when shown.
    void SetClientSizeAndPlace(int width, int height);

    void setVisible(bool visible) override;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *defaultButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    int helpContext_ = 0;
    bool screenCenter_ = false;
};
