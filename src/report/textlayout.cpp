// Text layout of the report: placeholders, alignment, line breaking.
#include "report/textlayout.h"

#include "platform/system/formatsettings.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

// Takes off one leading alignment sign and reads the rest as the width. ">25.5" gives raRight and,
// where the decimal separator is a point, 25.5; "25" has no sign, so Alignment keeps its default
// raLeft and the width is 25; "<abc" gives raLeft, IsNumber false and width 1.
TColumnFormat ParseColumnFormatText(const QString &format)
{
    // An empty format is replaced before anything else, so the text has a first character to look
    // at below.
    QString text = format.isEmpty() ? QStringLiteral("<1") : format;
    if (text == QLatin1String("<") || text == QLatin1String(">") || text == QLatin1String("^"))
        text += QLatin1Char('1');

    TColumnFormat result;
    const QChar sign = text.at(0);
    if (sign == QLatin1Char('<')) {
        result.Alignment = raLeft;
        text.remove(0, 1);
    } else if (sign == QLatin1Char('>')) {
        result.Alignment = raRight;
        text.remove(0, 1);
    } else if (sign == QLatin1Char('^')) {
        result.Alignment = raCentre;
        text.remove(0, 1);
    }
    double width = 0.0;
    result.IsNumber = TextToFloat(text, width);
    result.Width = result.IsNumber ? width : 1.0;
    return result;
}

bool TextToFloat(const QString &text, double &value)
{
    // At least one digit: a lone separator is no width.
    long double read = 0;
    // On failure value stays as the caller set it.
    if (!ParseDecimal(text, read, TDecimalRules{false, true}))
        return false;
    value = double(read);
    return true;
}

// A text with n separators gives n + 1 pieces, since the rest after the last separator is appended
// even when it is empty.
QStringList SplitAtSeparator(const QString &text, QChar separator)
{
    QStringList list;
    if (text.isEmpty())
        return list;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            list.append(text.mid(from));
            return list;
        }
        list.append(text.mid(from, at - from));
        from = at + 1;
    }
}

QString ExtractSegment(const QString &text, const QString &marker)
{
    // Positions below count from 0; the rule "shorter than p + 3" uses p from 1.
    const qsizetype p = text.indexOf(marker);
    // Too short for the marker, one character and the brace: "<{}" has 3 units, fewer than 0 + 1 +
    // 3, and gives nothing, while "<{a}" has 4 and passes.
    if (p < 0 || text.size() < p + 1 + 3)
        return QString();
    // The first brace after the marker closes the segment, so a segment cannot itself hold a "}".
    // The offset 2 is the length of a marker.
    const qsizetype close = text.indexOf(QLatin1Char('}'), p + 2);
    if (close < 0)
        return QString();
    return text.mid(p + 2, close - (p + 2));
}

// All three outputs are overwritten, also when the result is false. A line with only empty
// segments, such as "<{}", counts as having none.
bool SplitSegments(const QString &text, QString &left, QString &centre, QString &right)
{
    left = ExtractSegment(text, QStringLiteral("<{"));
    centre = ExtractSegment(text, QStringLiteral("^{"));
    right = ExtractSegment(text, QStringLiteral(">{"));
    return !left.isEmpty() || !centre.isEmpty() || !right.isEmpty();
}

QString ReplaceToken(const QString &token, const QString &value, const QString &text)
{
    if (token.isEmpty() || value.contains(token))
        return text;
    QString result = text;
    return result.replace(token, value);
}

