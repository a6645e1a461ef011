// The regional format defaults the program sets at start.
#include "dialogs/regional.h"
#include "platform/system/formatsettings.h"

#include <gtest/gtest.h>

namespace {

// Month, day, hour and minute are single digits, so missing zero padding shows, and month 4
// differs from day 3, so swapped fields show too.
const QDateTime morning(QDate(2026, 4, 3), QTime(9, 7, 0));

// Restores the program-wide settings after each test.
class FormatTest : public ::testing::Test
{
protected:
    // A copy taken while the fixture is built, before the test body changes anything.
    TFormatSettings saved = FormatSettings();
    // GoogleTest runs this even after a failed assertion, so changed settings don't reach later
    // tests.
    void TearDown() override { FormatSettings() = saved; }
};

TEST_F(FormatTest, StartUpStepSetsTheProgramsValues)
{
    TFormatSettings &fs = FormatSettings();
    // Each field first gets a value other than the one expected below, so a field that
    // InitRegionalDefaults leaves alone fails its check.
    fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.DateSeparator = QLatin1Char('.');
    fs.ShortDayNames.fill(QStringLiteral("xx"));
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char('.');
    fs.DecimalSeparator = QLatin1Char(',');
    InitRegionalDefaults();
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("mm-dd-yy"));
    EXPECT_EQ(fs.DateSeparator, QLatin1Char('-'));
    // The array starts with Sunday at index 0 and ends with Saturday at 6.
    EXPECT_EQ(fs.ShortDayNames[0], QStringLiteral("Su"));
    EXPECT_EQ(fs.ShortDayNames[6], QStringLiteral("Sa"));
    EXPECT_EQ(fs.ShortTimeFormat, QStringLiteral("hh:nna/p"));
    EXPECT_EQ(fs.LongTimeFormat, QStringLiteral("hh:nn:ssa/p"));
    EXPECT_EQ(fs.TimeSeparator, QLatin1Char(':'));
    EXPECT_EQ(fs.ThousandSeparator, QLatin1Char(','));
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(FormatDateTime(fs.ShortDateFormat, morning), QStringLiteral("04-03-26"));
    // Here nn gives the minutes, 07, and a/p becomes a single "a" for 9 in the morning.
    EXPECT_EQ(FormatDateTime(fs.ShortTimeFormat, morning), QStringLiteral("09:07a"));
}

} // namespace
