// What a shown folder of 100,000 entries costs per row, and what listing it costs per entry,
// each measured in a process of its own that has listed nothing before:
// - memory: a shown browser window (offscreen) opens an empty folder, then the 100,000-entry
//   folder, as Return in its path field does, until the rows are drawn; the resident memory
//   after the second minus after the first, per entry (goal: at most 400 bytes), beside the
//   heap bytes in use (mallinfo2) per entry, which tell live data from memory the allocator
//   keeps;
// - CPU: FileList's listing of the folder, timed by the CPU time of all the process's threads,
//   against a bare getdents64 + statx + listxattr loop on one thread, the system calls the
//   listing makes per entry where the file system keeps extended attributes (goal: at most
//   1.5 times).
// Rounds alternate the sides; medians of the rounds.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "BenchProcess.h"
#include "bars/PathField.h"
#include "browser/TrovexWND.h"
#include "core/AppShell.h"
#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "fileview/listers/cFileLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileList.h"
#include "platform/fw/runtime/Application.h"
#include "prefs/Preferences.h"

namespace {

constexpr int kEntries = 100000;
// The memory benchmark starts this many children; the CPU benchmark runs three times as many
// rounds, 15, with one child per side in each.
constexpr int kRounds = 5;
using Clock = std::chrono::steady_clock;

// Set in main only by the process that runs the benchmarks. The "--memory-once" and "--cpu-once"
// children return before that and get full paths as arguments.
std::string gRoot;

// Fills the folder with empty files, "file 000000.txt" up to "file 099999.txt" for 100,000. A file
// that cannot be created is passed over silently; the children notice, because MemoryOnce waits
// for the full row count and CpuOnce compares its count with kEntries.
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

// User plus system time, with the microsecond parts scaled to seconds. RUSAGE_SELF sums all
// threads of the process, so work a listing hands to other threads is counted too.
double CpuSeconds()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Blocks the allocator serves by mmap are missing from uordblks, so hblkhd is added; otherwise
// large arrays would not show up in the per-row figure.
double HeapBytes()
{
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// Runs the event loop until `done` holds or the time is up. A predicate that stays false makes it
// a plain delay during which events are still handled, which is how MemoryOnce lets things settle.
bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

class ProbeApp : public fw::Application, public AppShell {};

// Installed on the application object, it sees events on their way to every widget of the main
// thread. A default `last` means nothing has been painted yet.
class PaintWatch : public QObject {
public:
    Clock::time_point last{};
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Taken before the paint is delivered, so `last` is when the latest paint began, not when
        // it ended.
        if (event->type() == QEvent::Paint) last = Clock::now();
        return QObject::eventFilter(watched, event);
    }
};

// ---- one measurement in this process ------------------------------------------------------

// Prints "<resident bytes per row> <heap bytes per row>".
int MemoryOnce(const std::string& empty, const std::string& full)
{
    ProbeApp app;
    CarbonModule::SetAquaVar();
    Preferences::TestSetup();
    PaintWatch paints;
    // In place before the window is shown, so the first paint cannot be missed.
    qApp->installEventFilter(&paints);
    auto win = fw::New<TrovexWND>(false);
    win->Show();
    WaitFor([&] { return paints.last != Clock::time_point{}; }, 5000);
    auto pane = win->CanvFileList();
    auto field = win->PathField();
    auto open = [&](const std::string& folder, int rows) {
        field->Text = folder;
        const auto t0 = Clock::now();
        // The qualified name calls RectControl's own KeyDown directly, past any override in the
        // field's class.
        field->fw::RectControl::KeyDown(std::string(1, '\r'));
        Clock::time_point listed{};
        return WaitFor(
            [&] {
                // ListCount is one less than the number of rows, so 100,000 rows are in when it
                // reaches 99,999. With `rows` 0 the count test holds for an empty list at -1.
                // `listed` is set once and then kept.
                if (listed == Clock::time_point{} && pane->ListCount() + 1 >= rows && Clock::now() > t0)
                    listed = Clock::now();
                // A paint that began before the last row arrived may show a partial list, so only
                // one that began at or after `listed` counts.
                return listed != Clock::time_point{} && paints.last >= listed;
            },
            60000);
    };
    if (!open(empty, 0)) return 1;
    WaitFor([] { return false; }, 200);   // whatever the first listing left to do
    // Taken with the window up and an empty folder shown, so the cost of Qt and the window itself
    // falls out of the difference.
    const double rss0 = ResidentBytes(), heap0 = HeapBytes();
    if (!open(full, kEntries)) return 1;
    WaitFor([] { return false; }, 200);
    const double rss1 = ResidentBytes(), heap1 = HeapBytes();
    // RunChild's caller reads the two figures by position. Growth of 30,000,000 resident bytes
    // would print as 300.0.
    std::printf("%.1f %.1f\n", (rss1 - rss0) / kEntries, (heap1 - heap0) / kEntries);
    // The variable is both the switch and the path the memory map is copied to. malloc_stats
    // writes to stderr, so the figures on stdout stay parseable. The pid is spelled out because
    // /proc/self would mean the cp process.
    if (std::getenv("ROW_PROBE_STATS")) {
        ::malloc_stats();
        std::fflush(stdout);
        RunQuietly({"cp", "/proc/" + std::to_string(::getpid()) + "/smaps", std::getenv("ROW_PROBE_STATS")});
    }
    qApp->removeEventFilter(&paints);
    return 0;
}

// The bare loop on this thread: the system calls a listing makes per entry.
long BareLoop(const std::string& folder, bool probe)
{
    // Aligned for the 64-bit fields at the start of each directory record.
    alignas(8) static char buf[64 * 1024];
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    long count = 0;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        // Zero is the end of the folder and a negative value an error, including a failed open;
        // the short count then makes CpuOnce report failure.
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            auto* d = reinterpret_cast<struct dirent64*>(buf + off);
            // Advanced before the checks below, so each `continue` moves on to the next record.
            off += d->d_reclen;
            // Skips exactly "." and ".."; other names with a leading dot are counted.
            if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0))) continue;
            struct statx sx;
            if (::statx(fd, d->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) continue;
            ++count;
            if (probe) {
                char names[2048];
                constexpr long kListxattrat = 465;
                benchmark::DoNotOptimize(::syscall(kListxattrat, fd, d->d_name, AT_SYMLINK_NOFOLLOW, names, sizeof names));
            }
        }
    }
    ::close(fd);
    return count;
}

