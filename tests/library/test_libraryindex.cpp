// The library's store and indexer: folders read once, files read again only
// when they change, moved files found by their bytes, unplugged folders kept
// as missing, bad files indexed as broken, and the faults the index must
// survive (a kill, damage, no room, two writers).
#include "library/library.h"
#include "library/libraryindexer.h"
#include "library/librarystore.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends in a slash, so a font's file name is appended as it stands. The tests copy from here or
// read from here and change only the copies.
const char *const DejaVu = "/usr/share/fonts/truetype/dejavu/";

// Gives each test its own font folder, index file and user file. The usual path is addFont to lay
// out files, Open and AddFolder on a TLibrary, update to bring its store in line with the disk,
// then Reload before Faces is looked at. Open fills the face list too, so tests that open an index
// already filled read Faces straight away.
class LibraryIndex : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the paths left unset below are
        // never used. One font stands for the whole set.
        if (!QFileInfo::exists(QString::fromLatin1(DejaVu) + QStringLiteral("DejaVuSans.ttf")))
            GTEST_SKIP() << "the DejaVu fonts are not installed";
        folder = sandbox.file(QStringLiteral("fonts"));
        QDir().mkpath(folder);
        // Index and user data are separate files in separate folders, so a test can spoil or
        // delete the index and still expect the list of folders to hold.
        paths.indexFile = sandbox.file(QStringLiteral("cache/zelvar/library-index.sqlite"));
        paths.userFile = sandbox.file(QStringLiteral("data/zelvar/library.sqlite"));
    }

    // Copies a DejaVu font into the library folder (under another name when given).
    QString addFont(const QString &dejaVuName, const QString &as = QString())
    {
        // The new name may hold subfolders, as in "sub/dir/Bold.ttf"; they are made on the way.
        const QString target = folder + QLatin1Char('/') + (as.isEmpty() ? dejaVuName : as);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so a target that already exists fails here. An ASSERT
        // cannot be used in a function that returns a value, hence EXPECT.
        EXPECT_TRUE(QFile::copy(QString::fromLatin1(DejaVu) + dejaVuName, target)) << target.toStdString();
        return target;
    }

    // Brings the index up to date with the folder only (no installed fonts).
    TIndexOutcome update(TLibraryStore &store, const std::atomic<bool> *cancel = nullptr, int threads = 0)
    {
        // The listener is passed empty, so the indexer has to cope with a progress callback that
        // is not set.
        return UpdateLibraryIndex(store, {}, {}, cancel, threads);
    }

    // Gives one "family/style" entry per face, freshly loaded. Sorting makes the comparison
    // independent of the order of the faces, and equal entries are not folded, so the number of
    // faces is checked as well.
    QStringList families(TLibrary &library)
    {
        library.Reload();
        QStringList out;
        for (const TFaceRecord &f : library.Faces())
            out.append(f.family + QLatin1Char('/') + f.style);
        out.sort();
        return out;
    }

    // Outlives every library and store of a test, since those are locals of the test body.
    TestSandbox sandbox;
    QString folder;
    // A test that wants the index elsewhere must change this before it builds its TLibrary.
    TLibraryPaths paths;
};

