// The string table, and texts compared and folded letter case aside.
#include "platform/system/strings.h"

#include "platform/system/translation.h"

#include <algorithm>

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

// Reads ":/strings.tsv" once: "id<TAB>text" lines, "\n" standing for a line break.
const QHash<int, QString> &stringTable()
{
    // The lambda runs on the first call only and later calls share its result, so a table that
    // failed to open stays empty for the rest of the run.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> t;
        QFile f(QStringLiteral(":/strings.tsv"));
        if (!f.open(QIODevice::ReadOnly))
            return t;
        QTextStream in(&f);
        in.setEncoding(QStringConverter::Utf8);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.startsWith(QLatin1Char('#')))
                continue;
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            // Drops a line without a tab (-1) as well as one with nothing before it (0).
            if (tab <= 0)
                continue;
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            if (!ok)
                continue;
            QString text = line.mid(tab + 1);
            text.replace(QLatin1String("\\n"), QLatin1String("\n"));
            // When an id occurs twice, the later line wins.
            t.insert(id, text);
        }
        return t;
    }();
    return table;
}

} // namespace

QString LoadStr(int id)
{
    // The table's own text goes along because TranslatedStr falls back to it when there is no
    // translation or its place holders differ. An unknown id passes an empty text, which comes
    // back empty.
    return TranslatedStr(id, stringTable().value(id));
}

QString FormatText(const QString &pattern, std::initializer_list<QVariant> args)
{
    QString out;
    out.reserve(pattern.size() + 32);
    auto arg = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A per-cent sign that ends the pattern has no character after it and is copied as it
        // stands.
        if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
            const QChar k = pattern.at(i + 1);
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (k == QLatin1Char('s') || k == QLatin1Char('d')) {
                // With the arguments used up, the place holder is dropped: "%s of %d" with only
                // "a" gives "a of ". Surplus arguments are ignored.
                if (arg != args.end()) {
                    out += k == QLatin1Char('d') ? QString::number(arg->toLongLong()) : arg->toString();
                    ++arg;
                }
                ++i;
                continue;
            }
        }
        // An unknown pair such as "%x" also ends up here, sign first and letter on the next round,
        // so it stays in the text.
        out += c;
    }
    return out;
}

QString FmtLoadStr(int id, std::initializer_list<QVariant> args)
{
    return FormatText(LoadStr(id), args);
}

namespace {

// The folded form of a character of the Basic Multilingual Plane; ASCII
// without a table look-up.
inline char16_t foldUnit(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

} // namespace

int CompareTextFolded(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (QChar::isSurrogate(x) || QChar::isSurrogate(y)) {
            // Characters beyond the BMP fold as whole code points: Qt
            // compares the rest, from the start of the pair.
            const qsizetype from = i > 0 && QChar::isHighSurrogate(a[i - 1].unicode()) ? i - 1 : i;
            // Stepping back suits b too: had the units before i differed, a surrogate there would
            // have returned already, so both texts hold the same high surrogate.
            return a.mid(from).compare(b.mid(from), Qt::CaseInsensitive);
        }
        const char16_t fx = foldUnit(x), fy = foldUnit(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    // One text is the start of the other, letter case aside, and the shorter sorts first: "ab"
    // before "ABC".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

size_t HashTextFolded(QStringView text, size_t seed)
{
    size_t h = seed ^ 0x9e3779b97f4a7c15ull;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        // The folding must match that of CompareTextFolded, or equal texts would get different
        // hashes and FoldedTextSet would keep both.
        char32_t folded = foldUnit(c);
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        }
        h = (h ^ folded) * 0x100000001b3ull;
    }
    return h;
}
