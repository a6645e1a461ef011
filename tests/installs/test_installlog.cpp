// The install log: what is written is read back, damaged lines are kept and
// told, and a write that fails or is killed leaves the log as it was.
#include "installs/installlog.h"

#include "platform/system/filenames.h"
#include "support/childprocess.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TInstallLogEntry entry(const TestSandbox &sandbox, const QString &name, const QByteArray &bytes, int minute)
{
    TInstallLogEntry e;
    e.source = sandbox.file("src/" + name);
    e.target = sandbox.write("data/fonts/" + name, bytes);
    e.time = QDateTime(QDate(2026, 1, 2), QTime(3, minute), Qt::UTC);
    e.sha256 = FileSha256(e.target);
    e.family = QStringLiteral("Family\t%1 %").arg(name);
    e.style = QStringLiteral("Bold\nItalic");
    return e;
}

TEST(InstallLog, WhatIsWrittenIsReadBack)
{
    TestSandbox sandbox;
    EXPECT_EQ(TInstallLog::DefaultPath(), sandbox.file("data/zelvar/installed.log"));
    TInstallLog log;
    // A missing log is an empty one, nothing to tell.
    EXPECT_TRUE(log.Read());
    EXPECT_TRUE(log.Entries().isEmpty());
    EXPECT_TRUE(log.Problems().isEmpty());

    const TInstallLogEntry a = entry(sandbox, "a b.ttf", "first", 1), b = entry(sandbox, "c.ttf", "second", 2);
    EXPECT_EQ(a.sha256.size(), 64);
    ASSERT_TRUE(log.Append(a));
    ASSERT_TRUE(log.Append(b));
    TInstallLog again;
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.Entries(), (QList<TInstallLogEntry>{a, b}));
    EXPECT_TRUE(again.Problems().isEmpty());
    EXPECT_NE(again.StillInstalled(a.target), nullptr);

    // A file changed since is no longer the one Zelvar installed; nor is a
    // file never logged.
    sandbox.write("data/fonts/a b.ttf", "changed");
    EXPECT_EQ(again.StillInstalled(a.target), nullptr);
    EXPECT_EQ(again.StillInstalled(sandbox.file("data/fonts/other.ttf")), nullptr);

    ASSERT_TRUE(again.RemoveTargets({a.target}));
    TInstallLog third;
    third.Read();
    EXPECT_EQ(third.Entries(), QList<TInstallLogEntry>{b});
}

