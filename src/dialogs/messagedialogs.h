#pragma once

// The message dialogs: every message of the program to the user.

#include "dialogs/dialogform.h"

#include <QString>
#include <cstdint>
#include <functional>

// Message kinds and buttons of the program's message dialogs.
enum TMessageKind : std::uint8_t { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };
enum TMessageButton : std::uint8_t { bnYes, bnNo, bnOK, bnCancel, bnAbort, bnRetry, bnIgnore, bnAll, bnHelp };
// A set of buttons: bit n stands for the button of value n.
using TMessageButtons = std::uint16_t;
constexpr TMessageButtons ButtonBit(TMessageButton b) { return TMessageButtons(1u << unsigned(b)); }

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

// Tests (and only tests) replace the modal message dialogs: the hook gets
// each message with its kind and returns the modal result to report.
using TMessageHook = std::function<int(const QString &msg, TMessageKind kind)>;
void SetMessageHook(TMessageHook hook);
