// Message dialogs, the list selection dialog and window placement helpers.
// Dialogs are built in code and laid out in dialog units derived from the
// average character size of their font, so that they fit their text.
#include "dialogs/qvdialog.h"

#include "platform/system/application.h"
#include "platform/widgets/screen.h"
#include "platform/system/strings.h"
#include "platform/system/types.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

// Read each time SetClientSizeAndPlace runs, so a change affects dialogs sized afterwards and does
// not move those already placed.
bool CenterDialogsOverActiveForm = true;

namespace {

TMessageHook &hook()
{
    static TMessageHook h;
    return h;
}

// Key under which AddButton stores the modal result on the button and ModalResultOf reads it back;
// both must use the same name.
const char *const kModalResultProperty = "ModalResult";

// Control name, caption id and modal result of each message button, by value.
struct ButtonInfo
{
    const char *name;
    int captionId;
    int modalResult;
};

// The position in the table is the TMessageButton value and the bit number in a TMessageButtons
// set. A new button needs its enum value, its entry here and the count below changed together.
constexpr ButtonInfo kButtons[] = {
    {"Yes", 304, mrYes},       {"No", 305, mrNo},         {"OK", 306, mrOk},
    {"Cancel", 307, mrCancel}, {"Abort", 308, mrAbort},   {"Retry", 309, mrRetry},
    {"Ignore", 310, mrIgnore}, {"All", 311, mrAll},       {"Help", 312, mrNone},
};
constexpr int kButtonCount = 9;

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
    // The kinds with an icon use the strings 700 to 703 in enum order; mkCustom falls back to the
    // program's title.
    return HasIcon(kind) ? LoadStr(700 + int(kind)) : Application().Title();
}

// Line breaks as the label and the measuring both understand them: CR LF
// and a lone CR become LF.
QString NormalizeLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The outer size of a window (its frame, where the window system gave it
// one), or the size of a child control.
QSize OuterSize(const QWidget *control)
{
    return control->frameGeometry().size();
}

// Converts dialog units to pixels for one character size.
struct DialogUnits
{
    QSize charSize; // pixels
    // With an average character width of 6 pixels, 50 units become 50 * 6 / 4 = 75 pixels.
    int h(int units) const { return MulDiv(units, charSize.width(), 4); }
    int v(int units) const { return MulDiv(units, charSize.height(), 8); }
};

// setWindowFlags replaces the whole set of flags, and CustomizeWindowHint switches off the default
// decorations, so only the title, system menu and close box listed here remain. It also hides a
// visible window, so it belongs in the constructor, before showing.
void SetDialogFrame(QDialog *form)
{
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form->setSizeGripEnabled(false);
}

} // namespace

// The result -1 stands for a zero divisor and for a quotient outside the int range, so a caller
// cannot tell either from a true -1.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product of two ints can exceed an int, so it is formed in 64 bits.
    const long long product = static_cast<long long>(number) * numerator;
    const long long divisor = std::llabs(static_cast<long long>(denominator));
    // Adding half the divisor before dividing rounds to nearest. It works on absolute values and
    // restores the sign afterwards, so both signs round alike: 14 * 13 / 8 is (182 + 4) / 8 = 23,
    // and -14 * 13 / 8 gives -23.
    long long quotient = (std::llabs(product) + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0))
        quotient = -quotient;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

QFont DefaultDialogFont()
{
    QFont font(QApplication::font().family());
    font.setPointSize(8);
    return font;
}

// The width is the advance of the 52 upper and lower case letters divided by 52, rounded down: an
// advance of 350 pixels gives 6. Digits and punctuation do not count.
QSize GetAverageCharSize(const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QSize(metrics.horizontalAdvance(sample) / 52, metrics.height());
}

void CenterOnScreen(QWidget *control)
{
    if (!control)
        return;
    const QSize size = OuterSize(control);
    control->move((Screen().Width() - size.width()) / 2, (Screen().Height() - size.height()) / 2);
}

// Falls back to the screen centre when no form is active or when the window would reach past the
// right or bottom screen edge. The size must be final before the call, since it is measured here.
void CenterOverActiveForm(QWidget *control)
{
    if (!control)
        return;
    const QWidget *active = Screen().ActiveForm();
    if (!active) {
        CenterOnScreen(control);
        return;
    }
    const QRect a = active->frameGeometry();
    const QSize size = OuterSize(control);
    int left = a.left() + a.width() / 2 - size.width() / 2;
    int top = a.top() + a.height() / 2 - size.height() / 2;
    // A window wider than the active form can start left of the screen; it is then aligned with
    // the active form's left edge. With the active form at 20 and 200 wide, a 400 wide window gets
    // 20 + 100 - 200 = -80, hence 20. The top works likewise.
    if (left < 0)
        left = a.left();
    if (top < 0)
        top = a.top();
    // Tested after the corrections above, because moving the window right or down can push its far
    // edge off the screen.
    if (left + size.width() > Screen().Width() || top + size.height() > Screen().Height()) {
        CenterOnScreen(control);
        return;
    }
    control->move(left, top);
}

