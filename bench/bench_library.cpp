// Font library figures: indexing a library of 20,000 font files, looking
// over it again unchanged, searches over its faces in memory, and the memory
// it takes. The library folder (symbolic links to the installed fonts), the
// indexed store and fontconfig's cache of the same folder are made once per
// run and shared by the rows.
#include "benchsupport.h"

#include "library/library.h"
#include "library/libraryindexer.h"
#include "library/librarysearch.h"
#include "library/librarystore.h"
#include "library/query.h"
#include "textengine/textface.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The number of files of the library (20,000; ZELVAR_BENCH_LIBRARY_FILES
// sets fewer for trials). bench_main.cpp names it in the table.
int LibraryBenchFiles()
{
    static const int n = [] {
        const int v = qEnvironmentVariableIntValue("ZELVAR_BENCH_LIBRARY_FILES");
        return v > 0 ? v : 20000;
    }();
    return n;
}

namespace {

constexpr int FilesPerFolder = 500;

// The library folder: LibraryBenchFiles() symbolic links, 500 to a
// subfolder, to the installed .ttf and .otf files in turn.
struct TLibraryFolder
{
    QString error;             // non-empty: it could not be made
    QString folder;
    QStringList sources;       // the installed files linked to
    QStringList paths;         // every link
    QList<QByteArray> encoded; // the same, as the file system names them
};

quint16 Be16(const QByteArray &b, qsizetype at)
{
    const auto *u = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16((u[0] << 8) | u[1]);
}

quint32 Be32(const QByteArray &b, qsizetype at)
{
    return (quint32(Be16(b, at)) << 16) | Be16(b, at + 2);
}

// The bytes of a variable font whose GSUB feature "dlig" is renamed "liga";
// empty for other fonts.
QByteArray WithLigaFeature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = file.readAll();
    if (b.size() < 12)
        return {};
    bool renamed = false, variable = false;
    for (int t = 0, tables = Be16(b, 4); t < tables && 12 + 16 * (t + 1) <= b.size(); ++t) {
        const qsizetype record = 12 + 16 * t;
        variable = variable || std::memcmp(b.constData() + record, "fvar", 4) == 0;
        if (std::memcmp(b.constData() + record, "GSUB", 4) != 0)
            continue;
        const qsizetype gsub = Be32(b, record + 8);
        if (gsub + 10 > b.size())
            return {};
        const qsizetype list = gsub + Be16(b, gsub + 6);
        if (list + 2 > b.size())
            return {};
        for (int i = 0, count = Be16(b, list); i < count && list + 2 + 6 * (i + 1) <= b.size(); ++i) {
            char *tag = b.data() + list + 2 + 6 * i;
            if (std::memcmp(tag, "dlig", 4) == 0) {
                std::memcpy(tag, "liga", 4);
                renamed = true;
            }
        }
    }
    return renamed && variable ? b : QByteArray();
}

// A few generated variants among the sources: the installed variable fonts
// with a "liga" feature (no installed one has both, and the mixed search
// asks for them).
QStringList LigatureVariants(const QStringList &sources)
{
    QStringList made;
    for (const QString &source : sources) {
        const QByteArray bytes = WithLigaFeature(source);
        const QString path = ScratchPath(QStringLiteral("library/variants/liga-") + QFileInfo(source).fileName());
        if (!bytes.isEmpty() && WriteFile(path, bytes))
            made.append(path);
    }
    return made;
}

const TLibraryFolder &LibraryFolder()
{
    static const TLibraryFolder made = [] {
        TLibraryFolder f;
        QSet<QString> seen;
        QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                        QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString canonical = QFileInfo(it.next()).canonicalFilePath();
            if (!canonical.isEmpty() && !seen.contains(canonical)) {
                seen.insert(canonical);
                f.sources.append(canonical);
            }
        }
        f.sources.sort();
        f.sources += LigatureVariants(f.sources);
        if (f.sources.isEmpty()) {
            f.error = QStringLiteral("no .ttf or .otf file under /usr/share/fonts");
            return f;
        }
        f.folder = ScratchPath(QStringLiteral("library/folder"));
        const int n = LibraryBenchFiles();
        for (int i = 0; i < n; ++i) {
            const QString source = f.sources[i % f.sources.size()];
            const QString dir = f.folder + QStringLiteral("/d%1").arg(i / FilesPerFolder, 3, 10, QLatin1Char('0'));
            if (i % FilesPerFolder == 0)
                QDir().mkpath(dir);
            const QString link = dir + QStringLiteral("/%1-%2").arg(i, 5, 10, QLatin1Char('0')).arg(QFileInfo(source).fileName());
            if (::symlink(QFile::encodeName(source).constData(), QFile::encodeName(link).constData()) != 0) {
                f.error = QStringLiteral("cannot make the library folder's links");
                return f;
            }
            f.paths.append(link);
            f.encoded.append(QFile::encodeName(link));
        }
        return f;
    }();
    return made;
}