TEST_F(LibraryIndex, ReadsOnlyWhatChanged)
{
    addFont(QStringLiteral("DejaVuSans.ttf"));
    const QString bold = addFont(QStringLiteral("DejaVuSans-Bold.ttf"), QStringLiteral("sub/dir/Bold.ttf"));
    addFont(QStringLiteral("DejaVuSerif.ttf"), QStringLiteral("Serif.OTF.ttf"));
    TLibrary library(paths);
    // Open returns notices about trouble with the files; an empty list means there was none.
    ASSERT_TRUE(library.Open().isEmpty());
    // AddFolder returns an error text, empty on success. A null and an empty QString compare
    // equal, so either passes.
    ASSERT_EQ(library.AddFolder(folder), QString());
    TIndexOutcome first = update(library.Store());
    EXPECT_EQ(first.read, 3);
    EXPECT_EQ(families(library),
              (QStringList{QStringLiteral("DejaVu Sans/Bold"), QStringLiteral("DejaVu Sans/Book"),
                           QStringLiteral("DejaVu Serif/Book")}));
    for (const TFaceRecord &f : library.Faces()) {
        EXPECT_TRUE(f.inFolder);
        EXPECT_FALSE(f.installed || f.missing || f.broken || f.duplicate) << f.path.toStdString();
        EXPECT_EQ(f.hash.size(), 16);
    }

    // Nothing changed: nothing is read.
    EXPECT_EQ(update(library.Store()).read, 0);

    // A file written anew (another size and time) is read again.
    QFile::remove(bold);
    // The old file has to be removed first, as the copy would not replace it. The name stays
    // Bold.ttf while the font is now the oblique one, so the families below show that names come
    // from the font's contents and not from its file name.
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(DejaVu) + QStringLiteral("DejaVuSans-Oblique.ttf"), bold));
    const TIndexOutcome changed = update(library.Store());
    // One read, not three: the two untouched files must not be opened again for the sake of the
    // changed one.
    EXPECT_EQ(changed.read, 1);
    EXPECT_EQ(families(library),
              (QStringList{QStringLiteral("DejaVu Sans/Book"), QStringLiteral("DejaVu Sans/Oblique"),
                           QStringLiteral("DejaVu Serif/Book")}));
}

TEST_F(LibraryIndex, MovedFileIsFoundAgainByItsBytes)
{
    const QString sans = addFont(QStringLiteral("DejaVuSans.ttf"));
    TLibrary library(paths);
    library.Open();
    library.AddFolder(folder);
    update(library.Store());
    library.Reload();
    ASSERT_EQ(library.Faces().size(), 1);
    // A copy, because the list is loaded again before the comparison.
    const TFaceRecord before = library.Faces().first();

    QDir().mkpath(folder + QStringLiteral("/moved"));
    const QString moved = folder + QStringLiteral("/moved/Sans.ttf");
    ASSERT_TRUE(QFile::rename(sans, moved));
    const TIndexOutcome outcome = update(library.Store());
    // A move must not be counted as a removal plus a new file, since that would give the face new
    // ids and lose its added time.
    EXPECT_EQ(outcome.moved, 1);
    EXPECT_EQ(outcome.removed, 0);
    library.Reload();
    ASSERT_EQ(library.Faces().size(), 1);
    const TFaceRecord &after = library.Faces().first();
    EXPECT_EQ(after.path, moved);
    // The same file and face of the index: what refers to it keeps holding.
    EXPECT_EQ(after.fileId, before.fileId);
    EXPECT_EQ(after.faceId, before.faceId);
    EXPECT_EQ(after.added, before.added);

    // Removed: gone from the index.
    QFile::remove(moved);
    // With no other file of the same bytes to be found, and its library folder still there, the
    // file counts as removed and not as missing.
    EXPECT_EQ(update(library.Store()).removed, 1);
    library.Reload();
    EXPECT_TRUE(library.Faces().isEmpty());
}

TEST_F(LibraryIndex, FolderThatGoesAwayLeavesItsFacesMissingUntilItComesBack)
{
    addFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("disk/Sans.ttf"));
    addFont(QStringLiteral("DejaVuSerif.ttf"), QStringLiteral("disk/deep/Serif.ttf"));
    // The library folder is the subfolder itself, so renaming it takes away the root of the walk.
    // That is what tells an unplugged disk from files deleted inside a folder that is still
    // present.
    const QString disk = folder + QStringLiteral("/disk");
    TLibrary library(paths);
    library.Open();
    library.AddFolder(disk);
    update(library.Store());
    library.Reload();
    ASSERT_EQ(library.Faces().size(), 2);

    // Unplugged: the folder is not there.
    const QString away = folder + QStringLiteral("/away");
    ASSERT_TRUE(QDir().rename(disk, away));
    const TIndexOutcome gone = update(library.Store());
    // Both files count, also the one in the deeper subfolder, and neither may be removed.
    EXPECT_EQ(gone.missing, 2);
    EXPECT_EQ(gone.removed, 0);
    library.Reload();
    ASSERT_EQ(library.Faces().size(), 2);
    for (const TFaceRecord &f : library.Faces())
        EXPECT_TRUE(f.missing);

    // Plugged in again: the same faces, no longer missing, not read again.
    ASSERT_TRUE(QDir().rename(away, disk));
    // Renaming the folder leaves the size and time of the files inside as they were, so the index
    // can take them up without reading.
    EXPECT_EQ(update(library.Store()).read, 0);
    library.Reload();
    ASSERT_EQ(library.Faces().size(), 2);
    for (const TFaceRecord &f : library.Faces())
        EXPECT_FALSE(f.missing);
}

