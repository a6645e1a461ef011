// Library window figures: the result list's first screen with every face of
// the library listed, the slowest frame scrolling through the list, and the
// window's start on the index against the main window's. The window opens
// the library that bench_library.cpp indexes once per run; the installed
// fonts are left out of its updates, as they were of that index, so that the
// update the window starts when it opens finds every file unchanged and reads
// none.
#include "benchsupport.h"

#include "app/mainwindow.h"
#include "library/librarystore.h"
#include "librarywindow/facelist.h"
#include "librarywindow/librarywindow.h"
#include "textengine/shapedtext.h"
#include "textengine/textface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// The processor time this thread has had, ms.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The window on the indexed library, with no installed fonts to index.
std::unique_ptr<TFormLibrary> MakeWindow(const TLibraryPaths &paths)
{
    auto window = std::make_unique<TFormLibrary>(paths);
    window->SetInstalledFiles([] { return QStringList(); });
    return window;
}

TFaceDelegate *Delegate(TFormLibrary &window)
{
    return dynamic_cast<TFaceDelegate *>(window.ListFaces->itemDelegate());
}

// The window shown, its update (which finds nothing to read) over, every
// face listed and the list at its top; null, and the benchmark skipped, when
// that cannot be had.
std::unique_ptr<TFormLibrary> ShownWindow(benchmark::State &state)
{
    TLibraryPaths paths;
    const QString error = BenchIndexedLibrary(&paths);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return nullptr;
    }
    auto window = MakeWindow(paths);
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (window->Updating() && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    const char *problem = nullptr;
    if (window->Updating())
        problem = "the library window's update did not end";
    // The update tells its progress only while it reads files.
    else if (window->ProgressIndex->maximum() != 0)
        problem = "the library window's update read files again";
    else if (window->Model()->rowCount() < LibraryBenchFiles() || !Delegate(*window))
        problem = "the library window does not list every face";
    if (problem) {
        state.SkipWithError(problem);
        return nullptr;
    }
    window->ListFaces->verticalScrollBar()->setValue(0);
    return window;
}

// The rows of the list that its viewport shows, with their places.
struct TVisibleRow
{
    QString path, name;
    int faceIndex = 0;
    QRect rect;
};

QList<TVisibleRow> VisibleRows(TFormLibrary &window)
{
    QList<TVisibleRow> rows;
    QListView *list = window.ListFaces;
    const QRect area = list->viewport()->rect();
    for (int row = std::max(0, list->indexAt(QPoint(1, 1)).row()); row < window.Model()->rowCount(); ++row) {
        const QRect rect = list->visualRect(window.Model()->index(row));
        if (!rect.intersects(area))
            break;
        const TFaceRecord *face = window.Model()->Record(row);
        rows.append({face->path, FaceName(*face), face->faceIndex, rect});
    }
    return rows;
}

// 1. The first screen of the list with every face listed: the viewport
// painted with none of its faces read before (the list's cache of drawn
// faces emptied between the timed paints).
void BM_LibraryListFirstScreen(benchmark::State &state)
{
    const auto window = ShownWindow(state);
    if (!window)
        return;
    QWidget *viewport = window->ListFaces->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    TFaceDrawings &drawings = Delegate(*window)->Drawings();
    const int rows = int(VisibleRows(*window).size());
    int loads = 0;
    for (auto _ : state) {
        drawings.Clear();
        const int before = drawings.Loads();
        const auto start = Clock::now();
        viewport->render(&image);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        loads = drawings.Loads() - before;
    }
    state.counters["rows"] = rows;
    state.counters["faces_read"] = loads;
    if (loads < rows)
        state.SkipWithError("the first screen did not draw its faces");
}

