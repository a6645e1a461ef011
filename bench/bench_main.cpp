// Runs every benchmark, then prints one table: each figure, its lower bound
// measured in the same run, their ratio and the target ratio.
//
// Benchmarks come in pairs named "<row>" and "<row>/bound". A pair reports
// its time per iteration, or, when it sets the counter "value", that value
// (resident memory); a counter "bound" gives the bound of the same pass.
// Each benchmark runs BenchRuns times; bench/run interleaves the runs of all
// benchmarks in random order, so that a burst of load on the machine spreads
// over the rows instead of spoiling one. The table gives the median of each
// benchmark's runs and their spread.
#include "benchsupport.h"

#include "dialogs/messagedialogs.h"
#include "platform/system/application.h"
#include "platform/printing/printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// The library rows' number of files (bench_library.cpp).
int LibraryBenchFiles();

namespace {

struct Row
{
    const char *name;    // benchmark name of the figure
    const char *figure;  // what the table calls it
    const char *unit;    // "ms", "us" or "KiB"
    double target;
    // The benchmark of the lower bound; null: "<name>/bound".
    const char *bound = nullptr;
    // A distance kept in sight (an earlier, stricter bound): its target is
    // shown, not judged.
    bool info = false;
};

const Row kRows[] = {
    {"font_switch/dejavu_sans", "font switch, DejaVu Sans (vs. Qt alone adding the file and drawing the sample)", "ms", 1.2,
     "font_switch/dejavu_sans/qt_alone"},
    {"font_switch/largest_ttf", "font switch, largest .ttf (vs. Qt alone adding the file and drawing the sample)", "ms", 1.2,
     "font_switch/largest_ttf/qt_alone"},
    {"inspector_switch/dejavu_sans", "inspector switch, DejaVu Sans", "ms", 2.0},
    {"inspector_reshape/200_characters", "inspector reshape after a feature toggle, 200 characters", "ms", 1.5},
    {"glyph_grid/first_screen", "glyph grid of 60,000 glyphs, first screen (vs. drawing its glyphs directly)", "ms", 2.0},
    {"glyph_grid/scroll_frame", "glyph grid of 60,000 glyphs, slowest frame scrolling page by page (vs. 16 ms)", "ms", 1.0},
    {"installed_families", "installed families, this machine's", "ms", 1.2},
    {"installed_families_2000", "installed families, 2,000 generated", "ms", 1.2},
    {"startup", "start-up under Xvfb (vs. a window with the same controls, pictures and a text in a second family)", "ms", 1.15,
     "startup/same_needs"},
    {"directory_5000", "directory of 5,000 font files", "ms", 3.0},
    {"report_layout", "report layout, 1,000 pages", "ms", 0.5},
    {"preview_page", "preview page", "ms", 1.5},
    {"specimen_sheet_page", "character set sheet per page, 60,000 glyphs (vs. sample sheet)", "ms", 2.0},
    {"compare_redraw", "compare redraw of eight fonts (vs. eight single draws)", "ms", 1.2},
    {"difference_table", "difference table, two 60,000-glyph fonts (vs. reading both character maps)", "ms", 2.0},
    {"settings", "settings, 10,000 lines (vs. a safe replace of the file)", "ms", 2.0, "settings/safe_replace"},
    {"settings_sections", "settings, 1,000,000 sections (13 MB), start", "ms", 5.0},
    {"settings_sections_memory", "settings, 1,000,000 sections, memory kept / file size", "KiB", 3.0},
    {"install_copy", "install copy, 64 MiB", "ms", 1.5},
    {"memory", "memory after 1,000 fonts", "KiB", 1.1},
    {"memory_graphite", "memory after 500 repaints, Graphite font", "KiB", 1.1},
    {"library_index_20000", "library index, 20,000 font files, warm file cache (vs. FreeType reading the same tables of each face, two threads)", "ms", 1.5},
    {"library_relook_20000", "library index again, 20,000 files unchanged (vs. a stat() of every file)", "ms", 2.0},
    {"library_search_lang", "library search lang:hu, 20,000 faces (vs. fontconfig listing :lang=hu of the same files)", "ms", 1.0},
    {"library_search_mix", "library search feature:liga axis:wght -mono lang:de (vs. fontconfig listing :lang=de)", "ms", 1.0},
    {"library_memory_searches", "library memory after 1,000 searches (vs. before them)", "KiB", 1.05},
    {"library_list/first_screen", "library window, first screen of 20,000 results (vs. drawing its names with the text engine directly)", "ms", 2.0},
    {"library_list/scroll_frame", "library window, slowest frame scrolling through 20,000 results, 200 pages (vs. 16 ms)", "ms", 1.0},
    // The earlier bounds, which ignored what the design must pay.
    {"font_switch/dejavu_sans", "info/font switch, DejaVu Sans vs. FreeType's open and render", "ms", 2.0, nullptr, true},
    {"font_switch/largest_ttf", "info/font switch, largest .ttf vs. FreeType's open and render", "ms", 2.0, nullptr, true},
    {"startup", "info/start-up vs. an empty window", "ms", 1.5, nullptr, true},
    {"startup", "info/start-up vs. a window with the same kinds of controls", "ms", 1.15, "startup/same_controls", true},
    {"settings", "info/settings, 10,000 lines vs. a plain read and write", "ms", 20.0, nullptr, true},
    // Shaping is paid only for the faces whose character map holds the text.
    {"library_has_short", "info/library search has:\"Őő₿\", 20,000 faces vs. shaping the text with each face", "ms", 1.5,
     nullptr, true},
    // What holding every face in memory costs against the index's compact
    // form on disk.
    {"library_memory_20000", "info/library of 20,000 faces loaded, resident memory added vs. the index file's size", "KiB",
     2.0, nullptr, true},
    // The library window's start on an index of 20,000 faces, to its first
    // screen of results, against the main window's own start in the process.
    {"info/library_window_start", "info/library window start, 20,000 faces, to the first results painted (vs. the main window made and painted)", "ms",
     1.0, nullptr, true},
};

// Keeps every run's result per benchmark, in the order the runs came, and
// any error.
class TableReporter final : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, std::vector<double>> runs; // ms, or the counter "value"
    std::map<std::string, std::string> errors;
    std::map<std::string, int> failedStarts; // starts counted as the time waited
    std::set<std::string> valued;            // those that report the counter "value"