QString ExpandPlaceholderValues(const QString &text, const TPlaceholderValues &values)
{
    const TFormatSettings &settings = FormatSettings();
    // An unknown time gives an empty value, which removes its placeholder from the text.
    auto format = [](const QString &pattern, const QDateTime &when) {
        return when.isValid() ? FormatDateTime(pattern, when) : QString();
    };
    QString result = text;
    result = ReplaceToken(QStringLiteral("%LINE"), QString::number(values.LineNumber), result);
    result = ReplaceToken(QStringLiteral("%PAGE"), QString::number(values.PageNumber), result);
    result = ReplaceToken(QStringLiteral("%DATE"), format(settings.ShortDateFormat, values.StartTime), result);
    result = ReplaceToken(QStringLiteral("%TIME"), format(settings.ShortTimeFormat, values.StartTime), result);
    result = ReplaceToken(QStringLiteral("%EXENAME"), values.ExeName, result);
    result = ReplaceToken(QStringLiteral("%EXEDATE"), format(settings.ShortDateFormat, values.ExeModified), result);
    result = ReplaceToken(QStringLiteral("%EXETIME"), format(settings.ShortTimeFormat, values.ExeModified), result);
    return result;
}

namespace {

// ends[k] = length in UTF-16 units of the first k characters of text.
std::vector<qsizetype> CharacterEnds(const QString &text)
{
    std::vector<qsizetype> ends;
    ends.reserve(size_t(text.size()) + 1);
    ends.push_back(0);
    for (qsizetype i = 0; i < text.size();) {
        // A lone surrogate counts as one character. For "a", a surrogate pair and "b" the ends are
        // 0, 1, 3, 4, one entry more than there are characters.
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        ends.push_back(i);
    }
    return ends;
}

bool IsBreakCharacter(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '!': case ',': case '.': case ':': case ';': case '?':
        return true;
    default:
        return false;
    }
}

} // namespace

int CharacterCount(const QString &text)
{
    return int(CharacterEnds(text).size()) - 1;
}

qsizetype GuessTooWideStart(const QString &text, int width, const TCharAdvance &advance)
{
    // Measured widths are rounded to whole pixels, halves up.
    const double limit = width + 0.5;
    double sum = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        sum += advance(pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : char32_t(text.at(i).unicode()));
        i += pair ? 2 : 1;
        // The index is taken after the character that crosses the limit: at width 10 and advances
        // of 4, the sums 4, 8, 12 pass 10.5 at the third character, giving 3.
        if (sum >= limit)
            return i;
    }
    return -1;
}

QString FitToWidth(const QString &text, int width, bool breakAtCharacters, const TTextMeasure &measure,
                   const TCharAdvance &advance)
{
    const std::vector<qsizetype> ends = CharacterEnds(text);
    const int n = int(ends.size()) - 1;
    auto fitsAt = [&](int k) { return measure(text.left(ends[size_t(k)])) <= width; };

    // The longest start of at least one character that fits is found by
    // search: known to fit up to `fits` (0: nothing known to fit), known too
    // wide from `wide` on (n + 1: not even the whole text known too wide).
    int fits = 0;
    int wide = n + 1;
    int guess = 1;
    if (advance) {
        // The longest start whose characters' own widths add up to at most width.
        const qsizetype over = GuessTooWideStart(text, width, advance);
        // The entry equal to `over` ends the first start that looks too wide, so the guess is one
        // character less. The clamp keeps the guess at 1 or more, and its upper bound stays valid
        // for an empty text.
        guess = over < 0 ? n : int(std::lower_bound(ends.begin(), ends.end(), over) - ends.begin()) - 1;
        guess = std::clamp(guess, 1, std::max(n, 1));
    } else {
        const int full = measure(text);
        if (full <= width)
            return text;
        // The whole text has just been measured as too wide, so the search stays below n. With 20
        // characters of 10 pixels and width 75, the guess is 20 * 75 / 200 = 7; 7 fits, 8 does
        // not, and the search is over.
        wide = n;
        // First guess in proportion to the widths; exact for a fixed pitch.
        if (full > 0 && width > 0 && n >= 2)
            guess = int(std::clamp<long long>((long long)n * width / full, 1, n - 1));
    }
    if (n >= 1 && wide > 1) {
        int step = 1;
        if (fitsAt(guess)) {
            fits = guess;
            // Gallop towards the end until a start is too wide.
            while (fits + step < wide) {
                if (fitsAt(fits + step)) {
                    fits += step;
                    step *= 2;
                } else {
                    wide = fits + step;
                    break;
                }
            }
        } else {
            wide = guess;
            // The same gallop towards the start, with doubling steps, until a start fits or the
            // next step would reach `fits`.
            while (wide - step > fits) {
                if (fitsAt(wide - step)) {
                    fits = wide - step;
                    break;
                }
                wide -= step;
                step *= 2;
            }
        }
        // Halves what is left between the two bounds; at the end `wide` is `fits` + 1, so `fits`
        // is the longest start that fits.
        while (wide - fits > 1) {
            const int mid = fits + (wide - fits) / 2;
            if (fitsAt(mid))
                fits = mid;
            else
                wide = mid;
        }
    }
    if (fits == n)
        return text;
    // One character is kept even when it is too wide, so that cutting a text piece by piece moves
    // on.
    const int keep = n == 0 ? 0 : std::max(fits, 1);

    QString result = text.left(ends[size_t(keep)]);
    if (breakAtCharacters && keep > 0) {
        // Only the last mark of the kept start counts. "Hello, wo" finds the blank as character 7
        // and becomes "Hello,"; "Ab cdefgh" finds it as character 3, too early, and stays uncut.
        for (int i = keep; i >= 1; --i) {
            // Character i (from 1) starts at ends[i - 1].
            if (IsBreakCharacter(text.at(ends[size_t(i - 1)]))) {
                if (i > 5)
                    result.truncate(ends[size_t(i - 1)]);
                break;
            }
        }
    }
    return result;
}