TEST(InstallLog, DamagedLinesAreToldAndKept)
{
    TestSandbox sandbox;
    const TInstallLogEntry a = entry(sandbox, "a.ttf", "first", 1);
    TInstallLog log;
    ASSERT_TRUE(log.Append(a));
    QFile f(log.Path());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("garbage line\n\x01\x02\x03\n");
    f.close();

    TInstallLog read;
    EXPECT_TRUE(read.Read());
    EXPECT_EQ(read.Entries(), QList<TInstallLogEntry>{a});
    ASSERT_EQ(read.Problems().size(), 2);
    EXPECT_TRUE(read.Problems().at(0).startsWith("Line 3 of the install log")) << read.Problems().at(0).toStdString();

    // A new entry keeps the damaged lines.
    const TInstallLogEntry b = entry(sandbox, "b.ttf", "second", 2);
    ASSERT_TRUE(read.Append(b));
    const QByteArray text = ReadTestFile(log.Path());
    EXPECT_TRUE(text.contains("garbage line\n"));
    TInstallLog after;
    after.Read();
    EXPECT_EQ(after.Entries(), (QList<TInstallLogEntry>{a, b}));
    EXPECT_EQ(after.Problems().size(), 2);

    // A log that cannot be read at all is told, and never written over.
    TestSandbox other;
    QDir().mkpath(TInstallLog::DefaultPath()); // a folder where the file should be
    TInstallLog unreadable;
    EXPECT_FALSE(unreadable.Read());
    EXPECT_EQ(unreadable.Problems().size(), 1);
    QString why;
    EXPECT_FALSE(unreadable.Append(a, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(InstallLog, AFolderThatTakesNothingLeavesTheLogAsItWas)
{
    TestSandbox sandbox;
    const TInstallLogEntry a = entry(sandbox, "a.ttf", "first", 1);
    TInstallLog log;
    ASSERT_TRUE(log.Append(a));
    const QByteArray before = ReadTestFile(log.Path());

    // A full disk: the new log cannot be written whole.
    const int full = RunInChild([&] {
        LimitFileSize(before.size() + 10);
        TInstallLog child;
        return child.Append(entry(sandbox, "b.ttf", "second", 2)) ? 1 : 0;
    });
    EXPECT_EQ(full, 0);
    EXPECT_EQ(ReadTestFile(log.Path()), before);
    EXPECT_EQ(EntriesOf(sandbox.file("data/zelvar")), QStringList{"installed.log"});

    // No folder can be made for it (a file holds its name).
    TestSandbox other;
    other.write("data/zelvar", "a file");
    TInstallLog nowhere;
    QString why;
    EXPECT_FALSE(nowhere.Append(entry(other, "c.ttf", "third", 3), &why));
    EXPECT_FALSE(why.isEmpty());
}

// A writer killed at any moment leaves a whole log: every line readable and
// every entry written before it there.
TEST(InstallLog, SurvivesAKilledWrite)
{
    TestSandbox sandbox;
    TInstallLog log;
    const TInstallLogEntry first = entry(sandbox, "a.ttf", "first", 1);
    ASSERT_TRUE(log.Append(first));
    for (int round = 0; round < 3; ++round) {
        const pid_t child = Spawn([&] {
            for (int i = 0;; ++i) {
                TInstallLog writer;
                TInstallLogEntry e = first;
                e.time = e.time.addSecs(i);
                if (!writer.Append(e))
                    return 1;
            }
        });
        ASSERT_GT(child, 0);
        QThread::msleep(30 + 20 * round);
        ::kill(child, SIGKILL);
        WaitFor(child);
        TInstallLog read;
        ASSERT_TRUE(read.Read());
        EXPECT_TRUE(read.Problems().isEmpty()) << read.Problems().join('\n').toStdString();
        ASSERT_FALSE(read.Entries().isEmpty());
        EXPECT_EQ(read.Entries().first(), first);
    }
}

// Another Zelvar in the middle of writing the log (it holds the turn and
// then writes what it read before plus its own install): this one waits for
// its turn and merges, so neither install is lost.
TEST(InstallLog, AnotherZelvarsWriteIsWaitedForAndMerged)
{
    TestSandbox sandbox;
    const TInstallLogEntry a = entry(sandbox, "a.ttf", "first", 1), b = entry(sandbox, "b.ttf", "second", 2),
                           c = entry(sandbox, "c.ttf", "third", 3);
    TInstallLog log;
    ASSERT_TRUE(log.Append(a));
    // What the other Zelvar writes: the log it read, with its install b.
    TInstallLog others(sandbox.file("others.log"));
    ASSERT_TRUE(others.Append(a));
    ASSERT_TRUE(others.Append(b));
    const QByteArray othersBytes = ReadTestFile(others.Path());

    TLockHolder other(log.Path());
    ASSERT_TRUE(other.Take());
    bool released = false, asked = false;
    const auto before = TInstallLog::SetWaitHook([&](const QString &, TProfileWait state) {
        if (state == TProfileWait::Waiting && !released) {
            asked = true;
            released = other.Release(othersBytes);
        }
        return true;
    });
    QString why;
    EXPECT_TRUE(log.Append(c, &why)) << why.toStdString();
    TInstallLog::SetWaitHook(before);
    EXPECT_TRUE(asked) << "the write did not wait for the other's turn";
    if (!released)
        other.Release(othersBytes);

    TInstallLog read;
    ASSERT_TRUE(read.Read());
    EXPECT_EQ(read.Entries(), (QList<TInstallLogEntry>{a, b, c}));
}

// A log whose file name is no UTF-8 keeps its bytes: its hash is taken and
// its line read back as written; a log of the names' UTF-8 form, as earlier
// versions wrote it, reads as before.
TEST(InstallLog, NamesAreKeptByteForByte)
{
    TestSandbox sandbox;
    TInstallLogEntry e;
    const QByteArray folder = QFile::encodeName(sandbox.file("data/fonts/"));
    QDir().mkpath(sandbox.file("data/fonts"));
    e.target = DecodeFileName(folder + "caf\xe9.ttf");
    e.source = DecodeFileName(QFile::encodeName(sandbox.file("src/")) + "\xff\xfe n%.ttf");
    {
        const int fd = ::open((folder + "caf\xe9.ttf").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "font bytes", 10), 10);
        ::close(fd);
    }
    e.time = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    e.sha256 = FileSha256(e.target);
    EXPECT_EQ(e.sha256, QCryptographicHash::hash("font bytes", QCryptographicHash::Sha256).toHex());
    e.family = QStringLiteral("Caf\u00e9");
    TInstallLog log;
    ASSERT_TRUE(log.Append(e));
    TInstallLog read;
    ASSERT_TRUE(read.Read());
    EXPECT_TRUE(read.Problems().isEmpty()) << read.Problems().join('\n').toStdString();
    ASSERT_EQ(read.Entries(), QList<TInstallLogEntry>{e});
    EXPECT_EQ(EncodeFileName(read.Entries().at(0).target), folder + "caf\xe9.ttf");
    EXPECT_NE(read.StillInstalled(e.target), nullptr);

    // The line an earlier version wrote for a UTF-8 name.
    const QByteArray hash(64, 'a');
    sandbox.write("data/zelvar/installed.log", "Zelvar install log 1\n2026-01-02T03:04:00Z\t" + hash
                                                   + "\t/fonts/caf%C3%A9%09x.ttf\t/src/caf%C3%A9.ttf\tCaf%C3%A9\tBold\n");
    ASSERT_TRUE(read.Read());
    ASSERT_EQ(read.Entries().size(), 1);
    EXPECT_EQ(read.Entries().at(0).target, QStringLiteral("/fonts/caf\u00e9\tx.ttf"));
    EXPECT_EQ(read.Entries().at(0).source, QStringLiteral("/src/caf\u00e9.ttf"));
    EXPECT_EQ(read.Entries().at(0).family, QStringLiteral("Caf\u00e9"));
    // The sandbox's own removal goes by Qt's names, which cannot name it.
    ::unlink((folder + "caf\xe9.ttf").constData());
}

// A log that is no regular file, or larger than any log Zelvar writes, is
// neither waited on nor read whole: told, and never written over. Each case
// runs in a child with a memory limit and an alarm, so that a fault ends the
// child instead of the test run.
TEST(InstallLog, ALogThatIsNoPlainFileIsNotRead)
{
    struct Case
    {
        const char *name;
        std::function<bool(const QString &log)> make;
        const char *problem;
    };
    const QList<Case> cases = {
        {"FIFO", [](const QString &log) { return ::mkfifo(QFile::encodeName(log).constData(), 0600) == 0; },
         "is no regular file"},
        {"link to /dev/zero",
         [](const QString &log) { return QFile::link(QStringLiteral("/dev/zero"), log); }, "is no regular file"},
        {"sparse file of 64 MB",
         [](const QString &log) {
             QFile f(log);
             return f.open(QIODevice::WriteOnly) && f.write("Zelvar install log 1\n") > 0 && f.resize(qint64(64) << 20);
         },
         "is larger than"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSandbox sandbox;
        const QString path = TInstallLog::DefaultPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(c.make(path));
        struct stat before;
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        const TInstallLogEntry e = entry(sandbox, "a.ttf", "first", 1);
        const int result = RunInChild([&] {
            ::alarm(30);
#if !defined(__SANITIZE_ADDRESS__)
            // A read without a cap runs out of this; AddressSanitizer
            // reserves far more address space for itself, so under it the
            // result alone tells.
            const rlimit memory{rlim_t(512) << 20, rlim_t(512) << 20};
            ::setrlimit(RLIMIT_AS, &memory);
#endif
            TInstallLog log;
            if (log.Read() || log.Problems().size() != 1 || !log.Problems().at(0).contains(QLatin1String(c.problem)))
                return 1;
            QString why;
            if (log.Append(e, &why) || !why.contains(QLatin1String(c.problem)))
                return 2;
            return 0;
        });
        EXPECT_EQ(result, 0);
        // Left as it was.
        struct stat after;
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

} // namespace
