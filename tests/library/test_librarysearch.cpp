// Searches over an indexed library: a table of queries and the faces each
// must find, on fonts made at test time (names, languages, features, axes
// and characters chosen) and on Debian's fonts with known answers.
#include "library/library.h"
#include "library/libraryindexer.h"
#include "library/librarysearch.h"
#include "library/query.h"
#include "support/libraryfonts.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A face as the table names it: its file's name, and "#n" for a face of a
// collection other than the first.
QString faceName(const TFaceRecord &f)
{
    // The folder is dropped here, so two files of the same name in different folders would give
    // the same string. Results are compared by these strings, so the file names of one library
    // have to differ.
    return QFileInfo(f.path).fileName() + (f.faceIndex ? QStringLiteral("#%1").arg(f.faceIndex) : QString());
}

// Parses the text, searches, and gives the names of the faces found in sorted order, so a test
// compares what was found and not the order in which the search gave it.
QStringList run(const TLibrary &library, const QString &text)
{
    TQuery query;
    TQueryError error;
    // An ASSERT cannot stand here, since it returns without a value and this function has one to
    // give. A text that does not parse is recorded as a failure and the search still runs.
    EXPECT_TRUE(ParseQuery(text, &query, &error)) << text.toStdString() << ": " << error.message.toStdString();
    QStringList out;
    // Search gives indexes into Faces(), not records, so each one is looked up in the same
    // library.
    for (int i : library.Search(query))
        out.append(faceName(library.Faces()[i]));
    // The sort goes by character code, and expected lists must follow it: "hungarian-near.ttf"
    // comes before "hungarian.ttf" because "-" is 0x2D and "." is 0x2E, and "collection.ttc" comes
    // before "collection.ttc#1" as its prefix.
    out.sort();
    return out;
}

// The library is built and indexed once for the whole suite. The tests only search it and sort
// their own lists of indexes, so they can run in any order.
class MadeFonts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Both pointers stay null here, which is the sign by which SetUp skips each test.
        if (LibraryFontsDir().isEmpty())
            return;
        sandbox_ = new TestSandbox;
        const QString folder = sandbox_->file(QStringLiteral("fonts"));
        QDir().mkpath(folder);
        // The fonts are copied so that the duplicate made below lands in the sandbox and not in
        // the folder of made fonts, which other tests use too.
        for (const QString &name : QDir(LibraryFontsDir()).entryList(QDir::Files))
            QFile::copy(LibraryFontsDir() + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
        // The same bytes twice: duplicates.
        QFile::copy(LibraryFontsDir() + QStringLiteral("/fstype8.ttf"), folder + QStringLiteral("/fstype8-copy.ttf"));
        // Both databases lie in the sandbox, so the library of the user who runs the tests is
        // neither read nor changed.
        TLibraryPaths paths;
        paths.indexFile = sandbox_->file(QStringLiteral("cache/index.sqlite"));
        paths.userFile = sandbox_->file(QStringLiteral("data/library.sqlite"));
        library_ = new TLibrary(paths);
        library_->Open();
        library_->AddFolder(folder);
        // mono.ttf stands for an installed font as well.
        UpdateLibraryIndex(library_->Store(), {folder + QStringLiteral("/mono.ttf")}, {}, nullptr);
        // The update wrote through the store, behind the library object. Reload has the library
        // take up the result before a test asks for Faces().
        library_->Reload();
    }
    static void TearDownTestSuite()
    {
        // The library goes first, as its database files lie in the sandbox. Both deletes do
        // nothing when the suite was skipped and the pointers are null.
        delete library_;
        delete sandbox_;
        // Cleared so that a repeated run in the same process cannot mistake a deleted library for
        // a built one.
        library_ = nullptr;
        sandbox_ = nullptr;
    }
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the bodies may use library_ without
        // a check.
        if (!library_)
            GTEST_SKIP() << "fontTools cannot make the test fonts";
    }

    static TestSandbox *sandbox_;
    static TLibrary *library_;
};

TestSandbox *MadeFonts::sandbox_ = nullptr;
TLibrary *MadeFonts::library_ = nullptr;

struct QueryCase
{
    const char *name;
    const char *query;
    // The complete result, in the order run() sorts it. A face missing from the list fails the
    // case just as an extra one does.
    QStringList found;
};

