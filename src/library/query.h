#pragma once

// The library's search language: plain words matched against every name of a
// face, and filters that combine ("lang:hu feature:smcp axis:wght -mono").
// One grammar and one parser for the window and the command line.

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
    // The language codes of the query's lang: terms (for has:'s locl).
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
