#pragma once

// Text layout of the report: placeholders, alignment, line breaking.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Text rules of the report layout that need no drawing surface: column
// formats, table cells, header and footer segments, placeholders and the
// cut of a text at a width. TQvReport applies them to its surface.

// Width of a text in printer pixels, as the current surface measures it.
using TTextMeasure = std::function<int(const QString &text)>;
// The width of one character (a code point) on its own, pixels.
using TCharAdvance = std::function<double(char32_t character)>;

// Alignment of a text line, a table column or a cell.
enum TReportAlignment : std::uint8_t { raLeft = 0, raRight = 1, raCentre = 2 };

// A column format split into its alignment sign and its width in the
// report's measure unit. IsNumber is false when the width text is not a
// decimal number; such a column is 1 printer pixel wide.
struct TColumnFormat
{
    TReportAlignment Alignment = raLeft;
    double Width = 1.0; // report measure unit
    bool IsNumber = true;
};

// "" counts as "<1"; a lone "<", ">" or "^" gets width 1; a first character
// other than an alignment sign means left and belongs to the width text.
TColumnFormat ParseColumnFormatText(const QString &format);

// Reads a decimal number the way the class library does: optional blanks,
// sign, digits with the regional decimal separator, optional exponent.
// False when the text is not such a number.
bool TextToFloat(const QString &text, double &value);

// 'a|b' -> a, b; 'a|' -> a, ""; '|a' -> "", a; 'a||b' -> a, "", b; "" -> none.
QStringList SplitAtSeparator(const QString &text, QChar separator);

// The text between marker ("<{", "^{", ">{") and the next "}" after it;
// empty when the marker is missing, too close to the end or not closed.
QString ExtractSegment(const QString &text, const QString &marker);

// Left, centre and right segments of a line; true when any is not empty.
bool SplitSegments(const QString &text, QString &left, QString &centre, QString &right);

// Replaces every occurrence of token in text by value, left to right. A value
// that itself contains the token leaves the text unchanged. Replaced values
// are not searched again, so a value can never make the replacement endless.
QString ReplaceToken(const QString &token, const QString &value, const QString &text);

// What the placeholders of a header, footer or table cell stand for.
struct TPlaceholderValues
{
    int LineNumber = 0;
    int PageNumber = 0;
    QDateTime StartTime;   // start of the report run
    QString ExeName;       // file name of the program, without directory
    QDateTime ExeModified; // last modification of the program file; invalid when unknown
};

// Expands %LINE, %PAGE, %DATE, %TIME, %EXENAME, %EXEDATE and %EXETIME, in
// this order, exact letter case; dates and times in the short regional formats.
QString ExpandPlaceholderValues(const QString &text, const TPlaceholderValues &values);

// The length (UTF-16) of the shortest start of text whose characters' own
// widths add up to more than width pixels, or -1 when the whole text does
// not: where a measurement would most likely first show the text too wide.
qsizetype GuessTooWideStart(const QString &text, int width, const TCharAdvance &advance);

// The longest start of text that is at most width pixels wide, never less
// than one character. With breakAtCharacters the cut moves back before the
// last blank or punctuation mark (" !,.:;?") of that start, provided the mark
// stands after the fifth character; the mark begins the remainder.
// The result is the one of shortening the text a character at a time, found
// with far fewer measurements (prefix widths grow with the prefix). With
// advance, the widths of single characters guess where the cut lies, and two
// measurements usually confirm it; a wrong guess costs measurements, never a
// different result.
QString FitToWidth(const QString &text, int width, bool breakAtCharacters, const TTextMeasure &measure,
                   const TCharAdvance &advance = {});

// The text ended at its last whole word that is at most width pixels wide
// (trailing blanks dropped); a first word wider than that is cut where it
// must be. A text that fits is returned whole.
QString FitWholeWords(const QString &text, int width, const TTextMeasure &measure);

// Number of characters of text, a surrogate pair counting as one.
int CharacterCount(const QString &text);

// The text without leading and trailing blanks and control characters
// (everything up to and including the space character).
QString TrimBlanks(const QString &text);

// A date and time as the report keeps it: days since 30 December 1899,
// the time of day as the fraction, in local time.
double DateTimeToDays(const QDateTime &when);
QDateTime DaysToDateTime(double days);
