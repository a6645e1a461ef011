/*
 * Exercises a numeric edit field that keeps a text and a Value side by side and can show either
 * decimal or "$" hexadecimal form. Typed characters pass a filter first; the text then becomes the
 * Value when Enter is pressed or the focus leaves, which clamps to Min and Max, or when a format
 * setter rereads it, which does not clamp. The plain tests drive an unshown field or its static
 * converters, often from a table of rows. The NumEditWindow tests need a shown, active window,
 * because they check where the focus ends up after a commit succeeds or fails.
 */
#include "controls/numedit.h"

#include "platform/system/application.h"
#include "platform/system/errors.h"
#include "platform/system/formatsettings.h"
#include "platform/system/types.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The main window's code field as its window definition stores it: the text
// first, then the stored properties in declaration order.
void LoadCodeField(TQvNumEdit &edit)
{
    // The text has to be there before the setters: SetDigitsInt rereads a text that is present,
    // and SetValue only shows its number when the text is not empty. With an empty text the field
    // would hold 32 but display nothing.
    edit.setText(QStringLiteral("32"));
    edit.SetDigitsInt(3);
    edit.SetValue(32);
    edit.SetMin(32);
    edit.SetMax(255);
}

// A shown, active window holding the field and the kinds of control that can
// receive the focus from it.
class NumEditWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new TQvNumEdit(window.get());
        memo = new QTextEdit(window.get());
        okButton = new QPushButton(QStringLiteral("OK"), window.get());
        // The focus rule tells these buttons apart by the ModalResult property. The Print button
        // carries none, and neither does the button box's OK button.
        okButton->setProperty("ModalResult", int(mrOk));
        cancelButton = new QPushButton(QStringLiteral("Cancel"), window.get());
        cancelButton->setProperty("ModalResult", int(mrCancel));
        plainButton = new QPushButton(QStringLiteral("Print"), window.get());
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, window.get());
        for (QWidget *w : std::initializer_list<QWidget *>{edit, memo, okButton, cancelButton, plainButton, buttonBox})
            layout->addWidget(w);
        memo->setFocus(); // the window starts with the focus outside the field
        window->show();
        // QApplication::focusWidget() only reports a widget of the active window, so each focus
        // check depends on the activation having really happened. The assertion stops the test
        // when it has not.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A test may install a handler that captures its own locals by reference. Resetting it here,
    // which also happens after a failed assertion, keeps the handler from outliving those locals.
    void TearDown() override
    {
        Application().SetExceptionHandler({});
    }

    // Gives the field the focus as the Tab key would (all text selected).
    void Enter()
    {
        // The ASSERT below ends only this helper when it fails; the calling test records the
        // failure and goes on.
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }

    // Empties the field through a key press, as a user would. Value keeps its old number, so
    // leaving the field afterwards meets a text that cannot be committed.
    void Clear()
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }

    // Owns the window. The raw pointers below are children of it, deleted by Qt together with the
    // window, and must not be deleted separately.
    std::unique_ptr<QWidget> window;
    TQvNumEdit *edit = nullptr;
    QTextEdit *memo = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *plainButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

TEST(QvNumEdit, StartsEmptyWithTheDefaults)
{
    TQvNumEdit edit;
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.Value(), 0);
    EXPECT_EQ(edit.DigitsFrac(), 0);
    EXPECT_EQ(edit.DigitsInt(), 8);
    EXPECT_EQ(edit.Min(), 0);
    EXPECT_EQ(edit.Max(), 99999999.9L);
    EXPECT_FALSE(edit.Hex());
}

// Walks through the same steps as LoadCodeField with checks in between, so a change in how the
// setters affect each other shows up at the step that causes it.
TEST(QvNumEdit, StoredCodeFieldLoadsAs32Within32To255)
{
    TQvNumEdit edit;
    edit.setText(QStringLiteral("32"));
    edit.SetDigitsInt(3);
    EXPECT_EQ(edit.text(), "32");
    edit.SetValue(32); // still in the default range [0, 99999999.9]
    EXPECT_EQ(edit.Value(), 32);
    edit.SetMin(32);
    edit.SetMax(255);
    EXPECT_EQ(edit.Value(), 32);
    EXPECT_EQ(edit.text(), "32");
    EXPECT_EQ(edit.Min(), 32);
    EXPECT_EQ(edit.Max(), 255);
    EXPECT_EQ(edit.DigitsInt(), 3);
    EXPECT_EQ(edit.DigitsFrac(), 0);
    EXPECT_FALSE(edit.Hex());
}

