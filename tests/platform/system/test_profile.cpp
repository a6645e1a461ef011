#include "support/childprocess.h"
#include "support/testsupport.h"

#include "platform/system/profile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QStringLiteral("abcdef"), file, 4), QStringLiteral("abc"));
}

TEST(Profile, ANonFileReadsAsMissing)
{
    TestSandbox box;
    const QString fifo = box.file(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QStringLiteral("d"), fifo), QStringLiteral("d"));
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QStringLiteral("d"), box.path()), QStringLiteral("d"));
    EXPECT_FALSE(WritePrivateProfileString(S, QStringLiteral("k"), QStringLiteral("v"), box.path()));
}

// Every line keeps the break it had; a new line breaks as the first line does.
TEST(Profile, LineBreaksStay)
{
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
    EXPECT_EQ(EntriesOf(box.path()).filter(QStringLiteral("p.ini")), QStringList({QStringLiteral("p.ini")}));
}

TEST(Profile, BatchWriteFailsAtOnceWhenTheDirectoryIsMissing)
{
    TestSandbox box;
    const QString file = box.file(QStringLiteral("missing/p.ini"));
    TProfileBatch batch(file);
    EXPECT_FALSE(WritePrivateProfileString(S, QStringLiteral("k"), QStringLiteral("v"), file));
    EXPECT_TRUE(batch.Flush());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(Profile, BatchKeepsChangesMadeElsewhereMeanwhile)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("p.ini"), "[sec]\na=1\n");
    TProfileBatch batch(file);
    ASSERT_TRUE(WritePrivateProfileString(S, QStringLiteral("b"), QStringLiteral("2"), file));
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
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(real), QByteArray("[sec]\na=2\n"));
}

TEST(Profile, ExistingFileKeepsItsPermissions)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("p.ini"), "[sec]\na=1\n");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto before = QFile::permissions(file);
    ASSERT_TRUE(WritePrivateProfileString(S, QStringLiteral("a"), QStringLiteral("2"), file));
    EXPECT_EQ(QFile::permissions(file), before);
}

} // namespace

// ---- files the writer must not destroy ------------------------------------------------

namespace {

// A settings file that cannot be read, or may not be written, is never
// replaced: the write fails and the file stays byte for byte.
TEST(ProfileGuards, UnreadableOrReadOnlyFileIsKept)
{
    const struct
    {
        const char *name;
        QFileDevice::Permissions mode;
        bool batch;
    } cases[] = {
        {"write-only file", QFileDevice::WriteOwner, false},
        {"write-only file, batch", QFileDevice::WriteOwner, true},
        {"read-only file", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, false},
        {"read-only file, batch", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, true},
    };
    const QByteArray before = "; kept\n[sec]\na=1\n[other]\nx=y\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSandbox box;
        const QString file = box.write(QStringLiteral("p.ini"), before);
        QFile::setPermissions(file, c.mode);
        const int rc = RunInChild([&] {
            if (!ObeyFilePermissions())
                return ChildCannotSetUp;
            if (c.batch) {
                TProfileBatch batch(file);
                if (WritePrivateProfileString(S, QStringLiteral("b"), QStringLiteral("2"), file))
                    return 1;
                return batch.Flush() ? 0 : 2;
            }
            return WritePrivateProfileString(S, QStringLiteral("b"), QStringLiteral("2"), file) ? 1 : 0;
        });
        if (rc == ChildCannotSetUp)
            GTEST_SKIP() << "cannot make file permissions bind a child process";
        EXPECT_EQ(rc, 0);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(EntriesOf(box.path()).filter(QStringLiteral("p.ini")), QStringList{QStringLiteral("p.ini")});
    }
}

struct NodeInfo
{
    bool exists = false;
    mode_t type = 0;
    dev_t rdev = 0;
    ino_t ino = 0;
};