const QList<QueryCase> &madeFontCases()
{
    // Terms are joined by "and" within one face. "lang:hu~" gives hungarian-near.ttf and
    // hungarian.ttf, and "-has:ő" then takes out hungarian.ttf, which has the letter.
    // "feature:smcp feature:ss01" finds nothing, although layout.ttf has the first. The word
    // "pair" finds both faces of the collection, while the phrase "pair bold" finds none, as no
    // single name holds it.
    static const QList<QueryCase> cases = {
        {"Language", "lang:hu", {"hungarian.ttf"}},
        {"LanguageNearMissToo", "lang:hu~", {"hungarian-near.ttf", "hungarian.ttf"}},
        {"LanguageUpperCase", "LANG:HU", {"hungarian.ttf"}},
        {"Script", "script:cyrl", {"layout.ttf"}},
        {"TwoFeatures", "feature:smcp feature:liga", {"layout.ttf"}},
        {"FeatureItLacks", "feature:smcp feature:ss01", {}},
        {"Axis", "axis:wdth", {"variable.ttf"}},
        {"Variable", "variable", {"variable.ttf"}},
        {"Mono", "mono", {"mono-unflagged.ttf", "mono.ttf"}},
        {"Colour", "colour", {"colour.ttf"}},
        {"ColorToo", "color", {"colour.ttf"}},
        {"KindCff", "kind:cff", {"cff.otf"}},
        {"KindBitmap", "kind:bitmap", {"bitmap.ttf"}},
        {"Broken", "broken", {"not-a-font.ttf", "truncated.ttf"}},
        {"Installed", "installed", {"mono.ttf"}},
        {"Duplicate", "duplicate", {"fstype8-copy.ttf", "fstype8.ttf"}},
        {"Missing", "missing", {}},
        {"WordInBothFacesOfACollection", "pair", {"collection.ttc", "collection.ttc#1"}},
        {"PhraseDoesNotSpanTwoNames", "\"pair bold\"", {}},
        {"PhraseInOneName", "\"library pair\" bold", {"collection.ttc#1"}},
        {"WordsAllMustHold", "library bold -pair -names", {}},
        {"NameInAnotherLanguage", "könyvtárnevek", {"names.ttf"}},
        {"NameWithoutItsAccents", "konyvtarnevek", {"names.ttf"}},
        {"NameOfARegion", "\"bibliotheksnamen schweiz\"", {"names.ttf"}},
        {"HasCharacters", "has:\"őű\"", {"hungarian.ttf"}},
        {"HasWithLanguage", "has:\"fi\" lang:hu~", {"hungarian-near.ttf", "hungarian.ttf"}},
        {"HasCyrillic", "has:\"аб\"", {"layout.ttf"}},
        {"NegatedHas", "lang:hu~ -has:ő", {"hungarian-near.ttf"}},
        {"Combined", "static mono -installed", {"mono-unflagged.ttf"}},
        {"NegatedLanguageKeepsTheRest", "-lang:hu~ kind:truetype lang:hu", {}},
    };
    return cases;
}

TEST_F(MadeFonts, QueriesFindExactlyTheirFaces)
{
    // The loop goes on after a failure, so one run reports each case that is wrong, by its name
    // and query.
    for (const QueryCase &c : madeFontCases())
        EXPECT_EQ(run(*library_, QString::fromUtf8(c.query)), c.found) << c.name << ": " << c.query;
}

TEST_F(MadeFonts, EmptyQueryFindsEveryFaceAndNegationsSplitThem)
{
    // An empty text parses to a query without terms, which no face can fail. Broken faces are
    // therefore counted here as well.
    const QStringList all = run(*library_, QString());
    EXPECT_EQ(all.size(), library_->Faces().size());
    // Each filter is a single term, because a dash negates just the term it touches. With two
    // terms the negated text would not be the complement.
    for (const char *filter : {"mono", "lang:hu", "variable", "broken", "has:ő", "feature:liga", "pair"}) {
        const QStringList with = run(*library_, QString::fromUtf8(filter));
        const QStringList without = run(*library_, QStringLiteral("-") + QString::fromUtf8(filter));
        // The sizes alone could agree by chance, with one face in both lists and another in
        // neither. Together with the check below for common faces they show a true split.
        EXPECT_EQ(with.size() + without.size(), all.size()) << filter;
        for (const QString &f : with)
            EXPECT_FALSE(without.contains(f)) << filter << " " << f.toStdString();
    }
}

