#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QFont;
class QWidget;

// Message kinds and buttons of the program's message dialogs.
enum TMessageKind : std::uint8_t { mkWarning, mkError, mkInformation, mkConfirmation, mkCustom };
enum TMessageButton : std::uint8_t { bnYes, bnNo, bnOK, bnCancel, bnAbort, bnRetry, bnIgnore, bnAll, bnHelp };
// A set of buttons: bit n stands for the button of value n.
using TMessageButtons = std::uint16_t;
constexpr TMessageButtons ButtonBit(TMessageButton b) { return TMessageButtons(1u << unsigned(b)); }

// While true, dialogs are centred over the active window when sized.
extern bool CenterDialogsOverActiveForm;

class TMessageForm;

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

// A single choice from a list of texts; see the implementation.
bool ChooseFromList(const QString &caption, const QString &prompt, const QStringList &items,
                    std::int32_t &index, std::int32_t helpContext);

// Tests (and only tests) replace the modal message dialogs: the hook gets
// each message with its kind and returns the modal result to report.
using TMessageHook = std::function<int(const QString &msg, TMessageKind kind)>;
void SetMessageHook(TMessageHook hook);
