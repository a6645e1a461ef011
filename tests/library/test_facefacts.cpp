// The facts of one face read from its bytes: on the small fonts
// make_library_fonts.py makes, on damaged and foreign bytes, and on Debian's
// installed fonts whose facts are known.
#include "library/facefacts.h"
#include "library/languagecoverage.h"

#include "support/fonttestdata.h"
#include "support/libraryfonts.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

// Gives font bytes to ReadFaceFacts and compares the facts that come back with known ones. The
// bytes are read from a fixture or an installed font, or written out in the test, and some are
// altered first by WithDamagedTable or WithNameRecords. A file that cannot be opened gives empty
// bytes here, which the tests take as a missing font: they skip, or leave out that row. The field
// problem is checked before the others, because a face with a problem keeps its default facts. The
// remaining tests cover the helpers around the reader: the search in character runs, the verdict
// on a language and the count of faces.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a fixture font; skips the test when fontTools is missing.
#define FIXTURE_BYTES(var, name)                                                                            \
    const QString var##Path = LibraryFont(QString::fromUtf8(name));                                         \
    if (var##Path.isEmpty())                                                                                \
        GTEST_SKIP() << "the fixture fonts need python3 with fontTools";                                   \
    const QByteArray var = ReadBytes(var##Path);                                                            \
    ASSERT_FALSE(var.isEmpty()) << name

// The bytes of an installed font; skips the test when it is not installed.
#define SYSTEM_BYTES(var, path)                                                                             \
    const QByteArray var = ReadBytes(QStringLiteral(path));                                                 \
    if (var.isEmpty())                                                                                      \
        GTEST_SKIP() << path << " is not installed"

// Works on a copy, so a list can be compared with its own sorted form to prove that it came back
// in order.
QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Both ends of a range belong to it: {0x150, 0x151} gives two characters, {0xC1, 0xC1} gives one.
QList<char32_t> Expand(const QList<TCharRange> &ranges)
{
    QList<char32_t> chars;
    for (const TCharRange &r : ranges)
        for (char32_t c = r.first; c <= r.last; ++c)
            chars.append(c);
    return chars;
}

// Facts left as a default TFaceFacts has them: what a face with a problem gives.
void ExpectNothingRead(const TFaceFacts &f)
{
    EXPECT_TRUE(f.names.isEmpty());
    EXPECT_TRUE(f.family.isEmpty() && f.style.isEmpty() && f.version.isEmpty());
    EXPECT_EQ(f.outline, TOutlineKind::Unknown);
    EXPECT_TRUE(f.axes.isEmpty() && f.instances.isEmpty() && !f.variable);
    EXPECT_TRUE(f.scripts.isEmpty() && f.languageSystems.isEmpty() && f.features.isEmpty());
    EXPECT_TRUE(f.characters.isEmpty());
    EXPECT_TRUE(f.languages.isEmpty() && f.nearLanguages.isEmpty());
    EXPECT_EQ(f.glyphCount, 0);
    // The default is -1 because 0 is a real fsType, the one most fixture fonts have.
    EXPECT_EQ(f.fsType, -1);
    EXPECT_EQ(f.revision, -1);
}

// Whether ranges are sorted, each non-empty, and apart from the next (a run
// that touches the next would have been merged with it).
bool WellFormed(const QList<TCharRange> &ranges)
{
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        if (ranges[i].first > ranges[i].last)
            return false;
        // After {0x20, 0x7E} a range starting at 0x7F fails, since 0x7F <= 0x7E + 1, while one
        // starting at 0x80 passes. The same test catches overlapping and unsorted ranges.
        if (i > 0 && ranges[i].first <= ranges[i - 1].last + 1)
            return false;
    }
    return true;
}

// The font with table `tag`'s bytes overwritten: a version 1.0, then 0xFF
// (offsets and counts far beyond the table). Empty when there is no such table.
QByteArray WithDamagedTable(QByteArray font, const char *tag)
{
    // The casts to quint8 matter where char is signed: without them a byte such as 0xFF would
    // become -1 and spoil the bits joined to it.
    const auto u16 = [&font](int at) { return (quint8(font[at]) << 8) | quint8(font[at + 1]); };
    const auto u32 = [&u16](int at) { return quint32(u16(at)) << 16 | quint32(u16(at + 2)); };
    // An sfnt file holds its table count at byte 4 and its 16-byte table records from byte 12, so
    // the third record starts at 12 + 2 * 16 = 44. Nothing here is checked against the size of the
    // font, so only a whole single font may be passed, not a collection or a cut file.
    for (int i = 0, tables = u16(4); i < tables; ++i) {
        const int record = 12 + i * 16;
        if (font.mid(record, 4) != QByteArray(tag))
            continue;
        // Within a record the tag takes bytes 0 to 3 and the checksum 4 to 7, followed by the
        // table's offset and length. The checksum is left as it was, so the tests also rely on a
        // reader that does not refuse a face over it.
        const int offset = int(u32(record + 8)), length = int(u32(record + 12));
        // The first four bytes stay a plausible version, so that a reader which looks at the
        // version goes on to the impossible counts and offsets behind it. The font was passed by
        // value, so the caller's fixture stays whole for the next row.
        for (int j = 0; j < length; ++j)
            font[offset + j] = j < 4 ? "\0\1\0\0"[j] : '\xff';
        return font;
    }
    return {};
}

} // namespace

