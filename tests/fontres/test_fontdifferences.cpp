// The difference table of two fonts: versions, characters as ranges,
// features and axes, metrics, embedding, identical bytes.
#include "fontres/fontdifferences.h"

#include "support/fonttestdata.h"
#include "support/testsupport.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Each row gives two code lists and the codes of the first that the second lacks, folded into
// closed ranges. The comparison runs one way: in "holes", 3 and 10 drop out because both lists
// have them, 11 is ignored because only the second has it, and the remaining 1, 2, 4, 5 split at
// the gap into 1–2 and 4–5.
TEST(FontDifferences, CodesOnlyInOneAsRanges)
{
    const struct
    {
        const char *name;
        QList<char32_t> a, b;
        QList<TCodeRange> only;
        const char *text;
    } rows[] = {
        {"same", {65, 66}, {65, 66}, {}, "none"},
        {"empty other", {65, 66, 67, 70}, {}, {{65, 67}, {70, 70}}, "U+0041\u2013U+0043 (3), U+0046 (1)"},
        {"holes", {1, 2, 3, 4, 5, 10}, {3, 10, 11}, {{1, 2}, {4, 5}}, "U+0001\u2013U+0002 (2), U+0004\u2013U+0005 (2)"},
        {"astral", {0x1F600, 0x1F601}, {0x41}, {{0x1F600, 0x1F601}}, "U+1F600\u2013U+1F601 (2)"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QList<TCodeRange> got = CodesOnlyIn(r.a, r.b);
        EXPECT_EQ(got, r.only);
        // The expected text holds an en dash, which takes several bytes in UTF-8, so a Latin-1
        // conversion would not match.
        EXPECT_EQ(CodeRangesText(got), QString::fromUtf8(r.text));
    }
    // The even codes 0 to 38 never touch, so they make 20 ranges of one code each. With a limit of
    // 3, 17 are left for the closing words.
    QList<TCodeRange> many;
    for (char32_t c = 0; c < 40; c += 2)
        many.append({c, c});
    EXPECT_TRUE(CodeRangesText(many, 3).endsWith(QStringLiteral("17 more ranges")));
}

// The revision decides first, even against a higher version string. When it is equal on both
// sides, the version strings are compared number by number as integers, so 2.37 beats 2.4 because
// 37 > 4. A shorter version is filled up with zeros: 2 counts as 2.0.0 and loses to 2.0.1. If one
// string has no number at all, neither font is newer.
TEST(FontDifferences, NewerByRevisionThenByVersionString)
{
    const auto facts = [](double revision, const char *version) {
        TFontFacts f;
        f.revision = revision;
        f.version = QString::fromLatin1(version);
        return f;
    };
    const struct
    {
        const char *name;
        TFontFacts a, b;
        TNewer newer;
    } rows[] = {
        {"revision decides", facts(2.0, "Version 1.0"), facts(1.5, "Version 9.0"), TNewer::First},
        {"revision, second", facts(1.0, ""), facts(1.25, ""), TNewer::Second},
        {"same revision, version string", facts(1.0, "Version 2.37"), facts(1.0, "Version 2.4"), TNewer::First},
        {"missing parts are 0", facts(-1, "Version 2"), facts(-1, "Version 2.0.1"), TNewer::Second},
        {"equal", facts(1.0, "Version 1.0"), facts(1.0, "1.0; ttfautohint"), TNewer::Neither},
        {"no numbers", facts(-1, "beta"), facts(-1, "Version 1"), TNewer::Neither},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(NewerFont(r.a, r.b), r.newer);
    }
    // Only the first dotted number is taken; the 1.8 of the tool named after it must not leak into
    // the list.
    EXPECT_EQ(VersionNumbers(QStringLiteral("Version 2.37; ttfautohint (v1.8)")), (QList<int>{2, 37}));
}

TEST(FontDifferences, EmbeddingInWords)
{
    // -1 stands for a value that could not be read and must stay distinct from 0, which is a real
    // permission.
    EXPECT_EQ(EmbeddingText(-1), "unknown");
    EXPECT_EQ(EmbeddingText(0), "installable");
    EXPECT_EQ(EmbeddingText(0x2), "restricted");
    EXPECT_EQ(EmbeddingText(0x4), "preview and print");
    // The low bits choose the main wording and the higher bits append a restriction, so the two
    // are combined here.
    EXPECT_EQ(EmbeddingText(0x8 | 0x100), "editable, no subsetting");
    EXPECT_EQ(EmbeddingText(0x4 | 0x200), "preview and print, bitmaps only");
}

// Finds a row by its exact label. The pointer refers into the comparison's own rows, so the
// comparison must outlive it; an unmatched label gives null, and the tests below dereference the
// result directly.
const TFontDifference *rowOf(const TFontComparison &c, const char *what)
{
    for (const TFontDifference &d : c.rows)
        if (d.what == QLatin1String(what))
            return &d;
    return nullptr;
}

// Two versions of one font made with fontTools: another revision, characters
// added and removed, a changed metric, a feature table and an axis less.
TEST(FontDifferences, TwoVersionsOfOneFont)
{
    TestSandbox sandbox;
    const QString older = MakeFontVersion(sandbox, "v1.ttf", "Zelvar Versions", "Version 1.0", 1.0,
                                          {U'Q', U'R', U'S', U'x'}, {}, 0,
                                          "from fontTools.ttLib.tables._f_v_a_r import Axis\n"
                                          "fvar = newTable('fvar')\n"
                                          "axis = Axis()\n"
                                          "axis.axisTag, axis.minValue, axis.defaultValue, axis.maxValue = 'wdth', 50, 100, 100\n"
                                          "axis.axisNameID = font['name'].addName('Width')\n"
                                          "fvar.axes = [axis]\n"
                                          "fvar.instances = []\n"
                                          "font['fvar'] = fvar\n");
    // x is taken out of both versions, so it must not show up as a difference on either side.
    const QString newer = MakeFontVersion(sandbox, "v2.ttf", "Zelvar Versions", "Version 2.0", 2.0, {U'x'},
                                          {0xE000, 0xE001, 0xE002}, 2000, "del font['GPOS']");
    if (older.isEmpty() || newer.isEmpty())
        GTEST_SKIP() << "fontTools or DejaVu Sans is missing";
    const TFontFacts a = ReadFontFacts(older), b = ReadFontFacts(newer);
    ASSERT_TRUE(a.loaded);
    ASSERT_TRUE(b.loaded);
    const TFontComparison c = CompareFonts(a, b);
    EXPECT_FALSE(c.identical);
    EXPECT_EQ(c.newer, TNewer::Second);
    EXPECT_EQ(rowOf(c, "Version")->first, "Version 1.0");
    EXPECT_EQ(rowOf(c, "Version")->second, "Version 2.0");
    EXPECT_EQ(rowOf(c, "Revision")->first, "1.000");
    EXPECT_EQ(rowOf(c, "Revision")->second, "2.000");
    EXPECT_FALSE(rowOf(c, "Glyphs")->differs);
    // Q, R, S are only in the new one; the private-use three only in it too.
    EXPECT_TRUE(c.onlyFirst.isEmpty());
    EXPECT_EQ(c.onlySecond, (QList<TCodeRange>{{U'Q', U'S'}, {0xE000, 0xE002}}));
    EXPECT_EQ(rowOf(c, "Characters only in one")->second, QString::fromUtf8("6: U+0051\u2013U+0053 (3), U+E000\u2013U+E002 (3)"));
    // The difference is checked instead of the totals, which depend on the installed base font.
    // The older file loses four characters; the newer loses one and gains three, so they stand at
    // -4 and +2 from the base, 6 apart.
    EXPECT_EQ(rowOf(c, "Characters")->second.toInt() - rowOf(c, "Characters")->first.toInt(), 6);
    EXPECT_TRUE(c.featuresOnlySecond.isEmpty());
    // Kerning lived in the GPOS table deleted from the newer font. Other features may go with it,
    // so the test asks for this one rather than an exact list.
    EXPECT_TRUE(c.featuresOnlyFirst.contains("kern")) << c.featuresOnlyFirst.join(',').toStdString();
    EXPECT_EQ(c.axesOnlyFirst, QStringList{"wdth"});
    EXPECT_TRUE(c.axesOnlySecond.isEmpty());
    EXPECT_TRUE(rowOf(c, "Ascender (hhea)")->differs);
    EXPECT_EQ(rowOf(c, "Ascender (hhea)")->second, "2000");
    EXPECT_FALSE(rowOf(c, "Descender (hhea)")->differs);
    EXPECT_FALSE(rowOf(c, "Embedding")->differs);
    EXPECT_TRUE(rowOf(c, "Bytes")->differs);
    const QString text = c.DifferencesText();
    EXPECT_TRUE(text.contains("Version: Version 1.0 / Version 2.0")) << text.toStdString();
    // The text lists only rows that differ, and the glyph counts are equal.
    EXPECT_FALSE(text.contains("Glyphs"));

    // A font compared with a copy of itself: identical, nothing differs.
    const QString copy = sandbox.file("copy.ttf");
    ASSERT_TRUE(QFile::copy(newer, copy));
    // The copy has another path, so the result must come from the contents.
    const TFontComparison same = CompareFonts(b, ReadFontFacts(copy));
    EXPECT_TRUE(same.identical);
    EXPECT_EQ(same.newer, TNewer::Neither);
    EXPECT_TRUE(same.DifferencesText().isEmpty()) << same.DifferencesText().toStdString();
}

// Broken files compare without a fault: their facts are unknown.
TEST(FontDifferences, BrokenFontsGiveUnknownRows)
{
    TestSandbox sandbox;
    const QString good = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (good.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is missing";
    const QByteArray bytes = ReadTestFile(good);
    const QString broken = sandbox.write("broken.ttf", "not a font");
    // Unlike the plain text file, this one still begins like a real font, but data further in is
    // gone.
    const QString cut = sandbox.write("cut.ttf", bytes.left(bytes.size() / 3));
    for (const QString &bad : {broken, cut}) {
        const TFontComparison c = CompareFonts(ReadFontFacts(good), ReadFontFacts(bad));
        EXPECT_FALSE(c.identical);
        EXPECT_EQ(rowOf(c, "Glyphs")->second, "unknown");
        EXPECT_EQ(rowOf(c, "Embedding")->second, "unknown");
    }
    EXPECT_FALSE(SameFileBytes(good, sandbox.file("missing.ttf")));

    // A GSUB whose feature list lies past its end, and one whose count
    // runs past it: tags are read only inside the table.
    const auto tableOffset = [&bytes](const char *tag) -> qsizetype {
        const int tables = qFromBigEndian<quint16>(bytes.constData() + 4);
        for (int i = 0; i < tables; ++i)
            if (bytes.mid(12 + 16 * i, 4) == tag)
                return qFromBigEndian<quint32>(bytes.constData() + 12 + 16 * i + 8);
        return -1;
    };
    const qsizetype gsub = tableOffset("GSUB");
    // The patches below write relative to this offset, so the test must stop here if the table was
    // not found.
    ASSERT_GT(gsub, 0);
    const TFontFacts whole = ReadFontFacts(good);
    // Bytes 6 and 7 of the table hold the offset of its feature list. 0xFFF0 leads beyond the
    // table, while 0 points back at the table's own header.
    for (const quint16 listOffset : {quint16(0xFFF0), quint16(0)}) {
        QByteArray patched = bytes;
        qToBigEndian<quint16>(listOffset, patched.data() + gsub + 6);
        const TFontFacts facts = ReadFontFacts(sandbox.write("gsub.ttf", patched));
        EXPECT_TRUE(facts.loaded);
        // A damaged list may lose tags but must not add any, hence an upper bound instead of an
        // exact count.
        EXPECT_LE(facts.featureTags.size(), whole.featureTags.size());
    }
    QByteArray hugeCount = bytes;
    const quint16 list = qFromBigEndian<quint16>(bytes.constData() + gsub + 6);
    // The feature list opens with its 16-bit count. At 6 bytes a record, 65535 entries would claim
    // 393210 bytes.
    qToBigEndian<quint16>(0xFFFF, hugeCount.data() + gsub + list);
    const TFontFacts facts = ReadFontFacts(sandbox.write("count.ttf", hugeCount));
    EXPECT_TRUE(facts.loaded);
}

} // namespace
