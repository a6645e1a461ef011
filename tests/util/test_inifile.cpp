/*
 * Exercises TIniFile on real files inside a TestSandbox, from number conversion and exact text
 * round trips to failing writes and several writers on one file. Stored bytes are compared through
 * ReadBytes once the writing instance has left its scope or UpdateFile has run. Checks that depend
 * on permissions or a file size limit run in a child process, whose exit code tells the parent how
 * the write ended. The last test lets two processes write at the same moment and counts lost
 * edits.
 */
#include "support/childprocess.h"
#include "support/testsupport.h"

#include "platform/system/errors.h"
#include "util/inifile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty one, so a comparison with
// non-empty text fails either way.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class IniFileTest : public ::testing::Test
{
protected:
    TestSandbox box;
    // Needs box, so it must stay declared after it: members are initialised in order of
    // declaration. This makes just the path; the file appears with the first write or with
    // box.write.
    QString file = box.file(QStringLiteral("Zelvar.ini"));
};

struct IntCase
{
    const char *name;
    const char *stored;
    std::int32_t expected; // with the default 99
};

class ReadIntegerTest : public ::testing::TestWithParam<IntCase>
{
};

TEST_P(ReadIntegerTest, ConvertsStoredText)
{
    TestSandbox box;
    const QString file = box.file(QStringLiteral("int.ini"));
    {
        // The writer ends with this block, so the reader below is a second instance that starts
        // from what was stored.
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("n"), QStringLiteral("v"), QString::fromLatin1(GetParam().stored));
    }
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("n"), QStringLiteral("v"), 99), GetParam().expected);
}

// An expected 99 means the text was refused as a whole. Hex digits fill 32 bits, so 0xFFFFFFFF
// reads as -1, while a ninth digit gives the default. Decimal -2147483648 is refused although an
// int32 can hold it. Blanks in front are skipped, but a blank or letter behind the digits, or a
// sign before $, brings the default.
const IntCase intCases[] = {
    {"Plain", "42", 42},
    {"Negative", "-42", -42},
    {"Plus", "+7", 7},
    {"LowerHexPrefix", "0x10", 16},
    {"UpperHexPrefix", "0X10", 16},
    {"Dollar", "$10", 16},
    {"HexPrefixAlone", "0x", 99},
    {"EightHexDigitsAreSigned", "0xFFFFFFFF", -1},
    {"NineHexDigits", "0x123456789", 99},
    {"TrailingLetters", "12abc", 99},
    {"TrailingSpace", "12 ", 99},
    {"LeadingSpaces", "  12", 12},
    {"AboveRange", "2147483648", 99},
    {"LowestIsOutside", "-2147483648", 99},
    {"Highest", "2147483647", 2147483647},
    {"SignBeforeDollar", "-$10", 99},
    {"Empty", "", 99},
    {"ZeroAlone", "0", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ReadIntegerTest, ::testing::ValuesIn(intCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(IniFileTest, MissingKeySectionOrFileGivesDefault)
{
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("options"), QStringLiteral("count"), 5), 5);
    EXPECT_EQ(ini.ReadString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("def")), QStringLiteral("def"));
    // From here on the section exists: the next read misses just the key, and the one after it
    // asks for dir in a section that is not there.
    ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/x"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("options"), QStringLiteral("other"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("text"), QStringLiteral("dir"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(IniFileTest, ReadingAMissingFileCreatesNothing)
{
    {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")), QStringLiteral("c"));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("b"), 3), 3);
    }
    EXPECT_FALSE(QFile::exists(file));
    // The sandbox itself holds these three entries. A lock or temporary file left behind by a read
    // would show up as a fourth.
    EXPECT_EQ(EntriesOf(box.path()), QStringList({QStringLiteral("bin"), QStringLiteral("config"), QStringLiteral("data")}));
}

TEST_F(IniFileTest, WriteIntegerStoresDecimalText)
{
    {
        TIniFile ini(file);
        ini.WriteInteger(QStringLiteral("s"), QStringLiteral("neg"), -5);
        ini.WriteInteger(QStringLiteral("s"), QStringLiteral("pos"), 12);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("s"), QStringLiteral("neg"), 0), -5);
    }
    EXPECT_EQ(ReadBytes(file), QByteArray("[s]\nneg=-5\npos=12\n"));
}