// The facts a list and the search filters show, font by font.
TEST(FaceFacts, FixtureFontsTellTheirFacts)
{
    // One row holds one face: the same collection file appears twice, with face 0 and face 1
    // giving different styles and weights.
    struct TCase
    {
        const char *file;
        int face;
        const char *family, *style;
        int weight, width, slant;
        TOutlineKind outline;
        bool variable, monospaced, colour;
        int fsType;
    };
    const TCase cases[] = {
        {"names.ttf", 0, "Library Names", "Bold Italic", 700, 5, 1, TOutlineKind::TrueType, false, false, false, 0},
        {"hungarian.ttf", 0, "Library Hungarian", "Regular", 400, 5, 0, TOutlineKind::TrueType, false, false, false, 0},
        {"cff.otf", 0, "Library CFF", "Light", 300, 3, 0, TOutlineKind::Cff, false, false, false, 0},
        {"variable.ttf", 0, "Library Variable", "Regular", 400, 5, 0, TOutlineKind::TrueType, true, false, false, 0},
        {"layout.ttf", 0, "Library Layout", "Regular", 400, 5, 0, TOutlineKind::TrueType, false, false, false, 0},
        {"mono.ttf", 0, "Library Mono", "Regular", 400, 5, 0, TOutlineKind::TrueType, false, true, false, 0},
        {"mono-unflagged.ttf", 0, "Library Mono Unflagged", "Regular", 400, 5, 0, TOutlineKind::TrueType, false, true,
         false, 0},
        {"colour.ttf", 0, "Library Colour", "Regular", 400, 5, 0, TOutlineKind::TrueType, false, false, true, 0},
        {"fstype8.ttf", 0, "Library Embedding", "Regular", 400, 5, 0, TOutlineKind::TrueType, false, false, false, 8},
        {"bitmap.ttf", 0, "Library Bitmap", "Regular", 400, 5, 0, TOutlineKind::Bitmap, false, false, false, 0},
        {"collection.ttc", 0, "Library Pair", "Regular", 400, 5, 0, TOutlineKind::TrueType, false, false, false, 0},
        {"collection.ttc", 1, "Library Pair", "Bold", 700, 5, 0, TOutlineKind::TrueType, false, false, false, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " face " + std::to_string(c.face));
        // GTEST_SKIP returns from the whole test, so a missing fixture ends the loop here and not
        // just its own row.
        FIXTURE_BYTES(bytes, c.file);
        const TFaceFacts f = ReadFaceFacts(bytes, c.face);
        // With a problem set, the other fields hold only defaults, so the test stops here instead
        // of reporting a mismatch for each of them.
        ASSERT_EQ(f.problem, QString());
        EXPECT_EQ(f.faceIndex, c.face);
        EXPECT_EQ(f.family, QString::fromUtf8(c.family));
        EXPECT_EQ(f.style, QString::fromUtf8(c.style));
        EXPECT_EQ(f.weight, c.weight);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.slant, c.slant);
        EXPECT_EQ(f.outline, c.outline);
        EXPECT_EQ(f.variable, c.variable);
        EXPECT_EQ(f.monospaced, c.monospaced);
        EXPECT_EQ(f.colour, c.colour);
        EXPECT_EQ(f.fsType, c.fsType);
        // Glyph 0 is the one shown for missing characters, so a count above 1 means the font has
        // at least one glyph besides it.
        EXPECT_GT(f.glyphCount, 1);
        EXPECT_TRUE(WellFormed(f.characters));
    }
}

