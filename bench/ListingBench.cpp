// The folder pane's listing and change following, measured in one run:
// - a shown browser window (offscreen platform, painted to its backing image) in a fresh
//   process opening a folder of 100,000 entries, as Return in its path field does, until the
//   rows are drawn, against `ls -l` of the same folder as a whole process, wall and CPU of all
//   threads (goals: wall at most 0.6, CPU at most 1.0); and the resident memory per row
//   (goal: at most 400 bytes) two ways: a start whose window shows the folder (its home)
//   against a start that shows an empty folder, each a fresh process, as a user who starts
//   the program meets it; and the growth of a running window's process on the open. Every
//   round starts new processes, so no figure reuses memory an earlier round gave back; a
//   side with a failed round has no figure and fails;
// - one file created in a watched folder of 100,000 entries: the time until the pane shows
//   it through the real watch, gathering delay included (goal: within 300 ms), and the cost
//   of taking it in at 100,000 against 10,000 entries (goal: about 10, linear);
// - 1,000 files created at once against one file (goal: about one re-read and one merge,
//   so a ratio near 1);
// - the largest gap between the ticks of a 10 ms timer while 100,000 entries are listed
//   (the read runs on a worker, so the gap stays near the tick).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "BenchProcess.h"
#include "BenchWindow.h"
#include "SmallFiles.h"
#include "ViewBenchMain.h"
#include "bars/PathField.h"
#include "core/Appearance.h"
#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "core/CarbonModule.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/gui/Application.h"
#include "prefs/Preferences.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

std::string gRoot;

std::string MakeFolder(const std::string& name, int count)
{
    const std::string path = gRoot + "/" + name;
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "/file %06d.txt", i);
        const int fd = ::open((path + entry).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    return path;
}

void Touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

using bench::Median;

std::unique_ptr<cFileLister> MakePane()
{
    auto pane = std::make_unique<cFileLister>();
    pane->Width = 1000;
    pane->Height = 700;
    pane->IconSize = 16;
    pane->SetListColumns();
    pane->SetView(0);
    return pane;
}

constexpr int kOpenEntries = 100000;

// One round's side, in a fresh process ("--show-once <folder> <entries>"): a window shown on
// the home of 10 entries, then Return in its path field with `folder`, until the pane holds
// `entries` rows of it and they are drawn. Prints the resident bytes before the Return and
// after the drawing, and the wall-clock and CPU seconds (all threads) in between.
// With "--start-once" the window starts on `folder` as its home, as a start shows it: the
// figures then run from before the window is made.
int ShowOnce(int argc, char** argv)
{
    const bool atStart = std::string(argv[1]) == "--start-once";
    const std::string folder = argv[2];
    const int entries = std::atoi(argv[3]);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (atStart) setenv("HOME", folder.c_str(), 1);
    QApplication qtApp(argc, argv);
    Appearance::EvenRowsColor = fw::Color(255, 255, 255);
    Appearance::OddRowsColor = fw::Color::FromValue(0xEDF3FE);
    Preferences::TestSetup();
    BenchApp app;
    CarbonModule::SetAquaVar();   // as the start does: the path field answers Return only then
    PaintWatch paints;
    qApp->installEventFilter(&paints);
    double before = ResidentBytes(), cpu0 = bench::ProcessCpuSeconds();
    auto t0 = Clock::now();
    fw::Ref<cFileLister> pane;
    paints.shows = [&] {
        return pane && pane->ListCount() + 1 == entries && pane->ShownFolder() &&
               pane->ShownFolder()->POSIXPath() == folder;
    };
    auto win = fw::New<TrovexWND>(false);
    pane = win->CanvFileList();
    win->Show();
    if (!atStart) {
        WaitFor([&] { return paints.last != Clock::time_point{}; }, 5000);
        QCoreApplication::processEvents();
        auto field = win->PathField();
        field->Text = folder;
        before = ResidentBytes();
        cpu0 = bench::ProcessCpuSeconds();
        t0 = Clock::now();
        field->fw::RectControl::KeyDown(std::string(1, '\r'));
    }
    const bool drawn = WaitFor([&] { return paints.shown != Clock::time_point{}; }, 60000);
    const auto t1 = Clock::now();
    const double cpu = bench::ProcessCpuSeconds() - cpu0, after = ResidentBytes();
    std::printf("%.0f %.0f %.9f %.9f\n", before, after, Ms(t0, t1) / 1000, cpu);
    std::fflush(stdout);
    qApp->removeEventFilter(&paints);
    win->Close();
    return drawn ? 0 : 1;
}

// What one window process reported.
struct Shown {
    double before = 0, after = 0, seconds = 0, cpu = 0;
};

bool ShowInFreshProcess(const std::string& folder, int entries, Shown& shown, bool atStart = false)
{
    const ProcessRun r = RunTimed(
        {Beside(""), atStart ? "--start-once" : "--show-once", folder, std::to_string(entries)}, true, {}, true);
    return r.ok &&
           std::sscanf(r.out.c_str(), "%lf %lf %lf %lf", &shown.before, &shown.after, &shown.seconds, &shown.cpu) == 4;
}

