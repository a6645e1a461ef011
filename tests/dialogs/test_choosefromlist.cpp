// The list selection dialog.
#include "dialogs/choosefromlist.h"

#include "dialogtest.h"

#include <gtest/gtest.h>


// ---------------------------------------------------------------------------
// List selection

namespace {

// Looks the combo box up by its object name at any depth below the dialog; the result is null when
// no child has that name.
QComboBox *ComboOf(const QDialog *dialog)
{
    return dialog->findChild<QComboBox *>(QStringLiteral("ComboBox"));
}

} // namespace

TEST_F(DialogTest, ChooseFromListLayout)
{
    // The lefts are in dialog units and match the names by index. Two buttons of 50 units leave 30
    // free at each end of the 190-unit width (30 to 80, 110 to 160); three leave 10 (10 to 60, 70
    // to 120, 130 to 180).
    struct Case { const char *name; int helpContext; QStringList names; QList<int> lefts; };
    const Case cases[] = {
        {"without help", 0, {"OK", "Cancel"}, {30, 110}},
        {"with help", 15, {"OK", "Cancel", "Help"}, {10, 70, 130}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Registered before the call below, because ChooseFromList does not return until the
        // dialog has ended and the checks need it open.
        OnModal([&](QDialog *dialog) {
            const Units u = UnitsOf(dialog);
            EXPECT_EQ(dialog->size(), QSize(u.h(190), u.v(63)));
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Printer"));
            const auto *prompt = dialog->findChild<QLabel *>(QStringLiteral("Prompt"));
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(prompt->text(), QStringLiteral("Choose a printer:"));
            EXPECT_EQ(prompt->pos(), QPoint(u.h(10), u.v(8)));
            const QComboBox *combo = ComboOf(dialog);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->pos(), QPoint(u.h(10), u.v(19)));
            EXPECT_EQ(combo->width(), u.h(170));
            EXPECT_TRUE(combo->isEditable());
            EXPECT_EQ(combo->maxVisibleItems(), 8);
            EXPECT_EQ(combo->lineEdit()->maxLength(), 255);
            const QList<QPushButton *> buttons = Buttons(dialog);
            EXPECT_EQ(NamesOf(buttons), c.names);
            // The names check above does not stop the test, so the shorter list bounds the loop
            // when the number of buttons is wrong.
            for (int i = 0; i < std::min(buttons.size(), c.lefts.size()); ++i)
                EXPECT_EQ(buttons[i]->geometry(), QRect(u.h(c.lefts[i]), u.v(41), u.h(50), u.v(14)));
            if (buttons.size() >= 2) {
                EXPECT_EQ(buttons[0]->text(), QStringLiteral("&OK"));
                EXPECT_TRUE(buttons[0]->isDefault());
                EXPECT_EQ(buttons[1]->text(), QStringLiteral("&Cancel"));
            }
            if (buttons.size() == 3)
                EXPECT_EQ(buttons[2]->text(), QStringLiteral("Help"));
            // Ends the modal call. Closing is no acceptance, hence the false expected from
            // ChooseFromList.
            dialog->close();
        });
        std::int32_t index = 0;
        EXPECT_FALSE(ChooseFromList(QStringLiteral("Printer"), QStringLiteral("Choose a printer:"),
                                    {QStringLiteral("Laser"), QStringLiteral("PDF")}, index, c.helpContext));
    }
}

