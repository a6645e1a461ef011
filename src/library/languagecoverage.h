#pragma once

// How far a font serves the orthographies of languages: covered, a near miss
// with the exact characters missing, or not covered.

#include "platform/fonts/orthographies.h"

#include <QList>
#include <QString>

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

// The verdict for every orthography against the characters a font maps
// (sorted): near misses first (fewest missing first), then the covered, then
// the others, each by name.
QList<TLanguageCoverage> LanguageCoverage(const QList<TOrthography> &orthographies, const QList<char32_t> &mapped);

// The name of a language for its fontconfig code ("hu" -> "Hungarian",
// "zh-tw" -> "Chinese (Taiwan)"); the code itself when none is known.
QString LanguageName(const QString &code);