// Reads every linked file once, so that the timed runs read from the file
// cache (the links' targets are a few dozen megabytes).
void WarmFiles(const TLibraryFolder &f)
{
    std::vector<char> buffer(1 << 20);
    for (const QString &source : f.sources) {
        const int fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    }
}

void RemoveDatabase(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// A store of its own with the library folder added; throws TStoreError.
std::unique_ptr<TLibraryStore> OpenStore(const TLibraryPaths &paths, const QString &folder)
{
    auto store = std::make_unique<TLibraryStore>(paths);
    store->Open();
    if (!store->Folders().contains(folder))
        store->AddFolder(folder);
    return store;
}

// The library indexed once: its store (the relook and search rows use it),
// and a copy of it that only the memory rows' child processes open (SQLite's
// locks would not survive a fork on files this process has open).
struct TIndexedLibrary
{
    QString error;
    TLibraryPaths paths, copy;
    qint64 diskBytes = 0; // the index on disk, once closed
};

const TIndexedLibrary &IndexedLibrary()
{
    static const TIndexedLibrary made = [] {
        TIndexedLibrary l;
        const TLibraryFolder &f = LibraryFolder();
        if (!f.error.isEmpty()) {
            l.error = f.error;
            return l;
        }
        WarmFiles(f);
        l.paths = {ScratchPath(QStringLiteral("library/indexed/index.sqlite")),
                   ScratchPath(QStringLiteral("library/indexed/user.sqlite"))};
        l.copy = {ScratchPath(QStringLiteral("library/copy/index.sqlite")),
                  ScratchPath(QStringLiteral("library/copy/user.sqlite"))};
        try {
            auto store = OpenStore(l.paths, f.folder);
            const TIndexOutcome o = UpdateLibraryIndex(*store, {}, {}, nullptr);
            if (o.read != f.paths.size() || !o.notices.isEmpty() || store->InMemory()) {
                l.error = QStringLiteral("the library was not indexed whole: %1 files read; %2")
                              .arg(o.read)
                              .arg(o.notices.join(QLatin1Char(' ')));
                return l;
            }
        } catch (const TStoreError &e) {
            l.error = e.Message();
            return l;
        }
        // Closed: the write-ahead log is back in the file.
        for (const char *suffix : {"", "-wal"}) {
            const QString from = l.paths.indexFile + QLatin1String(suffix);
            if (QFileInfo::exists(from)) {
                l.diskBytes += QFileInfo(from).size();
                QFile::copy(from, l.copy.indexFile + QLatin1String(suffix));
            }
        }
        QFile::copy(l.paths.userFile, l.copy.userFile);
        return l;
    }();
    return made;
}

// The indexed library open and loaded, for the searches.
TLibrary *SearchLibrary(benchmark::State &state)
{
    static std::unique_ptr<TLibrary> library;
    static QString error;
    if (!library && error.isEmpty()) {
        const TIndexedLibrary &l = IndexedLibrary();
        error = l.error;
        if (error.isEmpty()) {
            library = std::make_unique<TLibrary>(l.paths);
            try {
                library->Open();
            } catch (const TStoreError &e) {
                error = e.Message();
                library.reset();
            }
        }
        if (library && library->Faces().isEmpty()) {
            error = QStringLiteral("the library holds no faces");
            library.reset();
        }
    }
    if (!library)
        state.SkipWithError(error.toStdString().c_str());
    return library.get();
}

// fontconfig over the library folder alone, its cache (in the scratch
// directory) built once.
FcConfig *LibraryFontConfig(benchmark::State &state)
{
    static FcConfig *config = nullptr;
    static std::string error;
    if (!config && error.empty()) {
        const TLibraryFolder &f = LibraryFolder();
        error = f.error.toStdString();
        if (error.empty()) {
            WarmFiles(f);
            const QString cache = ScratchPath(QStringLiteral("library/fontconfig-cache/"));
            const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                   "<fontconfig><dir>" + f.folder.toHtmlEscaped().toUtf8() + "</dir><cachedir>"
                                   + cache.toHtmlEscaped().toUtf8() + "</cachedir></fontconfig>\n";
            config = FcConfigCreate();
            if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(xml.constData()), FcTrue)
                || !FcConfigBuildFonts(config)) {
                FcConfigDestroy(config);
                config = nullptr;
                error = "fontconfig cannot list the library folder";
            }
        }
    }
    if (!config)
        state.SkipWithError(error.c_str());
    return config;
}

