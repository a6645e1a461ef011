/*
 * Exercises path helpers, file size and directory tests, removal of abandoned partial copies and,
 * above all, CopyFileProgress, against real files in a throwaway sandbox. A typical copy test
 * writes a source, runs the copy with or without a progress control, then compares the target's
 * bytes and the complete listing of its directory, so that a leftover temporary file shows up as
 * an extra name. Progress is recorded through the controls' change signals, and some tests use
 * those callbacks to disturb the files while the copy is running. Cases that need a file size
 * limit or binding permissions run the copy in a forked child, which reports back through its exit
 * code.
 */
#include "support/childprocess.h"
#include "support/testsupport.h"

#include "platform/system/progress.h"
#include "platform/widgets/gauge.h"
#include "util/fileutils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <utility>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here. Comparing with known non-empty data still fails for a missing file.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes depend on the position beyond the 256-byte cycle of i * 7: byte 0 is 0, byte 256 is 1
// and byte 32768 is 130. A copy that repeats, drops or swaps blocks therefore differs from the
// source, which a plain repeating fill could hide.
QByteArray Pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends only this helper; the calling test is marked failed but goes on.
void SetLastWrite(const QString &path, const QDateTime &when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Needs the file open, since the time is set through the open handle.
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

struct StripCase
{
    const char *name;
    const char *in;
    const char *out;
};

class StripTest : public ::testing::TestWithParam<StripCase>
{
};

// At most one separator goes, so two at the end leave one. The root is no exception: "/" becomes
// an empty string, which a caller must not take for a usable directory.
TEST_P(StripTest, RemovesOneTrailingSeparator)
{
    EXPECT_EQ(StripTrailingBackslash(QString::fromLatin1(GetParam().in)), QString::fromLatin1(GetParam().out));
}

const StripCase stripCases[] = {
    {"Empty", "", ""},
    {"Root", "/", ""},
    {"Trailing", "/usr/share/", "/usr/share"},
    {"OnlyTheLastOfTwo", "/usr/share//", "/usr/share/"},
    {"NoSeparator", "/usr/share", "/usr/share"},
};

// The generator turns the name field into the last part of the test's name. GoogleTest requires
// these names to be unique and to hold no spaces or punctuation, so a new table row must keep to
// that.
INSTANTIATE_TEST_SUITE_P(Table, StripTest, ::testing::ValuesIn(stripCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The directory part is cut off before the full stop is looked for, so the one in "fonts.d" does
// not count. A name that starts with a full stop has nothing before it and gives an empty result,
// and 300 characters are cut to 255.
TEST(ExtractBaseName, CutsAtFirstFullStopOfTheName)
{
    EXPECT_EQ(ExtractBaseName(QStringLiteral("/fonts/Vera.Sans.ttf")), QStringLiteral("Vera"));
    EXPECT_EQ(ExtractBaseName(QStringLiteral("/fonts.d/plain")), QStringLiteral("plain"));
    EXPECT_EQ(ExtractBaseName(QStringLiteral("/fonts/.hidden.ttf")), QString());
    EXPECT_EQ(ExtractBaseName(QString(300, QLatin1Char('a'))).size(), 255);
}

// A trailing separator makes no difference to a directory, but it must not turn a regular file
// into one either. An empty path counts as no directory.
TEST(DirExists, DirectoriesWithAndWithoutSeparator)
{
    TestSandbox box;
    const QString file = box.write(QStringLiteral("f.ttf"), "x");
    EXPECT_TRUE(DirExists(box.path()));
    EXPECT_TRUE(DirExists(box.path() + QLatin1Char('/')));
    EXPECT_TRUE(DirExists(QStringLiteral("/")));
    EXPECT_FALSE(DirExists(file));
    EXPECT_FALSE(DirExists(file + QLatin1Char('/')));
    EXPECT_FALSE(DirExists(box.file(QStringLiteral("missing"))));
    EXPECT_FALSE(DirExists(QString()));
}

// -1 stands for a file that is not there, including the empty path, and so stays distinct from 0
// for an empty file. A directory also gives 0, so 0 alone does not prove that a regular file
// exists.
TEST(FileSizeOf, MissingEmptyAndSized)
{
    TestSandbox box;
    EXPECT_EQ(FileSizeOf(box.file(QStringLiteral("missing"))), -1);
    EXPECT_EQ(FileSizeOf(box.write(QStringLiteral("empty"), QByteArray())), 0);
    EXPECT_EQ(FileSizeOf(box.write(QStringLiteral("five"), "12345")), 5);
    EXPECT_EQ(FileSizeOf(box.path()), 0);
    EXPECT_EQ(FileSizeOf(QString()), -1);
}

class CopyTest : public ::testing::Test
{
protected:
    // Must stay declared before src and dst, whose initializers call it; members are initialized
    // in the order of declaration.
    TestSandbox box;
    QString src = box.file(QStringLiteral("src/Font.ttf"));
    QString dst = box.file(QStringLiteral("dst/Font.ttf"));

    void SetUp() override
    {
        // Only the target directory is made here. Tests that want a source create it themselves,
        // so one that does not is testing a missing source.
        QDir().mkpath(box.file(QStringLiteral("dst")));
    }
    // Dot files are listed too, so comparing this with the expected names also proves that no
    // hidden temporary file was left beside the target.
    QStringList TargetDir() const { return EntriesOf(box.file(QStringLiteral("dst"))); }
};

// Copying a file onto itself could destroy it, so the refusal must see through differences of
// case, "." and ".." parts, hard links and symbolic links. Both directions are tried, and the
// source is read again after each pair to show that it still has its bytes.
TEST_F(CopyTest, SameFileUnderAnySpellingIsRefused)
{
    const QByteArray data = Pattern(1000);
    box.write(QStringLiteral("src/Font.ttf"), data);
    const QString hard = box.file(QStringLiteral("src/hard.ttf"));
    const QString soft = box.file(QStringLiteral("src/soft.ttf"));
    ASSERT_EQ(::link(QFile::encodeName(src).constData(), QFile::encodeName(hard).constData()), 0);
    ASSERT_TRUE(QFile::link(src, soft));
    const QString spellings[] = {
        box.file(QStringLiteral("src/FONT.TTF")),
        box.file(QStringLiteral("src/./Font.ttf")),
        box.file(QStringLiteral("dst/../src/Font.ttf")),
        hard,
        soft,
    };
    for (const QString &other : spellings) {
        EXPECT_FALSE(CopyFileProgress(src, other)) << other.toStdString();
        EXPECT_FALSE(CopyFileProgress(other, src)) << other.toStdString();
        EXPECT_EQ(ReadBytes(src), data);
    }
    // No file of this name was ever made, so the spelling in capitals is refused as a target by
    // its name alone. The directory must hold just Font.ttf, hard.ttf and soft.ttf.
    EXPECT_FALSE(QFileInfo::exists(box.file(QStringLiteral("src/FONT.TTF"))));
    EXPECT_EQ(EntriesOf(box.file(QStringLiteral("src"))).size(), 3);
}

// With no bytes there is no block to report and no fraction to compute, so the gauge must not
// change at all. The copy still has to succeed and carry the date over.
TEST_F(CopyTest, EmptyFileKeepsItsDateAndShowsNoProgress)
{
    box.write(QStringLiteral("src/Font.ttf"), QByteArray());
    const QDateTime when(QDate(2020, 5, 17), QTime(10, 20, 31));
    SetLastWrite(src, when);
    TGauge gauge;
    int changes = 0;
    QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t) { ++changes; });
    ASSERT_TRUE(CopyFileProgress(src, dst, &gauge));
    EXPECT_EQ(FileSizeOf(dst), 0);
    // Two seconds of slack allow for file systems that store times coarsely.
    EXPECT_LE(std::abs(QFileInfo(dst).lastModified().secsTo(when)), 2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

// One copy and the positions a progress control must show for it, in order. The blocks are 32768
// bytes, so 65536 bytes give two positions and 98304 give three.
struct ProgressCase
{
    const char *name;
    int size;   // bytes
    int min;
    int max;
    std::vector<int> shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the name on a failure; without it
// the struct would appear as a dump of its bytes.
void PrintTo(const ProgressCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyProgressTest : public ::testing::TestWithParam<ProgressCase>
{
};

// For 98304 bytes with range 10 to 200 the first third gives 200 / 3 = 66.67, rounded to 67, plus
// 10 = 77. The second gives 133 + 10 = 143, and the last 200 + 10 = 210, which is held at 200. For
// 40000 bytes the first block is 32768 / 40000 = 0.8192, shown as 82.
TEST_P(CopyProgressTest, GaugeShowsEachBlock)
{
    const ProgressCase &c = GetParam();
    TestSandbox box;
    const QByteArray data = Pattern(c.size);
    const QString src = box.write(QStringLiteral("a.ttf"), data);
    const QString dst = box.file(QStringLiteral("b.ttf"));
    TGauge gauge;
    gauge.SetMaxValue(c.max);
    gauge.SetMinValue(c.min);
    std::vector<int> shown;
    // Connected after the range is set, so that a change caused by setting the limits cannot get
    // into the list.
    QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t p) { shown.push_back(p); });
    ASSERT_TRUE(CopyFileProgress(src, dst, &gauge));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(ReadBytes(dst), data);
}

// The same table must hold for the bar, whose limits and positions are 16-bit; maxima in the table
// have to fit that type.
TEST_P(CopyProgressTest, ProgressBarShowsEachBlock)
{
    const ProgressCase &c = GetParam();
    TestSandbox box;
    const QString src = box.write(QStringLiteral("a.ttf"), Pattern(c.size));
    TProgressBar bar;
    bar.SetMax(std::int16_t(c.max));
    bar.SetMin(std::int16_t(c.min));
    std::vector<int> shown;
    QObject::connect(&bar, &TProgressBar::PositionChanged, [&](std::int16_t p) { shown.push_back(p); });
    ASSERT_TRUE(CopyFileProgress(src, box.file(QStringLiteral("b.ttf")), &bar));
    EXPECT_EQ(shown, c.shown);
}

// The fraction scales the maximum, then the minimum is added; halves go to
// the even neighbour; the control keeps the value in its range.
const ProgressCase progressCases[] = {
    {"TwoBlocksOf0To100", 65536, 0, 100, {50, 100}},
    {"HalfRoundsDownToEven", 65536, 0, 5, {2, 5}},
    {"HalfRoundsUpToEven", 65536, 0, 3, {2, 3}},
    {"MinimumIsAddedAndClamped", 98304, 10, 200, {77, 143, 200}},
    {"PartialLastBlock", 40000, 0, 100, {82, 100}},
};

INSTANTIATE_TEST_SUITE_P(Table, CopyProgressTest, ::testing::ValuesIn(progressCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Between two file systems the kernel does not copy for us; the copy goes
// through our own buffer, block by block all the same.
TEST_F(CopyTest, CopyFromAnotherFileSystemKeepsDataAndProgress)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/zelvar-test-XXXXXX"));
    struct stat a, b;
    // The case means something only when the device numbers differ. The tests run from left to
    // right, so neither number is compared unless both stat calls succeeded.
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(box.file(QStringLiteral("dst"))).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QByteArray data = Pattern(98304);
    const QString source = other.filePath(QStringLiteral("Font.ttf"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
    // Closing writes out what QFile still buffers; the copy opens the file by its path and would
    // otherwise miss those bytes.
    f.close();
    TGauge gauge;
    std::vector<int> shown;
    QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t p) { shown.push_back(p); });
    ASSERT_TRUE(CopyFileProgress(source, dst, &gauge, TCopyMode::cmNoReplace));
    EXPECT_EQ(ReadBytes(dst), data);
    EXPECT_EQ(shown, std::vector<int>({33, 67, 100}));
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

// The old target is three times as long as the source, so a copy that wrote over it without
// cutting it would leave a tail and fail the comparison. The call names no mode, which shows that
// replacing is the default.
TEST_F(CopyTest, CopyKeepsTheDateAndReplacesAnOlderTarget)
{
    const QByteArray data = Pattern(100000);
    box.write(QStringLiteral("src/Font.ttf"), data);
    box.write(QStringLiteral("dst/Font.ttf"), Pattern(300000));
    const QDateTime when(QDate(2019, 1, 2), QTime(3, 4, 5));
    SetLastWrite(src, when);
    ASSERT_TRUE(CopyFileProgress(src, dst, nullptr));
    EXPECT_EQ(ReadBytes(dst), data);
    EXPECT_LE(std::abs(QFileInfo(dst).lastModified().secsTo(when)), 2);
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

TEST_F(CopyTest, MissingSourceCreatesNothing)
{
    EXPECT_FALSE(CopyFileProgress(src, dst));
    EXPECT_TRUE(TargetDir().isEmpty());
}

TEST_F(CopyTest, DirectoryAsSourceFails)
{
    EXPECT_FALSE(CopyFileProgress(box.file(QStringLiteral("dst")), box.file(QStringLiteral("x.ttf"))));
    EXPECT_FALSE(QFileInfo::exists(box.file(QStringLiteral("x.ttf"))));
}

// Opening a pipe for reading normally blocks until a writer comes, and none does here. A copy that
// opened the source without guarding against this would hang the test instead of failing it.
TEST_F(CopyTest, PipeAsSourceFailsWithoutWaiting)
{
    // mkfifo makes no parent directories, and SetUp creates only the target's.
    QDir().mkpath(box.file(QStringLiteral("src")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(src).constData(), 0600), 0);
    EXPECT_FALSE(CopyFileProgress(src, dst));
    EXPECT_TRUE(TargetDir().isEmpty());
}

TEST_F(CopyTest, MissingTargetDirectoryFails)
{
    box.write(QStringLiteral("src/Font.ttf"), "data");
    EXPECT_FALSE(CopyFileProgress(src, box.file(QStringLiteral("nowhere/Font.ttf"))));
    EXPECT_FALSE(QFileInfo::exists(box.file(QStringLiteral("nowhere"))));
}

TEST_F(CopyTest, ReadOnlyTargetDirectoryFails)
{
    box.write(QStringLiteral("src/Font.ttf"), "data");
    if (!ReadOnlyDirWorks(box.file(QStringLiteral("dst"))))
        GTEST_SKIP() << "cannot make a directory write-protected for this process";
    // The outcome comes back as an exit code: 0 when the copy was refused, 1 when it went through.
    // The expectations stay in the parent, where their failures are counted for this test.
    const int rc = RunInChild([&] {
        if (!ObeyFilePermissions())
            return ChildCannotSetUp;
        return CopyFileProgress(src, dst) ? 1 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(TargetDir().isEmpty());
}

// The directory itself stays writable, so renaming a finished copy over the target would be
// allowed by the system. The copy has to respect the target file's own write permission to pass.
TEST_F(CopyTest, WriteProtectedTargetIsNotReplaced)
{
    box.write(QStringLiteral("src/Font.ttf"), "new");
    box.write(QStringLiteral("dst/Font.ttf"), "protected");
    QFile::setPermissions(dst, QFileDevice::ReadOwner);
    const int rc = RunInChild([&] {
        if (!ObeyFilePermissions())
            return ChildCannotSetUp;
        return CopyFileProgress(src, dst) ? 1 : 0;
    });
    // Must come before the check for 0; otherwise a machine that cannot drop the override would
    // report a failure of the copy instead of a skipped test.
    if (rc == ChildCannotSetUp)
        GTEST_SKIP() << "cannot make file permissions bind this process";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadBytes(dst), QByteArray("protected"));
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

TEST_F(CopyTest, DirectoryAsTargetFails)
{
    box.write(QStringLiteral("src/Font.ttf"), "new");
    QDir().mkpath(dst);
    EXPECT_FALSE(CopyFileProgress(src, dst));
    EXPECT_TRUE(QFileInfo(dst).isDir());
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

// Two blocks make 65536 bytes and fit under the limit of 70000; the third would reach 98304 and
// fails. Having the old bytes still in place afterwards shows that the copy does not write into
// the target directly.
TEST_F(CopyTest, WriteFailingPartWayLeavesNoPartialFile)
{
    box.write(QStringLiteral("src/Font.ttf"), Pattern(200000));
    const QByteArray old = "the previous target";
    box.write(QStringLiteral("dst/Font.ttf"), old);
    TGauge gauge;
    const int rc = RunInChild([&] {
        LimitFileSize(70000); // the third block cannot be written whole
        const bool ok = CopyFileProgress(src, dst, &gauge);
        if (ok)
            return 1;
        // Read inside the child, because after the fork the parent's gauge is a separate object
        // that never moves. Result 2 means that the copy failed before any progress, which would
        // not test the case.
        return gauge.Progress() > 0 ? 0 : 2; // it did fail part-way
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ReadBytes(dst), old);
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

TEST_F(CopyTest, NoReplaceLeavesAnExistingTarget)
{
    box.write(QStringLiteral("src/Font.ttf"), "new");
    box.write(QStringLiteral("dst/Font.ttf"), "already there");
    EXPECT_FALSE(CopyFileProgress(src, dst, nullptr, TCopyMode::cmNoReplace));
    EXPECT_EQ(ReadBytes(dst), QByteArray("already there"));
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

// The callback runs inside the copy, so a target turns up after any check made at the start.
// Without replacement the copy must notice this when it puts the finished file in place and leave
// the newcomer alone; with replacement it must win. If the data went straight into dst, the
// newcomer would never be written and the first mode would wrongly succeed.
TEST_F(CopyTest, NoReplaceFailsWhenTheTargetAppearsDuringTheCopy)
{
    box.write(QStringLiteral("src/Font.ttf"), Pattern(100000));
    for (const TCopyMode mode : {TCopyMode::cmNoReplace, TCopyMode::cmReplace}) {
        QFile::remove(dst);
        TGauge gauge;
        QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t) {
            if (!QFileInfo::exists(dst))
                box.write(QStringLiteral("dst/Font.ttf"), "intruder");
        });
        const bool ok = CopyFileProgress(src, dst, &gauge, mode);
        if (mode == TCopyMode::cmNoReplace) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(ReadBytes(dst), QByteArray("intruder"));
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(ReadBytes(dst), Pattern(100000));
        }
        EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
    }
}

TEST_F(CopyTest, NewCopyIsReadableByOthers)
{
    box.write(QStringLiteral("src/Font.ttf"), "data");
    // With umask 022 an ordinary new file gets 0666 less 022, which is 0644. Temporary files are
    // often created as 0600, and a copy that kept that would be unreadable for other users.
    const mode_t old = ::umask(022);
    const bool ok = CopyFileProgress(src, dst);
    ::umask(old);
    // Checked only after the umask is restored, because a failing ASSERT leaves the test at once
    // and would carry the changed umask into later tests.
    ASSERT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dst).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0644));
}

// Target names up to the file system's limit of 255 bytes: the temporary
// file beside the target is named independently of the target's length.
TEST_F(CopyTest, TargetNamesUpToTheLongestTheFileSystemTakes)
{
    const QByteArray data = Pattern(70000);
    box.write(QStringLiteral("src/Font.ttf"), data);
    // The lengths include the ".ttf". A temporary name made by adding seven characters to the
    // target's would just fit at 248, giving 255, but not at 251, giving 258; at 255 nothing can
    // be added.
    for (const int length : {248, 251, 255}) {
        SCOPED_TRACE(length);
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".ttf");
        const QString target = box.file(QStringLiteral("dst/") + name);
        for (const TCopyMode mode : {TCopyMode::cmNoReplace, TCopyMode::cmReplace}) {
            QFile::remove(target);
            EXPECT_TRUE(CopyFileProgress(src, target, nullptr, mode));
            EXPECT_EQ(ReadBytes(target), data);
            EXPECT_EQ(TargetDir(), QStringList({name}));
        }
        // Replacing an existing file of that name works too.
        EXPECT_TRUE(CopyFileProgress(src, target, nullptr, TCopyMode::cmReplace));
        EXPECT_EQ(TargetDir(), QStringList({name}));
        // Clears the directory for the next length, whose listing must hold one name only.
        QFile::remove(target);
    }
}

// Replacing a file keeps what makes it that file for its users: its access
// mode (never wider, never narrower), a symbolic link to it, and its other
// names; where the last cannot be kept the copy is refused and nothing changes.
TEST_F(CopyTest, ReplacingKeepsTheTargetsModeAndIdentity)
{
    const QByteArray data = Pattern(50000);
    box.write(QStringLiteral("src/Font.ttf"), data);
    const QByteArray old = "the previous target";
    const QString real = box.file(QStringLiteral("dst/real.ttf"));
    const QString other = box.file(QStringLiteral("dst/other.ttf"));
    // For a refused case the mode is not looked at, so its value of 0 means nothing.
    struct Case
    {
        const char *name;
        std::function<void()> make; // makes dst (and files beside it)
        bool copies;
        mode_t mode;                // of the file that dst names afterwards
    };
    const auto plain = [&](mode_t mode) {
        // The mode is captured by value because the parameter is gone when the returned function
        // runs later. The rest are locals and members that outlive the loop.
        return [&, mode] {
            box.write(QStringLiteral("dst/Font.ttf"), old);
            ASSERT_EQ(::chmod(QFile::encodeName(dst).constData(), mode), 0);
        };
    };
    const Case cases[] = {
        {"private file", plain(0600), true, 0600},
        {"group-readable file", plain(0640), true, 0640},
        {"group-writable file", plain(0664), true, 0664},
        {"set-user-id bit is dropped", plain(04755), true, 0755},
        {"symbolic link to a private file",
         [&] {
             box.write(QStringLiteral("dst/real.ttf"), old);
             ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
             ASSERT_TRUE(QFile::link(QStringLiteral("real.ttf"), dst));
         },
         true, 0600},
        {"file with a second name",
         [&] {
             box.write(QStringLiteral("dst/Font.ttf"), old);
             ASSERT_EQ(::link(QFile::encodeName(dst).constData(), QFile::encodeName(other).constData()), 0);
         },
         false, 0},
        {"symbolic link to a file with a second name",
         [&] {
             box.write(QStringLiteral("dst/real.ttf"), old);
             ASSERT_EQ(::link(QFile::encodeName(real).constData(), QFile::encodeName(other).constData()), 0);
             ASSERT_TRUE(QFile::link(QStringLiteral("real.ttf"), dst));
         },
         false, 0},
    };
    const mode_t umask = ::umask(0); // a mode from the umask would be 0666 now
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a symbolic link takes the link and not the file behind it, so both names go in
        // turn and each case starts from an empty directory.
        for (const QString &e : TargetDir())
            QFile::remove(box.file(QStringLiteral("dst/") + e));
        c.make();
        struct stat before;
        // lstat looks at dst itself, so a link can be compared as a link before and after. The
        // later stat follows it to the file whose mode and link count matter.
        ASSERT_EQ(::lstat(QFile::encodeName(dst).constData(), &before), 0);
        const QStringList names = TargetDir();
        EXPECT_EQ(CopyFileProgress(src, dst), c.copies);
        EXPECT_EQ(TargetDir(), names) << "no name added or lost";
        struct stat after, linked;
        ASSERT_EQ(::lstat(QFile::encodeName(dst).constData(), &after), 0);
        EXPECT_EQ(S_ISLNK(after.st_mode), S_ISLNK(before.st_mode));
        ASSERT_EQ(::stat(QFile::encodeName(dst).constData(), &linked), 0);
        if (c.copies) {
            EXPECT_EQ(ReadBytes(dst), data);
            // The mask 07777 takes in the set-user-id, set-group-id and sticky bits; with 0777 a
            // copy that kept 04755 would pass as 0755.
            EXPECT_EQ(linked.st_mode & 07777, c.mode);
        } else {
            EXPECT_EQ(ReadBytes(dst), old);
            EXPECT_EQ(ReadBytes(other), old);
            // Replacing by rename would give dst a new file and leave the other name with the old
            // one, each with a count of 1. Two shows that the names were not split.
            EXPECT_EQ(linked.st_nlink, nlink_t(2)) << "the names still share the file";
        }
    }
    ::umask(umask);
}

// A checked copy takes only the file it was told of, whole and unchanged,
// and only when the finished copy passes; otherwise nothing is left.
TEST_F(CopyTest, CheckedCopyTakesOnlyTheKnownFileWhole)
{
    const QByteArray data = Pattern(200000);
    struct Case
    {
        const char *name;
        std::function<void()> before;               // after the identity is taken
        std::function<void()> during;               // at the first block
        bool accept;
        bool copies;
    };
    const auto nothing = [] {};
    // Keeps the same file and, in the table, the same length, so neither the inode nor the size
    // gives the change away.
    const auto rewrite = [&](const QByteArray &bytes) {
        return [&, bytes] {
            QFile f(src);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
            f.write(bytes);
        };
    };
    // The rename puts a different file under the old name. A copy that already has the old one
    // open could still read it to the end, so the name must be matched with the identity again.
    const auto replace = [&](const QByteArray &bytes) {
        return [&, bytes] {
            const QString other = box.write(QStringLiteral("src/other"), bytes);
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(src).constData()), 0);
        };
    };
    // Resizes either way: 40000 falls just past the first block of 32768, while 400000 makes the
    // source longer than the length that was first seen.
    const auto cut = [&](qint64 size) { return [&, size] { ASSERT_TRUE(QFile::resize(src, size)); }; };
    const Case cases[] = {
        {"unchanged", nothing, nothing, true, true},
        {"replaced by another file of the same size", replace(Pattern(200000).replace(0, 4, "XXXX")), nothing, true,
         false},
        {"rewritten in place", rewrite(Pattern(200000).replace(0, 4, "XXXX")), nothing, true, false},
        {"cut before the copy", cut(100000), nothing, true, false},
        {"deleted before the copy", [&] { QFile::remove(src); }, nothing, true, false},
        {"cut during the copy", nothing, cut(40000), true, false},
        {"grown during the copy", nothing, cut(400000), true, false},
        {"replaced during the copy", nothing, replace(Pattern(200000)), true, false},
        {"refused by the caller's test", nothing, nothing, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dst);
        box.write(QStringLiteral("src/Font.ttf"), data);
        TCopyChecks checks;
        checks.Source = FileIdentityOf(src);
        ASSERT_TRUE(checks.Source.Valid());
        QString accepted;
        // Receives the path of the finished copy while it still has its temporary name, and its
        // bytes must be complete by then. Returning false makes the copy fail and its file go
        // away.
        checks.Accept = [&](const QString &copy) {
            accepted = copy;
            EXPECT_EQ(ReadBytes(copy), data);
            return c.accept;
        };
        c.before();
        TGauge gauge;
        bool once = false;
        QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t) {
            // The signal comes for several blocks, but the source must be disturbed just once, at
            // the first.
            if (!once) {
                once = true;
                c.during();
            }
        });
        EXPECT_EQ(CopyFileProgress(src, dst, &gauge, TCopyMode::cmNoReplace, &checks), c.copies);
        if (c.copies) {
            EXPECT_EQ(ReadBytes(dst), data);
            EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
        } else {
            EXPECT_TRUE(TargetDir().isEmpty()) << TargetDir().join(',').toStdString();
        }
        // The path stays empty when the copy failed before asking. When it was asked, the
        // temporary name must follow the pattern by which leftover copies are recognized.
        if (!accepted.isEmpty())
            EXPECT_TRUE(IsPartialCopyName(QFileInfo(accepted).fileName())) << accepted.toStdString();
    }
}