NodeInfo InfoOf(const QString &path, bool follow)
{
    struct stat st;
    const QByteArray p = QFile::encodeName(path);
    if ((follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0)
        return {};
    return {true, st.st_mode & S_IFMT, st.st_rdev, st.st_ino};
}

// A settings file that is a device node or a FIFO, or a link to one (how
// users keep a program from storing settings), stays what it is: writes are
// taken and dropped. A link to a regular file is written through, the link
// kept, also when the file is still missing.
TEST(ProfileGuards, LinksAndSpecialFilesStayWhatTheyAre)
{
    enum Kind { Fifo, Device, LinkToFifo, LinkToDevice, LinkToMissingFile, LinkToLinkToFile };
    const struct
    {
        const char *name;
        Kind kind;
    } cases[] = {
        {"FIFO", Fifo},
        {"device node", Device},
        {"link to a FIFO", LinkToFifo},
        {"link to a device node", LinkToDevice},
        {"link to a file not there yet", LinkToMissingFile},
        {"link to a link to a file", LinkToLinkToFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSandbox box;
        QDir().mkpath(box.file(QStringLiteral("target")));
        const QString target = box.file(QStringLiteral("target/node"));
        const QString file = box.file(QStringLiteral("p.ini"));
        const QByteArray t = QFile::encodeName(target);
        bool special = true;
        switch (c.kind) {
        case Fifo:
        case LinkToFifo:
            ASSERT_EQ(::mkfifo(t.constData(), 0600), 0);
            break;
        case Device:
        case LinkToDevice:
            // A node of the null device of our own; the system's is never touched.
            if (::mknod(t.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                GTEST_SKIP() << "cannot make a device node here";
            break;
        case LinkToMissingFile:
            special = false;
            break;
        case LinkToLinkToFile:
            box.write(QStringLiteral("target/node"), "[sec]\na=1\n");
            ASSERT_TRUE(QFile::link(target, box.file(QStringLiteral("target/middle"))));
            special = false;
            break;
        }
        const bool direct = c.kind == Fifo || c.kind == Device;
        const QString linkTo = c.kind == LinkToLinkToFile ? box.file(QStringLiteral("target/middle")) : target;
        if (direct)
            ASSERT_TRUE(QFile::rename(target, file));
        else
            ASSERT_TRUE(QFile::link(linkTo, file));
        const QString node = direct ? file : target;
        const NodeInfo before = InfoOf(node, false);

        EXPECT_TRUE(WritePrivateProfileString(S, QStringLiteral("b"), QStringLiteral("2"), file));
        {
            TProfileBatch batch(file);
            EXPECT_TRUE(WritePrivateProfileString(S, QStringLiteral("c"), QStringLiteral("3"), file));
            EXPECT_TRUE(batch.Flush());
        }

        if (!direct) {
            EXPECT_TRUE(QFileInfo(file).isSymLink());
            EXPECT_EQ(QFileInfo(file).symLinkTarget(), linkTo);
        }
        const NodeInfo after = InfoOf(node, false);
        if (special) {
            EXPECT_EQ(after.type, before.type);
            EXPECT_EQ(after.ino, before.ino);
            EXPECT_EQ(after.rdev, before.rdev);
            EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("b"), QStringLiteral("none"), file), QStringLiteral("none"));
        } else {
            EXPECT_EQ(after.type, mode_t(S_IFREG));
            const QByteArray expected = c.kind == LinkToMissingFile ? "[sec]\nb=2\nc=3\n" : "[sec]\na=1\nb=2\nc=3\n";
            EXPECT_EQ(ReadBytes(target), expected);
        }
        // Nothing was left or made beside the file or the node.
        EXPECT_EQ(EntriesOf(box.path()), QStringList({"bin", "config", "data", "p.ini", "target"}));
        const QStringList inTarget = EntriesOf(box.file(QStringLiteral("target")));
        EXPECT_EQ(inTarget, direct                         ? QStringList()
                            : c.kind == LinkToLinkToFile ? QStringList({"middle", "node"})
                                                         : QStringList{"node"});
    }
}

// A mark of UTF-8 at the start is read past and kept; bytes that are not
// UTF-8 stay as they were in every line that does not get another value,
// also when the value read from them is written back.
TEST(ProfileGuards, ByteOrderMarkAndForeignBytesSurviveARewrite)
{
    const QByteArray bom = "\xEF\xBB\xBF";
    const struct
    {
        const char *name;
        QByteArray before;
        const char *key;   // read, then written back as read
        const char *other; // written with "new"
        QByteArray after;
    } cases[] = {
        {"mark before the first section", bom + "[sec]\na=1\n", "a", "b", bom + "[sec]\na=1\nb=new\n"},
        {"mark and Windows line breaks", bom + "[sec]\r\na=1\r\n", "a", "a", bom + "[sec]\r\na=new\r\n"},
        {"mark on an empty file", bom, "a", "b", bom + "[sec]\nb=new\n"},
        {"Latin-1 value written back", "[sec]\na=caf\xE9\nb=x\n", "a", "b", "[sec]\na=caf\xE9\nb=new\n"},
        {"broken UTF-8 in other lines", "[sec]\n\xFF\xFE=1\na=\xC3\n[\xE9]\nz=\x80\n", "a", "b",
         "[sec]\n\xFF\xFE=1\na=\xC3\nb=new\n[\xE9]\nz=\x80\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestSandbox box;
        const QString file = box.write(QStringLiteral("p.ini"), c.before);
        const QString key = QString::fromLatin1(c.key);
        const QString read = GetPrivateProfileString(S, key, QStringLiteral("missing"), file);
        if (c.before.startsWith(bom) && c.before.size() > bom.size())
            EXPECT_EQ(read, QStringLiteral("1"));
        {
            TProfileBatch batch(file);
            ASSERT_TRUE(WritePrivateProfileString(S, key, read == QStringLiteral("missing") ? QStringLiteral("1") : read, file));
            ASSERT_TRUE(WritePrivateProfileString(S, QString::fromLatin1(c.other), QStringLiteral("new"), file));
        }
        QByteArray expected = c.after;
        if (c.before == bom)
            expected = bom + "[sec]\na=1\nb=new\n";
        EXPECT_EQ(ReadBytes(file), expected);
    }
}

} // namespace

// ---- other processes on the same file ------------------------------------------------------

namespace {

// A program killed while it writes leaves its temporary file; the next
// start removes such leftovers of its own, older than itself, and nothing
// else beside the file.
TEST(ProfileProcesses, LeftoversOfKilledWritesGoAtTheNextStart)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("Zelvar.ini"), BigSettingsFile(40000));
    const QByteArray bytesBefore = ReadBytes(file);
    // Names near ours that are not ours, and a temporary file of another
    // instance that is still running (newer than the next start).
    const QStringList others = {".Zelvar.ini.backup", ".Zelvar.ini.lockx", ".Zelvar.ini-abc.tmp", "Zelvar.ini-abcdef.tmp",
                                ".Other.ini-abcdef.tmp", ".Zelvar.ini-abcdef.tmp.bak"};
    for (const QString &name : others)
        box.write(name, "keep");
    const QString running = box.write(QStringLiteral(".Zelvar.ini-Run123.tmp"), "in use");
    {
        QFile f(running);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
    }
    const QStringList before = EntriesOf(box.path());

    std::mt19937 random(18);
    int hits = 0; // kills that left a file behind
    for (int run = 0; run < 24; ++run) {
        const QStringList was = EntriesOf(box.path());
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = Spawn([&]() -> int {
            ::close(ready[0]);
            // Read the file first, then write it again and again.
            GetPrivateProfileString(QStringLiteral("text"), QStringLiteral("l1"), QString(), file);
            ::write(ready[1], "r", 1);
            for (int i = 0;; ++i)
                WritePrivateProfileString(QStringLiteral("text"), QStringLiteral("l1"), QString::number(i), file);
        });
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::usleep(useconds_t(1000 + random() % 30000));
        ::kill(pid, SIGKILL);
        WaitFor(pid);
        QStringList left = EntriesOf(box.path());
        for (const QString &name : was)
            left.removeAll(name);
        hits += left.isEmpty() ? 0 : 1;
    }
    // The kills must have hit writes, or this test shows nothing.
    ASSERT_GT(hits, 0) << "no kill left a temporary file";

    // The next start, a little later: it only reads.
    ::usleep(50000);
    EXPECT_EQ(WaitFor(Spawn([&] {
                  return GetPrivateProfileString(QStringLiteral("options"), QStringLiteral("dir"), QString(), file)
                                 == QStringLiteral("/")
                             ? 0
                             : 1;
              })),
              0);
    EXPECT_EQ(EntriesOf(box.path()), before);
    // The file itself is whole: the old content or a completed write.
    const QString l1 = GetPrivateProfileString(QStringLiteral("text"), QStringLiteral("l1"), QString(), file);
    QByteArray expected = bytesBefore;
    const QByteArray oldLine = "\nl1=The quick brown fox jumps over the lazy dog.\n";
    expected.replace(expected.indexOf(oldLine), oldLine.size(), "\nl1=" + l1.toUtf8() + "\n");
    EXPECT_EQ(ReadBytes(file), expected);
}

} // namespace

