// The search by name, measured in one run on a generated tree (1,000,000 entries; set
// TROVEX_SEARCH_BENCH_ENTRIES for a quicker run), built once and read once before any timing
// so every side finds the folders in the cache:
// - the kit's catalogue search walked bare against `find <root> -xdev -iname '*text*'` as a
//   whole process with its output to /dev/null (goal: ratio at most 1.3);
// - a search with few hits (about 0.1%) run by the search thread into an unshown list
//   against the bare walk (goal: ratio at most 2);
// - a search with many hits (about 30%) into the list: rows per second, resident bytes per
//   row, and the largest gap between the ticks of a 10 ms main-thread timer (goal: at most
//   100 ms, the loop keeps answering while rows pour in).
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
#include "fileview/DragCanvas.h"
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
    std::vector<double> finds, walks, tasks;
    int64_t taskRows = 0;
    for (int r = 0; r < kRounds; ++r) {
        const std::function<void()> sides[] = {
            [&] { finds.push_back(SecondsOf([&] { RunQuietly(find); })); },
            [&] {
                int64_t hits = 0;
                walks.push_back(SecondsOf([&] { hits = BareWalk("text"); }));
                if (hits != expected) std::printf("walk found %lld, expected %lld\n", (long long)hits, (long long)expected);
            },
            [&] {
                auto list = MakeList();
                const TaskRun run = SearchTaskRun("text", list, 1);
                tasks.push_back(run.seconds);
                taskRows = run.rows;
            },
        };
        if (r % 2 == 0)
            for (int i = 0; i < 3; ++i) sides[i]();
        else
            for (int i = 2; i >= 0; --i) sides[i]();
    }
    std::printf("sparse: %lld hits; find %.3f s, bare walk %.3f s, search thread %.3f s (%lld rows), medians of %d\n",
                (long long)expected, Median(finds), Median(walks), Median(tasks), (long long)taskRows, kRounds);
    PrintGoal("catalogue search bare walk / find -xdev -iname", Median(walks) / Median(finds), 1.3);
    PrintGoal("search thread into list, 0.1% hits / bare walk", Median(tasks) / Median(walks), 2.0);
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
    std::printf("dense: %.0f rows per second (median of 3), %.0f bytes per row (resident growth of the first run / "
                "%lld rows)\n",
                Median(rates), perRow, (long long)rows);
    PrintGoal("search thread into list, 30% hits: largest loop stall", *std::max_element(gaps.begin(), gaps.end()),
              100, "ms");
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    gRoot = std::filesystem::temp_directory_path().string() + "/trovex-search-bench-" + std::to_string(::getpid());
    UseOwnHome(gRoot);
    const int entries = Entries();
    const double built = SecondsOf([&] { MakeTree(entries); });
    std::printf("tree of about %d entries under %s, made in %.1f s\n", entries, gRoot.c_str(), built);
    CompareSparse();
    MeasureDense();
    std::filesystem::remove_all(gRoot);
    return 0;
}
