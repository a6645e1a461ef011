// The difference table of two fonts, from the facts each file gives.
#include "fontres/fontdifferences.h"

#include "platform/system/translation.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

// Compares two fonts from facts already read, and the files' bytes where needed, and builds a
// table of text rows. CompareFonts drives the rest: it settles identity and the newer font first,
// then appends rows in display order, turning missing values into "unknown" and empty lists into
// "none". Character differences come from one merge pass over the two sorted coverage lists, run
// once in each direction. DifferencesText later reads just the rows flagged as differing, so each
// row's flag must be right when it is appended.
QList<TCodeRange> CodesOnlyIn(const QList<char32_t> &a, const QList<char32_t> &b)
{
    QList<TCodeRange> ranges;
    // j never moves back, which is why both lists must be ascending; the pass is linear in their
    // lengths.
    auto j = b.cbegin();
    for (const char32_t code : a) {
        while (j != b.cend() && *j < code)
            ++j;
        if (j != b.cend() && *j == code)
            continue;
        // A run grows only when the code follows its last one directly. With a = 41, 42, 43, 45
        // and b = 43 (hex), 42 extends the run begun at 41, 43 is skipped and 45 opens a new run:
        // 41–42, 45.
        if (!ranges.isEmpty() && ranges.last().last + 1 == code)
            ranges.last().last = code;
        else
            ranges.append({code, code});
    }
    return ranges;
}

namespace {

QString codeText(char32_t code)
{
    // The width is a minimum, padded with zeros: 0x41 gives U+0041, 0x1F600 gives U+1F600, and
    // 0x10FFFF keeps its six digits.
    return QStringLiteral("U+%1").arg(uint(code), code > 0xFFFF ? 5 : 4, 16, QLatin1Char('0')).toUpper();
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? Tr(QStringLiteral("unknown")) : text;
}

QString numberOrUnknown(qint64 n)
{
    // Zero is a real count; only negative values mean that the number is missing.
    return n < 0 ? Tr(QStringLiteral("unknown")) : QString::number(n);
}

QStringList onlyIn(const QStringList &a, const QStringList &b)
{
    // Keeps the order of a; case matters in the comparison.
    QStringList only;
    for (const QString &s : a)
        if (!b.contains(s))
            only << s;
    return only;
}

QString listOrNone(const QStringList &list)
{
    return list.isEmpty() ? Tr(QStringLiteral("none")) : list.join(QStringLiteral(", "));
}

} // namespace

QString CodeRangesText(const QList<TCodeRange> &ranges, int limit)
{
    if (ranges.isEmpty())
        return Tr(QStringLiteral("none"));
    QStringList parts;
    for (qsizetype i = 0; i < ranges.size() && i < limit; ++i) {
        const TCodeRange &r = ranges[i];
        parts << (r.first == r.last ? codeText(r.first) : codeText(r.first) + QChar(0x2013) + codeText(r.last))
                     + QStringLiteral(" (%1)").arg(r.Count());
    }
    // With 15 ranges and a limit of 12, twelve are written and the last part says 3 more.
    if (ranges.size() > limit)
        parts << Tr(QStringLiteral("%1 more ranges")).arg(ranges.size() - limit);
    return parts.join(QStringLiteral(", "));
}

QList<int> VersionNumbers(const QString &versionString)
{
    static const QRegularExpression number(QStringLiteral("(\\d+(?:\\.\\d+)*)"));
    const QRegularExpressionMatch m = number.match(versionString);
    QList<int> parts;
    if (!m.hasMatch())
        return parts;
    // Nine digits at most keep each part within an int; a longer one would make toInt fail and
    // return 0.
    for (const QString &p : m.captured(1).split(QLatin1Char('.')))
        parts << p.left(9).toInt();
    return parts;
}

TNewer NewerFont(const TFontFacts &a, const TFontFacts &b)
{
    // A negative revision means none is known. Equal revisions decide nothing and fall through to
    // the version strings.
    if (a.revision >= 0 && b.revision >= 0 && a.revision != b.revision)
        return a.revision > b.revision ? TNewer::First : TNewer::Second;
    QList<int> va = VersionNumbers(a.version), vb = VersionNumbers(b.version);
    if (va.isEmpty() || vb.isEmpty())
        return TNewer::Neither;
    // Part by part, a missing part counting as 0 ("2" is "2.0").
    while (va.size() < vb.size())
        va << 0;
    while (vb.size() < va.size())
        vb << 0;
    // After padding, {2} and {2, 0} are equal here, so neither is newer.
    if (va == vb)
        return TNewer::Neither;
    // The arguments are swapped: true means b's version is below a's. Parts compare as numbers, so
    // {2, 10} is newer than {2, 9}.
    return std::lexicographical_compare(vb.cbegin(), vb.cend(), va.cbegin(), va.cend()) ? TNewer::First
                                                                                           : TNewer::Second;
}

QString EmbeddingText(int fsType)
{
    if (fsType < 0)
        return Tr(QStringLiteral("unknown"));
    QString kind;
    // The most permissive bit wins when several are set: 0xC reads as editable. The two later
    // tests add to the kind, so 0x104 gives "preview and print, no subsetting".
    if (fsType & 0x8)
        kind = Tr(QStringLiteral("editable"));
    else if (fsType & 0x4)
        kind = Tr(QStringLiteral("preview and print"));
    else if (fsType & 0x2)
        kind = Tr(QStringLiteral("restricted"));
    else
        kind = Tr(QStringLiteral("installable"));
    if (fsType & 0x100)
        kind += Tr(QStringLiteral(", no subsetting"));
    if (fsType & 0x200)
        kind += Tr(QStringLiteral(", bitmaps only"));
    return kind;
}

