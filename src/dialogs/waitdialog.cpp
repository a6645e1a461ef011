// The window shown while the program waits for work it does in steps.
#include "dialogs/waitdialog.h"

#include "dialogs/dialogform.h"
#include "platform/system/translation.h"
#include "platform/widgets/gauge.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps a modal window alive over work that runs in steps on the same thread. The worker calls
// GoOn between steps; it pumps pending events, then reports whether reject has set the cancel
// flag. Nothing here closes the window: the flag stays set and the owner ends it.
TWaitDialog::TWaitDialog(QWidget *parent, const QString &title, const QString &text, bool withGauge)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("WaitDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setFont(DefaultDialogFont());
    auto *layout = new QVBoxLayout(this);
    text_ = new QLabel(text);
    text_->setObjectName(QStringLiteral("Message"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setMinimumWidth(320);
    layout->addWidget(text_);
    if (withGauge) {
        gauge_ = new TGauge;
        gauge_->setObjectName(QStringLiteral("Progress"));
        layout->addWidget(gauge_);
    }
    auto *buttons = new QDialogButtonBox;
    cancel_ = buttons->addButton(Tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    connect(cancel_, &QPushButton::clicked, this, &TWaitDialog::reject);
    layout->addWidget(buttons);
}

void TWaitDialog::Pump()
{
    if (!isVisible()) {
        show();
        // An invalid timer lets the first call after showing skip the 20 ms test, so the window
        // paints at once.
        sincePump_.invalidate();
    }
    if (sincePump_.isValid() && sincePump_.elapsed() < 20)
        return;
    sincePump_.start();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TWaitDialog::ShowFraction(double done)
{
    // Without a gauge the fraction is dropped.
    if (gauge_)
        gauge_->ShowFraction(done);
}

bool TWaitDialog::GoOn()
{
    Pump();
    return !cancelled_;
}

void TWaitDialog::reject()
{
    // QDialog::reject is not called, so the window stays up until the work has stopped.
    cancelled_ = true;
    cancel_->setEnabled(false);
}