// 1. Indexing: every file read anew into a fresh index.

void BM_LibraryIndex(benchmark::State &state)
{
    const TLibraryFolder &f = LibraryFolder();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    WarmFiles(f);
    const TLibraryPaths paths{ScratchPath(QStringLiteral("library/fresh/index.sqlite")),
                              ScratchPath(QStringLiteral("library/fresh/user.sqlite"))};
    TIndexOutcome outcome;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            RemoveDatabase(paths.indexFile);
            auto store = OpenStore(paths, f.folder);
            state.ResumeTiming();
            outcome = UpdateLibraryIndex(*store, {}, {}, nullptr);
            state.PauseTiming();
            store.reset();
            state.ResumeTiming();
        }
    } catch (const TStoreError &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    state.counters["files"] = outcome.read;
    if (outcome.read != f.paths.size())
        state.SkipWithError("not every file was read");
}

// FreeType alone on the same files, on as many threads: each file read whole,
// each face opened from its bytes, its name, OS/2, GSUB, GPOS and fvar tables
// loaded and its character map walked.
void BM_LibraryIndexBound(benchmark::State &state)
{
    const TLibraryFolder &f = LibraryFolder();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    WarmFiles(f);
    const int threads = std::max(1, QThread::idealThreadCount());
    std::atomic<long> faces{0};
    for (auto _ : state) {
        std::atomic<int> next{0};
        faces = 0;
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&] {
                FT_Library lib = nullptr;
                FT_Init_FreeType(&lib);
                std::vector<unsigned char> bytes, table;
                long opened = 0;
                for (int i; (i = next.fetch_add(1)) < f.encoded.size();) {
                    const int fd = ::open(f.encoded[i].constData(), O_RDONLY | O_CLOEXEC);
                    struct stat st;
                    if (fd < 0 || ::fstat(fd, &st) != 0) {
                        if (fd >= 0)
                            ::close(fd);
                        continue;
                    }
                    bytes.resize(size_t(st.st_size));
                    size_t got = 0;
                    for (ssize_t r; got < bytes.size() && (r = ::read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
                        got += size_t(r);
                    ::close(fd);
                    for (FT_Long index = 0, count = 1; index < count; ++index) {
                        FT_Face face = nullptr;
                        if (FT_New_Memory_Face(lib, bytes.data(), FT_Long(got), index, &face) != 0)
                            break;
                        count = face->num_faces;
                        for (const FT_ULong tag : {TTAG_name, TTAG_OS2, TTAG_GSUB, TTAG_GPOS, TTAG_fvar}) {
                            FT_ULong length = 0;
                            if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0)
                                continue;
                            table.resize(length);
                            FT_Load_Sfnt_Table(face, tag, 0, table.data(), &length);
                        }
                        FT_UInt glyph = 0;
                        unsigned long characters = 0;
                        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
                            ++characters;
                        benchmark::DoNotOptimize(characters);
                        FT_Done_Face(face);
                        ++opened;
                    }
                }
                FT_Done_FreeType(lib);
                faces += opened;
            });
        }
        for (std::thread &t : pool)
            t.join();
    }
    state.counters["faces"] = double(faces.load());
    state.counters["threads"] = threads;
}

// 2. Looking over the unchanged library again: nothing to read.

void BM_LibraryRelook(benchmark::State &state)
{
    const TIndexedLibrary &l = IndexedLibrary();
    if (!l.error.isEmpty()) {
        state.SkipWithError(l.error.toStdString().c_str());
        return;
    }
    static std::unique_ptr<TLibraryStore> store;
    TIndexOutcome outcome;
    try {
        if (!store) {
            store = std::make_unique<TLibraryStore>(l.paths);
            store->Open();
        }
        for (auto _ : state)
            outcome = UpdateLibraryIndex(*store, {}, {}, nullptr);
    } catch (const TStoreError &e) {
        state.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
    if (outcome.read + outcome.moved + outcome.removed + outcome.missing != 0)
        state.SkipWithError("the unchanged library was read again");
}

// A stat() of every file.
void BM_LibraryRelookBound(benchmark::State &state)
{
    const TLibraryFolder &f = LibraryFolder();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        long size = 0;
        for (const QByteArray &path : f.encoded) {
            struct stat st;
            if (::stat(path.constData(), &st) == 0)
                size += st.st_size;
        }
        benchmark::DoNotOptimize(size);
    }
}

