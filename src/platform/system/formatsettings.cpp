// Regional format settings and the conversions that use them: dates, times,
// numbers.
#include "platform/system/formatsettings.h"

#include "platform/system/errors.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// Turns dates, times and numbers into text and numbers back from text, under one set of regional
// settings. The settings are a single object for the whole process, handed out by reference and
// read anew by each conversion, so a change shows in the next one. Date patterns are worked
// through letter by letter and may pull in other patterns of the settings. Floating-point numbers
// pass through C notation both ways: reading builds a string for std::from_chars, writing rounds
// the digits of std::to_chars as text and then sets sign and separator.
TFormatSettings &FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

namespace {

QString Pad(int value, int width)
{
    // The width is a minimum: 7 in width 2 gives "07", 123 in width 2 stays "123".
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
    // The patterns of the settings may name themselves, such as a short date format that contains
    // "c". The limit ends that recursion: the caller's pattern is depth 0, and what lies deeper
    // than 2 adds nothing.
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
            // An m whose last letter before it was an h means minutes; separators and quoted text
            // in between do not matter. In "hh:mm mm" the first mm gives the minutes and the
            // second the month, since lastLetter is N by then.
            if (token == QLatin1Char('M') && lastLetter == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastLetter = token;
        }
        // Upper and lower case make separate runs here: "yyYY" counts as two runs of 2 and prints
        // the two-digit year twice.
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
            // dayOfWeek() runs from 1 for Monday to 7 for Sunday; the % 7 for the short names
            // moves Sunday to 0, so ShortDayNames has to begin with Sunday.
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
            // On the 12-hour clock 0 becomes 12 and 13 becomes 1. The search starts behind this
            // run of h, and a further h ends it.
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
            // For 7 milliseconds "z" gives "7", and two or more z give "007".
            out += Pad(time.msec(), count >= 2 ? 3 : 1);
            i += count;
            break;
        case 'T':
            Format(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, when, depth + 1);
            i += count;
            break;
        case 'C':
            Format(out, fs.ShortDateFormat, when, depth + 1);
            // At exactly midnight the date stands alone, without a time.
            if (time != QTime(0, 0)) {
                out += QLatin1Char(' ');
                Format(out, fs.LongTimeFormat, when, depth + 1);
            }
            // Just one character is used up, whatever the run, so "cc" prints date and time twice.
            i += 1;
            break;
        case 'A': {
            const bool pm = time.hour() >= 12;
            // The marker is cut from the pattern itself and so keeps its letter case: at 15:00
            // "AM/PM" gives "PM", the two characters at i + 3.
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
            // Only the same kind of quote closes the text, so the other kind may stand inside it.
            // Without a closing quote the rest of the pattern is taken literally.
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

} // namespace

bool IsDigit(QChar c)
{
    // Only ASCII digits count; QChar::isDigit() would let in digits of other scripts, which the
    // arithmetic with '0' and the casts to char below cannot handle.
    return c.unicode() >= '0' && c.unicode() <= '9';
}

QString FormatDateTime(const QString &pattern, const QDateTime &when)
{
    QString out;
    Format(out, pattern, when, 0);
    return out;
}

bool TryStrToInt(const QString &text, std::int32_t &value, TIntSyntax syntax)
{
    // Wide changes two things: more than eight hex digits are taken as long as the value fits, as
    // in "$00000000FF", and the lowest negative number is accepted. Leading spaces are skipped
    // either way, trailing ones make the text invalid.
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
            // Tested after each digit, so that v stays far below the limit of 64 bits however long
            // the text is.
            if (v > 0xFFFFFFFFull)
                return false;
        }
        // The 32 bits are taken as they are, so "$FFFFFFFF" gives -1.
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
        // Stopping at the first digit beyond the limit also keeps the 64-bit magnitude from
        // overflowing on long input.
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

namespace {

// The value of a number in C notation too large or too small to be read:
// infinity or zero with its sign, as the C library's conversion gives them.
long double OutOfRangeValue(const std::string &number)
{
    const bool negative = !number.empty() && number.front() == '-';
    const size_t e = number.find('e');
    const std::string mantissa = e == std::string::npos ? number : number.substr(0, e);
    long long exponent = 0;
    // The exponent is capped while it is read, so that a long row of digits cannot overflow it;
    // the cap is still far beyond the range of long double.
    if (e != std::string::npos) {
        const bool down = number.compare(e + 1, 1, "-") == 0;
        for (size_t k = e + 1; k < number.size(); ++k)
            if (number[k] >= '0' && number[k] <= '9')
                exponent = std::min(exponent * 10 + (number[k] - '0'), 1000000000LL);
        if (down)
            exponent = -exponent;
    }
    // The power of ten of the first significant digit decides.
    const size_t point = mantissa.find('.');
    // In "0123.40" the point is at 4 and the first non-zero digit at 1, which gives the power 4 -
    // 1 - 1 = 2. In "00.0050" they are at 2 and 5, which gives -3. A leading minus shifts both
    // positions alike.
    const long long intEnd = point == std::string::npos ? (long long)mantissa.size() : (long long)point;
    long long power = 0;
    bool found = false;
    for (long long k = 0; k < (long long)mantissa.size() && !found; ++k) {
        const char c = mantissa[size_t(k)];
        if (c >= '1' && c <= '9') {
            power = k < intEnd ? intEnd - k - 1 : -(k - intEnd);
            found = true;
        }
    }
    // The number is known to be out of range, so the sign of its power is enough: "01e5000" gives
    // infinity, "01e-5000" zero. A mantissa without a non-zero digit gives zero whatever the
    // exponent.
    const long double magnitude = found && power + exponent > 0 ? HUGE_VALL : 0.0L;
    return negative ? -magnitude : magnitude;
}

} // namespace

bool ParseDecimal(const QString &text, long double &value, const TDecimalRules &rules)
{
    const QChar sep = FormatSettings().DecimalSeparator;
    std::string number; // the number in the form std::from_chars reads
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    // std::from_chars takes no leading plus, so only a minus is passed on.
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    bool digits = false;
    bool separator = false;
    // This zero and the one after the fraction give the point a digit on both sides: with a comma
    // as separator ",5" becomes "0.50", "5," becomes "05.0" and a lone "," becomes "0.0".
    number += '0';
    while (i < n && IsDigit(text.at(i))) {
        number += char(text.at(i).unicode());
        digits = true;
        ++i;
    }
    if (i < n && text.at(i) == sep) {
        number += '.';
        separator = true;
        ++i;
        while (i < n && IsDigit(text.at(i))) {
            number += char(text.at(i).unicode());
            digits = true;
            ++i;
        }
        number += '0';
    }
    if (!digits && !(separator && rules.SeparatorAlone))
        return false;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        number += 'e';
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            // Unlike at the start of the number, std::from_chars accepts a plus in the exponent.
            number += char(text.at(i).unicode());
            ++i;
        }
        if (i >= n || !IsDigit(text.at(i)))
            return false;
        while (i < n && IsDigit(text.at(i))) {
            number += char(text.at(i).unicode());
            ++i;
        }
    }
    // Trailing spaces are allowed here, unlike in TryStrToInt.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    if (i != n)
        return false;
    // Read into a local first, so that value stays untouched when the text is refused.
    long double v = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        if (!rules.OutOfRangeSaturates)
            return false;
        // std::from_chars leaves v as it was when the result is out of range, so the value has to
        // be worked out separately.
        v = OutOfRangeValue(number);
    } else if (res.ec != std::errc() || res.ptr != number.data() + number.size()) {
        return false;
    }
    value = v;
    return true;
}

