// The specimen sheets: a waterfall of sizes, the character set by code and
// by Unicode block, and the font's facts.
#include "report/specimen.h"

#include "report/fontranges.h"
#include "report/report.h"
#include "report/unicodeblocks.h"

#include "platform/printing/canvas.h"
#include "platform/system/ansi.h"
#include "platform/system/formatsettings.h"
#include "platform/system/strings.h"
#include "platform/system/translation.h"

#include <QLocale>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace {

// The neutral family of the sheets' labels: always installed with the program.
const QString kLabelFamily = QStringLiteral("DejaVu Sans");
// Kept untranslated; each use passes it through Tr, so the word is translated when it is needed
// and not while the program's constants are being set up.
const QString kUnknown = QStringLiteral("unknown");

// A character the sheets can show: no control character.
bool Drawable(char32_t code)
{
    // Only the control category is refused: U+000D and U+0085 fail, while a space, a soft hyphen
    // or an unassigned code passes.
    return QChar::category(code) != QChar::Other_Control;
}

// Pads to at least four hex digits and never cuts: 0x41 gives U+0041, 0x1F600 gives U+1F600.
QString CodePointText(char32_t code)
{
    return QStringLiteral("U+") + QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Position and width are in printer pixels. Frame, shade, whole words, face and shaping keep their
// defaults here; callers set them on the returned cell.
TReportCell Cell(int x, int width, const QString &text, const TFont &font, TReportAlignment alignment = raLeft)
{
    TReportCell c;
    c.X = x;
    c.Width = width;
    c.Text = text;
    c.Font = font;
    c.Alignment = alignment;
    return c;
}

// A line of its own in the label font.
void PrintHeading(TQvReport &r, const QString &text, int points)
{
    r.PrintCells({Cell(0, r.TextAreaWidth(), text, LabelFont(points, fsBold))});
}

// Empty space as high as a line of the label font of that size.
void PrintGap(TQvReport &r, int points)
{
    TFont f = r.CurrentSurface()->Font();
    f.Assign(LabelFont(points));
    // A row without cells, given only a height. The height is measured from a letter, so the gap
    // follows the font size instead of being a fixed distance.
    r.PrintCells({}, MeasureTextExtent(f, QStringLiteral("X")).height());
}

// Code pages of the OS/2 table by bit, and the single-byte ones whose
// characters can be counted.
struct CodePage
{
    // Counts through both 32-bit words of the code page field: bit 48 is bit 16 of word 1, since
    // 48 / 32 = 1 and 48 % 32 = 16. It must stay below 64.
    int bit;
    const char *name;
    const char *codec; // decoder name; null when not counted
};
// The order here is the order in which both the declared and the covered pages are listed on the
// facts sheet.
constexpr CodePage CodePages[] = {
    {0, "1252 Latin 1", "windows-1252"}, {1, "1250 Latin 2: Eastern Europe", "windows-1250"},
    {2, "1251 Cyrillic", "windows-1251"}, {3, "1253 Greek", "windows-1253"},
    {4, "1254 Turkish", "windows-1254"}, {5, "1255 Hebrew", "windows-1255"},
    {6, "1256 Arabic", "windows-1256"}, {7, "1257 Windows Baltic", "windows-1257"},
    {8, "1258 Vietnamese", "windows-1258"}, {16, "874 Thai", "windows-874"},
    {17, "932 JIS/Japan", nullptr}, {18, "936 Chinese: Simplified", nullptr},
    {19, "949 Korean Wansung", nullptr}, {20, "950 Chinese: Traditional", nullptr},
    {21, "1361 Korean Johab", nullptr}, {29, "Macintosh Character Set (US Roman)", nullptr},
    {30, "OEM Character Set", nullptr}, {31, "Symbol Character Set", nullptr},
    {48, "869 IBM Greek", nullptr}, {49, "866 MS-DOS Russian", nullptr},
    {50, "865 MS-DOS Nordic", nullptr}, {51, "864 Arabic", nullptr},
    {52, "863 MS-DOS Canadian French", nullptr}, {53, "862 Hebrew", nullptr},
    {54, "861 MS-DOS Icelandic", nullptr}, {55, "860 MS-DOS Portuguese", nullptr},
    {56, "857 IBM Turkish", nullptr}, {57, "855 IBM Cyrillic", nullptr},
    {58, "852 Latin 2", nullptr}, {59, "775 MS-DOS Baltic", nullptr},
    {60, "737 Greek; former 437 G", nullptr}, {61, "708 Arabic; ASMO 708", nullptr},
    {62, "850 WE/Latin 1", nullptr}, {63, "437 US", nullptr}};

// The characters of a single-byte code page from code 32 up, as a decoder knows them.
QList<char32_t> CodePageCharacters(const char *codec)
{
    QStringDecoder decode(codec);
    QList<char32_t> out;
    // A codec name the Qt build does not know gives an invalid decoder. The empty list then yields
    // a count of 0, and the page is left out of the covered ones without an error.
    if (!decode.isValid())
        return out;
    for (int code = 32; code < 256; ++code) {
        const char byte = char(code);
        const QString s = decode.decode(QByteArrayView(&byte, 1));
        // Each byte is decoded on its own, so nothing left over from a byte without a meaning may
        // reach the next one.
        decode.resetState();
        const QList<uint> u = s.toUcs4();
        // Bytes the code page leaves undefined decode to the replacement character and are
        // dropped, as are controls. The list's size is therefore the number of real characters,
        // and it serves as the total in "n of m".
        if (u.size() == 1 && u.front() != 0xFFFD && Drawable(char32_t(u.front())))
            out.append(char32_t(u.front()));
    }
    return out;
}

// An empty list has to become a word here: passed on as an empty string it would be turned into
// "unknown" by OrUnknown, which means something else.
QString JoinOrNone(const QStringList &items)
{
    return items.isEmpty() ? Tr(QStringLiteral("none")) : items.join(QStringLiteral(", "));
}

// Text of blanks alone counts as empty; other text is returned as it is, with its outer blanks.
QString OrUnknown(const QString &text)
{
    return text.trimmed().isEmpty() ? Tr(kUnknown) : text;
}

// The sample's first line with any text on it; the family's name without one.
QString FirstSampleLine(const TSpecimen &specimen)
{
    // The line is returned untrimmed, so leading blanks stay. From "", "  " and "Abc" the result
    // is "Abc".
    for (const QString &line : specimen.lines)
        if (!line.trimmed().isEmpty())
            return line;
    return specimen.family;
}

// A cell drawn by the text engine from the specimen's face with its settings
// (the caller has made sure it has them).
TReportCell ShapedCell(TReportCell cell, const TSpecimen &specimen)
{
    // Works on its own copy of the cell, so position, width, frame and shade set before are kept.
    // The settings are dereferenced without a test, hence the need to ask ShapedSpecimen first.
    cell.Face = specimen.face;
    cell.Shaping = *specimen.shaping;
    return cell;
}

// Under a sheet's title: the features, instance and language the engine
// draws the sheet with. Nothing for a sheet drawn by the font system.
void PrintShapingNote(TQvReport &r, const TSpecimen &specimen, bool withInstance = true)
{
    if (!ShapedSpecimen(specimen))
        return;
    TReportCell c = Cell(0, r.TextAreaWidth(), DescribeSettings(*specimen.shaping, *specimen.face, withInstance),
                         LabelFont(8));
    c.WholeWords = true;
    r.PrintCells({c});
}

} // namespace