// A value outside the range is moved to the nearer bound, while a bound that would cross the other
// one is dropped without effect. Digit counts are capped at 18, so 30 and 25 both end as 18.
TEST(QvNumEdit, SettersClampAndRefuse)
{
    TQvNumEdit edit;
    LoadCodeField(edit);

    edit.SetValue(300);
    EXPECT_EQ(edit.Value(), 255);
    EXPECT_EQ(edit.text(), "255");
    edit.SetValue(7);
    EXPECT_EQ(edit.Value(), 32);
    EXPECT_EQ(edit.text(), "32");

    edit.SetMin(300); // above Max: ignored
    EXPECT_EQ(edit.Min(), 32);
    edit.SetMax(10); // below Min: ignored
    EXPECT_EQ(edit.Max(), 255);

    edit.SetValue(200);
    edit.SetMax(100); // re-clamps the value and shows it
    EXPECT_EQ(edit.Value(), 100);
    EXPECT_EQ(edit.text(), "100");
    edit.SetMin(150); // above the new Max: ignored, value stays
    EXPECT_EQ(edit.Min(), 32);
    EXPECT_EQ(edit.Value(), 100);

    edit.SetDigitsInt(30);
    EXPECT_EQ(edit.DigitsInt(), 18);
    edit.SetDigitsFrac(25);
    EXPECT_EQ(edit.DigitsFrac(), 18);
}

// An empty text is a state of its own: the setter stores 5 but does not fill the display. A field
// that already shows something is rewritten, as the clamping test checks.
TEST(QvNumEdit, ValueSetterLeavesAnEmptyTextEmpty)
{
    TQvNumEdit edit;
    edit.SetValue(5);
    EXPECT_EQ(edit.Value(), 5);
    EXPECT_EQ(edit.text(), "");
}

