/*
 * Checks how report text is parsed, filled in and cut to a width, partly with tables of cases and
 * partly by comparing two ways to the same answer. FitStepwise spells out the cutting rule one
 * character at a time, and FitToWidth has to return the same text with far fewer measurements.
 * Both get text widths from a function passed in, so tests can use made-up pitches or a real font
 * and CountingMeasure can count the calls. Number parsing depends on process-wide state, so tests
 * that change the FormatSettings separator or the C locale put it back.
 */
#include "report/textlayout.h"

#include "platform/system/formatsettings.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// ---------------------------------------------------------------- column formats

struct ColumnFormatCase
{
    // Becomes part of the test's name, where Google Test accepts only letters, digits and
    // underscores, and has to be unique within the table.
    const char *name;
    const char *format;
    TReportAlignment alignment;
    double width;
    // When false the width is not compared, so the 0.0 in those rows is a filler.
    bool isNumber;
};

class ColumnFormat : public ::testing::TestWithParam<ColumnFormatCase> {};

// Alignment is compared even when the rest is no number: "^^" must still give raCentre, while
// "x20", which has no sign, falls back to raLeft.
TEST_P(ColumnFormat, ParsesAlignmentAndWidth)
{
    const ColumnFormatCase &c = GetParam();
    const TColumnFormat f = ParseColumnFormatText(QString::fromLatin1(c.format));
    EXPECT_EQ(f.Alignment, c.alignment);
    EXPECT_EQ(f.IsNumber, c.isNumber);
    if (c.isNumber)
        EXPECT_DOUBLE_EQ(f.Width, c.width);
}