// Only files of the copy's own pattern that no running copy holds go; a
// name that merely looks alike, a link, a directory or a locked file stay.
// A sparse file copies with its holes kept: the same bytes, and no more
// blocks on disk than the source has (a copy that wrote the holes out would
// take their whole length).
struct SparseCase
{
    const char *name;
    std::vector<std::pair<qint64, int>> data; // offset, length of each part written
    qint64 size;                              // the file's length
};

void PrintTo(const SparseCase &c, std::ostream *os)
{
    *os << c.name;
}

class SparseCopyTest : public ::testing::TestWithParam<SparseCase>
{
};

constexpr qint64 MiB = qint64(1) << 20;

// Each part is written at its offset; seeking past the end and writing there leaves a hole
// between. After the copy the sizes and bytes must match, the blocks on disk must not grow, and
// the last position must be 100 even when the source is one long hole.
TEST_P(SparseCopyTest, HolesStayHoles)
{
    const SparseCase &c = GetParam();
    TestSandbox box;
    const QString src = box.file(QStringLiteral("a.ttf"));
    const QString dst = box.file(QStringLiteral("fonts/a.ttf"));
    // A directory of its own for the target, so that the listing at the end does not include the
    // source.
    QDir().mkpath(box.file(QStringLiteral("fonts")));
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The parts must lie within the final size, because the resize below would cut off what
        // goes beyond it.
        for (const auto &[at, length] : c.data)
            ASSERT_TRUE(f.seek(at) && f.write(Pattern(length)) == length);
        ASSERT_TRUE(f.resize(c.size)); // as truncate(1) makes it: no disk taken
    }
    struct stat a;
    ASSERT_EQ(::stat(QFile::encodeName(src).constData(), &a), 0);
    // st_blocks counts units of 512 bytes. The size condition exempts the small case without
    // holes, which takes its full length on disk by design and would otherwise be skipped.
    if (c.size > 4 * MiB && qint64(a.st_blocks) * 512 >= c.size)
        GTEST_SKIP() << "this file system keeps no holes";

    TGauge gauge;
    std::vector<int> shown;
    QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t p) { shown.push_back(p); });
    ASSERT_TRUE(CopyFileProgress(src, dst, &gauge, TCopyMode::cmNoReplace));
    struct stat b;
    ASSERT_EQ(::stat(QFile::encodeName(dst).constData(), &b), 0);
    EXPECT_EQ(b.st_size, a.st_size);
    // The allowance of 64 blocks is 32 KiB, enough for differences in allocation but far below the
    // megabytes that a written-out hole would add.
    EXPECT_LE(b.st_blocks, a.st_blocks + 64) << "holes were written out";
    EXPECT_EQ(ReadBytes(dst), ReadBytes(src));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100);
    EXPECT_EQ(EntriesOf(box.file(QStringLiteral("fonts"))), QStringList({QStringLiteral("a.ttf")}));
}

