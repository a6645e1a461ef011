// Font figures: switching the sample to a new font file, the list of
// installed families, and memory over many font files.
#include "benchsupport.h"

#include "app/mainwindow.h"
#include "fontres/fontloader.h"
#include "platform/widgets/filectrls.h"
#include "platform/fonts/fontresources.h"
#include "platform/widgets/sortedlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/widgets/spinedit.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

// A directory with two copies of a font file, each with its own family that
// is not installed, so that every click loads and registers a new file.
QString SwitchDir(const QString &label, const QString &font, int firstTag)
{
    const QString dir = ScratchPath(QStringLiteral("switch-%1/").arg(label));
    for (int i = 0; i < 2; ++i)
        WriteFile(dir + QStringLiteral("font%1.ttf").arg(i), RenamedFont(font, firstTag + i));
    return dir;
}

// Waits for the program to become idle, as it does between two clicks: it
// then does the work it leaves for idle time (letting go of the file shown
// before). A zero timer wakes the wait once that is done.
void IdleOnce()
{
    QTimer::singleShot(0, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

using Clock = std::chrono::steady_clock;

// A click on the other file of the two and the painting of the sample, from
// the click to the painted sample; idle time between clicks is not timed
// (idleOnly: only the idle time is, for the info line).
void FontSwitch(benchmark::State &state, const QString &font, const QString &label, int firstTag,
                bool idleOnly = false)
{
    if (font.isEmpty()) {
        state.SkipWithError("font file not installed");
        return;
    }
    const QString dir = SwitchDir(label, font, firstTag);
    auto form = std::make_unique<TFormZelvar>();
    form->show();
    // Printing is set up once the printer list has come, and the report
    // component is made with the first font: neither is part of a switch.
    while (!form->PrintingSetUp())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form->Report();
    form->DirectoryListBox1->SetDirectory(dir);
    if (form->FileListBox1->count() != 2) {
        state.SkipWithError("font copies not listed");
        return;
    }
    QWidget *sample = form->Memo1->viewport();
    QImage image(sample->size(), QImage::Format_ARGB32_Premultiplied);
    int index = 0;
    for (auto _ : state) {
        index ^= 1;
        const auto start = Clock::now();
        form->FileListBox1->SetItemIndex(index);
        form->FileListBox1Click();
        sample->render(&image);
        const auto painted = Clock::now();
        IdleOnce();
        const auto idle = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(idleOnly ? idle - painted : painted - start).count());
    }
    if (form->LabelFontName->text().isEmpty() || form->LabelFontInstalled->text().size() > 0)
        state.SkipWithError("the copy was not loaded as a font of its own");
    form.reset();
    QDir(dir).removeRecursively();
}

void BM_FontSwitchDejaVu(benchmark::State &state)
{
    FontSwitch(state, SetupFontFile(QStringLiteral("DejaVuSans.ttf")), QStringLiteral("dejavu"), 0);
}
void BM_FontSwitchDejaVuBound(benchmark::State &state)
{
    FontSwitchBound(state, SetupFontFile(QStringLiteral("DejaVuSans.ttf")), QStringLiteral("dejavu"), 0);
}
void BM_FontSwitchLargest(benchmark::State &state)
{
    FontSwitch(state, LargestSetupFont(), QStringLiteral("largest"), 2);
}
void BM_FontSwitchLargestBound(benchmark::State &state)
{
    FontSwitchBound(state, LargestSetupFont(), QStringLiteral("largest"), 2);
}
// Not in the table: the idle time after each switch of the DejaVu Sans row,
// in which the program lets go of the file shown before.
void BM_FontSwitchIdle(benchmark::State &state)
{
    FontSwitch(state, SetupFontFile(QStringLiteral("DejaVuSans.ttf")), QStringLiteral("dejavu-idle"), 0, true);
}

// Qt alone swapping the same two files as application fonts and drawing the
// sample with the new one: what a Qt text control must pay for a font file
// it can only draw once registered. Removing an application font makes Qt
// read the whole font set again (populateFontDatabase) at the next font
// look-up. swap: the removal of the file before is timed with the rest;
// otherwise it is done between the timed parts, as the program lets go of it
// when idle, and only the adding and drawing are timed (the font switch
// rows' bound).
void QtFontSwitch(benchmark::State &state, const QString &font, const QString &label, int firstTag, bool swap)
{
    if (font.isEmpty()) {
        state.SkipWithError("font file not installed");
        return;
    }
    const QString dir = SwitchDir(label + (swap ? QStringLiteral("-qt") : QStringLiteral("-qt-add")), font, firstTag);
    const QString text = SampleText();
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    int index = 0, id = -1;
    for (auto _ : state) {
        index ^= 1;
        const auto start = Clock::now();
        if (swap && id >= 0)
            QFontDatabase::removeApplicationFont(id);
        const int added = QFontDatabase::addApplicationFont(dir + QStringLiteral("font%1.ttf").arg(index));
        QFont f(QFontDatabase::applicationFontFamilies(added).value(0));
        f.setPointSize(12);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(f);
        p.drawText(image.rect(), text);
        p.end();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!swap && id >= 0) {
            QFontDatabase::removeApplicationFont(id);
            QFontDatabase::families();
        }
        id = added;
    }
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
    QDir(dir).removeRecursively();
}

