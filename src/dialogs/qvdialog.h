#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QFont;
class QKeyEvent;
class QPushButton;
class QWidget;

// Message kinds and buttons of the program's message dialogs.
enum TMessageKind : std::uint8_t { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };
enum TMessageButton : std::uint8_t { bnYes, bnNo, bnOK, bnCancel, bnAbort, bnRetry, bnIgnore, bnAll, bnHelp };
// A set of buttons: bit n stands for the button of value n.
using TMessageButtons = std::uint16_t;
constexpr TMessageButtons ButtonBit(TMessageButton b) { return TMessageButtons(1u << unsigned(b)); }

// While true, dialogs are centred over the active window when sized.
extern bool CenterDialogsOverActiveForm;

// Multiply then divide, rounded to the nearest integer (halves away from
// zero); -1 when the divisor is 0. Turns dialog units into pixels.
int MulDiv(int number, int numerator, int denominator);

// Layout of the message dialogs, in dialog units (horizontal ones are a
// quarter of the average character width, vertical ones an eighth of the
// character height).
namespace MessageFormUnits {
constexpr int HorzMargin = 8;
constexpr int VertMargin = 8;
constexpr int HorzSpacing = 10;   // icon to text
constexpr int VertSpacing = 10;   // text to button row
constexpr int ButtonWidth = 50;
constexpr int ButtonHeight = 14;
constexpr int ButtonSpacing = 4;  // between buttons
} // namespace MessageFormUnits

// The icon of a message dialog, in pixels; never scaled with the font.
constexpr int MessageIconSize = 32;

// Size of the list selection dialog and its parts, in dialog units.
namespace ChooseListUnits {
constexpr int ClientWidth = 190;
constexpr int ClientHeight = 63;
constexpr int PromptLeft = 10;
constexpr int PromptTop = 8;
constexpr int ComboTop = 19;
constexpr int ComboWidth = 170;
constexpr int ButtonTop = 41;
constexpr int ButtonWidth = 50;
constexpr int ButtonHeight = 14;
constexpr int GapWithoutHelp = 30;  // buttons at g, 2g + 50, 3g + 100
constexpr int GapWithHelp = 10;
} // namespace ChooseListUnits

// The font of dialogs built in code when no other is asked for: the
// application font's family at 8 points.
QFont DefaultDialogFont();

// The form class of the dialogs this unit builds: fixed dialog frame,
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

// A message dialog: optional icon "Image_Qv1", the text "Message" and a
// row of buttons named after their kind ("Yes", "No", "OK", ...).
class TMessageForm final : public TQvDialogForm
{
    Q_OBJECT
public:
    explicit TMessageForm(QWidget *parent = nullptr);

    // The Help button: shows the topic of the dialog's help context; the
    // dialog stays open.
    void HelpButtonClick();
};

TMessageForm *BuildMessageForm(const QString &msg, TMessageKind kind, TMessageButtons buttons,
                               TMessageButton defaultButton, bool showIcon, std::int32_t fontHeight);
std::int16_t ShowMessageForm(const QString &msg, TMessageKind kind, TMessageButtons buttons,
                             TMessageButton defaultButton, bool showIcon, std::int32_t fontHeight,
                             std::int32_t helpContext);
int ShowErrorBox(const QString &msg);
int ShowInfoBox(const QString &msg);

// "Reason: I/O Error <code>" CR LF and the string-table text of the code.
QString IOErrorText(std::int32_t code);

// Average character width and the character height of a font, in pixels.
QSize GetAverageCharSize(const QFont &font);

void CenterOnScreen(QWidget *control);
void CenterOverActiveForm(QWidget *control);

// Lets the user pick one entry of items in a modal dialog with a prompt,
// an editable drop-down list and OK / Cancel (and Help for a nonzero help
// context). index selects the entry shown first; after OK it holds the
// index of the entry the edit field shows (-1 for none; typed text that
// names no entry gives -1) and the result is true. Any other end gives
// false and leaves index unchanged.
bool ChooseFromList(const QString &caption, const QString &prompt, const QStringList &items,
                    std::int32_t &index, std::int32_t helpContext);

// Tests (and only tests) replace the modal message dialogs: the hook gets
// each message with its kind and returns the modal result to report.
using TMessageHook = std::function<int(const QString &msg, TMessageKind kind)>;
void SetMessageHook(TMessageHook hook);
