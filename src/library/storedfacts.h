#pragma once

// How the index keeps a face's facts: the lists it searches as text, the
// mapped characters as packed runs, the rest packed in a binary form, and the
// JSON made from them for `--find --json`.

#include "library/facefacts.h"
#include "library/facerecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// "truetype", "cff", "cff2", "bitmap" or "".
QString OutlineText(TOutlineKind kind);
// Character runs as pairs of 32-bit numbers, and back.
QByteArray PackRanges(const QList<TCharRange> &ranges);
QList<TCharRange> UnpackRanges(const QByteArray &bytes);
// A list kept as text, its items apart by blanks.
QStringList SplitList(const QString &text);
// The axis tags of a face, sorted, each once, apart by blanks.
QString JoinAxes(const QList<TFaceAxis> &axes);
// The facts that have no column of their own, packed, and back (a packing
// of another version gives empty facts).
QByteArray PackFacts(const TFaceFacts &facts);
TFaceFacts UnpackFacts(const QByteArray &bytes);
// Every fact of a face as a JSON object.
QJsonObject JsonOfFacts(const TFaceFacts &facts);

// The face's folded names, one a line, each once: what words are matched
// against.
QString FoldedNamesOf(const TFaceFacts &facts);

// Marks the faces whose file holds the same bytes as another file's.
void MarkDuplicates(QList<TFaceRecord> &faces);
