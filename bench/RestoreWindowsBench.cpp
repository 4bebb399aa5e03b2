// A start that restores its saved browser windows, with 100 saved windows and with 25:
// - the goal: the program itself under Xvfb, as a user starts it, from the start of its process
//   until every restored window shows its folder's rows and its tree on the X server (listed,
//   read and painted), as the program reports it when TROVEX_REPORT_RESTORED_PAINT is set (it
//   then quits). Skipped, with a message, where Xvfb is missing;
// - a detail beside it: in this process on the offscreen platform, the application object
//   opening as at launch (settings read, menus made, every saved window it opens made and
//   shown), nothing mapped on a screen and no process started.
// A start opens at most App::kMostWindowsAtStart of the saved windows (the front-most), so
// with 100 saved the user waits for 50, twice the 25. Each is timed on the wall clock and on
// the CPU time of all threads. Goals: the 50 windows drawn in at most 2 s, and in at most 2.1
// times the time of 25 (the cost grows with the windows, not faster). A run in which a window
// that should open did not has no figure and fails.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "BenchGoal.h"
#include "BenchProcess.h"
#include "SmallFiles.h"
#include "ViewBenchMain.h"
#include "app/App.h"
#include "app/Menu.h"
#include "browser/BrowserHostImpl.h"
#include "core/WindowManager.h"
#include "platform/fw/gui/Window.h"
#include "prefs/Preferences.h"

