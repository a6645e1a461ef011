#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

// The program's string table: every user-visible text by numeric id.
// A missing id gives an empty text.
QString LoadStr(int id);

// Formats a pattern in the class library's way: "%s" takes a text,
// "%d" a whole number, "%%" is a per-cent sign. Arguments are used in order.
QString FormatText(const QString &pattern, std::initializer_list<QVariant> args);

// LoadStr followed by FormatText.
QString FmtLoadStr(int id, std::initializer_list<QVariant> args);

// Case-blind search of a string list; -1 when absent.
int IndexOfText(const QStringList &list, const QString &text);