TEST_F(MadeFonts, ResultsSortByFamilyStyleOrDate)
{
    TQuery query;
    TQueryError error;
    ASSERT_TRUE(ParseQuery(QStringLiteral("pair"), &query, &error));
    QList<int> found = library_->Search(query);
    // SortFaces reorders the list of indexes in place and needs the records to compare them.
    SortFaces(found, library_->Faces(), TFaceOrder::Style);
    // Stops the test before found[0] is read from a list that may be empty.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(library_->Faces()[found[0]].style, QStringLiteral("Bold"));
    found = library_->Search(TQuery());
    SortFaces(found, library_->Faces(), TFaceOrder::Family);
    // Comparing neighbours is enough to prove the whole order. Equal families are allowed, since
    // several faces may share one.
    for (qsizetype i = 1; i < found.size(); ++i)
        EXPECT_LE(library_->Faces()[found[i - 1]].family.compare(library_->Faces()[found[i]].family, Qt::CaseInsensitive), 0);
}

// Debian's fonts, whose answers are known.
class DebianFonts : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sandbox_ = new TestSandbox;
        TLibraryPaths paths;
        paths.indexFile = sandbox_->file(QStringLiteral("cache/index.sqlite"));
        paths.userFile = sandbox_->file(QStringLiteral("data/library.sqlite"));
        library_ = new TLibrary(paths);
        library_->Open();
        // A folder that is not there is passed over, so the suite still runs, but the cases that
        // must find its fonts then fail instead of being skipped.
        for (const char *dir : {"/usr/share/fonts/truetype/inter-vf", "/usr/share/fonts/truetype/firacode",
                                "/usr/share/fonts/truetype/dejavu"})
            if (QFileInfo(QString::fromLatin1(dir)).isDir())
                library_->AddFolder(QString::fromLatin1(dir));
        // This font is handed over in the list of files and not through a folder, which is what
        // makes it count as installed. The query "script:armn installed" relies on that.
        UpdateLibraryIndex(library_->Store(),
                           {QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansArmenian-Regular.ttf")}, {}, nullptr);
        library_->Reload();
    }
    static void TearDownTestSuite()
    {
        delete library_;
        delete sandbox_;
    }
    static TestSandbox *sandbox_;
    static TLibrary *library_;
};

TestSandbox *DebianFonts::sandbox_ = nullptr;
TLibrary *DebianFonts::library_ = nullptr;

// Unlike QueryCase this holds no complete result. The font folders may hold further faces, so a
// face in neither list may be found or not.
struct KnownAnswer
{
    const char *name;
    const char *query;
    QStringList includes; // file names
    QStringList excludes;
};

TEST_F(DebianFonts, KnownAnswers)
{
    // "axis:wght axis:slnt" must find Inter.var.ttf, which has both axes, and must not find
    // Inter-roman.var.ttf, which "lang:hu" on its own does find. The excluded names thus show that
    // a query narrows the result and does not merely find something.
    const QList<KnownAnswer> cases = {
        {"InterAxes", "axis:wght axis:slnt", {"Inter.var.ttf"}, {"Inter-roman.var.ttf", "FiraCode-Regular.ttf"}},
        {"InterFeatures", "feature:ss01 feature:cv11 feature:tnum variable", {"Inter-roman.var.ttf"}, {"FiraCode-Regular.ttf"}},
        {"FiraCodeMono", "mono feature:calt script:cyrl", {"FiraCode-Regular.ttf", "FiraCode-Bold.ttf"}, {"Inter.var.ttf"}},
        {"DejaVuMonoIsMonoToo", "mono dejavu", {"DejaVuSansMono.ttf"}, {"DejaVuSans.ttf"}},
        {"Hungarian", "lang:hu", {"DejaVuSans.ttf", "Inter-roman.var.ttf"}, {"NotoSansArmenian-Regular.ttf"}},
        {"Armenian", "lang:hy", {"NotoSansArmenian-Regular.ttf"}, {"FiraCode-Regular.ttf"}},
        {"ArmenianScript", "script:armn installed", {"NotoSansArmenian-Regular.ttf"}, {}},
        {"HungarianHeadlineInSmallCapsWithAWeightAxis", "lang:hu feature:smcp axis:wght", {}, {"Inter.var.ttf", "DejaVuSans.ttf"}},
        {"HasBitcoinSign", "has:\"₿\"", {"Inter-roman.var.ttf"}, {"NotoSansArmenian-Regular.ttf", "DejaVuSans.ttf"}},
    };
    for (const KnownAnswer &c : cases) {
        const QStringList found = run(*library_, QString::fromUtf8(c.query));
        for (const QString &f : c.includes)
            EXPECT_TRUE(found.contains(f)) << c.name << ": " << c.query << " misses " << f.toStdString();
        for (const QString &f : c.excludes)
            EXPECT_FALSE(found.contains(f)) << c.name << ": " << c.query << " finds " << f.toStdString();
    }
}

} // namespace
