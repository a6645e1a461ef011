#include "library/query.h"

#include "library/facerecord.h"
#include "platform/fonts/orthographies.h"

#include <algorithm>

namespace {

using Kind = TQueryTerm::Kind;

struct TFilter;

// Checks a filter's value and puts it, normalised, into the term. Returns the
// problem, or an empty text when the value is good.
using TValueReader = QString (*)(const TFilter &filter, const QString &value, TQueryTerm *term);

// One filter of the language. A filter with a reader is written "name:value";
// one without is a keyword written alone.
struct TFilter
{
    const char *name;
    Kind kind;
    TValueReader read;
};

bool IsAsciiUpper(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

QString AsciiLower(QString text)
{
    for (QChar &c : text)
        if (IsAsciiUpper(c.unicode()))
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return text;
}

// Case-blind for ASCII letters only: a Kelvin sign is no "k".
bool SameAsciiCaseBlind(QStringView text, const char *name)
{
    qsizetype i = 0;
    for (; name[i]; ++i) {
        if (i >= text.size())
            return false;
        char16_t c = text[i].unicode();
        if (IsAsciiUpper(c))
            c = char16_t(c + (u'a' - u'A'));
        if (c != char16_t(name[i]))
            return false;
    }
    return i == text.size();
}

// fontconfig's language codes, sorted; its list does not change while the
// program runs, so it is read once.
const QStringList &LanguageCodes()
{
    static const QStringList codes = [] {
        QStringList list;
        for (const TOrthography &o : FontconfigOrthographies())
            list.append(o.language);
        std::sort(list.begin(), list.end());
        return list;
    }();
    return codes;
}

QString ReadLanguage(const TFilter &, const QString &value, TQueryTerm *term)
{
    QString typed = value;
    if (typed.endsWith(u'~')) {
        term->nearMiss = true;
        typed.chop(1);
    }
    if (typed.isEmpty())
        return QStringLiteral("lang: needs a language code before \"~\"");
    // fontconfig spells its codes in lower case with "-" ("zh-cn").
    const QString code = AsciiLower(typed).replace(u'_', u'-');
    const QStringList &codes = LanguageCodes();
    if (!std::binary_search(codes.cbegin(), codes.cend(), code))
        return QStringLiteral("unknown language \"%1\" in lang:").arg(typed);
    term->value = code;
    return {};
}

// An OpenType tag: 1 to 4 printable ASCII characters. The blanks that pad a
// short tag to four may be written (quoted) and are dropped. Case is kept:
// tags are case-sensitive ("wght" is not "WGHT").
QString ReadTag(const TFilter &filter, const QString &value, TQueryTerm *term)
{
    QString tag = value;
    while (tag.endsWith(u' '))
        tag.chop(1);
    const bool good = !tag.isEmpty() && tag.size() <= 4
                      && std::all_of(tag.cbegin(), tag.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    if (!good)
        return QStringLiteral("%1: \"%2\" is no tag; a tag is 1 to 4 ASCII letters, digits or signs")
            .arg(QLatin1StringView(filter.name), value);
    term->value = tag;
    return {};
}

// Script tags are kept in lower case, but for the default script, "DFLT".
QString ReadScript(const TFilter &filter, const QString &value, TQueryTerm *term)
{
    const QString problem = ReadTag(filter, value, term);
    if (problem.isEmpty())
        term->value = SameAsciiCaseBlind(term->value, "dflt") ? QStringLiteral("DFLT") : AsciiLower(term->value);
    return problem;
}

QString ReadText(const TFilter &, const QString &value, TQueryTerm *term)
{
    term->value = value;
    return {};
}

QString ReadOutline(const TFilter &, const QString &value, TQueryTerm *term)
{
    static const struct
    {
        const char *written, *kind;
    } kinds[] = {
        {"truetype", "truetype"}, {"ttf", "truetype"}, {"cff", "cff"},
        {"otf", "cff"},           {"cff2", "cff2"},    {"bitmap", "bitmap"},
    };
    for (const auto &k : kinds)
        if (SameAsciiCaseBlind(value, k.written)) {
            term->value = QLatin1StringView(k.kind);
            return {};
        }
    return QStringLiteral("unknown kind \"%1\"; accepted: truetype (or ttf), cff (or otf), cff2, bitmap").arg(value);
}

// Every filter. A new one is a row here (and a kind in TQueryTerm).
const TFilter filters[] = {
    {"lang", Kind::Language, ReadLanguage},
    {"script", Kind::Script, ReadScript},
    {"feature", Kind::Feature, ReadTag},
    {"axis", Kind::Axis, ReadTag},
    {"has", Kind::Has, ReadText},
    {"kind", Kind::OutlineKind, ReadOutline},
    {"variable", Kind::Variable, nullptr},
    {"static", Kind::Static, nullptr},
    {"mono", Kind::Mono, nullptr},
    {"colour", Kind::Colour, nullptr},
    {"color", Kind::Colour, nullptr},
    {"installed", Kind::Installed, nullptr},
    {"missing", Kind::Missing, nullptr},
    {"duplicate", Kind::Duplicate, nullptr},
    {"broken", Kind::Broken, nullptr},
};

const TFilter *FindFilter(QStringView name)
{
    for (const TFilter &f : filters)
        if (SameAsciiCaseBlind(name, f.name))
            return &f;
    return nullptr;
}

// "lang, script, feature, axis, has, kind": the filters written with a value.
QString FiltersWithValue()
{
    QStringList names;
    for (const TFilter &f : filters)
        if (f.read)
            names.append(QLatin1StringView(f.name));
    return names.join(QLatin1StringView(", "));
}

// Reads one query text into terms, left to right, stopping at the first problem.
class TParser
{
public:
    explicit TParser(const QString &text) : text_(text), n_(int(text.size())) {}

    bool Read(QList<TQueryTerm> *terms)
    {
        int i = 0;
        for (;;) {
            while (i < n_ && text_[i].isSpace())
                ++i;
            if (i >= n_)
                return true;
            TQueryTerm term;
            if (!ReadTerm(i, &term))
                return false;
            terms->append(term);
        }
    }

    TQueryError error;

private:
    bool Fail(int position, const QString &message)
    {
        error.position = position;
        error.message = message;
        return false;
    }

    bool AtEndOfTerm(int i) const { return i >= n_ || text_[i].isSpace(); }

    // Reads the quoted text that starts at i; i ends after the closing quote.
    // Within, \" is a quote and \\ a backslash; any other backslash stays.
    bool ReadQuoted(int &i, QString *out)
    {
        const int open = i++;
        out->clear();
        while (i < n_) {
            const QChar c = text_[i];
            if (c == u'"') {
                ++i;
                return true;
            }
            if (c == u'\\' && i + 1 < n_ && (text_[i + 1] == u'"' || text_[i + 1] == u'\\')) {
                out->append(text_[i + 1]);
                i += 2;
                continue;
            }
            out->append(c);
            ++i;
        }
        return Fail(open, QStringLiteral("missing closing quote"));
    }

    bool AfterClosingQuote(int i)
    {
        return AtEndOfTerm(i) || Fail(i, QStringLiteral("a blank must follow the closing quote"));
    }

    bool ReadTerm(int &i, TQueryTerm *term)
    {
        term->position = i;
        if (text_[i] == u'-') {
            term->negated = true;
            ++i;
            if (AtEndOfTerm(i) || text_[i] == u'-')
                return Fail(term->position, QStringLiteral("\"-\" must stand right before a term"));
        }
        const int start = i;
        if (text_[i] == u'"') {
            QString phrase;
            if (!ReadQuoted(i, &phrase) || !AfterClosingQuote(i))
                return false;
            if (phrase.isEmpty())
                return Fail(start, QStringLiteral("empty quotes"));
            term->kind = Kind::Word;
            term->value = Folded(phrase);
            return true;
        }

        int j = i;
        while (!AtEndOfTerm(j) && text_[j] != u':' && text_[j] != u'"')
            ++j;
        if (j < n_ && text_[j] == u'"')
            return Fail(j, QStringLiteral("a quote must open a term or a value"));
        const QStringView name = QStringView(text_).mid(start, j - start);
        const TFilter *filter = FindFilter(name);

        if (j < n_ && text_[j] == u':')
            return ReadValue(filter, start, j, i, term);

        i = j;
        if (filter && !filter->read) {
            term->kind = filter->kind;
            return true;
        }
        term->kind = Kind::Word;
        term->value = FoldForMatching(name.toString());
        return true;
    }

    // A filter written "name:value": the name runs from start to colon, the
    // value follows the colon; i ends after the value.
    bool ReadValue(const TFilter *filter, int start, int colon, int &i, TQueryTerm *term)
    {
        const QString name = text_.mid(start, colon - start);
        if (name.isEmpty())
            return Fail(start, QStringLiteral("\":\" must follow a filter's name; known: %1").arg(FiltersWithValue()));
        if (!filter)
            return Fail(start, QStringLiteral("unknown filter \"%1:\"; known: %2").arg(name, FiltersWithValue()));
        if (!filter->read)
            return Fail(start, QStringLiteral("\"%1\" takes no value").arg(name));

        const int v = colon + 1;
        QString value;
        i = v;
        if (i < n_ && text_[i] == u'"') {
            if (!ReadQuoted(i, &value) || !AfterClosingQuote(i))
                return false;
        } else {
            while (!AtEndOfTerm(i)) {
                if (text_[i] == u'"')
                    return Fail(i, QStringLiteral("a quote must open a term or a value"));
                ++i;
            }
            value = text_.mid(v, i - v);
        }
        if (value.isEmpty())
            return Fail(v, QStringLiteral("%1: needs a value").arg(QLatin1StringView(filter->name)));
        term->kind = filter->kind;
        const QString problem = filter->read(*filter, value, term);
        return problem.isEmpty() || Fail(v, problem);
    }

    // A phrase is matched within one name, and the names are one a line: a
    // line break typed into the phrase cannot join two names.
    static QString Folded(const QString &phrase)
    {
        QString folded = FoldForMatching(phrase);
        folded.replace(u'\n', u' ');
        return folded;
    }

    const QString &text_;
    const int n_;
};

// Whether a sorted list of tags holds tag, also as padded with blanks to four
// characters ("lao" finds "lao "), without making a text per look-up.
bool HasTag(const QStringList &tags, const QString &tag)
{
    if (std::binary_search(tags.cbegin(), tags.cend(), tag))
        return true;
    if (tag.size() >= 4)
        return false;
    char16_t padded[4] = {u' ', u' ', u' ', u' '};
    std::copy(tag.utf16(), tag.utf16() + tag.size(), padded);
    const QStringView view(padded, 4);
    return std::binary_search(tags.cbegin(), tags.cend(), view,
                              [](const auto &a, const auto &b) { return QStringView(a) < QStringView(b); });
}

bool Contains(const QStringList &sorted, const QString &value)
{
    return std::binary_search(sorted.cbegin(), sorted.cend(), value);
}

bool Holds(const TQueryTerm &term, const TFaceRecord &record)
{
    switch (term.kind) {
    case Kind::Word:
        // The value has no line break, so a match lies within one name.
        return record.foldedNames.contains(term.value);
    case Kind::Language:
        return Contains(record.languages, term.value) || (term.nearMiss && Contains(record.nearLanguages, term.value));
    case Kind::Script:
        return HasTag(record.scripts, term.value);
    case Kind::Feature:
        return HasTag(record.features, term.value);
    case Kind::Axis:
        return HasTag(record.axes, term.value);
    case Kind::Variable:
        return record.variable;
    case Kind::Static:
        return !record.variable;
    case Kind::Has:
        return true;
    case Kind::Mono:
        return record.monospaced;
    case Kind::Colour:
        return record.colour;
    case Kind::OutlineKind:
        return record.outline == term.value;
    case Kind::Installed:
        return record.installed;
    case Kind::Missing:
        return record.missing;
    case Kind::Duplicate:
        return record.duplicate;
    case Kind::Broken:
        return record.broken;
    }
    return false;
}

} // namespace

QStringList TQuery::Languages() const
{
    QStringList codes;
    for (const TQueryTerm &t : terms)
        if (t.kind == Kind::Language && !t.negated && !codes.contains(t.value))
            codes.append(t.value);
    return codes;
}

bool ParseQuery(const QString &text, TQuery *query, TQueryError *error)
{
    TParser parser(text);
    QList<TQueryTerm> terms;
    if (!parser.Read(&terms)) {
        if (error)
            *error = parser.error;
        return false;
    }
    if (query)
        query->terms = terms;
    return true;
}

bool RecordMatches(const TQueryTerm &term, const TFaceRecord &record)
{
    if (term.kind == Kind::Has)
        return true;
    return Holds(term, record) != term.negated;
}
