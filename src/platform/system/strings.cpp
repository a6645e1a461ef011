#include "platform/system/strings.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

// Reads ":/strings.tsv" once: "id<TAB>text" lines, "\n" standing for a line break.
const QHash<int, QString> &stringTable()
{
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
            if (tab <= 0)
                continue;
            bool ok = false;
            const int id = line.left(tab).toInt(&ok);
            if (!ok)
                continue;
            QString text = line.mid(tab + 1);
            text.replace(QLatin1String("\\n"), QLatin1String("\n"));
            t.insert(id, text);
        }
        return t;
    }();
    return table;
}

} // namespace

QString LoadStr(int id)
{
    return stringTable().value(id);
}

QString FormatText(const QString &pattern, std::initializer_list<QVariant> args)
{
    QString out;
    out.reserve(pattern.size() + 32);
    auto arg = args.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
            const QChar k = pattern.at(i + 1);
            if (k == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
            if (k == QLatin1Char('s') || k == QLatin1Char('d')) {
                if (arg != args.end()) {
                    out += k == QLatin1Char('d') ? QString::number(arg->toLongLong()) : arg->toString();
                    ++arg;
                }
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString FmtLoadStr(int id, std::initializer_list<QVariant> args)
{
    return FormatText(LoadStr(id), args);
}

int IndexOfText(const QStringList &list, const QString &text)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (QString::compare(list.at(i), text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}
