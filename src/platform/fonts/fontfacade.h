#pragma once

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
};

// Opens face 0 of the file with FreeType. A file that cannot be opened, is no
// regular file (never waits on a pipe), is cut short or is no scalable sfnt
// font gives valid == false.
TFontFileFacts ReadFontFileFacts(const QString &path);

// One family of the system's font set.
struct TFontFamilyReport
{
    QString faceName; // the family's first name as fontconfig lists it
    int fontType;     // see the FontType* values of platform/fontresources.h
};

// The families of fontconfig's system font set (the configured font
// directories), one report per family in the order of the set. Fonts that
// the program added for itself (fontconfig's application set) are not part
// of it. The type of a family ORs the types of its faces: 4 for TrueType
// outlines, 1 for bitmap faces, 0 for other outlines (CFF, Type 1).
QList<TFontFamilyReport> SystemFontFamilies();