QString SheetKindCaption(TSheetKind kind)
{
    switch (kind) {
    case skSampleText: return Tr(QStringLiteral("Sample text"));
    case skWaterfall: return Tr(QStringLiteral("Waterfall"));
    case skCharacterSet: return Tr(QStringLiteral("Character set"));
    case skFontFacts: return Tr(QStringLiteral("Font facts"));
    case skAllSheets: return Tr(QStringLiteral("All of these"));
    case skNamedInstances: return Tr(QStringLiteral("Named instances"));
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new kind is added but not handled.
    return {};
}

// Fixed, untranslated words that SheetKindFromKey turns back into kinds. They must differ from one
// another, or the later kind could not be reached by its key.
QString SheetKindKey(TSheetKind kind)
{
    switch (kind) {
    case skSampleText: return QStringLiteral("sample");
    case skWaterfall: return QStringLiteral("waterfall");
    case skCharacterSet: return QStringLiteral("charset");
    case skFontFacts: return QStringLiteral("facts");
    case skAllSheets: return QStringLiteral("all");
    case skNamedInstances: return QStringLiteral("instances");
    }
    return {};
}

// Tries the kinds from 0 up and compares without case or outer blanks, so " Waterfall " gives
// skWaterfall. An unknown or empty key falls back to the sample text. The enumerators must run
// without gaps below SheetKindCount, and a kind without a key would be matched by empty text.
TSheetKind SheetKindFromKey(const QString &key)
{
    for (int i = 0; i < SheetKindCount; ++i)
        if (SheetKindKey(TSheetKind(i)).compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return TSheetKind(i);
    return skSampleText;
}

// Decides between the text engine and the font system for a whole sheet. The settings and the face
// must both be present, and the face is tested before Valid is called on it.
bool ShapedSpecimen(const TSpecimen &specimen)
{
    return specimen.shaping && specimen.face && specimen.face->Valid();
}

TFont LabelFont(int points, TFontStyles style)
{
    TFont f;
    f.SetName(kLabelFamily);
    f.SetSize(points);
    f.SetStyle(style);
    // Without merging, a character the family lacks is not borrowed from another font.
    f.SetFontMerging(false);
    return f;
}

QString SpecimenName(const TSpecimen &specimen)
{
    return specimen.styleName.isEmpty() ? specimen.family : specimen.family + QLatin1Char(' ') + specimen.styleName;
}

// The family name of the face goes before the specimen's own when there is one. With withStyle
// false the font is plain whatever the specimen's style is.
TFont SpecimenFont(const TSpecimen &specimen, int points, bool withStyle)
{
    TFont f;
    // As the report font keeps a family name: 31 characters.
    f.SetName((specimen.faceFamily.isEmpty() ? specimen.family : specimen.faceFamily).left(31));
    f.SetSize(points);
    f.SetStyle(withStyle ? specimen.style : 0);
    // This matters most here: with merging, a glyph from another font could appear and pass for
    // one of the specimen's.
    f.SetFontMerging(false);
    return f;
}

// ---- Waterfall ------------------------------------------------------------------------

void PrintWaterfall(TQvReport &r, const TSpecimen &specimen)
{
    PrintHeading(r, Tr(QStringLiteral("Waterfall: %1")).arg(SpecimenName(specimen)), 14);
    PrintShapingNote(r, specimen);
    PrintGap(r, 10);
    const QString text = FirstSampleLine(specimen);
    const bool shaped = ShapedSpecimen(specimen);
    // One label column of 14 mm and a gap of 3 mm serve all sizes, so the samples start at the
    // same left edge.
    const int labelWidth = r.UnitsToPixelsX(r.MillimetresToUnits(14)); // printer pixels
    const int gap = r.UnitsToPixelsX(r.MillimetresToUnits(3));
    // What the label and gap leave over is the sample's width. It is held to at least 1 below,
    // because on a very narrow text area the difference could be zero or negative.
    const int area = r.TextAreaWidth();
    for (const int size : WaterfallSizes) {
        // A line wider than the paper ends at its last whole word that fits.
        TReportCell line = Cell(labelWidth + gap, std::max(1, area - labelWidth - gap), text, SpecimenFont(specimen, size));
        line.WholeWords = true;
        if (shaped)
            line = ShapedCell(line, specimen);
        r.PrintCells({Cell(0, labelWidth, Tr(QStringLiteral("%1 pt")).arg(size), LabelFont(8), raRight), line});
    }
}

// ---- Character set --------------------------------------------------------------------

void PrintCharacterSet(TQvReport &r, const TSpecimen &specimen)
{
    const TFontFacts &facts = specimen.facts;
    const int area = r.TextAreaWidth(); // printer pixels
    const TFont codeFont = LabelFont(7);
    const TFont glyphFont = SpecimenFont(specimen, 16, false);
    const bool shaped = ShapedSpecimen(specimen);
    PrintHeading(r, Tr(QStringLiteral("Character set: %1")).arg(SpecimenName(specimen)), 14);
    PrintShapingNote(r, specimen);
    PrintGap(r, 10);
    PrintHeading(r, Tr(QStringLiteral("Codes 32 to 255 (Windows-1252)")), 10);

    // Eight codes a row, each as its number and its character.
    {
        constexpr int perRow = 8;
        // Whole-number division, so a few pixels may stay free at the right. An area of 4803 gives
        // pairs of 600: 240 for the number and 360 for the character.
        const int pairWidth = area / perRow;
        const int codeWidth = pairWidth * 2 / 5;
        for (int row = 32; row < 256; row += perRow) {
            std::vector<TReportCell> cells;
            cells.reserve(2 * perRow);
            // Numbers first, then characters: each font is set once a row.
            for (int i = 0; i < perRow; ++i) {
                TReportCell c = Cell(i * pairWidth, codeWidth, QString::number(row + i), codeFont, raCentre);
                c.Frame = true;
                cells.push_back(c);
            }
            for (int i = 0; i < perRow; ++i) {
                const int code = row + i;
                // Code 127 is the delete control and has no character to show. Its cell stays
                // empty and shaded, but its number is still printed.
                const QString ch = code == 127 ? QString() : AnsiChar(code);
                // Testing the first UTF-16 unit is enough, since the characters of Windows-1252
                // all lie in the Basic Multilingual Plane.
                const bool has = !ch.isEmpty() && facts.Covers(ch.at(0).unicode());
                TReportCell c = Cell(i * pairWidth + codeWidth, pairWidth - codeWidth, has ? ch : QString(),
                                     glyphFont, raCentre);
                c.Frame = true;
                // Shading marks a code the font does not cover, which tells it apart from a
                // covered but blank one such as the space.
                c.Shade = !has;
                cells.push_back(shaped ? ShapedCell(c, specimen) : c);
            }
            r.PrintCells(cells);
        }
    }

    // Every block the font has a character of, sixteen codes a row as in the
    // code charts; only rows with a character of the font are shown.
    PrintGap(r, 10);
    PrintHeading(r, Tr(QStringLiteral("Unicode blocks")), 10);
    constexpr int perRow = 16;
    const int labelWidth = r.UnitsToPixelsX(r.MillimetresToUnits(16));
    const int cellWidth = std::max(1, (area - labelWidth) / perRow);
    // Must be in ascending order with each code once: the binary searches rely on the order, and a
    // repeated code would make the row loop print its row again.
    const QList<char32_t> &have = facts.coverage;
    for (const TUnicodeBlock &block : UnicodeBlocks()) {
        // The two searches cut out the part of the coverage that lies in this block, both ends
        // included. A block without characters gives two equal positions.
        auto first = std::lower_bound(have.cbegin(), have.cend(), block.First);
        const auto last = std::upper_bound(first, have.cend(), block.Last);
        // Leading controls would otherwise open a row of nothing but shaded cells. With U+000D and
        // U+0020 covered, the first row printed is the one at U+0020.
        while (first != last && !Drawable(*first))
            ++first;
        // Only characters that can be shown are counted, so a block of which the font has nothing
        // but controls gets no heading.
        const qsizetype count = std::count_if(first, last, Drawable);
        if (count == 0)
            continue;
        PrintGap(r, 6);
        // The three texts are filled in by one call, and the count by a second one, which takes
        // the only place mark left, %4.
        PrintHeading(r, Tr(QStringLiteral("%1  %2 to %3  (%4 characters)"))
                            .arg(QString::fromLatin1(block.Name), CodePointText(block.First),
                                 CodePointText(block.Last))
                            .arg(count),
                     9);
        auto it = first;
        while (it != last) {
            // Rounds down to a multiple of 16, so U+0041 starts the row U+0040. The next row
            // begins from the next covered code, and rows without any are skipped that way.
            const char32_t rowStart = *it - (*it % perRow);
            std::vector<TReportCell> cells;
            cells.reserve(perRow + 1);
            cells.push_back(Cell(0, labelWidth, CodePointText(rowStart), codeFont));
            // The column and the iterator climb together, the iterator waiting at the next covered
            // code. With U+0041 and U+0043 covered, columns 1 and 3 get a character and the others
            // are shaded.
            for (int i = 0; i < perRow; ++i) {
                const char32_t code = rowStart + char32_t(i);
                const bool has = it != last && *it == code && Drawable(code) && code >= block.First
                                 && code <= block.Last;
                // Moves on even past a control that is not shown, such as U+007F in the row
                // U+0070. If the iterator stayed there, the outer loop would print the same row
                // without end.
                if (it != last && *it == code)
                    ++it;
                TReportCell c = Cell(labelWidth + i * cellWidth, cellWidth,
                                     has ? QString::fromUcs4(&code, 1) : QString(), glyphFont, raCentre);
                c.Frame = true;
                c.Shade = !has;
                cells.push_back(shaped ? ShapedCell(c, specimen) : c);
            }
            r.PrintCells(cells);
        }
    }
}

// ---- Facts ---------------------------------------------------------------------------

QString EmbeddingRightsText(int fsType)
{
    // A negative value stands for rights that were not read; zero is a real value and means
    // installable.
    if (fsType < 0)
        return Tr(kUnknown);
    QString usage;
    // Bits 0 to 3 give the usage: none set is installable; of several set,
    // the least restrictive counts.
    if ((fsType & 0x000F) == 0)
        usage = Tr(QStringLiteral("installable"));
    else if (fsType & 0x0008)
        usage = Tr(QStringLiteral("editable"));
    else if (fsType & 0x0004)
        usage = Tr(QStringLiteral("preview and print"));
    else
        usage = Tr(QStringLiteral("restricted"));
    // These bits add to the usage and do not change it: 0x0104 gives "preview and print (no
    // subsetting)", and 0x0300 gives "installable (no subsetting, bitmap embedding only)".
    QStringList extra;
    if (fsType & 0x0100)
        extra << Tr(QStringLiteral("no subsetting"));
    if (fsType & 0x0200)
        extra << Tr(QStringLiteral("bitmap embedding only"));
    return extra.isEmpty() ? usage : usage + QStringLiteral(" (") + extra.join(QStringLiteral(", ")) + u')';
}

// Returns the facts in the order they are printed. The labels are also compared as text by
// IsListFact and by the licence test in PrintFontFacts, so renaming one here means changing it
// there.
QList<TFactLine> FontFactLines(const TFontFacts &facts)
{
    QList<TFactLine> out;
    // Empty values become "unknown" here, which is why the calls below pass an empty string for
    // anything the font's data could not tell.
    const auto add = [&out](const char *label, const QString &value) {
        out.append({QString::fromLatin1(label), OrUnknown(value)});
    };
    add("Family", facts.family);
    add("Style", facts.style);
    add("Full name", facts.fullName);
    add("Version", facts.version);
    add("PostScript name", facts.postScriptName);
    add("Designer", facts.designer);
    add("Maker", facts.manufacturer);
    add("Copyright", facts.copyright);
    add("Licence", facts.licence);
    add("Licence URL", facts.licenceUrl);
    add("Embedding rights", facts.hasOs2 ? EmbeddingRightsText(facts.fsType) : QString());
    add("Glyphs", facts.loaded && facts.glyphCount >= 0 ? QString::number(facts.glyphCount) : QString());

    // Code pages: what the OS/2 table declares, and what the character map has.
    QString declared;
    // Without the field the text stays empty and shows as "unknown"; with it, but with none of the
    // listed bits set, it shows as "none".
    if (facts.hasCodePages) {
        QStringList names;
        for (const CodePage &cp : CodePages) {
            const quint32 word = facts.codePageRange[cp.bit / 32];
            if (word & (1u << (cp.bit % 32)))
                names << QString::fromLatin1(cp.name);
        }
        declared = JoinOrNone(names);
    }
    add("Code pages declared", declared);
    QStringList covered;
    for (const CodePage &cp : CodePages) {
        if (!cp.codec)
            continue;
        const QList<char32_t> chars = CodePageCharacters(cp.codec);
        // One covered character is enough for a page to be listed. The space belongs to each
        // counted page, so a font with little more than a space still lists them; the numbers tell
        // how far the coverage goes.
        const auto n = std::count_if(chars.cbegin(), chars.cend(), [&](char32_t c) { return facts.Covers(c); });
        if (n > 0)
            covered << QStringLiteral("%1 (%2 of %3)").arg(QString::fromLatin1(cp.name)).arg(n).arg(chars.size());
    }
    add("Code pages covered", facts.loaded ? JoinOrNone(covered) : QString());

    // Unicode ranges: by OS/2 bit, declared and really covered.
    QStringList rangesDeclared, rangesCovered;
    int lastBit = -1;
    for (const TOs2RangePart &part : Os2UnicodeRangeParts()) {
        // Works only while the parts of one bit stand next to each other in the list; scattered
        // parts would name their bit more than once. The start value -1 matches no bit.
        if (part.Bit == lastBit)
            continue; // a bit is named by its first part
        lastBit = part.Bit;
        if (facts.unicodeRange[part.Bit / 32] & (1u << (part.Bit % 32)))
            rangesDeclared << QString::fromLatin1(part.Name);
    }
    // One counter for each bit of the four 32-bit words, so a part's bit must lie between 0 and
    // 127.
    QList<qsizetype> perBit(128, 0);
    for (const TOs2RangePart &part : Os2UnicodeRangeParts()) {
        const auto from = std::lower_bound(facts.coverage.cbegin(), facts.coverage.cend(), part.First);
        const auto to = std::upper_bound(from, facts.coverage.cend(), part.Last);
        // A bit may have several parts, and their counts are added up. Controls in the coverage
        // count too, unlike in the block headings of the character set sheet.
        perBit[part.Bit] += to - from;
    }
    lastBit = -1;
    // A separate pass, because a bit's total is complete only after its last part has been added.
    for (const TOs2RangePart &part : Os2UnicodeRangeParts()) {
        if (part.Bit == lastBit)
            continue;
        lastBit = part.Bit;
        if (perBit[part.Bit] > 0)
            rangesCovered << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(part.Name)).arg(perBit[part.Bit]);
    }
    add("Unicode ranges declared", facts.hasOs2 ? JoinOrNone(rangesDeclared) : QString());
    add("Unicode ranges covered", facts.loaded ? JoinOrNone(rangesCovered) : QString());

    add("File", facts.path);
    // A negative size means unknown, while an empty file is shown with 0 bytes.
    add("File size", facts.fileSize >= 0 ? Tr(QStringLiteral("%1 bytes")).arg(facts.fileSize) : QString());
    add("File date", facts.modified.isValid()
                         ? FormatDateTime(FormatSettings().ShortDateFormat, facts.modified) + u' '
                               + FormatDateTime(FormatSettings().ShortTimeFormat, facts.modified)
                         : QString());
    return out;
}

namespace {

// A long licence fills pages: the sheet shows its start, cut at a word, and
// says how much more there is.
constexpr qsizetype LicenceShown = 400;

QString ShortenedLicence(const QString &licence)
{
    // Line breaks and runs of blanks become single spaces, so the limit measures text and not
    // layout.
    const QString text = licence.simplified();
    if (text.size() <= LicenceShown)
        return licence;
    // Searches backwards from position 400, so the part shown is never longer. In a text of 1000
    // characters with the last such space at 396, 396 are shown and 604 are reported as more.
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), LicenceShown);
    // Without a space in that stretch the search gives -1, and the text is cut at the limit,
    // inside a word.
    if (cut <= 0)
        cut = LicenceShown;
    return text.left(cut) + Tr(QStringLiteral(" ... (%1 more characters)")).arg(text.size() - cut);
}