// Bytes that are no readable face give a reason in plain words and no facts.
TEST(FaceFacts, UnreadableBytesGiveAProblemAndNoFacts)
{
    FIXTURE_BYTES(names, "names.ttf");
    FIXTURE_BYTES(collection, "collection.ttc");
    FIXTURE_BYTES(truncated, "truncated.ttf");
    FIXTURE_BYTES(text, "not-a-font.ttf");
    // An sfnt header that claims more tables than the bytes hold, and one
    // with no tables at all.
    const QByteArray shortDirectory = QByteArray::fromHex("00010000000a00800003002000");
    // The 12 bytes of the header are all there and its table count is 0, so this is not a file cut
    // short: the problem named is the missing maxp table. The array before it claims 10 tables,
    // which would need 12 + 10 * 16 = 172 bytes, and holds 13.
    const QByteArray noTables = QByteArray::fromHex("000100000000000000000000");
    struct TCase
    {
        const char *what;
        QByteArray bytes;
        int face;
        const char *problem;
    };
    // Arrays with zero bytes inside are given their length, since QByteArray would otherwise end
    // them at the first zero. "OTT" is too short even for the four-byte tag and so counts as no
    // font, while "OTTO" with two more bytes is a font cut short. The first 14 bytes of the
    // collection are its 12-byte header and half of the first face offset.
    const TCase cases[] = {
        {"empty", QByteArray(), 0, "the file is empty"},
        {"text", text, 0, "not a font file"},
        {"three bytes", QByteArray("OTT"), 0, "not a font file"},
        {"web font", QByteArray("wOFF\0\1\0\0", 8) + QByteArray(40, '\0'), 0, "web font"},
        {"truncated", truncated, 0, "cut short"},
        {"short header", QByteArray("OTTO\0\1", 6), 0, "cut short"},
        {"short directory", shortDirectory, 0, "cut short"},
        {"collection header only", collection.left(14), 0, "cut short"},
        {"no tables", noTables, 0, "(maxp)"},
        {"second face of a single font", names, 1, "no face 1"},
        {"negative face", names, -1, "no face -1"},
        {"third face of two", collection, 2, "no face 2"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const TFaceFacts f = ReadFaceFacts(c.bytes, c.face);
        // Only the telling part of each reason is compared, so the rest of the sentence can be
        // reworded without touching the rows.
        EXPECT_TRUE(f.problem.contains(QString::fromUtf8(c.problem))) << f.problem.toStdString();
        // The index asked for comes back even when there is no such face, so -1 and 2 are expected
        // here as they were passed.
        EXPECT_EQ(f.faceIndex, c.face);
        ExpectNothingRead(f);
    }
}

// A damaged table costs the facts it holds and no others.
TEST(FaceFacts, DamagedTablesCostOnlyTheirFacts)
{
    FIXTURE_BYTES(layout, "layout.ttf");
    FIXTURE_BYTES(variable, "variable.ttf");
    struct TCase
    {
        const char *tag;
        QByteArray font;
        // Each check looks at two sides: the facts of the damaged table and at least one fact that
        // must have survived from another table.
        std::function<void(const TFaceFacts &)> check;
    };
    // With GSUB damaged only kern is left of the four features, so liga, locl and smcp are what
    // that table gives in this font. With OS/2 damaged a weight of 400 and a width of 5 are still
    // expected, where the overwritten bytes read as numbers would give 65535. The fvar row needs
    // the variable font, whose axes and instances are then lost while its names stay.
    const QList<TCase> cases = {
        {"name", layout,
         [](const TFaceFacts &f) {
             EXPECT_TRUE(f.names.isEmpty() && f.family.isEmpty());
             EXPECT_EQ(f.features, QStringList({"kern", "liga", "locl", "smcp"}));
         }},
        {"GSUB", layout,
         [](const TFaceFacts &f) {
             EXPECT_EQ(f.features, QStringList({"kern"}));
             EXPECT_EQ(f.family, QStringLiteral("Library Layout"));
         }},
        {"cmap", layout,
         [](const TFaceFacts &f) {
             EXPECT_TRUE(f.characters.isEmpty() && f.languages.isEmpty());
             EXPECT_EQ(f.scripts, QStringList({"DFLT", "cyrl", "latn"}));
         }},
        {"OS/2", layout,
         [](const TFaceFacts &f) {
             EXPECT_EQ(f.weight, 400);
             EXPECT_EQ(f.width, 5);
             EXPECT_EQ(f.family, QStringLiteral("Library Layout"));
         }},
        {"fvar", variable,
         [](const TFaceFacts &f) {
             EXPECT_FALSE(f.variable);
             EXPECT_TRUE(f.axes.isEmpty() && f.instances.isEmpty());
             EXPECT_EQ(f.family, QStringLiteral("Library Variable"));
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.tag);
        const QByteArray damaged = WithDamagedTable(c.font, c.tag);
        // Empty bytes mean the fixture has no table of that tag. Without this stop the row would
        // test an empty file instead of a damaged table.
        ASSERT_FALSE(damaged.isEmpty());
        const TFaceFacts f = ReadFaceFacts(damaged, 0);
        // One bad table must not make the whole face unreadable, so no problem may be reported.
        ASSERT_EQ(f.problem, QString());
        EXPECT_TRUE(WellFormed(f.characters));
        c.check(f);
    }
}

// Every decodable record with its language; the one in an encoding no reader
// decodes is left out.
TEST(FaceFacts, NamesInEveryLanguage)
{
    FIXTURE_BYTES(bytes, "names.ttf");
    const TFaceFacts f = ReadFaceFacts(bytes, 0);
    // A row gives the name id, the platform, the language number, the language tag and the text.
    // The rows are ordered by platform, then language number, then name id, and the comparison
    // holds the reader to that order. Language numbers from 0x8000 up are not fixed Windows
    // languages but point to tags stored in the name table itself, which is how 0x8000 becomes
    // de-CH here.
    const QList<TFaceName> expected = {
        {1, 1, 0, QStringLiteral("en"), QStringLiteral("Library Names Mac")},
        {3, 1, 0, QStringLiteral("en"), QStringLiteral("Crème brûlée")},
        {16, 3, 0x407, QStringLiteral("de"), QStringLiteral("Bibliotheksnamen")},
        {17, 3, 0x407, QStringLiteral("de"), QStringLiteral("Fett Kursiv")},
        {1, 3, 0x409, QStringLiteral("en"), QStringLiteral("Library Names Bold")},
        {2, 3, 0x409, QStringLiteral("en"), QStringLiteral("Italic")},
        {4, 3, 0x409, QStringLiteral("en"), QStringLiteral("Library Names Bold Italic")},
        {5, 3, 0x409, QStringLiteral("en"), QStringLiteral("Version 2.500")},
        {6, 3, 0x409, QStringLiteral("en"), QStringLiteral("LibraryNames-BoldItalic")},
        {16, 3, 0x409, QStringLiteral("en"), QStringLiteral("Library Names")},
        {17, 3, 0x409, QStringLiteral("en"), QStringLiteral("Bold Italic")},
        {16, 3, 0x40E, QStringLiteral("hu"), QStringLiteral("Könyvtárnevek")},
        {17, 3, 0x40E, QStringLiteral("hu"), QStringLiteral("Félkövér dőlt")},
        {16, 3, 0x8000, QStringLiteral("de-CH"), QStringLiteral("Bibliotheksnamen Schweiz")},
    };
    EXPECT_EQ(f.names, expected);
    // The full name is the text of id 4 and the PostScript name that of id 6, both from the US
    // English records.
    EXPECT_EQ(f.fullName, QStringLiteral("Library Names Bold Italic"));
    EXPECT_EQ(f.postScriptName, QStringLiteral("LibraryNames-BoldItalic"));
    EXPECT_EQ(f.version, QStringLiteral("Version 2.500"));
    EXPECT_DOUBLE_EQ(f.revision, 2.5);
}

// Which record gives the family and style a list shows: typographic names
// before the others, US English first, then Mac English, then the first.
TEST(FaceFacts, FamilyAndStyleChoice)
{
    FIXTURE_BYTES(font, "hungarian.ttf");
    // WindowsName makes a record with a language of its own, which is replaced here so that a row
    // can choose it: 0x409 is US English, 0x407 German and 0x40E Hungarian.
    const auto windows = [](quint16 language, quint16 id, const QString &text) {
        TNameRecord r = WindowsName(id, text);
        r.language = language;
        return r;
    };
    struct TCase
    {
        const char *what;
        QList<TNameRecord> records;
        const char *family, *style;
    };
    // Family and style are chosen separately: with ids 1, 2 and 16 but no 17, the family comes
    // from 16 and the style falls back to 2. In the US English row the German records stand first,
    // so a reader that simply took the first record would answer "Schlicht" and fail.
    const QList<TCase> cases = {
        {"legacy names only",
         {windows(0x409, 1, "Plain"), windows(0x409, 2, "Bold")}, "Plain", "Bold"},
        {"typographic names first",
         {windows(0x409, 1, "Plain Light"), windows(0x409, 2, "Regular"), windows(0x409, 16, "Plain"),
          windows(0x409, 17, "Light")},
         "Plain", "Light"},
        {"a typographic family without a typographic style",
         {windows(0x409, 1, "Plain Light"), windows(0x409, 2, "Italic"), windows(0x409, 16, "Plain")}, "Plain",
         "Italic"},
        {"US English before other languages",
         {windows(0x407, 1, "Schlicht"), windows(0x407, 2, "Fett"), windows(0x409, 1, "Plain"),
          windows(0x409, 2, "Bold"), windows(0x40E, 1, "Egyszerű")},
         "Plain", "Bold"},
        {"Mac English when there is no US English",
         {MacRomanName(1, "Plain Mac"), MacRomanName(2, "Bold"), windows(0x407, 1, "Schlicht"),
          windows(0x407, 2, "Fett")},
         "Plain Mac", "Bold"},
        {"the first record when there is no English",
         {windows(0x407, 1, "Schlicht"), windows(0x407, 2, "Fett"), windows(0x40E, 1, "Egyszerű"),
          windows(0x40E, 2, "Félkövér")},
         "Schlicht", "Fett"},
        {"no names", {}, "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from the same font and replaces only its name records, so a different
        // answer can come from nothing else.
        const QByteArray bytes = WithNameRecords(font, c.records);
        ASSERT_FALSE(bytes.isEmpty());
        const TFaceFacts f = ReadFaceFacts(bytes, 0);
        // This holds for the row without records too: a face with no names is readable and just
        // has an empty family and style.
        ASSERT_EQ(f.problem, QString());
        EXPECT_EQ(f.family, QString::fromUtf8(c.family));
        EXPECT_EQ(f.style, QString::fromUtf8(c.style));
    }
}

TEST(FaceFacts, AxesAndNamedInstances)
{
    FIXTURE_BYTES(bytes, "variable.ttf");
    const TFaceFacts f = ReadFaceFacts(bytes, 0);
    // After the tag come the lowest, the default and the highest value, so wght runs from 100 to
    // 900 and rests at 400.
    const QList<TFaceAxis> axes = {{QStringLiteral("wght"), 100, 400, 900}, {QStringLiteral("wdth"), 75, 100, 125}};
    // The coordinates follow the order of the axes and carry no tags of their own: {700, 75} means
    // wght 700 and wdth 75. Reordering the axes without the coordinates would silently change each
    // instance.
    const QList<TFaceInstance> instances = {{QStringLiteral("Thin"), {100, 100}},
                                            {QStringLiteral("Bold"), {700, 100}},
                                            {QStringLiteral("Condensed Bold"), {700, 75}}};
    EXPECT_TRUE(f.variable);
    EXPECT_EQ(f.axes, axes);
    EXPECT_EQ(f.instances, instances);
}

TEST(FaceFacts, ScriptsLanguageSystemsAndFeatures)
{
    FIXTURE_BYTES(bytes, "layout.ttf");
    const TFaceFacts f = ReadFaceFacts(bytes, 0);
    EXPECT_EQ(f.scripts, QStringList({"DFLT", "cyrl", "latn"}));
    // Each entry is a script and a language system joined by a slash, with dflt for the script's
    // default. Capitals sort before small letters, so cyrl/SRB precedes cyrl/dflt. The tag SRB is
    // expected without the space that pads it to four characters in the font.
    EXPECT_EQ(f.languageSystems, QStringList({"DFLT/dflt", "cyrl/SRB", "cyrl/dflt", "latn/TRK", "latn/dflt"}));
    EXPECT_EQ(f.features, QStringList({"kern", "liga", "locl", "smcp"}));
}

// The characters as merged runs, and the search for one in them.
TEST(FaceFacts, CharactersAsRuns)
{
    FIXTURE_BYTES(bytes, "hungarian.ttf");
    const TFaceFacts f = ReadFaceFacts(bytes, 0);
    // Neighbouring characters are joined and the ends are included: 0x150 and 0x151 make one run,
    // while 0xC1 stays alone because the font has neither 0xC0 nor 0xC2.
    const QList<TCharRange> expected = {
        {0x20, 0x7E}, {0xC1, 0xC1}, {0xC9, 0xC9}, {0xCD, 0xCD}, {0xD3, 0xD3}, {0xD6, 0xD6}, {0xDA, 0xDA},
        {0xDC, 0xDC}, {0xE1, 0xE1}, {0xE9, 0xE9}, {0xED, 0xED}, {0xF3, 0xF3}, {0xF6, 0xF6}, {0xFA, 0xFA},
        {0xFC, 0xFC}, {0x150, 0x151}, {0x170, 0x171}};
    EXPECT_EQ(f.characters, expected);

    // The codes lie on and just outside the ends of runs, where a search is easily off by one:
    // 0x1F and 0x20, 0x7E and 0x7F, 0x151 and 0x152. 0 lies before the first run, and 0x10FFFF,
    // the last code of Unicode, after the last.
    const struct
    {
        char32_t code;
        bool contained;
    } lookups[] = {{0x1F, false}, {0x20, true}, {0x41, true}, {0x7E, true}, {0x7F, false}, {0xC0, false},
                   {0xC1, true},  {0xC2, false}, {0x150, true}, {0x151, true}, {0x152, false}, {0x171, true},
                   {0x172, false}, {0x10FFFF, false}, {0, false}};
    for (const auto &l : lookups)
        EXPECT_EQ(RangesContain(f.characters, l.code), l.contained) << std::hex << quint32(l.code);
    EXPECT_FALSE(RangesContain({}, 0x41));
}

// Covered and near-missed orthographies, and the same verdicts as the
// inspector's language coverage gives for the same characters.
TEST(FaceFacts, LanguagesAgreeWithLanguageCoverage)
{
    // The languages expected below come from these orthographies, so without them there would be
    // nothing to compare.
    const QList<TOrthography> orthographies = FontconfigOrthographies();
    if (orthographies.isEmpty())
        GTEST_SKIP() << "fontconfig knows no orthographies";
    struct TCase
    {
        QString path;
        QStringList covered, notCovered, near, notNear;
    };
    // A language is either covered or nearly covered, not both: hu is covered in the first font
    // and so not a near miss, and the other way round in the second. The layout font misses too
    // much of hu to be in either list.
    const QList<TCase> cases = {
        {LibraryFont(QStringLiteral("hungarian.ttf")), {"hu"}, {"ru"}, {}, {"hu"}},
        {LibraryFont(QStringLiteral("hungarian-near.ttf")), {}, {"hu"}, {"hu"}, {}},
        {LibraryFont(QStringLiteral("layout.ttf")), {}, {"hu", "ru"}, {}, {"hu"}},
        {QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), {"hu", "ru", "de", "el", "vi"}, {"ja"}, {}, {}},
        {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"), {"ar", "fa"}, {"hu"}, {}, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray bytes = ReadBytes(c.path);
        // LibraryFont may give an empty path, which ReadBytes turns into empty bytes. Unlike
        // FIXTURE_BYTES this leaves out just the one row, so the installed fonts are still checked
        // when the fixtures cannot be made.
        if (bytes.isEmpty())
            continue; // fixtures or an installed font missing
        const TFaceFacts f = ReadFaceFacts(bytes, 0);
        ASSERT_EQ(f.problem, QString());
        for (const QString &l : c.covered)
            EXPECT_TRUE(f.languages.contains(l)) << l.toStdString();
        for (const QString &l : c.notCovered)
            EXPECT_FALSE(f.languages.contains(l)) << l.toStdString();
        for (const QString &l : c.near)
            EXPECT_TRUE(f.nearLanguages.contains(l)) << l.toStdString();
        for (const QString &l : c.notNear)
            EXPECT_FALSE(f.nearLanguages.contains(l)) << l.toStdString();
        EXPECT_EQ(f.languages, Sorted(f.languages));
        EXPECT_EQ(f.nearLanguages, Sorted(f.nearLanguages));

        // The same verdicts are worked out a second way, from single characters instead of runs.
        // Languages that are not covered go into neither list. Both lists are sorted before the
        // comparison, because the coverage need not come in the order of the language tags.
        QStringList covered, near;
        for (const TLanguageCoverage &l : LanguageCoverage(orthographies, Expand(f.characters))) {
            if (l.verdict == TLanguageVerdict::Covered)
                covered.append(l.language);
            else if (l.verdict == TLanguageVerdict::NearMiss)
                near.append(l.language);
        }
        EXPECT_EQ(f.languages, Sorted(covered));
        EXPECT_EQ(f.nearLanguages, Sorted(near));
    }
}

// The one rule for near misses, at its edges.
TEST(FaceFacts, LanguageVerdictEdges)
{
    // Besides the cap of NearMissLimit, the rows fit a rule that less than a quarter may be
    // missing: 1 of 4 fails and 1 of 5 passes, 2 of 8 fails and 2 of 9 passes. By that rule a
    // limit raised above 12 would need more than 50 characters in its own row, since 13 * 4 = 52.
    // Nothing missing counts as covered, even when nothing is needed.
    const struct
    {
        int missing, needed;
        TLanguageVerdict verdict;
    } cases[] = {
        {0, 0, TLanguageVerdict::Covered},     {0, 50, TLanguageVerdict::Covered},
        {1, 50, TLanguageVerdict::NearMiss},   {NearMissLimit, 50, TLanguageVerdict::NearMiss},
        {NearMissLimit + 1, 50, TLanguageVerdict::NotCovered}, {1, 4, TLanguageVerdict::NotCovered},
        {1, 5, TLanguageVerdict::NearMiss},    {2, 8, TLanguageVerdict::NotCovered},
        {2, 9, TLanguageVerdict::NearMiss},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageVerdict(c.missing, c.needed), c.verdict) << c.missing << " of " << c.needed;
}

TEST(FaceFacts, FaceCount)
{
    FIXTURE_BYTES(names, "names.ttf");
    FIXTURE_BYTES(cff, "cff.otf");
    FIXTURE_BYTES(collection, "collection.ttc");
    FIXTURE_BYTES(text, "not-a-font.ttf");
    // The count goes by the header alone: "true" with no tables behind it still counts as one
    // face, though no facts could be read from it. The collection that claims 0x7fffffff faces has
    // 9 bytes after its header, which hold two whole four-byte offsets, so the answer is 2. This
    // keeps a caller that loops over the faces from running through a made-up number.
    const struct
    {
        const char *what;
        QByteArray bytes;
        int count;
    } cases[] = {
        {"TrueType", names, 1},
        {"CFF", cff, 1},
        {"Apple TrueType", QByteArray("true\0\0\0\0\0\0\0\0", 12), 1},
        {"collection", collection, 2},
        {"collection claiming more faces than it points at",
         QByteArray("ttcf\0\1\0\0\x7f\xff\xff\xff", 12) + QByteArray(9, '\0'), 2},
        {"text", text, 0},
        {"empty", QByteArray(), 0},
        {"web font", QByteArray("wOFF\0\1\0\0", 8), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FaceCountOf(c.bytes), c.count) << c.what;
}

// Debian's fonts, whose facts are known.
TEST(FaceFacts, InstalledFontsWithKnownFacts)
{
    // The axes are the complete list, while features and scripts name only some that must be
    // present, so a font with more of them still passes.
    struct TCase
    {
        const char *path;
        QStringList axes, features, scripts;
        bool monospaced;
        TOutlineKind outline;
    };
    const QList<TCase> cases = {
        {"/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf", {"wght"}, {"case", "cv01", "ss01", "tnum"},
         {"latn"}, false, TOutlineKind::TrueType},
        {"/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", {"wght", "slnt"}, {"case", "cv01", "ss01", "tnum"},
         {"latn"}, false, TOutlineKind::TrueType},
        {"/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf", {}, {"calt", "ss01", "zero"},
         {"cyrl", "grek", "latn"}, true, TOutlineKind::TrueType},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}, {"kern", "liga"}, {"arab", "cyrl", "latn"}, false,
         TOutlineKind::TrueType},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", {}, {}, {"latn"}, true, TOutlineKind::TrueType},
        {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", {}, {"akhn", "half", "rphf"},
         {"dev2", "deva"}, false, TOutlineKind::TrueType},
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", {}, {"liga", "onum", "mark"}, {"latn"}, false,
         TOutlineKind::Cff},
    };
    // Counts the fonts actually read, so that the test shows as skipped, not passed, when none of
    // them is installed.
    int read = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.path);
        const QByteArray bytes = ReadBytes(QString::fromUtf8(c.path));
        if (bytes.isEmpty())
            continue;
        ++read;
        const TFaceFacts f = ReadFaceFacts(bytes, 0);
        ASSERT_EQ(f.problem, QString());
        QStringList axes;
        for (const TFaceAxis &a : f.axes)
            axes.append(a.tag);
        // Axes keep the order of the font and are not sorted like the features: the second Inter
        // file gives wght before slnt.
        EXPECT_EQ(axes, c.axes);
        // A face counts as variable exactly when it has axes.
        EXPECT_EQ(f.variable, !c.axes.isEmpty());
        for (const QString &feature : c.features)
            EXPECT_TRUE(f.features.contains(feature)) << feature.toStdString();
        for (const QString &script : c.scripts)
            EXPECT_TRUE(f.scripts.contains(script)) << script.toStdString();
        EXPECT_EQ(f.monospaced, c.monospaced);
        EXPECT_EQ(f.outline, c.outline);
        EXPECT_FALSE(f.family.isEmpty());
        EXPECT_GT(f.glyphCount, 100);
        EXPECT_TRUE(WellFormed(f.characters));
        // Comparing each list with its sorted copy checks the order of everything in it, including
        // entries the row does not name.
        EXPECT_EQ(f.scripts, Sorted(f.scripts));
        EXPECT_EQ(f.features, Sorted(f.features));
        EXPECT_EQ(f.languageSystems, Sorted(f.languageSystems));
    }
    if (read == 0)
        GTEST_SKIP() << "none of the Debian fonts is installed";
}

