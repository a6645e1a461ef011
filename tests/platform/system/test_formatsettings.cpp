/*
 * Pins down how dates, integers and floating-point numbers are converted to and from text under
 * the program-wide format settings. Most checks are tables: each row becomes a test of its own,
 * named after its first field, and runs through one shared test body. Tests that change the
 * settings use a fixture that copies them beforehand and puts them back afterwards, so the order
 * of tests does not matter. The integer parser is checked in its strict form and in a wide form
 * that accepts a few more inputs.
 */
#include "platform/system/errors.h"
#include "platform/system/formatsettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Restores the program-wide settings after each test.
class FormatTest : public ::testing::Test
{
protected:
    // The initialiser runs when the fixture is built, before the test body, so it copies the
    // settings as they were. FormatSettings() gives access to the shared object itself, which is
    // why TearDown can assign to it.
    TFormatSettings saved = FormatSettings();
    void TearDown() override { FormatSettings() = saved; }
};

struct DateCase
{
    const char *name;
    const char *pattern;
    QDateTime when;
    const char *expected;
};

// Takes only the parameter interface, because FormatTest already brings the test base class;
// TestWithParam would add a second one. The float tests below do the same.
class FormatDateTimeTest : public FormatTest, public ::testing::WithParamInterface<DateCase>
{
};

TEST_P(FormatDateTimeTest, Formats)
{
    // Starts from default settings, on which the expected separators and the short and long
    // patterns depend.
    FormatSettings() = TFormatSettings();
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(GetParam().pattern), GetParam().when),
              QString::fromUtf8(GetParam().expected));
}

// A Monday, with one-digit minutes and seconds so that missing zero padding would show. These
// values stand above the table because globals in a file are initialised in order and the table
// copies them.
const QDateTime afternoon(QDate(2026, 12, 14), QTime(15, 5, 9));
const QDateTime halfPastMidnight(QDate(2026, 12, 14), QTime(0, 30, 0));
const QDateTime morning(QDate(2026, 4, 3), QTime(9, 7, 0));
const QDateTime noon(QDate(2026, 4, 3), QTime(12, 0, 0));

// An hour is written on the 12-hour clock if an am/pm marker follows before the next hour field.
// In "hh hh a/p" the search from the first hour stops at the second, giving "15 03 p". Quoted text
// is skipped, so the a in 'at' does not switch the clock. After an hour, mm means minutes: "hh:mm"
// gives 15:05, not 15:12.
const DateCase dateCases[] = {
    {"ShortDate", "mm-dd-yy", afternoon, "12-14-26"},
    {"ShortTime", "hh:nna/p", afternoon, "03:05p"},
    {"LongTime", "hh:nn:ssa/p", afternoon, "03:05:09p"},
    {"MidnightHourIs12", "hh:nna/p", halfPastMidnight, "12:30a"},
    {"NoonIsP", "hh:nna/p", noon, "12:00p"},
    {"MorningDate", "mm-dd-yy", morning, "04-03-26"},
    {"MorningTime", "hh:nna/p", morning, "09:07a"},
    {"UpperCaseAmPmLetters", "hh:nn A/P", afternoon, "03:05 P"},
    {"AmPmWord", "h:nn am/pm", afternoon, "3:05 pm"},
    {"NoAmPmMeans24Hours", "hh:nn", afternoon, "15:05"},
    {"MmAfterHIsMinutes", "hh:mm", afternoon, "15:05"},
    {"QuotedAIsNoClockSwitch", "hh 'at' nn", afternoon, "15 at 05"},
    {"LaterHourStopsTheSearch", "hh hh a/p", afternoon, "15 03 p"},
    {"SlashIsTheDateSeparator", "yyyy/mm/dd", afternoon, "2026-12-14"},
    {"ShortForms", "m/d/yy h:n:s", morning, "4-3-26 9:7:0"},
    {"DoubleQuotedText", "\"Date:\" dd", afternoon, "Date: 14"},
    {"ShortDayName", "ddd dd", afternoon, "Mo 14"},
    {"ShortDateFromSettings", "ddddd", morning, "04-03-26"},
    {"ShortAndLongTimeFromSettings", "t|tt", afternoon, "03:05p|03:05:09p"},
    {"OtherCharactersStay", "dd.mm.yy-#", afternoon, "14.12.26-#"},
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, FormatDateTimeTest, ::testing::ValuesIn(dateCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FormatTest, SeparatorsComeFromTheSettings)
{
    FormatSettings().TimeSeparator = QLatin1Char('.');
    FormatSettings().DateSeparator = QLatin1Char('/');
    // The colon and slash in a pattern are placeholders for the separators set above, not literal
    // characters.
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn mm/dd"), afternoon), QStringLiteral("15.05 12/14"));
}

struct IntCase
{
    const char *name;
    const char *text;
    bool ok;
    std::int32_t value;
};

class TryStrToIntTest : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(TryStrToIntTest, Converts)
{
    // The start value shows that a failed conversion leaves the output untouched.
    std::int32_t v = 12345;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(GetParam().text), v), GetParam().ok);
    EXPECT_EQ(v, GetParam().ok ? GetParam().value : 12345);
}