// A list ("a, b, c") laid out in lines of at most width pixels that break
// after a comma, so that no line starts with one; an item wider than a line
// stands alone and is wrapped as any line is.
QStringList ListLines(const QString &first, const QStringList &items, int width, const TTextMeasure &measure)
{
    QStringList lines;
    QString line = first;
    // Tells a line holding only the label from one with an item. The first item thus always joins
    // the label, however wide, and no line consists of the label alone.
    bool lineHasItem = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = items.at(i) + (i + 1 < items.size() ? QStringLiteral(",") : QString());
        const QString longer = lineHasItem ? line + QLatin1Char(' ') + item : line + item;
        // If "L: a, b," fits but "L: a, b, c" does not, the result is "L: a, b," and then "c". The
        // comma is measured with its item, so it cannot push a line over the width.
        if (lineHasItem && measure(longer) > width) {
            lines << line;
            line = item;
        } else {
            line = longer;
        }
        lineHasItem = true;
    }
    // The line being built is still open when the loop ends. With no items at all, it is the label
    // alone.
    lines << line;
    return lines;
}

bool IsListFact(const QString &label)
{
    return label.startsWith(QLatin1String("Code pages")) || label.startsWith(QLatin1String("Unicode ranges"));
}

} // namespace

void PrintFontFacts(TQvReport &r, const TSpecimen &specimen)
{
    PrintHeading(r, Tr(QStringLiteral("Font facts: %1")).arg(SpecimenName(specimen)), 14);
    PrintGap(r, 10);
    // Plain lines in the label font, wrapped at the margin like any report line.
    const TFont saved = r.Font();
    r.SetFont(LabelFont(9));
    try {
        const TTextMeasure measure = [&r](const QString &t) { return r.MeasureText(t).width(); };
        for (const TFactLine &fact : FontFactLines(specimen.facts)) {
            // The split undoes the join made by JoinOrNone, so no name in a list may itself
            // contain a comma and a space. "none", "unknown" and a single item take the plain way
            // below.
            if (IsListFact(fact.label) && fact.value.contains(QLatin1String(", "))) {
                const QStringList items = fact.value.split(QStringLiteral(", "));
                for (const QString &line : ListLines(fact.label + QStringLiteral(": "), items, r.TextAreaWidth(), measure))
                    r.PrintLine(line);
                continue;
            }
            const QString value = fact.label == QLatin1String("Licence") ? ShortenedLicence(fact.value) : fact.value;
            // A split gives at least one part even for empty text, so front() is valid. Trimming
            // each part also removes the carriage return of a Windows line end.
            const QStringList lines = value.split(QLatin1Char('\n'));
            r.PrintLine(Tr(fact.label) + QStringLiteral(": ") + lines.front().trimmed());
            for (qsizetype i = 1; i < lines.size(); ++i)
                r.PrintLine(lines.at(i).trimmed());
        }
    } catch (...) {
        r.SetFont(saved);
        throw;
    }
    r.SetFont(saved);
}

