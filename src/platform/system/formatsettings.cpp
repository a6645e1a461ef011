// Regional format settings and the conversions that use them: dates, times,
// numbers.
#include "platform/system/formatsettings.h"

#include "platform/system/errors.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

namespace {

QString Pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Length of the run of the same character starting at i.
int RunLength(const QString &s, qsizetype i)
{
    qsizetype j = i + 1;
    while (j < s.size() && s.at(j) == s.at(i))
        ++j;
    return int(j - i);
}

// True when an "a" or "A" outside quoted text follows from position i
// before any further h: then hours are shown on the 12-hour clock.
bool TwelveHourClockFollows(const QString &pattern, qsizetype i)
{
    bool quoted = false;
    QChar quote;
    for (; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (quoted) {
            if (c == quote)
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = true;
            quote = c;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('H')) {
            return false;
        } else if (c == QLatin1Char('a') || c == QLatin1Char('A')) {
            return true;
        }
    }
    return false;
}

bool StartsWithNoCase(const QString &s, qsizetype i, QLatin1StringView what)
{
    return QStringView(s).mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

void Format(QString &out, const QString &pattern, const QDateTime &when, int depth)
{
    if (depth > 2)
        return;
    const TFormatSettings &fs = FormatSettings();
    const QDate date = when.date();
    const QTime time = when.time();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QChar lastLetter; // upper-case form of the last pattern letter handled
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar raw = pattern.at(i);
        QChar token = raw.toUpper();
        if (raw.isLetter() && raw.unicode() < 128) {
            if (token == QLatin1Char('M') && lastLetter == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastLetter = token;
        }
        const int count = RunLength(pattern, i);
        switch (token.unicode()) {
        case 'Y':
            out += count <= 2 ? Pad(date.year() % 100, 2) : Pad(date.year(), 4);
            i += count;
            break;
        case 'M':
            if (count <= 2)
                out += Pad(date.month(), count);
            else if (count == 3)
                out += english.monthName(date.month(), QLocale::ShortFormat);
            else
                out += english.monthName(date.month(), QLocale::LongFormat);
            i += count;
            break;
        case 'D':
            if (count <= 2)
                out += Pad(date.day(), count);
            else if (count == 3)
                out += fs.ShortDayNames[date.dayOfWeek() % 7];
            else if (count == 4)
                out += english.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (count == 5)
                Format(out, fs.ShortDateFormat, when, depth + 1);
            else
                Format(out, english.dateFormat(QLocale::LongFormat), when, depth + 1);
            i += count;
            break;
        case 'H': {
            int hour = time.hour();
            if (TwelveHourClockFollows(pattern, i + count)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += Pad(hour, count >= 2 ? 2 : 1);
            i += count;
            break;
        }
        case 'N':
            out += Pad(time.minute(), count >= 2 ? 2 : 1);
            i += count;
            break;
        case 'S':
            out += Pad(time.second(), count >= 2 ? 2 : 1);
            i += count;
            break;
        case 'Z':
            out += Pad(time.msec(), count >= 2 ? 3 : 1);
            i += count;
            break;
        case 'T':
            Format(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, when, depth + 1);
            i += count;
            break;
        case 'C':
            Format(out, fs.ShortDateFormat, when, depth + 1);
            if (time != QTime(0, 0)) {
                out += QLatin1Char(' ');
                Format(out, fs.LongTimeFormat, when, depth + 1);
            }
            i += 1;
            break;
        case 'A': {
            const bool pm = time.hour() >= 12;
            if (StartsWithNoCase(pattern, i, QLatin1StringView("am/pm"))) {
                out += pattern.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (StartsWithNoCase(pattern, i, QLatin1StringView("a/p"))) {
                out += pattern.at(pm ? i + 2 : i);
                i += 3;
            } else if (StartsWithNoCase(pattern, i, QLatin1StringView("ampm"))) {
                out += pm ? QStringLiteral("pm") : QStringLiteral("am");
                i += 4;
            } else {
                out += raw;
                i += 1;
            }
            break;
        }
        case '/':
            out += fs.DateSeparator;
            i += 1;
            break;
        case ':':
            out += fs.TimeSeparator;
            i += 1;
            break;
        case '\'':
        case '"': {
            qsizetype end = pattern.indexOf(raw, i + 1);
            if (end < 0)
                end = pattern.size();
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            break;
        }
        default:
            out += raw;
            i += 1;
            break;
        }
    }
}

bool HexDigit(QChar c, unsigned &digit)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        digit = u - '0';
    else if (u >= 'a' && u <= 'f')
        digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        digit = u - 'A' + 10;
    else
        return false;
    return true;
}

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

QString FormatDateTime(const QString &pattern, const QDateTime &when)
{
    QString out;
    Format(out, pattern, when, 0);
    return out;
}

bool TryStrToInt(const QString &text, std::int32_t &value, TIntSyntax syntax)
{
    const bool wide = syntax == TIntSyntax::Wide;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i >= n)
        return false;
    if (text.at(i) == QLatin1Char('$')) {
        ++i;
        const qsizetype digits = n - i;
        if (digits < 1 || (!wide && digits > 8))
            return false;
        std::uint64_t v = 0;
        for (; i < n; ++i) {
            unsigned d;
            if (!HexDigit(text.at(i), d))
                return false;
            v = (v << 4) | d;
            if (v > 0xFFFFFFFFull)
                return false;
        }
        value = std::int32_t(std::uint32_t(v));
        return true;
    }
    bool negative = false;
    if (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= n)
        return false;
    // The wide reading takes -2147483648 too.
    const std::int64_t limit = wide && negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text.at(i)))
            return false;
        magnitude = magnitude * 10 + (text.at(i).unicode() - '0');
        if (magnitude > limit)
            return false;
    }
    value = std::int32_t(negative ? -magnitude : magnitude);
    return true;
}