const SparseCase sparseCases[] = {
    {"HoleAtTheEnd", {{0, 70000}}, 24 * MiB},
    {"HoleAtTheStart", {{16 * MiB, 40000}}, 16 * MiB + 40000},
    {"HolesBetweenParts", {{0, 5000}, {8 * MiB, 70000}, {20 * MiB, 100}}, 24 * MiB},
    {"NothingButAHole", {}, 16 * MiB},
    {"NoHole", {{0, 300000}}, 300000},
};

INSTANTIATE_TEST_SUITE_P(Table, SparseCopyTest, ::testing::ValuesIn(sparseCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A display whose Cancel was clicked after `blocks` steps.
class CancellingDisplay final : public TProgressDisplay
{
public:
    explicit CancellingDisplay(int blocks) : left_(blocks) {}
    void ShowFraction(double) override {}
    // Counts down before comparing, so a value of 1 refuses at the first call, and 3 agrees twice
    // and refuses at the third.
    bool GoOn() override { return --left_ > 0; }

private:
    int left_;
};

// A copy stopped part way fails and leaves neither the target nor a
// temporary file; an existing target stays as it was.
TEST_F(CopyTest, CancelledCopyLeavesNothing)
{
    box.write(QStringLiteral("src/Font.ttf"), Pattern(200000));
    // 200000 bytes take seven blocks, so both values stop the copy well before its end: one at the
    // first question, the other after some blocks.
    for (const int blocks : {1, 3}) {
        CancellingDisplay cancel(blocks);
        EXPECT_FALSE(CopyFileProgress(src, dst, &cancel, TCopyMode::cmNoReplace)) << blocks;
        EXPECT_TRUE(TargetDir().isEmpty()) << blocks;
    }
    const QByteArray old = Pattern(1000);
    box.write(QStringLiteral("dst/Font.ttf"), old);
    CancellingDisplay cancel(2);
    EXPECT_FALSE(CopyFileProgress(src, dst, &cancel, TCopyMode::cmReplace));
    EXPECT_EQ(ReadBytes(dst), old);
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

// Sets up abandoned copies among names that must survive, then compares the returned count and the
// sorted listing. The running copy, the link and the directory have perfectly matching names, so
// only the lock or the kind of entry can spare them.
TEST(RemoveStalePartialCopies, RemovesOnlyAbandonedCopiesOfItsOwn)
{
    TestSandbox box;
    const QString dir = box.file(QStringLiteral("fonts"));
    const QStringList stale = {QStringLiteral(".zelvar-copy-a1B2c3"), QStringLiteral(".zelvar-copy-ZZZZZZ")};
    const QStringList foreign = {
        QStringLiteral("Font.ttf"),
        QStringLiteral(".zelvar-copy-abc"),       // too short
        QStringLiteral(".zelvar-copy-abcdefg"),   // too long
        QStringLiteral(".zelvar-copy-ab_d-f"),    // not of the random alphabet
        QStringLiteral("zelvar-copy-abcdef"),     // not hidden
        QStringLiteral(".Font.ttf.a1B2c3"),       // another program's
    };
    for (const QString &n : stale + foreign)
        box.write(QStringLiteral("fonts/") + n, "partial");
    // A copy in progress, a link of the pattern to a file, a directory of the pattern.
    const QString running = box.write(QStringLiteral("fonts/.zelvar-copy-RUNNIN"), "in progress");
    const int fd = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // A flock belongs to the open file description, so it also blocks an attempt made through a
    // second open in this same process. That lets the test play the running copy without another
    // process; the descriptor must stay open until the listing is checked, since closing it ends
    // the lock.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("Font.ttf"), dir + QStringLiteral("/.zelvar-copy-Link00")));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/.zelvar-copy-Dir000")));

    EXPECT_EQ(RemoveStalePartialCopies(dir), int(stale.size()));
    QStringList kept = foreign;
    kept << QStringLiteral(".zelvar-copy-RUNNIN") << QStringLiteral(".zelvar-copy-Link00")
         << QStringLiteral(".zelvar-copy-Dir000");
    kept.sort();
    QStringList left = EntriesOf(dir);
    left.sort();
    EXPECT_EQ(left, kept);
    ::close(fd);
    // A directory that does not exist counts as having nothing to remove, not as an error.
    EXPECT_EQ(RemoveStalePartialCopies(box.file(QStringLiteral("missing"))), 0);
}

} // namespace