// ---- Coverage -----------------------------------------------------------------------

TCoverageCount SampleCoverage(const TFontFacts &facts, const QString &text)
{
    TCoverageCount out;
    // A repeated character counts once: "Anna" has a total of 3. Characters are taken as whole
    // code points, so one outside the Basic Multilingual Plane counts as one, and the missing ones
    // keep the order of their first appearance.
    QSet<char32_t> seen;
    for (const uint u : text.toUcs4()) {
        const char32_t c = char32_t(u);
        if (!Drawable(c) || seen.contains(c))
            continue;
        seen.insert(c);
        ++out.total;
        if (facts.Covers(c))
            ++out.have;
        else
            out.missing.append(c);
    }
    return out;
}

TCoverageCount WesternCoverage(const TFontFacts &facts)
{
    TCoverageCount out;
    for (int code = 32; code < 256; ++code) {
        const QString ch = code == 127 ? QString() : AnsiChar(code);
        // Codes without a character count neither as present nor as missing, so the total may be
        // less than the 224 codes tried.
        if (ch.isEmpty())
            continue;
        ++out.total;
        if (facts.Covers(ch.at(0).unicode()))
            ++out.have;
        else
            out.missing.append(ch.at(0).unicode());
    }
    return out;
}

// ---- The sample sheet and the choice of sheets -------------------------------------------