namespace {

std::string gBase;

void WriteSavedWindows(int count)
{
    std::string t =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>"
        "<item><key>AllTrovexSet</key><TrovexSet>";
    for (int i = 0; i < count; ++i)
        t += "<TrovexWindow><left>" + std::to_string(20 + i % 40 * 10) + "</left><top>" +
             std::to_string(40 + i % 30 * 10) +
             "</top><width>700</width><height>500</height><FolderWidth>200</FolderWidth>"
             "<Selected_Flavor>1</Selected_Flavor></TrovexWindow>";
    t += "</TrovexSet></item></dictionary></TransportableItem>";
    std::ofstream(gBase + "/config/" + Preferences::FileName(), std::ios::binary) << t;
}

void CloseAll()
{
    for (int32_t i = fw::WindowCount() - 1; i >= 0; --i)
        if (auto w = fw::WindowAt(i)) w->Close();
    QCoreApplication::processEvents();
}

struct Spent {
    double wall = -1, cpu = 0;   // wall < 0: not every window came
};

// How many windows a start with `saved` saved windows opens.
int Opened(int saved) { return static_cast<int>(std::min<int64_t>(saved, App::kMostWindowsAtStart)); }

// From the application's Open to every saved window shown, in this process.
Spent TimeStart(int windows)
{
    WriteSavedWindows(windows);
    WindowManager::ResetForTesting();
    Preferences::ResetForTesting();
    BrowserHostImpl host;
    BrowserHost* const before = BrowserHost::Register(&host);
    auto app = std::make_unique<class App>();
    app->MenuBar = fw::New<class Menu>();
    _ApplicationAddMenuHandlers();
    const double cpu = bench::ProcessCpuSeconds();
    const double s = SecondsOf([&] {
        fw::Guarded([&] { app->Event_Open(); });
        QCoreApplication::processEvents();
    });
    const Spent spent{s, bench::ProcessCpuSeconds() - cpu};
    const int32_t shown = fw::WindowCount();
    CloseAll();
    app.reset();
    BrowserHost::Register(before);
    Preferences::ResetForTesting();
    return shown >= Opened(windows) ? spent : Spent{};
}

// An X server of its own for the program's runs, on a display it picks; none where Xvfb is
// missing or does not start.
class Xvfb {
public:
    Xvfb()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {
            const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>("3"),
            const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("1920x1200x24"),
            const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
        const int rc = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            ::close(fds[0]);
            return;
        }
        char number[16] = {};
        const ssize_t n = ::read(fds[0], number, sizeof number - 1);
        ::close(fds[0]);
        if (n > 0) display_ = ":" + std::to_string(std::atoi(number));
    }
    ~Xvfb()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// From the start of the program's process until it reports every restored window drawn.
Spent TimeProgramStart(const Xvfb& x, int windows)
{
    WriteSavedWindows(windows);
    const ProcessRun r = RunTimed({"timeout", "300", Beside("trovex")}, true,
                                  {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "TROVEX_REPORT_RESTORED_PAINT=1",
                                   "XDG_RUNTIME_DIR=" + gBase + "/run"},
                                  true);
    int drawn = 0;
    double cpu = 0;
    if (!r.ok || std::sscanf(r.out.c_str(), "restored %d drawn, cpu %lf", &drawn, &cpu) != 2 || drawn < Opened(windows))
        return {};
    return {r.firstLine, cpu};
}

// The median of each, or no figure when a round did not open every window it should.
double MedianOf(const std::vector<Spent>& runs, double Spent::*field)
{
    std::vector<double> v;
    for (const Spent& s : runs) {
        if (s.wall < 0) return kNoFigure;
        v.push_back(s.*field);
    }
    return Median(v);
}

// The figures of the 100 and the 25 saved windows; with `goals`, each against its goal.
void PrintFigures(const std::string& how, const std::vector<Spent>& many, const std::vector<Spent>& few, bool goals)
{
    const double mw = MedianOf(many, &Spent::wall), mc = MedianOf(many, &Spent::cpu);
    const double fw = MedianOf(few, &Spent::wall), fc = MedianOf(few, &Spent::cpu);
    std::printf(
        "%s: %d windows %.2f s (CPU %.2f s), %d windows %.2f s (CPU %.2f s), %.2f and %.2f times, medians "
        "of %zu\n",
        how.c_str(), Opened(100), mw, mc, Opened(25), fw, fc, fw > 0 ? mw / fw : kNoFigure,
        fc > 0 ? mc / fc : kNoFigure, many.size());
    if (!goals) return;
    const std::string most = std::to_string(Opened(100)) + " windows";
    const std::string vs = most + " vs " + std::to_string(Opened(25));
    PrintGoal(how + ": " + most + ", wall", mw, 2.0, "s");
    PrintGoal(how + ": " + most + ", CPU", mc, 2.0, "s");
    PrintGoal(how + ": " + vs + ", wall", fw > 0 ? mw / fw : kNoFigure, 2.1);
    PrintGoal(how + ": " + vs + ", CPU", fc > 0 ? mc / fc : kNoFigure, 2.1);
}

// The 100 and the 25 windows in turns, the order turned each round: a start made after
// another in one process reuses the memory that one gave back, which costs far less than
// fresh memory.
template <typename Start>
void Alternate(benchmark::State& state, const std::string& how, bool goals, Start&& start)
{
    std::vector<Spent> many, few;
    bool manyFirst = true;
    for (auto _ : state) {
        Spent a, b;
        if (manyFirst) {
            a = start(100);
            b = start(25);
        } else {
            b = start(25);
            a = start(100);
        }
        manyFirst = !manyFirst;
        if (a.wall < 0 || b.wall < 0) state.SkipWithError("not every saved window opened");
        many.push_back(a);
        few.push_back(b);
        state.SetIterationTime(std::max(a.wall, 0.0));
    }
    PrintFigures(how, many, few, goals);
}

void BM_ProgramUnderXvfb(benchmark::State& state)
{
    static Xvfb x;
    if (x.Display().empty()) {
        std::printf("the program under Xvfb: skipped, Xvfb is not installed or did not start\n");
        state.SkipWithError("Xvfb is missing");
        return;
    }
    Alternate(state, "the program under Xvfb, rows and tree drawn", true,
              [&](int windows) { return TimeProgramStart(x, windows); });
}
BENCHMARK(BM_ProgramUnderXvfb)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_RestoreSavedWindows(benchmark::State& state)
{
    Alternate(state, "detail: in process, offscreen, windows shown", false, TimeStart);
}
BENCHMARK(BM_RestoreSavedWindows)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    char tmpl[] = "/tmp/trovex-restorebench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    gBase = tmpl;
    for (const char* sub : {"home", "config", "data", "run"}) std::filesystem::create_directories(gBase + "/" + sub);
    std::filesystem::permissions(gBase + "/run", std::filesystem::perms::owner_all);
    for (int i = 0; i < 10; ++i) std::ofstream(gBase + "/home/file" + std::to_string(i) + ".txt") << i;
    setenv("HOME", (gBase + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gBase + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (gBase + "/data").c_str(), 1);
    const int rc = RunViewBenchmarks(
        argc, argv, [] {}, [] {});
    std::error_code ec;
    std::filesystem::remove_all(gBase, ec);
    return rc;
}
