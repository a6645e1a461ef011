#pragma once

// What differs between two fonts: the rows of the difference table, and
// which of two versions of a face is the newer one.

#include "platform/fonts/fontfacade.h"

#include <QList>
#include <QString>

// A run of code points, first to last, both included.
struct TCodeRange
{
    char32_t first = 0, last = 0;
    qint64 Count() const { return qint64(last) - qint64(first) + 1; }
    bool operator==(const TCodeRange &) const = default;
};

// The codes of `a` that `b` lacks, as runs of consecutive codes (both lists
// sorted, no two alike, as TFontFacts::coverage is).
QList<TCodeRange> CodesOnlyIn(const QList<char32_t> &a, const QList<char32_t> &b);
// "U+0041–U+005A (26), U+00E9 (1)"; "none" for no range. At most `limit`
// ranges are written, then how many more there are.
QString CodeRangesText(const QList<TCodeRange> &ranges, int limit = 12);

// The version a font's version string names ("Version 2.37; ttfautohint" ->
// {2, 37}): the first run of numbers with full stops; empty when none.
QList<int> VersionNumbers(const QString &versionString);

// Which of two fonts is newer: head.fontRevision decides when both have one
// and they differ, else the numbers of the version strings.
enum class TNewer { Neither, First, Second };
TNewer NewerFont(const TFontFacts &a, const TFontFacts &b);

// The embedding rights of an OS/2 fsType, in words ("installable",
// "preview and print", "editable", "restricted", with "no subsetting" and
// "bitmaps only" added); "unknown" for -1.
QString EmbeddingText(int fsType);

// Whether two files hold the same bytes (false when either cannot be read).
bool SameFileBytes(const QString &a, const QString &b);

// One row of the difference table: what is compared, its value in each font,
// and whether they differ.
struct TFontDifference
{
    QString what;
    QString first, second;
    bool differs = false;
};

// The difference table of two fonts, from their facts: version, revision,
// glyph count, characters, the characters each maps and the other does not
// (as ranges with counts), features and axes each has and the other not,
// vertical metrics, embedding rights, and whether the files are identical.
// A font that could not be read gives its rows as "unknown".
struct TFontComparison
{
    bool identical = false; // the same bytes
    TNewer newer = TNewer::Neither;
    QList<TFontDifference> rows;
    QList<TCodeRange> onlyFirst, onlySecond; // characters
    QStringList featuresOnlyFirst, featuresOnlySecond, axesOnlyFirst, axesOnlySecond;
    // The rows that differ, one line each ("Glyphs: 5 / 6").
    QString DifferencesText() const;
};
TFontComparison CompareFonts(const TFontFacts &a, const TFontFacts &b);
