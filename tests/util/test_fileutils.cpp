#include "childprocess.h"
#include "support/testsupport.h"

#include "platform/widgets/gauge.h"
#include "util/fileutils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

void SetLastWrite(const QString &path, const QDateTime &when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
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

INSTANTIATE_TEST_SUITE_P(Table, StripTest, ::testing::ValuesIn(stripCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ExtractBaseName, CutsAtFirstFullStopOfTheName)
{
    EXPECT_EQ(ExtractBaseName(QStringLiteral("/fonts/Vera.Sans.ttf")), QStringLiteral("Vera"));
    EXPECT_EQ(ExtractBaseName(QStringLiteral("/fonts.d/plain")), QStringLiteral("plain"));
    EXPECT_EQ(ExtractBaseName(QStringLiteral("/fonts/.hidden.ttf")), QString());
    EXPECT_EQ(ExtractBaseName(QString(300, QLatin1Char('a'))).size(), 255);
}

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
    TestSandbox box;
    QString src = box.file(QStringLiteral("src/Font.ttf"));
    QString dst = box.file(QStringLiteral("dst/Font.ttf"));

    void SetUp() override
    {
        QDir().mkpath(box.file(QStringLiteral("dst")));
    }
    QStringList TargetDir() const { return EntriesOf(box.file(QStringLiteral("dst"))); }
};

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
    EXPECT_FALSE(QFileInfo::exists(box.file(QStringLiteral("src/FONT.TTF"))));
    EXPECT_EQ(EntriesOf(box.file(QStringLiteral("src"))).size(), 3);
}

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
    EXPECT_LE(std::abs(QFileInfo(dst).lastModified().secsTo(when)), 2);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

struct ProgressCase
{
    const char *name;
    int size;   // bytes
    int min;
    int max;
    std::vector<int> shown;
};

void PrintTo(const ProgressCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyProgressTest : public ::testing::TestWithParam<ProgressCase>
{
};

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
    QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t p) { shown.push_back(p); });
    ASSERT_TRUE(CopyFileProgress(src, dst, &gauge));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(ReadBytes(dst), data);
}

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
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(box.file(QStringLiteral("dst"))).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const QByteArray data = Pattern(98304);
    const QString source = other.filePath(QStringLiteral("Font.ttf"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
    f.close();
    TGauge gauge;
    std::vector<int> shown;
    QObject::connect(&gauge, &TGauge::ProgressChanged, [&](std::int32_t p) { shown.push_back(p); });
    ASSERT_TRUE(CopyFileProgress(source, dst, &gauge, TCopyMode::cmNoReplace));
    EXPECT_EQ(ReadBytes(dst), data);
    EXPECT_EQ(shown, std::vector<int>({33, 67, 100}));
    EXPECT_EQ(TargetDir(), QStringList({QStringLiteral("Font.ttf")}));
}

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

TEST_F(CopyTest, PipeAsSourceFailsWithoutWaiting)
{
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
    const int rc = RunInChild([&] {
        if (!ObeyFilePermissions())
            return ChildCannotSetUp;
        return CopyFileProgress(src, dst) ? 1 : 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(TargetDir().isEmpty());
}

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
    const mode_t old = ::umask(022);
    const bool ok = CopyFileProgress(src, dst);
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dst).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0644));
}

} // namespace
