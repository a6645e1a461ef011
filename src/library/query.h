#pragma once

// The library's search language: plain words matched against every name of a
// face, and filters that combine ("lang:hu feature:smcp axis:wght -mono").
// One grammar and one parser for the window and the command line.
//
// Terms are separated by blanks and must all hold:
//   word, "quoted phrase"  a substring of one of the face's names, folded
//                          (case and diacritics do not count)
//   name:value             a filter with a value: lang:hu (lang:hu~ takes near
//                          misses too), script:cyrl, feature:smcp, axis:wght,
//                          has:"text", kind:truetype|ttf|cff|otf|cff2|bitmap;
//                          the value may be quoted: has:"a b"
//   keyword                variable, static, mono, colour (color), installed,
//                          missing, duplicate, broken
//   -term                  the term negated
// A keyword is a filter only when written alone and unquoted, in any case
// ("mono", "Mono"); to look for a name with that word, quote it ("\"mono\"").
// Likewise a filter's name without its colon ("lang") is a plain word, and a
// word with a colon must be quoted. A quote may only open a term or a value,
// and a blank (or the end) must follow the closing one. Within quotes \" is
// a quote and \\ a backslash.

#include <QList>
#include <QString>

struct TFaceRecord;

struct TQueryTerm
{
    enum class Kind {
        Word,       // a plain word or a "quoted phrase": a substring of a name
        Language,   // lang:hu (nearMiss: lang:hu~)
        Script,     // script:cyrl
        Feature,    // feature:smcp
        Axis,       // axis:wght
        Variable,   // variable
        Static,     // static
        Has,        // has:"Őő₿"
        Mono,       // mono
        Colour,     // colour (also color)
        OutlineKind,// kind:cff (truetype, cff, cff2, bitmap)
        Installed,  // installed
        Missing,    // missing
        Duplicate,  // duplicate
        Broken,     // broken
    };
    Kind kind = Kind::Word;
    bool negated = false;   // "-" before it
    QString value;          // the word folded, the tag, the language code, the text of has:
    bool nearMiss = false;  // lang:xx~
    int position = 0;       // where the term starts in the query text (characters)
};

struct TQuery
{
    QList<TQueryTerm> terms; // all must hold; none: every face
    // The language codes of the query's lang: terms that are not negated,
    // each once (for has:'s locl).
    QStringList Languages() const;
    bool Empty() const { return terms.isEmpty(); }
};

// Where and why a query cannot be read.
struct TQueryError
{
    int position = 0;   // characters from the start of the query text
    QString message;    // "unknown filter \"foo:\"", "missing closing quote"
};

// Reads a query. False (and error set) when it cannot be read.
bool ParseQuery(const QString &text, TQuery *query, TQueryError *error);

// Whether a face satisfies a term that needs only its record (every kind
// but Has, which shapes text with the face's own file). The negation is
// applied.
bool RecordMatches(const TQueryTerm &term, const TFaceRecord &record);