// 3. Searches over the faces in memory, against fontconfig's list of the
// same files for the same language.

void LibrarySearch(benchmark::State &state, const QString &text)
{
    TLibrary *library = SearchLibrary(state);
    if (!library)
        return;
    qsizetype found = 0;
    for (auto _ : state) {
        TQuery query;
        TQueryError error;
        if (!ParseQuery(text, &query, &error)) {
            state.SkipWithError(error.message.toStdString().c_str());
            return;
        }
        const QList<int> results = library->Search(query);
        found = results.size();
        benchmark::DoNotOptimize(results.constData());
    }
    state.counters["faces"] = double(found);
    state.counters["of"] = double(library->Faces().size());
    if (found == 0)
        state.SkipWithError("the search found nothing");
}

// FcFontList of the faces (file and index) that cover the language.
void FontconfigLanguageList(benchmark::State &state, const char *pattern)
{
    FcConfig *config = LibraryFontConfig(state);
    if (!config)
        return;
    int found = 0, instances = 0;
    for (auto _ : state) {
        FcPattern *p = FcNameParse(reinterpret_cast<const FcChar8 *>(pattern));
        FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        FcFontSet *set = FcFontList(config, p, objects);
        found = set ? set->nfont : 0;
        benchmark::DoNotOptimize(found);
        state.PauseTiming();
        // fontconfig lists a variable font's named instances as faces of
        // their own (index above 0xffff); the library holds one face.
        instances = 0;
        for (int i = 0; i < found; ++i) {
            int index = 0;
            if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) == FcResultMatch && index > 0xffff)
                ++instances;
        }
        state.ResumeTiming();
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(p);
    }
    state.counters["faces"] = found;
    state.counters["named_instances"] = instances;
    if (found == 0)
        state.SkipWithError("fontconfig listed nothing");
}

void BM_LibrarySearchLang(benchmark::State &state) { LibrarySearch(state, QStringLiteral("lang:hu")); }
void BM_LibrarySearchLangBound(benchmark::State &state) { FontconfigLanguageList(state, ":lang=hu"); }
void BM_LibrarySearchMix(benchmark::State &state)
{
    LibrarySearch(state, QStringLiteral("feature:liga axis:wght -mono lang:de"));
}
void BM_LibrarySearchMixBound(benchmark::State &state) { FontconfigLanguageList(state, ":lang=de"); }

// 4. has: over every face, against shaping the text once with each face.

const QString HasText = QStringLiteral(u"Őő₿");

void BM_LibraryHas(benchmark::State &state)
{
    LibrarySearch(state, QStringLiteral("has:\"%1\"").arg(HasText));
}

void BM_LibraryHasBound(benchmark::State &state)
{
    TLibrary *library = SearchLibrary(state);
    if (!library)
        return;
    for (auto _ : state) {
        long shown = 0;
        for (const TFaceRecord &face : library->Faces()) {
            const auto textFace = TTextFace::FromFile(face.path, face.faceIndex);
            hb_font_t *font = hb_font_create(textFace->HbFace());
            hb_buffer_t *buffer = hb_buffer_create();
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(HasText.utf16()), int(HasText.size()), 0,
                                int(HasText.size()));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            shown += hb_buffer_get_length(buffer);
            hb_buffer_destroy(buffer);
            hb_font_destroy(font);
        }
        benchmark::DoNotOptimize(shown);
    }
    state.counters["faces"] = double(library->Faces().size());
}

// 5. Memory, measured in a child process that opens the copy of the index:
// what loading it adds to the process, and what 1,000 searches add after.

struct TMemoryReport
{
    long beforeOpen = -1, afterOpen = -1, afterSearches = -1;
    long faces = 0;
};

const char *const MemoryQueries[] = {
    "lang:hu", "lang:de", "sans", "serif bold", "feature:liga axis:wght -mono lang:de", "script:cyrl",
    "feature:smcp", "variable", "mono", "kind:cff", "-static lang:fr", "\"noto sans\"", "lang:vi~", "colour",
    "dejavu -bold", "script:arab feature:init", "axis:wght axis:wdth", "static -lang:en", "italic kind:truetype",
    "duplicate lang:pl",
};

