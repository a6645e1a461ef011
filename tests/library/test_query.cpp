// The library's search language: what query texts read as, where and why bad
// ones fail, which faces a query's terms let through, and the folding of
// names for matching.

#include "library/facerecord.h"
#include "library/query.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = TQueryTerm::Kind;

// What one parsed term must look like, field by field as GivesTheTerms compares it.
struct TermWanted
{
    Kind kind;
    bool negated;
    // The value after normalising, not as typed, and empty for a keyword such as "mono", which
    // carries none.
    const char *value; // UTF-8
    bool nearMiss;
    // Counted from 0 in the query text, at the start of the term with its dash included: in "-mono
    // -lang:ru~" the second term is at 6, where its dash stands.
    int position;
};

struct ParseCase
{
    const char *name;
    const char *query; // UTF-8
    // In the order of the text. An empty list means that the query must parse and hold no terms.
    std::vector<TermWanted> terms;
};

// googletest finds this by the type of its argument, so it has to stay in the namespace of
// ParseCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseTest, GivesTheTerms)
{
    const ParseCase &c = GetParam();
    TQuery query;
    TQueryError error;
    // The parser's own position and message are printed, so a case that wrongly fails explains
    // itself.
    ASSERT_TRUE(ParseQuery(QString::fromUtf8(c.query), &query, &error)) << error.position << ": " << error.message.toStdString();
    // Must be fatal, as the loop reads both lists by the same index.
    ASSERT_EQ(query.terms.size(), qsizetype(c.terms.size()));
    for (size_t i = 0; i < c.terms.size(); ++i) {
        const TQueryTerm &got = query.terms[qsizetype(i)];
        const TermWanted &want = c.terms[i];
        // Adds the number of the term to each failure below, as a query may hold several.
        SCOPED_TRACE(i);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.negated, want.negated);
        EXPECT_EQ(got.value, QString::fromUtf8(want.value));
        EXPECT_EQ(got.nearMiss, want.nearMiss);
        EXPECT_EQ(got.position, want.position);
    }
}

