// Runs every benchmark, then prints one table: each figure, its lower bound
// measured in the same run, their ratio and the target ratio.
//
// Benchmarks come in pairs named "<row>" and "<row>/bound". A pair reports
// its time per iteration, or, when it sets the counter "value", that value
// (resident memory); a counter "bound" gives the bound of the same pass. Each is repeated; the table takes the smallest result of
// each, the one least disturbed by other processes on the machine.
#include "benchsupport.h"

#include "dialogs/qvdialog.h"
#include "platform/system/application.h"
#include "platform/printing/printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Row
{
    const char *name;    // benchmark name of the figure
    const char *figure;  // what the table calls it
    const char *unit;    // "ms", "us" or "KiB"
    double target;
};

const Row kRows[] = {
    {"font_switch/dejavu_sans", "font switch, DejaVu Sans", "ms", 2.0},
    {"font_switch/largest_ttf", "font switch, largest .ttf", "ms", 2.0},
    {"installed_families", "installed families", "ms", 1.2},
    {"startup", "start-up under Xvfb", "ms", 1.5},
    {"directory_5000", "directory of 5,000 font files", "ms", 3.0},
    {"report_layout", "report layout, 1,000 pages", "ms", 0.5},
    {"preview_page", "preview page", "ms", 1.5},
    {"specimen_sheet_page", "character set sheet per page, 60,000 glyphs (vs. sample sheet)", "ms", 2.0},
    {"settings", "settings, 10,000 lines", "ms", 20.0},
    {"settings_sections", "settings, 1,000,000 sections (13 MB), start", "ms", 5.0},
    {"settings_sections_memory", "settings, 1,000,000 sections, memory kept / file size", "KiB", 3.0},
    {"install_copy", "install copy, 64 MiB", "ms", 1.5},
    {"memory", "memory after 1,000 fonts", "KiB", 1.1},
    {"memory_graphite", "memory after 500 repaints, Graphite font", "KiB", 1.1},
};

// Keeps the smallest result per benchmark (over repetitions) and any error.
class TableReporter final : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> best;       // ms, or the counter "value"
    std::map<std::string, std::string> errors;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            auto keep = [this](const std::string &n, double v) {
                const auto it = best.find(n);
                if (it == best.end() || v < it->second)
                    best[n] = v;
            };
            if (r.run_type != Run::RT_Iteration)
                continue;
            const std::string name = r.run_name.function_name;
            if (r.error_occurred) {
                errors[name] = r.error_message;
                continue;
            }
            double v;
            const auto c = r.counters.find("value");
            if (c != r.counters.end())
                v = c->second.value;
            else
                v = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond)
                    / benchmark::GetTimeUnitMultiplier(r.time_unit);
            keep(name, v);
            // A figure may measure its bound in the same pass.
            const auto b = r.counters.find("bound");
            if (b != r.counters.end())
                keep(name + "/bound", b->second.value);
        }
    }
};

std::string Cell(const TableReporter &rep, const std::string &name, const char *unit)
{
    const auto e = rep.errors.find(name);
    if (e != rep.errors.end())
        return "skipped";
    const auto b = rep.best.find(name);
    if (b == rep.best.end())
        return "-";
    char buf[64];
    if (std::string(unit) == "KiB")
        std::snprintf(buf, sizeof buf, "%.0f KiB", b->second);
    else if (b->second < 1.0)
        std::snprintf(buf, sizeof buf, "%.1f us", b->second * 1000.0);
    else
        std::snprintf(buf, sizeof buf, "%.1f ms", b->second);
    return buf;
}

void PrintTable(const TableReporter &rep)
{
    std::printf("\n| figure | program | lower bound | ratio | target | met |\n");
    std::printf("|---|---:|---:|---:|---:|---|\n");
    for (const Row &row : kRows) {
        const std::string fig = row.name, bound = fig + "/bound";
        std::string ratio = "-", met = "-";
        const auto a = rep.best.find(fig), b = rep.best.find(bound);
        if (a != rep.best.end() && b != rep.best.end() && b->second > 0) {
            const double r = a->second / b->second;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", r);
            ratio = buf;
            met = r <= row.target ? "yes" : "no";
        }
        std::string figure = row.figure;
        if (fig == "font_switch/largest_ttf")
            figure += " (" + QFileInfo(LargestSetupFont()).fileName().toStdString() + ")";
        std::printf("| %s | %s | %s | %s | <= %.1f | %s |\n", figure.c_str(), Cell(rep, fig, row.unit).c_str(),
                    Cell(rep, bound, row.unit).c_str(), ratio.c_str(), row.target, met.c_str());
    }
    // Evidence for figures that miss their target, measured in the same run.
    for (const auto &[name, value] : rep.best)
        if (name.rfind("info/", 0) == 0)
            std::printf("%s: %s\n", name.c_str(), Cell(rep, name, "ms").c_str());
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