bool SameFileBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    // Unequal sizes settle the answer without reading any content.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 Block = 1 << 16;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(Block), y = fb.read(Block);
        // An empty block before the end means a failed read; without this test two failed reads
        // would compare equal.
        if (x.isEmpty() || x != y)
            return false;
    }
    return fb.atEnd();
}

QString TFontComparison::DifferencesText() const
{
    QStringList lines;
    for (const TFontDifference &d : rows)
        if (d.differs)
            lines << QStringLiteral("%1: %2 / %3").arg(d.what, d.first, d.second);
    return lines.join(QLatin1Char('\n'));
}

TFontComparison CompareFonts(const TFontFacts &a, const TFontFacts &b)
{
    TFontComparison c;
    c.identical = a.loaded && b.loaded ? SameFileBytes(a.path, b.path) : false;
    // The same path on both sides is still compared when a font did not load; an unreadable file
    // stays not identical.
    if (!c.identical && !a.path.isEmpty() && a.path == b.path)
        c.identical = SameFileBytes(a.path, b.path);
    c.newer = NewerFont(a, b);
    // The flag compares the displayed texts, so two "unknown" values do not count as a difference.
    const auto row = [&c](const QString &what, const QString &first, const QString &second) {
        c.rows.append({what, first, second, first != second});
    };
    row(Tr(QStringLiteral("Version")), orUnknown(a.version), orUnknown(b.version));
    row(Tr(QStringLiteral("Revision")), a.revision < 0 ? Tr(QStringLiteral("unknown")) : QString::number(a.revision, 'f', 3),
        b.revision < 0 ? Tr(QStringLiteral("unknown")) : QString::number(b.revision, 'f', 3));
    row(Tr(QStringLiteral("Glyphs")), numberOrUnknown(a.glyphCount), numberOrUnknown(b.glyphCount));
    row(Tr(QStringLiteral("Characters")), a.loaded ? QString::number(a.coverage.size()) : Tr(QStringLiteral("unknown")),
        b.loaded ? QString::number(b.coverage.size()) : Tr(QStringLiteral("unknown")));
    c.onlyFirst = CodesOnlyIn(a.coverage, b.coverage);
    c.onlySecond = CodesOnlyIn(b.coverage, a.coverage);
    // The totals cover all ranges, also those CodeRangesText leaves out beyond its limit.
    qint64 firstCount = 0, secondCount = 0;
    for (const TCodeRange &r : c.onlyFirst)
        firstCount += r.Count();
    for (const TCodeRange &r : c.onlySecond)
        secondCount += r.Count();
    // The characters one maps and the other not: each font's own column.
    c.rows.append({Tr(QStringLiteral("Characters only in one")),
                   QStringLiteral("%1: %2").arg(firstCount).arg(CodeRangesText(c.onlyFirst)),
                   QStringLiteral("%1: %2").arg(secondCount).arg(CodeRangesText(c.onlySecond)),
                   firstCount + secondCount > 0});
    c.featuresOnlyFirst = onlyIn(a.featureTags, b.featureTags);
    c.featuresOnlySecond = onlyIn(b.featureTags, a.featureTags);
    c.rows.append({Tr(QStringLiteral("Features only in one")), listOrNone(c.featuresOnlyFirst),
                   listOrNone(c.featuresOnlySecond),
                   !c.featuresOnlyFirst.isEmpty() || !c.featuresOnlySecond.isEmpty()});
    c.axesOnlyFirst = onlyIn(a.axisTags, b.axisTags);
    c.axesOnlySecond = onlyIn(b.axisTags, a.axisTags);
    c.rows.append({Tr(QStringLiteral("Axes only in one")), listOrNone(c.axesOnlyFirst), listOrNone(c.axesOnlySecond),
                   !c.axesOnlyFirst.isEmpty() || !c.axesOnlySecond.isEmpty()});
    // The member pointer picks the same metric from both fonts; a font that did not load shows
    // "unknown" instead of the number its metrics field holds.
    const auto metric = [&](const QString &what, int TVerticalMetrics::*field) {
        row(what, a.loaded ? QString::number(a.metrics.*field) : Tr(QStringLiteral("unknown")),
            b.loaded ? QString::number(b.metrics.*field) : Tr(QStringLiteral("unknown")));
    };
    using M = TVerticalMetrics;
    metric(Tr(QStringLiteral("Units per em")), &M::unitsPerEm);
    metric(Tr(QStringLiteral("Ascender (hhea)")), &M::hheaAscender);
    metric(Tr(QStringLiteral("Descender (hhea)")), &M::hheaDescender);
    metric(Tr(QStringLiteral("Line gap (hhea)")), &M::hheaLineGap);
    metric(Tr(QStringLiteral("Typographic ascender")), &M::typoAscender);
    metric(Tr(QStringLiteral("Typographic descender")), &M::typoDescender);
    metric(Tr(QStringLiteral("Typographic line gap")), &M::typoLineGap);
    metric(Tr(QStringLiteral("Windows ascent")), &M::winAscent);
    metric(Tr(QStringLiteral("Windows descent")), &M::winDescent);
    row(Tr(QStringLiteral("Embedding")), EmbeddingText(a.fsType), EmbeddingText(b.fsType));
    // Both columns carry the same word, so row() would never flag this one; the flag is set from
    // identical instead.
    const QString same = c.identical ? Tr(QStringLiteral("identical")) : Tr(QStringLiteral("different"));
    c.rows.append({Tr(QStringLiteral("Bytes")), same, same, !c.identical});
    return c;
}