// Prints "<cpu seconds> <wall seconds>" of one listing by `side`.
int CpuOnce(const std::string& side, const std::string& folder)
{
    // Made before the clocks start, so resolving the path is not charged to the listing.
    auto item = fw::FolderItem::FromPath(folder);
    const double c0 = CpuSeconds();
    const auto t0 = Clock::now();
    long count = 0;
    if (side == "filelist") {
        // The list lives only in this block, so its destruction is part of the measured time as
        // well.
        FileList list(item, FastFolderItem::kCatalogBitmap);
        count = list.Count();
        benchmark::DoNotOptimize(list.Item(list.Count() - 1));
    } else {
        count = BareLoop(folder, side == "bare_probe");
    }
    const double cpu = CpuSeconds() - c0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("%.6f %.6f\n", cpu, wall);
    return count == kEntries ? 0 : 1;
}

// ---- the rounds, each side in a fresh process ---------------------------------------------

bool RunChild(const std::vector<std::string>& args, std::string& out)
{
    char exe[4096];
    // readlink adds no terminating zero, hence the byte held back for the one written below.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = 0;
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must not change until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // Both ends close on exec, but the copy made on the child's stdout does not inherit that flag,
    // so stdout is all the child keeps of the pipe.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent's write end is closed by now, or the read would never see the end of the output.
    // Reading comes before waitpid so a child with much output cannot block on a full pipe.
    char b[4096];
    ssize_t got;
    while ((got = ::read(fds[0], b, sizeof b)) > 0) out.append(b, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    // After a failed spawn there is no child to wait for.
    if (rc != 0 || ::waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sorts its own copy. An even count gives the upper middle value: 1, 2, 3, 4 answers 3. No values
// answer 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_RowMemoryFreshProcess(benchmark::State& state)
{
    const std::string empty = gRoot + "/empty";
    std::filesystem::create_directories(empty);
    const std::string full = MakeFolder("rows", kEntries);
    // Reads the folder and its entries' attributes once, so the first child does not meet a colder
    // cache than the later ones.
    RunQuietly({"ls", "-l", full});
    std::vector<double> rss, heap;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            std::string out;
            if (!RunChild({"--memory-once", empty, full}, out)) state.SkipWithError("the rows were not drawn");
            double a = 0, b = 0;
            // A child that gave up before printing leaves `out` empty, and nothing is added to the
            // medians.
            if (std::sscanf(out.c_str(), "%lf %lf", &a, &b) == 2) {
                rss.push_back(a);
                heap.push_back(b);
            }
        }
    }
    state.counters["resident_bytes_per_row"] = Median(rss);
    state.counters["heap_bytes_per_row"] = Median(heap);
    PrintGoal("resident memory per shown row, fresh process (100k vs empty)", Median(rss), 400, "B");
}
// One iteration, because the body already repeats its measurement kRounds times.
BENCHMARK(BM_RowMemoryFreshProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ListingCpuFreshProcess(benchmark::State& state)
{
    const std::string folder = MakeFolder("cpu", kEntries);
    RunQuietly({"ls", "-lU", folder});
    const std::vector<std::string> sides = {"filelist", "bare", "bare_probe"};
    std::vector<std::vector<double>> cpu(sides.size()), wall(sides.size());
    for (auto _ : state) {
        for (int r = 0; r < 3 * kRounds; ++r) {
            for (size_t k = 0; k < sides.size(); ++k) {
                // Shifts the starting side each round: round 1 runs bare, bare_probe, filelist.
                // Results are filed under `s`, so the order does not mix them up.
                const size_t s = (k + static_cast<size_t>(r)) % sides.size();
                std::string out;
                if (!RunChild({"--cpu-once", sides[s], folder}, out)) state.SkipWithError(("failed: " + sides[s]).c_str());
                double c = 0, w = 0;
                if (std::sscanf(out.c_str(), "%lf %lf", &c, &w) == 2) {
                    cpu[s].push_back(c);
                    wall[s].push_back(w);
                }
            }
        }
    }
    for (size_t s = 0; s < sides.size(); ++s) {
        state.counters[sides[s] + "_cpu_ms"] = Median(cpu[s]) * 1000;
        state.counters[sides[s] + "_wall_ms"] = Median(wall[s]) * 1000;
    }
    // Index 2 is bare_probe and index 0 filelist, so the order of `sides` matters here. Medians of
    // 0.30 s against 0.25 s would give 1.2.
    const double floor = Median(cpu[2]);
    PrintGoal("100k listing CPU (all threads) vs getdents64+statx+listxattr on one thread",
              floor > 0 ? Median(cpu[0]) / floor : 0, 1.5);
}
BENCHMARK(BM_ListingCpuFreshProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// One executable in three roles: the two "once" modes measure and print a single result, and
// without them it runs the benchmarks, which start it again in those modes.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 4 && std::strcmp(argv[1], "--memory-once") == 0) {
        QApplication app(argc, argv);
        Appearance::EvenRowsColor = fw::Color(255, 255, 255);
        Appearance::OddRowsColor = fw::Color::FromValue(0xEDF3FE);
        return MemoryOnce(argv[2], argv[3]);
    }
    if (argc == 4 && std::strcmp(argv[1], "--cpu-once") == 0) {
        // A listing needs no window, so the CPU child goes without the GUI part of Qt.
        QCoreApplication app(argc, argv);
        return CpuOnce(argv[2], argv[3]);
    }
    gRoot = std::filesystem::temp_directory_path().string() + "/trovex-row-probe-" + std::to_string(::getpid());
    // The windows read their settings from a home of their own.
    std::filesystem::create_directories(gRoot + "/home/.config");
    // Set before the benchmarks run, since the children take over this process's environment.
    setenv("HOME", (gRoot + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gRoot + "/home/.config").c_str(), 1);
    // Removes the flags it knows from argv; whatever remains is reported as unrecognized, and then
    // no benchmark runs.
    benchmark::Initialize(&argc, argv);
    const bool bad = benchmark::ReportUnrecognizedArguments(argc, argv);
    if (!bad) benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // With an error_code the removal reports failure there instead of throwing, so leftovers do
    // not change the exit status.
    std::filesystem::remove_all(gRoot, ec);
    return bad ? 1 : 0;
}