void PrintSampleSheet(TQvReport &r, const TSpecimen &specimen, const QDateTime &now)
{
    // The title names the kind of font the file is: TrueType, or OpenType
    // for CFF outlines.
    QString title = specimen.cffOutlines ? FormatText(Tr(QStringLiteral("Test print OpenType Font \"%s\"")), {specimen.family})
                                         : FmtLoadStr(2004, {specimen.family});
    if (!specimen.styleName.isEmpty())
        title += QLatin1Char(' ') + specimen.styleName;
    r.PrintLine(title);
    r.PrintLine(FmtLoadStr(2026, {FormatDateTime(FormatSettings().ShortDateFormat, now),
                                  FormatDateTime(FormatSettings().ShortTimeFormat, now)}));
    PrintShapingNote(r, specimen);
    r.PrintLine(QString());
    if (ShapedSpecimen(specimen)) {
        // The engine's lines at the sample's size; a line wider than the
        // paper ends at its last whole word that fits.
        const int points = r.Font().Size();
        for (const QString &line : specimen.lines)
            r.PrintShapedLine(specimen.face, *specimen.shaping, line, points);
        return;
    }
    // Without the engine the lines go out in the font the report already has; this sheet sets none
    // itself.
    for (const QString &line : specimen.lines)
        r.PrintLine(line);
}

