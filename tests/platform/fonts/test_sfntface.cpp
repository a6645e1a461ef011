// One face of a font file taken out under a family of its own: what FreeType
// and fontconfig make of the bytes written.
#include "platform/fonts/sfntface.h"

#include "platform/fonts/fontfacade.h"
#include "support/fonttestdata.h"
#include "support/testsupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

class SfntFace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dejavu = ReadTestFile(SystemFontFile(QStringLiteral("DejaVuSans-Bold.ttf")));
        if (dejavu.isEmpty())
            GTEST_SKIP() << "DejaVu Sans Bold is not on this machine (scripts/setup-deps installs it)";
    }

    // The facts of bytes written to a file.
    TFontFacts factsOf(const QByteArray &bytes, const QString &name = QStringLiteral("face.ttf"))
    {
        return ReadFontFacts(sandbox.write(name, bytes));
    }

    TestSandbox sandbox;
    QByteArray dejavu;
};

// The family names are ours; style, PostScript name and glyphs stay the file's.
TEST_F(SfntFace, FamilyReplacedEverythingElseKept)
{
    const QByteArray face = SfntFaceUnderFamily(dejavu, 0, QStringLiteral("Zelvar Private 1"));
    ASSERT_FALSE(face.isEmpty());
    const QString path = sandbox.write(QStringLiteral("face.ttf"), face);
    const TFontFileFacts names = ReadFontFileFacts(path);
    ASSERT_TRUE(names.valid);
    EXPECT_EQ(names.families, QStringList{"Zelvar Private 1"});
    EXPECT_EQ(names.style, "Bold");
    const TFontFacts original = factsOf(dejavu, QStringLiteral("original.ttf"));
    const TFontFacts facts = ReadFontFacts(path);
    EXPECT_EQ(facts.postScriptName, "DejaVuSans-Bold");
    EXPECT_EQ(facts.fullName, "Zelvar Private 1 Bold");
    EXPECT_EQ(facts.glyphCount, original.glyphCount);
    EXPECT_EQ(facts.coverage, original.coverage);
    EXPECT_EQ(facts.copyright, original.copyright);
    EXPECT_EQ(facts.fsType, original.fsType);
}

// A font without a PostScript name gets one from its own family and style,
// so that a document embedding it names that font, never the private family.
TEST_F(SfntFace, MissingPostScriptNameIsMadeFromTheFontsOwnNames)
{
    const QByteArray unnamed = WithNameRecords(dejavu, {WindowsName(1, QStringLiteral("Zelvar No PS")),
                                                        WindowsName(2, QStringLiteral("Bold Italic"))});
    const TFontFacts facts = factsOf(SfntFaceUnderFamily(unnamed, 0, QStringLiteral("Zelvar Private 2")));
    EXPECT_EQ(facts.postScriptName, "ZelvarNoPS-BoldItalic");
    EXPECT_EQ(facts.style, "Bold Italic");
}

// Bytes that hold no such face give nothing.
TEST_F(SfntFace, BrokenBytesAndMissingFacesGiveNothing)
{
    QByteArray outside = dejavu;
    // The first table record's length made to run past the end of the file.
    outside[12 + 12] = char(0x7F);
    const struct { const char *name; QByteArray bytes; int face; } rows[] = {
        {"empty", QByteArray(), 0},
        {"text", QByteArray("plain text, not a font at all"), 0},
        {"cut in the directory", dejavu.left(40), 0},
        {"table outside the file", outside, 0},
        {"second face of a single font", dejavu, 1},
        {"negative face", dejavu, -1},
        {"collection without its offsets", QByteArray("ttcf\0\1\0\0\0\0\0\5", 12), 0},
    };
    for (const auto &row : rows)
        EXPECT_TRUE(SfntFaceUnderFamily(row.bytes, row.face, QStringLiteral("X")).isEmpty()) << row.name;
}

// A name table too big for its offsets keeps our names and as many others as fit.
TEST_F(SfntFace, OversizedNameTableKeepsTheFamily)
{
    QList<TNameRecord> records{WindowsName(1, QStringLiteral("Zelvar Big")), WindowsName(2, QStringLiteral("Bold"))};
    for (quint16 id = 256; id < 256 + 40; ++id)
        records.append(WindowsName(id, QString(2000, QLatin1Char('n'))));
    const QByteArray face = SfntFaceUnderFamily(WithNameRecords(dejavu, records), 0, QStringLiteral("Zelvar Private 3"));
    ASSERT_FALSE(face.isEmpty());
    const TFontFileFacts names = ReadFontFileFacts(sandbox.write(QStringLiteral("big.ttf"), face));
    EXPECT_EQ(names.families, QStringList{"Zelvar Private 3"});
    EXPECT_EQ(names.style, "Bold");
}

// Of a collection, the face asked for, alone.
TEST_F(SfntFace, CollectionFaceTakenOutAlone)
{
    const QString python = PythonWithFontTools();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-fonttools is not installed";
    const QString one = sandbox.write(QStringLiteral("one.ttf"), WithFamilyName(dejavu, QStringLiteral("Zelvar Coll One")));
    const QString two = sandbox.write(QStringLiteral("two.ttf"), WithFamilyName(dejavu, QStringLiteral("Zelvar Coll Two")));
    const QString ttc = sandbox.file(QStringLiteral("pair.ttc"));
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont, TTCollection\n"
                                    "c = TTCollection()\nc.fonts = [TTFont(f) for f in sys.argv[2:]]\nc.save(sys.argv[1])\n"),
                     ttc, one, two});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    const QByteArray collection = ReadTestFile(ttc);
    for (const int face : {0, 1}) {
        SCOPED_TRACE(face);
        const QByteArray single = SfntFaceUnderFamily(collection, face, QStringLiteral("Zelvar Private C"));
        ASSERT_FALSE(single.isEmpty());
        EXPECT_FALSE(single.startsWith("ttcf"));
        const QString path = sandbox.write(QStringLiteral("face%1.ttf").arg(face), single);
        EXPECT_EQ(FontFileFaces(path).size(), 1);
        EXPECT_EQ(ReadFontFileFacts(path).families, QStringList{"Zelvar Private C"});
    }
    EXPECT_TRUE(SfntFaceUnderFamily(collection, 2, QStringLiteral("X")).isEmpty());
}

// Why a file is no font, in the user's words.
TEST_F(SfntFace, ProblemsOfFilesThatAreNoFonts)
{
    const struct { const char *name; QString path; QString problem; int face; } rows[] = {
        {"a font", sandbox.write(QStringLiteral("ok.ttf"), dejavu), QString(), 0},
        {"empty", sandbox.write(QStringLiteral("empty.ttf"), QByteArray()), QStringLiteral("the file is empty"), 0},
        {"text", sandbox.write(QStringLiteral("text.ttf"), "just some text"),
         QStringLiteral("it is no font file the font system knows"), 0},
        {"cut short", sandbox.write(QStringLiteral("cut.ttf"), dejavu.left(dejavu.size() / 2)),
         QStringLiteral("it is cut short: a part of it lies beyond the end of the file"), 0},
        {"a face it lacks", sandbox.file(QStringLiteral("ok.ttf")), QStringLiteral("it has no face 2"), 1},
        {"a folder", sandbox.path(), QStringLiteral("it is no regular file"), 0},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FontFileProblem(row.path, row.face), row.problem) << row.name;
    EXPECT_TRUE(FontFileProblem(sandbox.file(QStringLiteral("missing.ttf"))).startsWith("it cannot be found"));
}

} // namespace
