#pragma once

#include <QByteArray>
#include <QString>

class TestSandbox;

// Font files for the font tests, made from the fonts the setup installs.

// The bytes of the TrueType font with its name table replaced by one that
// names the family `family` (style "Regular"). Empty when ttf is no sfnt
// file. FreeType, fontconfig and Qt then know the copy by the new name, so
// tests get a family that is surely not installed, of any length.
QByteArray WithFamilyName(const QByteArray &ttf, const QString &family);

// Copies the installed font file systemFileName to sandbox path relPath,
// renamed to family when one is given. Empty when the font is not there.
QString CopyFontInto(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                     const QString &family = QString());

// A python interpreter that has fontTools (Debian's python3-fonttools); empty
// when there is none.
QString PythonWithFontTools();

// Makes sandbox file relPath from the installed font systemFileName with
// fontTools: the python statements `edit` run with the font loaded as `font`
// (a fontTools TTFont) before it is saved. Empty when the font or fontTools
// is missing or the script fails.
QString EditFontWithFontTools(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                              const QString &edit);