// An empty text or a lone sign counts as a number of width 1. Blanks around the number are
// ignored, so "< 7 " gives 7, and exponents are read, so "<1e1" gives 10. One sign at most is
// taken: in "<>5" the remaining ">5" is no number.
INSTANTIATE_TEST_SUITE_P(
    Formats, ColumnFormat,
    ::testing::Values(ColumnFormatCase{"Empty", "", raLeft, 1.0, true},
                      ColumnFormatCase{"LoneRight", ">", raRight, 1.0, true},
                      ColumnFormatCase{"LoneLeft", "<", raLeft, 1.0, true},
                      ColumnFormatCase{"LoneCentre", "^", raCentre, 1.0, true},
                      ColumnFormatCase{"NoSignNotNumber", "x20", raLeft, 0.0, false},
                      ColumnFormatCase{"CentreDecimal", "^12.5", raCentre, 12.5, true},
                      ColumnFormatCase{"RightDecimal", ">25.5", raRight, 25.5, true},
                      ColumnFormatCase{"NoSignNumber", "30", raLeft, 30.0, true},
                      ColumnFormatCase{"Blanks", "< 7 ", raLeft, 7.0, true},
                      ColumnFormatCase{"Exponent", "<1e1", raLeft, 10.0, true},
                      ColumnFormatCase{"CommaIsNoDecimal", "<12,5", raLeft, 0.0, false},
                      ColumnFormatCase{"TwoSigns", "<>5", raLeft, 0.0, false},
                      ColumnFormatCase{"SignOnlyAfterText", "^^", raCentre, 0.0, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextToFloat, UsesTheRegionalDecimalSeparator)
{
    // A reference to settings shared by the whole process: the change below reaches TextToFloat,
    // and would reach later tests too if it were not undone.
    TFormatSettings &settings = FormatSettings();
    const QChar saved = settings.DecimalSeparator;
    settings.DecimalSeparator = QLatin1Char(',');
    double v = 0;
    EXPECT_TRUE(TextToFloat(QStringLiteral("12,5"), v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_FALSE(TextToFloat(QStringLiteral("12.5"), v));
    // Has to come before the remaining checks, because "-.5" is read only with the point as
    // separator. A failed EXPECT does not leave the test, so this line is still reached.
    settings.DecimalSeparator = saved;
    EXPECT_FALSE(TextToFloat(QString(), v));
    EXPECT_FALSE(TextToFloat(QStringLiteral("."), v));
    EXPECT_FALSE(TextToFloat(QStringLiteral("1e"), v));
    EXPECT_TRUE(TextToFloat(QStringLiteral("-.5"), v));
    EXPECT_DOUBLE_EQ(v, -0.5);
}

// While it lives, the C library reads numbers as a German desktop has them
// (decimal comma), as it does in the program once Qt has taken the desktop's
// locale at start. The machine's de_DE locale when it has one, else its
// numeric part compiled from the system's locale sources into a temporary
// directory. Not Able() when neither works.
class GermanNumbers
{
public:
    GermanNumbers()
    {
        const char *old = std::setlocale(LC_NUMERIC, nullptr);
        // The string setlocale returns may be overwritten by its next call, so it is copied before
        // Use() changes the locale.
        saved_ = old ? old : "C";
        oldLocPath_ = qgetenv("LOCPATH");
        // An unset and an empty variable both read as an empty array; this flag tells the
        // destructor whether to set LOCPATH again or remove it.
        hadLocPath_ = qEnvironmentVariableIsSet("LOCPATH");
        if (!Use()) {
            QFile src(dir_.filePath(QStringLiteral("de_DE.src")));
            if (src.open(QIODevice::WriteOnly))
                src.write("LC_NUMERIC\ncopy \"de_DE\"\nEND LC_NUMERIC\n");
            // Closing flushes the text to disk, where the separate localedef process has to find
            // it.
            src.close();
            // localedef warns about the categories left out and says so in its result.
            QProcess::execute(QStringLiteral("localedef"),
                              {QStringLiteral("-c"), QStringLiteral("-i"), src.fileName(), QStringLiteral("-f"),
                               QStringLiteral("UTF-8"), dir_.filePath(QStringLiteral("de_DE.UTF-8"))});
            // Must be set before the second Use(), since the C library consults LOCPATH when
            // setlocale loads a locale. The exit code of localedef is ignored; trying the locale
            // decides.
            qputenv("LOCPATH", QFile::encodeName(dir_.path()));
            Use();
        }
    }
    ~GermanNumbers()
    {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        if (hadLocPath_)
            qputenv("LOCPATH", oldLocPath_);
        else
            qunsetenv("LOCPATH");
    }
    // A copy would restore the locale and LOCPATH at its own end, while the other object still
    // relied on them.
    GermanNumbers(const GermanNumbers &) = delete;
    GermanNumbers &operator=(const GermanNumbers &) = delete;
    bool Able() const { return able_; }

private:
    bool Use()
    {
        // A locale that loads is not enough; it must really use the comma. With a decimal point
        // strtod stops at the comma of "12,5" and gives 12.
        able_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr && std::strtod("12,5", nullptr) == 12.5;
        return able_;
    }
    QTemporaryDir dir_;
    std::string saved_;
    QByteArray oldLocPath_;
    bool hadLocPath_ = false;
    bool able_ = false;
};

// Widths are read with the program's own decimal separator whatever the
// desktop's locale: the C library's conversion would stop at the point.
TEST(TextToFloat, IgnoresTheDesktopLocale)
{
    // Lives to the end of the test, so the last check also runs under the comma locale. A skip
    // returns early, and the destructor still restores everything.
    GermanNumbers german;
    if (!german.Able())
        GTEST_SKIP() << "no German locale here and localedef could not make one";
    struct Case
    {
        const char *format;
        TReportAlignment alignment;
        double width;
    };
    // A minus or plus after the alignment sign belongs to the number. Exponents out of range still
    // count as numbers: "<1e999" becomes infinite and "<1.5e-999" becomes 0.
    const Case cases[] = {
        {"^12.5", raCentre, 12.5},
        {">0.25", raRight, 0.25},
        {"<-.5", raLeft, -0.5},
        {"<+2.5e1", raLeft, 25.0},
        {"<1.5E-1", raLeft, 0.15},
        {"<1e999", raLeft, HUGE_VAL},
        {"<-1.5e999", raLeft, -HUGE_VAL},
        {"<1.5e-999", raLeft, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const TColumnFormat f = ParseColumnFormatText(QString::fromLatin1(c.format));
        EXPECT_TRUE(f.IsNumber);
        EXPECT_EQ(f.Alignment, c.alignment);
        EXPECT_DOUBLE_EQ(f.Width, c.width);
    }
    double v = 0;
    EXPECT_FALSE(TextToFloat(QStringLiteral("12,5"), v)) << "the comma is no decimal separator of the program's";
}

// ---------------------------------------------------------------- separators

struct SplitCase
{
    const char *name;
    const char *text;
    QStringList items;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesItemsBetweenSeparators)
{
    EXPECT_EQ(SplitAtSeparator(QString::fromLatin1(GetParam().text), QLatin1Char('|')), GetParam().items);
}

// A text with n separators gives n + 1 items, empty ones included, so "|" gives two. The empty
// text is the exception and gives none.
INSTANTIATE_TEST_SUITE_P(
    Texts, Split,
    ::testing::Values(SplitCase{"Empty", "", {}},
                      SplitCase{"One", "a", {"a"}},
                      SplitCase{"Two", "a|b", {"a", "b"}},
                      SplitCase{"TrailingSeparator", "a|", {"a", ""}},
                      SplitCase{"LeadingSeparator", "|a", {"", "a"}},
                      SplitCase{"Doubled", "a||b", {"a", "", "b"}},
                      SplitCase{"OnlySeparator", "|", {"", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- segments

struct SegmentCase
{
    const char *name;
    const char *text;
    const char *left, *centre, *right;
};

class Segments : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(Segments, ExtractsEachMarkerIndependently)
{
    const SegmentCase &c = GetParam();
    QString l, m, r;
    const bool any = SplitSegments(QString::fromLatin1(c.text), l, m, r);
    EXPECT_EQ(l, QString::fromLatin1(c.left));
    EXPECT_EQ(m, QString::fromLatin1(c.centre));
    EXPECT_EQ(r, QString::fromLatin1(c.right));
    // The result tells whether some segment holds text, not whether a marker was found: "<{}" has
    // a marker but gives false.
    EXPECT_EQ(any, !l.isEmpty() || !m.isEmpty() || !r.isEmpty());
}

// A segment runs from its marker to the next closing brace, and without that brace it stays empty.
// The first marker of a kind decides: in "<{}<{b}" the left segment is empty and "b" is not used.
INSTANTIATE_TEST_SUITE_P(
    Texts, Segments,
    ::testing::Values(SegmentCase{"EmptyBraces", "<{}", "", "", ""},
                      SegmentCase{"Unclosed", "<{a", "", "", ""},
                      SegmentCase{"OutsideIgnored", "x<{a}y", "a", "", ""},
                      SegmentCase{"MarkerAtEnd", "ab<{", "", "", ""},
                      SegmentCase{"ShortestSegment", "<{a}", "a", "", ""},
                      SegmentCase{"AnyOrder", ">{r}^{c}<{l}", "l", "c", "r"},
                      SegmentCase{"DefaultFooter", "<{Program %EXENAME %EXETIME}^{Page %PAGE}",
                                  "Program %EXENAME %EXETIME", "Page %PAGE", ""},
                      SegmentCase{"DefaultHeader", ">{Printed %DATE %TIME}", "", "", "Printed %DATE %TIME"},
                      SegmentCase{"FirstMarkerOnly", "<{}<{b}", "", "", ""},
                      SegmentCase{"NoMarker", "Page %PAGE", "", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- placeholders

TEST(ReplaceToken, ReplacesEveryOccurrenceWithExactCase)
{
    EXPECT_EQ(ReplaceToken("%PAGE", "3", "%PAGE of %PAGE, %page"), "3 of 3, %page");
    EXPECT_EQ(ReplaceToken("%PAGE", "3", "no token"), "no token");
}

// One pass could have given "x a%EXENAMEb y", but a value that contains its own token makes
// ReplaceToken return the text as it was.
TEST(ReplaceToken, ValueHoldingTheTokenLeavesTheTextUnchanged)
{
    EXPECT_EQ(ReplaceToken("%EXENAME", "a%EXENAMEb", "x %EXENAME y"), "x %EXENAME y");
}

TEST(ReplaceToken, ValueThatRebuildsTheTokenEnds)
{
    // Replacing "%EXENAME" in "%EXENAMEE" by "a%EXENAM" forms the token
    // again with the following "E"; rescanning would never end.
    EXPECT_EQ(ReplaceToken("%EXENAME", "a%EXENAM", "%EXENAMEE"), "a%EXENAME");
}

TEST(ExpandPlaceholders, FillsAllSevenTokens)
{
    // Day and month differ, so swapping them would show: 3 April must print as 04-03-26. The
    // second time, 15:05, covers the afternoon and must print as 03:05p.
    const QDateTime start(QDate(2026, 4, 3), QTime(9, 7, 0));
    const QDateTime built(QDate(2026, 12, 14), QTime(15, 5, 9));
    if (FormatDateTime(QStringLiteral("hh:nna/p"), start) != QLatin1String("09:07a"))
        GTEST_SKIP() << "the regional date-time formatter is not complete in this build";
    TPlaceholderValues v;
    v.LineNumber = 12;
    v.PageNumber = 3;
    v.StartTime = start;
    v.ExeName = QStringLiteral("zelvar");
    v.ExeModified = built;
    EXPECT_EQ(ExpandPlaceholderValues("%LINE/%PAGE %DATE %TIME %EXENAME %EXEDATE %EXETIME", v),
              "12/3 04-03-26 09:07a zelvar 12-14-26 03:05p");
}

// ExeModified is left unset, and its two tokens vanish instead of printing some default date. The
// page number, also unset, prints as 0.
TEST(ExpandPlaceholders, UnknownProgramDateGivesEmptyText)
{
    TPlaceholderValues v;
    v.ExeName = QStringLiteral("zelvar");
    EXPECT_EQ(ExpandPlaceholderValues("[%EXEDATE|%EXETIME] %EXENAME %PAGE", v), "[|] zelvar 0");
}

// ---------------------------------------------------------------- fitting

// The rule FitToWidth must reproduce: measure, then drop one character at a
// time while at least two remain and the text is too wide; then the break.
QString FitStepwise(const QString &text, int width, bool breakAtCharacters, const TTextMeasure &measure)
{
    QString t = text;
    int w = measure(t);
    // A text that fits returns before the break step, so "alpha beta" at 100 pixels keeps both
    // words.
    if (w <= width)
        return t;
    // The last character stays however narrow the width: "abc" at -1 pixels ends as "a".
    while (CharacterCount(t) >= 2 && w > width) {
        // Both halves of a surrogate pair go together; chopping one would leave an invalid half at
        // the end.
        t.chop(t.size() >= 2 && t.at(t.size() - 1).isLowSurrogate() && t.at(t.size() - 2).isHighSurrogate() ? 2 : 1);
        w = measure(t);
    }
    if (breakAtCharacters && !t.isEmpty()) {
        int position = 0;      // from 1, in characters
        int breakPosition = 0; // of the last break character
        int cutAt = -1;        // its UTF-16 index
        for (int i = 0; i < t.size(); ++i) {
            // The second half of a pair is no character of its own, so position counts characters
            // while i counts UTF-16 units.
            if (t.at(i).isLowSurrogate() && i > 0 && t.at(i - 1).isHighSurrogate())
                continue;
            ++position;
            if (QStringLiteral(" !,.:;?").contains(t.at(i))) {
                cutAt = i;
                breakPosition = position;
            }
        }
        // The break character itself is dropped. "alpha beta gamma" at 130 pixels is first cut to
        // "alpha beta ga"; its last blank is character 11, so "alpha beta" remains. In "ab cdefg"
        // the blank is character 3, too early, and the hard cut stands.
        if (cutAt >= 0 && breakPosition > 5)
            t.truncate(cutAt);
    }
    return t;
}

// A measure that counts its calls.
struct CountingMeasure
{
    int calls = 0;
    std::function<int(const QString &)> width;
    // The returned function points back to this object, which must therefore outlive it and stay
    // where it is.
    TTextMeasure fn()
    {
        return [this](const QString &s) {
            ++calls;
            return width(s);
        };
    }
};

// Fixed pitch of 10 pixels per character.
int FixedPitch(const QString &s)
{
    // A surrogate pair counts as one character and measures 10, not 20.
    return 10 * CharacterCount(s);
}

struct FitCase
{
    const char *name;
    const char *text;
    int width; // pixels, 10 per character
    bool breakAtCharacters;
    const char *result;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

// Both functions are held against the written result, so the table also proves the reference rule
// that the random comparisons rely on.
TEST_P(Fit, CutsLikeTheStepwiseRule)
{
    const FitCase &c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(FitToWidth(text, c.width, c.breakAtCharacters, FixedPitch), QString::fromLatin1(c.result));
    EXPECT_EQ(FitStepwise(text, c.width, c.breakAtCharacters, FixedPitch), QString::fromLatin1(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Fit,
    ::testing::Values(
        FitCase{"FitsUnchanged", "alpha", 50, true, "alpha"},
        FitCase{"EmptyText", "", -5, true, ""},
        FitCase{"BreaksBeforeBlank", "alpha beta gamma", 130, true, "alpha beta"},
        FitCase{"CommaStartsRemainder", "alpha beta, gamma", 110, true, "alpha beta"},
        FitCase{"CommaKeptWhenBlankFits", "alpha beta, gamma", 130, true, "alpha beta,"},
        FitCase{"NoBreakUpToPositionFive", "ab cdefghijklmn", 80, true, "ab cdefg"},
        FitCase{"BreakAtPositionSix", "abcde fghijk", 80, true, "abcde"},
        FitCase{"HardCutWithoutBreak", "alpha beta gamma", 130, false, "alpha beta ga"},
        FitCase{"SingleCharacterStays", "W", 5, true, "W"},
        FitCase{"OneCharacterAtLeast", "WWWW", 5, false, "W"},
        FitCase{"NegativeWidth", "abc", -1, true, "a"}),
    [](const auto &info) { return std::string(info.param.name); });

// The pair fills pixels 21 to 30: at 30 it is kept whole, at 25 it goes whole.
TEST(Fit, SurrogatePairIsNeverSplit)
{
    const QString text = QStringLiteral("ab\U0001F600cd");
    EXPECT_EQ(FitToWidth(text, 30, false, FixedPitch), QStringLiteral("ab\U0001F600"));
    EXPECT_EQ(FitToWidth(text, 25, false, FixedPitch), QStringLiteral("ab"));
}

// A line that must end within a width ends at its last whole word.
TEST(Fit, WholeWordsEndAtTheLastWordThatFits)
{
    // At 95 pixels nine characters fit, exactly "Sphinx of". As a blank follows, "of" is complete
    // and stays, whereas the break rule of FitStepwise would go back to the blank inside and leave
    // "Sphinx".
    const struct { const char *text; int width; const char *result; } rows[] = {
        {"Sphinx of black quartz", 220, "Sphinx of black quartz"}, // fits: whole
        {"Sphinx of black quartz", 180, "Sphinx of black"},        // cut inside "quartz"
        {"Sphinx of black quartz", 160, "Sphinx of black"},        // cut on the blank after "black"
        {"Sphinx of black quartz", 95, "Sphinx of"},
        {"Sphinx of black quartz", 55, "Sphin"},                   // the first word alone is too wide
        {"  indented text", 100, "  indented"},                    // leading blanks are the text's own
        {"Sphinx", 5, "S"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FitWholeWords(QString::fromLatin1(row.text), row.width, FixedPitch), QString::fromLatin1(row.result))
            << row.text << " in " << row.width;
}

// Random texts of words, blanks and punctuation, up to 400 characters.
QStringList RandomTexts(int count, unsigned seed)
{
    // The standard fixes the numbers mt19937 yields for a seed, so a failing text comes back on
    // the next run.
    std::mt19937 rng(seed);
    const QString pieces[] = {QStringLiteral(" "), QStringLiteral(", "), QStringLiteral(". "), QStringLiteral("!"),
                              QStringLiteral(":"), QStringLiteral(";"), QStringLiteral("?"), QStringLiteral("  ")};
    QStringList texts;
    for (int t = 0; t < count; ++t) {
        const int target = int(rng() % 400);
        QString s;
        // Length is checked before a word and its separator are added, so a text can pass its
        // target by up to 13 characters. A target of 0 gives an empty text.
        while (s.size() < target) {
            const int word = 1 + int(rng() % 12);
            for (int i = 0; i < word; ++i) {
                const unsigned r = rng() % 60;
                // Values 52 to 59 pick from eight extra characters, wide and narrow ones among
                // them. The point is also a break character, so breaks can fall inside a word.
                s += r < 26 ? QChar('a' + r) : r < 52 ? QChar('A' + r - 26) : QChar("WMil1.fj"[r - 52]);
            }
            s += pieces[rng() % 8];
        }
        texts.append(s);
    }
    return texts;
}

// Compares the fast cut with the stepwise rule on many texts and widths and
// checks that it measures less.
void CompareOnManyTexts(const std::function<int(const QString &)> &width, int unitWidth, int textCount = 600,
                        const TCharAdvance &advance = {})
{
    CountingMeasure fast{0, width}, stepwise{0, width};
    const TTextMeasure fastFn = fast.fn(), stepFn = stepwise.fn();
    std::mt19937 rng(7);
    int compared = 0;
    for (const QString &text : RandomTexts(textCount, 42)) {
        for (int k = 0; k < 3; ++k) {
            // Ranges from -unitWidth to 59 * unitWidth - 1, for a unit of 10 from -10 to 589, so
            // negative widths and widths beyond many texts occur. The cast to int comes before the
            // subtraction, which would wrap around in unsigned arithmetic.
            const int w = int(rng() % unsigned(60 * unitWidth)) - unitWidth;
            for (bool brk : {true, false}) {
                // A failed ASSERT returns from this helper only; the calling test goes on.
                ASSERT_EQ(FitToWidth(text, w, brk, fastFn, advance), FitStepwise(text, w, brk, stepFn))
                    << "text '" << text.toStdString() << "' width " << w << " break " << brk;
                ++compared;
            }
        }
    }
    // Three widths times two break settings make six comparisons per text.
    EXPECT_EQ(compared, textCount * 6);
    // FitToWidth must need less than a fifth of the stepwise measurements, even when the character
    // widths passed in are wrong.
    EXPECT_LT(fast.calls * 5, stepwise.calls) << fast.calls << " against " << stepwise.calls;
}

TEST(FitManyTexts, FixedPitchMatchesStepwiseRule)
{
    CompareOnManyTexts(FixedPitch, 10);
}

TEST(FitManyTexts, VariableWidthsMatchStepwiseRule)
{
    // Widths per letter from 0 to 17 pixels, zero for some.
    CompareOnManyTexts(
        [](const QString &s) {
            int w = 0;
            // Codes divisible by 18 measure 0, such as "Z" (90) and "l" (108). Neighbouring cuts
            // can then be equally wide, and the longest that fits must win, as it does when
            // dropping from the end.
            for (QChar c : s)
                w += int((c.unicode() * 7919u) % 18u);
            return w;
        },
        9);
}

// Character widths only guess the cut: right or wrong, the cut is the same.
TEST(FitManyTexts, GuessesFromCharacterWidthsMatchStepwiseRule)
{
    const auto variable = [](const QString &s) {
        int w = 0;
        for (QChar c : s)
            w += int((c.unicode() * 7919u) % 18u);
        return w;
    };
    // With a true pitch of 10 and a width of 100, the 11th character is the first too wide.
    // Advances of 4 put it at the 26th and advances of 31 at the 4th, so the search has to recover
    // in both directions. Advances of 0 never reach the width and give no guess.
    const struct
    {
        const char *name;
        std::function<int(const QString &)> width;
        TCharAdvance advance;
    } cases[] = {
        {"exact fixed pitch", FixedPitch, [](char32_t) { return 10.0; }},
        {"exact variable", variable, [](char32_t c) { return double((c * 7919u) % 18u); }},
        {"too narrow", FixedPitch, [](char32_t) { return 4.0; }},
        {"too wide", FixedPitch, [](char32_t) { return 31.0; }},
        {"unrelated", variable, [](char32_t c) { return double((c * 31u) % 23u); }},
        {"zero", variable, [](char32_t) { return 0.0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CompareOnManyTexts(c.width, 10, 200, c.advance);
    }
}

TEST(FitManyTexts, RightGuessesNeedAboutTwoMeasurements)
{
    CountingMeasure counting{0, FixedPitch};
    const TTextMeasure measure = counting.fn();
    int fits = 0;
    for (const QString &text : RandomTexts(300, 5)) {
        for (int w : {35, 120, 333}) {
            // The expected text is measured with FixedPitch directly, so only the calls made by
            // FitToWidth are counted.
            EXPECT_EQ(FitToWidth(text, w, true, measure, [](char32_t) { return 10.0; }),
                      FitStepwise(text, w, true, FixedPitch));
            ++fits;
        }
    }
    // The limit holds for the sum over 900 fits, not for each one.
    EXPECT_LE(counting.calls, 2 * fits);
}

TEST(Fit, GuessTooWideStartCountsWholeCharacters)
{
    const TCharAdvance tenEach = [](char32_t) { return 10.0; };
    const struct
    {
        const char *name;
        QString text;
        int width;
        // UTF-16 length of the shortest start that is too wide, or -1 when the whole text fits.
        // For the pair case, 10 fits in 15 but 20 does not, and the start with the pair is 3 units
        // long.
        qsizetype expected;
    } cases[] = {
        {"all fits", QStringLiteral("abc"), 30, -1},
        {"third too wide", QStringLiteral("abcd"), 25, 3},
        {"nothing fits", QStringLiteral("abcd"), 0, 1},
        {"pair counted whole", QStringLiteral("a\U0001F600b"), 15, 3},
        {"empty", QString(), 0, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GuessTooWideStart(c.text, c.width, tenEach), c.expected) << c.name;
    // Sums are rounded like measured widths, halves up.
    EXPECT_EQ(GuessTooWideStart(QStringLiteral("ab"), 10, [](char32_t) { return 5.2; }), -1);
    // Two advances of 5.25 make 10.5, which rounds to 11 and exceeds 10; two of 5.2 make 10.4,
    // which rounds to 10 and fits.
    EXPECT_EQ(GuessTooWideStart(QStringLiteral("ab"), 10, [](char32_t) { return 5.25; }), 2);
}

TEST(FitManyTexts, ProportionalFontWithKerningMatchesStepwiseRule)
{
    const QString file = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (file.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0);
    // The family name comes from the loaded file, so the font asked for is the one just added.
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(42); // 10 points at 300 dots per inch
    // With kerning a text's width is no longer the sum of its characters' widths, which the
    // made-up pitches above cannot show.
    font.setKerning(true);
    const QFontMetrics metrics(font);
    CompareOnManyTexts([metrics](const QString &s) { return metrics.horizontalAdvance(s); }, 25, 80);
    // Single characters' widths miss the kerning between them: only a guess.
    const QFontMetricsF exact(font);
    CompareOnManyTexts([metrics](const QString &s) { return metrics.horizontalAdvance(s); }, 25, 80,
                       [exact](char32_t c) { return exact.horizontalAdvance(QString::fromUcs4(&c, 1)); });
    // Reached even after a mismatch, since the ASSERT inside CompareOnManyTexts leaves only that
    // function. The font would otherwise stay registered for later tests.
    QFontDatabase::removeApplicationFont(id);
}

} // namespace