TEST(QvNumEdit, DecimalForm)
{
    // The rows fit two roundings: first to DigitsInt + DigitsFrac significant digits, at least 2,
    // then to DigitsFrac places. With 1 and 2 digits, 123.456 becomes 123 at three significant
    // digits and is padded to "123.00", not "123.46". With 8 and 0, 99999999.9 rounds up to
    // 100000000, which needs nine digits, so it turns into "1E+08".
    struct Case { const char *name; long double value; int digitsInt, digitsFrac; const char *text; };
    const Case cases[] = {
        {"integer", 32, 3, 0, "32"},
        {"padded fraction", 1.5L, 3, 2, "1.50"},
        {"negative", -7.25L, 3, 2, "-7.25"},
        {"zero with fraction", 0, 3, 2, "0.00"},
        {"rounds to zero without sign", -0.001L, 3, 2, "0.00"},
        {"fraction rounded", 2.5L, 3, 0, "3"},
        {"rounded to the precision", 123.456L, 1, 2, "123.00"},
        {"half rounded away from zero", -0.125L, 1, 2, "-0.13"},
        {"rounds up to the next fraction digit", 0.006L, 3, 2, "0.01"},
        {"small fraction", 0.05L, 3, 3, "0.050"},
        {"precision keeps padding", 1234.5L, 2, 3, "1234.500"},
        {"scientific when too wide", 123456789, 8, 0, "1.2345679E+08"},
        {"rounding widens to scientific", 99999999.9L, 8, 0, "1E+08"},
        {"precision at least 2", 45, 0, 0, "45"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQvNumEdit edit;
        edit.SetDigitsInt(std::uint8_t(c.digitsInt));
        edit.SetDigitsFrac(std::uint8_t(c.digitsFrac));
        EXPECT_EQ(edit.DecimalText(c.value), QString::fromLatin1(c.text));
    }
}

TEST(QvNumEdit, DecimalFormUsesTheProgramsSeparator)
{
    // The separator is program-wide state, so it is saved here and put back at the end. The checks
    // in between are EXPECTs, which continue after a failure; an ASSERT could return early and
    // leave the comma set for the tests that follow.
    const QChar old = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    TQvNumEdit edit;
    edit.SetDigitsFrac(2);
    EXPECT_EQ(edit.DecimalText(1.5L), "1,50");
    long double v = 0;
    EXPECT_TRUE(TQvNumEdit::TextToDecimal(QStringLiteral("2,25"), v));
    EXPECT_EQ(v, 2.25L);
    // The separator is exchanged, not added: with a comma in force, a point makes the text
    // unreadable.
    EXPECT_FALSE(TQvNumEdit::TextToDecimal(QStringLiteral("2.25"), v));
    FormatSettings().DecimalSeparator = old;
}

// The number is rounded to an integer and written as 32-bit two's complement in upper case without
// padding. So -1 gives eight F digits, and 31.6 rounds to 32, which is "$20".
TEST(QvNumEdit, HexadecimalForm)
{
    EXPECT_EQ(TQvNumEdit::HexText(255), "$FF");
    EXPECT_EQ(TQvNumEdit::HexText(0), "$0");
    EXPECT_EQ(TQvNumEdit::HexText(-1), "$FFFFFFFF");
    EXPECT_EQ(TQvNumEdit::HexText(-2147483648.0L), "$80000000");
    EXPECT_EQ(TQvNumEdit::HexText(31.6L), "$20");
}

TEST(QvNumEdit, ReadsIntegers)
{
    // Blanks are accepted in front but not behind. Hexadecimal input may use all 32 bits and wraps
    // into the signed range, so "$80000000" reads as INT32_MIN, while the decimal text
    // "2147483648" overflows and fails. Leading zeros do not count towards the limit: "$000000020"
    // has nine digits and still reads as 32.
    struct Case { const char *text; bool ok; std::int32_t value; };
    const Case cases[] = {
        {"32", true, 32},
        {"  32", true, 32},
        {"+5", true, 5},
        {"-2147483648", true, INT32_MIN},
        {"2147483647", true, INT32_MAX},
        {"$ff", true, 255},
        {"$FF", true, 255},
        {"$80000000", true, INT32_MIN},
        {"$FFFFFFFF", true, -1},
        {"$000000020", true, 32},
        {"32 ", false, 0},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"$", false, 0},
        {"-", false, 0},
        {"", false, 0},
        {"-$5", false, 0},
        {"$ 5", false, 0},
        {"FF", false, 0},
        {"1.5", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The value is compared only for readable texts; what the variable holds after a failed
        // read is left open.
        std::int32_t v = 12345;
        EXPECT_EQ(TQvNumEdit::TextToInt(QString::fromLatin1(c.text), v), c.ok);
        if (c.ok)
            EXPECT_EQ(v, c.value);
    }
}

TEST(QvNumEdit, ReadsDecimals)
{
    // Unlike the integer reader, this one accepts blanks on both sides and does not know the "$"
    // form. A lone separator reads as 0, but a lone sign fails. The expected numbers are exact in
    // binary, which is why a plain equality check is enough.
    struct Case { const char *text; bool ok; long double value; };
    const Case cases[] = {
        {"1.5", true, 1.5L},
        {" 1.5 ", true, 1.5L},
        {".", true, 0},
        {"-.5", true, -0.5L},
        {"5.", true, 5},
        {"+7", true, 7},
        {"1e3", true, 1000},
        {"2.5E-1", true, 0.25L},
        {"-", false, 0},
        {"", false, 0},
        {"1E", false, 0},
        {"E5", false, 0},
        {"1,5", false, 0},
        {"1.5x", false, 0},
        {"$20", false, 0},
        {"1 2", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from 99 makes the "." row meaningful: it passes only if 0 is really written.
        long double v = 99;
        EXPECT_EQ(TQvNumEdit::TextToDecimal(QString::fromLatin1(c.text), v), c.ok);
        if (c.ok)
            EXPECT_EQ(v, c.value);
    }
}

TEST(QvNumEdit, CharacterFilter)
{
    // 700 characters in all: 489 ones, a minus at index 489, then 210 ones. The minus lies within
    // the first 500 characters after a caret at 0.
    const QString long500 = QString(489, QLatin1Char('1')) + QLatin1Char('-') + QString(210, QLatin1Char('1'));
    struct Case {
        const char *name;
        int digitsInt, digitsFrac;
        // Decides whether a minus can be typed in decimal mode: the rows with a negative Min
        // accept one at the start, those with Min 32 refuse it.
        long double min;
        bool hex;
        QString text;
        int selStart, selLength; // selStart -1: caret at the end
        // Sent one key at a time, so each character meets the text left by the one before. Typing
        // "ff" over a selected "$20" first replaces everything with "F" and then gives "FF", which
        // loses the dollar.
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {"digit within the budget", 3, 0, 32, false, "25", -1, 0, "5", "255"},
        {"fourth digit refused", 3, 0, 32, false, "255", -1, 0, "1", "255"},
        {"digit replaces the selection", 3, 0, 32, false, "255", 0, 3, "7", "7"},
        {"minus refused when Min is not negative", 3, 0, 32, false, "", -1, 0, "-", ""},
        {"separator refused without fraction digits", 3, 0, 32, false, "3", -1, 0, ".", "3"},
        {"letter refused in decimal mode", 3, 0, 32, false, "3", -1, 0, "a", "3"},
        {"space refused", 3, 0, 32, false, "3", -1, 0, " ", "3"},
        {"dollar refused", 3, 0, 32, false, "3", -1, 0, "$", "3"},
        {"second fraction digit", 3, 2, 0, false, "1.2", -1, 0, "5", "1.25"},
        {"third fraction digit refused", 3, 2, 0, false, "1.25", -1, 0, "5", "1.25"},
        {"separator alone", 3, 2, 0, false, "", -1, 0, ".", "."},
        {"second separator refused", 3, 2, 0, false, "1.2", -1, 0, ".", "1.2"},
        {"separator refused even when selected", 3, 2, 0, false, "1.2", 1, 1, ".", "1.2"},
        {"separator behind too many digits", 3, 2, 0, false, "1234", -1, 0, ".", "1234"},
        {"separator behind the budget", 3, 2, 0, false, "123", -1, 0, ".", "123."},
        {"integer digit before the separator refused", 3, 2, 0, false, "123.4", 0, 0, "9", "123.4"},
        {"separator leaving too many fraction digits", 3, 2, 0, false, "1234", 1, 0, ".", "1234"},
        {"minus at the start", 3, 0, -10, false, "5", 0, 0, "-", "-5"},
        {"minus after a digit refused", 3, 0, -10, false, "5", -1, 0, "-", "5"},
        {"second minus refused", 3, 0, -10, false, "-5", 0, 0, "-", "-5"},
        {"minus over a selected minus refused", 3, 0, -10, false, "-5", 0, 1, "-", "-5"},
        {"minus not counted as a digit", 3, 0, -1000, false, "-12", -1, 0, "3", "-123"},
        {"digit after minus and budget refused", 3, 0, -1000, false, "-123", -1, 0, "4", "-123"},
        {"minus refused in hexadecimal mode", 8, 0, -10, true, "", -1, 0, "-", ""},
        {"hex digits upper-cased", 3, 0, 0, true, "$F", -1, 0, "f", "$FF"},
        {"hex over the whole selection", 3, 0, 0, true, "$20", 0, 3, "ff", "FF"},
        {"dollar counts in the hex budget", 3, 0, 0, true, "$FF", -1, 0, "A", "$FF"},
        {"hex letter beyond F refused", 3, 0, 0, true, "$F", -1, 0, "g", "$F"},
        {"dollar refused in hexadecimal mode", 3, 0, 0, true, "", -1, 0, "$", ""},
        {"separator refused in hexadecimal mode", 3, 0, 0, true, "1", -1, 0, ".", "1"},
        {"eight characters with dollar", 8, 0, 0, true, "$1234567", -1, 0, "8", "$1234567"},
        {"eight digits without dollar", 8, 0, 0, true, "1234567", -1, 0, "8", "12345678"},
        // Only 500 characters after the caret are looked at: the "-" at
        // 490 ends the count there, so the digit passes.
        {"500-character look-ahead", 18, 0, -10, false, long500, 0, 0, "1", "1" + long500},
        {"long text without minus refused", 18, 0, -10, false, QString(600, QLatin1Char('1')), 0, 0, "1",
         QString(600, QLatin1Char('1'))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQvNumEdit edit;
        // The settings go in while the text is still empty, because SetDigitsInt and SetHex
        // rewrite a text that is present. Switching to hexadecimal after loading "1", for example,
        // would turn it into "$1" before the key is typed.
        edit.SetMin(c.min);
        edit.SetDigitsInt(std::uint8_t(c.digitsInt));
        edit.SetDigitsFrac(std::uint8_t(c.digitsFrac));
        edit.SetHex(c.hex);
        edit.setText(c.text);
        // A selection of length 0 just places the caret at selStart, which is how the rows type
        // into the front or middle of a text.
        if (c.selStart < 0)
            edit.end(false);
        else
            edit.setSelection(c.selStart, c.selLength);
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.expected);
    }
}

TEST(QvNumEdit, ControlKeysAreDiscarded)
{
    TQvNumEdit edit;
    LoadCodeField(edit);
    // The clipboard and the full selection make a slip visible: a paste that got through would
    // show "99", and a cut would leave the text empty.
    QApplication::clipboard()->setText(QStringLiteral("99"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "32");
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "32");
    // Editing keys are not filtered.
    edit.end(false);
    // Left puts the caret between "3" and "2", so Delete removes the "2" and Backspace then
    // removes the "3".
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), "3");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "");
}

