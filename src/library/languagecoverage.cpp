#include "library/languagecoverage.h"

#include "platform/system/translation.h"

#include <QLocale>

#include <algorithm>

QString LanguageName(const QString &code)
{
    const QStringList parts = code.split(QLatin1Char('-'));
    const QLocale locale(code.section(QLatin1Char('-'), 0, 0));
    if (locale.language() == QLocale::C || parts.first().isEmpty())
        return code;
    QString name = QLocale::languageToString(locale.language());
    if (parts.size() > 1) {
        const QLocale regional(parts[0] + QLatin1Char('_') + parts[1].toUpper());
        if (regional.language() == locale.language() && regional.territory() != QLocale::AnyTerritory
            && QLocale::territoryToCode(regional.territory()).compare(parts[1], Qt::CaseInsensitive) == 0)
            name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(regional.territory()));
        else
            name += QStringLiteral(" (%1)").arg(parts.mid(1).join(QLatin1Char('-')));
    }
    return name;
}

QString TLanguageCoverage::Text() const
{
    switch (verdict) {
    case TLanguageVerdict::Covered:
        return Tr(QStringLiteral("%1: covered")).arg(name);
    case TLanguageVerdict::NearMiss: {
        QStringList chars;
        for (char32_t c : missing)
            chars << QString::fromUcs4(&c, 1);
        return Tr(QStringLiteral("%1: missing %2")).arg(name, chars.join(QLatin1Char(' ')));
    }
    case TLanguageVerdict::NotCovered:
        break;
    }
    return Tr(QStringLiteral("%1: not covered")).arg(name);
}

QList<TLanguageCoverage> LanguageCoverage(const QList<TOrthography> &orthographies, const QList<char32_t> &mapped)
{
    QList<TLanguageCoverage> list;
    for (const TOrthography &o : orthographies) {
        TLanguageCoverage c;
        c.language = o.language;
        c.name = LanguageName(o.language);
        c.needed = int(o.characters.size());
        for (char32_t ch : o.characters)
            if (!std::binary_search(mapped.begin(), mapped.end(), ch))
                c.missing.append(ch);
        const int missing = int(c.missing.size());
        if (missing == 0)
            c.verdict = TLanguageVerdict::Covered;
        else if (missing <= NearMissLimit && missing * 4 < c.needed)
            c.verdict = TLanguageVerdict::NearMiss;
        else
            c.verdict = TLanguageVerdict::NotCovered;
        list.append(c);
    }
    std::stable_sort(list.begin(), list.end(), [](const TLanguageCoverage &a, const TLanguageCoverage &b) {
        if (a.verdict != b.verdict)
            return a.verdict < b.verdict;
        if (a.verdict == TLanguageVerdict::NearMiss && a.missing.size() != b.missing.size())
            return a.missing.size() < b.missing.size();
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return list;
}
