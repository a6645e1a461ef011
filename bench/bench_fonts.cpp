// Font figures: switching the sample to a new font file, the list of
// installed families, and memory over many font files.
#include "benchsupport.h"

#include "app/zelvar_w1.h"
#include "fontres/fontloader.h"
#include "platform/widgets/filectrls.h"
#include "platform/fonts/fontresources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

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

void FontSwitch(benchmark::State &state, const QString &font, const QString &label, int firstTag)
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
        form->FileListBox1->SetItemIndex(index);
        form->FileListBox1Click();
        sample->render(&image);
    }
    if (form->LabelFontName->text().isEmpty() || form->LabelFontInstalled->text().size() > 0)
        state.SkipWithError("the copy was not loaded as a font of its own");
    form.reset();
    QDir(dir).removeRecursively();
}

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

// Not in the table: Qt alone swapping the same two files as application
// fonts and drawing the sample with the new one. Removing an application
// font makes Qt read the whole font set again (populateFontDatabase) at the
// next font look-up; the program cannot register a file without it.
void BM_QtFontSwap(benchmark::State &state)
{
    const QString dir = SwitchDir(QStringLiteral("qt"), SetupFontFile(QStringLiteral("DejaVuSans.ttf")), 0);
    const QString text = SampleText();
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    int index = 0, id = -1;
    for (auto _ : state) {
        index ^= 1;
        if (id >= 0)
            QFontDatabase::removeApplicationFont(id);
        id = QFontDatabase::addApplicationFont(dir + QStringLiteral("font%1.ttf").arg(index));
        QFont f(QFontDatabase::applicationFontFamilies(id).value(0));
        f.setPointSize(12);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(f);
        p.drawText(image.rect(), text);
    }
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
    QDir(dir).removeRecursively();
}

void BM_InstalledFamilies(benchmark::State &state)
{
    QStringList list;
    for (auto _ : state) {
        TFontLoader::GetInstalledFontFamilies(list, AllFontKinds);
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["families"] = double(list.size());
}

// One fontconfig list of family, format and scalability.
void BM_InstalledFamiliesBound(benchmark::State &state)
{
    for (auto _ : state) {
        FcPattern *pattern = FcPatternCreate();
        FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, nullptr);
        FcFontSet *set = FcFontList(nullptr, pattern, objects);
        benchmark::DoNotOptimize(set ? set->nfont : 0);
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
}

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

} // namespace

BENCHMARK(BM_FontSwitchDejaVu)->Name("font_switch/dejavu_sans")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_FontSwitchDejaVuBound)->Name("font_switch/dejavu_sans/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_FontSwitchLargest)->Name("font_switch/largest_ttf")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_FontSwitchLargestBound)->Name("font_switch/largest_ttf/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_QtFontSwap)->Name("info/qt_alone_font_swap_and_draw")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_InstalledFamilies)->Name("installed_families")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_InstalledFamiliesBound)->Name("installed_families/bound")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->MinTime(0.3);
BENCHMARK(BM_Memory)->Name("memory")->Repetitions(BenchRuns)->Iterations(1);