// The signal is emitted for a refused character too, but carries a null character in its place. A
// listener therefore sees what the filter let through, not the key that was pressed.
TEST(QvNumEdit, KeyPressEventReportsTheFilteredCharacter)
{
    TQvNumEdit edit;
    LoadCodeField(edit);
    QList<QChar> seen;
    QObject::connect(&edit, &TQvNumEdit::OnKeyPress, [&](QChar c) { seen.append(c); });
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("5"));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].isNull());
    EXPECT_EQ(seen[1], QLatin1Char('5'));
}

// Return reads the text, clamps the number and writes it back in the field's format. A text that
// cannot be read leaves both text and Value alone; "FF" is such a text, since the integer reader
// needs the dollar.
TEST(QvNumEdit, EnterCommits)
{
    struct Case {
        const char *name;
        int digitsInt, digitsFrac;
        bool hex;
        QString typed;
        long double value;
        QString text;
    };
    const Case cases[] = {
        {"above Max", 3, 0, false, "300", 255, "255"},
        {"below Min", 3, 0, false, "7", 32, "32"},
        {"inside", 3, 0, false, "65", 65, "65"},
        {"empty changes nothing", 3, 0, false, "", 40, ""},
        {"fraction padded", 3, 2, false, "40.5", 40.5L, "40.50"},
        {"separator alone reads 0, clamped", 3, 2, false, ".", 32, "32.00"},
        {"hex without dollar changes nothing", 3, 0, true, "FF", 40, "FF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TQvNumEdit edit;
        LoadCodeField(edit);
        edit.SetDigitsFrac(std::uint8_t(c.digitsFrac));
        edit.SetHex(c.hex);
        // 40 differs from both bounds, so a row that expects no change cannot be confused with one
        // clamped to 32 or 255.
        edit.SetValue(40);
        edit.clear();
        QTest::keyClicks(&edit, c.typed);
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(edit.Value(), c.value);
        EXPECT_EQ(edit.text(), c.text);
    }
}

TEST(QvNumEdit, KeyUpOfEnterComesAfterTheCommit)
{
    TQvNumEdit edit;
    LoadCodeField(edit);
    QList<std::pair<int, long double>> ups;
    // Value is sampled inside the slot, at the moment of the key release. Reading it after the
    // test's key clicks would not show whether the commit came first.
    QObject::connect(&edit, &TQvNumEdit::OnKeyUp,
                     [&](int key, Qt::KeyboardModifiers) { ups.append({key, edit.Value()}); });
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("65"));
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(ups.size(), 3);
    EXPECT_EQ(ups[0].first, int('6'));
    // The signal reports virtual key codes, so Return arrives as VK_RETURN and not as
    // Qt::Key_Return.
    EXPECT_EQ(ups[2].first, VK_RETURN);
    EXPECT_EQ(ups[2].second, 65);
}

