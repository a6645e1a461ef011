#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/fonts/sfntface.h"

class TestSandbox;

// Font files for the font tests, made from the fonts the setup installs.

// The bytes of the TrueType font with its name table replaced by one that
// names the family `family` (style "Regular"). Empty when ttf is no sfnt
// file. FreeType, fontconfig and Qt then know the copy by the new name, so
// tests get a family that is surely not installed, of any length.
QByteArray WithFamilyName(const QByteArray &ttf, const QString &family);

// One record of a font's name table: its platform, encoding and language
// ids, the name id and the string's bytes as the table holds them.
using TNameRecord = TSfntName;
// A Windows Unicode (UTF-16) name in US English.
TNameRecord WindowsName(quint16 nameId, const QString &text);
// A Macintosh Roman name in English, bytes as given.
TNameRecord MacRomanName(quint16 nameId, const QByteArray &bytes);

// The bytes of the font with its name table replaced by exactly these
// records. Empty when ttf is no sfnt file.
QByteArray WithNameRecords(const QByteArray &ttf, const QList<TNameRecord> &records);

// Copies the installed font file systemFileName to sandbox path relPath with
// the name table replaced by records. Empty when the font is not there.
QString CopyFontWithNames(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                          const QList<TNameRecord> &records);

// Copies the installed font file systemFileName to sandbox path relPath,
// renamed to family when one is given. Empty when the font is not there.
QString CopyFontInto(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                     const QString &family = QString());

// A python interpreter that has fontTools (Debian's python3-fonttools); empty
// when there is none.
QString PythonWithFontTools();

// Runs the fontTools script tests/support/<script> into a temporary folder
// made once per test program for that script, and gives the folder; empty
// when the fonts cannot be made (the reason is logged).
QString FontsMadeByScript(const QString &script);

// Makes sandbox file relPath from the installed font systemFileName with
// fontTools: the python statements `edit` run with the font loaded as `font`
// (a fontTools TTFont) before it is saved. Empty when the font or fontTools
// is missing or the script fails.
QString EditFontWithFontTools(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                              const QString &edit);

// A version of DejaVu Sans for the tests of versions and differences, made
// with fontTools at sandbox path relPath: named `family` (style Regular,
// version string `version`), head.fontRevision `revision`, the characters
// of `removed` unmapped, each character of `added` mapped to the glyph of
// "A", the hhea ascender `ascender` when nonzero, and `extraEdit` (python
// statements on `font`) run last. Empty when fontTools or DejaVu is missing.
QString MakeFontVersion(const TestSandbox &sandbox, const QString &relPath, const QString &family,
                        const QString &version, double revision, const QList<char32_t> &removed = {},
                        const QList<char32_t> &added = {}, int ascender = 0, const QString &extraEdit = QString());
