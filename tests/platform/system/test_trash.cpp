// The home trash: a file moved there keeps its bytes, and an info file says
// where it came from and when, as file managers read it to restore it.
#include "platform/system/trash.h"

#include "support/childprocess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Trash, MovesFilesWithTheirInfoAndNumbersTakenNames)
{
    TestSandbox sandbox;
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString trash = sandbox.file("data/Trash");
    ASSERT_EQ(HomeTrashDir(), trash);
    // Two files of one name, from two folders, and one with a space and a
    // character that is percent-encoded in the info file.
    const struct { const char *rel, *content, *trashedName, *infoPath; } rows[] = {
        {"one/a.ttf", "first", "a.ttf", "/one/a.ttf"},
        {"two/a.ttf", "second", "a.2.ttf", "/two/a.ttf"},
        {"two/b c%.otf", "third", "b c%.otf", "/two/b%20c%25.otf"},
        {"two/noext", "fourth", "noext", "/two/noext"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.rel);
        const QString path = sandbox.write(QString::fromUtf8(r.rel), r.content);
        QString trashed, error;
        ASSERT_TRUE(MoveToTrash(path, &trashed, &error, when)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(trashed, trash + "/files/" + QString::fromUtf8(r.trashedName));
        EXPECT_EQ(readAll(trashed), r.content);
        const QByteArray info = readAll(trash + "/info/" + QString::fromUtf8(r.trashedName) + ".trashinfo");
        const QByteArray expected = "[Trash Info]\nPath=" + QFile::encodeName(sandbox.path()) + r.infoPath
                                    + "\nDeletionDate=2026-03-04T05:06:07\n";
        EXPECT_EQ(info, expected);
    }
}

TEST(Trash, AFailedMoveLeavesTheFileAndNoInfo)
{
    TestSandbox sandbox;
    QString error;
    EXPECT_FALSE(MoveToTrash(sandbox.file("missing.ttf"), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());

    // A file in a folder the user may not change cannot leave it.
    const QString path = sandbox.write("locked/a.ttf", "kept");
    QDir().mkpath(sandbox.file("data/Trash/info"));
    if (!ReadOnlyDirWorks(sandbox.file("locked")))
        GTEST_SKIP() << "permissions cannot be made to bind here";
    const int moved = RunInChild([&] {
        if (!ObeyFilePermissions())
            return ChildCannotSetUp;
        return MoveToTrash(path) ? 1 : 0;
    });
    ::chmod(QFile::encodeName(sandbox.file("locked")).constData(), 0755);
    if (moved == ChildCannotSetUp)
        GTEST_SKIP() << "permissions cannot be made to bind here";
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(readAll(path), "kept");
    EXPECT_TRUE(QDir(sandbox.file("data/Trash/info")).entryList(QDir::Files).isEmpty());
}

} // namespace
