// File figures: the file list of a large directory, the settings file and
// the installation copy.
#include "benchsupport.h"

#include "platform/widgets/filectrls.h"
#include "util/fileutils.h"
#include "util/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// 5,000 font file names (*.ttf and *.TTF) and 5,000 other files.
QString BigDirectory()
{
    static const QString dir = [] {
        const QString d = ScratchPath(QStringLiteral("dir5000/"));
        for (int i = 0; i < 5000; ++i) {
            const QString font = QStringLiteral("Font %1 Regular.%2").arg(i, 4, 10, QLatin1Char('0'))
                                     .arg(i % 2 ? QStringLiteral("TTF") : QStringLiteral("ttf"));
            QFile(d + font).open(QIODevice::WriteOnly);
            QFile(d + QStringLiteral("Note %1.txt").arg(i, 4, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
        }
        return d;
    }();
    return dir;
}

void BM_Directory(benchmark::State &state)
{
    const QString dir = BigDirectory();
    TFileListBox list;
    list.SetMask(QStringLiteral("*.TTF"));
    list.SetDirectory(dir);
    for (auto _ : state)
        list.Update();
    if (list.count() != 5000)
        state.SkipWithError("the file list does not show the 5,000 font files");
}

// Reading the directory once.
void BM_DirectoryBound(benchmark::State &state)
{
    const QByteArray dir = QFile::encodeName(BigDirectory());
    for (auto _ : state) {
        int n = 0;
        if (DIR *d = ::opendir(dir.constData())) {
            while (::readdir(d))
                ++n;
            ::closedir(d);
        }
        benchmark::DoNotOptimize(n);
    }
}

constexpr int SettingsLines = 10000;

// The sample text of 10,000 lines written and read back as the main window
// does: one instance writes the count and every line, another reads them.
// Writes the sample text's lines as the main window stores them.
void WriteSettingsLines(const QString &file)
{
    const QString line = SampleText().section(QLatin1Char('\n'), 1, 1);
    TIniFile ini(file);
    ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/usr/share/fonts"));
    ini.WriteInteger(QStringLiteral("text"), QStringLiteral("count"), SettingsLines);
    for (int i = 0; i < SettingsLines; ++i)
        ini.WriteString(QStringLiteral("text"), QString::number(i), line);
    ini.UpdateFile();
}

void SettingsBatch(benchmark::State &state, const QString &file, bool fresh)
{
    for (auto _ : state) {
        if (fresh)
            QFile::remove(file);
        WriteSettingsLines(file);
        TIniFile ini(file);
        const int n = ini.ReadInteger(QStringLiteral("text"), QStringLiteral("count"), 0);
        qsizetype total = 0;
        for (int i = 0; i < n; ++i)
            total += ini.ReadString(QStringLiteral("text"), QString::number(i), QString()).size();
        benchmark::DoNotOptimize(total);
    }
}

void BM_Settings(benchmark::State &state)
{
    SettingsBatch(state, ScratchPath(QStringLiteral("settings/Zelvar.ini")), true);
}

// Not in the table: the same batch when the file already exists. Replacing
// a file flushes the new content to disk before the rename, so that a crash
// leaves the old file or the new one; a new file has nothing to lose and
// skips that wait.
void BM_SettingsReplacing(benchmark::State &state)
{
    SettingsBatch(state, ScratchPath(QStringLiteral("settings/Replaced.ini")), false);
}

// One pass of plain file I/O over the same file: read it whole, write it whole.
void BM_SettingsBound(benchmark::State &state)
{
    // A file of its own: the runs of all rows are interleaved, so the
    // figure's file may not be there yet.
    const QString file = ScratchPath(QStringLiteral("settings/Bound.ini"));
    const QString copy = ScratchPath(QStringLiteral("settings/copy.ini"));
    if (!QFileInfo::exists(file))
        WriteSettingsLines(file);
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile out(copy);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
        if (bytes.size() < SettingsLines * 20)
            state.SkipWithError("the settings file was not written");
    }
}

// A settings file of 1,000,000 small sections (13 MB), the program's own
// sections last, as a file that other programs filled may be.
QByteArray ManySections()
{
    QByteArray bytes;
    bytes.reserve(14 << 20);
    for (int i = 0; i < 1000000; ++i)
        bytes += "[s" + QByteArray::number(i) + "]\nk=1\n";
    bytes += "[options]\ndir=/usr/share/fonts\n[text]\ncount=1\n0=The quick brown fox\n";
    return bytes;
}

QString ManySectionsFile(const QString &name)
{
    const QString path = ScratchPath(QStringLiteral("sections/") + name);
    if (!QFileInfo::exists(path))
        WriteFile(path, ManySections());
    return path;
}

// Gives a file a modification time it never had, so that it is read afresh.
void Touch(const QString &path)
{
    static long n = 0;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(1000000 + ++n), 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// What the start reads of that file: the directory and the sample.
void BM_SettingsSections(benchmark::State &state)
{
    const QString file = ManySectionsFile(QStringLiteral("Zelvar.ini"));
    for (auto _ : state) {
        state.PauseTiming();
        Touch(file);
        state.ResumeTiming();
        TIniFile ini(file);
        const QString dir = ini.ReadString(QStringLiteral("options"), QStringLiteral("dir"), QString());
        const int n = ini.ReadInteger(QStringLiteral("text"), QStringLiteral("count"), 0);
        if (dir != QStringLiteral("/usr/share/fonts") || n != 1
            || ini.ReadString(QStringLiteral("text"), QStringLiteral("0"), QString()).isEmpty())
            state.SkipWithError("the settings were not read back");
    }
}

// Reading the same file whole and finding its line breaks.
void BM_SettingsSectionsBound(benchmark::State &state)
{
    const QString file = ManySectionsFile(QStringLiteral("Zelvar.ini"));
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        const char *p = bytes.constData();
        const char *end = p + bytes.size();
        qsizetype lines = 0;
        while ((p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) != nullptr) {
            ++lines;
            ++p;
        }
        benchmark::DoNotOptimize(lines);
    }
}

// Memory (KiB) that reading the file at start takes and keeps (the parsed
// file stays cached), measured in a child process with a fresh cache; bound:
// the file's size.
void BM_SettingsSectionsMemory(benchmark::State &state)
{
    const QString file = ManySectionsFile(QStringLiteral("Memory.ini"));
    long added = -1;
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(out[0]);
            Touch(file);
            const long before = HeapInUseKiB();
            {
                TIniFile ini(file);
                benchmark::DoNotOptimize(ini.ReadString(QStringLiteral("options"), QStringLiteral("dir"), QString()));
            }
            const long kept = HeapInUseKiB() - before;
            ::write(out[1], &kept, sizeof kept);
            ::_exit(0);
        }
        ::close(out[1]);
        if (::read(out[0], &added, sizeof added) != sizeof added)
            added = -1;
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (added < 0)
        state.SkipWithError("the child did not report");
    state.counters["value"] = double(added);
    state.counters["bound"] = double(QFileInfo(file).size() / 1024);
}