// ---- waiting for another writer ----------------------------------------------------------

namespace {

// Another Zelvar holds the lock while it writes the file (a slow flush);
// this one writes meanwhile. It waits, never writing without the lock: it
// asks the hook after a moment, and either waits until the other is done
// and then writes over what the other wrote, its keys kept (the last writer
// wins), or gives up and fails, the file left as the other wrote it.
struct LockWaitCase
{
    const char *name;
    enum Hook { None, KeepsWaiting, GivesUp } hook;
    bool writes;       // the write succeeds
    QByteArray result; // the file at the end
};

void PrintTo(const LockWaitCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProfileLockWait : public ::testing::TestWithParam<LockWaitCase>
{
protected:
    void TearDown() override { SetProfileWaitHook({}); }
};

const QByteArray Before = "[sec]\nk=before\n";
const QByteArray Others = "[sec]\nk=other\nkept=1\n"; // what the other process writes

TEST_P(ProfileLockWait, TheWriteWaitsForTheLock)
{
    const LockWaitCase &c = GetParam();
    TestSandbox box;
    const QString file = box.write(QStringLiteral("Zelvar.ini"), Before);
    ASSERT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QString(), file), QStringLiteral("before"));

    TLockHolder other(file);
    ASSERT_TRUE(other.Take());
    QStringList asked; // the hook's calls
    bool released = false;
    if (c.hook != LockWaitCase::None)
        SetProfileWaitHook([&](const QString &name, TProfileWait state) {
            asked << (state == TProfileWait::Waiting ? QStringLiteral("waiting") : QStringLiteral("over"));
            EXPECT_EQ(name, file);
            if (state == TProfileWait::Waiting && c.hook == LockWaitCase::KeepsWaiting && !released) {
                // The other finishes its write while this one waits.
                released = true;
                EXPECT_TRUE(other.Release(Others));
            }
            return c.hook == LockWaitCase::KeepsWaiting;
        });
    EXPECT_EQ(WritePrivateProfileString(S, QStringLiteral("k"), QStringLiteral("mine"), file), c.writes);
    if (!released)
        EXPECT_TRUE(other.Release(Others)); // its write lands after this one's wait

