/*
 * Tests the two profile functions, which read or write one key of an INI file per call, and
 * TProfileBatch, which holds such writes back until Flush or the end of its scope. Inside a batch,
 * reads already see the pending writes while the bytes on disk stay the same. Most results are
 * compared as raw bytes, since layout and line breaks have to be kept.
 */
#include "childprocess.h"
#include "support/testsupport.h"

#include "platform/system/profile.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Opening without Qt's text flag keeps \r\n as two bytes, which LineBreaksStay depends on. A file
// that cannot be opened reads as empty.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString S = QStringLiteral("sec");

TEST(Profile, FirstWriteCreatesTheFile)
{
    TestSandbox box;
    const QString file = box.file(QStringLiteral("p.ini"));
    ASSERT_TRUE(WritePrivateProfileString(S, QStringLiteral("k"), QStringLiteral("v"), file));
    EXPECT_EQ(ReadBytes(file), QByteArray("[sec]\nk=v\n"));
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("K"), QString(), file), QStringLiteral("v"));
}

TEST(Profile, DefaultIsCutLikeAValue)
{
    TestSandbox box;
    const QString file = box.file(QStringLiteral("p.ini"));
    // No file exists here, so the default is what gets cut: a size of 4 counts the terminating
    // zero, as on Windows, and leaves abc.
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QStringLiteral("abcdef"), file, 4), QStringLiteral("abc"));
}

TEST(Profile, ANonFileReadsAsMissing)
{
    TestSandbox box;
    const QString fifo = box.file(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO that has no writer normally blocks, so this read must give the default
    // without waiting for one.
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QStringLiteral("d"), fifo), QStringLiteral("d"));
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QStringLiteral("d"), box.path()), QStringLiteral("d"));
    EXPECT_FALSE(WritePrivateProfileString(S, QStringLiteral("k"), QStringLiteral("v"), box.path()));
}

// Every line keeps the break it had; a new line breaks as the first line does.
TEST(Profile, LineBreaksStay)
{
    // In the third case a becomes 5 in front of its own \r\n, and the odd \r\r\n after it is
    // untouched. In the fifth the new b=2 ends in \r\n because the [sec] line does, although the
    // line before it ends in \n.
    const struct
    {
        const char *before, *section, *key, *value, *after;
    } cases[] = {
        {"[sec]\r\na=1\r\n", "sec", "b", "2", "[sec]\r\na=1\r\nb=2\r\n"},
        {"[sec]\r\na=1\r\n", "sec", "a", "5", "[sec]\r\na=5\r\n"},
        // Mixed breaks: the lines not written stay byte for byte.
        {"[sec]\na=1\r\n\r\r\nz\n", "sec", "a", "5", "[sec]\na=5\r\n\r\r\nz\n"},
        {"[sec]\na=1\r\nc=3\r\r\n", "sec", "b", "2", "[sec]\na=1\r\nc=3\r\r\nb=2\n"},
        {"[sec]\r\na=1\nc=3\n", "sec", "b", "2", "[sec]\r\na=1\nc=3\nb=2\r\n"},
        {"[sec]\r\na=1\n", "new", "b", "2", "[sec]\r\na=1\n[new]\r\nb=2\r\n"},
        // The last line without a break gets one.
        {"[sec]\na=1", "sec", "b", "2", "[sec]\na=1\nb=2\n"},
    };
    for (const auto &c : cases) {
        TestSandbox box;
        const QString file = box.write(QStringLiteral("p.ini"), c.before);
        EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("a"), QString(), file), QStringLiteral("1")) << c.before;
        ASSERT_TRUE(WritePrivateProfileString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                              QString::fromUtf8(c.value), file));
        EXPECT_EQ(ReadBytes(file), QByteArray(c.after)) << c.before;
    }
}

TEST(Profile, FirstOccurrenceOfASectionOrKeyCounts)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("p.ini"), "[sec]\na=1\na=2\n[SEC]\na=3\nb=4\n");
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("a"), QString(), file), QStringLiteral("1"));
    // The key b exists in the second section alone; since the search stops at the first [sec], it
    // counts as missing.
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("b"), QStringLiteral("none"), file), QStringLiteral("none"));
}

TEST(Profile, BatchReplacesTheFileOnceAtItsEnd)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("p.ini"), "[sec]\nold=1\n");
    {
        TProfileBatch batch(file);
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(WritePrivateProfileString(S, QString::number(i), QStringLiteral("v%1").arg(i), file));
        EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("999"), QString(), file), QStringLiteral("v999"));
        EXPECT_EQ(ReadBytes(file), QByteArray("[sec]\nold=1\n"));
    }
    const QByteArray after = ReadBytes(file);
    EXPECT_TRUE(after.startsWith("[sec]\nold=1\n0=v0\n1=v1\n"));
    EXPECT_TRUE(after.endsWith("999=v999\n"));
    // A temporary file with p.ini in its name would pass the filter too and make the list longer.
    EXPECT_EQ(EntriesOf(box.path()).filter(QStringLiteral("p.ini")), QStringList({QStringLiteral("p.ini")}));
}

TEST(Profile, BatchWriteFailsAtOnceWhenTheDirectoryIsMissing)
{
    TestSandbox box;
    const QString file = box.file(QStringLiteral("missing/p.ini"));
    TProfileBatch batch(file);
    EXPECT_FALSE(WritePrivateProfileString(S, QStringLiteral("k"), QStringLiteral("v"), file));
    // The refused write was not kept as pending, so Flush has nothing to do and succeeds.
    EXPECT_TRUE(batch.Flush());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(Profile, BatchKeepsChangesMadeElsewhereMeanwhile)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("p.ini"), "[sec]\na=1\n");
    TProfileBatch batch(file);
    ASSERT_TRUE(WritePrivateProfileString(S, QStringLiteral("b"), QStringLiteral("2"), file));
    // The file changes between the write and Flush. The batch must apply just its own b=2 to the
    // new text; putting back what stood there earlier would undo a=changed and drop [other].
    box.write(QStringLiteral("p.ini"), "[sec]\na=changed\n[other]\nx=y\n");
    ASSERT_TRUE(batch.Flush());
    EXPECT_EQ(ReadBytes(file), QByteArray("[sec]\na=changed\nb=2\n[other]\nx=y\n"));
}

TEST(Profile, WritesThroughALinkToTheFileItNames)
{
    TestSandbox box;
    const QString real = box.write(QStringLiteral("real.ini"), "[sec]\na=1\n");
    const QString link = box.file(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WritePrivateProfileString(S, QStringLiteral("a"), QStringLiteral("2"), link));
    // Renaming a new file onto the link's path would turn the link into a plain file and leave
    // real.ini at a=1.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(real), QByteArray("[sec]\na=2\n"));
}

TEST(Profile, ExistingFileKeepsItsPermissions)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("p.ini"), "[sec]\na=1\n");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Read back from disk because Qt also reports the rights of the current user, so the value can
    // differ from the two flags set above.
    const auto before = QFile::permissions(file);
    ASSERT_TRUE(WritePrivateProfileString(S, QStringLiteral("a"), QStringLiteral("2"), file));
    EXPECT_EQ(QFile::permissions(file), before);
}

} // namespace