TEST(QvNumEdit, HexSwitchingConvertsTheText)
{
    TQvNumEdit edit;
    edit.SetDigitsFrac(2);
    // setText alone does not touch Value; it is the switch to hexadecimal that reads "255" and
    // stores it.
    edit.setText(QStringLiteral("255"));
    edit.SetHex(true);
    EXPECT_EQ(edit.text(), "$FF");
    EXPECT_EQ(edit.Value(), 255);
    EXPECT_EQ(edit.DigitsFrac(), 0);
    edit.SetDigitsFrac(2); // cannot be raised in hexadecimal mode
    EXPECT_EQ(edit.DigitsFrac(), 0);
    // Switching to hexadecimal set the fraction digits to 0, and switching back does not restore
    // the earlier 2. That is why the text is "255" and not "255.00".
    edit.SetHex(false);
    EXPECT_EQ(edit.text(), "255");
    EXPECT_EQ(edit.Value(), 255);
}

// Changing the format keeps a number outside the range as it is: 300 stays above Max 255 and is
// shown as $12C, which is 256 + 32 + 12.
TEST(QvNumEdit, ReformatDoesNotClamp)
{
    TQvNumEdit edit;
    LoadCodeField(edit);
    edit.setText(QStringLiteral("300"));
    edit.SetHex(true);
    EXPECT_EQ(edit.Value(), 300);
    EXPECT_EQ(edit.text(), "$12C");
}

