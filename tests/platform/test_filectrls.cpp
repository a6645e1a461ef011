// The file list of a directory: which names it shows and in what order; the
// directory list's folder pictures.
#include "platform/widgets/filectrls.h"
#include "support/testsupport.h"

#include <QDir>
#include <QIcon>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Reads the rows from top to bottom, so comparing the result checks which names are listed and
// their order at once.
QStringList Shown(const TFileListBox &list)
{
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names << list.item(i)->text();
    return names;
}

class FileList : public ::testing::Test
{
protected:
    // Tests call this before SetDirectory, so the files are there when the list is pointed at the
    // folder and the checks need no waiting.
    void make(const QStringList &names)
    {
        for (const QString &n : names)
            sandbox.write(QStringLiteral("dir/") + n, "x");
    }
    // gtest builds the fixture anew for each test, so each one starts with its own sandbox object.
    TestSandbox sandbox;
};

TEST_F(FileList, ExtensionMaskIsLetterCaseBlindAndSkipsTheRest)
{
    // The near misses: "d.ttf.bak" has .ttf but does not end in it, "ttf" has no dot, "e.otf" has
    // another extension, and ".hidden.ttf" ends in .ttf but stays out as a dot file.
    make({QStringLiteral("b.TTF"), QStringLiteral("a.ttf"), QStringLiteral("c.Ttf"), QStringLiteral("d.ttf.bak"),
          QStringLiteral("ttf"), QStringLiteral("e.otf"), QStringLiteral(".hidden.ttf"),
          QStringLiteral("\u00e9t\u00e9.ttf")});
    // A folder whose name fits the mask must not show up among the files.
    QDir().mkpath(sandbox.file(QStringLiteral("dir/sub.ttf")));
    TFileListBox list;
    list.SetMask(QStringLiteral("*.TTF"));
    list.SetDirectory(sandbox.file(QStringLiteral("dir")));
    EXPECT_EQ(Shown(list), (QStringList{QStringLiteral("a.ttf"), QStringLiteral("b.TTF"), QStringLiteral("c.Ttf"),
                                        QStringLiteral("\u00e9t\u00e9.ttf")}));
}

TEST_F(FileList, OrderIsLetterCaseBlindWithTiesInCodeOrder)
{
    // "A.txt" and "a.txt" must be two files, so this needs a file system that tells letter case
    // apart. "b.txt" comes before "B2.txt" because '.' (0x2E) sorts below '2' (0x32).
    make({QStringLiteral("b.txt"), QStringLiteral("A.txt"), QStringLiteral("a.txt"), QStringLiteral("\u00c4.txt"),
          QStringLiteral("B2.txt")});
    TFileListBox list;
    list.SetMask(QStringLiteral("*.*"));
    list.SetDirectory(sandbox.file(QStringLiteral("dir")));
    // Folded: "a.txt" twice (upper case first), "b.txt", "b2.txt", then the
    // umlaut after every ASCII letter.
    EXPECT_EQ(Shown(list), (QStringList{QStringLiteral("A.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                        QStringLiteral("B2.txt"), QStringLiteral("\u00c4.txt")}));
}

TEST_F(FileList, MaskWithWildcardsInsideStillMatches)
{
    make({QStringLiteral("ab1.ttf"), QStringLiteral("ab22.ttf"), QStringLiteral("xb1.ttf")});
    TFileListBox list;
    // In "ab1.ttf" the ? takes the b and the 1 follows. "ab22.ttf" has a 2 where the 1 must be,
    // and "xb1.ttf" fails at its first letter.
    list.SetMask(QStringLiteral("a?1.*"));
    list.SetDirectory(sandbox.file(QStringLiteral("dir")));
    EXPECT_EQ(Shown(list), QStringList{QStringLiteral("ab1.ttf")});
}

TEST_F(FileList, SeveralPatternsListWhatAnyOfThemMatches)
{
    make({QStringLiteral("a.ttf"), QStringLiteral("b.OTF"), QStringLiteral("c.ttc"), QStringLiteral("d.otc"),
          QStringLiteral("e.woff"), QStringLiteral("f.otf.txt"), QStringLiteral(".g.otf")});
    TFileListBox list;
    list.SetMask(QStringLiteral("*.ttf;*.otf;*.ttc;*.otc"));
    list.SetDirectory(sandbox.file(QStringLiteral("dir")));
    EXPECT_EQ(Shown(list), (QStringList{QStringLiteral("a.ttf"), QStringLiteral("b.OTF"), QStringLiteral("c.ttc"),
                                        QStringLiteral("d.otc")}));
    const struct
    {
        const char *mask;
        int count;
    } counts[] = {{"*.TTF", 1}, {"*.otf;*.otc", 2}, {"*.woff", 1}, {";", 0}};
    // CountFiles goes by the mask it is given, not the one set on the list: "*.woff" finds one
    // file that the list itself leaves out. "*.otf;*.otc" counts b.OTF and d.otc but not the
    // hidden .g.otf, and ";" holds only empty patterns, which match nothing.
    for (const auto &c : counts)
        EXPECT_EQ(list.CountFiles(QLatin1String(c.mask)), c.count) << c.mask;
    // The blank after the semicolon is not part of the second pattern.
    EXPECT_TRUE(TFileListBox::MatchesMask(QStringLiteral("X.OTC"), QStringLiteral("*.ttf; *.otc")));
    EXPECT_FALSE(TFileListBox::MatchesMask(QStringLiteral("x.otf"), QStringLiteral("*.TTF")));
}

// Every entry of the directory list shows the folder picture at the list's
// size, with or without an icon theme named by the desktop.
TEST(DirectoryList, EveryEntryHasTheFolderPicture)
{
    const struct
    {
        const char *name;
        QString theme;
    } rows[] = {
        {"no desktop theme", QStringLiteral("hicolor")},
        {"desktop theme", QStringLiteral("zelvar-test-theme")},
    };
    TestSandbox sandbox;
    sandbox.write(QStringLiteral("top/sub/file.ttf"), "x");
    // The icon theme name is global to the process, so it is kept here and put back for the tests
    // that follow.
    const QString before = QIcon::themeName();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QIcon::setThemeName(row.theme);
        TDirectoryListBox list;
        ASSERT_TRUE(list.SetDirectory(sandbox.file(QStringLiteral("top"))));
        // Without this check a list with too few rows could pass the loop below with little or
        // nothing tested.
        ASSERT_GT(list.count(), 2);
        for (int i = 0; i < list.count(); ++i) {
            const QIcon icon = list.item(i)->icon();
            EXPECT_FALSE(icon.pixmap(list.iconSize()).isNull()) << list.item(i)->text().toStdString();
        }
    }
    QIcon::setThemeName(before);
}

} // namespace