// ---- Named instances -------------------------------------------------------------------

void PrintNamedInstances(TQvReport &r, const TSpecimen &specimen)
{
    PrintHeading(r, Tr(QStringLiteral("Named instances: %1")).arg(SpecimenName(specimen)), 14);
    // The instance is left out of the note, because each row below has one of its own.
    PrintShapingNote(r, specimen, false);
    PrintGap(r, 10);
    const auto say = [&r](const QString &text) {
        TReportCell c = Cell(0, r.TextAreaWidth(), text, LabelFont(10));
        c.WholeWords = true;
        r.PrintCells({c});
    };
    // Only a face that is present but unreadable is reported as a problem. Without a face the list
    // below stays empty, and the sheet says that there are no named instances.
    if (specimen.face && !specimen.face->Valid()) {
        say(Tr(QStringLiteral("The font's file cannot be read: %1")).arg(specimen.face->Problem()));
        return;
    }
    const QList<TNamedInstance> instances = specimen.face ? specimen.face->NamedInstances() : QList<TNamedInstance>();
    if (instances.isEmpty()) {
        say(Tr(QStringLiteral("This font has no named instances.")));
        return;
    }
    // The list is not empty at this point, which is only possible with a face, so it needs no
    // further test.
    const QList<TFontAxis> axes = specimen.face->Axes();
    // The specimen's features and language, or the font's defaults.
    TTextSettings settings = ShapedSpecimen(specimen) ? *specimen.shaping : TTextSettings();
    const QString text = FirstSampleLine(specimen);
    const int points = r.Font().Size();
    const int labelWidth = r.UnitsToPixelsX(r.MillimetresToUnits(40)); // printer pixels
    const int gap = r.UnitsToPixelsX(r.MillimetresToUnits(3));
    const int area = r.TextAreaWidth();
    for (const TNamedInstance &instance : instances) {
        // Removes the specimen's own axis values on the first row and those of the row before on
        // later ones; features and language stay.
        settings.variations.clear();
        // Coordinates belong to axes by position: axes wght and wdth with coordinates 700 and 100
        // give wght 700 and wdth 100. The loop ends at the shorter list.
        for (int i = 0; i < axes.size() && i < instance.coordinates.size(); ++i)
            settings.variations.insert(axes[i].tag, instance.coordinates[i]);
        TReportCell name = Cell(0, labelWidth, instance.name.isEmpty() ? Tr(kUnknown) : instance.name, LabelFont(9));
        name.WholeWords = true;
        TReportCell line = Cell(labelWidth + gap, std::max(1, area - labelWidth - gap), text, TFont());
        line.Font.SetSize(points);
        line.WholeWords = true;
        // Set by hand and not through ShapedCell, which needs the specimen's settings; this sheet
        // is drawn even when it has none.
        line.Face = specimen.face;
        line.Shaping = settings;
        r.PrintCells({name, line});
    }
}