// Inter's weight axis and named instances, as its makers give them.
TEST(FaceFacts, InterInstances)
{
    SYSTEM_BYTES(bytes, "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf");
    const TFaceFacts f = ReadFaceFacts(bytes, 0);
    // Stops the test before axes[0] is read from a list that might be empty.
    ASSERT_EQ(f.axes.size(), 1);
    EXPECT_EQ(f.axes[0], (TFaceAxis{QStringLiteral("wght"), 100, 400, 900}));
    // At least nine are asked for, so a font with more named instances passes too. The check must
    // stop the test, as instances[0] is read next.
    ASSERT_GE(f.instances.size(), 9);
    EXPECT_EQ(f.instances[0], (TFaceInstance{QStringLiteral("Thin"), {100}}));
    // Bold is looked up by name, since only the place of the first instance is taken as given.
    const auto bold = std::find_if(f.instances.cbegin(), f.instances.cend(),
                                   [](const TFaceInstance &i) { return i.name == QStringLiteral("Bold"); });
    // The iterator is dereferenced below, which is not allowed at the end of the list, so a
    // missing Bold has to end the test here.
    ASSERT_NE(bold, f.instances.cend());
    // With a single axis there is a single coordinate, the weight.
    EXPECT_EQ(bold->coordinates, QList<float>({700}));
}