TEST_F(IniFileTest, LongValueIsReadBackCutTo1023Characters)
{
    // The y sits at index 1022, the last of the 1023 characters that survive, so a result of the
    // right length taken from the wrong place would still fail.
    const QString value = QString(1500, QLatin1Char('x')).replace(1022, 1, QLatin1Char('y'));
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("text"), QStringLiteral("0"), value);
    const QString back = ini.ReadString(QStringLiteral("text"), QStringLiteral("0"), QString());
    EXPECT_EQ(back.size(), 1023);
    EXPECT_EQ(back, value.left(1023));
    // The file holds the whole value.
    ini.UpdateFile();
    EXPECT_TRUE(ReadBytes(file).contains(value.toLatin1()));
}

TEST_F(IniFileTest, ValuesComeBackExactly)
{
    // These values suffer if the parser trims blanks, strips quotes, splits at a later equals sign
    // or loses characters outside ASCII. The last one is null: it must come back as an empty value
    // and not as "missing", so a key with nothing behind its equals sign counts as present.
    const QString values[] = {
        QStringLiteral("   three leading blanks"),
        QStringLiteral("trailing blanks   "),
        QStringLiteral("\"double quoted\""),
        QStringLiteral("'single quoted'"),
        QStringLiteral("\"half quoted"),
        QStringLiteral("a=b=c"),
        QStringLiteral("; looks like a comment"),
        QStringLiteral("[looks like a section]"),
        QStringLiteral("\tTab"),
        QStringLiteral("Grüße, ½ €"),
        QString(),
    };
    {
        TIniFile ini(file);
        for (int i = 0; i < int(std::size(values)); ++i)
            ini.WriteString(QStringLiteral("text"), QString::number(i), values[i]);
    }
    TIniFile ini(file);
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(ini.ReadString(QStringLiteral("text"), QString::number(i), QStringLiteral("missing")), values[i])
            << "line " << i;
}

TEST_F(IniFileTest, NamesMatchWithoutRegardToCase)
{
    {
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("Options"), QStringLiteral("Dir"), QStringLiteral("/first"));
        ini.WriteString(QStringLiteral("OPTIONS"), QStringLiteral("dir"), QStringLiteral("/second"));
    }
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("options"), QStringLiteral("DIR"), QString()), QStringLiteral("/second"));
    // One section, one key, spelt as first written.
    EXPECT_EQ(ReadBytes(file), QByteArray("[Options]\nDir=/second\n"));
}

TEST_F(IniFileTest, OtherLinesAreKept)
{
    const QByteArray before = "; comment line\n"
                              "\n"
                              "[text]\n"
                              "count=1\n"
                              "a line without equals\n"
                              "0=hello\n"
                              "\n"
                              "[options]\n"
                              "dir = /spaced\n";
    box.write(QStringLiteral("Zelvar.ini"), before);
    {
        TIniFile ini(file);
        // The new key goes behind the last non-blank line of [text], which leaves the empty line
        // between the sections in place.
        ini.WriteString(QStringLiteral("text"), QStringLiteral("1"), QStringLiteral("world"));
        // Everything behind the equals sign is replaced and everything before it stays, so "dir =
        // /spaced" becomes "dir =/new": the blank on the key side survives, the one on the value
        // side goes.
        ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/new"));
        EXPECT_EQ(ini.ReadString(QStringLiteral("text"), QStringLiteral("0"), QString()), QStringLiteral("hello"));
    }
    EXPECT_EQ(ReadBytes(file), QByteArray("; comment line\n"
                                          "\n"
                                          "[text]\n"
                                          "count=1\n"
                                          "a line without equals\n"
                                          "0=hello\n"
                                          "1=world\n"
                                          "\n"
                                          "[options]\n"
                                          "dir =/new\n"));
}

