// The install log: what is written is read back, damaged lines are kept and
// told, and a write that fails or is killed leaves the log as it was.
#include "installs/installlog.h"

#include "support/childprocess.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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

} // namespace