// Decimal input is limited by its magnitude before the sign is applied, so -2147483648 is refused
// although it fits 32 bits. Hexadecimal input takes up to eight digits as a bit pattern, so
// $FFFFFFFF is -1, while nine digits are refused even if the value is 1.
const IntCase intCases[] = {
    {"Decimal", "42", true, 42},
    {"LeadingSpaces", "   42", true, 42},
    {"LeadingTab", "\t42", false, 0},
    {"TrailingSpace", "42 ", false, 0},
    {"Plus", "+42", true, 42},
    {"Minus", "-42", true, -42},
    {"SignAlone", "-", false, 0},
    {"LeadingZeros", "000000000000042", true, 42},
    {"Highest", "2147483647", true, 2147483647},
    {"LowestAllowed", "-2147483647", true, -2147483647},
    {"MagnitudeTooLarge", "-2147483648", false, 0},
    {"HexLower", "$ff", true, 255},
    {"HexAllBits", "$FFFFFFFF", true, -1},
    {"HexSignBit", "$80000000", true, std::int32_t(0x80000000u)},
    {"HexNineDigits", "$000000001", false, 0},
    {"DollarAlone", "$", false, 0},
    {"SignBeforeDollar", "-$1", false, 0},
    {"CPrefixIsNotRead", "0x10", false, 0},
    {"Empty", "", false, 0},
    {"SpacesOnly", "  ", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, TryStrToIntTest, ::testing::ValuesIn(intCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StrToInt, RaisesTheConversionError)
{
    EXPECT_EQ(StrToInt(QStringLiteral("$20")), 32);
    try {
        // G is no hexadecimal digit, and the message must quote the text as it was given.
        StrToInt(QStringLiteral("$2G"));
        FAIL() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'$2G' ist kein gültiger Integerwert"));
    }
}

struct FloatCase
{
    const char *name;
    const char *text;
    char separator;
    bool ok;
    long double value;
};

class TryStrToFloatTest : public FormatTest, public ::testing::WithParamInterface<FloatCase>
{
};

TEST_P(TryStrToFloatTest, Converts)
{
    FormatSettings().DecimalSeparator = QLatin1Char(GetParam().separator);
    long double v = -99;
    EXPECT_EQ(TryStrToFloat(QString::fromLatin1(GetParam().text), v), GetParam().ok);
    // The value is compared only after a success; what a failed conversion leaves in it is not
    // laid down here.
    if (GetParam().ok)
        EXPECT_DOUBLE_EQ(double(v), double(GetParam().value));
}

// A lone separator reads as zero, but a lone sign is refused. An exponent needs digits both before
// and after the e. A point is not accepted while the comma is the separator.
const FloatCase floatCases[] = {
    {"Plain", "1.5", '.', true, 1.5L},
    {"SpacesSignExponent", "  -2.25e1  ", '.', true, -22.5L},
    {"SeparatorAlone", ".", '.', true, 0.0L},
    {"NoIntegerPart", "+.5", '.', true, 0.5L},
    {"NoFraction", "5.", '.', true, 5.0L},
    {"UpperExponent", "1E3", '.', true, 1000.0L},
    {"NegativeExponent", "25e-1", '.', true, 2.5L},
    {"SignAlone", "-", '.', false, 0},
    {"Empty", "", '.', false, 0},
    {"ExponentWithoutDigits", "1e", '.', false, 0},
    {"ExponentAlone", "e5", '.', false, 0},
    {"OtherSeparator", "1,5", '.', false, 0},
    {"CommaSeparator", "1,5", ',', true, 1.5L},
    {"PointWhenCommaIsSet", "1.5", ',', false, 0},
    {"Garbage", "1.5x", '.', false, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, TryStrToFloatTest, ::testing::ValuesIn(floatCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FormatTest, FixedTextUsesTheDecimalSeparator)
{
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    EXPECT_EQ(FloatToStrFixed(32, 3, 0), QStringLiteral("32"));
    EXPECT_EQ(FloatToStrFixed(1.5L, 5, 2), QStringLiteral("1.50"));
    // Rounding to two places leaves zero, which is written without a minus sign.
    EXPECT_EQ(FloatToStrFixed(-0.001L, 4, 2), QStringLiteral("0.00"));
    EXPECT_EQ(FloatToStrFixed(99999999.9L, 10, 1), QStringLiteral("99999999.9"));
    // Six integer digits do not fit a precision of three, so the text changes to scientific form
    // with three significant digits.
    EXPECT_EQ(FloatToStrFixed(123456, 3, 0), QStringLiteral("1.23E+5"));
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    EXPECT_EQ(FloatToStrFixed(1.5L, 5, 2), QStringLiteral("1,50"));
}

} // namespace

// The edit controls' reading differs from the settings file's only at the edges.
TEST(TryStrToIntWide, DiffersFromStrictOnlyAtTheEdges)
{
    struct Case { const char *text; bool strictOk; bool wideOk; std::int32_t wide; };
    // The wide form looks at the value, not the number of digits: $000000020 is 32, but $100000000
    // needs 33 bits and fails in both forms. It also accepts the lowest 32-bit number, which the
    // strict form refuses.
    const Case cases[] = {
        {"$000000020", false, true, 32},
        {"$FFFFFFFF", true, true, -1},
        {"$100000000", false, false, 0},
        {"-2147483648", false, true, std::numeric_limits<std::int32_t>::min()},
        {"2147483648", false, false, 0},
        {" 42", true, true, 42},
        {"42 ", false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Seven is the result of no case, so finding it afterwards shows that the failed wide
        // conversion wrote nothing.
        std::int32_t strict = 7, wide = 7;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), strict), c.strictOk);
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), wide, TIntSyntax::Wide), c.wideOk);
        if (c.wideOk)
            EXPECT_EQ(wide, c.wide);
        else
            EXPECT_EQ(wide, 7);
    }
}