// Some values are rewritten: "kind:TTF" becomes "truetype", "kind:otf" becomes "cff", "lang:ZH_cn"
// becomes "zh-cn", and script tags go to lower case except "DFLT". Feature and axis tags keep
// their case. In quotes a backslash is dropped before a quote or another backslash and kept before
// anything else, so \x stays \x. Positions add up the typed lengths: "kind:TTF" takes 8 characters
// and a blank, so the next term is at 9, and "kind:truetype" with its blank moves the third to 23.
const ParseCase parseCases[] = {
    {"Empty", "", {}},
    {"OnlyBlanks", " \t  ", {}},
    {"Word", "Garamond", {{Kind::Word, false, "garamond", false, 0}}},
    {"WordFolded", "Őrség", {{Kind::Word, false, "orseg", false, 0}}},
    {"PositionsAfterBlanks", "  a   b ", {{Kind::Word, false, "a", false, 2}, {Kind::Word, false, "b", false, 6}}},
    {"HyphenInsideWord", "Noto-Sans", {{Kind::Word, false, "noto-sans", false, 0}}},
    {"QuotedPhrase", "\"Sans Mono\"", {{Kind::Word, false, "sans mono", false, 0}}},
    {"QuotedEscapes", R"("a \"b\" c\\d\x")", {{Kind::Word, false, R"(a "b" c\d\x)", false, 0}}},
    {"ColonInQuotedPhrase", "\"Font:Name\"", {{Kind::Word, false, "font:name", false, 0}}},
    {"QuotedKeywordIsWord", "\"mono\"", {{Kind::Word, false, "mono", false, 0}}},
    {"FilterNameAloneIsWord", "lang", {{Kind::Word, false, "lang", false, 0}}},
    {"LangNormalised", "lang:ZH_cn lang:pa-PK", {{Kind::Language, false, "zh-cn", false, 0}, {Kind::Language, false, "pa-pk", false, 11}}},
    {"LangNearMiss", "lang:hu~", {{Kind::Language, false, "hu", true, 0}}},
    {"LangQuoted", "lang:\"hu\"", {{Kind::Language, false, "hu", false, 0}}},
    {"FilterNameCaseBlind", "LANG:hu Kind:OTF", {{Kind::Language, false, "hu", false, 0}, {Kind::OutlineKind, false, "cff", false, 8}}},
    {"ScriptLowerCase", "script:CYRL", {{Kind::Script, false, "cyrl", false, 0}}},
    {"ScriptDefault", "script:dflt", {{Kind::Script, false, "DFLT", false, 0}}},
    {"ScriptPaddingDropped", "script:\"lao \"", {{Kind::Script, false, "lao", false, 0}}},
    {"TagsKeepCase",
     "feature:smcp axis:GRAD axis:wght",
     {{Kind::Feature, false, "smcp", false, 0}, {Kind::Axis, false, "GRAD", false, 13}, {Kind::Axis, false, "wght", false, 23}}},
    {"HasQuotedKeepsText", "has:\"Őő₿ x\"", {{Kind::Has, false, "Őő₿ x", false, 0}}},
    {"HasUnquoted", "has:xyz", {{Kind::Has, false, "xyz", false, 0}}},
    {"ValueMayHoldColon", "has:a:b", {{Kind::Has, false, "a:b", false, 0}}},
    {"KindAliases",
     "kind:TTF kind:truetype kind:otf kind:cff2 kind:Bitmap",
     {{Kind::OutlineKind, false, "truetype", false, 0},
      {Kind::OutlineKind, false, "truetype", false, 9},
      {Kind::OutlineKind, false, "cff", false, 23},
      {Kind::OutlineKind, false, "cff2", false, 32},
      {Kind::OutlineKind, false, "bitmap", false, 42}}},
    {"Keywords",
     "variable static MONO colour color installed missing duplicate broken",
     {{Kind::Variable, false, "", false, 0},
      {Kind::Static, false, "", false, 9},
      {Kind::Mono, false, "", false, 16},
      {Kind::Colour, false, "", false, 21},
      {Kind::Colour, false, "", false, 28},
      {Kind::Installed, false, "", false, 34},
      {Kind::Missing, false, "", false, 44},
      {Kind::Duplicate, false, "", false, 52},
      {Kind::Broken, false, "", false, 62}}},
    {"Negations",
     "-mono -lang:ru~ -bold -\"Sans Mono\"",
     {{Kind::Mono, true, "", false, 0},
      {Kind::Language, true, "ru", true, 6},
      {Kind::Word, true, "bold", false, 16},
      {Kind::Word, true, "sans mono", false, 22}}},
    {"Combined",
     "lang:hu feature:smcp axis:wght -mono",
     {{Kind::Language, false, "hu", false, 0},
      {Kind::Feature, false, "smcp", false, 8},
      {Kind::Axis, false, "wght", false, 21},
      {Kind::Mono, true, "", false, 31}}},
};