    void ReportRuns(const std::vector<Run> &report) override
    {
        ConsoleReporter::ReportRuns(report);
        for (const Run &r : report) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string name = r.run_name.function_name;
            if (r.error_occurred) {
                errors[name] = r.error_message;
                continue;
            }
            double v;
            const auto c = r.counters.find("value");
            if (c != r.counters.end()) {
                v = c->second.value;
                valued.insert(name);
            } else
                v = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond)
                    / benchmark::GetTimeUnitMultiplier(r.time_unit);
            runs[name].push_back(v);
            if (const auto f = r.counters.find("failed_starts"); f != r.counters.end())
                failedStarts[name] += int(f->second.value);
            // A figure may measure its bound in the same pass.
            const auto b = r.counters.find("bound");
            if (b != r.counters.end())
                runs[name + "/bound"].push_back(b->second.value);
        }
    }
};

// Median and range of a benchmark's runs.
struct Summary
{
    double median = 0, low = 0, high = 0;
    size_t count = 0;
};

Summary Summarize(std::vector<double> values)
{
    Summary s;
    s.count = values.size();
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

std::string Amount(double v, const char *unit)
{
    char buf[64];
    if (std::string(unit) == "KiB")
        std::snprintf(buf, sizeof buf, "%.0f KiB", v);
    else if (!*unit) // a plain number, its unit in the row's name
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else if (v < 1.0)
        std::snprintf(buf, sizeof buf, "%.1f us", v * 1000.0);
    else
        std::snprintf(buf, sizeof buf, "%.1f ms", v);
    return buf;
}

// "median +-x%", x being half the range of the runs around the median; the
// number of runs is added when it is below BenchRuns.
std::string Cell(const TableReporter &rep, const std::string &name, const char *unit)
{
    if (rep.errors.count(name))
        return "skipped";
    const auto it = rep.runs.find(name);
    if (it == rep.runs.end() || it->second.empty())
        return "-";
    const Summary s = Summarize(it->second);
    std::string out = Amount(s.median, unit);
    if (s.median > 0 && s.count > 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " ±%.0f%%", 50.0 * (s.high - s.low) / s.median);
        out += buf;
    }
    if (s.count < size_t(BenchRuns))
        out += " (" + std::to_string(s.count) + " runs)";
    if (const auto f = rep.failedStarts.find(name); f != rep.failedStarts.end() && f->second > 0)
        out += " (" + std::to_string(f->second) + " starts showed no window)";
    return out;
}

