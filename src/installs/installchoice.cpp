// The install question, a dialog of its own: its answers are no yes or no.
#include "installs/installchoice.h"

#include "dialogs/dialogform.h"
#include "platform/system/translation.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Blocks until the dialog closes. The dialog lives on the stack and owns its widgets through the
// layout, so they go with it.
TInstallChoice AskInstallChoice(QWidget *parent, const QString &message, const QList<TInstallChoice> &offered)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("InstallChoice"));
    dialog.setWindowTitle(Tr(QStringLiteral("Install font")));
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QLabel(message);
    text->setObjectName(QStringLiteral("Message"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Font names and paths are shown as they are: a "<" in one must not be taken for markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // The message grows with the versions and differences it lists, so it scrolls and the buttons
    // stay in reach.
    auto *scroll = new QScrollArea;
    scroll->setWidget(text);
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(460, 220);
    layout->addWidget(scroll);
    auto *buttons = new QDialogButtonBox;
    layout->addWidget(buttons);
    TInstallChoice answer = TInstallChoice::Cancel;
    // A button with ActionRole does not close the dialog by itself, so the handler notes the
    // choice and accepts. It holds answer by reference, which outlives exec().
    const auto add = [&](TInstallChoice choice, const char *name, const QString &caption) {
        auto *b = buttons->addButton(caption, QDialogButtonBox::ActionRole);
        b->setObjectName(QLatin1String(name));
        // Otherwise the button with the focus would take the Enter key; this way Enter outside
        // Cancel still means Cancel.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &answer, choice] {
            answer = choice;
            dialog.accept();
        });
        return b;
    };
    if (offered.contains(TInstallChoice::Beside))
        add(TInstallChoice::Beside, "Beside", Tr(QStringLiteral("Install beside")));
    if (offered.contains(TInstallChoice::Replace))
        add(TInstallChoice::Replace, "Replace", Tr(QStringLiteral("Replace")));
    if (offered.contains(TInstallChoice::Install))
        add(TInstallChoice::Install, "Install", Tr(QStringLiteral("Install")));
    QPushButton *cancel = add(TInstallChoice::Cancel, "Cancel", Tr(QStringLiteral("Cancel")));
    cancel->setDefault(true);
    cancel->setFocus();
    dialog.setFont(DefaultDialogFont());
    // Escape and the window's close button reject the dialog, while the Cancel button accepts it
    // with Cancel as the answer: both end in the same result.
    if (dialog.exec() != QDialog::Accepted)
        return TInstallChoice::Cancel;
    return answer;
}