// Several threads at once read the same facts as one alone (the orthographies
// are made by whichever thread comes first).
TEST(FaceFacts, ThreadsReadTheSameFacts)
{
    // This font has hu as a near miss, so the comparison of nearLanguages below is not one of
    // empty lists.
    FIXTURE_BYTES(hungarian, "hungarian-near.ttf");
    const TFaceFacts alone = ReadFaceFacts(hungarian, 0);
    // The results get their full size before any thread starts, because each thread keeps a
    // reference to its own element and a growing vector would move the elements away. The font
    // bytes are shared but only read, so the test itself needs no lock.
    std::vector<TFaceFacts> results(4);
    std::vector<std::thread> threads;
    for (TFaceFacts &r : results)
        threads.emplace_back([&r, &hungarian] { r = ReadFaceFacts(hungarian, 0); });
    // All threads are joined before the results are read, which makes their writes visible here.
    // Destroying a std::thread that was not joined would also end the program.
    for (std::thread &t : threads)
        t.join();
    for (const TFaceFacts &r : results) {
        EXPECT_EQ(r.names, alone.names);
        EXPECT_EQ(r.characters, alone.characters);
        EXPECT_EQ(r.languages, alone.languages);
        EXPECT_EQ(r.nearLanguages, alone.nearLanguages);
    }
}
