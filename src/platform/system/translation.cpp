// The program's texts in the user's language: the choice of the language
// from the environment, the tables, and Qt's own translations.
#include "platform/system/translation.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTranslator>

#include <algorithm>
#include <memory>

namespace {

// A table larger than this is no table of ours.
constexpr qint64 kMaxTableSize = 1 << 20;

struct Translation
{
    QString language;
    QHash<int, QString> byId;
    QHash<QString, QString> byText;
};

Translation &current()
{
    static Translation t;
    return t;
}

// The place holders of a text, sorted: "%s", "%d", "%1" to "%99"; "%%" is
// none. A translation must keep exactly the place holders of its English
// text, or the formatting would take the wrong arguments.
QStringList placeHolders(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%'))
            continue;
        const QChar k = text.at(i + 1);
        if (k == QLatin1Char('%')) {
            ++i;
        } else if (k == QLatin1Char('s') || k == QLatin1Char('d')) {
            out << text.mid(i, 2);
            ++i;
        } else if (k.isDigit() && k != QLatin1Char('0')) {
            qsizetype end = i + 2;
            if (end < text.size() && text.at(end).isDigit())
                ++end;
            out << text.mid(i, end - i);
            i = end - 1;
        }
    }
    out.sort();
    return out;
}

QString unescape(QString text)
{
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    text.replace(QLatin1String("\\t"), QLatin1String("\t"));
    return text;
}

// Reads a table; false for a file that is missing, too large, not UTF-8 or
// holds control characters other than tabs and line ends. Lines without a
// key, a tab or a text are passed over.
bool readTable(const QString &file, Translation &t)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxTableSize)
        return false;
    const QByteArray bytes = f.read(kMaxTableSize + 1);
    if (bytes.size() > kMaxTableSize)
        return false;
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decode(bytes);
    if (decode.hasError())
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            return false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab <= 0 || tab + 1 == line.size())
            continue;
        const QString key = unescape(line.left(tab).toString());
        const QString value = unescape(line.mid(tab + 1).toString());
        bool isId = false;
        const int id = key.toInt(&isId);
        if (isId)
            t.byId.insert(id, value);
        else
            t.byText.insert(key, value);
    }
    return true;
}

// "de_AT.UTF-8@euro" -> "de_AT", "de"; nothing for an empty or odd name.
QStringList withFallbacks(const QString &name)
{
    QString base = name.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    QStringList out;
    if (base.isEmpty())
        return out;
    out << base;
    const qsizetype sep = base.indexOf(QLatin1Char('_'));
    if (sep > 0)
        out << base.left(sep);
    return out;
}

bool isCLocale(const QString &locale)
{
    return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX")
           || locale.startsWith(QLatin1String("C."));
}

bool isEnglish(const QString &language)
{
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

// Qt's translator of the language in use, owned here so that a second
// choice replaces it.
std::unique_ptr<QTranslator> &qtTranslator()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

void removeQtTranslator()
{
    if (qtTranslator()) {
        if (QCoreApplication::instance())
            QCoreApplication::removeTranslator(qtTranslator().get());
        qtTranslator().reset();
    }
}

} // namespace

QStringList UserLanguages(const QProcessEnvironment &environment)
{
    QString locale;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QLatin1String(name));
        if (!locale.isEmpty())
            break;
    }
    if (isCLocale(locale))
        return {};
    QStringList wanted;
    const QString language = environment.value(QStringLiteral("LANGUAGE"));
    for (const QString &entry : language.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        wanted << withFallbacks(entry);
    if (wanted.isEmpty())
        wanted = withFallbacks(locale);
    wanted.removeDuplicates();
    return wanted;
}

QString SelectLanguage(const QStringList &languages, const QString &dir)
{
    for (const QString &language : languages) {
        if (isEnglish(language))
            break;
        if (language.isEmpty() || language.contains(QLatin1Char('/')))
            continue;
        if (UseTranslationFile(dir + QLatin1Char('/') + language + QStringLiteral(".tsv")))
            return CurrentLanguage();
    }
    UseEnglish();
    return {};
}

QString SelectUserLanguage()
{
    return SelectLanguage(UserLanguages(QProcessEnvironment::systemEnvironment()));
}

bool UseTranslationFile(const QString &file)
{
    Translation t;
    if (!readTable(file, t)) {
        UseEnglish();
        return false;
    }
    // The file's name is the language's: "de.tsv" -> "de".
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    t.language = file.mid(slash + 1).section(QLatin1Char('.'), 0, 0);
    current() = std::move(t);
    return true;
}

void UseEnglish()
{
    current() = Translation{};
    removeQtTranslator();
}

QString CurrentLanguage()
{
    return current().language;
}

void InstallQtTranslations()
{
    removeQtTranslator();
    const QString language = CurrentLanguage();
    if (language.isEmpty() || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    qtTranslator() = std::move(translator);
}

QString Tr(const QString &english)
{
    const auto &byText = current().byText;
    if (byText.isEmpty())
        return english;
    const auto it = byText.constFind(english);
    if (it == byText.constEnd() || placeHolders(*it) != placeHolders(english))
        return english;
    return *it;
}

QString TranslatedStr(int id, const QString &english)
{
    const auto &byId = current().byId;
    if (byId.isEmpty() || english.isEmpty())
        return english;
    const auto it = byId.constFind(id);
    if (it == byId.constEnd() || placeHolders(*it) != placeHolders(english))
        return english;
    return *it;
}
