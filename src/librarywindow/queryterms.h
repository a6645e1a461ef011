#pragma once

// The library window's filter controls edit the search field's text, so that
// the field stays the one truth and speaks the one query language. These
// helpers find the terms of a query text as the user wrote them and add or
// take out terms without reading the rest.

#include <QList>
#include <QString>

#include <functional>

// One term as written: where it starts and ends in the text (characters), and
// its text (a quoted part keeps its blanks).
struct TQueryToken
{
    int start = 0, end = 0;
    QString text;
};

// The terms of a query text, separated by blanks outside quotes (\" inside
// quotes does not end them). An unclosed quote runs to the end.
QList<TQueryToken> QueryTokens(const QString &text);

// The text without the terms for which drop() is true; the others stay as
// written, one blank between each two.
QString WithoutTerms(const QString &text, const std::function<bool(const QString &term)> &drop);

// The text with the terms for which drop() is true taken out and term
// appended (nothing appended for an empty term).
QString ReplaceTerms(const QString &text, const std::function<bool(const QString &term)> &drop, const QString &term);

// Whether a term is the keyword (any case, not negated, not quoted); "colour"
// is also "color".
bool IsKeywordTerm(const QString &term, const QString &keyword);
// Whether a term is the filter name: followed by a value ("lang:hu",
// "LANG:hu~"), not negated.
bool IsFilterTerm(const QString &term, const QString &name);
// Either of the two, negated ("-mono", "-lang:hu").
bool IsNegatedTerm(const QString &term, const QString &keywordOrName);