// The name field becomes part of the test's name, so it has to be unique within the table and made
// of letters and digits only, without blanks or dashes.
INSTANTIATE_TEST_SUITE_P(Table, ParseTest, ::testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct BadCase
{
    const char *name;
    const char *query; // UTF-8
    // Counted from 0, at the spot the message speaks of, which is often not the start of the term.
    int position;
    const char *message; // a part of the message
};

void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadQueryTest : public ::testing::TestWithParam<BadCase>
{
};

// Checks three things of a failed parse: the position, a part of the message, and that the
// caller's query is left alone.
TEST_P(BadQueryTest, SaysWhereAndWhy)
{
    const BadCase &c = GetParam();
    TQuery query;
    // One term is put in beforehand, so that the last check can tell an untouched query from one
    // that was emptied or added to.
    query.terms.append(TQueryTerm{});
    TQueryError error;
    ASSERT_FALSE(ParseQuery(QString::fromUtf8(c.query), &query, &error));
    EXPECT_EQ(error.position, c.position);
    // Only a part has to match, so a case can name the telling words and leave the rest of the
    // message free.
    EXPECT_TRUE(error.message.contains(QString::fromUtf8(c.message))) << error.message.toStdString();
    EXPECT_EQ(query.terms.size(), 1) << "a failed read leaves the query as it was";
}

// The position points to the part at fault. An unknown language is marked at its value, so "a
// lang:Qq~" gives 2 + 5 = 7. An unknown filter is marked at its name, after the dash: 1 in
// "-foo:x". A missing closing quote is marked at the opening one, 2 in a "Sans, and text after a
// closing quote where that text begins, 3 in "a"b. A dash with no term is marked at the dash.
const BadCase badCases[] = {
    {"UnknownFilter", "bold foo:bar", 5, "unknown filter \"foo:\"; known: lang, script, feature, axis, has, kind"},
    {"UnknownFilterNegated", "-foo:x", 1, "unknown filter \"foo:\""},
    {"ColonWithoutName", ":x", 0, "\":\" must follow a filter's name"},
    {"KeywordWithValue", "mono:yes", 0, "\"mono\" takes no value"},
    {"UnknownLanguage", "lang:xx", 5, "unknown language \"xx\" in lang:"},
    {"UnknownLanguageNearMiss", "a lang:Qq~", 7, "unknown language \"Qq\""},
    {"NearMissWithoutCode", "lang:~", 5, "language code"},
    {"EmptyLanguage", "lang:", 5, "lang: needs a value"},
    {"EmptyQuotedLanguage", "lang:\"\" x", 5, "lang: needs a value"},
    {"EmptyHas", "has:\"\"", 4, "has: needs a value"},
    {"UnclosedQuote", "a \"Sans", 2, "missing closing quote"},
    {"UnclosedValueQuote", "has:\"ab", 4, "missing closing quote"},
    {"EscapedQuoteDoesNotClose", R"("a\")", 0, "missing closing quote"},
    {"LoneDash", "mono -", 5, "\"-\" must stand right before a term"},
    {"DashBeforeBlank", "- mono", 0, "\"-\" must stand right before a term"},
    {"DoubleDash", "--mono", 0, "\"-\" must stand right before a term"},
    {"UnknownKind", "kind:woff", 5, "truetype"},
    {"TagTooLong", "feature:smcpx", 8, "feature: \"smcpx\" is no tag"},
    {"TagNotAscii", "axis:wghé", 5, "axis: \"wghé\" is no tag"},
    {"ScriptTagBlankInside", "script:\"a b\"", 7, "script: \"a b\" is no tag"},
    {"QuoteInsideWord", "ab\"c\"", 2, "a quote must open a term or a value"},
    {"QuoteInsideValue", "has:a\"b\"", 5, "a quote must open a term or a value"},
    {"TextAfterClosingQuote", "\"a\"b", 3, "a blank must follow the closing quote"},
    {"NearMissAfterQuotedCode", "lang:\"hu\"~", 9, "a blank must follow the closing quote"},
    {"EmptyQuotes", "x \"\"", 2, "empty quotes"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadQueryTest, ::testing::ValuesIn(badCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Three faces that differ in every way a term can look at.
const std::vector<TFaceRecord> &Faces()
{
    // Built on the first call and kept, so the reference handed out stays good and each test sees
    // the same three records.
    static const std::vector<TFaceRecord> faces = [] {
        TFaceRecord a; // a variable monospaced TrueType face
        // One name to a line and already folded, as matching compares a folded query with this
        // text. The line ends are what keep a phrase from reaching from one name into the next.
        a.foldedNames = QStringLiteral("noto sans mono\nnoto sans mono regular\nnotosansmono-regular");
        a.outline = QStringLiteral("truetype");
        a.variable = true;
        a.monospaced = true;
        a.installed = true;
        a.languages = {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("hu")};
        // Kept apart from the languages covered in full: "lang:vi" does not find this face, since
        // only the form with "~" looks here.
        a.nearLanguages = {QStringLiteral("vi")};
        a.scripts = {QStringLiteral("cyrl"), QStringLiteral("latn")};
        a.features = {QStringLiteral("kern"), QStringLiteral("liga"), QStringLiteral("smcp")};
        // One tag in capitals, so that "axis:GRAD" finds the face and "axis:grad" does not.
        a.axes = {QStringLiteral("GRAD"), QStringLiteral("wght")};

        TFaceRecord b; // a colour CFF face, a duplicate
        // Folded by the real function here, so the queries "OSI" and "ősi" both have to arrive at
        // the same folded word as the name.
        b.foldedNames = FoldForMatching(QStringLiteral("Ősi Serif\nŐsi Serif Bold"));
        b.outline = QStringLiteral("cff");
        b.colour = true;
        b.duplicate = true;
        b.languages = {QStringLiteral("en"), QStringLiteral("ru")};
        // Hungarian is a near miss here and fully covered in the first face, so "lang:hu" gives A
        // and "lang:hu~" gives AB.
        b.nearLanguages = {QStringLiteral("hu")};
        b.scripts = {QStringLiteral("DFLT"), QStringLiteral("latn")};
        b.features = {QStringLiteral("liga")};

        // Flags not set keep the record's defaults. The face has no languages at all, so
        // "-lang:hu" lets it through, and as it is not variable "static" finds it.
        TFaceRecord c; // a bitmap face whose file is gone and was unreadable
        c.foldedNames = QStringLiteral("pixel\npixel regular");
        c.outline = QStringLiteral("bitmap");
        c.missing = true;
        c.broken = true;
        // Font tags are four characters long and padded with blanks. The parser drops the padding
        // from "script:lao", so the match has to bridge the difference.
        c.scripts = {QStringLiteral("lao ")};
        return std::vector<TFaceRecord>{a, b, c};
    }();
    return faces;
}

struct MatchCase
{
    const char *name;
    const char *query; // UTF-8
    // Written in the order of Faces(), A for the first. An empty string means that no face may
    // match.
    const char *faces; // the letters of the faces that match
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class MatchTest : public ::testing::TestWithParam<MatchCase>
{
};

// Applies the terms to each record directly, without a library, an index or font files.
TEST_P(MatchTest, LetsThroughTheRightFaces)
{
    const MatchCase &c = GetParam();
    TQuery query;
    TQueryError error;
    ASSERT_TRUE(ParseQuery(QString::fromUtf8(c.query), &query, &error)) << error.message.toStdString();
    std::string matched;
    // A face passes when all of its terms hold. With no terms std::all_of is true, so the empty
    // query lets every face through.
    for (size_t i = 0; i < Faces().size(); ++i)
        if (std::all_of(query.terms.cbegin(), query.terms.cend(),
                        [&](const TQueryTerm &t) { return RecordMatches(t, Faces()[i]); }))
            matched += char('A' + i);
    EXPECT_EQ(matched, c.faces);
}

// "lang:en -mono" is met by A and B for the language, and the dash then takes out A, which leaves
// "B". The quoted text with a line break does stand in A's names as they are stored, yet must not
// match. Both "has:x" and "-has:y" let all three faces through, because a record alone cannot
// answer them: the search does that later.
const MatchCase matchCases[] = {
    {"EmptyQueryAll", "", "ABC"},
    {"Word", "sans", "A"},
    {"WordInAnotherName", "regular", "AC"},
    {"WordFoldedBothSides", "OSI", "B"},
    {"WordWithDiacritic", "ősi", "B"},
    {"PhraseWithinOneName", "\"mono regular\"", "A"},
    {"PhraseNotAcrossNames", "\"mono\nnoto\"", ""},
    {"NegatedWord", "-sans", "BC"},
    {"NegatedPhrase", "-\"serif bold\"", "AC"},
    {"Language", "lang:hu", "A"},
    {"LanguageWithNearMiss", "lang:hu~", "AB"},
    {"NearMissOnly", "lang:vi", ""},
    {"NegatedLanguage", "-lang:hu", "BC"},
    {"Script", "script:Cyrl", "A"},
    {"DefaultScript", "script:DFLT", "B"},
    {"PaddedScriptTag", "script:lao", "C"},
    {"FeatureCaseCounts", "feature:SMCP", ""},
    {"Feature", "feature:liga", "AB"},
    {"Axis", "axis:GRAD", "A"},
    {"AxisCaseCounts", "axis:grad", ""},
    {"Variable", "variable", "A"},
    {"Static", "static", "BC"},
    {"Mono", "mono", "A"},
    {"NotMono", "-mono", "BC"},
    {"Colour", "color", "B"},
    {"KindTrueType", "kind:ttf", "A"},
    {"KindCff", "kind:otf", "B"},
    {"KindCff2", "kind:cff2", ""},
    {"KindBitmap", "kind:bitmap", "C"},
    {"Installed", "installed", "A"},
    {"Missing", "missing", "C"},
    {"Duplicate", "duplicate", "B"},
    {"Broken", "-broken", "AB"},
    {"HasLeftToTheSearch", "has:x -has:y", "ABC"},
    {"AllTermsHold", "lang:en -mono", "B"},
    {"AllTermsHoldMixed", "noto lang:hu~ feature:smcp axis:wght variable installed", "A"},
};

INSTANTIATE_TEST_SUITE_P(Table, MatchTest, ::testing::ValuesIn(matchCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Languages() gathers codes from the terms in order of first use. Here "hu" is taken, "-lang:ru"
// is left out as negated, "lang:HU~" adds nothing because "hu" is already there, "serif" is no
// language term, and "de" follows.
TEST(QueryLanguages, TheWantedCodesEachOnce)
{
    TQuery query;
    TQueryError error;
    ASSERT_TRUE(ParseQuery(QStringLiteral("lang:hu -lang:ru lang:HU~ serif lang:de"), &query, &error));
    EXPECT_EQ(query.Languages(), QStringList({QStringLiteral("hu"), QStringLiteral("de")}));
}

struct FoldCase
{
    const char *name;
    const char *text;   // UTF-8
    const char *folded; // UTF-8
};

void PrintTo(const FoldCase &c, std::ostream *os)
{
    *os << c.name;
}

class FoldTest : public ::testing::TestWithParam<FoldCase>
{
};

// The same folding serves names and typed words, so a change in any of these results changes what
// a search finds.
TEST_P(FoldTest, Folds)
{
    EXPECT_EQ(FoldForMatching(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().folded));
}

// Case, accents and compatibility forms are folded away: "Őrség" becomes "orseg", "ﬁ" becomes two
// letters, and both the small and the capital sharp s become "ss". The result may therefore be
// longer than the input. The bold 𝐀 takes two UTF-16 units and must be folded as one character.
// The Devanagari vowel sign is a mark too, but a spacing one that carries a sound, so it stays.
const FoldCase foldCases[] = {
    {"AsciiLower", "noto sans", "noto sans"},
    {"AsciiUpper", "Noto SANS-Bold 2", "noto sans-bold 2"},
    {"DoubleAcute", "Őrség", "orseg"},
    {"Ligature", "ﬁne", "fine"},
    {"SharpS", "Straße STRAẞE", "strasse strasse"},
    {"DottedCapitalI", "İstanbul", "istanbul"},
    {"CompatibilityDigit", "①", "1"},
    {"BeyondTheBmp", "𝐀𝐁", "ab"},
    {"Greek", "Ἀθῆνα", "αθηνα"},
    {"SpacingVowelSignKept", "कि", "कि"},
    {"NonLatinUntouched", "日本", "日本"},
};

INSTANTIATE_TEST_SUITE_P(Table, FoldTest, ::testing::ValuesIn(foldCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