// Opens the library (and, when searches > 0, runs that many searches) in a
// child process; false when the child does not report.
bool MeasureInChild(const TLibraryPaths &paths, int searches, TMemoryReport *report)
{
    int out[2];
    if (::pipe(out) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        TMemoryReport r;
        r.beforeOpen = ResidentKiB();
        {
            TLibrary library(paths);
            try {
                library.Open();
            } catch (const TStoreError &) {
                ::_exit(1);
            }
            r.afterOpen = ResidentKiB();
            r.faces = long(library.Faces().size());
            const int kinds = int(std::size(MemoryQueries));
            for (int i = 0; i < searches; ++i) {
                TQuery query;
                TQueryError error;
                // Every 100th search also shapes text (only with the faces that map it).
                const QString text = i % 100 == 99 ? QStringLiteral("has:\"₿\" mono")
                                                   : QString::fromUtf8(MemoryQueries[i % kinds]);
                if (ParseQuery(text, &query, &error))
                    benchmark::DoNotOptimize(library.Search(query).size());
            }
            r.afterSearches = ResidentKiB();
        }
        [[maybe_unused]] const auto written = ::write(out[1], &r, sizeof r);
        ::_exit(0);
    }
    ::close(out[1]);
    const bool got = pid > 0 && ::read(out[0], report, sizeof *report) == sizeof *report;
    ::close(out[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return got && report->faces > 0;
}

// value: resident memory (KiB) that opening the index of every face adds;
// bound: the index's size on disk.
void BM_LibraryMemory(benchmark::State &state)
{
    const TIndexedLibrary &l = IndexedLibrary();
    if (!l.error.isEmpty()) {
        state.SkipWithError(l.error.toStdString().c_str());
        return;
    }
    TMemoryReport r;
    for (auto _ : state)
        if (!MeasureInChild(l.copy, 0, &r)) {
            state.SkipWithError("the child did not report");
            return;
        }
    state.counters["value"] = double(r.afterOpen - r.beforeOpen);
    state.counters["bound"] = double(l.diskBytes / 1024);
    state.counters["faces"] = double(r.faces);
}

// value: the index's size on disk per face, bytes.
void BM_LibraryDiskPerFace(benchmark::State &state)
{
    const TIndexedLibrary &l = IndexedLibrary();
    TLibrary *library = SearchLibrary(state);
    if (!library)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(library->Faces().size());
    state.counters["value"] = double(l.diskBytes) / double(library->Faces().size());
}

// value: resident memory after 1,000 searches; bound: before them, with the
// library loaded.
void BM_LibraryMemorySearches(benchmark::State &state)
{
    const TIndexedLibrary &l = IndexedLibrary();
    if (!l.error.isEmpty()) {
        state.SkipWithError(l.error.toStdString().c_str());
        return;
    }
    for (const char *text : MemoryQueries) {
        TQuery query;
        TQueryError error;
        if (!ParseQuery(QString::fromUtf8(text), &query, &error)) {
            state.SkipWithError(("cannot read the query " + std::string(text)).c_str());
            return;
        }
    }
    TMemoryReport r;
    for (auto _ : state)
        if (!MeasureInChild(l.copy, 1000, &r)) {
            state.SkipWithError("the child did not report");
            return;
        }
    state.counters["value"] = double(r.afterSearches);
    state.counters["bound"] = double(r.afterOpen);
}

} // namespace

QString BenchIndexedLibrary(TLibraryPaths *paths)
{
    const TIndexedLibrary &l = IndexedLibrary();
    if (l.error.isEmpty())
        *paths = l.paths;
    return l.error;
}

BENCHMARK(BM_LibraryIndex)->Name("library_index_20000")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_LibraryIndexBound)->Name("library_index_20000/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_LibraryRelook)->Name("library_relook_20000")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_LibraryRelookBound)->Name("library_relook_20000/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_LibrarySearchLang)->Name("library_search_lang")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_LibrarySearchLangBound)->Name("library_search_lang/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_LibrarySearchMix)->Name("library_search_mix")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_LibrarySearchMixBound)->Name("library_search_mix/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_LibraryHas)->Name("library_has_short")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_LibraryHasBound)->Name("library_has_short/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_LibraryMemory)->Name("library_memory_20000")->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_LibraryDiskPerFace)->Name("info/library_index_bytes_per_face")->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_LibraryMemorySearches)->Name("library_memory_searches")->Repetitions(BenchRuns)->Iterations(1);