void BM_QtFontSwap(benchmark::State &state)
{
    QtFontSwitch(state, SetupFontFile(QStringLiteral("DejaVuSans.ttf")), QStringLiteral("dejavu"), 0, true);
}
void BM_QtFontAddDejaVu(benchmark::State &state)
{
    QtFontSwitch(state, SetupFontFile(QStringLiteral("DejaVuSans.ttf")), QStringLiteral("dejavu"), 0, false);
}
void BM_QtFontAddLargest(benchmark::State &state)
{
    QtFontSwitch(state, LargestSetupFont(), QStringLiteral("largest"), 2, false);
}

// A font set of its own: copies of a small font, each renamed to a family of
// its own, in a directory that a fontconfig configuration made here lists
// as its only font directory (its cache lies in the scratch directory too).
// Null, with the reason in error, when it cannot be made.
FcConfig *GeneratedFontSet(int families, std::string &error)
{
    static std::map<int, FcConfig *> made;
    static std::map<int, std::string> errors;
    if (made.count(families))
        return made[families];
    if (errors.count(families)) {
        error = errors[families];
        return nullptr;
    }
    FcConfig *config = nullptr;
    QString why;
    const QString small = SmallSetupFont(&why);
    if (!small.isEmpty()) {
        const QString dir = ScratchPath(QStringLiteral("families%1/").arg(families));
        bool written = true;
        for (int i = 0; i < families && written; ++i)
            written = WriteFile(dir + QStringLiteral("f%1.ttf").arg(i), RenamedFont(small, 5000 + i));
        const QString cache = ScratchPath(QStringLiteral("families%1-cache/").arg(families));
        const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                               "<fontconfig><dir>" + dir.toHtmlEscaped().toUtf8() + "</dir><cachedir>"
                               + cache.toHtmlEscaped().toUtf8() + "</cachedir></fontconfig>\n";
        config = written ? FcConfigCreate() : nullptr;
        if (config
            && (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(xml.constData()), FcTrue)
                || !FcConfigBuildFonts(config))) {
            FcConfigDestroy(config);
            config = nullptr;
        }
        if (!config)
            why = QStringLiteral("cannot make the generated font set");
    }
    if (!config) {
        errors[families] = why.toStdString();
        error = errors[families];
        return nullptr;
    }
    made[families] = config;
    return config;
}

