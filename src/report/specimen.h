#pragma once

// The specimen sheets (waterfall, character set, facts, named instances) and
// the coverage of a font.

#include "platform/fonts/fontfacade.h"
#include "platform/system/types.h"
#include "textengine/textsettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TFont;
class TQvReport;

// The sheets besides the plain sample sheet: a waterfall of sizes, the
// character set and the font's facts, laid out on a report.

// Which sheet the print button makes. New kinds go at the end: the settings
// file keeps the choice. "All of these" makes the first four.
enum TSheetKind : int { skSampleText = 0, skWaterfall, skCharacterSet, skFontFacts, skAllSheets, skNamedInstances };
constexpr int SheetKindCount = 6;
// "Sample text", "Waterfall", "Character set", "Font facts", "All of these",
// "Named instances".
QString SheetKindCaption(TSheetKind kind);
// The word the settings file keeps for a kind, and back (unknown words give the sample sheet).
QString SheetKindKey(TSheetKind kind);
TSheetKind SheetKindFromKey(const QString &key);

// The font and sample a sheet shows.
struct TSpecimen
{
    QString family;                // the family the sheet's font names
    QString styleName;             // the face's style, shown after the family; empty for a regular face
    QString faceFamily;            // the family that draws the face; the family itself when empty
    bool cffOutlines = false;      // an OpenType font with CFF outlines, named so on the sample sheet
    TFontStyles style = 0;         // bold, italic, underline of the sample
    QStringList lines;             // the sample lines
    TFontFacts facts;              // read from the font's file
    // The face of the font's file as the text engine reads it; null when
    // there is none. The named instances sheet draws with it.
    std::shared_ptr<const TTextFace> face;
    // Set (with a valid face): the text engine draws the sample lines, the
    // waterfall and the character set from the face with these features,
    // coordinates and language (their text and size aside), and the sheets
    // say so under their titles. Unset: the sheets draw with the font system.
    std::optional<TTextSettings> shaping;
};

// Whether the sheets of a specimen are drawn by the text engine.
bool ShapedSpecimen(const TSpecimen &specimen);

// The family and the face's style, as headings name the font.
QString SpecimenName(const TSpecimen &specimen);

// The neutral font that labels the sheets, drawn alone, in points.
TFont LabelFont(int points, TFontStyles style = 0);
// The sheet's font: the specimen's family, style and size, drawn alone.
TFont SpecimenFont(const TSpecimen &specimen, int points, bool withStyle = true);

// The point sizes of the waterfall.
inline constexpr int WaterfallSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72};

// Each sheet starts at the report's current position; the caller has begun the run.
// The sample sheet: the title naming the font (family, then the face's
// style unless regular), the date and time of `now`, an empty line and every
// sample line, in the report's font.
void PrintSampleSheet(TQvReport &report, const TSpecimen &specimen, const QDateTime &now);
// The sheet of a kind; of "All of these" each sheet on a page of its own.
void PrintSheets(TQvReport &report, TSheetKind kind, const TSpecimen &specimen, const QDateTime &now);
void PrintWaterfall(TQvReport &report, const TSpecimen &specimen);
void PrintCharacterSet(TQvReport &report, const TSpecimen &specimen);
void PrintFontFacts(TQvReport &report, const TSpecimen &specimen);
// Every named instance of the face, one line each: its name, then the
// sample's first line drawn at that instance (with the specimen's other
// settings when it has them). A font without any says so.
void PrintNamedInstances(TQvReport &report, const TSpecimen &specimen);

// The facts as label and value, one pair a line ("unknown" for what the font
// does not tell); shared by the facts sheet and the window's facts tooltip.
struct TFactLine
{
    QString label, value;
};
QList<TFactLine> FontFactLines(const TFontFacts &facts);

// The OS/2 embedding bits in words.
QString EmbeddingRightsText(int fsType);

// How many of the characters of text the font has, counted once each
// (line breaks and other control characters aside), and those it lacks.
struct TCoverageCount
{
    int have = 0;
    int total = 0;
    QList<char32_t> missing;
};
TCoverageCount SampleCoverage(const TFontFacts &facts, const QString &text);
// Coverage of the Windows-1252 characters of codes 32 to 255 (the code
// page's unassigned codes and DEL are no characters and are left out).
TCoverageCount WesternCoverage(const TFontFacts &facts);

// The coverage verdict of a font for a sample, as the status line shows it
// ("sample: 40 of 42 characters   Western: 214 of 218"), and its details
// (the characters missing, each with its code point).
struct TCoverageVerdict
{
    QString summary;
    QString details;
};
TCoverageVerdict CoverageVerdict(const TFontFacts &facts, const QString &sample);
