/*
 * Cuts a query text into terms and builds it anew with some of them taken out or one added.
 * WithoutTerms and ReplaceTerms both rest on QueryTokens, so a term has the same bounds in either.
 * The three tests look at one term's raw text, quotes included, and keep no state.
 */
#include "librarywindow/queryterms.h"

QList<TQueryToken> QueryTokens(const QString &text)
{
    QList<TQueryToken> tokens;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        const int start = i;
        bool quoted = false;
        for (; i < n; ++i) {
            const QChar c = text[i];
            // A backslash inside quotes takes the next character with it, so in "a\"b c" the
            // middle quote does not close the part and the blank does not split it.
            if (quoted && c == QLatin1Char('\\') && i + 1 < n) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && c.isSpace())
                break;
        }
        // end is one past the last character: a  "b c" gives 0 to 1 and 3 to 8.
        tokens.append({start, i, text.mid(start, i - start)});
    }
    return tokens;
}

QString WithoutTerms(const QString &text, const std::function<bool(const QString &)> &drop)
{
    QStringList kept;
    for (const TQueryToken &t : QueryTokens(text))
        if (!drop(t.text))
            kept.append(t.text);
    return kept.join(QLatin1Char(' '));
}

QString ReplaceTerms(const QString &text, const std::function<bool(const QString &)> &drop, const QString &term)
{
    QString out = WithoutTerms(text, drop);
    if (!term.isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + term;
    return out;
}

bool IsKeywordTerm(const QString &term, const QString &keyword)
{
    if (term.compare(keyword, Qt::CaseInsensitive) == 0)
        return true;
    return keyword == QLatin1String("colour") && term.compare(QLatin1String("color"), Qt::CaseInsensitive) == 0;
}

bool IsFilterTerm(const QString &term, const QString &name)
{
    // The 1 is the colon: "lang:" has 5 characters, not more than 4 + 1, so a filter without a
    // value fails.
    return term.size() > name.size() + 1 && term.startsWith(name + QLatin1Char(':'), Qt::CaseInsensitive);
}

bool IsNegatedTerm(const QString &term, const QString &keywordOrName)
{
    if (!term.startsWith(QLatin1Char('-')))
        return false;
    const QString rest = term.mid(1);
    return IsKeywordTerm(rest, keywordOrName) || IsFilterTerm(rest, keywordOrName);
}
