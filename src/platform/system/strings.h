#pragma once

// The string table, and texts compared and folded letter case aside.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <unordered_set>

// The program's string table: every user-visible text by numeric id, in the
// chosen language (translation.h). A missing id gives an empty text.
QString LoadStr(int id);

// Formats a pattern in the class library's way: "%s" takes a text,
// "%d" a whole number, "%%" is a per-cent sign. Arguments are used in order.
QString FormatText(const QString &pattern, std::initializer_list<QVariant> args);

// LoadStr followed by FormatText.
QString FmtLoadStr(int id, std::initializer_list<QVariant> args);

// Compares texts letter case blind, as QString::compare with
// Qt::CaseInsensitive does (Unicode simple case folding): below 0, 0 or above
// 0. Much cheaper for many comparisons of short names: no folded copies.
int CompareTextFolded(QStringView a, QStringView b);

// A hash of text that is the same for texts CompareTextFolded calls equal.
size_t HashTextFolded(QStringView text, size_t seed = 0);

// A set of texts in which two texts that differ only in letter case are one.
struct FoldedTextHash
{
    size_t operator()(const QString &text) const { return HashTextFolded(text); }
};
struct FoldedTextEqual
{
    bool operator()(const QString &a, const QString &b) const { return CompareTextFolded(a, b) == 0; }
};
using FoldedTextSet = std::unordered_set<QString, FoldedTextHash, FoldedTextEqual>;
