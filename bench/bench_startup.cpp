// Start-up: a whole process from its start to its main window shown and
// idle, on the X display bench/run starts (Xvfb), against a Qt Widgets
// program that shows an empty window.
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// The state letter of a process's main thread ('S' sleeping, 'R' running, ...).
char ProcessState(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return '?';
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char *close = std::strrchr(buf, ')');
    return close && close[1] == ' ' ? close[2] : '?';
}

// Starts program in dir with the given environment; the time from the start
// until a top-level window is mapped and the main thread then sleeps (waits
// for events) in two checks 1 ms apart. Negative on failure.
double TimeToIdleWindow(Display *dpy, const std::string &program, const char *argument, const std::string &dir,
                        const std::vector<std::string> &env)
{
    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(argument), nullptr};

    XSync(dpy, True); // drop old events
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    if (pid < 0)
        return -1;

    bool mapped = false;
    double seconds = -1;
    const auto deadline = start + std::chrono::seconds(30);
    while (!mapped && Clock::now() < deadline) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && !ev.xmap.override_redirect)
                mapped = true;
        }
        if (!mapped) {
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 100);
        }
    }
    if (mapped) {
        int quiet = 0;
        while (quiet < 2 && Clock::now() < deadline) {
            const char s = ProcessState(pid);
            quiet = s == 'S' ? quiet + 1 : 0;
            if (quiet == 1)
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (quiet < 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (quiet < 2)
            seconds = -1;
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seconds;
}

struct StartupSetup
{
    Display *dpy = nullptr;
    std::string dir;                // working directory and executable directory
    std::vector<std::string> env;
    std::string error;
};

// A copy of the program (with its help file) in a directory of its own, an
// environment with fresh data and config directories, and the display.
StartupSetup &Setup()
{
    static StartupSetup s = [] {
        StartupSetup r;
        const QByteArray display = qgetenv("ZELVAR_BENCH_DISPLAY");
        if (display.isEmpty()) {
            r.error = "no X display: run through bench/run (ZELVAR_BENCH_DISPLAY)";
            return r;
        }
        r.dpy = XOpenDisplay(display.constData());
        if (!r.dpy) {
            r.error = "cannot open display " + display.toStdString();
            return r;
        }
        XSelectInput(r.dpy, DefaultRootWindow(r.dpy), SubstructureNotifyMask);
        const QString build = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        const QString bin = ScratchPath(QStringLiteral("startup/bin/"));
        for (const QString &f : {QStringLiteral("/src/app/zelvar"), QStringLiteral("/src/app/ZelvarU.HLP"),
                                 QStringLiteral("/bench/bench_emptywindow")}) {
            const QString target = bin + QFileInfo(f).fileName();
            if (!QFile::copy(build + f, target)) {
                r.error = "missing " + (build + f).toStdString();
                return r;
            }
        }
        r.dir = bin.toStdString();
        QDir().mkpath(ScratchPath(QStringLiteral("startup/data")));
        QDir().mkpath(ScratchPath(QStringLiteral("startup/config")));
        for (char **e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0 && v.rfind("XDG_DATA_HOME=", 0) != 0
                && v.rfind("XDG_CONFIG_HOME=", 0) != 0)
                r.env.push_back(v);
        }
        r.env.push_back("DISPLAY=" + display.toStdString());
        const QString runtime = ScratchPath(QStringLiteral("startup/runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
            r.env.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
        r.env.push_back("XDG_DATA_HOME=" + ScratchPath(QStringLiteral("startup/data")).toStdString());
        r.env.push_back("XDG_CONFIG_HOME=" + ScratchPath(QStringLiteral("startup/config")).toStdString());
        return r;
    }();
    return s;
}

void Startup(benchmark::State &state, const char *program, const char *argument = nullptr)
{
    StartupSetup &s = Setup();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    // A start that shows no window counts as the 30 s waited for it: ending
    // the run early would give it fewer iterations than the others, which
    // the statistics of the interleaved runs do not allow (they abort).
    int failed = 0;
    for (auto _ : state) {
        const double t = TimeToIdleWindow(s.dpy, s.dir + program, argument, s.dir, s.env);
        if (t < 0)
            ++failed;
        state.SetIterationTime(t < 0 ? 30.0 : t);
    }
    state.counters["failed_starts"] = failed;
}

void BM_Startup(benchmark::State &state) { Startup(state, "zelvar"); }
void BM_StartupBound(benchmark::State &state) { Startup(state, "bench_emptywindow"); }
// Not in the table: the empty window with one line of text, which costs the
// font set (fontconfig) every program with text pays.
void BM_StartupLabel(benchmark::State &state) { Startup(state, "bench_emptywindow", "--label"); }
// Not in the table either: one of each kind of control the main window has,
// no pictures: Qt's own first-use cost of those controls.
void BM_StartupControls(benchmark::State &state) { Startup(state, "bench_emptywindow", "--controls"); }
// The bound: those controls, the main window's pictures and a text in a
// second installed family, which the main window cannot do without.
void BM_StartupNeeds(benchmark::State &state) { Startup(state, "bench_emptywindow", "--needs"); }

} // namespace

BENCHMARK(BM_Startup)->Name("startup")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(5);
BENCHMARK(BM_StartupBound)->Name("startup/bound")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(5);
BENCHMARK(BM_StartupLabel)->Name("info/startup_window_with_label")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(5);
BENCHMARK(BM_StartupNeeds)->Name("startup/same_needs")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(5);
BENCHMARK(BM_StartupControls)->Name("startup/same_controls")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(BenchRuns)->Iterations(5);
