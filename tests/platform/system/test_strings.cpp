/*
 * Checks texts looked up by number, the filling of their place holders, and the case-blind
 * comparison, hash and set. LoadStr gives the plain text, FormatText fills a pattern, and
 * FmtLoadStr does both in one call. CompareTextFolded is measured against QString::compare, whose
 * sign is worked out for each pair, and HashTextFolded must agree wherever that comparison finds
 * two texts equal.
 */
#include "platform/system/strings.h"

#include <gtest/gtest.h>

TEST(StringTable, HoldsEveryQuotedText)
{
    EXPECT_EQ(LoadStr(2), "File not found");
    EXPECT_EQ(LoadStr(306), "&OK");
    EXPECT_EQ(LoadStr(2001), "(already installed)");
    EXPECT_EQ(LoadStr(2015), "Can't install font,\nbecause TTF file with same name already\nin Windows font directory.");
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
        // Patterns with %d get just the two integers, the others a text and two integers. Integers
        // fill %s too, as "%s %s %s" gives "DejaVu Sans 3 7", and arguments left over, as in "Font
        // %s", are ignored.
        if (c.pattern.contains("%d"))
            EXPECT_EQ(FormatText(c.pattern, {3, 7}), c.expected);
        else
            EXPECT_EQ(FormatText(c.pattern, {"DejaVu Sans", 3, 7}), c.expected);
    }
    EXPECT_EQ(FmtLoadStr(2018, {"X"}), "Font X\nsuccessfully installed!");
}

namespace {
// Comparisons promise a sign, not a size, so -32 and -1 must count as the same: (0) - (1) = -1.
int sign(int v) { return (v > 0) - (v < 0); }
} // namespace

// The cheap letter-case-blind comparison and hash agree with Qt's own
// case-blind comparison, beyond ASCII and beyond the BMP too.
TEST(FoldedText, ComparesAndHashesAsQtCaseBlindComparison)
{
    struct Case { const char *name; QString a, b; };
    // A Deseret letter takes two UTF-16 units in a QString, so folding unit by unit would miss
    // that U+10400 and U+10428 are one letter.
    const Case cases[] = {
        {"ascii letter case", "DejaVu Sans", "DEJAVU sans"},
        {"ascii order", "alpha", "Zeta"},
        {"ascii before letters", "A_B", "AaB"},
        {"prefix", "Noto Sans", "noto sans mono"},
        {"empty", "", "a"},
        {"both empty", "", ""},
        {"umlauts", QString::fromUtf8("Ärger Ölfarbe"), QString::fromUtf8("äRGER öLFARBE")},
        {"sharp s stays", QString::fromUtf8("Straße"), "STRASSE"},
        {"final sigma", QString::fromUtf8("ΣΊΣΥΦΟΣ"), QString::fromUtf8("σίσυφος")},
        {"kelvin sign", QString::fromUtf8("\u212A"), "k"},
        {"titlecase digraph", QString::fromUtf8("\u01C4x"), QString::fromUtf8("\u01C6X")},
        {"deseret pair, same letter", QString::fromUtf8("\U00010400 Face"), QString::fromUtf8("\U00010428 face")},
        {"deseret pair, other letter", QString::fromUtf8("\U00010400"), QString::fromUtf8("\U00010429")},
        {"pair against bmp", QString::fromUtf8("a\U00010400"), QString::fromUtf8("a\u00FF")},
        {"lone surrogate", QString(QChar(0xD800)) + "x", QString(QChar(0xD800)) + "X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int expected = sign(QString::compare(c.a, c.b, Qt::CaseInsensitive));
        EXPECT_EQ(sign(CompareTextFolded(c.a, c.b)), expected);
        // Swapped arguments must turn the sign round, or sorting would depend on the input order.
        EXPECT_EQ(sign(CompareTextFolded(c.b, c.a)), -expected);
        // Unequal texts may share a hash, so nothing is asked of them.
        if (expected == 0)
            EXPECT_EQ(HashTextFolded(c.a), HashTextFolded(c.b));
    }
}

TEST(FoldedText, SetKeepsTheFirstSpellingOfEachName)
{
    FoldedTextSet set;
    QStringList kept;
    for (const QString &name : {QString("Liberation Sans"), QString("LIBERATION SANS"), QString::fromUtf8("Ärger"),
                                QString::fromUtf8("äRGER"), QString("Liberation Serif")})
        if (set.insert(name).second)
            kept << name;
    // Five names leave three, each in the spelling that came first.
    EXPECT_EQ(kept, (QStringList{"Liberation Sans", QString::fromUtf8("Ärger"), "Liberation Serif"}));
    EXPECT_EQ(set.count(QStringLiteral("liberation serif")), 1u);
    EXPECT_EQ(set.count(QStringLiteral("Liberation")), 0u);
}
