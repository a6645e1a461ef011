// A list box kept sorted letter case aside.
#include "platform/widgets/sortedlist.h"

#include "platform/system/strings.h"

#include <QListWidget>

#include <algorithm>

// Orders names by their folded comparison, with the plain string order deciding between folded
// equals; filling a list and inserting into it share this order, and AddSortedItem relies on the
// rows already being in it.
bool SortedListLess(const QString &a, const QString &b)
{
    const int c = CompareTextFolded(a, b);
    return c != 0 ? c < 0 : a < b;
}

void SetSortedItems(QListWidget *list, const QStringList &names)
{
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), SortedListLess);
    list->setSortingEnabled(false);
    list->clear();
    list->addItems(sorted);
}

int AddSortedItem(QListWidget *list, const QString &name)
{
    // Rows before low do not sort after name, and rows from high on do; an empty list gives row 0.
    int low = 0, high = list->count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (SortedListLess(name, list->item(mid)->text()))
            high = mid;
        else
            low = mid + 1;
    }
    list->insertItem(low, name);
    return low;
}
