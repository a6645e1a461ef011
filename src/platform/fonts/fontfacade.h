#pragma once

// FreeType and fontconfig behind a narrow facade: what a font file says of
// itself, and the system's font set.

#include "platform/fonts/verticalmetrics.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A narrow facade over FreeType and fontconfig: the only code that sees their
// handles, each held by RAII inside fontfacade.cpp.

// What a font file says about itself.
struct TFontFileFacts
{
    // A scalable font in an sfnt container (TrueType or OpenType) that FreeType
    // opens, in a regular file that holds every table it lists.
    bool valid = false;
    // Its family names as fontconfig's query of the file gives them, which
    // are the names Qt registers it under: family is the first of them, the
    // one Qt reports. A face without a usable family name is named after its
    // file. The names are as the font holds them (control characters too).
    QString family;
    QStringList families;
    // Its style names as fontconfig gives them ("Bold", "Condensed Italic"),
    // style the first of them.
    QString style;
    QStringList styles;
    // The face's outlines are CFF (an OpenType font), not TrueType.
    bool cffOutlines = false;
};

// Opens a face of the file (of a collection: face faceIndex, counted from 0)
// with FreeType. A file that cannot be opened, is no regular file (never
// waits on a pipe), is cut short, is no scalable sfnt font or has no such
// face gives valid == false. fontconfig names a face without a family name
// after its file: `namedAs`, when given, is the path it is named after instead
// (a copy checked under the name it is about to take).
TFontFileFacts ReadFontFileFacts(const QString &path, int faceIndex = 0, const QString &namedAs = QString());

// The largest font file the program reads or installs. No real font comes
// near (the largest are tens of MB); a larger file, a sparse one of
// gigabytes say, is refused before any of it is read whole or copied.
constexpr qint64 MaxFontFileBytes = qint64(256) << 20;

// Why the file at path is too large to be a font, in the user's words, with
// its size ("it is too large for a font: 4.0 GiB, at most 256 MiB"); empty
// when it is not (or is no file).
QString FontFileTooLarge(const QString &path);

// Why a face of a file is no font the program takes, in the user's words
// ("the file is empty", "it is cut short"); empty when it is one.
QString FontFileProblem(const QString &path, int faceIndex = 0);

// One face of a font file, as a chooser lists it.
struct TFontFaceName
{
    QString family;
    QString style;
    bool loads = true; // false: a face of a collection that cannot be read
};

// The faces of a font file (one for a single font, each font of a
// collection in order, those that cannot be read marked so); empty when the
// file is no font FreeType opens.
QList<TFontFaceName> FontFileFaces(const QString &path);

// One family of the system's font set.
struct TFontFamilyReport
{
    QString faceName; // the family's first name as fontconfig lists it
    int fontType;     // see the FontType* values of platform/fontresources.h
};

// One face of the system's font set: its family and style names as
// fontconfig lists them, and its file.
struct TInstalledFace
{
    QStringList families;
    QStringList styles;
    QString file;
};

// Every face of fontconfig's system font set, in the order of the set.
QList<TInstalledFace> SystemFontFaces();

// The families of fontconfig's system font set (the configured font
// directories), one report per family in the order of the set. Fonts that
// the program added for itself (fontconfig's application set) are not part
// of it. The type of a family ORs the types of its faces: 4 for TrueType
// outlines, 1 for bitmap faces, 0 for other outlines (CFF, Type 1).
QList<TFontFamilyReport> SystemFontFamilies();

// Everything a font file tells about itself, read from its own tables through
// FreeType (names, OS/2, the character map) and from the file system. A fact
// the font lacks, or whose table is damaged, stays empty (texts) or unknown.
struct TFontFacts
{
    bool loaded = false;          // FreeType opened the face at all
    QString path;
    qint64 fileSize = -1;         // bytes; -1 unknown
    QDateTime modified;           // invalid when unknown
    int faceIndex = 0;
    // Name table entries (English Windows names first).
    QString family, style, fullName, version, postScriptName, designer, manufacturer,
        copyright, licence, licenceUrl, vendorUrl, designerUrl, trademark;
    long glyphCount = -1;         // -1 unknown
    bool hasOs2 = false;          // an OS/2 table FreeType could read
    int fsType = -1;              // OS/2 embedding bits; -1 unknown
    bool hasCodePages = false;    // OS/2 version 1 or later declares code pages
    quint32 codePageRange[2] = {0, 0};
    quint32 unicodeRange[4] = {0, 0, 0, 0};
    // The Unicode code points the character map really maps to a glyph, sorted.
    QList<char32_t> coverage;
    // head.fontRevision (a 16.16 number); -1 unknown.
    double revision = -1;
    // The OpenType feature tags of GSUB and GPOS ("kern", "liga"), and the
    // axis tags of a variable font's fvar ("wght"), each sorted, no two alike.
    // Read from the tables' bytes; a damaged table gives what lies inside it.
    QStringList featureTags, axisTags;
    // Vertical metrics in font units, as the tables declare them.
    TVerticalMetrics metrics;

    bool Covers(char32_t code) const;
};

// The facts of one face of a font file. Never fails: a file FreeType cannot
// open gives loaded == false with the file system's facts only.
TFontFacts ReadFontFacts(const QString &path, int faceIndex = 0);

// The file (and face) of an installed family's regular face, as fontconfig
// matches it; an empty path when the family is not installed.
QString InstalledFamilyFile(const QString &family, int *faceIndex = nullptr);
