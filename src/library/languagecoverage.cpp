/*
 * Judges which languages a font can write, by comparing the characters it maps with those each
 * orthography needs. LanguageCoverage tests the characters one by one and keeps the missing ones,
 * so that Text can show them. JudgeLanguages answers with codes alone, comparing 32 characters at
 * a time as bits, against pages that TOrthographyPages has built beforehand. Both leave the
 * decision to LanguageVerdict, and both need the font's characters sorted, since they find them by
 * binary search.
 */
#include "library/languagecoverage.h"

#include "platform/system/translation.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <vector>

QString LanguageName(const QString &code)
{
    const QStringList parts = code.split(QLatin1Char('-'));
    const QLocale locale(code.section(QLatin1Char('-'), 0, 0));
    // QLocale falls back to the C locale for a language it does not know, so such a code is shown
    // as it stands.
    if (locale.language() == QLocale::C || parts.first().isEmpty())
        return code;
    QString name = QLocale::languageToString(locale.language());
    if (parts.size() > 1) {
        const QLocale regional(parts[0] + QLatin1Char('_') + parts[1].toUpper());
        // QLocale may settle on another territory when it lacks the one asked for. The territory
        // is named only if its code comes back unchanged; otherwise the rest of the code goes in
        // the brackets.
        if (regional.language() == locale.language() && regional.territory() != QLocale::AnyTerritory
            && QLocale::territoryToCode(regional.territory()).compare(parts[1], Qt::CaseInsensitive) == 0)
            name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(regional.territory()));
        else
            name += QStringLiteral(" (%1)").arg(parts.mid(1).join(QLatin1Char('-')));
    }
    return name;
}

QString TLanguageCoverage::Text() const
{
    switch (verdict) {
    case TLanguageVerdict::Covered:
        return Tr(QStringLiteral("%1: covered")).arg(name);
    case TLanguageVerdict::NearMiss: {
        QStringList chars;
        for (char32_t c : missing)
            chars << QString::fromUcs4(&c, 1);
        // One call fills both places, so a "%2" inside the name would not be taken for a marker.
        return Tr(QStringLiteral("%1: missing %2")).arg(name, chars.join(QLatin1Char(' ')));
    }
    case TLanguageVerdict::NotCovered:
        break;
    }
    return Tr(QStringLiteral("%1: not covered")).arg(name);
}

// An empty orthography counts as covered, since nothing is missing. The quarter is strict: 5
// missing of 20 is not covered (20 < 20 fails), 5 of 21 is a near miss.
TLanguageVerdict LanguageVerdict(int missing, int needed)
{
    if (missing == 0)
        return TLanguageVerdict::Covered;
    if (missing <= NearMissLimit && missing * 4 < needed)
        return TLanguageVerdict::NearMiss;
    return TLanguageVerdict::NotCovered;
}

TOrthographyPages::TOrthographyPages(const QList<TOrthography> &orthographies)
{
    // Only repeats in a row are skipped here, which keeps the list short; the sort and unique
    // below remove the rest.
    for (const TOrthography &o : orthographies)
        for (char32_t ch : o.characters)
            if (m_bases.isEmpty() || m_bases.last() != (ch & ~0xFFu))
                m_bases.append(ch & ~0xFFu);
    std::sort(m_bases.begin(), m_bases.end());
    m_bases.erase(std::unique(m_bases.begin(), m_bases.end()), m_bases.end());
    for (const TOrthography &o : orthographies) {
        TLanguage l;
        l.language = o.language;
        l.needed = int(o.characters.size());
        l.firstPage = int(m_pages.size());
        for (char32_t ch : o.characters) {
            const char32_t base = ch & ~0xFFu;
            const int index = int(std::lower_bound(m_bases.cbegin(), m_bases.cend(), base) - m_bases.cbegin());
            // The first test starts a fresh page for each language, even where the previous one
            // ended on the same base; without it their bits would mix.
            if (m_pages.size() == l.firstPage || m_pages.last().base != index)
                m_pages.append(TPage{index, {}});
            // U+0151 lies on the page at 0x100 with offset 0x51 (81), which is word 2, bit 17.
            m_pages.last().bits[(ch & 0xFF) >> 5] |= quint32(1) << (ch & 31);
        }
        l.endPage = int(m_pages.size());
        m_languages.append(l);
    }
}