void PrintSheets(TQvReport &r, TSheetKind kind, const TSpecimen &specimen, const QDateTime &now)
{
    // Every page after a sheet's first names the font and its page.
    const TFont headFont = LabelFont(8);
    // Clears the running head on each way out, whether by an early return or an exception, so it
    // cannot stay on pages the report prints later.
    struct HeadGuard
    {
        TQvReport &r;
        TFont font;
        ~HeadGuard() { r.SetRunningHead(QString(), font); }
    } headGuard{r, headFont};
    const QString head = SpecimenName(specimen);
    r.SetRunningHead(head, headFont);
    // Printed only when asked for by itself; "All of these" does not include it.
    if (kind == skNamedInstances) {
        PrintNamedInstances(r, specimen);
        return;
    }
    if (kind == skSampleText || kind == skAllSheets)
        PrintSampleSheet(r, specimen, now);
    if (kind == skSampleText)
        return;
    // Each sheet of "All of these" starts a page of its own.
    bool first = kind != skAllSheets;
    // Prints a sheet if it was chosen alone or with all. Alone, it starts on the current page;
    // among all, the sample sheet has come before, so even the waterfall needs a new page.
    const auto sheet = [&](TSheetKind k, void (*print)(TQvReport &, const TSpecimen &)) {
        if (kind != k && kind != skAllSheets)
            return;
        if (!first) {
            // A sheet's first page has its own heading.
            r.SetRunningHead(QString(), headFont);
            r.NewPage();
            // Has to follow NewPage: set earlier, the head would also appear on the page that
            // opens the sheet.
            r.SetRunningHead(head, headFont);
        }
        first = false;
        print(r, specimen);
    };
    // The order of these calls is the order of the printed sheets; a call for a kind that was not
    // chosen does nothing.
    sheet(skWaterfall, PrintWaterfall);
    sheet(skCharacterSet, PrintCharacterSet);
    sheet(skFontFacts, PrintFontFacts);
}