TEST_F(LibraryIndex, SameBytesInTwoPlacesAreDuplicates)
{
    addFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("a/Sans.ttf"));
    addFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("b/Sans copy.ttf"));
    addFont(QStringLiteral("DejaVuSerif.ttf"));
    TLibrary library(paths);
    library.Open();
    library.AddFolder(folder);
    update(library.Store());
    library.Reload();
    int duplicates = 0;
    for (const TFaceRecord &f : library.Faces())
        duplicates += f.duplicate ? 1 : 0;
    // Both copies are marked, not just the second one found, although folder and file name differ.
    // The serif font, the third face, stays unmarked.
    EXPECT_EQ(duplicates, 2);
}

TEST_F(LibraryIndex, BadFilesAreBrokenWithAReasonOrPassedOver)
{
    addFont(QStringLiteral("DejaVuSans.ttf"));
    sandbox.write(QStringLiteral("fonts/empty.ttf"), QByteArray());
    sandbox.write(QStringLiteral("fonts/text.ttf"), "This is no font at all, only text.\n");
    QByteArray sans = ReadTestFile(QString::fromLatin1(DejaVu) + QStringLiteral("DejaVuSans.ttf"));
    // Keeps a valid start with its table directory, but most of the data that the directory points
    // to is cut off.
    sandbox.write(QStringLiteral("fonts/truncated.ttf"), sans.left(sans.size() / 3));
    // Twelve bytes are just the fixed header of an OpenType file: it announces tables, but no
    // directory follows.
    sandbox.write(QStringLiteral("fonts/header-only.otf"), sans.left(12));
    // Passed over: a FIFO (never opened, so nothing waits), a link loop, a
    // link to a folder above (walked once), a dangling link.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.ttf")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("loop.ttf", QFile::encodeName(folder + QStringLiteral("/loop.ttf")).constData()), 0);
    // Leads to the sandbox, which holds the font folder again, so a walk that did not remember
    // folders would go round and round.
    ASSERT_EQ(::symlink("..", QFile::encodeName(folder + QStringLiteral("/up")).constData()), 0);
    ASSERT_EQ(::symlink(".", QFile::encodeName(folder + QStringLiteral("/self")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere.ttf", QFile::encodeName(folder + QStringLiteral("/dangling.ttf")).constData()), 0);
    // A device that never reaches its end: reading it as a font would not stop. Only the kind of
    // file gives it away, as the name looks like a font's.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(folder + QStringLiteral("/zero.ttf")).constData()), 0);
    // A name that is no UTF-8.
    const QByteArray latin1 = QFile::encodeName(folder) + "/caf\xe9.ttf";
    // Made under a plain name, then renamed by the system call with raw bytes, so that the lone
    // byte 0xE9 reaches the disk unchanged.
    ASSERT_TRUE(QFile::copy(QString::fromLatin1(DejaVu) + QStringLiteral("DejaVuSerif.ttf"),
                            QString::fromLatin1("%1/cafe-tmp.ttf").arg(folder)));
    ASSERT_EQ(::rename(QFile::encodeName(folder + QStringLiteral("/cafe-tmp.ttf")).constData(), latin1.constData()), 0);

    TLibrary library(paths);
    library.Open();
    library.AddFolder(folder);
    update(library.Store());
    library.Reload();

    QHash<QString, QString> problems; // file name -> problem
    for (const TFaceRecord &f : library.Faces())
        problems.insert(QFileInfo(f.path).fileName(), f.problem);
    // The default "absent" tells a file that is not listed from one listed without a problem,
    // which gives an empty text.
    EXPECT_EQ(problems.value(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("absent")), QString());
    // The undecodable byte is expected as a lone surrogate, 0xDC00 + 0xE9 = 0xDCE9. This keeps the
    // byte recoverable, where a replacement character would lose it and the file could not be
    // opened by its path.
    const QString cafe = QString::fromUtf8("caf") + QChar(0xDCE9) + QStringLiteral(".ttf");
    ASSERT_TRUE(problems.contains(cafe)) << "the file whose name is no UTF-8";
    EXPECT_EQ(problems.value(cafe), QString());
    for (const char *bad : {"empty.ttf", "text.ttf", "truncated.ttf", "header-only.otf"}) {
        const QString name = QString::fromLatin1(bad);
        // Checked before the reason, because value() on a name that is not there would also give
        // an empty text.
        ASSERT_TRUE(problems.contains(name)) << bad;
        EXPECT_FALSE(problems.value(name).isEmpty()) << bad;
    }
    for (const char *passed : {"pipe.ttf", "loop.ttf", "dangling.ttf", "zero.ttf"})
        EXPECT_FALSE(problems.contains(QString::fromLatin1(passed))) << passed;
    // The folder reached again through links is not walked twice.
    int sans2 = 0;
    // A second walk through "up" or "self" would list DejaVuSans.ttf again under another path and
    // push the count above one.
    for (const TFaceRecord &f : library.Faces())
        sans2 += f.family == QStringLiteral("DejaVu Sans") ? 1 : 0;
    EXPECT_EQ(sans2, 1);
    // Qt's clean-up cannot name it.
    ::unlink(latin1.constData());
}

TEST_F(LibraryIndex, FolderOfAHundredThousandFiles)
{
    // Files that are no fonts by their names are passed over without being
    // opened; the fonts among them are found.
    const QByteArray big = QFile::encodeName(folder + QStringLiteral("/big"));
    ASSERT_EQ(::mkdir(big.constData(), 0700), 0);
    for (int i = 0; i < 100000; ++i) {
        const QByteArray name = big + "/f" + QByteArray::number(i) + ".txt";
        // Creates an empty file; the descriptor is closed in the same round, or the process would
        // run out of them long before the end.
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    addFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("big/Sans.ttf"));
    TLibrary library(paths);
    library.Open();
    library.AddFolder(folder);
    EXPECT_EQ(update(library.Store()).read, 1);
    EXPECT_EQ(update(library.Store()).read, 0);
}

TEST_F(LibraryIndex, CancelledUpdateIsTakenUpWhereItStopped)
{
    for (int i = 0; i < 40; ++i)
        addFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("copy%1.ttf").arg(i));
    TLibrary library(paths);
    library.Open();
    library.AddFolder(folder);
    std::atomic<bool> cancel{false};
    int seen = 0;
    TIndexListener listener;
    // The total is known before the first file is reported and stays at 40. The tenth report
    // raises the flag from within the run.
    listener.progress = [&](const TIndexProgress &p) {
        EXPECT_EQ(p.total, 40);
        if (++seen == 10)
            cancel = true;
    };
    // One thread, so that few files are under way when the flag goes up; many threads could have
    // finished all 40 by then.
    const TIndexOutcome first = UpdateLibraryIndex(library.Store(), {}, listener, &cancel, 1);
    EXPECT_TRUE(first.cancelled);
    EXPECT_GE(first.read, 10);
    EXPECT_LT(first.read, 40);
    library.Reload();
    // What was read before the stop is stored, not thrown away.
    EXPECT_EQ(library.Faces().size(), first.read);

    const TIndexOutcome rest = update(library.Store());
    EXPECT_FALSE(rest.cancelled);
    // Nothing is read twice and nothing left out: if the first run read 11, the second reads 29.
    // The copies have equal bytes, yet each counts as a file of its own.
    EXPECT_EQ(first.read + rest.read, 40);
    library.Reload();
    EXPECT_EQ(library.Faces().size(), 40);
}

TEST_F(LibraryIndex, KillDuringIndexingLeavesAnIndexTheNextRunCompletes)
{
    for (int i = 0; i < 300; ++i)
        addFont(QString::fromLatin1(i % 2 ? "DejaVuSans.ttf" : "DejaVuSerif-Bold.ttf"), QStringLiteral("k%1.ttf").arg(i));
    {
        // Closed again before the child starts, since an open SQLite connection must not be
        // carried into a forked process.
        TLibrary library(paths);
        library.Open();
        library.AddFolder(folder);
    }
    const pid_t child = Spawn([&] {
        TLibraryStore store(paths);
        store.Open();
        // A single thread stretches the run, leaving time for the kill to land in the middle.
        UpdateLibraryIndex(store, {}, {}, nullptr, 1);
        return 0;
    });
    // Killed once some files are stored.
    TLibraryStore watcher(paths);
    watcher.Open();
    // Waits for 20 stored files, but gives up after 2000 rounds of 5 ms, about ten seconds, so a
    // child that stores nothing cannot hang the test.
    for (int i = 0; i < 2000 && watcher.Files().size() < 20; ++i)
        QThread::msleep(5);
    ::kill(child, SIGKILL);
    // The child must be gone before the index is opened again, or it might still be writing.
    WaitFor(child);

    TLibrary library(paths);
    EXPECT_TRUE(library.Open().isEmpty());
    const qsizetype stored = library.Faces().size();
    const TIndexOutcome rest = update(library.Store());
    // Holds wherever the kill fell, as each file has one face: with 20 stored, 280 are left to
    // read. A file stored only in part would upset the sum.
    EXPECT_EQ(stored + rest.read, 300);
    library.Reload();
    EXPECT_EQ(library.Faces().size(), 300);
}

TEST_F(LibraryIndex, DamagedIndexIsSetAsideAndMadeAnew)
{
    addFont(QStringLiteral("DejaVuSans.ttf"));
    {
        TLibrary library(paths);
        library.Open();
        library.AddFolder(folder);
        update(library.Store());
    }
    // Garbage over the index, the folders (user data) untouched.
    QFile index(paths.indexFile);
    // ReadWrite does not cut the file short, so the garbage replaces its first 8192 bytes,
    // SQLite's header among them, and whatever follows stays.
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    index.write(QByteArray(8192, '\x5a'));
    index.close();
    // A write-ahead log left behind could bring good pages back over the garbage.
    QFile::remove(paths.indexFile + QStringLiteral("-wal"));

    TLibrary library(paths);
    const QStringList notices = library.Open();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("damaged"))) << notices.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(paths.indexFile + QStringLiteral(".damaged")));
    // Comes from the user file, which is why the new index can be filled again without adding the
    // folder anew.
    EXPECT_EQ(library.Folders(), QStringList{folder});
    update(library.Store());
    library.Reload();
    EXPECT_EQ(library.Faces().size(), 1);
}

