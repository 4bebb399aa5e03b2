// The search by name, measured in one run on a generated tree (1,000,000 entries; set
// TROVEX_SEARCH_BENCH_ENTRIES for a quicker run), built once and read once before any timing
// so every side finds the folders in the cache:
// - the kit's catalogue search walked bare in this process, printed beside `find <root> -xdev
//   -iname '*text*'` as a whole process with its output to /dev/null (a detail: the goal that
//   compares with `find` is the deep tree's, whole process against whole process);
// - a search with few hits (about 0.1%) run by the search thread into an unshown list
//   against the bare walk, both in this process: what the thread and its rows add to the walk
//   (goal: ratio at most 2);
// - a search with many hits (about 30%) into the list: rows per second, resident bytes per
//   row, and the largest gap between the ticks of a 10 ms main-thread timer (goal: at most
//   100 ms, the loop keeps answering while rows pour in).
// - the search as a user runs it against `find <root> -xdev -iname '*text*'` on a deep tree
//   (10 levels of folders, two to a folder, 1,000,000 files spread over them, 0.1% hits; set
//   TROVEX_SEARCH_BENCH_DEEP_FILES for a quicker run): a fresh window process shows the
//   tree's parent folder, selects the tree, and Return in its search field searches the
//   selection, until the search has ended and its rows are drawn in the filter column; the
//   whole window process against the whole `find` process, wall and CPU of all threads
//   (goal: at most 1.3); the time from Return inside that process is printed as a detail.
// The timed sides take turns in each round, their order swapped every round, and the median
// of each is compared.

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchFolders.h"
#include "BenchGoal.h"
#include "BenchProcess.h"
#include "BenchWindow.h"
#include "SmallFiles.h"
#include "app/ToolWindows.h"
#include "bars/PathField.h"
#include "browser/BrowserHostImpl.h"
#include "browser/TrovexWND.h"
#include "controls/NotifyingEditField.h"
#include "controls/SearchFieldCanvas.h"
#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "fileview/DragCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "prefs/Preferences.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/pluginkit/CatSearchMBS.h"
#include "tools/search/SearchThread.h"