QString FitWholeWords(const QString &text, int width, const TTextMeasure &measure)
{
    if (measure(text) <= width)
        return text;
    const auto withoutTrailingBlanks = [](QString s) {
        while (s.size() > 1 && s.back().isSpace())
            s.chop(1);
        return s;
    };
    // A plain cut comes first, then it moves back to a word's start. If "alpha beta" is cut to
    // "alpha be", the next character is no blank, so the text ends after the blank at 6 and,
    // trimmed, gives "alpha".
    const QString start = FitToWidth(text, width, false, measure);
    if (start.size() < text.size() && !text.at(start.size()).isSpace()) {
        // The cut fell inside a word: end before that word, if one came before it.
        qsizetype blank = start.size();
        while (blank > 0 && !start.at(blank - 1).isSpace())
            --blank;
        if (blank > 0 && !start.left(blank).trimmed().isEmpty())
            return withoutTrailingBlanks(start.left(blank));
    }
    return withoutTrailingBlanks(start);
}

// Unlike QString::trimmed, this keeps a no-break space, whose code lies above the space character.
QString TrimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= ' ')
        ++from;
    while (to > from && text.at(to - 1).unicode() <= ' ')
        --to;
    return text.mid(from, to - from);
}

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr double kMillisecondsPerDay = 86400000.0;

} // namespace

// Noon on 31 December 1899 gives 1.5. Before day zero the fraction still counts forward from
// midnight: 18:00 on 29 December 1899 is -1 + 0.75 = -0.25.
double DateTimeToDays(const QDateTime &when)
{
    return double(kDayZero.daysTo(when.date())) + when.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
}

QDateTime DaysToDateTime(double days)
{
    // Rounding down, not towards zero, keeps the time of day positive: -0.25 splits into day -1
    // and 0.75, which is 18:00 again.
    double whole = std::floor(days);
    long long msecs = std::llround((days - whole) * kMillisecondsPerDay);
    // A fraction just below 1 can round up to a full day, which is no valid QTime; it becomes
    // midnight of the next day.
    if (msecs >= 86400000) {
        whole += 1;
        msecs -= 86400000;
    }
    // Date and wall-clock time directly, so that no time-zone shift applies.
    return QDateTime(kDayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
