// The form of the dialogs built in code, and what places and measures them:
// dialog units from the average character size of the font, centring on the
// screen or over the active window.
#include "dialogs/dialogform.h"

#include "platform/widgets/screen.h"
#include "platform/system/types.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>

#include <cstdlib>
#include <limits>

bool CenterDialogsOverActiveForm = true;

namespace {

const char *const kModalResultProperty = "ModalResult";

// The outer size of a window (its frame, where the window system gave it
// one), or the size of a child control.
QSize OuterSize(const QWidget *control)
{
    return control->frameGeometry().size();
}

void SetDialogFrame(QDialog *form)
{
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form->setSizeGripEnabled(false);
}

} // namespace

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long divisor = std::llabs(static_cast<long long>(denominator));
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
    if (left < 0)
        left = a.left();
    if (top < 0)
        top = a.top();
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

int TQvDialogForm::ModalResultOf(const QPushButton *button)
{
    return button ? button->property(kModalResultProperty).toInt() : mrNone;
}

void TQvDialogForm::SetDefaultButton(QPushButton *button)
{
    if (defaultButton_)
        defaultButton_->setDefault(false);
    defaultButton_ = button;
    if (button)
        button->setDefault(true);
}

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

void TQvDialogForm::reject()
{
    // The title bar's close box (and any other cancel request) ends with 2.
    done(mrCancel);
}

void TQvDialogForm::setVisible(bool visible)
{
    if (visible && screenCenter_)
        CenterOnScreen(this);
    QDialog::setVisible(visible);
}

void TQvDialogForm::keyPressEvent(QKeyEvent *event)
{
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
        QPushButton *target = focused && focused->window() == this ? focused : defaultButton_;
        if (target && target->isEnabled())
            target->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

