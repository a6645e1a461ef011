// The list selection dialog: a prompt, an editable drop-down list of
// entries and OK / Cancel (and Help).
#include "dialogs/choosefromlist.h"

#include "platform/system/application.h"
#include "platform/system/strings.h"
#include "platform/system/types.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// ---------------------------------------------------------------------------
// List selection

bool ChooseFromList(const QString &caption, const QString &prompt, const QStringList &items,
                    std::int32_t &index, std::int32_t helpContext)
{
    namespace U = ChooseListUnits;
    // The label, combo box and buttons are children of this form, so they live until the function
    // returns and can still be read after exec.
    TQvDialogForm form;
    form.setFont(DefaultDialogFont());
    // Every size below scales with the average character size of this font, so the font has to be
    // set before measuring.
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
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // typed text never becomes an entry
    combo->setMaxVisibleItems(8);
    combo->lineEdit()->setMaxLength(255);
    combo->addItems(items);
    // Filling an empty combo box selects its first entry, so an index outside the list has to set
    // -1 explicitly to start with no entry.
    combo->setCurrentIndex(index >= 0 && index < items.size() ? index : -1);
    combo->setGeometry(label->x(), du.v(U::ComboTop), du.h(U::ComboWidth), combo->sizeHint().height());

    // Either gap fills the client width of 190 exactly: 3 * 30 + 2 * 50 with two buttons, 4 * 10 +
    // 3 * 50 with three.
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
        // With mrNone the form connects no closing handler, so asking for help leaves the dialog
        // open.
        QPushButton *help = form.AddButton(QStringLiteral("Help"), LoadStr(312), mrNone);
        place(help, 3 * gap + 2 * U::ButtonWidth);
        QObject::connect(help, &QPushButton::clicked, &form, [helpContext] { Application().HelpContext(helpContext); });
    }
    form.SetHelpContext(helpContext);

    if (form.exec() != mrOk)
        return false;
    // Only an index goes back, that of the entry the edit field shows:
    // text typed over the selection selects the entry it names, or none.
    int chosen = combo->currentIndex();
    // The current index is kept while its text still matches, so picking the second of two equal
    // entries does not fall back to the first. Otherwise findText looks for an exact,
    // case-sensitive match and gives -1 without one.
    if (chosen < 0 || combo->itemText(chosen) != combo->currentText())
        chosen = combo->currentText().isEmpty() ? -1 : combo->findText(combo->currentText());
    index = chosen;
    return true;
}

