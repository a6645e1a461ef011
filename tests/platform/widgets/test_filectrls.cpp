// The file list of a directory: which names it shows and in what order; the
// directory list's folder pictures.
#include "platform/system/filenames.h"
#include "platform/widgets/filectrls.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QIcon>
#include <QTest>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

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
    void make(const QStringList &names)
    {
        for (const QString &n : names)
            sandbox.write(QStringLiteral("dir/") + n, "x");
    }
    TestSandbox sandbox;
};

TEST_F(FileList, ExtensionMaskIsLetterCaseBlindAndSkipsTheRest)
{
    make({QStringLiteral("b.TTF"), QStringLiteral("a.ttf"), QStringLiteral("c.Ttf"), QStringLiteral("d.ttf.bak"),
          QStringLiteral("ttf"), QStringLiteral("e.otf"), QStringLiteral(".hidden.ttf"),
          QStringLiteral("\u00e9t\u00e9.ttf")});
    QDir().mkpath(sandbox.file(QStringLiteral("dir/sub.ttf")));
    TFileListBox list;
    list.SetMask(QStringLiteral("*.TTF"));
    list.SetDirectory(sandbox.file(QStringLiteral("dir")));
    EXPECT_EQ(Shown(list), (QStringList{QStringLiteral("a.ttf"), QStringLiteral("b.TTF"), QStringLiteral("c.Ttf"),
                                        QStringLiteral("\u00e9t\u00e9.ttf")}));
}

TEST_F(FileList, OrderIsLetterCaseBlindWithTiesInCodeOrder)
{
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
    for (const auto &c : counts)
        EXPECT_EQ(list.CountFiles(QLatin1String(c.mask)), c.count) << c.mask;
    EXPECT_TRUE(TFileListBox::MatchesMask(QStringLiteral("X.OTC"), QStringLiteral("*.ttf; *.otc")));
    EXPECT_FALSE(TFileListBox::MatchesMask(QStringLiteral("x.otf"), QStringLiteral("*.TTF")));
}

// Every entry of the directory list shows the folder picture at the list's
// size, with or without an icon theme named by the desktop.
// A folder whose files change faster than the list waits after a change
// still shows them while the changes go on, not only once they stop.
TEST_F(FileList, SteadyStreamOfNewFilesShowsWhileItLasts)
{
    make({QStringLiteral("first.ttf")});
    TFileListBox list;
    list.SetMask(QStringLiteral("*.ttf"));
    list.SetDirectory(sandbox.file(QStringLiteral("dir")));
    ASSERT_EQ(list.count(), 1);
    // A new file every two thirds of the wait: each change comes before the
    // wait since the one before has run out.
    const int gap = TFileListBox::FollowDelayMs * 2 / 3;
    int shownDuringStream = 1;
    for (int i = 0; i < 24; ++i) {
        sandbox.write(QStringLiteral("dir/f%1.ttf").arg(i, 2, 10, QLatin1Char('0')), "x");
        QTest::qWait(gap);
        shownDuringStream = std::max(shownDuringStream, list.count());
    }
    EXPECT_GT(shownDuringStream, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.count() == 25; }, 10000));
}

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
    const QString before = QIcon::themeName();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QIcon::setThemeName(row.theme);
        TDirectoryListBox list;
        ASSERT_TRUE(list.SetDirectory(sandbox.file(QStringLiteral("top"))));
        ASSERT_GT(list.count(), 2);
        for (int i = 0; i < list.count(); ++i) {
            const QIcon icon = list.item(i)->icon();
            EXPECT_FALSE(icon.pixmap(list.iconSize()).isNull()) << list.item(i)->text().toStdString();
        }
    }
    QIcon::setThemeName(before);
}

// File names are bytes: every name, UTF-8 or not, comes back to its exact
// bytes; the user sees each byte that is no UTF-8 as U+FFFD.
TEST(FileNames, EveryNameComesBackToItsBytes)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"ASCII", "Font.ttf", QStringLiteral("Font.ttf")},
        {"UTF-8", "\xc3\xa9t\xc3\xa9.ttf", QStringLiteral("\u00e9t\u00e9.ttf")},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80.ttf", QStringLiteral("\U0001F600.ttf")},
        {"Latin-1", "caf\xe9", QStringLiteral("caf\ufffd")},
        {"lone continuation bytes", "\x80\xbf", QStringLiteral("\ufffd\ufffd")},
        {"cut sequence at the end", "a\xe2\x82", QStringLiteral("a\ufffd\ufffd")},
        {"overlong slash", "\xc0\xaf", QStringLiteral("\ufffd\ufffd")},
        {"encoded surrogate", "\xed\xb2\x80", QStringLiteral("\ufffd\ufffd\ufffd")},
        {"beyond Unicode", "\xf4\x90\x80\x80", QStringLiteral("\ufffd\ufffd\ufffd\ufffd")},
        {"every high byte", [] {
             QByteArray b;
             for (int c = 0x80; c <= 0xFF; ++c)
                 b += char(c);
             return b;
         }(), QString(128, QChar(QChar::ReplacementCharacter))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = DecodeFileName(c.bytes);
        EXPECT_EQ(EncodeFileName(name), c.bytes);
        EXPECT_EQ(DisplayFileName(name), c.shown);
        EXPECT_EQ(QtCanNameFile(name), QString::fromUtf8(c.bytes).toUtf8() == c.bytes);
    }
}

// Folders and files whose names are no UTF-8 are listed, shown with U+FFFD,
// and give their real path.
TEST(FileNames, ListsShowAndKeepNamesThatAreNoUtf8)
{
    TestSandbox sandbox;
    const QByteArray root = QFile::encodeName(sandbox.file(QStringLiteral("dir")));
    ASSERT_EQ(::mkdir(root.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/caf\xe9").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/plain").constData(), 0755), 0);
    for (const QByteArray &name : {QByteArray("f\xfcr.ttf"), QByteArray("a.ttf")}) {
        const int fd = ::open((root + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    TDirectoryListBox dirs;
    TFileListBox files;
    files.SetMask(QStringLiteral("*.TTF"));
    dirs.SetFileList(&files);
    ASSERT_TRUE(dirs.SetDirectory(sandbox.file(QStringLiteral("dir"))));
    QStringList subdirs;
    for (int i = dirs.count() - 2; i < dirs.count(); ++i)
        subdirs << dirs.item(i)->text().trimmed();
    EXPECT_EQ(subdirs, QStringList({QStringLiteral("caf\ufffd"), QStringLiteral("plain")}));
    EXPECT_EQ(Shown(files), QStringList({QStringLiteral("a.ttf"), QStringLiteral("f\ufffdr.ttf")}));
    files.SetItemIndex(1);
    EXPECT_EQ(EncodeFileName(files.FileName()), root + "/f\xfcr.ttf");
    EXPECT_TRUE(IsRegularFile(files.FileName()));

    // Into the folder by its entry.
    QListWidgetItem *cafe = dirs.item(dirs.count() - 2);
    emit dirs.itemActivated(cafe);
    EXPECT_EQ(EncodeFileName(dirs.Directory()), root + "/caf\xe9");
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(dirs.currentItem()->text().trimmed(), QStringLiteral("caf\ufffd"));
}

} // namespace