// ---------------------------------------------------------------------------
// TQvDialogForm

TQvDialogForm::TQvDialogForm(QWidget *parent)
    : QDialog(parent)
{
    SetDialogFrame(this);
}

// The form is the button's parent and deletes it. A button with mrNone gets no closing connection,
// so the caller connects what its click should do.
QPushButton *TQvDialogForm::AddButton(const QString &name, const QString &caption, int modalResult)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Only the chosen default button answers Enter; see keyPressEvent.
    button->setAutoDefault(false);
    button->setProperty(kModalResultProperty, modalResult);
    if (modalResult != mrNone)
        connect(button, &QPushButton::clicked, this, [this, modalResult] { done(modalResult); });
    return button;
}

// A null button gives mrNone, and a button without the property reads as 0.
int TQvDialogForm::ModalResultOf(const QPushButton *button)
{
    return button ? button->property(kModalResultProperty).toInt() : mrNone;
}

// Clears the mark on the previous button first, so that the form has one default at most. A null
// pointer leaves the form without a default.
void TQvDialogForm::SetDefaultButton(QPushButton *button)
{
    if (defaultButton_)
        defaultButton_->setDefault(false);
    defaultButton_ = button;
    if (button)
        button->setDefault(true);
}

// The size is fixed first, since centring needs it. The screen-centre case is only noted here and
// carried out by setVisible.
void TQvDialogForm::SetClientSizeAndPlace(int width, int height)
{
    setFixedSize(width, height);
    // The platform window exists from here on, so that the outer size
    // includes the frame where the window system tells it before showing.
    create();
    if (CenterDialogsOverActiveForm)
        CenterOverActiveForm(this);
    else
        screenCenter_ = true;
}

// QDialog's own reject would end with 0, which callers could not tell from mrNone.
void TQvDialogForm::reject()
{
    // The title bar's close box (and any other cancel request) ends with 2.
    done(mrCancel);
}

// Moves the window before the base class shows it, so that it does not appear in one place and
// jump to another. Hiding passes straight through.
void TQvDialogForm::setVisible(bool visible)
{
    if (visible && screenCenter_)
        CenterOnScreen(this);
    QDialog::setVisible(visible);
}