    if (c.hook == LockWaitCase::None)
        EXPECT_TRUE(asked.isEmpty());
    else
        EXPECT_EQ(asked, (QStringList{QStringLiteral("waiting"), QStringLiteral("over")}));
    EXPECT_EQ(ReadBytes(file), c.result);
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("k"), QString(), file), QString::fromUtf8(c.writes ? "mine" : "other"));
    // No lock file or temporary file is left.
    EXPECT_EQ(EntriesOf(box.path()).filter(QStringLiteral("Zelvar.ini")), QStringList{QStringLiteral("Zelvar.ini")});
}

const LockWaitCase lockWaitCases[] = {
    {"KeptWaitingTheLastWriterWins", LockWaitCase::KeepsWaiting, true, "[sec]\nk=mine\nkept=1\n"},
    {"GivenUpTheWriteFails", LockWaitCase::GivesUp, false, Others},
    // Nobody to ask: it waits for a while (5 s), then fails all the same.
    {"WithoutAHookTheWriteFailsInTime", LockWaitCase::None, false, Others},
};

INSTANTIATE_TEST_SUITE_P(Table, ProfileLockWait, ::testing::ValuesIn(lockWaitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A batch waits the same way when it writes the file at its end.
TEST(ProfileLockWaitBatch, ABatchGivenUpKeepsNothingOfItsWrites)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("Zelvar.ini"), Before);
    TLockHolder other(file);
    ASSERT_TRUE(other.Take());
    int waits = 0;
    SetProfileWaitHook([&](const QString &, TProfileWait state) { return state == TProfileWait::Waiting && ++waits < 3; });
    {
        TProfileBatch batch(file);
        EXPECT_TRUE(WritePrivateProfileString(S, QStringLiteral("a"), QStringLiteral("1"), file));
        EXPECT_TRUE(WritePrivateProfileString(S, QStringLiteral("b"), QStringLiteral("2"), file));
        EXPECT_FALSE(batch.Flush());
    }
    SetProfileWaitHook({});
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(other.Release(Others));
    EXPECT_EQ(ReadBytes(file), Others);
    EXPECT_EQ(GetPrivateProfileString(S, QStringLiteral("a"), QStringLiteral("none"), file), QStringLiteral("none"));
}

} // namespace