QString CopySource()
{
    static const QString path = [] {
        const QString p = ScratchPath(QStringLiteral("copy/source.ttf"));
        QByteArray bytes(64 << 20, Qt::Uninitialized);
        QRandomGenerator gen(10);
        gen.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        WriteFile(p, bytes);
        return p;
    }();
    return path;
}

void BM_InstallCopy(benchmark::State &state)
{
    const QString source = CopySource();
    const QString target = ScratchPath(QStringLiteral("copy/fonts/target.ttf"));
    for (auto _ : state) {
        if (!CopyFileProgress(source, target, nullptr, TCopyMode::cmNoReplace))
            state.SkipWithError("copy failed");
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

// Copies a file with the system's cp; false when cp fails.
bool RunCp(const QByteArray &source, const QByteArray &target)
{
    char *argv[] = {const_cast<char *>("cp"), const_cast<char *>(source.constData()),
                    const_cast<char *>(target.constData()), nullptr};
    pid_t pid = 0;
    int status = 0;
    return posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid
        && status == 0;
}

// cp of the same file.
void BM_InstallCopyBound(benchmark::State &state)
{
    const QByteArray source = QFile::encodeName(CopySource());
    const QByteArray target = QFile::encodeName(ScratchPath(QStringLiteral("copy/fonts/cp.ttf")));
    for (auto _ : state) {
        if (!RunCp(source, target))
            state.SkipWithError("cp failed");
        state.PauseTiming();
        ::unlink(target.constData());
        state.ResumeTiming();
    }
}

// Not in the table: cp followed by putting the copy on disk (fsync), the
// guarantee CopyFileProgress gives when it replaces an existing target.
void BM_InstallCopyCpFsync(benchmark::State &state)
{
    const QByteArray source = QFile::encodeName(CopySource());
    const QByteArray target = QFile::encodeName(ScratchPath(QStringLiteral("copy/fonts/cpsync.ttf")));
    for (auto _ : state) {
        if (!RunCp(source, target))
            state.SkipWithError("cp failed");
        const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        state.PauseTiming();
        ::unlink(target.constData());
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_Directory)->Name("directory_5000")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_DirectoryBound)->Name("directory_5000/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_Settings)->Name("settings")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_SettingsBound)->Name("settings/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_SettingsReplacing)->Name("settings/safe_replace")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_SettingsSections)->Name("settings_sections")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_SettingsSectionsBound)->Name("settings_sections/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_SettingsSectionsMemory)->Name("settings_sections_memory")->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_InstallCopy)->Name("install_copy")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_InstallCopyBound)->Name("install_copy/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_InstallCopyCpFsync)->Name("info/cp_then_fsync")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