// The bound: the names of the same rows drawn with the text engine directly,
// each face read from its file and its name shaped and drawn at the list's
// size and place, on an image of the viewport's size.
void BM_LibraryListFirstScreenBound(benchmark::State &state)
{
    QList<TVisibleRow> rows;
    QSize size;
    {
        const auto window = ShownWindow(state);
        if (!window)
            return;
        rows = VisibleRows(*window);
        size = window->ListFaces->viewport()->size();
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const auto start = Clock::now();
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        for (const TVisibleRow &row : std::as_const(rows)) {
            TShapedText text(TTextFace::FromFile(row.path, row.faceIndex));
            text.SetPixelSize(TFaceDelegate::NamePixels);
            text.SetText(row.name);
            // Where the list's rows put their names.
            text.Draw(painter, QPointF(row.rect.left() + 8, row.rect.top() + 4 + TFaceDelegate::NamePixels * 1.05));
        }
        painter.end();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["rows"] = double(rows.size());
}

// 2. Scrolling: a run jumps through 200 pages spread evenly over the whole
// list, top to bottom, each painted (its faces read, as none was drawn
// before); the slowest frame of a run (value) against the 16 ms of a frame
// at 60 Hz (bound). The first screen is painted before: it is a figure of
// its own.
constexpr int ScrollFrames = 200;

void BM_LibraryListScroll(benchmark::State &state)
{
    const auto window = ShownWindow(state);
    if (!window)
        return;
    QWidget *viewport = window->ListFaces->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    viewport->render(&image);
    QScrollBar *bar = window->ListFaces->verticalScrollBar();
    const int first = bar->pageStep(), last = bar->maximum();
    if (last <= first) {
        state.SkipWithError("the list does not scroll");
        return;
    }
    TFaceDrawings &drawings = Delegate(*window)->Drawings();
    double slowest = 0, slowestCpu = 0, mostCpu = 0, total = 0;
    int frame = 0, slowestAt = 0;
    for (auto _ : state) {
        const int value = first + int(qint64(last - first) * (frame % ScrollFrames) / (ScrollFrames - 1));
        const double cpuStart = ThreadCpuMs();
        const auto start = Clock::now();
        bar->setValue(value);
        viewport->render(&image);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const double cpu = ThreadCpuMs() - cpuStart;
        if (ms > slowest) {
            slowest = ms;
            slowestCpu = cpu;
            slowestAt = value;
        }
        mostCpu = std::max(mostCpu, cpu);
        total += ms;
        ++frame;
    }
    state.counters["value"] = slowest;
    state.counters["bound"] = 16.0;
    state.counters["mean_frame_ms"] = total / std::max(1, frame);
    // Whether the slowest frame worked or waited for the processor (the
    // machine is shared): its own processor time, and the most any frame took.
    state.counters["slowest_frame_cpu_ms"] = slowestCpu;
    state.counters["most_cpu_ms"] = mostCpu;
    state.counters["slowest_at"] = slowestAt;
    state.counters["scroll_max"] = last;
    state.counters["faces_read"] = drawings.Loads();
}

// 3. Start: the library window made on the index of every face, shown, to
// its first screen of results painted (the window grabbed whole, its list's
// first screen with it). The update the window starts when shown runs
// meanwhile on its thread, as it does for the user (it finds nothing to
// read); closing is not timed.
void BM_LibraryWindowStart(benchmark::State &state)
{
    TLibraryPaths paths;
    const QString error = BenchIndexedLibrary(&paths);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    int rows = 0, loads = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto window = MakeWindow(paths);
        window->show();
        const QPixmap shown = window->grab();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        rows = window->Model()->rowCount();
        loads = window->FacesLoaded();
        benchmark::DoNotOptimize(shown.cacheKey());
        window.reset();
    }
    state.counters["results"] = rows;
    state.counters["faces_read"] = loads;
    if (rows < LibraryBenchFiles() || loads == 0)
        state.SkipWithError("the library window did not list and draw the library's faces");
}

// Its bound: the main window made in the process, shown and grabbed whole.
void BM_LibraryWindowStartBound(benchmark::State &state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        auto form = std::make_unique<TFormZelvar>();
        form->show();
        const QPixmap shown = form->grab();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        benchmark::DoNotOptimize(shown.cacheKey());
        form.reset();
    }
}

// Not in the table: the whole list given anew (an empty search, as Enter in
// the field starts it: every face found, sorted and listed) and its first
// screen painted with its faces read anew: what a search that finds every
// face costs beyond the first screen's paint.
void BM_LibraryListRelist(benchmark::State &state)
{
    const auto window = ShownWindow(state);
    if (!window)
        return;
    QWidget *viewport = window->ListFaces->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    TFaceDrawings &drawings = Delegate(*window)->Drawings();
    for (auto _ : state) {
        drawings.Clear();
        const auto start = Clock::now();
        emit window->EditSearch->returnPressed();
        viewport->render(&image);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["results"] = window->Model()->rowCount();
}

} // namespace

BENCHMARK(BM_LibraryListFirstScreen)->Name("library_list/first_screen")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_LibraryListFirstScreenBound)->Name("library_list/first_screen/bound")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->MinTime(0.5);
BENCHMARK(BM_LibraryListScroll)->Name("library_list/scroll_frame")->Unit(benchmark::kMillisecond)->Repetitions(BenchRuns)->Iterations(ScrollFrames);
BENCHMARK(BM_LibraryListRelist)->Name("info/library_list_relisted_first_screen")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(5);
BENCHMARK(BM_LibraryWindowStart)->Name("info/library_window_start")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(3);
BENCHMARK(BM_LibraryWindowStartBound)->Name("info/library_window_start/bound")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(3);
