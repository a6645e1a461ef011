#pragma once

// sfnt font bytes: one face taken out under another family, and name tables.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// The bytes of sfnt fonts (TrueType, OpenType, collections of them): one face
// taken out as a font of its own, and name tables written anew. Pure byte
// work, no font library: what FreeType makes of the result is its own test.

// One record of a name table: platform, encoding and language ids, the name
// id and the string's bytes as the table holds them.
struct TSfntName
{
    quint16 platform = 3;
    quint16 encoding = 1;
    quint16 language = 0x409;
    quint16 nameId = 0;
    QByteArray bytes;
};

// A Windows Unicode (UTF-16 big-endian) name in US English.
TSfntName WindowsSfntName(quint16 nameId, const QString &text);

// A name table (format 0) holding exactly these records, sorted as the
// format asks. Records that would not fit the table's 16-bit offsets are left
// out, the last ones first.
QByteArray SfntNameTable(QList<TSfntName> records);

// Face faceIndex of the font file `file` (of a single font: 0) as a font file
// of its own, with every family name it carries (name ids 1, 4, 16, 18 and 21,
// in every language) replaced by `family`, its full name by `family` and the
// style, and everything else (styles, PostScript name, the names a variable
// font's instances use, every other table) kept. A font without a PostScript
// name gets one made from its first family name, so that a document that
// embeds the face still names the font, not `family`. Empty when the bytes
// hold no such face or a table lies outside them. A single font's bytes are
// reused: its tables stay where they are, the new name table follows them
// (pass the file with std::move, and room to grow, to spare a copy).
QByteArray SfntFaceUnderFamily(QByteArray file, int faceIndex, const QString &family);
