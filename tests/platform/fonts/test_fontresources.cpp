/*
 * Exercises font registration, font file reading, family name lookup and the mapping of file
 * errors, mainly on real fonts copied into a sandbox directory. A typical test copies an installed
 * font, often under a made-up family name, registers or reads the copy, and compares the outcome
 * with Qt's font database, with fontconfig or with the bytes of a written file. Registrations,
 * retired files and the family source are state of the whole process, so the counts checked here
 * hold only when earlier steps have been undone. Removal has two paths: at once, or, inside a
 * TDeferFontRelease scope, by retiring the file until Qt drops it later.
 */
#include "platform/fonts/fontresources.h"

#include "support/fonttestdata.h"
#include "platform/system/fileread.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTimer>
#include <QPointer>
#include <QWidget>

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>

#include <fontconfig/fontconfig.h>

namespace {

// Source of the copies made by the fixture's font(); tests that need a second, different design
// take Liberation Sans as well.
const QString InstalledFile = QStringLiteral("DejaVuSans.ttf");

// Asks Qt's database afresh on each call. The list holds installed families too, so a test that
// expects false needs a made-up name no machine is likely to have.
bool familyRegistered(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

class FontResourcesTest : public ::testing::Test
{
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so the tests on this fixture may take
    // the installed file for granted.
    void SetUp() override
    {
        if (SystemFontFile(InstalledFile).isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not on this machine (scripts/setup-deps installs it)";
    }

    // Copies DejaVu Sans to relPath inside the sandbox and returns the path of the copy. Without a
    // family the copy keeps the name "DejaVu Sans", which the first test below relies on.
    QString font(const QString &relPath, const QString &family = QString())
    {
        return CopyFontInto(sandbox, InstalledFile, relPath, family);
    }

    // A member, so each test gets a sandbox of its own and may reuse file names from other tests.
    TestSandbox sandbox;
};

TEST_F(FontResourcesTest, ResourceFileCarriesMarkerFamilyAndPath)
{
    const QString ttf = font(QStringLiteral("fonts/Sans.ttf"));
    const QString fot = sandbox.file(QStringLiteral("Sans.FOT"));
    ASSERT_NE(CreateScalableFontResource(0, fot, ttf), 0);
    const QByteArray bytes = ReadTestFile(fot);
    const qsizetype marker = bytes.indexOf("FONTRES:");
    ASSERT_GE(marker, 0);
    // The zero bytes are added as one-byte arrays because a "\0" literal would be taken as an
    // empty string and add nothing. The path is compared in its file system encoding, not as
    // UTF-16.
    const QByteArray expected = "FONTRES:DejaVu Sans" + QByteArray(1, '\0') + QFile::encodeName(ttf) + QByteArray(1, '\0');
    // mid() runs to the end of the file, so this also demands that nothing follows the zero byte
    // after the path.
    EXPECT_EQ(bytes.mid(marker), expected);
    // 8 is the length of "FONTRES:", 12 that of "DejaVu Sans" with its zero byte. The family must
    // therefore end within the first 1024 bytes.
    EXPECT_LT(marker + 8 + 12, 1024);
}

TEST_F(FontResourcesTest, ResourceFileTakesRelativeFontPathsFromTheCurrentPath)
{
    font(QStringLiteral("fonts/Sans.ttf"));
    const QString fot = sandbox.file(QStringLiteral("Rel.FOT"));
    // The font is given by bare name and its directory in the fourth argument; the stored path
    // must be the two joined.
    ASSERT_NE(CreateScalableFontResource(0, fot, QStringLiteral("Sans.ttf"), sandbox.file(QStringLiteral("fonts"))), 0);
    EXPECT_TRUE(ReadTestFile(fot).contains(QFile::encodeName(sandbox.file(QStringLiteral("fonts/Sans.ttf"))) + '\0'));
}

TEST_F(FontResourcesTest, ResourceFileKeepsALongFamilyWhole)
{
    const QString family = QStringLiteral("Zelvar Probe With A Family Name Far Beyond Thirty Three");
    const QString ttf = font(QStringLiteral("fonts/Long.ttf"), family);
    const QString fot = sandbox.file(QStringLiteral("Long.FOT"));
    ASSERT_NE(CreateScalableFontResource(0, fot, ttf), 0);
    // The name has 55 characters. The zero byte right behind it in the expected text shows that it
    // was not cut; a search for the name's beginning alone would not.
    EXPECT_TRUE(ReadTestFile(fot).contains("FONTRES:" + family.toUtf8() + '\0'));
}

struct RefusedCase
{
    const char *name;
    // The text "valid" is a marker and not file content: it asks for a copy of a real font. Other
    // non-empty bytes are written out as they are.
    QByteArray fontBytes; // empty: no font file at all
    bool fotExists;
    bool fotDirMissing;
};

// Joins the fixture's sandbox and font check with a parameter, so the refusal cases share one test
// body.
class ResourceFileRefused : public FontResourcesTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(ResourceFileRefused, GivesZeroAndLeavesNoNewFile)
{
    const RefusedCase &c = GetParam();
    // Starts as a path where no file exists, and stays so for the case with empty bytes.
    QString ttf = sandbox.file(QStringLiteral("fonts/X.ttf"));
    if (c.fontBytes == "valid")
        ttf = font(QStringLiteral("fonts/X.ttf"));
    else if (!c.fontBytes.isEmpty())
        ttf = sandbox.write(QStringLiteral("fonts/X.ttf"), c.fontBytes);
    // The missing directory is not created by the test, so the resource file has nowhere to go
    // although the font itself is good.
    const QString fot = sandbox.file(c.fotDirMissing ? QStringLiteral("nodir/X.FOT") : QStringLiteral("X.FOT"));
    // Known content makes it visible below whether a refused call has touched the file that was
    // already there.
    if (c.fotExists)
        sandbox.write(QStringLiteral("X.FOT"), "keep me");

    EXPECT_EQ(CreateScalableFontResource(0, fot, ttf), 0);
    if (c.fotExists)
        EXPECT_EQ(ReadTestFile(fot), QByteArray("keep me"));
    else
        EXPECT_FALSE(QFileInfo::exists(fot));
}

// The truncated case gives its length, 6, because its first byte is zero: read as a C string it
// would be empty and turn into the missing font case. The names become part of the test names, so
// they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceFileRefused,
    ::testing::Values(RefusedCase{"text_file", "plain text, no font", false, false},
                      RefusedCase{"truncated_sfnt", QByteArray("\x00\x01\x00\x00\x00\x10", 6), false, false},
                      RefusedCase{"missing_font", QByteArray(), false, false},
                      RefusedCase{"existing_resource_file", "valid", true, false},
                      RefusedCase{"unwritable_destination", "valid", false, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A face is registered under a family of its own, counted per path and face;
// its own family names are never registered.
TEST_F(FontResourcesTest, RegistrationsAreCountedPerPathAndFace)
{
    const QString family = QStringLiteral("Zelvar Probe Counted");
    const QString ttf = font(QStringLiteral("fonts/Counted.ttf"), family);
    // If the made-up family were already known, the later checks on what gets registered would
    // prove nothing.
    ASSERT_FALSE(familyRegistered(family));
    EXPECT_TRUE(RegisteredFaceFamily(ttf).isEmpty());

    EXPECT_EQ(AddFontResource(ttf), 1);
    const QString faceFamily = RegisteredFaceFamily(ttf);
    ASSERT_FALSE(faceFamily.isEmpty());
    EXPECT_LE(faceFamily.size(), 31) << "a face name keeps 31 characters";
    // The same file spelled another way. It must raise the count of the first registration to two,
    // not start a second one.
    EXPECT_EQ(AddFontResource(sandbox.file(QStringLiteral("fonts/../fonts/Counted.ttf"))), 1);
    EXPECT_EQ(RegisteredFaceFamily(sandbox.file(QStringLiteral("fonts/../fonts/Counted.ttf"))), faceFamily);
    EXPECT_TRUE(familyRegistered(faceFamily));
    EXPECT_FALSE(familyRegistered(family));
    // QFontInfo reports the family Qt really picked. Had Qt fallen back to another font, its name
    // would show up here.
    EXPECT_EQ(QFontInfo(QFont(ResolveFontFamily(faceFamily))).family(), faceFamily);
    // A single font has no second face; the first is not counted for it.
    EXPECT_EQ(AddFontResource(ttf, 1), 0);
    // The refused removal of face 1 must leave the count of face 0 at two, which the two
    // successful removals below confirm.
    EXPECT_FALSE(RemoveFontResource(ttf, 1));

    EXPECT_TRUE(RemoveFontResource(ttf));
    // Two registrations less one leaves one, so Qt still has the family; it goes with the second
    // removal.
    EXPECT_TRUE(familyRegistered(faceFamily));
    EXPECT_TRUE(RemoveFontResource(ttf));
    EXPECT_FALSE(familyRegistered(faceFamily));
    EXPECT_TRUE(RegisteredFaceFamily(ttf).isEmpty());
    // With the count at zero a further removal fails and must not push it below zero, or the next
    // registration would not take effect.
    EXPECT_FALSE(RemoveFontResource(ttf));
    // Registered again: a family of its own again, never the one before.
    EXPECT_EQ(AddFontResource(ttf), 1);
    EXPECT_NE(RegisteredFaceFamily(ttf), faceFamily);
    EXPECT_TRUE(RemoveFontResource(ttf));
}

TEST_F(FontResourcesTest, FilesThatAreNoFontsAreNotRegistered)
{
    // Four ways to have no font: a file with other content, a missing file, a directory and an
    // empty path. Each gives a count of 0.
    EXPECT_EQ(AddFontResource(sandbox.write(QStringLiteral("Bogus.ttf"), "not a font")), 0);
    EXPECT_EQ(AddFontResource(sandbox.file(QStringLiteral("missing.ttf"))), 0);
    EXPECT_EQ(AddFontResource(sandbox.path()), 0);
    EXPECT_EQ(AddFontResource(QString()), 0);
    EXPECT_FALSE(RemoveFontResource(sandbox.file(QStringLiteral("Bogus.ttf"))));
}

TEST_F(FontResourcesTest, InstalledFamiliesComeFromTheSystemOnly)
{
    const QString family = QStringLiteral("Zelvar Probe Not Installed");
    const QString ttf = font(QStringLiteral("fonts/Probe.ttf"), family);
    // The font stays registered while the families are listed; otherwise its absence from the list
    // would mean nothing.
    ASSERT_EQ(AddFontResource(ttf), 1);

    QList<TFontFamilyReport> reports;
    // The callback answers 1 to go on, and that 1 comes back as the result once the list is
    // through.
    EXPECT_EQ(EnumFontFamilies([&reports](const QString &name, int type) {
                  reports.append({name, type});
                  return 1;
              }),
              1);
    EXPECT_TRUE(RemoveFontResource(ttf));

    QStringList names;
    for (const auto &r : reports)
        names.append(r.faceName);
    EXPECT_FALSE(names.contains(family));
    // removeDuplicates() changes the list and returns how many entries it dropped. Only when that
    // is 0 do the positions in names still match those in reports, as the look-up below needs.
    EXPECT_EQ(names.removeDuplicates(), 0) << "one report per family";
    const qsizetype sans = names.indexOf(QStringLiteral("DejaVu Sans"));
    ASSERT_GE(sans, 0) << "fontconfig does not list DejaVu Sans";
    EXPECT_EQ(reports.at(sans).fontType, FontTypeTrueType);
}

TEST(FontResources, EnumerationStopsWhenTheCallbackSaysSo)
{
    // Two made-up families replace the real list, so stopping after the first can be told from
    // reaching the end.
    SetFontFamilySource([] {
        return QList<TFontFamilyReport>{{QStringLiteral("One"), 4}, {QStringLiteral("Two"), 4}};
    });
    int calls = 0;
    // The callback returns 0 at "One", so "Two" is not reported and the 0 becomes the result.
    EXPECT_EQ(EnumFontFamilies([&calls](const QString &, int) { ++calls; return 0; }), 0);
    // The source stays set beyond this test, so it is cleared again before the last check.
    SetFontFamilySource({});
    EXPECT_EQ(calls, 1);
}

TEST(FontResources, FontFilesTellTheirFamily)
{
    const struct { const char *file; const char *family; } rows[] = {
        {"DejaVuSans.ttf", "DejaVu Sans"},
        {"DejaVuSerif-Bold.ttf", "DejaVu Serif"},
        {"LiberationSans-Regular.ttf", "Liberation Sans"},
        {"LiberationMono-Bold.ttf", "Liberation Mono"},
    };
    // Files not installed are passed over one by one; the test counts as skipped only if none of
    // the four was found.
    int seen = 0;
    for (const auto &r : rows) {
        const QString path = SystemFontFile(QLatin1String(r.file));
        if (path.isEmpty())
            continue;
        ++seen;
        const TFontFileFacts facts = ReadFontFileFacts(path);
        EXPECT_TRUE(facts.valid) << r.file;
        EXPECT_EQ(facts.family, QLatin1String(r.family)) << r.file;
    }
    if (seen == 0)
        GTEST_SKIP() << "neither DejaVu nor Liberation fonts are on this machine";
}

// The names fontconfig (and so Qt) gives a file, whatever its name table
// holds; the resource file carries the first of them in a form fit to show.
TEST_F(FontResourcesTest, FamilyNamesComeFromTheFontSystemsQueryOfTheFile)
{
    const struct
    {
        const char *name;
        QList<TNameRecord> records;
        QStringList families; // as the font system gives them
        QString stored;       // in the resource file
    } rows[] = {
        {"no family name", {WindowsName(2, "Regular")}, {"nameless"}, "nameless"},
        {"Mac Roman name", {MacRomanName(1, QByteArray("Caf\x8e Zelvar")), MacRomanName(2, "Regular")},
         {QStringLiteral("Caf\u00e9 Zelvar")}, QStringLiteral("Caf\u00e9 Zelvar")},
        {"control characters", {WindowsName(1, QStringLiteral("\tZel\u0001\u0002var  Ctl")), WindowsName(2, "Regular")},
         {QStringLiteral("\tZel\u0001\u0002var  Ctl")}, "Zel var Ctl"},
        {"only control characters", {WindowsName(1, QStringLiteral("\u0001\u0002")), WindowsName(2, "Regular")},
         {QStringLiteral("\u0001\u0002")}, "nameless"},
        {"WWS and typographic family",
         {WindowsName(1, "Zelvar Fam"), WindowsName(2, "Regular"), WindowsName(16, "Zelvar Typo"),
          WindowsName(21, "Zelvar Wws")},
         {"Zelvar Wws", "Zelvar Typo", "Zelvar Fam"}, "Zelvar Wws"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The file name matters: a font without a usable family name is stored under its base
        // name, here "nameless".
        const QString ttf = CopyFontWithNames(sandbox, InstalledFile, QStringLiteral("fonts/nameless.ttf"), row.records);
        const TFontFileFacts facts = ReadFontFileFacts(ttf);
        EXPECT_TRUE(facts.valid);
        EXPECT_EQ(facts.families, row.families);
        EXPECT_EQ(facts.family, row.families.value(0));
        const QString fot = sandbox.file(QStringLiteral("Names.FOT"));
        // The rows share one resource file, and an existing one is refused, so the file of the row
        // before has to go first.
        QFile::remove(fot);
        ASSERT_NE(CreateScalableFontResource(0, fot, ttf), 0);
        EXPECT_TRUE(ReadTestFile(fot).contains("FONTRES:" + row.stored.toUtf8() + '\0'));
        // Names with nothing left to show are dropped. The row with only control characters thus
        // expects an empty list here, although its resource file holds "nameless".
        QStringList shown;
        for (const QString &f : row.families)
            if (!ShownFamilyName(f).isEmpty())
                shown << ShownFamilyName(f);
        EXPECT_EQ(FontFileFamilies(ttf), shown);
    }
}

// The program's own reading of a file's family names takes a shortcut past
// the character set; the names must stay those of fontconfig's whole query,
// which Qt registers the file under. Every installed font face is a case.
TEST(FontResources, FamilyNamesAreThoseOfFontconfigsWholeQuery)
{
    // The null configuration means fontconfig's current one. The set belongs to fontconfig and
    // must not be freed here.
    FcFontSet *set = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_NE(set, nullptr);
    int compared = 0;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        // fontconfig puts the face number in the low 16 bits of the index and the named instance
        // of a variable font above them. Values over 0xFFFF are therefore instances of a face, not
        // further faces.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch || index > 0xFFFF)
            continue;
        const QString path = QFile::decodeName(reinterpret_cast<const char *>(file));
        const TFontFileFacts facts = ReadFontFileFacts(path, index);
        if (!facts.valid)
            continue; // not a scalable sfnt face
        int count = 0;
        // The returned pattern belongs to the caller and is destroyed below; count is an output
        // the call needs but the test does not use.
        FcPattern *whole = FcFreeTypeQuery(file, index, nullptr, &count);
        ASSERT_NE(whole, nullptr) << path.toStdString();
        QStringList families;
        FcChar8 *value = nullptr;
        // The value points into the pattern, so each name is copied into a QString before the
        // pattern is destroyed. Order counts, as the lists are compared entry by entry.
        for (int k = 0; FcPatternGetString(whole, FC_FAMILY, k, &value) == FcResultMatch; ++k)
            if (value && *value)
                families << QString::fromUtf8(reinterpret_cast<const char *>(value));
        FcPatternDestroy(whole);
        EXPECT_EQ(facts.families, families) << path.toStdString() << " face " << index;
        ++compared;
    }
    // Without this the test would pass even if each face had been skipped.
    EXPECT_GT(compared, 0);
}

// A file rewritten in place is read again, even when its size and
// modification time are what they were.
TEST_F(FontResourcesTest, ARewrittenFileIsReadAgain)
{
    const QString path = font(QStringLiteral("fonts/same.ttf"), QStringLiteral("Zelvar One"));
    // This first read gives any remembered result a chance to be wrongly used again after the
    // rewrite.
    ASSERT_EQ(ReadFontFileFacts(path).family, "Zelvar One");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // "Zelvar Two" is as long as "Zelvar One", ten characters, so that both files come out the
    // same size; the size check below makes sure of it.
    const QString other = font(QStringLiteral("other/same.ttf"), QStringLiteral("Zelvar Two"));
    QFile in(other), out(path);
    // ReadWrite opens the file without emptying it, so the bytes are replaced in the same file
    // rather than in a new one.
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite));
    const QByteArray bytes = in.readAll();
    ASSERT_EQ(bytes.size(), before.st_size);
    ASSERT_EQ(out.write(bytes), bytes.size());
    // Closing writes out what QFile still buffers. Done after the times are set back, it would
    // change the modification time again.
    out.close();
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Puts back the access and modification times. The inode's change time cannot be set this way
    // and moves on.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(ReadFontFileFacts(path).family, "Zelvar Two");
    EXPECT_EQ(FontFileFamilies(path), QStringList{"Zelvar Two"});
}

TEST(FontResources, ShownFamilyNamesHoldNoControlCharacters)
{
    const struct { const char *name; QString family; QString shown; } rows[] = {
        {"plain", "DejaVu Sans", "DejaVu Sans"},
        {"control characters inside", QStringLiteral("Zel\u0001var\u001fX"), "Zel var X"},
        {"tab and line feed", QStringLiteral("A\tB\nC"), "A B C"},
        {"runs become one space", QStringLiteral("A \u0001 \u007f B"), "A B"},
        {"at either end", QStringLiteral("\u0001\u0085A B\u0000"), "A B"},
        {"only control characters", QStringLiteral("\u0001\u0002"), ""},
        {"empty", "", ""},
        {"letters of other scripts stay", QStringLiteral("Caf\u00e9 \u0391"), QStringLiteral("Caf\u00e9 \u0391")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(ShownFamilyName(row.family), row.shown) << row.name;
}

TEST(FontResources, ResolveKeepsUnknownAndEmptyNames)
{
    EXPECT_EQ(ResolveFontFamily(QString()), QString());
    EXPECT_EQ(ResolveFontFamily(QStringLiteral("No Such Family Anywhere")), QStringLiteral("No Such Family Anywhere"));
}

TEST_F(FontResourcesTest, ResolveMatchesTheFirst31CharactersLetterCaseAside)
{
    // A family the font system knows, as an installed one.
    const QString family = QStringLiteral("Zelvar Probe Resolve With Rather Long Family");
    const QString ttf = font(QStringLiteral("fonts/Resolve.ttf"), family);
    // Goes to Qt directly, since AddFontResource would register the face under a family of its own
    // and this name would stay unknown.
    const int known = QFontDatabase::addApplicationFont(ttf);
    ASSERT_GE(known, 0);
    // The first 31 characters end in "Rathe". "RatheXYZ" therefore matches, as it differs only
    // after them, while "RXther" differs at the 28th and stays as given. 30 characters are one too
    // few and stay as given as well.
    const struct { const char *name; QString faceName; QString expected; } rows[] = {
        {"whole", family, family},
        {"whole_other_case", family.toLower(), family},
        {"31_characters", family.left(31), family},
        {"31_characters_upper", family.left(31).toUpper(), family},
        {"33_characters", family.left(33), family},
        {"30_characters", family.left(30), family.left(30)},
        {"beyond_31_ignored", QStringLiteral("Zelvar Probe Resolve With RatheXYZ"), family},
        {"differs_inside", QStringLiteral("Zelvar Probe Resolve With RXther"), QStringLiteral("Zelvar Probe Resolve With RXther")},
        {"installed_other_case", QStringLiteral("dejavu sans"), QStringLiteral("DejaVu Sans")},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ResolveFontFamily(r.faceName), r.expected) << r.name;
    EXPECT_EQ(QFontInfo(QFont(ResolveFontFamily(family.left(31)))).family(), family);
    // Takes the family out of the process-wide database again.
    EXPECT_TRUE(QFontDatabase::removeApplicationFont(known));
}

// A top-level window that counts notices and may close another window when it gets one.
class Receiver final : public QWidget
{
public:
    int notices = 0;
    // Turns null when the window is destroyed, whoever destroys it, so a second receiver with the
    // same victim deletes a null pointer, which does nothing.
    QPointer<QWidget> victim;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == TFontChangeEvent::EventType()) {
            ++notices;
            // The victim must not be the receiver itself, because the base class still handles the
            // event afterwards.
            delete victim.data();
        }
        return QWidget::event(e);
    }
};

TEST(FontResources, BroadcastIsSynchronousAndSurvivesWindowsGoingAway)
{
    Receiver a;
    auto *b = new Receiver;
    auto *c = new Receiver;
    // Both name b, so whichever gets its notice first destroys b while the broadcast is still
    // under way. The test has no delete of its own for b.
    a.victim = b;
    c->victim = b;
    BroadcastFontChange();
    // No event loop has run since the broadcast, so a notice that was merely posted would not be
    // counted yet.
    EXPECT_EQ(a.notices, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->notices, 1);
    delete c;
    EXPECT_NE(TFontChangeEvent::EventType(), QEvent::None);
    EXPECT_GE(int(TFontChangeEvent::EventType()), int(QEvent::User));
}

// File reading with classic error codes.
TEST(FileRead, ErrnoValuesMapToClassicCodes)
{
    TestSandbox sandbox;
    const QString inExisting = sandbox.file(QStringLiteral("none.txt"));
    const QString inMissing = sandbox.file(QStringLiteral("nodir/none.txt"));
    // The same errno can give different codes. ENOENT is 2 if the directory exists and 3 if it
    // does not; EIO is 100 on reading and 101 on writing; EINVAL is 100 on reading but 5 on
    // opening.
    const struct { int err; QString path; TIOStage stage; int code; } rows[] = {
        {ENOENT, inExisting, ioOpen, 2}, {ENOENT, inMissing, ioOpen, 3}, {ENOTDIR, inExisting, ioOpen, 3},
        {ENAMETOOLONG, inExisting, ioOpen, 3}, {EMFILE, inExisting, ioOpen, 4}, {EACCES, inExisting, ioOpen, 5},
        {EPERM, inExisting, ioOpen, 5}, {EISDIR, inExisting, ioOpen, 5}, {EROFS, inExisting, ioWrite, 5},
        {ETXTBSY, inExisting, ioOpen, 32}, {ENOSPC, inExisting, ioWrite, 112}, {EIO, inExisting, ioRead, 100},
        {EIO, inExisting, ioWrite, 101}, {EINVAL, inExisting, ioRead, 100}, {EINVAL, inExisting, ioOpen, 5},
    };
    for (const auto &r : rows)
        EXPECT_EQ(IOErrorCodeFromErrno(r.err, r.path, r.stage), r.code) << "errno " << r.err;
}

TEST(FileRead, ReadsTheHeadOfAFile)
{
    TestSandbox sandbox;
    // Old content shows that a read replaces the buffer rather than adding to it.
    QByteArray data("stale");
    EXPECT_EQ(ReadFileHead(sandbox.write(QStringLiteral("short"), "abc"), 1024, data), 0);
    EXPECT_EQ(data, QByteArray("abc"));
    // Of 5000 bytes only the first 1024 are taken, and a file longer than the limit is no error.
    EXPECT_EQ(ReadFileHead(sandbox.write(QStringLiteral("long"), QByteArray(5000, 'x')), 1024, data), 0);
    EXPECT_EQ(data.size(), 1024);
    EXPECT_EQ(ReadFileHead(sandbox.write(QStringLiteral("empty"), QByteArray()), 1024, data), 0);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(ReadFileHead(sandbox.file(QStringLiteral("missing")), 1024, data), 2);
    EXPECT_EQ(ReadFileHead(sandbox.file(QStringLiteral("nodir/missing")), 1024, data), 3);
    // A directory gives 5, access denied, and not 2, as the path does exist.
    EXPECT_EQ(ReadFileHead(sandbox.path(), 1024, data), 5);
    EXPECT_TRUE(data.isEmpty());
}

// The width of a text in the font Qt gives a family: DejaVu Sans and
// Liberation Sans copies under one family name tell which file answers.
qreal textWidth(const QString &family)
{
    QFont f(family);
    // A size in pixels keeps the widths free of the screen's resolution.
    f.setPixelSize(40);
    // Keeps Qt from filling in glyphs from other fonts, which would blur which file the width
    // comes from.
    f.setStyleStrategy(QFont::NoFontMerging);
    return QFontMetricsF(f).horizontalAdvance(QStringLiteral("MMMMiiii"));
}

// Lets the event loop become idle once, as it does between two clicks.
void idleOnce()
{
    // The empty timer makes sure there is an event to wait for; without one, WaitForMoreEvents
    // could block for good.
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A removal inside TDeferFontRelease retires the file: it leaves the
// program's registrations at once, and Qt lets go of it at the first of these.
TEST_F(FontResourcesTest, RetiredFileIsLetGoOfAtIdleTimeOrWhenTooManyWait)
{
    struct Case { const char *name; std::function<void()> then; };
    const Case cases[] = {
        {"idle", [] { idleOnce(); }},
        {"released", [] { ReleaseRetiredFontResources(); }},
        {"more files than the limit retired", [this] {
             // Makes the removals in the loop retire their files. Retired.ttf is already waiting,
             // so the last pass brings the total to RetiredFontLimit + 1. Since the test then
             // expects none left, passing the limit must let go of the whole list, not just the
             // oldest file.
             TDeferFontRelease defer;
             for (int i = 0; i < RetiredFontLimit; ++i) {
                 const QString other = font(QStringLiteral("fonts/Other%1.ttf").arg(i),
                                            QStringLiteral("Zelvar Probe Other %1").arg(i));
                 ASSERT_EQ(AddFontResource(other), 1);
                 ASSERT_TRUE(RemoveFontResource(other));
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString ttf = font(QStringLiteral("fonts/Retired.ttf"), QStringLiteral("Zelvar Probe Retired"));
        ASSERT_EQ(AddFontResource(ttf), 1);
        // Fetched before the removal, after which the path no longer leads to a family name.
        const QString faceFamily = RegisteredFaceFamily(ttf);
        {
            const TDeferFontRelease defer;
            EXPECT_TRUE(FontReleaseDeferred());
            EXPECT_TRUE(RemoveFontResource(ttf));
            EXPECT_FALSE(RemoveFontResource(ttf)) << "no longer registered";
            EXPECT_TRUE(RegisteredFaceFamily(ttf).isEmpty());
        }
        EXPECT_FALSE(FontReleaseDeferred());
        // Leaving the scope ends the deferral but does not let go of the file. The count of 1 also
        // relies on the case before having emptied the list.
        EXPECT_EQ(RetiredFontResourceCount(), 1);
        EXPECT_TRUE(familyRegistered(faceFamily)) << "Qt still holds it";
        c.then();
        EXPECT_EQ(RetiredFontResourceCount(), 0);
        EXPECT_FALSE(familyRegistered(faceFamily));
    }
}

TEST_F(FontResourcesTest, RetiredFileComesBackUnlessItChanged)
{
    const QString ttf = font(QStringLiteral("fonts/Back.ttf"), QStringLiteral("Zelvar Probe Comes Back"));
    ASSERT_EQ(AddFontResource(ttf), 1);
    const QString first = RegisteredFaceFamily(ttf);
    // Measured before the file is overwritten, as the width to tell the rewritten font from.
    const qreal dejavuWidth = textWidth(first);
    {
        const TDeferFontRelease defer;
        ASSERT_TRUE(RemoveFontResource(ttf));
        // Picked again before Qt let go of it: the same registration.
        EXPECT_EQ(AddFontResource(ttf), 1);
        // Taken back from the retired list, so nothing is waiting and the family name is
        // unchanged.
        EXPECT_EQ(RetiredFontResourceCount(), 0);
        EXPECT_EQ(RegisteredFaceFamily(ttf), first);
        // Retires the file once more, so that it is waiting when its content is replaced below.
        ASSERT_TRUE(RemoveFontResource(ttf));
    }
    // A file rewritten meanwhile (another font now) is registered anew.
    const QString liberation = CopyFontInto(sandbox, QStringLiteral("LiberationSans-Regular.ttf"),
                                            QStringLiteral("fonts/Back.ttf"), QStringLiteral("Zelvar Probe Rewritten"));
    if (liberation.isEmpty())
        GTEST_SKIP() << "Liberation Sans is not on this machine (scripts/setup-deps installs it)";
    // The copy must have landed on the very same path, or the test would compare two unrelated
    // files.
    ASSERT_EQ(liberation, ttf);
    EXPECT_EQ(AddFontResource(ttf), 1);
    // The old registration is not reused for the new content and goes on waiting beside the new
    // one.
    EXPECT_EQ(RetiredFontResourceCount(), 1);
    const QString second = RegisteredFaceFamily(ttf);
    EXPECT_NE(second, first);
    EXPECT_NE(textWidth(second), dejavuWidth) << "the rewritten file is drawn";
    // Outside a TDeferFontRelease scope, so this one goes at once; the older registration needs
    // the release below.
    EXPECT_TRUE(RemoveFontResource(ttf));
    ReleaseRetiredFontResources();
    EXPECT_FALSE(familyRegistered(first));
    EXPECT_FALSE(familyRegistered(second));
}

// Two files of the same family, one retired as the other comes: each is
// drawn by its own family, so the new one is drawn, not the one before.
TEST_F(FontResourcesTest, NewFileOfARetiredFamilyIsTheOneDrawn)
{
    const QString family = QStringLiteral("Zelvar Probe Same Family");
    const QString liberation = CopyFontInto(sandbox, QStringLiteral("LiberationSans-Regular.ttf"),
                                            QStringLiteral("fonts/Liberation.ttf"), family);
    if (liberation.isEmpty())
        GTEST_SKIP() << "Liberation Sans is not on this machine (scripts/setup-deps installs it)";
    const QString dejavu = font(QStringLiteral("fonts/DejaVu.ttf"), family);
    // The installed originals give the reference widths. The copies share one family name, so only
    // the width can tell which of them is drawn.
    const qreal dejavuWidth = textWidth(QStringLiteral("DejaVu Sans"));
    const qreal liberationWidth = textWidth(QStringLiteral("Liberation Sans"));
    // With equal widths the comparison in the loop could not tell the two files apart.
    ASSERT_NE(dejavuWidth, liberationWidth);

    const struct { const char *name; QString from, to; qreal width; } switches[] = {
        {"liberation to dejavu", liberation, dejavu, dejavuWidth},
        {"dejavu to liberation", dejavu, liberation, liberationWidth},
    };
    for (const auto &s : switches) {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(AddFontResource(s.from), 1);
        textWidth(RegisteredFaceFamily(s.from)); // drawn once, as the sample was
        {
            // Removal and addition happen in one scope, so Qt still holds the old file when the
            // new one of the same family arrives.
            const TDeferFontRelease defer;
            ASSERT_TRUE(RemoveFontResource(s.from));
            ASSERT_EQ(AddFontResource(s.to), 1);
        }
        EXPECT_EQ(RetiredFontResourceCount(), 1) << "the file before waits for idle time";
        EXPECT_EQ(textWidth(RegisteredFaceFamily(s.to)), s.width);
        EXPECT_TRUE(RemoveFontResource(s.to));
        // Empties the list for the next row, which adds the Liberation file again; left waiting,
        // it would come back under its old registration.
        ReleaseRetiredFontResources();
    }
    // The name inside the two files must not have reached Qt, as each was registered under a
    // family of its own.
    EXPECT_FALSE(familyRegistered(family));
}

} // namespace
