#pragma once

// How far a font serves the orthographies of languages: covered, a near miss
// with the exact characters missing, or not covered.

#include "library/facefacts.h"
#include "platform/fonts/orthographies.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

enum class TLanguageVerdict { NearMiss, Covered, NotCovered };

struct TLanguageCoverage
{
    QString language;           // fontconfig's code
    QString name;               // "Hungarian"; the code when no name is known
    TLanguageVerdict verdict = TLanguageVerdict::NotCovered;
    QList<char32_t> missing;    // the characters the font lacks
    int needed = 0;             // the characters the orthography needs
    // "Hungarian: missing ő ű", "German: covered", "Chinese: not covered".
    QString Text() const;
};

// A near miss lacks at most this many characters (and under a quarter of them).
constexpr int NearMissLimit = 5;

// The verdict on an orthography of `needed` characters of which the font
// lacks `missing`: the one rule both judgements below use. It only worsens as
// more characters go missing, so a check may stop at the first NotCovered.
TLanguageVerdict LanguageVerdict(int missing, int needed);

// The verdict for every orthography against the characters a font maps
// (sorted): near misses first (fewest missing first), then the covered, then
// the others, each by name.
QList<TLanguageCoverage> LanguageCoverage(const QList<TOrthography> &orthographies, const QList<char32_t> &mapped);

// The orthographies made ready for judging many fonts quickly: each one's
// characters as pages of 256 bits, the way fontconfig keeps them. Made once,
// then read by any number of threads.
class TOrthographyPages
{
public:
    TOrthographyPages() = default;
    explicit TOrthographyPages(const QList<TOrthography> &orthographies);

private:
    friend void JudgeLanguages(const TOrthographyPages &, const QList<TCharRange> &, QStringList *, QStringList *);
    struct TPage
    {
        int base = 0;             // index into bases
        std::array<quint32, 8> bits{};
    };
    struct TLanguage
    {
        QString language;
        int needed = 0;
        int firstPage = 0, endPage = 0; // into pages
    };
    QList<char32_t> m_bases;   // the first character of every page any orthography uses, sorted
    QList<TPage> m_pages;
    QList<TLanguage> m_languages;
};

// The same verdicts as LanguageCoverage, quickly, for indexing many fonts:
// the codes of the orthographies the characters (sorted runs) cover and of
// the near misses, in the order of the orthographies.
void JudgeLanguages(const TOrthographyPages &orthographies, const QList<TCharRange> &mapped,
                    QStringList *covered, QStringList *nearMisses);

// The name of a language for its fontconfig code ("hu" -> "Hungarian",
// "zh-tw" -> "Chinese (Taiwan)"); the code itself when none is known.
QString LanguageName(const QString &code);
