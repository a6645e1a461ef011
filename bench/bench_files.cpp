// File figures: the file list of a large directory, the settings file and
// the installation copy.
#include "benchsupport.h"

#include "platform/widgets/filectrls.h"
#include "util/fileutils.h"
#include "util/inifile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <dirent.h>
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
void SettingsBatch(benchmark::State &state, const QString &file, bool fresh)
{
    const QString line = SampleText().section(QLatin1Char('\n'), 1, 1);
    for (auto _ : state) {
        if (fresh)
            QFile::remove(file);
        {
            TIniFile ini(file);
            ini.WriteString(QStringLiteral("options"), QStringLiteral("dir"), QStringLiteral("/usr/share/fonts"));
            ini.WriteInteger(QStringLiteral("text"), QStringLiteral("count"), SettingsLines);
            for (int i = 0; i < SettingsLines; ++i)
                ini.WriteString(QStringLiteral("text"), QString::number(i), line);
            ini.UpdateFile();
        }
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
    const QString file = ScratchPath(QStringLiteral("settings/Zelvar.ini"));
    const QString copy = ScratchPath(QStringLiteral("settings/copy.ini"));
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        QFile out(copy);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
        if (bytes.size() < SettingsLines * 20)
            state.SkipWithError("no settings file (run the figure first)");
    }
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
BENCHMARK(BM_SettingsReplacing)->Name("info/settings_replacing_the_file")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_InstallCopy)->Name("install_copy")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_InstallCopyBound)->Name("install_copy/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_InstallCopyCpFsync)->Name("info/cp_then_fsync")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
