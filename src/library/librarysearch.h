#pragma once

// A query run over the faces of the library, and the order of results.

#include <QList>
#include <QString>

#include <atomic>

struct TFaceRecord;
struct TQuery;

// The faces (indexes into faces, in their order) that satisfy every term of
// the query. has: shapes its text with each face's own file, after the
// character map has said the face may show it. Stops early (with what it
// found so far) when cancel becomes true.
QList<int> SearchFaces(const QList<TFaceRecord> &faces, const TQuery &query, const std::atomic<bool> *cancel = nullptr);

// Whether a face shows every character of text without a missing glyph
// after shaping it with HarfBuzz from the face's own file, in the language
// given (fontconfig's code, "" for none), so that its locl applies.
bool FaceShowsText(const TFaceRecord &face, const QString &text, const QString &language);

enum class TFaceOrder { Family, Style, Added };

// Sorts results (indexes into faces): by family (then style, then file), by
// style (then family), or newest first.
void SortFaces(QList<int> &results, const QList<TFaceRecord> &faces, TFaceOrder order);
