#pragma once

// A list box kept sorted letter case aside.

#include <QString>
#include <QStringList>

class QListWidget;

// A list box whose entries stay in order, as the class library's sorted list
// boxes keep them: letter case blind ("alpha" before "Zeta"), names that
// differ only in letter case in code order. The list widget's own sorting
// stays off: it compares entries through their display data, which costs
// much more than sorting the names once.

// True when a comes before b in that order.
bool SortedListLess(const QString &a, const QString &b);

// Replaces the entries of list by names, in order.
void SetSortedItems(QListWidget *list, const QStringList &names);

// Adds one entry where the order puts it (after equal ones); returns its row.
int AddSortedItem(QListWidget *list, const QString &name);
