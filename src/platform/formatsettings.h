#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <array>

// The program-wide regional format settings. The program fixes them at
// start from its string table; they never come from the C locale.
struct TFormatSettings
{
    QString ShortDateFormat = QStringLiteral("mm-dd-yy");
    QChar DateSeparator = QLatin1Char('-');
    std::array<QString, 7> ShortDayNames{QStringLiteral("Su"), QStringLiteral("Mo"), QStringLiteral("Tu"),
                                         QStringLiteral("We"), QStringLiteral("Th"), QStringLiteral("Fr"),
                                         QStringLiteral("Sa")};
    QString ShortTimeFormat = QStringLiteral("hh:nna/p");
    QString LongTimeFormat = QStringLiteral("hh:nn:ssa/p");
    QChar TimeSeparator = QLatin1Char(':');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DecimalSeparator = QLatin1Char('.');
};

TFormatSettings &FormatSettings();

// The class library's date-time formatting of a pattern with the settings above.
QString FormatDateTime(const QString &pattern, const QDateTime &when);