// Each round runs five sides, in an order that turns round by round: a running window's
// process that opens the 100k folder, one that opens an empty folder, a start whose window
// shows the 100k folder, a start that shows an empty one, and `ls -l` of the 100k folder.
// The memory per row is the resident memory of a 100k side minus that of its empty side (each
// a fresh process), and also the growth within the running window's process on the open. A
// failed round leaves its side without a figure (NaN), so its goal fails instead of passing on
// a zero.
void BM_ListSortPaintAgainstLs(benchmark::State& state)
{
    const std::string full = MakeFolder("open", kOpenEntries), empty = MakeFolder("empty", 0);
    RunQuietly({"ls", "-l", full});   // the folder in the caches for every side alike
    std::vector<double> ours, oursCpu, ls, lsCpu, fullRss, emptyRss, growth, startRss, startEmptyRss, startWall;
    int round = 0;
    auto shownSide = [&](const std::string& folder, int entries, bool atStart, const char* failure) {
        Shown shown;
        if (ShowInFreshProcess(folder, entries, shown, atStart)) return shown;
        state.SkipWithError(failure);
        std::printf("%s\n", failure);
        return Shown{kNoFigure, kNoFigure, kNoFigure, kNoFigure};
    };
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r, ++round) {
            for (int k = 0; k < 5; ++k) {
                switch ((k + round) % 5) {
                case 0: {
                    const Shown shown = shownSide(full, kOpenEntries, false, "the folder's rows were not drawn");
                    ours.push_back(shown.seconds);
                    oursCpu.push_back(shown.cpu);
                    fullRss.push_back(shown.after);
                    growth.push_back((shown.after - shown.before) / kOpenEntries);
                    break;
                }
                case 1:
                    emptyRss.push_back(shownSide(empty, 0, false, "the empty folder was not drawn").after);
                    break;
                case 2: {
                    const Shown shown = shownSide(full, kOpenEntries, true, "the start did not draw the folder's rows");
                    startRss.push_back(shown.after);
                    startWall.push_back(shown.seconds);
                    break;
                }
                case 3:
                    startEmptyRss.push_back(shownSide(empty, 0, true, "the start did not draw the empty folder").after);
                    break;
                default: {
                    const ProcessRun run = RunTimed({"ls", "-l", full});
                    ls.push_back(run.ok ? run.wall : kNoFigure);
                    lsCpu.push_back(run.ok ? run.cpu : kNoFigure);
                }
                }
            }
        }
    }
    const double perRow = (Median(fullRss) - Median(emptyRss)) / kOpenEntries;
    const double perRowAtStart = (Median(startRss) - Median(startEmptyRss)) / kOpenEntries;
    state.counters["window_ms"] = Median(ours) * 1000;
    state.counters["window_cpu_ms"] = Median(oursCpu) * 1000;
    state.counters["ls_l_ms"] = Median(ls) * 1000;
    state.counters["ls_l_cpu_ms"] = Median(lsCpu) * 1000;
    state.counters["bytes_per_row"] = perRow;
    state.counters["bytes_per_row_at_start"] = perRowAtStart;
    state.counters["bytes_per_row_first_open"] = Median(growth);
    std::printf(
        "\nmedians of %d rounds: a running window opens 100k entries until drawn in %.0f ms (CPU %.0f ms), ls -l "
        "%.0f ms (CPU %.0f ms); resident %.1f MB with 100k rows shown, %.1f MB with an empty folder; a start "
        "showing the 100k folder draws it %.0f ms after the window is made, resident %.1f MB (%.1f MB showing an "
        "empty folder)\n",
        round, Median(ours) * 1000, Median(oursCpu) * 1000, Median(ls) * 1000, Median(lsCpu) * 1000,
        Median(fullRss) / 1e6, Median(emptyRss) / 1e6, Median(startWall) * 1000, Median(startRss) / 1e6,
        Median(startEmptyRss) / 1e6);
    PrintGoal("running window opens a 100k folder until drawn / ls -l: wall", Median(ours) / Median(ls), 0.6);
    PrintGoal("running window opens a 100k folder until drawn / ls -l: CPU", Median(oursCpu) / Median(lsCpu), 1.0);
    PrintGoal("resident memory per row, a start showing 100k rows vs an empty folder", perRowAtStart, 400, "B");
    PrintGoal("resident memory per row, 100k rows vs empty folder, running windows", perRow, 400, "B");
    PrintGoal("resident memory per row, first open in a running window", Median(growth), 400, "B");
}
BENCHMARK(BM_ListSortPaintAgainstLs)->Iterations(1)->Unit(benchmark::kMillisecond);

