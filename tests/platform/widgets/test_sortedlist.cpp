/*
 * Checks that a QListWidget is filled and extended in an order blind to letter case, where names
 * equal but for case follow their character codes. The widget's own sorting stays off, so the
 * order comes from where the entries are placed. Small tables spell out the rules, and a list of
 * 3000 names is compared with a stable sort by Qt's comparison.
 */
#include "platform/widgets/sortedlist.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QStringList rows(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

} // namespace

TEST(SortedList, FillsInLetterCaseBlindOrderWithEqualNamesInCodeOrder)
{
    struct Case { const char *name; QStringList names, expected; };
    const Case cases[] = {
        {"letter case aside", {"Zeta", "alpha", "Beta"}, {"alpha", "Beta", "Zeta"}},
        {"equal but for case", {"dejavu", "DejaVu", "DEJAVU"}, {"DEJAVU", "DejaVu", "dejavu"}},
        {"prefix first", {"Noto Sans Mono", "noto sans", "Noto"}, {"Noto", "noto sans", "Noto Sans Mono"}},
        {"beyond ascii", {QString::fromUtf8("Öl"), "Ol", QString::fromUtf8("öl"), "Pa"},
         {"Ol", "Pa", QString::fromUtf8("Öl"), QString::fromUtf8("öl")}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QListWidget list;
        // This entry must be gone afterwards: filling replaces the old content.
        list.addItem(QStringLiteral("an entry from before"));
        SetSortedItems(&list, c.names);
        EXPECT_EQ(rows(list), c.expected);
        EXPECT_FALSE(list.isSortingEnabled());
    }
}

TEST(SortedList, AddedEntriesKeepTheOrder)
{
    QListWidget list;
    SetSortedItems(&list, {"Beta", "delta", "Alpha"});
    struct Step { QString name; int row; };
    // The rows follow from the list as it grows. After charlie, aardvark and Zulu it reads
    // aardvark, Alpha, Beta, charlie, delta, Zulu. BETA goes before Beta at row 2, beta after Beta
    // at row 4, and the empty name before everything.
    const Step steps[] = {{"charlie", 2}, {"aardvark", 0}, {"Zulu", 5}, {"BETA", 2}, {"beta", 4}, {"", 0}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_EQ(AddSortedItem(&list, s.name), s.row);
        EXPECT_EQ(list.item(s.row)->text(), s.name);
    }
    const QStringList all = rows(list);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), SortedListLess));
    EXPECT_EQ(all.size(), 9);
}

// Many names, as a large font set gives: the same order as sorting with Qt's
// case-blind comparison.
TEST(SortedList, LargeListMatchesQtCaseBlindOrder)
{
    QStringList names;
    for (int i = 0; i < 3000; ++i) {
        // 7919 has no factor in common with 3000, so the numbers 0 to 2999 each occur once, in
        // scrambled order.
        QString n = QStringLiteral("Family %1").arg((i * 7919) % 3000);
        names << (i % 3 == 0 ? n.toUpper() : i % 3 == 1 ? n.toLower() : n);
    }
    QListWidget list;
    SetSortedItems(&list, names);
    QStringList expected = names;
    std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    EXPECT_EQ(rows(list), expected);
}
