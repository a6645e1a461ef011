#pragma once

// Regional format settings and the conversions that use them: dates, times,
// numbers.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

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

// The class library's date-time formatting of a pattern with the settings
// above: mm (month, or minutes right after an h), dd, yy, yyyy, hh, nn, ss,
// a/p and am/pm (which also switch hh to the 12-hour clock), ":" and "/" as
// the current separators, text in single or double quotes as it stands,
// every other character as itself.
QString FormatDateTime(const QString &pattern, const QDateTime &when);

// The two readings of integers the program's texts use.
enum class TIntSyntax {
    // Settings files: "$" and one to eight hexadecimal digits; a decimal
    // magnitude of at most 2147483647.
    Strict,
    // Edit controls: "$" and hexadecimal digits whose value fits in 32 bits
    // (leading zeros allowed); decimal within the signed 32-bit range.
    Wide
};

// The class library's integer conversion: leading spaces, then "$" and
// hexadecimal digits (the 32-bit pattern taken as signed), or an optional
// sign and decimal digits; nothing may follow. False (value untouched) when
// the text is not such a number.
bool TryStrToInt(const QString &text, std::int32_t &value, TIntSyntax syntax = TIntSyntax::Strict);

// As TryStrToInt, but raises EConvertError "'%s' ist kein gültiger Integerwert".
std::int32_t StrToInt(const QString &text);

// An ASCII digit, 0 to 9.
bool IsDigit(QChar c);

// What the readers of decimal text differ in.
struct TDecimalRules
{
    // A separator without any digit ("." or "-.") reads as 0; else it is no number.
    bool SeparatorAlone = true;
    // A number too large or too small for the value reads as infinity or
    // zero with its sign; else it is no number.
    bool OutOfRangeSaturates = true;
};

// Decimal text with the current decimal separator: optional spaces, an
// optional sign, digits, optionally the separator and digits, an optional
// exponent (E or e, optional sign, digits), optional spaces, nothing else.
// False (value untouched) for anything else.
bool ParseDecimal(const QString &text, long double &value, const TDecimalRules &rules);

// Decimal text with the current decimal separator: optional spaces, an
// optional sign, digits, optionally the separator and digits, an optional
// exponent (E or e, optional sign, digits), optional spaces, nothing else.
// At least one digit or the separator must follow the sign ("-" alone is not
// a number; the separator alone reads as 0).
bool TryStrToFloat(const QString &text, long double &value);

// Fixed-point text with the current decimal separator: rounded once, halves
// away from zero, to `precision` significant digits (2..18) or to `digits`
// digits after the separator, whichever keeps fewer; exactly `digits` digits
// after the separator (none when 0), no thousands separators, no sign on a
// zero; scientific notation ("1.5E+10", the exponent of at least
// exponentDigits digits) when the integer part needs more digits than
// `precision`.
QString FloatToStrFixed(long double value, int precision, int digits, int exponentDigits = 1);