std::int32_t StrToInt(const QString &text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
    return value;
}

bool TryStrToFloat(const QString &text, long double &value)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    std::string plain; // the number in the form std::from_chars reads
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    bool mantissa = false; // a digit or the separator seen
    plain += '0';
    while (i < n && IsDigit(text.at(i))) {
        plain += char(text.at(i).unicode());
        mantissa = true;
        ++i;
    }
    if (i < n && text.at(i) == sep) {
        plain += '.';
        mantissa = true;
        ++i;
        while (i < n && IsDigit(text.at(i))) {
            plain += char(text.at(i).unicode());
            ++i;
        }
        plain += '0';
    }
    if (!mantissa)
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        plain += 'e';
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            plain += char(text.at(i).unicode());
            ++i;
        }
        if (i >= n || !IsDigit(text.at(i)))
            return false;
        while (i < n && IsDigit(text.at(i))) {
            plain += char(text.at(i).unicode());
            ++i;
        }
    }
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i != n)
        return false;
    long double v = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Overflow gives infinity, underflow zero.
        v = plain.find("e-") != std::string::npos ? 0.0L : HUGE_VALL;
    } else if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

QString FloatToStrFixed(long double value, int precision, int digits)
{
    if (precision < 2)
        precision = 2;
    if (precision > 18)
        precision = 18;
    if (digits < 0)
        digits = 0;
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const QChar sep = FormatSettings().DecimalSeparator;
    char buf[128];
    // Round to `precision` significant digits first.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
    std::string sci(buf, r.ptr);
    const auto epos = sci.find('e');
    const int exponent = std::stoi(sci.substr(epos + 1));
    long double rounded = 0;
    std::from_chars(sci.data(), sci.data() + sci.size(), rounded, std::chars_format::scientific);
    QString out;
    if (rounded != 0 && exponent + 1 > precision) {
        // Too many integer digits: scientific notation, trailing zeros dropped.
        std::string mant = sci.substr(0, epos);
        if (mant.find('.') != std::string::npos) {
            while (mant.back() == '0')
                mant.pop_back();
            if (mant.back() == '.')
                mant.pop_back();
        }
        out = QString::fromLatin1(mant.c_str());
        out += QStringLiteral("E%1%2").arg(exponent < 0 ? QStringLiteral("-") : QStringLiteral("+")).arg(std::abs(exponent));
    } else {
        r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, digits);
        out = QString::fromLatin1(buf, int(r.ptr - buf));
        // No "-0.00".
        bool allZero = true;
        for (QChar c : out)
            if (c.unicode() >= '1' && c.unicode() <= '9')
                allZero = false;
        if (allZero && out.startsWith(QLatin1Char('-')))
            out.remove(0, 1);
    }
    out.replace(QLatin1Char('.'), sep);
    return out;
}