// Makes a configuration the one in use (fontconfig's "current") while it
// lives; the one before comes back afterwards.
class UseFontConfig
{
public:
    explicit UseFontConfig(FcConfig *config)
    {
        if (!config)
            return;
        previous_ = FcConfigReference(nullptr);
        FcConfigSetCurrent(config);
    }
    ~UseFontConfig()
    {
        if (previous_) {
            FcConfigSetCurrent(previous_);
            FcConfigDestroy(previous_);
        }
    }
    UseFontConfig(const UseFontConfig &) = delete;
    UseFontConfig &operator=(const UseFontConfig &) = delete;

private:
    FcConfig *previous_ = nullptr;
};

// The font set a row runs on: the machine's (null) or a generated set of
// that many families. False, with the row skipped, when it cannot be made.
bool FontSetOfRow(benchmark::State &state, int generated, FcConfig *&config)
{
    std::string error;
    config = generated > 0 ? GeneratedFontSet(generated, error) : nullptr;
    if (generated > 0 && !config) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

// What the program does for its installed-family list: the families, then
// the sorted list box, filled as the main window fills it. generated: the
// number of families of a generated set, 0 for the machine's own fonts.
void InstalledFamilies(benchmark::State &state, int generated)
{
    FcConfig *config = nullptr;
    if (!FontSetOfRow(state, generated, config))
        return;
    const UseFontConfig use(config);
    QStringList list;
    QListWidget box;
    for (auto _ : state) {
        TFontLoader::GetInstalledFontFamilies(list, AllFontKinds);
        SetSortedItems(&box, list);
        state.PauseTiming();
        box.clear(); // the main window fills an empty list
        state.ResumeTiming();
    }
    state.counters["families"] = double(list.size());
    if (generated > 0 && list.size() != generated)
        state.SkipWithError("the generated families are not listed");
}

// One fontconfig list of family, format and scalability.
void InstalledFamiliesBound(benchmark::State &state, int generated)
{
    FcConfig *config = nullptr;
    if (!FontSetOfRow(state, generated, config))
        return;
    const UseFontConfig use(config);
    int families = 0;
    for (auto _ : state) {
        FcPattern *pattern = FcPatternCreate();
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, nullptr);
        FcFontSet *set = FcFontList(nullptr, pattern, objects);
        families = set ? set->nfont : 0;
        benchmark::DoNotOptimize(families);
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    state.counters["families"] = double(families);
}

void BM_InstalledFamilies(benchmark::State &state) { InstalledFamilies(state, 0); }
void BM_InstalledFamiliesBound(benchmark::State &state) { InstalledFamiliesBound(state, 0); }
void BM_InstalledFamilies2000(benchmark::State &state) { InstalledFamilies(state, 2000); }
void BM_InstalledFamilies2000Bound(benchmark::State &state) { InstalledFamiliesBound(state, 2000); }

// Loads, uses and removes 1,000 font files in turn, as picking one file
// after another in the file list does. value: resident memory after the
// last; bound: resident memory after the first.
void BM_Memory(benchmark::State &state)
{
    const QString font = SetupFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (font.isEmpty()) {
        state.SkipWithError("DejaVuSans.ttf not installed");
        return;
    }
    constexpr int Files = 1000;
    const QString dir = ScratchPath(QStringLiteral("memory/"));
    const QString text = SampleText();
    long first = 0, last = 0;
    for (auto _ : state) {
        TFontLoader loader;
        QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < Files; ++i) {
            const QString path = dir + QStringLiteral("f%1.ttf").arg(i);
            WriteFile(path, RenamedFont(font, 100 + i));
            if (!loader.LoadFont(path)) {
                state.SkipWithError("font copy refused");
                return;
            }
            QFont f(ResolveFontFamily(loader.FontNames().value(0)));
            f.setPointSize(12);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(f);
            p.drawText(image.rect(), text);
            p.end();
            loader.RemoveAllFonts();
            QFile::remove(path);
            if (i == 0)
                first = ResidentKiB();
        }
        last = ResidentKiB();
    }
    state.counters["value"] = double(last);
    state.counters["bound"] = double(first);
    QDir(dir).removeRecursively();
}