void PrintTable(const TableReporter &rep)
{
    std::printf("\nMedian of %d runs each; ± is half the range of the runs; the ratio range pairs the\n"
                "figure's and the bound's runs by their number.\n",
                BenchRuns);
    std::printf("\n| figure | program | lower bound | ratio | ratio range | target | met |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---|\n");
    for (const Row &row : kRows) {
        const std::string fig = row.name, bound = row.bound ? std::string(row.bound) : fig + "/bound";
        std::string ratio = "-", range = "-", met = "-";
        const auto a = rep.runs.find(fig), b = rep.runs.find(bound);
        if (a != rep.runs.end() && b != rep.runs.end() && !rep.errors.count(fig) && !rep.errors.count(bound)) {
            const Summary sa = Summarize(a->second), sb = Summarize(b->second);
            if (sa.count > 0 && sb.median > 0) {
                const double r = sa.median / sb.median;
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.2f", r);
                ratio = buf;
                met = row.info ? "(info)" : r <= row.target ? "yes" : "no";
                double lo = 0, hi = 0;
                const size_t n = std::min(a->second.size(), b->second.size());
                for (size_t i = 0; i < n; ++i) {
                    if (b->second[i] <= 0)
                        continue;
                    const double q = a->second[i] / b->second[i];
                    lo = i == 0 ? q : std::min(lo, q);
                    hi = i == 0 ? q : std::max(hi, q);
                }
                if (n > 1) {
                    std::snprintf(buf, sizeof buf, "%.2f-%.2f", lo, hi);
                    range = buf;
                }
            }
        }
        std::string figure = row.figure;
        if (fig == "font_switch/largest_ttf" && !row.info)
            figure += " (" + QFileInfo(LargestSetupFont()).fileName().toStdString() + ")";
        if ((fig.rfind("library_", 0) == 0 || fig.rfind("info/library_", 0) == 0) && LibraryBenchFiles() != 20000)
            figure += " (" + std::to_string(LibraryBenchFiles()) + " files in this run)";
        std::printf("| %s | %s | %s | %s | %s | <= %.3g | %s |\n", figure.c_str(), Cell(rep, fig, row.unit).c_str(),
                    Cell(rep, bound, row.unit).c_str(), ratio.c_str(), range.c_str(), row.target, met.c_str());
    }
    // Evidence for figures that miss their target, measured in the same run.
    for (const auto &[name, values] : rep.runs)
        if (name.rfind("info/", 0) == 0)
            std::printf("%s: %s\n", name.c_str(), Cell(rep, name, rep.valued.count(name) ? "" : "ms").c_str());
    for (const auto &[name, message] : rep.errors)
        std::printf("%s: %s\n", name.c_str(), message.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    // The in-process figures draw off screen; start-up runs its programs on
    // the X display the script started.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does before its first text.
    RestrictTextShapers();
    benchmark::Initialize(&argc, argv);

    // The program's directories point into the scratch directory, so that
    // nothing outside it is read or written.
    const QString root = ScratchRoot();
    QDir().mkpath(root + QStringLiteral("/bin"));
    QDir().mkpath(root + QStringLiteral("/data"));
    QDir().mkpath(root + QStringLiteral("/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));

    TZelvarApplication app(argc, argv);
    Application().SetExeName(root + QStringLiteral("/bin/zelvar"));
    SetMessageHook([](const QString &msg, TMessageKind) {
        std::fprintf(stderr, "message: %s\n", qPrintable(msg));
        return 1;
    });
    TVirtualPrinter printer;
    printer.Name = QStringLiteral("Bench A4");
    TPrinter::instance().UseVirtualPrinters({printer});

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter);
    benchmark::Shutdown();
    return 0;
}
