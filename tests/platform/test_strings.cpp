/*
 * Checks that texts are found by number and that printf-like patterns are filled in, first each on
 * its own and then both in one call through FmtLoadStr.
 */
#include "platform/system/strings.h"

#include <gtest/gtest.h>

TEST(StringTable, HoldsEveryQuotedText)
{
    EXPECT_EQ(LoadStr(2), "File not found");
    EXPECT_EQ(LoadStr(306), "&OK");
    EXPECT_EQ(LoadStr(2001), "(already installed)");
    EXPECT_EQ(LoadStr(2015), "Can't install font,\nbecause TTF file with same name already\nin Windows font directory.");
    // A number without a text gives an empty string, not an error.
    EXPECT_EQ(LoadStr(14), "");
    EXPECT_EQ(LoadStr(99999), "");
}

TEST(StringTable, Formats)
{
    struct Case { const char *name; QString pattern; QString expected; };
    const Case cases[] = {
        {"text", "Font %s\nsuccessfully installed!", "Font DejaVu Sans\nsuccessfully installed!"},
        {"number", "Page %d of %d", "Page 3 of 7"},
        {"percent", "100%% %s", "100% DejaVu Sans"},
        {"missing argument", "%s %s %s", "DejaVu Sans 3 7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Arguments are used in order, so the %d pattern gets only the numbers. %s takes numbers
        // too, and arguments left over are ignored.
        if (c.pattern.contains("%d"))
            EXPECT_EQ(FormatText(c.pattern, {3, 7}), c.expected);
        else
            EXPECT_EQ(FormatText(c.pattern, {"DejaVu Sans", 3, 7}), c.expected);
    }
    EXPECT_EQ(FmtLoadStr(2018, {"X"}), "Font X\nsuccessfully installed!");
}