TEST_F(IniFileTest, WriteIntoMissingDirectoryRaisesNamingTheFile)
{
    const QString target = box.file(QStringLiteral("nowhere/Zelvar.ini"));
    TIniFile ini(target);
    try {
        ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/"));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Kann nicht nach %1 schreiben").arg(target));
    }
    EXPECT_THROW(ini.WriteInteger(QStringLiteral("options"), QStringLiteral("n"), 1), Exception);
    EXPECT_FALSE(QDir(box.file(QStringLiteral("nowhere"))).exists());
}

TEST_F(IniFileTest, WriteIntoReadOnlyDirectoryRaisesNamingTheFile)
{
    QDir().mkpath(box.file(QStringLiteral("ro")));
    const QString target = box.file(QStringLiteral("ro/Zelvar.ini"));
    if (!ReadOnlyDirWorks(box.file(QStringLiteral("ro"))))
        GTEST_SKIP() << "cannot make a directory write-protected for this process";
    // The exit code tells the outcomes apart: 0 for the expected message, 2 for another one, 1
    // when nothing was raised. What ObeyFilePermissions changes in the child does not reach later
    // tests.
    const int rc = RunInChild([&] {
        if (!ObeyFilePermissions())
            return ChildCannotSetUp;
        TIniFile ini(target);
        try {
            ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/"));
        } catch (const Exception &e) {
            return e.Message() == QStringLiteral("Kann nicht nach %1 schreiben").arg(target) ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(EntriesOf(box.file(QStringLiteral("ro"))).isEmpty());
}

TEST_F(IniFileTest, WriteToAFileThatMayNotBeReplacedRaisesNamingTheFile)
{
    // Unreadable (it would be replaced by the writes alone) or write-protected.
    const QByteArray before = "[text]\ncount=1\n0=keep me\n";
    // On POSIX systems, renaming a new file over an old one needs rights on the directory and not
    // on the file, so even the write-protected one could be replaced. Both must be refused.
    for (const auto mode : {QFileDevice::WriteOwner, QFileDevice::ReadOwner}) {
        SCOPED_TRACE(int(mode));
        box.write(QStringLiteral("Zelvar.ini"), before);
        QFile::setPermissions(file, mode);
        const int rc = RunInChild([&] {
            if (!ObeyFilePermissions())
                return ChildCannotSetUp;
            TIniFile ini(file);
            try {
                ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/"));
            } catch (const Exception &e) {
                return e.Message() == QStringLiteral("Kann nicht nach %1 schreiben").arg(file) ? 0 : 2;
            }
            return 1;
        });
        if (rc == ChildCannotSetUp)
            GTEST_SKIP() << "cannot make file permissions bind a child process";
        EXPECT_EQ(rc, 0);
        // The parent needs its read right back before it can compare the bytes, and the next round
        // writes the file again.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(ReadBytes(file), before);
    }
}

TEST_F(IniFileTest, FailedWriteLeavesThePreviousFile)
{
    const QByteArray before = "[text]\ncount=1\n0=keep me\n";
    box.write(QStringLiteral("Zelvar.ini"), before);
    const int rc = RunInChild([&] {
        // The limit applies to the child alone. The 10000 characters written below exceed 4096
        // bytes, so they cannot be stored.
        LimitFileSize(4096);
        TIniFile ini(file);
        try {
            ini.WriteString(QStringLiteral("text"), QStringLiteral("1"), QString(10000, QLatin1Char('z')));
            ini.UpdateFile();
        } catch (const Exception &e) {
            return e.Message() == QStringLiteral("Kann nicht nach %1 schreiben").arg(file) ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadBytes(file), before);
    // No half-written temporary file may remain beside the old one. Upper case sorts first, which
    // puts Zelvar.ini before bin.
    EXPECT_EQ(EntriesOf(box.path()), QStringList({QStringLiteral("Zelvar.ini"), QStringLiteral("bin"),
                                                  QStringLiteral("config"), QStringLiteral("data")}));
}

TEST_F(IniFileTest, TextThatCannotBeALineIsRefused)
{
    box.write(QStringLiteral("Zelvar.ini"), "[text]\n0=a\n");
    TIniFile ini(file);
    // A line break would split the value into two lines, and a key a=b would read back as key a
    // with value b=x. An equals sign is refused in a key, yet kept in a value.
    EXPECT_THROW(ini.WriteString(QStringLiteral("text"), QStringLiteral("1"), QStringLiteral("two\nlines")), Exception);
    EXPECT_THROW(ini.WriteString(QStringLiteral("text"), QStringLiteral("a=b"), QStringLiteral("x")), Exception);
    // Writes out whatever the refused calls may have left pending: it has to be nothing.
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(file), QByteArray("[text]\n0=a\n"));
}

TEST_F(IniFileTest, InstancesOnOneFileSeeEachOthersWrites)
{
    TIniFile a(file);
    TIniFile b(file);
    a.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("from a"));
    // At this point a has neither ended nor called UpdateFile, and b must see its value all the
    // same.
    EXPECT_EQ(b.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("from a"));
    b.WriteInteger(QStringLiteral("s"), QStringLiteral("n"), 3);
    EXPECT_EQ(a.ReadInteger(QStringLiteral("s"), QStringLiteral("n"), 0), 3);
    // Called on a, but the entry written through b must reach the disk as well, though b is still
    // open.
    a.UpdateFile();
    EXPECT_EQ(ReadBytes(file), QByteArray("[s]\nk=from a\nn=3\n"));
}

TEST_F(IniFileTest, ChangesMadeByOthersAreSeen)
{
    {
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("ours"));
    }
    {
        TIniFile ini(file);
        // This read comes before the outside change, so content kept in the process from here
        // would be out of date below.
        EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("ours"));
    }
    box.write(QStringLiteral("Zelvar.ini"), "[s]\nk=edited elsewhere, longer\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("k"), QString()), QStringLiteral("edited elsewhere, longer"));
}

} // namespace

// Two instances that end at the same moment each write their own keys into
// one file: both survive, every time; a key both write holds one of the two.
TEST(IniFileProcesses, InstancesEndingTogetherKeepEachOthersKeys)
{
    TestSandbox box;
    // A large file makes reading and rewriting take longer, so the two processes are more likely
    // to overlap.
    const QString file = box.write(QStringLiteral("Zelvar.ini"), BigSettingsFile(20000));
    constexpr int Runs = 20;
    int lost = 0;
    for (int run = 0; run < Runs; ++run) {
        // The pipe is a starting gate. Nothing is ever written to it: a child blocks in read until
        // the last write end is closed, and then gets 0 for end of file. Each child must close its
        // own copy of the write end, or it would wait for itself.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t pids[2];
        for (int who = 0; who < 2; ++who) {
            pids[who] = Spawn([&, who] {
                ::close(gate[1]);
                char c;
                // A signal can interrupt the read; without the retry that child would start ahead
                // of the gate. End of file returns 0 and leaves the loop.
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }
                TIniFile ini(file);
                ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/from/%1").arg(who));
                // Each process has its own section and stores the number of the run, so a value
                // left from an earlier run differs and counts as lost.
                ini.WriteString(QStringLiteral("instance%1").arg(who), QStringLiteral("run"), QString::number(run));
                ini.UpdateFile();
                return 0;
            });
        }
        ::close(gate[0]);
        ::close(gate[1]); // both start now
        for (pid_t pid : pids)
            EXPECT_EQ(WaitFor(pid), 0);
        TIniFile ini(file);
        for (int who = 0; who < 2; ++who)
            if (ini.ReadString(QStringLiteral("instance%1").arg(who), QStringLiteral("run"), QString()) != QString::number(run))
                ++lost;
        const QString dir = ini.ReadString(QStringLiteral("options"), QStringLiteral("dir"), QString());
        EXPECT_TRUE(dir == QStringLiteral("/from/0") || dir == QStringLiteral("/from/1")) << dir.toStdString();
    }
    EXPECT_EQ(lost, 0) << "edits lost in " << Runs << " runs";
    EXPECT_EQ(EntriesOf(box.path()), QStringList({"Zelvar.ini", "bin", "config", "data"}));
}