// Repaints the sample 500 times in a font with Graphite tables, laying the
// text out anew each time (the size steps between 12 and 13 points, as when
// the user sets it). value: resident memory after the 500th repaint; bound:
// resident memory after the 5th.
void BM_MemoryGraphite(benchmark::State &state)
{
    // Not among the setup fonts of the other figures, whose largest file
    // would change with it.
    const QString font = QStringLiteral("/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf");
    if (!QFileInfo(font).isFile()) {
        state.SkipWithError("CharisSIL-Regular.ttf not installed (fonts-sil-charis)");
        return;
    }
    const QString dir = ScratchPath(QStringLiteral("graphite/"));
    WriteFile(dir + QStringLiteral("charis.ttf"), RenamedFont(font, 3000));
    auto form = std::make_unique<TFormZelvar>();
    form->show();
    while (!form->PrintingSetUp())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form->DirectoryListBox1->SetDirectory(dir);
    form->FileListBox1->SetItemIndex(0);
    form->FileListBox1Click();
    if (form->LabelFontName->text().isEmpty()) {
        state.SkipWithError("the Graphite font was not loaded");
        return;
    }
    QWidget *sample = form->Memo1->viewport();
    QImage image(sample->size(), QImage::Format_ARGB32_Premultiplied);
    long afterFive = 0, afterAll = 0;
    for (auto _ : state) {
        for (int i = 1; i <= 500; ++i) {
            form->SpinEditFontSize->SetValue(12 + i % 2);
            sample->render(&image);
            if (i == 5)
                afterFive = ResidentKiB();
        }
        afterAll = ResidentKiB();
    }
    state.counters["value"] = double(afterAll);
    state.counters["bound"] = double(afterFive);
    form.reset();
    QDir(dir).removeRecursively();
}

} // namespace

// FreeType alone: open the file and render the glyphs of the sample text at
// the sample's size (12 points on a 96 dpi screen).
void FontSwitchBound(benchmark::State &state, const QString &font, const QString &label, int firstTag)
{
    if (font.isEmpty()) {
        state.SkipWithError("font file not installed");
        return;
    }
    const QString dir = SwitchDir(label + QStringLiteral("-ft"), font, firstTag);
    const QByteArray files[2] = {QFile::encodeName(dir + QStringLiteral("font0.ttf")),
                                 QFile::encodeName(dir + QStringLiteral("font1.ttf"))};
    const QString text = SampleText();
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    int index = 0;
    for (auto _ : state) {
        index ^= 1;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, files[index].constData(), 0, &face) != 0) {
            state.SkipWithError("FreeType cannot open the font");
            break;
        }
        FT_Set_Char_Size(face, 0, 12 * 64, 96, 96);
        for (const QChar c : text)
            if (c != QLatin1Char('\n'))
                FT_Load_Char(face, c.unicode(), FT_LOAD_RENDER);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    QDir(dir).removeRecursively();
}

BENCHMARK(BM_FontSwitchDejaVu)->Name("font_switch/dejavu_sans")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_FontSwitchDejaVuBound)->Name("font_switch/dejavu_sans/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_FontSwitchLargest)->Name("font_switch/largest_ttf")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_FontSwitchLargestBound)->Name("font_switch/largest_ttf/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_FontSwitchIdle)->Name("info/font_switch_idle_release")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_QtFontSwap)->Name("info/qt_alone_font_swap_and_draw")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_QtFontAddDejaVu)->Name("font_switch/dejavu_sans/qt_alone")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_QtFontAddLargest)->Name("font_switch/largest_ttf/qt_alone")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_InstalledFamilies)->Name("installed_families")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_InstalledFamiliesBound)->Name("installed_families/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_InstalledFamilies2000)->Name("installed_families_2000")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_InstalledFamilies2000Bound)->Name("installed_families_2000/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_Memory)->Name("memory")->Repetitions(BenchRuns)->Iterations(1);
BENCHMARK(BM_MemoryGraphite)->Name("memory_graphite")->Repetitions(BenchRuns)->Iterations(1);