bool TryStrToFloat(const QString &text, long double &value)
{
    return ParseDecimal(text, value, TDecimalRules{true, true});
}

namespace {

// A number as sign, significant digits and decimal exponent: the value is
// d0.d1d2... times ten to the exponent. No digits stand for zero.
struct DecimalDigits
{
    bool negative = false;
    // Holds no leading or trailing zeros, so that the empty string is the one form of zero.
    std::string digits;
    int exponent = 0;
};

// Needs a finite value, because infinity and NaN are printed without the exponent that is looked
// for here. 1234.5 is printed as 1.2345 with zeros and "e+03", which gives the digits "12345" and
// the exponent 3.
DecimalDigits ToDigits(long double v)
{
    // 41 significant digits: far more than the 18 shown, so that rounding
    // them once more below gives the correctly rounded result.
    char buf[128];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 40);
    std::string sci(buf, res.ptr);
    DecimalDigits d;
    d.negative = sci[0] == '-';
    if (d.negative)
        sci.erase(0, 1);
    const auto ePos = sci.find('e');
    d.exponent = std::stoi(sci.substr(ePos + 1));
    d.digits = sci.substr(0, ePos);
    d.digits.erase(std::remove(d.digits.begin(), d.digits.end(), '.'), d.digits.end());
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the first `keep` significant digits, halves rounded away from zero.
void RoundDigits(DecimalDigits &d, int keep)
{
    // The number is less than a tenth of the last place shown, so it cannot round up to it. With
    // two fraction digits 0.0006 has keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (int(d.digits.size()) <= keep)
        return;
    // With keep 0 the first digit alone decides: 0.006 to two fraction digits leaves no digit, but
    // the 6 rounds up, and the carry below makes it 0.01.
    const bool up = d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[std::size_t(i)] == '9')
            d.digits[std::size_t(i--)] = '0';
        // The carry ran through all the digits kept: 9.996 with keep 3 turns from 999 to 000, gets
        // a 1 in front, and the exponent grows from 0 to 1, giving 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[std::size_t(i)];
        }
    }
    // Restores the form without trailing zeros; the digits may become empty here, which means
    // zero.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Scientific text of a number whose integer part has more digits than the