// Appends to both lists without clearing them.
void JudgeLanguages(const TOrthographyPages &orthographies, const QList<TCharRange> &mapped,
                    QStringList *covered, QStringList *nearMisses)
{
    // The font's characters on the pages the orthographies use; both lists
    // are sorted, so the run to look at only moves on.
    const QList<char32_t> &bases = orthographies.m_bases;
    std::vector<std::array<quint32, 8>> font(size_t(bases.size()));
    auto run = mapped.cbegin();
    for (qsizetype i = 0; i < bases.size(); ++i) {
        const char32_t low = bases[i], high = low + 0xFF;
        run = std::lower_bound(run, mapped.cend(), low, [](const TCharRange &r, char32_t c) { return r.last < c; });
        // A second iterator walks the runs, because a run that reaches past this page must be
        // found again for the next one.
        for (auto r = run; r != mapped.cend() && r->first <= high; ++r) {
            const unsigned from = std::max(r->first, low) - low, to = std::min(r->last, high) - low;
            for (unsigned word = from >> 5; word <= to >> 5; ++word) {
                const unsigned first = std::max(from, word << 5) & 31, last = std::min(to, (word << 5) + 31) & 31;
                // A full word is handled apart, as shifting 32 bits by 32 is undefined. The run A
                // to Z (65 to 90) gives word 2, first 1, last 26, and so the mask 0x07FFFFFE.
                font[i][word] |= (last - first == 31 ? ~quint32(0) : ((quint32(1) << (last - first + 1)) - 1) << first);
            }
        }
    }
    for (const TOrthographyPages::TLanguage &l : orthographies.m_languages) {
        int missing = 0;
        TLanguageVerdict verdict = TLanguageVerdict::Covered;
        for (int p = l.firstPage; p < l.endPage && verdict != TLanguageVerdict::NotCovered; ++p) {
            const TOrthographyPages::TPage &page = orthographies.m_pages[p];
            int lacking = 0;
            for (int word = 0; word < 8; ++word)
                if (const quint32 lack = page.bits[word] & ~font[size_t(page.base)][word])
                    lacking += std::popcount(lack);
            // The verdict is taken on the running total, not on this page alone, so a stop at
            // NotCovered agrees with a full count.
            if (lacking > 0)
                verdict = LanguageVerdict(missing += lacking, l.needed);
        }
        if (verdict == TLanguageVerdict::Covered)
            covered->append(l.language);
        else if (verdict == TLanguageVerdict::NearMiss)
            nearMisses->append(l.language);
    }
}

QList<TLanguageCoverage> LanguageCoverage(const QList<TOrthography> &orthographies, const QList<char32_t> &mapped)
{
    QList<TLanguageCoverage> list;
    for (const TOrthography &o : orthographies) {
        TLanguageCoverage c;
        c.language = o.language;
        c.name = LanguageName(o.language);
        c.needed = int(o.characters.size());
        for (char32_t ch : o.characters)
            if (!std::binary_search(mapped.begin(), mapped.end(), ch))
                c.missing.append(ch);
        c.verdict = LanguageVerdict(int(c.missing.size()), c.needed);
        list.append(c);
    }
    // Near misses come first because the enumerators are compared in their declared order;
    // reordering TLanguageVerdict would reorder this list.
    std::stable_sort(list.begin(), list.end(), [](const TLanguageCoverage &a, const TLanguageCoverage &b) {
        if (a.verdict != b.verdict)
            return a.verdict < b.verdict;
        if (a.verdict == TLanguageVerdict::NearMiss && a.missing.size() != b.missing.size())
            return a.missing.size() < b.missing.size();
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return list;
}