TEST(QvNumEdit, ReformatRaisesTheConversionError)
{
    TQvNumEdit edit;
    edit.setText(QStringLiteral("12Z"));
    try {
        edit.SetHex(true);
        FAIL() << "no error raised";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("'12Z' ist kein gültiger Integerwert"));
    }
    // The mode is already switched when the conversion fails and is not rolled back. The caller is
    // left with a hexadecimal field that still holds the unreadable text.
    EXPECT_TRUE(edit.Hex());
    EXPECT_EQ(edit.text(), "12Z");

    TQvNumEdit dec;
    dec.setText(QStringLiteral("$XY"));
    EXPECT_THROW(dec.SetDigitsInt(3), EConvertError);
    EXPECT_EQ(dec.text(), "$XY");
    // A decimal field also understands a "$" text when it reformats: $1F is read as 31 and written
    // back in decimal form, and Value follows.
    dec.setText(QStringLiteral("$1F"));
    dec.SetDigitsInt(4);
    EXPECT_EQ(dec.text(), "31");
    EXPECT_EQ(dec.Value(), 31);
}

// The entry value is taken when the field gets the focus, and a commit by Return does not move it.
// Esc therefore goes back past the committed 99 to 32 and selects the restored text.
TEST_F(NumEditWindow, EscReturnsToTheEntryValue)
{
    LoadCodeField(*edit);
    Enter();
    EXPECT_EQ(edit->EntryValue(), 32);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("25"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 32); // 25 is below Min
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 99);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->Value(), 32);
    EXPECT_EQ(edit->text(), "32");
    EXPECT_EQ(edit->selectedText(), "32");
}

TEST_F(NumEditWindow, LeavingCommitsAndReformats)
{
    LoadCodeField(*edit);
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("300"));
    // Created after the field was entered and edited, so it counts only this departure.
    QSignalSpy exits(edit, &TQvNumEdit::OnExit);
    memo->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(edit->Value(), 255);
    EXPECT_EQ(edit->text(), "255");
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(exits.count(), 1);
}

