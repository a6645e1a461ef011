/*
 * Checks a pair of arrows that step a position and write it as text into an associated edit field.
 * A step starts from the field's text if that is a decimal number within the limits, and otherwise
 * from the arrows' own position. Click is raised only when the position has moved, be it by the
 * step or by the text read for it. The fixture binds the arrows to a numeric field and collects
 * the clicks; the wrapping test does with a plain line edit.
 */
#include "platform/widgets/updown.h"

#include "controls/numedit.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The main window's arrows: 32 to 255, position 32, bound to the code field.
class UpDownField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        buddy.setText(QStringLiteral("32"));
        buddy.SetDigitsInt(3);
        buddy.SetValue(32);
        buddy.SetMin(32);
        buddy.SetMax(255);
        upDown.SetMin(32);
        upDown.SetMax(255);
        upDown.SetPosition(32);
        upDown.SetAssociate(&buddy);
        // Connected last, so that setting the limits and the position adds nothing to clicks.
        QObject::connect(&upDown, &TUpDown::Click, [this](TUDBtnType b) { clicks.append(b); });
    }

    void ClickUp() { QTest::mouseClick(upDown.UpButton(), Qt::LeftButton); }
    void ClickDown() { QTest::mouseClick(upDown.DownButton(), Qt::LeftButton); }

    TQvNumEdit buddy;
    TUpDown upDown;
    QList<TUDBtnType> clicks;
};

TEST_F(UpDownField, StepsByOneAndWritesPlainDecimalText)
{
    ClickUp();
    EXPECT_EQ(buddy.text(), "33");
    ClickUp();
    EXPECT_EQ(buddy.text(), "34");
    ClickDown();
    EXPECT_EQ(buddy.text(), "33");
    EXPECT_EQ(clicks, (QList<TUDBtnType>{btNext, btNext, btPrev}));
    EXPECT_EQ(upDown.Position(), 33);
    EXPECT_EQ(buddy.Value(), 32); // the field is not committed by the arrows
}

TEST_F(UpDownField, LimitsChangeNothingAndRaiseNoClick)
{
    ClickDown();
    EXPECT_EQ(buddy.text(), "32");
    EXPECT_TRUE(clicks.isEmpty());

    // SetPosition writes the text and raises no click. The position is then already 255, so the up
    // arrow moves nothing, unlike when 255 is typed into the field.
    upDown.SetPosition(255);
    EXPECT_EQ(buddy.text(), "255");
    ClickUp();
    EXPECT_EQ(buddy.text(), "255");
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_EQ(upDown.Position(), 255);
}

TEST_F(UpDownField, ReadsTheBuddysTextAsPosition)
{
    struct Case { const char *name; QString text; bool up; QString expected; };
    const Case cases[] = {
        {"typed number", "100", true, "101"},
        {"typed number down", "100", false, "99"},
        {"hexadecimal text keeps the own position", "$40", true, "34"},
        {"empty text keeps the own position", "", true, "34"},
        {"out of range keeps the own position", "300", false, "32"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before setText, because it overwrites the field's text. It also gives each
        // case the own position 33, from which "$40" steps up to 34 and "300" steps down to 32.
        upDown.SetPosition(33);
        buddy.setText(c.text);
        if (c.up)
            ClickUp();
        else
            ClickDown();
        EXPECT_EQ(buddy.text(), c.expected);
    }
}

TEST_F(UpDownField, ClickOnlyWhenThePositionDiffersFromThePreviousClick)
{
    // 255 typed into the field, then the up arrow at the limit: the text
    // stays, but the position moved from 32, so the click is raised once.
    buddy.setText(QStringLiteral("255"));
    ClickUp();
    EXPECT_EQ(buddy.text(), "255");
    EXPECT_EQ(clicks, (QList<TUDBtnType>{btNext}));
    ClickUp();
    EXPECT_EQ(clicks.size(), 1);
}

TEST_F(UpDownField, ArrowKeysInTheBuddyStep)
{
    QTest::keyClick(&buddy, Qt::Key_Up);
    EXPECT_EQ(buddy.text(), "33");
    QTest::keyClick(&buddy, Qt::Key_Down);
    // The second Down meets the minimum 32 and does nothing, which is why only two clicks are
    // expected for three keys.
    QTest::keyClick(&buddy, Qt::Key_Down);
    EXPECT_EQ(buddy.text(), "32");
    EXPECT_EQ(clicks, (QList<TUDBtnType>{btNext, btPrev}));

    upDown.SetArrowKeys(false);
    QTest::keyClick(&buddy, Qt::Key_Up);
    EXPECT_EQ(buddy.text(), "32");
}

TEST(UpDown, WrapsWhenAsked)
{
    QLineEdit buddy;
    TUpDown upDown;
    upDown.SetMin(1);
    upDown.SetMax(3);
    upDown.SetWrap(true);
    upDown.SetAssociate(&buddy);
    upDown.SetPosition(3);
    // ArrowClick makes the step without a mouse event. In the range 1 to 3, up from 3 wraps to 1
    // and down from 1 wraps back to 3.
    upDown.ArrowClick(btNext);
    EXPECT_EQ(buddy.text(), "1");
    upDown.ArrowClick(btPrev);
    EXPECT_EQ(buddy.text(), "3");
}

} // namespace