namespace {

constexpr int kRounds = 5;
constexpr int kPerFolder = 1000;
constexpr int kDensePerFolder = 300;   // "dense" in the name: 30%
constexpr int kSparsePerFolder = 1;    // "text" in the name: 0.1%

std::string gRoot;

int Entries()
{
    const char* text = std::getenv("TROVEX_SEARCH_BENCH_ENTRIES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000000;
}

// Folders of kPerFolder entries each: plain files, kDensePerFolder "dense" files and one
// "text" file, the folders themselves counted as entries.
void MakeTree(int entries)
{
    const int folders = std::max(1, entries / (kPerFolder + 1));
    for (int f = 0; f < folders; ++f) {
        const std::string dir = gRoot + "/tree/" + Numbered("dir", f / 100) + "/" + Numbered("dir", f);
        MakeFiles(dir, kPerFolder - kDensePerFolder - kSparsePerFolder);
        for (int i = 0; i < kDensePerFolder + kSparsePerFolder; ++i) {
            const std::string name = dir + "/" + Numbered(i < kSparsePerFolder ? "Some_Text" : "dense", i);
            const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
}

// The catalogue search alone, as the search thread sets it up; answers its hits.
int64_t BareWalk(const std::string& text)
{
    pluginkit::CatSearchMBS search;
    search.ResponseTimeout = 1000;
    if (!search.Search(fw::FolderItem::FromPath(gRoot + "/tree"), true)) return -1;
    search.Name = text;
    search.PartialName = true;
    int64_t hits = 0;
    for (;;) {
        const int32_t code = search.SearchNext();
        if (code == 0) ++hits;
        else if (code < 0) return hits;
    }
}

fw::Ref<DragCanvas> MakeList()
{
    auto list = fw::New<DragCanvas>();
    list->Width = 600;
    list->Height = 400;
    list->IconSize = 16;
    list->SetListColumns();
    list->SetView(0);
    return list;
}

struct TaskRun {
    double seconds = 0;
    int64_t rows = 0;
    double residentDelta = 0;
    double largestGapMs = 0;
    int64_t gapAtRow = 0;   // rows in the list when the largest gap ended
};

// A search by the search thread over the tree into `list`, the event loop running with a timer
// of `tickMs` until the thread ends (the tick that sees the end stops the clock).
TaskRun SearchTaskRun(const std::string& text, const fw::Ref<DragCanvas>& list, int tickMs)
{
    TaskRun r;
    const double before = ResidentBytes();
    auto task = fw::New<SearchThread>();
    task->FileName = text;
    task->theList = list;
    task->searchMode = SearchTask::kSelection;
    task->searchFolders.Append(fw::FolderItem::FromPath(gRoot + "/tree"));

    QElapsedTimer clock;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(tickMs);
    qint64 last = 0, largest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > largest) {
            largest = now - last;
            r.gapAtRow = list->ListCount() + 1;
        }
        last = now;
        if (task->State() == fw::Thread::NotRunning) loop.quit();
    });
    clock.start();
    tick.start();
    task->Run();
    loop.exec();
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.largestGapMs = largest / 1e6;
    r.rows = list->ListCount() + 1;
    r.residentDelta = ResidentBytes() - before;
    return r;
}

// The bare walk, the search thread's sparse search and `find`, each timed kRounds times,
// taking turns.
void CompareSparse()
{
    const std::string tree = gRoot + "/tree";
    const std::vector<std::string> find = {"find", tree, "-xdev", "-iname", "*text*"};
    // Warm-up: the folders are read into the cache, the list's first rows paid for.
    if (!RunQuietly(find)) std::printf("find failed on %s\n", tree.c_str());
    const int64_t expected = BareWalk("text");
    std::vector<double> finds, walks, tasks, findsCpu, walksCpu, tasksCpu;
    int64_t taskRows = 0;
    // Each side's wall clock and the CPU time of all threads of its process while it ran.
    auto timed = [](std::vector<double>& wall, std::vector<double>& cpu, const std::function<void()>& fn) {
        const double c0 = bench::ProcessCpuSeconds();
        wall.push_back(SecondsOf(fn));
        cpu.push_back(bench::ProcessCpuSeconds() - c0);
    };
    for (int r = 0; r < kRounds; ++r) {
        const std::function<void()> sides[] = {
            [&] {
                const ProcessRun run = RunTimed(find);
                finds.push_back(run.wall);
                findsCpu.push_back(run.cpu);
            },
            [&] {
                int64_t hits = 0;
                timed(walks, walksCpu, [&] { hits = BareWalk("text"); });
                if (hits != expected)
                    std::printf("walk found %lld, expected %lld\n", (long long)hits, (long long)expected);
            },
            [&] {
                auto list = MakeList();
                timed(tasks, tasksCpu, [&] { taskRows = SearchTaskRun("text", list, 1).rows; });
            },
        };
        if (r % 2 == 0)
            for (int i = 0; i < 3; ++i) sides[i]();
        else
            for (int i = 2; i >= 0; --i) sides[i]();
    }
    std::printf(
        "sparse: %lld hits; find %.3f s (CPU %.3f s, whole process), bare walk %.3f s (CPU %.3f s) and search "
        "thread into an unshown list %.3f s (CPU %.3f s, %lld rows), both in this process, medians of %d\n",
        (long long)expected, Median(finds), Median(findsCpu), Median(walks), Median(walksCpu), Median(tasks),
        Median(tasksCpu), (long long)taskRows, kRounds);
    // The walk runs inside this process and `find` is a whole process: a detail, not a goal (the
    // deep-tree line compares whole processes).
    std::printf("sparse, detail: bare walk in this process / find process: wall %.2fx, CPU %.2fx\n",
                Median(walks) / Median(finds), Median(walksCpu) / Median(findsCpu));
    PrintGoal("search thread, unshown list / bare walk, 0.1% hits: wall", Median(tasks) / Median(walks), 2.0);
    PrintGoal("search thread, unshown list / bare walk, 0.1% hits: CPU", Median(tasksCpu) / Median(walksCpu), 2.0);
}

void MeasureDense()
{
    BareWalk("dense");   // warm
    // Only the first run's resident growth counts: later runs reuse the heap the first one
    // freed.
    std::vector<double> rates, gaps;
    double perRow = 0;
    int64_t rows = 0;
    for (int r = 0; r < 3; ++r) {
        auto list = MakeList();
        const TaskRun run = SearchTaskRun("dense", list, 10);
        rates.push_back(run.rows / run.seconds);
        if (r == 0) perRow = run.residentDelta / static_cast<double>(std::max<int64_t>(1, run.rows));
        gaps.push_back(run.largestGapMs);
        rows = run.rows;
        std::printf("dense run %d: %lld rows in %.2f s, largest tick gap %.1f ms (ended at row %lld)\n", r + 1,
                    (long long)run.rows, run.seconds, run.largestGapMs, (long long)run.gapAtRow);
    }
    std::printf(
        "dense: %.0f rows per second (median of 3), %.0f bytes per row (resident growth of the first run / "
        "%lld rows)\n",
        Median(rates), perRow, (long long)rows);
    PrintGoal("search thread into list, 30% hits: largest loop stall", *std::max_element(gaps.begin(), gaps.end()), 100,
              "ms");
}

int DeepFiles()
{
    const char* text = std::getenv("TROVEX_SEARCH_BENCH_DEEP_FILES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1000000;
}

constexpr int kDeepLevels = 10;
constexpr int kDeepHitEvery = 1000;   // "Some_Text" in one name of this many: 0.1%

// Folders two to a folder, kDeepLevels below `root`, and `files` files spread evenly over
// all of them; answers how many of the names hold "text".
int MakeDeepTree(const std::string& root, int files)
{
    std::vector<std::string> folders = {root};
    std::filesystem::create_directories(root);
    for (size_t i = 0; folders.size() < (size_t{2} << kDeepLevels) - 1; ++i) {
        for (const char* side : {"/left", "/right"}) {
            folders.push_back(folders[i] + side);
            ::mkdir(folders.back().c_str(), 0755);
        }
    }
    int hits = 0;
    for (int i = 0; i < files; ++i) {
        const bool hit = i % kDeepHitEvery == kDeepHitEvery / 2;
        hits += hit;
        const std::string name =
            folders[static_cast<size_t>(i) % folders.size()] + "/" + Numbered(hit ? "Some_Text" : "file", i) + ".txt";
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
    return hits;
}

// Runs the event loop until `done` answers True (True) or `timeoutMs` have passed (False),
// waiting for events between its passes as the program's own loop does: WaitFor's polling
// would keep a processor busy beside the search and count it in the search's CPU time.
bool WaitIdle(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    QTimer wake;   // the time-out is seen even when no event comes
    wake.start(10);
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// One side of a round, in a fresh process ("--search-once <parent> <text> <hits>"): a window
// shows `parent`, its one folder selected, and Return in the search field searches the
// selection for `text`; from the Return until the search has ended with `hits` rows and they
// are drawn. Prints the wall-clock and CPU seconds (all threads) of that.
int SearchOnce(int argc, char** argv)
{
    const std::string parent = argv[2], text = argv[3];
    const int hits = std::atoi(argv[4]);
    QApplication qtApp(argc, argv);
    Appearance::EvenRowsColor = fw::Color(255, 255, 255);
    Appearance::OddRowsColor = fw::Color::FromValue(0xEDF3FE);
    Preferences::TestSetup();
    BenchApp app;
    CarbonModule::SetAquaVar();   // as the start does: the path and search fields show only then
    BrowserHostImpl host;
    InstallToolWindowOpeners(host.openers());
    BrowserHost* const before = BrowserHost::Register(&host);
    PaintWatch paints;
    qApp->installEventFilter(&paints);
    auto win = fw::New<TrovexWND>(false);
    win->Show();
    auto pane = win->CanvFileList();
    win->PathField()->Text = parent;
    win->PathField()->fw::RectControl::KeyDown(std::string(1, '\r'));
    bool ok = WaitFor(
        [&] { return pane->ListCount() == 0 && pane->ShownFolder() && pane->ShownFolder()->POSIXPath() == parent; },
        60000);
    pane->Selected(0, true);
    win->CNVRoundField()->ListIndex(SearchTask::kSelection);
    win->EdiRoundField()->Text = text;
    using Clock = std::chrono::steady_clock;
    const double cpu0 = bench::ProcessCpuSeconds();
    const auto start = Clock::now();
    win->EdiRoundField()->fw::RectControl::KeyDown(std::string(1, '\r'));
    Clock::time_point ended{};
    ok = ok && WaitIdle(
                   [&] {
                       const auto list = win->pFilterFolder ? win->pFilterFolder->FilterFileLst() : nullptr;
                       if (ended == Clock::time_point{} && list && list->ListCount() + 1 == hits &&
                           !win->ArrowsSearch()->Visible())
                           ended = Clock::now();
                       return ended != Clock::time_point{} && paints.last >= ended;
                   },
                   600000);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = bench::ProcessCpuSeconds() - cpu0;
    std::printf("%.9f %.9f\n", wall, cpu);
    std::fflush(stdout);
    qApp->removeEventFilter(&paints);
    win->Close();
    BrowserHost::Register(before);
    return ok ? 0 : 1;
}

// The search as a user runs it against `find`, each round in a fresh process of each, the
// order turned every round.
void CompareDeep()
{
    const std::string parent = gRoot + "/deep", tree = parent + "/tree";
    int hits = 0;
    const double made = SecondsOf([&] { hits = MakeDeepTree(tree, DeepFiles()); });
    std::printf("deep tree: %d files in %d levels of folders, %d hits, made in %.1f s\n", DeepFiles(), kDeepLevels,
                hits, made);
    const std::vector<std::string> find = {"find", tree, "-xdev", "-iname", "*text*"};
    const std::vector<std::string> ours = {Beside(""), "--search-once", parent, "text", std::to_string(hits)};
    RunQuietly(find);   // the folders in the cache for both sides alike
    bench::Sides sides;
    std::vector<double> fromReturn, fromReturnCpu;
    for (int r = 0; r < kRounds; ++r) {
        sides.Round(
            static_cast<size_t>(r),
            [&] {
                const ProcessRun run = RunTimed(ours, true, {}, true);
                double wall = kNoFigure, cpu = kNoFigure;
                const bool ok = run.ok && std::sscanf(run.out.c_str(), "%lf %lf", &wall, &cpu) == 2;
                if (!ok) std::printf("the search in a window failed\n");
                // The user waits for the whole window process: its start, the search, its rows drawn.
                sides.ours.push_back(ok ? run.wall : kNoFigure);
                sides.oursCpu.push_back(ok ? run.cpu : kNoFigure);
                fromReturn.push_back(ok ? wall : kNoFigure);
                fromReturnCpu.push_back(ok ? cpu : kNoFigure);
            },
            [&] {
                const ProcessRun run = RunTimed(find);
                sides.tool.push_back(run.wall);
                sides.toolCpu.push_back(run.cpu);
            });
    }
    std::printf(
        "deep: the whole window process (start, Return in the search field, rows drawn, end) %.3f s (CPU %.3f s), "
        "find %.3f s (CPU %.3f s), medians of %d\n",
        bench::Median(sides.ours), bench::Median(sides.oursCpu), bench::Median(sides.tool),
        bench::Median(sides.toolCpu), kRounds);
    const double findWall = bench::Median(sides.tool), findCpu = bench::Median(sides.toolCpu);
    std::printf(
        "deep, detail: in that process, from Return until the rows are drawn %.3f s (CPU %.3f s): %.2fx find's wall, "
        "%.2fx its CPU\n",
        bench::Median(fromReturn), bench::Median(fromReturnCpu), bench::Median(fromReturn) / findWall,
        bench::Median(fromReturnCpu) / findCpu);
    bench::PrintSideGoals(sides, "search window process, deep tree, 0.1% hits / find process", 1.3);
}

}   // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 5 && std::string(argv[1]) == "--search-once") return SearchOnce(argc, argv);
    QApplication app(argc, argv);
    gRoot = std::filesystem::temp_directory_path().string() + "/trovex-search-bench-" + std::to_string(::getpid());
    UseOwnHome(gRoot);
    const int entries = Entries();
    const double built = SecondsOf([&] { MakeTree(entries); });
    std::printf("tree of about %d entries under %s, made in %.1f s\n", entries, gRoot.c_str(), built);
    CompareSparse();
    MeasureDense();
    CompareDeep();
    std::filesystem::remove_all(gRoot);
    return 0;
}