// precision allows: "1.2345E+10", the exponent of at least exponentDigits digits.
QString ScientificText(const DecimalDigits &d, QChar separator, int exponentDigits)
{
    QString out;
    if (d.negative)
        out += QLatin1Char('-');
    // Needs at least one digit, so the caller must have ruled out zero.
    out += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1) {
        out += separator;
        out += QString::fromLatin1(d.digits.substr(1));
    }
    out += QLatin1Char('E');
    out += d.exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += QStringLiteral("%1").arg(std::abs(d.exponent), exponentDigits, 10, QLatin1Char('0'));
    return out;
}

} // namespace

QString FloatToStrFixed(long double value, int precision, int digits, int exponentDigits)
{
    precision = std::clamp(precision, 2, 18);
    digits = std::max(0, digits);
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const QChar sep = FormatSettings().DecimalSeparator;

    // Rounded once, to the precision or to the fraction digits, whichever keeps fewer.
    DecimalDigits d = ToDigits(value);
    // d.exponent + 1 is the count of integer digits. 1234.567 with precision 15 and two fraction
    // digits keeps min(15, 3 + 1 + 2) = 6 digits: 1234.57.
    if (!d.digits.empty())
        RoundDigits(d, std::min(precision, d.exponent + 1 + digits));
    // Tested after the rounding, which may add an integer digit: 99.6 with precision 2 and no
    // fraction digits becomes 100, no longer fits and is shown as "1E+02" when exponentDigits is
    // 2.
    if (!d.digits.empty() && d.exponent + 1 > precision)
        return ScientificText(d, sep, exponentDigits);

    // Places outside the stored digits read as zero, which puts back trimmed trailing zeros and
    // fills the gap behind the separator in small numbers.
    auto digitAt = [&d](int index) {
        return index >= 0 && index < int(d.digits.size()) ? QLatin1Char(d.digits[std::size_t(index)])
                                                            : QLatin1Char('0');
    };
    QString out;
    if (d.digits.empty()) {
        out = QStringLiteral("0"); // zero, or a number that rounds to it: no sign
    } else {
        if (d.negative)
            out += QLatin1Char('-');
        // Below 1 the loop over the integer digits does not run, so their single zero is written
        // here.
        if (d.exponent < 0)
            out += QLatin1Char('0');
        for (int i = 0; i <= d.exponent; ++i)
            out += digitAt(i);
    }
    if (digits > 0) {
        out += sep;
        // The i-th fraction digit has the index d.exponent + i: 0.05 has the digit "5" and the
        // exponent -2, so i = 1 gives index -1, a zero, and i = 2 gives index 0, the 5.
        for (int i = 1; i <= digits; ++i)
            out += d.digits.empty() ? QLatin1Char('0') : digitAt(d.exponent + i);
    }
    return out;
}