TEST_F(DialogTest, ChooseFromListCases)
{
    const QStringList three = {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};
    struct Case
    {
        const char *name;
        QStringList items;
        int index;
        // Runs while the dialog is open and has to end it by key, button or close, since
        // ChooseFromList waits for that.
        std::function<void(QDialog *)> action;
        bool result;
        // The caller's index variable after the return; it differs from index only in rows that
        // return true.
        int indexAfter;
    };
    const Case cases[] = {
        {"Enter keeps the entry shown first", three, 1,
         [](QDialog *d) {
             EXPECT_EQ(ComboOf(d)->currentText(), QStringLiteral("Second"));
             Press(d, Qt::Key_Return);
         },
         true, 1},
        {"choosing the third then Cancel keeps the index", three, 1,
         [](QDialog *d) {
             // Down moves from entry 1 to entry 2. Cancel must then leave the caller's index at 1,
             // so a changed selection alone may not reach it.
             QTest::keyClick(ComboOf(d), Qt::Key_Down);
             EXPECT_EQ(ComboOf(d)->currentIndex(), 2);
             QTest::mouseClick(ButtonNamed(d, "Cancel"), Qt::LeftButton);
         },
         false, 1},
        {"choosing the third then OK", three, 1,
         [](QDialog *d) {
             QTest::keyClick(ComboOf(d), Qt::Key_Down);
             QTest::mouseClick(ButtonNamed(d, "OK"), Qt::LeftButton);
         },
         true, 2},
        {"Escape", three, 0, [](QDialog *d) { Press(d, Qt::Key_Escape); }, false, 0},
        {"title bar", three, 2, [](QDialog *d) { d->close(); }, false, 2},
        {"index -1 shows nothing; OK returns -1", three, -1,
         [](QDialog *d) {
             // With no entry selected OK still returns true, so a caller has to check the index as
             // well as the result.
             EXPECT_EQ(ComboOf(d)->currentIndex(), -1);
             EXPECT_EQ(ComboOf(d)->currentText(), QString());
             QTest::mouseClick(ButtonNamed(d, "OK"), Qt::LeftButton);
         },
         true, -1},
        {"index beyond the list shows nothing", three, 3,
         [](QDialog *d) {
             // Three entries have the indexes 0 to 2. An index of 3 selects nothing and comes back
             // as -1, not as 3.
             EXPECT_EQ(ComboOf(d)->currentIndex(), -1);
             QTest::mouseClick(ButtonNamed(d, "OK"), Qt::LeftButton);
         },
         true, -1},
        {"empty list", {}, 0, [](QDialog *d) { Press(d, Qt::Key_Return); }, true, -1},
        {"typed text is not an entry", three, 0,
         [](QDialog *d) {
             QLineEdit *edit = ComboOf(d)->lineEdit();
             edit->clear();
             // No entry reads zzz, so the index that was 0 on entry must become -1 instead of
             // staying on First.
             QTest::keyClicks(edit, QStringLiteral("zzz"));
             QTest::mouseClick(ButtonNamed(d, "OK"), Qt::LeftButton);
         },
         true, -1},
        {"typed text naming an entry selects it", three, 0,
         [](QDialog *d) {
             QLineEdit *edit = ComboOf(d)->lineEdit();
             edit->clear();
             QTest::keyClicks(edit, QStringLiteral("Third"));
             // The index has to come from the typed text itself, as the edit never loses the
             // focus: Third is entry 2, so 0 becomes 2.
             ButtonNamed(d, "OK")->click(); // no focus change on the way
         },
         true, 2},
        {"typed text over a selection", three, 1,
         [](QDialog *d) {
             // The edit is not cleared first. Whether the x replaces Second or joins it, the text
             // names no entry, so the old index 1 must not survive.
             QTest::keyClicks(ComboOf(d)->lineEdit(), QStringLiteral("x"));
             ButtonNamed(d, "OK")->click();
         },
         true, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OnModal(c.action);
        std::int32_t index = c.index;
        // A separate copy goes into the call, so that the last check can show the list came back
        // unchanged.
        const QStringList items = c.items;
        EXPECT_EQ(ChooseFromList(QStringLiteral("Choose"), QStringLiteral("Entry:"), items, index, 0), c.result);
        EXPECT_EQ(index, c.indexAfter);
        EXPECT_EQ(items, c.items);
    }
}

TEST_F(DialogTest, ChooseFromListHelpButtonLeavesTheDialogOpen)
{
    bool openAfterHelp = false;
    OnModal([&](QDialog *dialog) {
        QTest::mouseClick(ButtonNamed(dialog, "Help"), Qt::LeftButton);
        // Read right after the click, while the dialog can still be asked; the OK that follows is
        // what ends the call.
        openAfterHelp = dialog->isVisible();
        QTest::mouseClick(ButtonNamed(dialog, "OK"), Qt::LeftButton);
    });
    std::int32_t index = 0;
    EXPECT_TRUE(ChooseFromList(QStringLiteral("Printer"), QStringLiteral("Printer:"), {QStringLiteral("PDF")}, index, 15));
    EXPECT_TRUE(openAfterHelp);
    // Comparing the whole list also proves that help was called exactly once.
    EXPECT_EQ(helpCalls, QList<int>{15});
    EXPECT_EQ(index, 0);
}