// An empty text cannot be committed, and where the focus was going decides what happens next. The
// memo and the OK buttons send it back to the field; Cancel, a button without a modal result and
// no control at all let it go. OnExit is emitted once in each case, and Value stays at 40.
TEST_F(NumEditWindow, FailedCommitOnLeavingAppliesTheFocusRule)
{
    enum Target { None, Memo, OkButton, CancelButton, PlainButton, BoxOk };
    struct Case { const char *name; Target target; bool focusBack; };
    const Case cases[] = {
        {"no control", None, false},
        {"memo", Memo, true},
        {"button with modal result OK", OkButton, true},
        {"button with modal result Cancel", CancelButton, false},
        {"button without modal result", PlainButton, false},
        {"dialog button box OK", BoxOk, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one field, and the row before leaves its text empty. Loading "32" again
        // matters because SetValue(40) would not fill an empty text.
        LoadCodeField(*edit);
        edit->SetValue(40);
        Enter();
        Clear();
        ASSERT_EQ(edit->text(), "");
        QSignalSpy exits(edit, &TQvNumEdit::OnExit);
        QWidget *target = nullptr;
        switch (c.target) {
        case None: break;
        case Memo: target = memo; break;
        case OkButton: target = okButton; break;
        case CancelButton: target = cancelButton; break;
        case PlainButton: target = plainButton; break;
        // This button has no ModalResult property, so it has to be recognised as an OK button
        // through its dialog button box.
        case BoxOk: target = buttonBox->button(QDialogButtonBox::Ok); break;
        }
        if (target)
            target->setFocus(Qt::TabFocusReason);
        else
            edit->clearFocus();
        EXPECT_EQ(edit->Value(), 40);
        EXPECT_EQ(edit->text(), ""); // an empty text stays empty
        EXPECT_EQ(exits.count(), 1);
        if (c.focusBack)
            EXPECT_EQ(QApplication::focusWidget(), edit);
        else
            EXPECT_EQ(QApplication::focusWidget(), target);
        memo->setFocus(); // settle before the next row
        if (QApplication::focusWidget() == edit)
            memo->setFocus();
    }
}

TEST_F(NumEditWindow, ClickIntoTheMemoWithAnEmptyTextReturnsTheFocus)
{
    LoadCodeField(*edit);
    Enter();
    Clear();
    // A QTextEdit receives its mouse events on the viewport, so the click has to be aimed there
    // and not at the memo itself.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->Value(), 32);
    EXPECT_EQ(edit->text(), "");
    // Typing goes on in the field.
    QTest::keyClicks(edit, QStringLiteral("65"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Value(), 65);
}

TEST_F(NumEditWindow, FailedCommitSelectsTheRestoredText)
{
    LoadCodeField(*edit);
    Enter();
    // Set directly, because the filter would refuse a typed minus while Min is 32. Unlike an empty
    // text, this unreadable one is replaced by the current value, and the result is selected so
    // that typing overwrites it.
    edit->setText(QStringLiteral("-"));
    memo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text(), "32");
    EXPECT_EQ(edit->selectedText(), "32");
}

TEST_F(NumEditWindow, ClickOnOkButtonIsCancelledByAFailedCommit)
{
    LoadCodeField(*edit);
    Enter();
    Clear();
    QSignalSpy okClicks(okButton, &QPushButton::clicked);
    // The mouse press moves the focus, which triggers the failing commit. The focus returns to the
    // field and the button emits no clicked signal for this press and release.
    QTest::mouseClick(okButton, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(okClicks.count(), 0);
    // The next click on the button is an ordinary one.
    QTest::keyClicks(edit, QStringLiteral("50"));
    QTest::mouseClick(okButton, Qt::LeftButton);
    EXPECT_EQ(okClicks.count(), 1);
    EXPECT_EQ(edit->Value(), 50);

    // The successful click left the focus outside the field, so it has to be entered again. Cancel
    // then shows the opposite result: the commit fails just the same, but both the focus and the
    // click go through.
    Enter();
    Clear();
    QSignalSpy cancelClicks(cancelButton, &QPushButton::clicked);
    QTest::mouseClick(cancelButton, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), cancelButton);
    EXPECT_EQ(cancelClicks.count(), 1);
}

TEST_F(NumEditWindow, EnteringAgainAfterSwitchingWindowsKeepsTheEntryValue)
{
    LoadCodeField(*edit);
    Enter();
    QSignalSpy enters(edit, &TQvNumEdit::OnEnter);
    QSignalSpy exits(edit, &TQvNumEdit::OnExit);
    // The events are sent by hand with the reason Qt uses for a window switch, so the
    // application's focus widget does not change. The field must not treat them as leaving and
    // entering, which is why neither signal may appear.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &in);
    EXPECT_EQ(enters.count(), 0);
    EXPECT_EQ(exits.count(), 0);
}

TEST_F(NumEditWindow, LeavingInHexModePutsTheDollarInFront)
{
    LoadCodeField(*edit);
    edit->SetHex(true);
    EXPECT_EQ(edit->text(), "$20");
    Enter();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("ff"));
    EXPECT_EQ(edit->text(), "FF");
    QTest::keyClick(edit, Qt::Key_Return);
    // "FF" without the dollar is unreadable to Return, so Value is still 32 here. Leaving the
    // field adds the dollar first, and $FF then reads as 255.
    EXPECT_EQ(edit->Value(), 32);
    memo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->Value(), 255);
    EXPECT_EQ(edit->text(), "$FF");
}

