#pragma once

// What one face of a font file says of itself, read once from the file's
// bytes for the library: names in every language, version, weight, width and
// slant, outlines, axes and instances, layout scripts, language systems and
// features, the characters it maps, and the flags the searches ask for. No
// widgets and no font system: the same bytes always give the same facts.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One record of the name table, decoded to text.
struct TFaceName
{
    quint16 nameId = 0;
    quint16 platform = 0;
    quint16 language = 0;  // the table's language id
    QString languageTag;   // BCP 47 as far as it is known ("en", "de", "hu"); "" unknown
    QString text;
    bool operator==(const TFaceName &) const = default;
};

// A variation axis: its tag and its range in design units.
struct TFaceAxis
{
    QString tag; // "wght"
    float minimum = 0, defaultValue = 0, maximum = 0;
    bool operator==(const TFaceAxis &) const = default;
};

// A named instance of a variable font: its name (English first) and one
// coordinate per axis, in the order of the axes.
struct TFaceInstance
{
    QString name;
    QList<float> coordinates;
    bool operator==(const TFaceInstance &) const = default;
};

// A run of mapped characters, first to last, both included.
struct TCharRange
{
    char32_t first = 0, last = 0;
    bool operator==(const TCharRange &) const = default;
};

enum class TOutlineKind { Unknown, TrueType, Cff, Cff2, Bitmap };

struct TFaceFacts
{
    int faceIndex = 0;
    // Non-empty: the face cannot be read, and why ("the file is empty",
    // "not a font file", "face 3 of 2"); the other facts then stay empty.
    QString problem;

    // Every name record, as the table holds them.
    QList<TFaceName> names;
    // The names a list shows: the typographic family and subfamily (ids 16,
    // 17) where the font has them, else family and style (1, 2); English
    // first, else the first record.
    QString family, style;
    QString fullName, postScriptName;
    QString version;        // name id 5 ("Version 2.001")
    double revision = -1;   // head.fontRevision; -1 unknown

    int weight = 400;       // OS/2 usWeightClass
    int width = 5;          // OS/2 usWidthClass (1 to 9)
    int slant = 0;          // 0 upright, 1 italic, 2 oblique
    TOutlineKind outline = TOutlineKind::Unknown;

    bool variable = false;  // has an fvar table with axes
    QList<TFaceAxis> axes;
    QList<TFaceInstance> instances;

    // OpenType script tags of GSUB and GPOS ("latn", "cyrl"), sorted, each once.
    QStringList scripts;
    // Script and language systems as "script/LANG" ("latn/TRK ", trailing
    // blanks trimmed: "latn/TRK"; a script's default: "latn/dflt"), sorted.
    QStringList languageSystems;
    // Feature tags of GSUB and GPOS ("liga", "smcp"), sorted, each once.
    QStringList features;

    // The characters the character map maps to a glyph, as sorted runs.
    QList<TCharRange> characters;

    bool monospaced = false; // post.isFixedPitch, or every advance alike
    bool colour = false;     // COLR, CBDT, sbix or SVG
    int fsType = -1;         // OS/2 embedding bits; -1 unknown
    int glyphCount = 0;

    // The languages fontconfig's orthographies say the face covers, and its
    // near misses (a few characters short), by fontconfig's codes, sorted.
    QStringList languages, nearLanguages;
};

// The number of faces in font bytes: 1 for a single font, the count of a
// collection (no more than its bytes have room to point at); 0 when the
// bytes are no sfnt font or collection.
int FaceCountOf(const QByteArray &bytes);

// The facts of face faceIndex of font bytes. Never fails: bytes that are no
// font, or no such face, give problem set.
TFaceFacts ReadFaceFacts(const QByteArray &bytes, int faceIndex);

// Whether the characters (sorted runs) include a code point.
bool RangesContain(const QList<TCharRange> &ranges, char32_t code);