void TQvDialogForm::keyPressEvent(QKeyEvent *event)
{
    // Enter on the numeric keypad carries KeypadModifier, which must not count as a modifier here.
    // With Shift, Ctrl or Alt held, the key goes to QDialog instead.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        // Escape presses the cancel button; without one it does nothing.
        if (cancelButton_ && cancelButton_->isEnabled())
            cancelButton_->click();
        event->accept();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A focused push button acts on Enter; otherwise the default button does.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        // With Yes as default and the focus moved to No, Enter presses No. If the focused button
        // is disabled, nothing is pressed; the default button does not step in.
        QPushButton *target = focused && focused->window() == this ? focused : defaultButton_;
        if (target && target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// TMessageForm

TMessageForm::TMessageForm(QWidget *parent)
    : TQvDialogForm(parent)
{
}

// Reads the context at the time of the click, so it may be set after the form was built, as
// ShowMessageForm does.
void TMessageForm::HelpButtonClick()
{
    Application().HelpContext(HelpContext());
}

TMessageForm *BuildMessageForm(const QString &msg, TMessageKind kind, TMessageButtons buttons,
                               TMessageButton defaultButton, bool showIcon, std::int32_t fontHeight)
{
    namespace U = MessageFormUnits;
    // Held by a unique_ptr so that an exception while building frees the form; release() at the
    // end hands it to the caller.
    auto form = std::make_unique<TMessageForm>();

    QFont font = DefaultDialogFont();
    if (fontHeight > 0)
        font.setPixelSize(fontHeight); // character height without internal leading
    form->setFont(font);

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
    // Measured with the same font, alignment and wrapping as the label below, so that the label
    // breaks its lines where the measurement did.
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

    const int clientWidth = std::max(contentWidth, rowWidth) + 2 * horzMargin;
    // With 6 x 13 pixel characters and a content height of 32, this is 32 + 23 + 16 + 2 * 13 = 97.
    // The buttons start at y = 32 + 13 + 16 = 61 and end at 84, one margin above the bottom.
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
    // The x position is the margin plus whatever the icon and its spacing added to the content
    // width, so without an icon the text starts at the margin.
    label->setGeometry(contentWidth - textWidth + horzMargin, vertMargin, textWidth, textHeight);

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
        // The default button answers Escape as well as Enter and has the focus when the dialog
        // opens.
        if (hasDefault && b == defaultButton) {
            form->SetDefaultButton(button);
            form->SetCancelButton(button);
            button->setFocus();
        }
    }
    if (!hasDefault && okButton && !(buttons & ButtonBit(bnCancel)))
        form->SetCancelButton(okButton);

    return form.release();
}

std::int16_t ShowMessageForm(const QString &msg, TMessageKind kind, TMessageButtons buttons,
                             TMessageButton defaultButton, bool showIcon, std::int32_t fontHeight,
                             std::int32_t helpContext)
{
    // Checked before anything is built, so that no window is created while a hook is set.
    if (hook())
        return std::int16_t(hook()(msg, kind));
    const std::unique_ptr<TMessageForm> form(
        BuildMessageForm(msg, kind, buttons, defaultButton, showIcon, fontHeight));
    form->SetHelpContext(helpContext);
    return std::int16_t(form->exec());
}

int ShowErrorBox(const QString &msg)
{
    return ShowMessageForm(msg, mkError, ButtonBit(bnOK), bnOK, true, 0, 0);
}

int ShowInfoBox(const QString &msg)
{
    return ShowMessageForm(msg, mkInformation, ButtonBit(bnOK), bnOK, true, 0, 0);
}

QString IOErrorText(std::int32_t code)
{
    // The CR LF is turned into a single LF when BuildMessageForm shows the text.
    return LoadStr(621) + QLatin1Char(' ') + QString::number(code) + QStringLiteral("\r\n") + LoadStr(code);
}

void SetMessageHook(TMessageHook h)
{
    hook() = std::move(h);
}

// ---------------------------------------------------------------------------
// List selection

bool ChooseFromList(const QString &caption, const QString &prompt, const QStringList &items,
                    std::int32_t &index, std::int32_t helpContext)
{
    namespace U = ChooseListUnits;
    // The form lives on the stack and its controls are its children, so all of them go when the
    // function returns. The font comes before the units, which are measured from it.
    TQvDialogForm form;
    form.setFont(DefaultDialogFont());
    const DialogUnits du{GetAverageCharSize(form.font())};
    form.setWindowTitle(caption);
    form.SetClientSizeAndPlace(du.h(U::ClientWidth), du.v(U::ClientHeight));

    auto *label = new QLabel(&form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setTextFormat(Qt::PlainText);
    label->setText(prompt);
    label->move(du.h(U::PromptLeft), du.v(U::PromptTop));
    label->adjustSize();

    auto *combo = new QComboBox(&form);
    combo->setObjectName(QStringLiteral("ComboBox"));
    // Must precede the lineEdit() call below, because a combo box has an edit field only while it
    // is editable.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // typed text never becomes an entry
    combo->setMaxVisibleItems(8);
    combo->lineEdit()->setMaxLength(255);
    combo->addItems(items);
    // Adding entries to an empty combo box selects the first one, so an index outside the list has
    // to be cleared explicitly with -1.
    combo->setCurrentIndex(index >= 0 && index < items.size() ? index : -1);
    combo->setGeometry(label->x(), du.v(U::ComboTop), du.h(U::ComboWidth), combo->sizeHint().height());

    // The buttons stand at gap, 2 * gap + width and 3 * gap + 2 * width, in dialog units; the gap
    // depends on whether Help makes a third button.
    const int gap = helpContext != 0 ? U::GapWithHelp : U::GapWithoutHelp;
    auto place = [&](QPushButton *button, int left) {
        button->setGeometry(du.h(left), du.v(U::ButtonTop), du.h(U::ButtonWidth), du.v(U::ButtonHeight));
    };
    QPushButton *ok = form.AddButton(QStringLiteral("OK"), LoadStr(306), mrOk);
    place(ok, gap);
    form.SetDefaultButton(ok);
    QPushButton *cancel = form.AddButton(QStringLiteral("Cancel"), LoadStr(307), mrCancel);
    place(cancel, 2 * gap + U::ButtonWidth);
    form.SetCancelButton(cancel);
    if (helpContext != 0) {
        QPushButton *help = form.AddButton(QStringLiteral("Help"), LoadStr(312), mrNone);
        place(help, 3 * gap + 2 * U::ButtonWidth);
        QObject::connect(help, &QPushButton::clicked, &form, [helpContext] { Application().HelpContext(helpContext); });
    }
    form.SetHelpContext(helpContext);

    // Cancel, Escape and the close box all end here, and the caller's index stays as it was.
    if (form.exec() != mrOk)
        return false;
    // Only an index goes back, that of the entry the edit field shows:
    // text typed over the selection selects the entry it names, or none.
    int chosen = combo->currentIndex();
    // The current entry is kept while its text matches, so with the items A, B, A a choice of
    // index 2 stays 2, whereas findText would return 0. Otherwise the lookup is exact and
    // case-sensitive: with Red and Green, typing Green gives 1 and Blue gives -1. The function
    // returns true even then, so callers must check for -1.
    if (chosen < 0 || combo->itemText(chosen) != combo->currentText())
        chosen = combo->currentText().isEmpty() ? -1 : combo->findText(combo->currentText());
    index = chosen;
    return true;
}
