/*
 * Copies real font files into a sandbox folder, loads and unloads them through TFontLoader, and
 * compares the loader's parallel lists (files, names, flags), the scratch file, Qt's font database
 * and the notices sent to windows with what is expected. Most tests share the fixture
 * FontLoaderTest, whose setup catches messages and builds a loader, and whose teardown destroys it
 * and puts the process-wide hooks back. Parameterized fixtures run tables of cases through the
 * same setup. The rest check the helpers that search bytes, fold letters and map font types, two
 * concurrent processes, and the facts TShownFont gives about a loaded or installed font. Since
 * font registrations and the scratch directory belong to the process, a test must release what it
 * loads before it ends.
 */
#include "fontres/fontloader.h"
#include "fontres/shownfont.h"

#include "dialogs/messagedialogs.h"
#include "support/fonttestdata.h"
#include "platform/fonts/fontfacade.h"
#include "platform/fonts/fontresources.h"
#include "platform/system/paths.h"
#include "platform/system/strings.h"
#include "platform/system/types.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScopeGuard>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/time.h>
#include <ctime>
#include <functional>
#include <ostream>

#include <memory>

namespace {

// A top-level window that counts the font-change notices it gets.
class FontChangeWatcher final : public QWidget
{
public:
    // Counts from construction on: a window made after a load starts at 0 and sees only what
    // follows.
    int notices = 0;

protected:
    bool event(QEvent *e) override
    {
        // The event is counted and then still handed to QWidget, so the watcher behaves as an
        // ordinary window in all other respects.
        if (e->type() == TFontChangeEvent::EventType())
            ++notices;
        return QWidget::event(e);
    }
};

// Looks at Qt's live family list, which holds system families as well as registered ones. A name
// that is also installed would give true without any load, so callers ask with private or made-up
// names.
bool familyRegistered(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// Whether the face of the file is registered for drawing, under the family
// private to its registration.
bool faceRegistered(const QString &path, int face = 0)
{
    // An empty family means that the path and face have no registration to ask about, and that
    // counts as not registered before the database is consulted.
    const QString family = RegisteredFaceFamily(path, face);
    return !family.isEmpty() && familyRegistered(family);
}

// Copies carry this family unless the test renames them. Loading an unrenamed copy is how a test
// gets the flag I, while a made-up name gives a family that is not installed.
const QString InstalledFamily = QStringLiteral("DejaVu Sans");
const QString InstalledFile = QStringLiteral("DejaVuSans.ttf");

class FontLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook takes the place of message boxes and answers at once with mrOk, so no test
        // waits for a user. It captures this fixture, so it must not outlive it. The two lists
        // grow together: kinds at an index belongs to the message at the same index.
        SetMessageHook([this](const QString &msg, TMessageKind kind) {
            messages.append(msg);
            kinds.append(kind);
            return int(mrOk);
        });
        // A skip here leaves the loader null and the test body does not run, but TearDown still
        // does; resetting a null pointer is harmless.
        if (SystemFontFile(InstalledFile).isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not on this machine (scripts/setup-deps installs it)";
        loader = std::make_unique<TFontLoader>();
    }

    void TearDown() override
    {
        // The loader goes first, while the hook still catches anything its destruction might
        // report. Then the process-wide hook and family source are cleared, or the next test would
        // run with a dangling fixture pointer or a replaced family list.
        loader.reset();
        SetMessageHook({});
        SetFontFamilySource({});
    }

    // A copy of the installed DejaVu Sans, optionally renamed.
    QString font(const QString &relPath, const QString &family = QString())
    {
        // Tests take an empty path to mean that the copy was not made. Without a family the copy
        // keeps the installed name.
        return CopyFontInto(sandbox, InstalledFile, relPath, family);
    }

    void requireInstalledFamily()
    {
        if (!loader->InstalledFonts().contains(InstalledFamily))
            GTEST_SKIP() << "fontconfig does not list " << InstalledFamily.toStdString();
    }

    // Where the scratch file goes: one place for every loader of the process.
    QString tempFot() const { return ScratchDir() + QStringLiteral("Temp.FOT"); }
    // Leaves a file where the scratch file goes, as an earlier load might.
    void writeStaleScratchFile(const QByteArray &bytes)
    {
        // The file is closed when it goes out of scope, which flushes the bytes before the loader
        // gets to look at them. Truncating drops whatever an earlier test left there.
        QFile f(tempFot());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    TestSandbox sandbox;
    std::unique_ptr<TFontLoader> loader;
    QStringList messages;
    QList<TMessageKind> kinds;
};

// The scratch file is private to the running instance: "Temp.FOT" in a
// directory of this process's own, not the executable's directory that
// every instance shares.
TEST_F(FontLoaderTest, ScratchFileIsPrivateToTheInstance)
{
    const QFileInfo fot(loader->TempFotPath());
    EXPECT_EQ(fot.fileName(), QStringLiteral("Temp.FOT"));
    // exeDir() ends in a slash and absolutePath() does not. Without the added slash the two
    // strings could never be equal and the check would prove nothing.
    EXPECT_NE(fot.absolutePath() + QLatin1Char('/'), sandbox.exeDir());
    EXPECT_TRUE(QFileInfo(fot.absolutePath()).isDir());
    // Only the bits for group and others are masked out and compared with none; what the owner may
    // do is left open.
    EXPECT_EQ(QFile::permissions(fot.absolutePath()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                        | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The temporary loader lives beside the fixture's until the end of the statement, so two
    // loaders of one process are compared here.
    EXPECT_EQ(TFontLoader().TempFotPath(), loader->TempFotPath()) << "one scratch directory per instance";
    EXPECT_EQ(loader->TempFotPath(), tempFot());
    // A new loader has no entries, but its constructor has already filled the list of installed
    // families.
    EXPECT_TRUE(loader->FontNames().isEmpty());
    EXPECT_FALSE(loader->InstalledFonts().isEmpty());
}

struct ExtensionCase
{
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    const char *fileName;
    bool accepted;
};

class FontLoaderExtension : public FontLoaderTest, public ::testing::WithParamInterface<ExtensionCase>
{
};

TEST_P(FontLoaderExtension, OnlyTtfInAnyLetterCaseIsAccepted)
{
    requireInstalledFamily();
    const ExtensionCase &c = GetParam();
    const QString path = font(QStringLiteral("fonts/") + QLatin1String(c.fileName));
    ASSERT_FALSE(path.isEmpty());
    // Every row holds the same valid font bytes, so only the file name can decide between
    // acceptance and refusal.
    EXPECT_EQ(loader->LoadFont(path), c.accepted);
    // A refused extension is reported by the return value alone, without a message.
    EXPECT_TRUE(messages.isEmpty());
    if (c.accepted) {
        EXPECT_EQ(loader->TTFFileNames(), QStringList{path});
        EXPECT_EQ(loader->FontNames(), QStringList{InstalledFamily});
        EXPECT_EQ(loader->FontFlags(), QStringList{QStringLiteral("FI")});
    } else {
        EXPECT_TRUE(loader->TTFFileNames().isEmpty());
        EXPECT_TRUE(loader->FontNames().isEmpty());
        EXPECT_TRUE(loader->FontFlags().isEmpty());
        // The refusal comes without a scratch file left behind, so a wrong extension has no effect
        // on the disk.
        EXPECT_FALSE(QFileInfo::exists(tempFot()));
    }
}

// Only what follows the last dot counts: "Sans.Book.ttf" passes and "Sans.ttf.bak" does not. A
// file called just "ttf" has no dot and so no extension.
INSTANTIATE_TEST_SUITE_P(Extensions, FontLoaderExtension,
                         ::testing::Values(ExtensionCase{"lower", "Sans.ttf", true},
                                           ExtensionCase{"capitals", "SANS.TTF", true},
                                           ExtensionCase{"mixed", "Sans.tTf", true},
                                           ExtensionCase{"dotted_base", "Sans.Book.ttf", true},
                                           ExtensionCase{"collection", "Sans.ttc", false},
                                           ExtensionCase{"bitmap", "Sans.fon", false},
                                           ExtensionCase{"none", "Sans", false},
                                           ExtensionCase{"ttf_as_base", "ttf", false},
                                           ExtensionCase{"ttf_then_more", "Sans.ttf.bak", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A row gives two answers for one file, since the test loads it once under each setting of the
// loader. All types is the wider setting: no row is accepted by TrueType only and refused by it.
struct FileTypeCase
{
    const char *name;
    const char *fileName;
    bool trueTypeOnly; // accepted with TrueType files only (the default)
    bool allTypes;     // accepted with all font files
};

class FontLoaderFileTypes : public FontLoaderTest, public ::testing::WithParamInterface<FileTypeCase>
{
};

TEST_P(FontLoaderFileTypes, AllFontFilesAddOpenTypeAndCollections)
{
    requireInstalledFamily();
    const FileTypeCase &c = GetParam();
    const QString path = font(QStringLiteral("fonts/") + QLatin1String(c.fileName));
    ASSERT_FALSE(path.isEmpty());
    // Confirms the default before the first load relies on it.
    EXPECT_FALSE(loader->AllFontFiles());
    EXPECT_EQ(loader->LoadFont(path), c.trueTypeOnly);
    // Clears the first load's entry. Without it the row "ttf", which loads under both settings,
    // would leave two names where the check below expects one.
    loader->RemoveAllFonts();
    loader->SetAllFontFiles(true);
    EXPECT_EQ(loader->LoadFont(path), c.allTypes);
    EXPECT_EQ(loader->FontNames(), c.allTypes ? QStringList{InstalledFamily} : QStringList{});
    EXPECT_TRUE(messages.isEmpty());
}

// The bytes are those of a TrueType font in each row, so "Sans.otf" shows that the name is what
// opens the door. The wider setting still leaves out woff and fon.
INSTANTIATE_TEST_SUITE_P(Types, FontLoaderFileTypes,
                         ::testing::Values(FileTypeCase{"ttf", "Sans.ttf", true, true},
                                           FileTypeCase{"otf", "Sans.otf", false, true},
                                           FileTypeCase{"otf_capitals", "SANS.OTF", false, true},
                                           FileTypeCase{"ttc", "Sans.ttc", false, true},
                                           FileTypeCase{"otc", "Sans.Otc", false, true},
                                           FileTypeCase{"woff", "Sans.woff", false, false},
                                           FileTypeCase{"bitmap", "Sans.fon", false, false},
                                           FileTypeCase{"otf_as_base", "otf", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontLoaderTest, OpenTypeFileIsRegisteredForDrawing)
{
    const QString path = CopyFontInto(sandbox, QStringLiteral("NimbusSans-Regular.otf"), QStringLiteral("fonts/o.otf"),
                                      QStringLiteral("Zelvar Probe Open"));
    if (path.isEmpty())
        GTEST_SKIP() << "NimbusSans-Regular.otf (fonts-urw-base35) is not installed";
    loader->SetAllFontFiles(true);
    ASSERT_TRUE(loader->LoadFont(path));
    EXPECT_EQ(loader->FontNames(), QStringList{"Zelvar Probe Open"});
    EXPECT_EQ(loader->FontFlags(), QStringList{"F"});
    EXPECT_TRUE(faceRegistered(path));
    // FaceFamilies() must give the same private name as the lookup by path, as drawing code can
    // come by either way.
    EXPECT_EQ(loader->FaceFamilies(), QStringList{RegisteredFaceFamily(path)});
    // Never under its own family, which another file may claim too.
    EXPECT_FALSE(QFontDatabase::families().contains("Zelvar Probe Open"));
    // Asked while the registration still exists, so that the check after the removal is about the
    // very family that was in use.
    const QString faceFamily = RegisteredFaceFamily(path);
    loader->RemoveAllFonts();
    EXPECT_FALSE(familyRegistered(faceFamily));
}

TEST_F(FontLoaderTest, CollectionFaceNamesTheEntry)
{
    const QString one = font(QStringLiteral("parts/one.ttf"), QStringLiteral("Zelvar Probe First"));
    const QString two = font(QStringLiteral("parts/two.ttf"), QStringLiteral("Zelvar Probe Second"));
    const QString ttc = sandbox.file(QStringLiteral("fonts/pair.ttc"));
    // Saving from Python does not create folders, so the target folder must exist before the
    // process runs.
    QDir().mkpath(sandbox.file(QStringLiteral("fonts")));
    QProcess p;
    // The Debian python3 that python3-fonttools belongs to, before any other on the path.
    p.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont, TTCollection\n"
                            "c = TTCollection()\nc.fonts = [TTFont(f) for f in sys.argv[2:]]\nc.save(sys.argv[1])\n"),
             ttc, one, two});
    // Failure to start, a run over 60 seconds and a nonzero exit code all end in the same skip.
    // The exit code is nonzero when the import fails.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        GTEST_SKIP() << "python3-fonttools is not installed";
    loader->SetAllFontFiles(true);
    // The collection has faces 0 and 1. Face 2 is one past the end and -1 one before the start;
    // both must be refused, not clamped to a neighbour.
    const struct
    {
        int face;
        bool loads;
        const char *family;
    } cases[] = {{0, true, "Zelvar Probe First"}, {1, true, "Zelvar Probe Second"}, {2, false, ""}, {-1, false, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(loader->LoadFont(ttc, c.face), c.loads);
        EXPECT_EQ(loader->FontNames(), c.loads ? QStringList{QLatin1String(c.family)} : QStringList{});
        EXPECT_EQ(loader->TTFFileNames(), c.loads ? QStringList{ttc} : QStringList{});
        // The face chosen is registered, alone.
        if (c.loads) {
            EXPECT_TRUE(faceRegistered(ttc, c.face));
            // With two faces, 1 - face is the other one: 0 gives 1 and 1 gives 0.
            EXPECT_FALSE(faceRegistered(ttc, 1 - c.face));
            EXPECT_EQ(loader->FaceFamilies(), QStringList{RegisteredFaceFamily(ttc, c.face)});
        }
        // Needed at every turn, as LoadFont adds to the lists; otherwise the second face would
        // find two entries instead of one.
        loader->RemoveAllFonts();
    }
    EXPECT_TRUE(messages.isEmpty());
    const QList<TFontFaceName> faces = FontFileFaces(ttc);
    ASSERT_EQ(faces.size(), 2);
    EXPECT_EQ(faces.at(1).family, "Zelvar Probe Second");
    EXPECT_EQ(faces.at(1).style, "Regular");
    EXPECT_EQ(FontFileFaces(one).size(), 1);
    // The right signature with no usable header behind it gives an empty list, not an entry that
    // cannot be loaded.
    EXPECT_TRUE(FontFileFaces(sandbox.write(QStringLiteral("fonts/bogus.ttc"), "ttcf but nothing")).isEmpty());

    // The first font damaged (its table directory beyond the end): the
    // second is still there, by its own number.
    QByteArray bytes = ReadTestFile(ttc);
    // A collection begins with its tag, version and font count of four bytes each, so the offset
    // of face 0 stands at byte 12, in big-endian order. The offset of face 1, at byte 16, stays as
    // it was.
    qToBigEndian<quint32>(quint32(bytes.size() + 4096), bytes.data() + 12);
    const QString damaged = sandbox.write(QStringLiteral("fonts/damaged.ttc"), bytes);
    const QList<TFontFaceName> left = FontFileFaces(damaged);
    // The damaged face keeps its place with loads set to false. Dropping it would shift the second
    // font to 0, and the list position would no longer be the number to load it by.
    ASSERT_EQ(left.size(), 2);
    EXPECT_FALSE(left.at(0).loads);
    EXPECT_TRUE(left.at(1).loads);
    EXPECT_EQ(left.at(1).family, "Zelvar Probe Second");
    // Asking for the damaged face by number fails and does not slip to another one; only the call
    // on the next line may choose a face, and it arrives at 1.
    EXPECT_FALSE(loader->LoadInstead(damaged, 0));
    EXPECT_TRUE(loader->LoadFirstReadableFaceInstead(damaged));
    EXPECT_EQ(loader->FaceIndexes(), QList<int>{1});
    EXPECT_EQ(loader->FontNames(), QStringList{"Zelvar Probe Second"});
    loader->RemoveAllFonts();
}

// The parameter is the resource file's own name, and the test's name is made from it with the dot
// replaced, as a dot is not allowed there.
class FontLoaderBeside : public FontLoaderTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(FontLoaderBeside, ResourceFileBesideTheFontIsReadAndNeverDeleted)
{
    const QString path = font(QStringLiteral("fonts/Sample.ttf"), QStringLiteral("Beside Family"));
    // It names the font's family and points at it (by its name beside it).
    const QByteArray fotBytes("FONTRES:Beside Family\0Sample.ttf\0", 33);
    // The byte count is given with the text because it holds NULs: marker and family take 21
    // bytes, the first NUL 1, the file name 10 and the last NUL 1, which makes 33. Taken as a
    // plain string it would end after the family.
    const QString fot = sandbox.write(QStringLiteral("fonts/") + QLatin1String(GetParam()), fotBytes);
    // Made before the load so that it hears of it. It need not be shown to be told.
    FontChangeWatcher window;

    ASSERT_TRUE(loader->LoadFont(path));
    EXPECT_EQ(loader->FontNames(), QStringList{QStringLiteral("Beside Family")});
    EXPECT_EQ(loader->FontFlags(), QStringList{QString()}); // no scratch file made
    EXPECT_FALSE(QFileInfo::exists(tempFot()));
    EXPECT_EQ(window.notices, 1);

    // A removal sends a notice of its own, so the count goes from 1 after the load to 2.
    EXPECT_TRUE(loader->RemoveFont(0));
    EXPECT_EQ(window.notices, 2);
    // Compared byte for byte: the loader must neither delete nor rewrite a resource file it did
    // not make.
    EXPECT_EQ(ReadTestFile(fot), fotBytes);
    EXPECT_TRUE(messages.isEmpty());
}

// The name is matched letter case blindly, as the file list does.
INSTANTIATE_TEST_SUITE_P(Names, FontLoaderBeside, ::testing::Values("Sample.FOT", "sample.fot"),
                         [](const auto &info) { return QString::fromLatin1(info.param).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString(); });

// The resource files of a folder are looked for at every switch and their
// list kept while the folder is unchanged: one written, renamed or removed
// since counts at the next load.
TEST_F(FontLoaderTest, ResourceFileBesideFollowsTheFolder)
{
    const QString path = font(QStringLiteral("kept/Sample.ttf"), QStringLiteral("Beside Family"));
    const QString dir = QFileInfo(path).absolutePath();
    // A folder unchanged for a while: its list of resource files is kept.
    const timeval old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    // Set after the font was copied in, since creating a file renews the folder's time. The stamp
    // is a minute old, so the folder no longer looks as if it were just being changed.
    ASSERT_EQ(::utimes(QFile::encodeName(dir).constData(), old), 0);
    ASSERT_TRUE(loader->LoadInstead(path));
    EXPECT_EQ(loader->FontFlags(), QStringList{QStringLiteral("F")});
    // Writing the file renews the folder's time, which tells the kept list that it is out of date.
    // The flag then goes from F to empty, because no scratch file is needed.
    const QString fot = sandbox.write(QStringLiteral("kept/sample.fot"), QByteArray("FONTRES:Beside Family\0Sample.ttf\0", 33));
    ASSERT_TRUE(loader->LoadInstead(path));
    EXPECT_EQ(loader->FontFlags(), QStringList{QString()}) << "the resource file written since is read";
    // Gives the folder exactly the stamp it had at the first load, though it now holds one more
    // file. A list remembered for that stamp from back then would miss the resource file and bring
    // the flag F back.
    ASSERT_EQ(::utimes(QFile::encodeName(dir).constData(), old), 0);
    ASSERT_TRUE(loader->LoadInstead(path));
    EXPECT_EQ(loader->FontFlags(), QStringList{QString()});
    ASSERT_TRUE(QFile::remove(fot));
    ASSERT_TRUE(loader->LoadInstead(path));
    EXPECT_EQ(loader->FontFlags(), QStringList{QStringLiteral("F")}) << "the resource file removed since is not";
}

TEST_F(FontLoaderTest, StaleScratchFileIsReplacedAndDeletedOnRemoval)
{
    requireInstalledFamily();
    // The old content must not be taken for a description of the new font; the check further down
    // finds the new family in the file instead.
    writeStaleScratchFile("left from an earlier run");
    const QString path = font(QStringLiteral("fonts/Sans.ttf"));

    ASSERT_TRUE(loader->LoadFont(path));
    EXPECT_EQ(loader->FontFlags(), QStringList{QStringLiteral("FI")});
    EXPECT_EQ(loader->FontNames(), QStringList{InstalledFamily});
    EXPECT_TRUE(ReadTestFile(tempFot()).contains("FONTRES:DejaVu Sans"));

    EXPECT_TRUE(loader->RemoveFont(0));
    // The scratch file belongs to the entry with the flag F and goes with it.
    EXPECT_FALSE(QFileInfo::exists(tempFot()));
}

TEST_F(FontLoaderTest, InstalledTestIgnoresLetterCase)
{
    requireInstalledFamily();
    const QString path = font(QStringLiteral("fonts/Caps.ttf"));
    // The family comes from the resource file in capitals, while the installed list has "DejaVu
    // Sans". The names match all the same, which gives I; F is absent because the file beside the
    // font made a scratch file unnecessary.
    sandbox.write(QStringLiteral("fonts/Caps.FOT"), QByteArray("FONTRES:DEJAVU SANS\0Caps.ttf\0", 29));
    FontChangeWatcher window;

    ASSERT_TRUE(loader->LoadFont(path));
    EXPECT_EQ(loader->FontNames(), QStringList{QStringLiteral("DEJAVU SANS")});
    EXPECT_EQ(loader->FontFlags(), QStringList{QStringLiteral("I")});
    // A family that counts as installed was known to the windows before, so neither its load nor
    // its removal is announced.
    EXPECT_EQ(window.notices, 0);
    // Drawn from the file all the same, without a word to the windows.
    EXPECT_TRUE(faceRegistered(path));

    EXPECT_TRUE(loader->RemoveFont(0));
    EXPECT_EQ(window.notices, 0);
    EXPECT_FALSE(faceRegistered(path));
}

// The caller changes the installed list (installation appends to it): every
// change counts at the next load, letter case aside.
TEST_F(FontLoaderTest, ChangesOfTheInstalledListCountAtTheNextLoad)
{
    const QString family = QStringLiteral("Zelvar Probe Added Later");
    const QString path = font(QStringLiteral("fonts/Added.ttf"), family);
    // The steps work on one list in turn and depend on their order: "removed again" takes off what
    // the second step appended, and the last step starts from the list without it.
    struct Step { const char *name; std::function<void(QStringList &)> change; const char *flags; };
    const Step steps[] = {
        {"not installed", [](QStringList &) {}, "F"},
        {"appended in capitals", [&](QStringList &l) { l.append(family.toUpper()); }, "FI"},
        {"unchanged", [](QStringList &) {}, "FI"},
        {"removed again", [](QStringList &l) { l.removeLast(); }, "F"},
        {"entry replaced", [&](QStringList &l) { l[0] = family.toLower(); }, "FI"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // InstalledFonts() hands out the loader's own list, so the change is made in place and the
        // loader is not told. The last step replaces an entry without changing the list's length,
        // so a check by count alone would miss it.
        s.change(loader->InstalledFonts());
        ASSERT_TRUE(loader->LoadFont(path));
        EXPECT_EQ(loader->FontFlags(), QStringList{QString::fromLatin1(s.flags)});
        // Empties the flags, so that the next step again finds exactly one.
        loader->RemoveAllFonts();
    }
}

TEST_F(FontLoaderTest, TwoLoadsThenRemoveAllFonts)
{
    requireInstalledFamily();
    const QString family = QStringLiteral("Zelvar Probe Two Loads");
    const QString first = font(QStringLiteral("fonts/Probe.ttf"), family);
    const QString second = font(QStringLiteral("fonts/Sans.ttf"));
    FontChangeWatcher window;

    // Both loads make a scratch file at the same path, so the second has to cope with the one the
    // first left in use.
    ASSERT_TRUE(loader->LoadFont(first));
    ASSERT_TRUE(loader->LoadFont(second));
    EXPECT_EQ(loader->TTFFileNames(), (QStringList{first, second}));
    EXPECT_EQ(loader->FontNames(), (QStringList{family, InstalledFamily}));
    EXPECT_EQ(loader->FontFlags(), (QStringList{QStringLiteral("F"), QStringLiteral("FI")}));
    EXPECT_EQ(window.notices, 1); // the installed family caused none
    EXPECT_TRUE(faceRegistered(first));
    EXPECT_TRUE(faceRegistered(second));
    // Taken before the removal, when the entries that name these families still exist.
    const QStringList faceFamilies = loader->FaceFamilies();

    loader->RemoveAllFonts();
    EXPECT_TRUE(loader->TTFFileNames().isEmpty());
    EXPECT_TRUE(loader->FontNames().isEmpty());
    EXPECT_TRUE(loader->FontFlags().isEmpty());
    // One more for two entries removed: only the family that is not installed is worth a notice.
    EXPECT_EQ(window.notices, 2);
    for (const QString &faceFamily : faceFamilies)
        EXPECT_FALSE(familyRegistered(faceFamily));
    EXPECT_FALSE(QFileInfo::exists(tempFot()));
    // With nothing left under this path the call gives false. A registration that had been counted
    // twice would still be there to remove and give true.
    EXPECT_FALSE(RemoveFontResource(first)); // unregistered exactly once
}

TEST_F(FontLoaderTest, DestructionUnregistersEverything)
{
    const QString family = QStringLiteral("Zelvar Probe Destruction");
    const QString path = font(QStringLiteral("fonts/Probe.ttf"), family);
    ASSERT_TRUE(loader->LoadFont(path));
    // Kept in a variable because after the reset there is no registration left to ask for the
    // name.
    const QString faceFamily = RegisteredFaceFamily(path);
    EXPECT_TRUE(familyRegistered(faceFamily));
    loader.reset();
    EXPECT_FALSE(familyRegistered(faceFamily));
    EXPECT_FALSE(QFileInfo::exists(tempFot()));
}

TEST_F(FontLoaderTest, RemoveFontOutsideTheEntriesChangesNothing)
{
    requireInstalledFamily();
    ASSERT_TRUE(loader->LoadFont(font(QStringLiteral("fonts/Sans.ttf"))));
    const QStringList files = loader->TTFFileNames();
    // With one entry the only valid index is 0, so these are the nearest values on either side.
    for (const int index : {-1, 1}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(loader->RemoveFont(index));
        EXPECT_EQ(loader->TTFFileNames(), files);
        EXPECT_EQ(loader->FontNames(), QStringList{InstalledFamily});
        EXPECT_EQ(loader->FontFlags(), QStringList{QStringLiteral("FI")});
        // The scratch file is still in use by the remaining entry, so a refused index must not
        // delete it.
        EXPECT_TRUE(QFileInfo::exists(tempFot()));
    }
}

TEST_F(FontLoaderTest, RefusedRemovalStillDropsTheEntry)
{
    const QString path = font(QStringLiteral("fonts/Probe.ttf"), QStringLiteral("Zelvar Probe Refused"));
    ASSERT_TRUE(loader->LoadFont(path));
    // Made after the load, so it starts at 0 and any count would come from the removal.
    FontChangeWatcher window;
    ASSERT_TRUE(RemoveFontResource(path)); // someone else undid the registration
    // The result reports that the system had nothing to unregister, but the entry and its scratch
    // file go regardless. Keeping them would leave an entry that no later call could get rid of.
    EXPECT_FALSE(loader->RemoveFont(0));
    EXPECT_EQ(window.notices, 0);
    EXPECT_TRUE(loader->FontNames().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tempFot()));
}

TEST_F(FontLoaderTest, FileThatIsNoFontIsRefusedWithoutMessage)
{
    // A failed load must also clear away an old scratch file, not only one it wrote itself.
    writeStaleScratchFile("stale");
    const QString path = sandbox.write(QStringLiteral("fonts/Bogus.ttf"), "this is not a font at all");
    FontChangeWatcher window;
    EXPECT_FALSE(loader->LoadFont(path));
    EXPECT_TRUE(loader->FontNames().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(window.notices, 0);
    EXPECT_FALSE(QFileInfo::exists(tempFot()));
}

TEST_F(FontLoaderTest, DamagedFontFilesAreHandledWithoutHarm)
{
    const QByteArray whole = ReadTestFile(SystemFontFile(InstalledFile));
    ASSERT_FALSE(whole.isEmpty());
    // Renamed so that a load that does succeed cannot be confused with the installed family.
    const QByteArray renamed = WithFamilyName(whole, QStringLiteral("Zelvar Probe Damaged"));
    QByteArray scrambled = renamed;
    // Starts behind the 12-byte header, so the file still looks like a font and the damage is met
    // deeper in. Every 97th byte is altered: 12, 109, 206 and so on, which touches the table
    // directory as well as the tables.
    for (qsizetype i = 12; i < scrambled.size(); i += 97)
        scrambled[i] = char(scrambled.at(i) ^ 0x5A);
    const struct { const char *name; QByteArray bytes; } rows[] = {
        {"header_only", renamed.left(12)},
        {"table_directory_only", renamed.left(300)},
        {"first_kilobytes", renamed.left(4000)},
        {"half", renamed.left(renamed.size() / 2)},
        {"scrambled", scrambled},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = sandbox.write(QStringLiteral("fonts/%1.ttf").arg(QLatin1String(r.name)), r.bytes);
        // Either outcome is allowed, as it depends on how much damage the system tolerates. What
        // must hold is that the lists agree with it: one entry after success, none after refusal.
        if (loader->LoadFont(path)) {
            EXPECT_EQ(loader->TTFFileNames(), QStringList{path});
            EXPECT_EQ(loader->FontFlags().size(), 1);
        } else {
            EXPECT_TRUE(loader->FontNames().isEmpty());
        }
        loader->RemoveAllFonts();
        EXPECT_TRUE(loader->FontNames().isEmpty());
    }
}

TEST_F(FontLoaderTest, ResourceFileBesideANonFontGivesFalseWhenTheSystemRefuses)
{
    const QString path = sandbox.write(QStringLiteral("fonts/Bogus.ttf"), "not a font");
    const QByteArray fot("FONTRES:Bogus Family\0", 21);
    // The resource file supplies a family name, so finding a name is not what fails here. The load
    // is still refused because the font itself cannot be registered.
    const QString fotPath = sandbox.write(QStringLiteral("fonts/Bogus.FOT"), fot);
    FontChangeWatcher window;
    EXPECT_FALSE(loader->LoadFont(path));
    EXPECT_TRUE(loader->FontNames().isEmpty());
    EXPECT_EQ(window.notices, 0);
    EXPECT_EQ(ReadTestFile(fotPath), fot);
}

// A resource file beside the font that describes no font (another
// program's) is passed over without a word: the font's own name holds.
TEST_F(FontLoaderTest, ResourceFileWithoutAMarkerIsPassedOver)
{
    const QString path = font(QStringLiteral("fonts/NoName.ttf"), QStringLiteral("Zelvar Probe No Marker"));
    sandbox.write(QStringLiteral("fonts/NoName.FOT"), "no marker in here");
    ASSERT_TRUE(loader->LoadFont(path));
    EXPECT_EQ(loader->FontNames(), QStringList{QStringLiteral("Zelvar Probe No Marker")});
    // F shows that the loader went on as if no file lay beside the font and wrote its own scratch
    // file.
    EXPECT_EQ(loader->FontFlags(), QStringList{QStringLiteral("F")});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(faceRegistered(path));
}

// A long family name is read cut short, and the cut name still finds the
// family among those the font system knows (an installed one, here one the
// test makes known).
TEST_F(FontLoaderTest, LongFamilyNameIsCutAndStillResolvesToTheKnownFamily)
{
    const QString family = QStringLiteral("Zelvar Probe Family With A Really Long Name");
    // Guards the test's own premise: the name has 43 characters, and with 33 or fewer nothing
    // would be cut.
    ASSERT_GT(family.size(), 33);
    const QString path = font(QStringLiteral("fonts/Long.ttf"), family);
    ASSERT_TRUE(loader->LoadFont(path));
    const QString name = loader->FontNames().value(0);
    // The cut falls after "Really", at 33 characters.
    EXPECT_EQ(name, family.left(33));
    // The loader registers the face only under a private family, so the full name has to be made
    // known separately before a cut name can find it.
    const int known = QFontDatabase::addApplicationFont(path);
    ASSERT_GE(known, 0);
    // Undoes the registration on each way out, including an assertion that returns early.
    // Otherwise the family would stay known to the tests that follow.
    const auto forget = qScopeGuard([known] { QFontDatabase::removeApplicationFont(known); });

    EXPECT_EQ(ResolveFontFamily(name), family);
    // A start of 31 characters in capitals, "ZELVAR PROBE FAMILY WITH A REAL", is enough to find
    // the family.
    EXPECT_EQ(ResolveFontFamily(family.left(31).toUpper()), family);
    EXPECT_EQ(QFontInfo(QFont(ResolveFontFamily(name))).family(), family);
    // Differs from the family at its last letter, so it is the start of no known name and comes
    // back unchanged.
    EXPECT_EQ(ResolveFontFamily(QStringLiteral("Zelvar Probe Family With A Rx")),
              QStringLiteral("Zelvar Probe Family With A Rx"));
}

// ExtractFontName over resource files of every shape.
struct ExtractCase
{
    const char *name;
    QByteArray bytes;
    // The name after decoding. It can be empty although the marker was found, which is why found
    // is a separate field.
    QString expected;
    bool found;
};

class FontLoaderExtract : public FontLoaderTest, public ::testing::WithParamInterface<ExtractCase>
{
};

TEST_P(FontLoaderExtract, TakesTheNameBehindTheMarker)
{
    const ExtractCase &c = GetParam();
    const QString fot = sandbox.write(QStringLiteral("x.FOT"), c.bytes);
    EXPECT_EQ(loader->ExtractFontName(fot), c.expected);
    // The message depends on the marker, not on the name: an empty name behind a marker is silent,
    // while a file without a marker gives exactly one error.
    EXPECT_EQ(messages, c.found ? QStringList{} : QStringList{LoadStr(2000)});
    // value() gives a default for an empty list, so a missing message fails the check instead of
    // reading outside the list.
    if (!c.found)
        EXPECT_EQ(kinds.value(0), mkError);
}

QByteArray fill(int n) { return QByteArray(n, 'x'); }
// Takes the length explicitly so that NULs inside the text are kept; building from the pointer
// alone would stop at the first.
QByteArray bytes(const char *s, int n) { return QByteArray(s, n); }

// Two limits meet here: 1024 bytes of the file and 33 bytes of name. A marker at 1010 has its name
// begin at 1018, so six bytes remain, "ABCDEF". At 1016 the marker just fits and the name is
// empty; at 1020 it is split and not found. After 32 letters a two-byte character is cut in half
// and dropped. Bytes that are not UTF-8 are read as Windows-1252. Control characters become spaces
// inside the name and vanish at its ends.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FontLoaderExtract,
    ::testing::Values(
        ExtractCase{"short", bytes("FONTRES:Arial\0tail", 18), QStringLiteral("Arial"), true},
        ExtractCase{"after_header", fill(100) + bytes("FONTRES:Times\0", 14), QStringLiteral("Times"), true},
        ExtractCase{"first_of_two", bytes("FONTRES:One\0FONTRES:Two\0", 24), QStringLiteral("One"), true},
        ExtractCase{"exactly_33_at_end", "FONTRES:" + QByteArray(33, 'A'), QString(33, QLatin1Char('A')), true},
        ExtractCase{"exactly_33_then_nul", "FONTRES:" + QByteArray(33, 'B') + bytes("\0", 1),
                    QString(33, QLatin1Char('B')), true},
        ExtractCase{"longer_cut_to_33", "FONTRES:" + QByteArray(40, 'C') + bytes("\0", 1),
                    QString(33, QLatin1Char('C')), true},
        ExtractCase{"empty_name", bytes("FONTRES:\0", 9), QString(), true},
        ExtractCase{"name_cut_by_1024_bytes", fill(1010) + "FONTRES:ABCDEFGHIJ", QStringLiteral("ABCDEF"), true},
        ExtractCase{"marker_ends_at_1023", fill(1016) + "FONTRES:Late", QString(), true},
        ExtractCase{"marker_across_1024", fill(1020) + "FONTRES:Late", QString(), false},
        ExtractCase{"marker_beyond_1024", fill(1024) + "FONTRES:Late", QString(), false},
        ExtractCase{"marker_in_other_case", "fontres:Arial", QString(), false},
        ExtractCase{"no_marker", "just some bytes", QString(), false},
        ExtractCase{"empty_file", QByteArray(), QString(), false},
        ExtractCase{"utf8_name", "FONTRES:Caf\xC3\xA9 Sans" + bytes("\0", 1), QStringLiteral("Caf\u00E9 Sans"), true},
        ExtractCase{"utf8_cut_inside_character", "FONTRES:" + QByteArray(32, 'D') + "\xC3\xA9",
                    QString(32, QLatin1Char('D')), true},
        ExtractCase{"single_byte_name", "FONTRES:Caf\xE9" + bytes("\0", 1), QStringLiteral("Caf\u00E9"), true},
        ExtractCase{"windows_1252_name", "FONTRES:Zel\x80 \x92s\x81" + bytes("\0", 1),
                    QStringLiteral("Zel\u20AC \u2019s"), true},
        ExtractCase{"control_characters", bytes("FONTRES:\x01Zel\x02var\tCtl\x1f\0", 22), QStringLiteral("Zel var Ctl"),
                    true}),
    [](const auto &info) { return std::string(info.param.name); });

struct IOFailureCase
{
    const char *name;
    const char *relPath;
    // Handed to IOErrorText to build the expected text, so the rows tell apart a missing file, a
    // missing folder and a path that is a folder.
    int code;
};

class FontLoaderIOFailure : public FontLoaderTest, public ::testing::WithParamInterface<IOFailureCase>
{
};

TEST_P(FontLoaderIOFailure, ShowsTheIOErrorThenTheExtractionError)
{
    // Only the row "directory" needs this folder; the other two rely on their paths not existing.
    QDir(sandbox.path()).mkpath(QStringLiteral("adir"));
    EXPECT_EQ(loader->ExtractFontName(sandbox.file(QLatin1String(GetParam().relPath))), QString());
    // The order matters: first the reason the file could not be read, then the general message
    // that no name was found. The result is an empty name.
    EXPECT_EQ(messages, (QStringList{IOErrorText(GetParam().code), LoadStr(2000)}));
    EXPECT_EQ(kinds, (QList<TMessageKind>{mkError, mkError}));
}

INSTANTIATE_TEST_SUITE_P(Failures, FontLoaderIOFailure,
                         ::testing::Values(IOFailureCase{"missing_file", "none.FOT", 2},
                                           IOFailureCase{"missing_directory", "nodir/none.FOT", 3},
                                           IOFailureCase{"directory", "adir", 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontLoaderTest, UnreadableResourceFileReportsAccessDenied)
{
    const QString fot = sandbox.write(QStringLiteral("locked.FOT"), "FONTRES:Locked\0");
    QFile::setPermissions(fot, QFileDevice::WriteOwner);
    // Some accounts, such as root, can read the file in spite of its permissions. The failure
    // cannot be brought about then.
    if (QFile(fot).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_EQ(loader->ExtractFontName(fot), QString());
    EXPECT_EQ(messages, (QStringList{IOErrorText(5), LoadStr(2000)}));
}

TEST_F(FontLoaderTest, BroadcastReachesEveryTopLevelWidgetBeforeLoadFontReturns)
{
    FontChangeWatcher first, second;
    auto *child = new FontChangeWatcher;
    // With a parent the child is no longer a top-level window, so the broadcast must pass it by.
    // The parent also owns it from now on and deletes it.
    child->setParent(&first);
    // Only one of the two is shown, which proves that hidden top-level windows are told too.
    second.show();

    ASSERT_TRUE(loader->LoadFont(font(QStringLiteral("fonts/Probe.ttf"), QStringLiteral("Zelvar Probe Broadcast"))));
    // No events are processed between the load and this check, so a notice that was merely queued
    // would not have been counted yet.
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    EXPECT_EQ(child->notices, 0);

    loader->RemoveAllFonts();
    EXPECT_EQ(first.notices, 2);
    EXPECT_EQ(second.notices, 2);
}

// Kinds, with the family list replaced.
struct KindsCase
{
    const char *name;
    TFontKinds kinds;
    QStringList expected;
};

// Families of every kind, a duplicate in other letter case, a name with a
// NUL inside and an empty one.
QList<TFontFamilyReport> fakeFamilies()
{
    // The expected lists keep this order. "OUTLINE FACE" repeats an earlier name and the first
    // spelling wins; the name of 15 characters ends at its NUL and becomes "Cut Face"; the empty
    // name is dropped. Six of the eight entries remain.
    return QList<TFontFamilyReport>{
        {QStringLiteral("Device Face"), FontTypeDevice},
        {QStringLiteral("Outline Face"), FontTypeTrueType},
        {QStringLiteral("Raster Face"), FontTypeRaster},
        {QStringLiteral("Combined Face"), FontTypeDevice | FontTypeTrueType},
        {QStringLiteral("Plain Face"), 0},
        {QStringLiteral("OUTLINE FACE"), FontTypeTrueType},
        {QString::fromLatin1("Cut Face\0hidden", 15), FontTypeTrueType},
        {QString(), FontTypeTrueType},
    };
}

const QStringList AllFakeFamilies{"Device Face", "Outline Face", "Raster Face",
                                  "Combined Face", "Plain Face", "Cut Face"};

class FontLoaderKinds : public FontLoaderTest, public ::testing::WithParamInterface<KindsCase>
{
protected:
    // The base setup comes first, so the fixture's own loader still lists the real families; the
    // replaced source serves the static call in the test. The base teardown removes the source
    // again.
    void SetUp() override
    {
        FontLoaderTest::SetUp();
        SetFontFamilySource(fakeFamilies);
    }
};

TEST_P(FontLoaderKinds, ListsTheFamiliesOfTheAskedKindsOnce)
{
    // The old entry shows that the list is replaced and not added to. The result is the caller's
    // own list, not a copy, which the address check below confirms.
    QStringList list{QStringLiteral("old entry")};
    QStringList &result = TFontLoader::GetInstalledFontFamilies(list, GetParam().kinds);
    EXPECT_EQ(&result, &list);
    EXPECT_EQ(list, GetParam().expected);
}

// A family belongs to exactly one kind. "Combined Face" is both device and TrueType, yet is found
// under neither, only under other, next to the face with no type at all.
INSTANTIATE_TEST_SUITE_P(
    Sets, FontLoaderKinds,
    ::testing::Values(
        KindsCase{"all", AllFontKinds, AllFakeFamilies},
        KindsCase{"truetype", FontKindBit(fkTrueType), {"Outline Face", "Cut Face"}},
        KindsCase{"device", FontKindBit(fkDevice), {"Device Face"}},
        KindsCase{"raster", FontKindBit(fkRaster), {"Raster Face"}},
        KindsCase{"other", FontKindBit(fkOther), {"Combined Face", "Plain Face"}},
        KindsCase{"none", 0, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontLoaderTest, ConstructorListsFamiliesOfAllKinds)
{
    // Must come before the new loader, because the constructor reads the family source.
    SetFontFamilySource(fakeFamilies);
    TFontLoader fresh;
    EXPECT_EQ(fresh.InstalledFonts(), AllFakeFamilies);
}

TEST(FontKindOfType, MapsExactValuesOnly)
{
    // The types are bits, but only a single bit has a kind of its own: 2 is device and 4 is
    // TrueType, while 6, both together, is other. So are 0, bits beyond these and negative values.
    const struct { int type; TFontKind kind; } rows[] = {
        {0, fkOther}, {1, fkRaster}, {2, fkDevice}, {3, fkOther}, {4, fkTrueType},
        {5, fkOther}, {6, fkOther}, {7, fkOther}, {8, fkOther}, {-1, fkOther},
    };
    for (const auto &r : rows)
        EXPECT_EQ(FontKindOfType(r.type), r.kind) << "type " << r.type;
}

// FindPattern and UpCaseUmlaut.
struct FindCase
{
    const char *name;
    QByteArray buffer;
    QByteArray pattern;
    bool caseSensitive;
    bool found;
    // Index of the first matching byte. The -1 in the rows without a match is only a filler, as
    // the position is not compared then.
    int position;
};

class FindPatternTable : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(FindPatternTable, FindsTheEarliestMatch)
{
    const FindCase &c = GetParam();
    // A value no row expects, so a match reported without setting the position is noticed.
    int position = 12345;
    // The second argument is the index of the last byte, not the length: three bytes give 2, and
    // an empty buffer gives -1, for which nothing may be read.
    const bool found = FindPattern(reinterpret_cast<const std::uint8_t *>(c.buffer.constData()),
                                   int(c.buffer.size()) - 1, c.pattern, c.caseSensitive, position);
    EXPECT_EQ(found, c.found);
    if (found)
        EXPECT_EQ(position, c.position);
}

// "bc" in "abcabc" is at 1 and 4, and 1 must come back. Without regard to case the bytes E4, F6
// and FC match C4, D6 and DC, but E9 does not match C9. The literal with DF is split in two
// because the E or e after it would otherwise be read as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindPatternTable,
    ::testing::Values(
        FindCase{"at_start", "FONTRES:x", "FONTRES:", true, true, 0},
        FindCase{"earliest_of_two", "abcabc", "bc", true, true, 1},
        FindCase{"at_the_very_end", "xxxxab", "ab", true, true, 4},
        FindCase{"whole_buffer", "abc", "abc", true, true, 0},
        FindCase{"absent", "abcdef", "xyz", true, false, -1},
        FindCase{"partial_at_end", "xxxab", "abc", true, false, -1},
        FindCase{"longer_than_buffer", "ab", "abc", true, false, -1},
        FindCase{"empty_buffer", "", "a", true, false, -1},
        FindCase{"case_differs_exact", "FontRes:", "FONTRES:", true, false, -1},
        FindCase{"case_blind_letters", "xxFontRes:", "FONTRES:", false, true, 2},
        FindCase{"case_blind_umlauts", "gr\xE4\xF6\xFC", "GR\xC4\xD6\xDC", false, true, 0},
        FindCase{"umlauts_exact", "gr\xE4\xF6\xFC", "GR\xC4\xD6\xDC", true, false, -1},
        FindCase{"sharp_s_not_folded", "STRA\xDF" "E", "stra\xDF" "e", false, true, 0},
        FindCase{"other_accents_not_folded", "\xE9t\xE9", "\xC9T\xC9", false, false, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UpCaseUmlaut, FoldsAsciiLettersAndGermanUmlautsOnly)
{
    // The backquote and the brace are the neighbours of a and z and catch a range that is one too
    // wide. The umlauts drop by 32 as the letters do, 228 to 196, but 233 and 224 must stay
    // although the same step would give their capitals.
    const struct { int in, out; } rows[] = {
        {'a', 'A'}, {'m', 'M'}, {'z', 'Z'}, {'A', 'A'}, {'Z', 'Z'}, {'`', '`'}, {'{', '{'}, {'0', '0'},
        {228, 196}, {246, 214}, {252, 220}, {196, 196}, {223, 223}, {233, 233}, {224, 224}, {255, 255}, {0, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(int(UpCaseUmlaut(std::uint8_t(r.in))), r.out) << "byte " << r.in;
}

// Two instances of the program switching between fonts at the same time,
// from the same program directory: each keeps its own scratch file, so
// neither ever fails to load a valid font or shows an error.
TEST(FontLoaderInstances, TwoInstancesSwitchingFontsDoNotDisturbEachOther)
{
    // This test stands outside the shared fixture, so it makes its own sandbox and checks for the
    // font itself, by way of an empty path from the copies.
    TestSandbox sandbox;
    const QString a = CopyFontInto(sandbox, InstalledFile, QStringLiteral("fonts/A.ttf"), QStringLiteral("Zelvar A"));
    const QString b = CopyFontInto(sandbox, InstalledFile, QStringLiteral("fonts/B.ttf"), QStringLiteral("Zelvar B"));
    if (a.isEmpty() || b.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not on this machine (scripts/setup-deps installs it)";
    // Both processes get the same arguments, the program directory included. Anything they kept in
    // that directory would be shared between them.
    const QStringList args = {sandbox.exeDir(), QStringLiteral("300"), a, b};
    QProcess first, second;
    // Both are started before either is waited for; waiting inside this loop would run them one
    // after the other and they would never meet.
    for (QProcess *p : {&first, &second}) {
        // Errors go straight to the test's own output, while standard output is held back for the
        // failure message below.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(LOADER_SWITCHER), args);
    }
    for (QProcess *p : {&first, &second}) {
        // Waits without a time limit, so a slow machine does not turn into a failure.
        ASSERT_TRUE(p->waitForFinished(-1));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << "failed loads, error boxes: " << p->readAllStandardOutput().toStdString();
    }
    // Checked after both have ended: the shared directory must have stayed free of scratch files.
    EXPECT_FALSE(QFileInfo::exists(sandbox.exeDir() + QStringLiteral("Temp.FOT")));
}

} // namespace

// ---- the font shown ------------------------------------------------------------------

// What the main window asks of the font it shows, without a window.
TEST_F(FontLoaderTest, ShownFontOfALoadedFaceAndOfAnInstalledFamily)
{
    // Name 1 is the family and name 2 the style in a font's name table. The style here is an
    // unusual one, so a result made up from weight and slant alone would not match it.
    const QString path = CopyFontWithNames(sandbox, InstalledFile, QStringLiteral("fonts/Cond.ttf"),
                                           {WindowsName(1, QStringLiteral("Zelvar Shown")),
                                            WindowsName(2, QStringLiteral("Condensed Italic"))});
    ASSERT_TRUE(loader->LoadInstead(path));
    const TShownFont file = TShownFont::OfLoadedFile(*loader, 0, true);
    EXPECT_EQ(file.File(), path);
    EXPECT_EQ(file.Family(), "Zelvar Shown");
    EXPECT_EQ(file.Style(), "Condensed Italic");
    EXPECT_EQ(file.Name(), "Zelvar Shown Condensed Italic");
    // Drawing goes by the private family of the registration, while Family() and Name() give what
    // the user reads.
    EXPECT_EQ(file.DrawFamily(), RegisteredFaceFamily(path));
    EXPECT_FALSE(file.Installed());
    EXPECT_TRUE(file.Faces().isEmpty()) << "a single font offers no choice of faces";
    // Copies share the facts: read by one, read for all.
    const TShownFont copy = file;
    // Facts are read on demand: the copy is made while they are still unread, and the first call
    // of Facts() through the original fills them in for both. The equal pointers prove that there
    // is one set of facts, not two alike.
    EXPECT_FALSE(file.FactsRead());
    ASSERT_NE(file.Facts(), nullptr);
    EXPECT_EQ(file.Facts()->path, path);
    EXPECT_TRUE(copy.FactsRead());
    EXPECT_EQ(copy.Facts(), file.Facts());

    requireInstalledFamily();
    const TShownFont family = TShownFont::OfInstalledFamily(InstalledFamily);
    // An installed family has no file of its own to report, but its facts are still found by
    // looking up the font file behind the family.
    EXPECT_TRUE(family.File().isEmpty());
    EXPECT_EQ(family.Name(), InstalledFamily);
    EXPECT_EQ(family.DrawFamily(), InstalledFamily);
    EXPECT_TRUE(family.Installed());
    ASSERT_NE(family.Facts(), nullptr);
    EXPECT_TRUE(family.Facts()->path.endsWith(InstalledFile));
}

// A failed switch leaves nothing registered, the file before included.
TEST_F(FontLoaderTest, LoadInsteadLetsGoOfEverythingWhenTheNewFileFails)
{
    const QString good = font(QStringLiteral("fonts/Good.ttf"), QStringLiteral("Zelvar Probe Good"));
    const QString bad = sandbox.write(QStringLiteral("fonts/Bad.ttf"), "not a font");
    ASSERT_TRUE(loader->LoadInstead(good));
    // Asked while the good font is loaded, as the failed switch below takes away the registration
    // the name comes from.
    const QString goodFace = RegisteredFaceFamily(good);
    ASSERT_TRUE(familyRegistered(goodFace));
    EXPECT_FALSE(loader->LoadInstead(bad));
    EXPECT_TRUE(loader->FontNames().isEmpty());
    // No registration may be left waiting for later release: after a failure there is no new font
    // that could take over from the old one.
    EXPECT_EQ(RetiredFontResourceCount(), 0);
    EXPECT_FALSE(familyRegistered(goodFace));
}

// Within a switch the scratch file before is only moved aside; once the
// program is idle nothing of it is left, and the scratch file names the
// font shown.
TEST_F(FontLoaderTest, SwitchLeavesOnlyTheShownFontsScratchFile)
{
    const QString first = font(QStringLiteral("fonts/First.ttf"), QStringLiteral("Zelvar Probe First"));
    const QString second = font(QStringLiteral("fonts/Second.ttf"), QStringLiteral("Zelvar Probe Second"));
    // The pattern also takes names with something added behind "Temp.FOT", and hidden files are
    // included, so a file moved aside shows up in the list.
    const auto leftovers = [] {
        return QDir(ScratchDir()).entryList({QStringLiteral("Temp.FOT*")}, QDir::Files | QDir::Hidden);
    };
    // Goes back to the first font at the end, so a file moved aside earlier for the same font
    // cannot be mistaken for the current one.
    for (const QString &file : {first, second, first}) {
        ASSERT_TRUE(loader->LoadInstead(file));
        EXPECT_EQ(loader->ExtractFontName(tempFot()), QFileInfo(file).baseName() == QStringLiteral("First")
                                                          ? QStringLiteral("Zelvar Probe First")
                                                          : QStringLiteral("Zelvar Probe Second"));
    }
    // Gives the event loop something to wake up for. Waiting for more events would block for good
    // if none were pending.
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("Temp.FOT")});
    loader->RemoveAllFonts();
    EXPECT_TRUE(leftovers().isEmpty());
}

// After an installation the face counts as installed, its family is listed
// once, and the windows hear of it; other faces of the family do not count.
TEST_F(FontLoaderTest, NoteInstalledMakesTheFaceInstalled)
{
    // Both files get the same family and differ in style only, which makes them two faces of one
    // family.
    const auto face = [this](const char *file, const char *style) {
        return CopyFontWithNames(sandbox, InstalledFile, QStringLiteral("fonts/") + QLatin1String(file),
                                 {WindowsName(1, QStringLiteral("Zelvar Noted")), WindowsName(2, QLatin1String(style))});
    };
    const QString bold = face("Bold.ttf", "Bold");
    const QString regular = face("Regular.ttf", "Regular");
    FontChangeWatcher window;
    ASSERT_TRUE(loader->LoadInstead(bold));
    EXPECT_EQ(loader->FontFlags(), QStringList{"F"});
    // The load itself has already sent notices, so the count so far is kept and only the
    // difference is checked.
    const int notices = window.notices;
    // The result tells whether the family was new to the installed list; the repeat at the end of
    // the test gives false.
    EXPECT_TRUE(loader->NoteInstalled(0, bold));
    EXPECT_EQ(window.notices, notices + 1);
    EXPECT_EQ(loader->InstalledFonts().count(QStringLiteral("Zelvar Noted")), 1);
    // The family is in the list for both rows, yet only the bold face gets I. Once a face has been
    // noted, a matching family name alone no longer settles it.
    const struct { const char *name; QString file; const char *flags; } after[] = {
        {"the face installed", bold, "FI"}, {"another face of the family", regular, "F"}};
    for (const auto &a : after) {
        SCOPED_TRACE(a.name);
        ASSERT_TRUE(loader->LoadInstead(a.file));
        EXPECT_EQ(loader->FontFlags(), QStringList{QLatin1String(a.flags)});
    }
    // The family is not listed twice.
    ASSERT_TRUE(loader->LoadInstead(bold));
    EXPECT_FALSE(loader->NoteInstalled(0, bold));
    EXPECT_EQ(loader->InstalledFonts().count(QStringLiteral("Zelvar Noted")), 1);
}

// A copy still holds the font shown when one of its faces carries the
// family, named as it will be once installed.
TEST_F(FontLoaderTest, CopyHoldsTheShownFamilyByItsInstalledName)
{
    const QString named = font(QStringLiteral("copies/named.ttf"), QStringLiteral("Zelvar Copy Check"));
    // Has a style but no family name, so there is nothing in the font to compare and the file's
    // name has to serve.
    const QString nameless = CopyFontWithNames(sandbox, InstalledFile, QStringLiteral("copies/tmp123.ttf"),
                                               {WindowsName(2, QStringLiteral("Regular"))});
    const QString longName = font(QStringLiteral("copies/long.ttf"),
                                  QStringLiteral("Zelvar Copy Check With A Long Family Name"));
    // Nameless fonts go by the base name of the path they will be installed under: "/f/Installed
    // Name.ttf" gives "Installed Name", and the temporary "tmp123" counts for nothing. A shown
    // name of 31 characters may be a cut one and matches as a start; "Zelvar Copy", with 11, is
    // too short to have been cut and must match in full.
    const struct { const char *name; QString copy, shown, installedAs; bool holds; } rows[] = {
        {"same family", named, "Zelvar Copy Check", "/f/named.ttf", true},
        {"letter case aside", named, "zelvar copy check", "/f/named.ttf", true},
        {"another family", named, "Zelvar Other", "/f/named.ttf", false},
        {"nameless, by its installed name", nameless, "Installed Name", "/f/Installed Name.ttf", true},
        {"nameless, not by the temporary name", nameless, "tmp123", "/f/Installed Name.ttf", false},
        {"cut name by its start", longName, "Zelvar Copy Check With A Long F", "/f/long.ttf", true},
        {"short name is no start", named, "Zelvar Copy", "/f/named.ttf", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(CopyHoldsShownFamily(r.copy, r.shown, r.installedAs), r.holds) << r.name;
}
