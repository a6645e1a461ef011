/*
 * Checks a number field whose value is read from its text on demand. The range is enforced by
 * SetValue, by the arrows and on leaving the field, but not while typing or reading. Some tests
 * use a bare control; the others use a shown, active window with a second field that can take the
 * focus, since leaving is a matter of focus. The changed signal fills a list of seen values, and
 * the exited signal is watched for its place before the clamp.
 */
#include "platform/widgets/spinedit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window's size box: 7 to 96, value 12, at most 2 characters.
class SpinEditWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        spin = new TSpinEdit(window.get());
        spin->SetMinValue(7);
        spin->SetMaxValue(96);
        spin->SetMaxLength(2);
        spin->SetValue(12);
        other = new QTextEdit(window.get());
        layout->addWidget(spin);
        layout->addWidget(other);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Focus changes and the exit they cause need an active window, so the setup fails here if
        // the window does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The starting value and the focus are set before the handler below is connected, so
        // nothing of the setup gets into values.
        spin->setFocus(Qt::TabFocusReason);
        // Values seen by a change handler that ignores an empty text.
        QObject::connect(spin, &TSpinEdit::changed, [this] {
            if (!spin->text().trimmed().isEmpty())
                values.append(spin->Value());
        });
    }

    void Clear()
    {
        // With everything selected, one Backspace empties the text in a single edit. The change
        // handler skips an empty text, so values gains no entry.
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Backspace);
    }

    // Owns the layout and both fields, which are its children; the raw pointers below are valid as
    // long as it lives.
    std::unique_ptr<QWidget> window;
    TSpinEdit *spin = nullptr;
    QTextEdit *other = nullptr;
    QList<int> values;
};

TEST(SpinEdit, ValueIsTheTextReadAsInteger)
{
    struct Case { const char *text; int value; };
    // Text that is no integer, such as "-", "1.5" or "12 " with its trailing blank, reads as the
    // minimum 7. The integers 1, 99 and -3 lie outside 7 to 96 and still come back unchanged.
    const Case cases[] = {
        {"12", 12}, {"1", 1}, {"99", 99}, {"+5", 5}, {"-3", -3}, {"", 7}, {"-", 7}, {"1.5", 7}, {"12 ", 7},
    };
    TSpinEdit spin;
    spin.SetMinValue(7);
    spin.SetMaxValue(96);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        spin.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(spin.Value(), c.value); // never clamped on reading
    }
}

TEST(SpinEdit, SettingTheValueClampsAndRewritesTheText)
{
    TSpinEdit spin;
    spin.SetMinValue(7);
    spin.SetMaxValue(96);
    QSignalSpy changes(&spin, &TSpinEdit::changed);
    spin.SetValue(100);
    EXPECT_EQ(spin.text(), "96");
    spin.SetValue(3);
    EXPECT_EQ(spin.text(), "7");
    spin.SetValue(12);
    EXPECT_EQ(spin.text(), "12");
    // Each call puts a different text in the field and raises changed once, whether or not the
    // value was clamped.
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(SpinEditWindow, TypingOneThenTwo)
{
    Clear();
    QTest::keyClicks(spin, QStringLiteral("1"));
    EXPECT_EQ(spin->Value(), 1);
    QTest::keyClicks(spin, QStringLiteral("2"));
    EXPECT_EQ(spin->Value(), 12);
    // One entry per key; the empty text left by Clear is not among them.
    EXPECT_EQ(values, (QList<int>{1, 12}));
}

TEST_F(SpinEditWindow, NinetyNineIsShownWhileTypingAndClampedOnLeaving)
{
    Clear();
    QStringList textAtExit;
    QObject::connect(spin, &TSpinEdit::exited, [&] { textAtExit.append(spin->text()); });
    QTest::keyClicks(spin, QStringLiteral("99"));
    EXPECT_EQ(spin->Value(), 99);
    // Moving the focus runs the whole exit at once: first exited with the text still "99", then
    // the clamp to 96, which raises changed and so ends up in values.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(textAtExit, QStringList{"99"}); // the exit notification comes before the clamp
    EXPECT_EQ(spin->text(), "96");
    EXPECT_EQ(values.last(), 96);
}

TEST_F(SpinEditWindow, EmptyTextReadsAsMinimumAndStaysOnLeaving)
{
    Clear();
    EXPECT_EQ(spin->Value(), 7);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(spin->text(), ""); // 7 lies within the range: nothing to clamp
}

TEST_F(SpinEditWindow, ExitHandlerTurnsAnEmptyTextIntoTheMinimum)
{
    QObject::connect(spin, &TSpinEdit::exited, [this] {
        // The text itself has to be tested, because an empty one reads as the minimum and is
        // therefore not below it. The handler runs before the control's own clamp.
        if (spin->text().trimmed().isEmpty() || spin->Value() < spin->MinValue())
            spin->SetValue(spin->MinValue());
    });
    Clear();
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(spin->text(), "7");
    EXPECT_EQ(values.last(), 7);
}

TEST_F(SpinEditWindow, LoneMinusReadsAsMinimum)
{
    Clear();
    QTest::keyClicks(spin, QStringLiteral("-"));
    EXPECT_EQ(spin->text(), "-");
    EXPECT_EQ(spin->Value(), 7);
    // A lone minus is not an empty text, so the handler records it, with the fallback value 7.
    EXPECT_EQ(values, (QList<int>{7}));
}

TEST_F(SpinEditWindow, RefusedCharacters)
{
    struct Case { const char *name; QString typed; QString expected; };
    // Plus and separator are accepted although "1+" and "1." are no integers and will read as the
    // minimum. In the last row the 2 gives "12" and the 3 is refused by the length limit of 2.
    const Case cases[] = {
        {"letter", "a", "1"},
        {"space", " ", "1"},
        {"dollar", "$", "1"},
        {"plus", "+", "1+"},
        {"separator", ".", "1."},
        {"third character", "23", "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        spin->setText(QStringLiteral("1"));
        // Puts the caret at the end without selecting, so that the typed character is appended and
        // replaces nothing.
        spin->end(false);
        QTest::keyClicks(spin, c.typed);
        EXPECT_EQ(spin->text(), c.expected);
    }
    spin->setText(QStringLiteral("12"));
    QSignalSpy changes(spin, &TSpinEdit::changed);
    // Return must neither alter the text nor raise changed.
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(spin->text(), "12");
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SpinEditWindow, ArrowsStepWithinTheRange)
{
    struct Case { const char *name; QString text; bool up; bool key; QString expected; };
    // A step starts from the value read and ends inside the range: up from 99 lands on 96, and up
    // from an empty text, which reads as 7, gives 8.
    const Case cases[] = {
        {"button up", "12", true, false, "13"},
        {"button down", "12", false, false, "11"},
        {"key up", "12", true, true, "13"},
        {"key down", "12", false, true, "11"},
        {"up at maximum", "96", true, true, "96"},
        {"down at minimum", "7", false, false, "7"},
        {"up from above the range", "99", true, false, "96"},
        {"up from an empty text", "", true, true, "8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        spin->setText(c.text);
        if (c.key)
            QTest::keyClick(spin, c.up ? Qt::Key_Up : Qt::Key_Down);
        else
            QTest::mouseClick(c.up ? spin->UpButton() : spin->DownButton(), Qt::LeftButton);
        EXPECT_EQ(spin->text(), c.expected);
    }
    EXPECT_EQ(QApplication::focusWidget(), spin); // the buttons take no focus
}

} // namespace