TEST_F(LibraryIndex, IndexThatCannotBeWrittenIsKeptInMemory)
{
    addFont(QStringLiteral("DejaVuSans.ttf"));
    // The cache folder is a file: nothing can be made there.
    sandbox.write(QStringLiteral("blocked"), "a file where the cache folder should be");
    // A path below a plain file cannot be made even by root, whom a read-only folder would not
    // stop.
    paths.indexFile = sandbox.file(QStringLiteral("blocked/zelvar/library-index.sqlite"));
    TLibrary library(paths);
    const QStringList notices = library.Open();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("memory"))) << notices.first().toStdString();
    EXPECT_TRUE(library.Store().InMemory());
    // The user file still has its usual place, so folders can be added as before.
    EXPECT_EQ(library.AddFolder(folder), QString());
    update(library.Store());
    library.Reload();
    EXPECT_EQ(library.Faces().size(), 1);
}

TEST_F(LibraryIndex, FullDiskWhileIndexingKeepsTheLibraryUsable)
{
    for (int i = 0; i < 30; ++i)
        addFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("f%1.ttf").arg(i));
    {
        // The folder is stored before the limit applies, so only the index has to struggle for
        // room.
        TLibrary library(paths);
        library.Open();
        library.AddFolder(folder);
    }
    // In a child whose files may not grow past 40 KiB: the index soon cannot
    // grow, and the indexer goes on in memory.
    const int status = RunInChild([&] {
        // Holds for the child process alone and for each file by itself, so the parent and the
        // other tests can go on writing.
        LimitFileSize(40 * 1024);
        TLibrary library(paths);
        library.Open();
        const TIndexOutcome outcome = UpdateLibraryIndex(library.Store(), {}, {}, nullptr, 1);
        library.Reload();
        // Test failures noted in the child would not reach the parent, so each check has its own
        // exit code, and the status below tells which one failed.
        if (library.Faces().size() != 30)
            return 1;
        if (!library.Store().InMemory())
            return 2;
        if (outcome.notices.isEmpty() || !outcome.notices.first().contains(QStringLiteral("memory")))
            return 3;
        return 0;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(LibraryIndex, TwoWritersAtOnceLoseNothing)
{
    for (int i = 0; i < 60; ++i)
        addFont(QStringLiteral("DejaVuSans.ttf"), QStringLiteral("a/f%1.ttf").arg(i));
    for (int i = 0; i < 60; ++i)
        addFont(QStringLiteral("DejaVuSerif.ttf"), QStringLiteral("b/f%1.ttf").arg(i));
    {
        TLibrary library(paths);
        library.Open();
        library.AddFolder(folder + QStringLiteral("/a"));
        library.AddFolder(folder + QStringLiteral("/b"));
    }
    auto writer = [&] {
        // An exception must not leave the child's function; a store error, such as a lock not
        // obtained, becomes exit code 1.
        try {
            TLibraryStore store(paths);
            store.Open();
            UpdateLibraryIndex(store, {}, {}, nullptr, 1);
            return 0;
        } catch (const TStoreError &) {
            return 1;
        }
    };
    // Both are started before either is waited for, so they index the same two folders at the same
    // time.
    const pid_t one = Spawn(writer), two = Spawn(writer);
    EXPECT_EQ(WaitFor(one), 0);
    EXPECT_EQ(WaitFor(two), 0);
    TLibrary library(paths);
    library.Open();
    EXPECT_EQ(library.Faces().size(), 120);
    // The count alone could hide one file stored twice and another lost; 120 distinct paths rule
    // that out.
    QSet<QString> unique;
    for (const TFaceRecord &f : library.Faces())
        unique.insert(f.path);
    EXPECT_EQ(unique.size(), 120);
}

TEST_F(LibraryIndex, FoldersAreUserDataKeptApartFromTheIndex)
{
    {
        TLibrary library(paths);
        library.Open();
        EXPECT_EQ(library.AddFolder(folder), QString());
        // A folder that does not exist is refused with a text and must not turn up in the list
        // below.
        EXPECT_FALSE(library.AddFolder(sandbox.file(QStringLiteral("no-such-folder"))).isEmpty());
    }
    // The index deleted: the folders stay.
    QFile::remove(paths.indexFile);
    TLibrary library(paths);
    library.Open();
    EXPECT_EQ(library.Folders(), QStringList{folder});
    EXPECT_EQ(library.RemoveFolder(folder), QString());
    EXPECT_TRUE(library.Folders().isEmpty());
    // Removing a folder that is no longer in the list is reported as an error, not passed over in
    // silence.
    EXPECT_FALSE(library.RemoveFolder(folder).isEmpty());
}

} // namespace