// ---- Coverage verdict ------------------------------------------------------------------------

namespace {

QString CharacterList(const QList<char32_t> &codes)
{
    QStringList items;
    // Both texts are filled in by a single call, so a missing percent sign is not taken for part
    // of a place mark. A missing euro sign reads "€ (U+20AC)".
    for (const char32_t c : codes)
        items << QStringLiteral("%1 (U+%2)")
                     .arg(QString::fromUcs4(&c, 1), QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
    return items.join(QStringLiteral(", "));
}

} // namespace

TCoverageVerdict CoverageVerdict(const TFontFacts &facts, const QString &sample)
{
    const TCoverageCount inSample = SampleCoverage(facts, sample);
    const TCoverageCount western = WesternCoverage(facts);
    TCoverageVerdict v;
    v.summary = Tr(QStringLiteral("sample: %1 of %2 characters   Western: %3 of %4"))
                    .arg(inSample.have).arg(inSample.total).arg(western.have).arg(western.total);
    QStringList details;
    // The sample gets a line in either case, the Western set only when something is missing, so
    // the details have one or two lines.
    details << (inSample.missing.isEmpty() ? Tr(QStringLiteral("The font has every character of the sample."))
                                           : Tr(QStringLiteral("Missing from the sample: ")) + CharacterList(inSample.missing));
    if (!western.missing.isEmpty())
        details << Tr(QStringLiteral("Missing from Western: ")) + CharacterList(western.missing);
    v.details = details.join(QLatin1Char('\n'));
    return v;
}
