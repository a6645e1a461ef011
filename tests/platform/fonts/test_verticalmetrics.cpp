// The vertical metrics read from the bytes of hhea, OS/2 and head: short
// tables count as missing, signed and unsigned fields keep their sign, and
// the facts of a real file come out as its tables say.
#include "platform/fonts/verticalmetrics.h"

#include "platform/fonts/fontfacade.h"
#include "support/testsupport.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A table of the given length, zero but for 16-bit fields at their offsets.
QByteArray Table(int length, std::initializer_list<std::pair<int, int>> fields = {})
{
    QByteArray b(length, '\0');
    for (const auto &[at, value] : fields)
        if (at + 2 <= length)
            qToBigEndian<quint16>(quint16(value), b.data() + at);
    return b;
}

QByteArray Hhea(int length) { return Table(length, {{4, 800}, {6, -200}, {8, 90}}); }
QByteArray Os2(int length, int version)
{
    return Table(length, {{0, version}, {68, 780}, {70, -220}, {72, 70}, {74, 900}, {76, 0xFFFF}, {86, 500}, {88, 700}});
}
QByteArray Head(int length, int yMax) { return Table(length, {{38, -250}, {42, yMax}}); }

TEST(VerticalMetrics, TablesShortOrMissingCountAsUnknown)
{
    const struct
    {
        const char *what;
        QByteArray hhea, os2, head;
        bool hhea_, os2_, xHeight, bounds;
    } cases[] = {
        {"none", {}, {}, {}, false, false, false, false},
        {"all whole", Hhea(36), Os2(96, 2), Head(54, 950), true, true, true, true},
        {"hhea one byte short", Hhea(35), Os2(96, 2), Head(54, 950), false, true, true, true},
        {"OS/2 one byte short of version 0", Hhea(36), Os2(77, 0), Head(54, 950), true, false, false, true},
        {"OS/2 version 0", Hhea(36), Os2(78, 0), Head(54, 950), true, true, false, true},
        {"OS/2 version 1 long enough for x-height", Hhea(36), Os2(96, 1), Head(54, 950), true, true, false, true},
        {"OS/2 version 2 cut before cap height", Hhea(36), Os2(89, 2), Head(54, 950), true, true, false, true},
        {"head one byte short", Hhea(36), Os2(96, 2), Head(53, 950), true, true, true, false},
    };
    for (const auto &c : cases) {
        const TVerticalMetrics m = ReadVerticalMetrics(1000, c.hhea, c.os2, c.head);
        EXPECT_EQ(m.unitsPerEm, 1000) << c.what;
        EXPECT_EQ(m.hheaKnown, c.hhea_) << c.what;
        EXPECT_EQ(m.os2Known, c.os2_) << c.what;
        EXPECT_EQ(m.xHeightKnown, c.xHeight) << c.what;
        EXPECT_EQ(m.boundsKnown, c.bounds) << c.what;
        if (!c.hhea_)
            EXPECT_EQ(m.hheaAscender, 0) << c.what;
        if (!c.os2_)
            EXPECT_EQ(m.winAscent, 0) << c.what;
    }
}

TEST(VerticalMetrics, FieldsKeepTheirSign)
{
    const TVerticalMetrics m = ReadVerticalMetrics(2048, Hhea(36), Os2(96, 2), Head(54, 950));
    EXPECT_EQ(std::tuple(m.hheaAscender, m.hheaDescender, m.hheaLineGap), std::tuple(800, -200, 90));
    EXPECT_EQ(std::tuple(m.typoAscender, m.typoDescender, m.typoLineGap), std::tuple(780, -220, 70));
    // usWinDescent is unsigned: 0xFFFF is 65535, not -1.
    EXPECT_EQ(std::tuple(m.winAscent, m.winDescent), std::tuple(900, 65535));
    EXPECT_EQ(std::tuple(m.xHeight, m.capHeight, m.yMin, m.yMax), std::tuple(500, 700, -250, 950));
}

TEST(VerticalMetrics, ClippingRiskWhenBoundsPassTheWinMetrics)
{
    const QByteArray os2 = Table(78, {{74, 900}, {76, 300}});
    EXPECT_FALSE(ReadVerticalMetrics(1000, {}, os2, Head(54, 900)).ClippingRisk());
    EXPECT_TRUE(ReadVerticalMetrics(1000, {}, os2, Head(54, 901)).ClippingRisk());
    EXPECT_TRUE(ReadVerticalMetrics(1000, {}, os2, Table(54, {{38, -301}})).ClippingRisk());
    // Without both tables nothing can be said.
    EXPECT_FALSE(ReadVerticalMetrics(1000, {}, {}, Head(54, 5000)).ClippingRisk());
}

// A known answer from an installed font, through the file facts.
TEST(VerticalMetrics, FactsOfDejaVuSans)
{
    const QString file = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not on this machine (scripts/setup-deps installs it)";
    const TVerticalMetrics m = ReadFontFacts(file).metrics;
    EXPECT_EQ(m.unitsPerEm, 2048);
    EXPECT_TRUE(m.hheaKnown && m.os2Known && m.boundsKnown);
    EXPECT_EQ(std::tuple(m.hheaAscender, m.hheaDescender), std::tuple(1901, -483));
    EXPECT_EQ(std::tuple(m.winAscent, m.winDescent), std::tuple(1901, 483));
}

} // namespace
