#pragma once

// One face of the library as the searches and the list see it: compact, kept
// in memory for every face of the index.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QList>

#include "library/facefacts.h"

// Where a face comes from, and what the library knows of its file.
struct TFaceRecord
{
    qint64 faceId = 0;       // the store's id
    qint64 fileId = 0;
    QString path;            // the file, as the file system names it
    int faceIndex = 0;
    QString family, style;   // as the list shows them
    QString outline;         // "truetype", "cff", "cff2", "bitmap" or ""
    int weight = 400, width = 5, slant = 0;
    bool variable = false;
    bool monospaced = false;
    bool colour = false;
    bool installed = false;  // in fontconfig's list of installed faces
    bool inFolder = false;   // in a folder the user added to the library
    bool missing = false;    // its file is gone (its folder unplugged, say)
    bool broken = false;     // the file cannot be read as a font; problem says why
    bool duplicate = false;  // another file holds the same bytes
    QString problem;
    QByteArray hash;         // of the file's content
    qint64 added = 0;        // when it was first indexed, seconds since 1970
    // Sorted, each once (so that a look-up is a binary search).
    QStringList scripts, features, axes, languages, nearLanguages;
    QList<TCharRange> characters;
    // Every name of the face (all records, all languages), folded for
    // matching: lower case, without diacritics, one name a line.
    QString foldedNames;
};

// Text folded for matching names: lower case, diacritics taken off
// ("Ő" -> "o"), compatibility forms decomposed.
QString FoldForMatching(const QString &text);
