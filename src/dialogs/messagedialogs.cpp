// The message dialogs that carry every message of the program to the user:
// an icon, the text and a row of buttons, laid out in dialog units so that
// they fit their text; and the text of an I/O failure.
#include "dialogs/messagedialogs.h"

#include "platform/system/application.h"
#include "platform/system/strings.h"
#include "platform/system/types.h"
#include "platform/widgets/screen.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <memory>

namespace {

// A function-local static is constructed on first use, so a hook can be set even while other
// globals are still being initialised. It starts empty, which ShowMessageForm takes to mean that a
// real dialog is wanted.
TMessageHook &hook()
{
    static TMessageHook h;
    return h;
}

// Control name, caption id and modal result of each message button, by value.
struct ButtonInfo
{
    const char *name;
    int captionId;
    int modalResult;
};

// Entries are indexed by TMessageButton, so their order must match that enum. BuildMessageForm
// walks them from first to last, which makes this also the left-to-right order of the buttons on
// screen.
constexpr ButtonInfo kButtons[] = {
    {"Yes", 304, mrYes},       {"No", 305, mrNo},         {"OK", 306, mrOk},
    {"Cancel", 307, mrCancel}, {"Abort", 308, mrAbort},   {"Retry", 309, mrRetry},
    {"Ignore", 310, mrIgnore}, {"All", 311, mrAll},       {"Help", 312, mrNone},
};
constexpr int kButtonCount = 9;

// Relies on the enum order: the four kinds up to mkConfirmation have an icon and a caption string
// of their own, mkCustom has neither.
bool HasIcon(TMessageKind kind)
{
    return kind <= mkConfirmation;
}

QStyle::StandardPixmap IconOf(TMessageKind kind)
{
    switch (kind) {
    case mkWarning: return QStyle::SP_MessageBoxWarning;
    case mkError: return QStyle::SP_MessageBoxCritical;
    case mkInformation: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
    }
}

QString CaptionOf(TMessageKind kind)
{
    return HasIcon(kind) ? LoadStr(700 + int(kind)) : Application().Title();
}

// Line breaks as the label and the measuring both understand them: CR LF
// and a lone CR become LF.
QString NormalizeLineBreaks(QString text)
{
    // The pairs must go first. If lone CRs were replaced before them, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// TMessageForm

TMessageForm::TMessageForm(QWidget *parent)
    : TQvDialogForm(parent)
{
}

void TMessageForm::HelpButtonClick()
{
    Application().HelpContext(HelpContext());
}

// Measures the text first, derives the client size from it, then places icon, label and buttons
// inside. The form is neither shown nor given a help context here. The caller owns the returned
// form and must delete it.
TMessageForm *BuildMessageForm(const QString &msg, TMessageKind kind, TMessageButtons buttons,
                               TMessageButton defaultButton, bool showIcon, std::int32_t fontHeight)
{
    namespace U = MessageFormUnits;
    auto form = std::make_unique<TMessageForm>();

    QFont font = DefaultDialogFont();
    if (fontHeight > 0)
        font.setPixelSize(fontHeight); // character height without internal leading
    form->setFont(font);

    // The units depend on the font, so the form's font has to be set before this point.
    const DialogUnits du{GetAverageCharSize(form->font())};
    const int horzMargin = du.h(U::HorzMargin);
    const int vertMargin = du.v(U::VertMargin);
    const int horzSpacing = du.h(U::HorzSpacing);
    const int vertSpacing = du.v(U::VertSpacing);
    const int buttonWidth = du.h(U::ButtonWidth);
    const int buttonHeight = du.v(U::ButtonHeight);
    const int buttonSpacing = du.h(U::ButtonSpacing);

    // The message wraps at word boundaries within half the screen width and
    // at its own line breaks; a single longer word widens the text.
    const QString text = NormalizeLineBreaks(msg);
    const QRect textRect = QFontMetrics(form->font())
                               .boundingRect(QRect(0, 0, Screen().Width() / 2, 0),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    const int textWidth = text.isEmpty() ? 0 : textRect.width();
    const int textHeight = text.isEmpty() ? 0 : textRect.height();

    const bool withIcon = showIcon && HasIcon(kind);
    int contentWidth = textWidth;
    int contentHeight = textHeight;
    if (withIcon) {
        contentWidth = textWidth + MessageIconSize + horzSpacing;
        contentHeight = std::max(textHeight, MessageIconSize);
    }

    int count = 0;
    for (int b = 0; b < kButtonCount; ++b)
        if (buttons & (1u << b))
            ++count;
    const int rowWidth = count > 0 ? count * buttonWidth + (count - 1) * buttonSpacing : 0;

    // With 6 x 13 pixel characters, a 200 x 26 text, an icon and two buttons: the content is 200 +
    // 32 + 15 = 247 wide, the row 2 * 75 + 6 = 156, so the client width is 247 + 2 * 12 = 271.
    const int clientWidth = std::max(contentWidth, rowWidth) + 2 * horzMargin;
    const int clientHeight = contentHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    form->SetClientSizeAndPlace(clientWidth, clientHeight);
    form->setWindowTitle(CaptionOf(kind));

    if (withIcon) {
        auto *image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image_Qv1"));
        image->setPixmap(form->style()->standardIcon(IconOf(kind), nullptr, form.get())
                             .pixmap(MessageIconSize, MessageIconSize));
        image->setGeometry(horzMargin, vertMargin, MessageIconSize, MessageIconSize);
    }

    auto *label = new QLabel(form.get());
    label->setObjectName(QStringLiteral("Message"));
    label->setTextFormat(Qt::PlainText); // a message is never markup
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setText(text);
    label->setGeometry(contentWidth - textWidth + horzMargin, vertMargin, textWidth, textHeight);

    // The range test comes first, so that the shift only sees values below 9. A default button
    // that is not in the set counts as none.
    const bool hasDefault = unsigned(defaultButton) < unsigned(kButtonCount) && (buttons & (1u << defaultButton));
    int x = (clientWidth - rowWidth) / 2;
    const int y = contentHeight + vertMargin + vertSpacing;
    QPushButton *okButton = nullptr;
    for (int b = 0; b < kButtonCount; ++b) {
        if (!(buttons & (1u << b)))
            continue;
        const ButtonInfo &info = kButtons[b];
        QPushButton *button =
            form->AddButton(QString::fromLatin1(info.name), LoadStr(info.captionId), info.modalResult);
        button->setGeometry(x, y, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
        if (b == bnHelp)
            QObject::connect(button, &QPushButton::clicked, form.get(), &TMessageForm::HelpButtonClick);
        if (b == bnOK)
            okButton = button;
        if (hasDefault && b == defaultButton) {
            form->SetDefaultButton(button);
            form->SetCancelButton(button);
            button->setFocus();
        }
    }
    // With OK and Help but no default, for example, Escape presses OK.
    if (!hasDefault && okButton && !(buttons & ButtonBit(bnCancel)))
        form->SetCancelButton(okButton);

    return form.release();
}

// An installed hook replaces the dialog entirely: no form is built, and the buttons, font height
// and help context are ignored. Otherwise the form lives until exec() returns the modal result of
// the button pressed, or mrCancel for the close box.
std::int16_t ShowMessageForm(const QString &msg, TMessageKind kind, TMessageButtons buttons,
                             TMessageButton defaultButton, bool showIcon, std::int32_t fontHeight,
                             std::int32_t helpContext)
{
    if (hook())
        return std::int16_t(hook()(msg, kind));
    const std::unique_ptr<TMessageForm> form(
        BuildMessageForm(msg, kind, buttons, defaultButton, showIcon, fontHeight));
    form->SetHelpContext(helpContext);
    return std::int16_t(form->exec());
}

// OK is the default and therefore also the cancel button, so Enter and Escape both return mrOk,
// while the title bar's close box returns mrCancel.
int ShowErrorBox(const QString &msg)
{
    return ShowMessageForm(msg, mkError, ButtonBit(bnOK), bnOK, true, 0, 0);
}

int ShowInfoBox(const QString &msg)
{
    return ShowMessageForm(msg, mkInformation, ButtonBit(bnOK), bnOK, true, 0, 0);
}

// The code is used twice, as the number shown and as the string id of its explanation. Code 5
// gives string 621, " 5", a line break and string 5.
QString IOErrorText(std::int32_t code)
{
    return LoadStr(621) + QLatin1Char(' ') + QString::number(code) + QStringLiteral("\r\n") + LoadStr(code);
}

// Passing an empty function brings the real dialogs back.
void SetMessageHook(TMessageHook h)
{
    hook() = std::move(h);
}