TEST_F(NumEditWindow, HexAllOnesReadsMinusOneAndClampsToMin)
{
    // The dollar counts in the digit budget, so nine leaves room for it and eight hexadecimal
    // digits.
    edit->SetDigitsInt(9);
    edit->SetHex(true);
    edit->setText(QStringLiteral("$1"));
    Enter();
    edit->setText(QStringLiteral("$FFFFFFFF"));
    // $FFFFFFFF is read as the signed number -1. That is below the default Min of 0, so the field
    // ends at 0 and not at Max.
    memo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->Value(), 0);
    EXPECT_EQ(edit->text(), "$0");
}

TEST_F(NumEditWindow, PastedHexTextTurnsTheFieldHexadecimal)
{
    LoadCodeField(*edit);
    Enter();
    QApplication::clipboard()->setText(QStringLiteral("$20"));
    edit->selectAll();
    // Called directly because the field discards Ctrl+V. Pasted text does not pass the character
    // filter, so a dollar can get into a decimal field, and leaving then switches the field to
    // hexadecimal.
    edit->paste();
    EXPECT_EQ(edit->text(), "$20");
    memo->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(edit->Hex());
    EXPECT_EQ(edit->Value(), 32);
    EXPECT_EQ(edit->text(), "$20");
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

// A pasted "$" text that is not valid hexadecimal raises an error instead of counting as a failed
// commit. The message reaches the application's exception handler, the focus stays in the memo,
// and text and Value are kept.
TEST_F(NumEditWindow, PastedBadHexTextRaisesTheConversionError)
{
    QStringList shown;
    Application().SetExceptionHandler([&](const QString &message) { shown.append(message); });
    LoadCodeField(*edit);
    // Set to 2 so that the 0 found afterwards proves the switch to hexadecimal took place before
    // the conversion failed.
    edit->SetDigitsFrac(2);
    Enter();
    QApplication::clipboard()->setText(QStringLiteral("$2G"));
    edit->selectAll();
    edit->paste();
    QSignalSpy exits(edit, &TQvNumEdit::OnExit);
    memo->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QString::fromUtf8("'$2G' ist kein gültiger Integerwert"));
    EXPECT_TRUE(edit->Hex());
    EXPECT_EQ(edit->DigitsFrac(), 0);
    EXPECT_EQ(edit->text(), "$2G");
    EXPECT_EQ(edit->Value(), 32);
    EXPECT_EQ(exits.count(), 0); // the rest of leaving is skipped
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

} // namespace