// The cost of taking in one new file, the folder's change reported directly.
double OneFileCost(cFileLister& pane, const std::string& folder, const fw::Ref<fw::FolderItem>& item)
{
    std::vector<double> times;
    for (int r = 0; r < kRounds; ++r) {
        const std::string added = folder + "/new " + std::to_string(r);
        Touch(added);
        const auto t0 = Clock::now();
        pane.FolderChanged(item);
        times.push_back(Ms(t0, Clock::now()));
        ::unlink(added.c_str());
        pane.FolderChanged(item);
    }
    return Median(times);
}

void BM_OneNewFile(benchmark::State& state)
{
    const std::string small = MakeFolder("watch10k", 10000), big = MakeFolder("watch100k", 100000);
    auto smallItem = fw::FolderItem::FromPath(small), bigItem = fw::FolderItem::FromPath(big);
    auto smallPane = MakePane(), bigPane = MakePane();
    smallPane->ListFolderContents(smallItem);
    bigPane->ListFolderContents(bigItem);
    double shown = 0, costSmall = 0, costBig = 0;
    for (auto _ : state) {
        // Through the watch: from the file's creation until the pane shows it.
        std::vector<double> waits;
        for (int r = 0; r < kRounds; ++r) {
            const int32_t before = bigPane->ListCount();
            const std::string added = big + "/seen " + std::to_string(r);
            const auto t0 = Clock::now();
            Touch(added);
            if (!WaitFor([&] { return bigPane->ListCount() > before; }, 5000)) state.SkipWithError("not shown");
            waits.push_back(Ms(t0, Clock::now()));
            ::unlink(added.c_str());
            WaitFor([&] { return bigPane->ListCount() == before; }, 5000);
        }
        shown = Median(waits);
        costSmall = OneFileCost(*smallPane, small, smallItem);
        costBig = OneFileCost(*bigPane, big, bigItem);
    }
    state.counters["shown_ms_100k"] = shown;
    state.counters["take_in_ms_10k"] = costSmall;
    state.counters["take_in_ms_100k"] = costBig;
    state.counters["take_in_100k_per_10k"] = costBig / costSmall;
}
BENCHMARK(BM_OneNewFile)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ThousandAtOnce(benchmark::State& state)
{
    const std::string folder = MakeFolder("thousand", 100000);
    auto item = fw::FolderItem::FromPath(folder);
    auto pane = MakePane();
    pane->ListFolderContents(item);
    double one = 0, thousand = 0;
    for (auto _ : state) {
        one = OneFileCost(*pane, folder, item);
        std::vector<double> times;
        for (int r = 0; r < kRounds; ++r) {
            std::vector<std::string> added;
            for (int i = 0; i < 1000; ++i)
                added.push_back(folder + "/batch " + std::to_string(r) + " " + std::to_string(i));
            for (const auto& a : added) Touch(a);
            const auto t0 = Clock::now();
            pane->FolderChanged(item);
            times.push_back(Ms(t0, Clock::now()));
            for (const auto& a : added) ::unlink(a.c_str());
            pane->FolderChanged(item);
        }
        thousand = Median(times);
    }
    state.counters["one_ms"] = one;
    state.counters["thousand_ms"] = thousand;
    state.counters["thousand_per_one"] = thousand / one;
}
BENCHMARK(BM_ThousandAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TimerGapWhileListing(benchmark::State& state)
{
    const std::string folder = MakeFolder("gaps", 100000);
    auto item = fw::FolderItem::FromPath(folder);
    double worst = 0, listing = 0;
    for (auto _ : state) {
        auto pane = MakePane();
        Clock::time_point last{};
        double gap = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            if (last != Clock::time_point{}) gap = std::max(gap, Ms(last, now));
            last = now;
        });
        tick.start(10);
        WaitFor([&] { return last != Clock::time_point{}; }, 1000);
        const auto t0 = Clock::now();
        pane->ListFolderContents(item);
        const auto t1 = Clock::now();
        // The tick after the listing ends counts too.
        const auto lastBefore = last;
        WaitFor([&] { return last != lastBefore; }, 1000);
        tick.stop();
        worst = gap;
        listing = Ms(t0, t1);
    }
    state.counters["listing_ms"] = listing;
    state.counters["largest_tick_gap_ms"] = worst;
}
BENCHMARK(BM_TimerGapWhileListing)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && (std::string(argv[1]) == "--show-once" || std::string(argv[1]) == "--start-once"))
        return ShowOnce(argc, argv);
    return RunViewBenchmarks(
        argc, argv,
        [] {
            gRoot =
                std::filesystem::temp_directory_path().string() + "/trovex-listing-bench-" + std::to_string(::getpid());
            // The window reads its settings from a home of its own.
            std::filesystem::create_directories(gRoot + "/home/.config");
            setenv("HOME", (gRoot + "/home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (gRoot + "/home/.config").c_str(), 1);
            Preferences::TestSetup();
            for (int i = 0; i < 10; ++i) Touch(gRoot + "/home/file " + std::to_string(i));
        },
        [] { std::filesystem::remove_all(gRoot); });
}
