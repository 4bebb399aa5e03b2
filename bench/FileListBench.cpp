// Listing a folder of 100,000 entries into file records through FileList, against
// `ls -lU` on the same folder (output to /dev/null), against a bare getdents64 + statx
// loop (with and without one listxattr per entry) and against the File Manager's read
// into no records, in the same run. Every side runs as a whole process of its own, started
// and timed the same way (wall clock from the start to the exit, and the CPU time of all
// its threads), so none times a folder its process has listed before, and the sides take
// turns. Each process also reports the seconds of the listing itself, on one clock for
// every side of this program. Kind, icon and date texts are not made: they stay lazy until
// a view asks for them. Goals: the listing at most 2 times the bare loop, the whole
// process at most 0.6 times `ls -lU`.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "fs/FastFolderItem.h"
#include "fs/FileList.h"
#include "platform/carbon/FileManager.h"

extern char** environ;

namespace {

constexpr int kEntries = 100000;
using Clock = std::chrono::steady_clock;

std::string gFolder;

void MakeFolder()
{
    if (!gFolder.empty()) return;
    char tmpl[] = "/tmp/trovex-listbench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    gFolder = tmpl;
    for (int i = 0; i < kEntries; ++i) {
        std::string name = gFolder + "/entry-" + std::to_string(i) + (i % 10 == 0 ? ".txt" : ".dat");
        if (i % 1000 == 0) {
            ::mkdir(name.c_str(), 0755);
            continue;
        }
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (i % 7 == 0) (void)!::write(fd, "some bytes", 10);
            ::close(fd);
        }
    }
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ---- one timed listing, run in a fresh process ("--list-once=<side> <folder>") --------------

double ListWithFileList(const std::string& folder)
{
    auto item = fw::FolderItem::FromPath(folder);
    auto t0 = Clock::now();
    FileList list(item, FastFolderItem::kCatalogBitmap);
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(list.Item(list.Count() - 1));
    return list.Count() == kEntries ? Seconds(t0, t1) : -1;
}

// The File Manager's read alone, with the request FileList makes, into no records: what
// the listing costs apart from building its records.
double ReadWithoutRecords(const std::string& folder)
{
    carbon::FSRef ref{};
    if (carbon::FSPathMakeRef(folder, &ref) != carbon::noErr) return -1;
    const uint32_t request = FastFolderItem::kCatalogBitmap | carbon::kFSCatInfoPermissions |
                             carbon::kFSCatInfoFinderInfo | carbon::kFSCatInfoNodeFlags;
    long count = 0;
    auto t0 = Clock::now();
    carbon::OSErr err = carbon::FSReadFolderEach(&ref, request, [&](carbon::FSBulkEntry&) { ++count; }, false);
    auto t1 = Clock::now();
    return err == carbon::noErr && count == kEntries ? Seconds(t0, t1) : -1;
}

// The bare loop; with `probe`, also one attribute listing per entry, as a listing must
// make where the file system keeps extended attributes (Finder flags, resource forks).
double ListWithBareLoop(const std::string& folder, bool probe = false)
{
    alignas(8) static char buf[64 * 1024];
    auto t0 = Clock::now();
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    long count = 0;
    for (;;) {
        long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            auto* d = reinterpret_cast<struct dirent64*>(buf + off);
            off += d->d_reclen;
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
    auto t1 = Clock::now();
    return count == kEntries ? Seconds(t0, t1) : -1;
}

struct Timing {
    double inside = -1;   // the listing, as the process itself timed it (-1: not reported)
    double whole = -1;    // the process from its start to its exit
    double cpu = 0;       // user and system time of all its threads
};

// Runs `argv` with its output to /dev/null (or to `out`); false when it did not exit 0.
bool Run(std::vector<std::string> args, Timing& t, std::string* out = nullptr)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out && ::pipe2(pipeFd, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const auto t0 = Clock::now();
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFd[1] >= 0) ::close(pipeFd[1]);
    if (pipeFd[0] >= 0) {
        char b[256];
        ssize_t n;
        while ((n = ::read(pipeFd[0], b, sizeof b)) > 0) out->append(b, static_cast<size_t>(n));
        ::close(pipeFd[0]);
    }
    int status = 0;
    struct rusage ru {};
    if (rc != 0 || ::wait4(pid, &status, 0, &ru) < 0) return false;
    t.whole = Seconds(t0, Clock::now());
    t.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One listing by `side` in a process that has never seen the folder; nullopt-like
// (whole < 0) on failure.
Timing TimeSide(const std::string& side)
{
    Timing t;
    if (side == "ls") {
        if (!Run({"ls", "-lU", gFolder}, t)) t.whole = -1;
        return t;
    }
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return t;
    exe[n] = 0;
    std::string out;
    if (!Run({exe, "--list-once=" + side, gFolder}, t, &out)) t.whole = -1;
    t.inside = std::atof(out.c_str());
    return t;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Every round times the five sides, each in a fresh process, in an order that turns
// round by round, so no side always runs first or last; medians and ratios of the rounds.
void BM_ListingFreshProcesses(benchmark::State& state)
{
    MakeFolder();
    const std::vector<std::string> sides = {"filelist", "read", "bare", "bare_probe", "ls"};
    std::map<std::string, std::vector<double>> inside, whole, cpu;
    Timing warm;
    Run({"ls", "-lU", gFolder}, warm);   // the folder in the caches for every side alike
    int round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < sides.size(); ++k) {
            const std::string& side = sides[(k + round) % sides.size()];
            const Timing t = TimeSide(side);
            if (t.whole < 0) state.SkipWithError(("listing failed: " + side).c_str());
            inside[side].push_back(t.inside);
            whole[side].push_back(t.whole);
            cpu[side].push_back(t.cpu);
        }
        ++round;
    }
    const double ours = Median(inside["filelist"]), bare = Median(inside["bare"]);
    const double probe = Median(inside["bare_probe"]);
    state.counters["FileList_ms"] = ours * 1000;
    state.counters["read_without_records_ms"] = Median(inside["read"]) * 1000;
    state.counters["getdents_statx_listxattr_ms"] = probe * 1000;
    state.counters["getdents_statx_ms"] = bare * 1000;
    const double oursWhole = Median(whole["filelist"]), bareWhole = Median(whole["bare"]), ls = Median(whole["ls"]);
    state.counters["FileList_process_ms"] = oursWhole * 1000;
    state.counters["bare_process_ms"] = bareWhole * 1000;
    state.counters["ls_lU_process_ms"] = ls * 1000;
    state.counters["FileList_process_cpu_ms"] = Median(cpu["filelist"]) * 1000;
    state.counters["bare_process_cpu_ms"] = Median(cpu["bare"]) * 1000;
    state.counters["ls_lU_process_cpu_ms"] = Median(cpu["ls"]) * 1000;
    if (probe > 0) state.counters["FileList_per_getdents_statx_listxattr"] = ours / probe;
    PrintGoal("100k listing vs getdents64+statx loop (in process)", bare > 0 ? ours / bare : 0, 2);
    PrintGoal("100k listing process vs getdents64+statx process", bareWhole > 0 ? oursWhole / bareWhole : 0, 2);
    PrintGoal("100k listing process vs ls -lU process", ls > 0 ? oursWhole / ls : 0, 0.6);
    const double lsCpu = Median(cpu["ls"]);
    std::printf("     CPU of all threads: listing process %.0f ms, bare loop process %.0f ms, ls -lU %.0f ms\n",
                Median(cpu["filelist"]) * 1000, Median(cpu["bare"]) * 1000, lsCpu * 1000);
}

BENCHMARK(BM_ListingFreshProcesses)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strncmp(argv[1], "--list-once=", 12) == 0) {
        const std::string side = argv[1] + 12;
        const double s = side == "filelist" ? ListWithFileList(argv[2])
                         : side == "read"   ? ReadWithoutRecords(argv[2])
                                            : ListWithBareLoop(argv[2], side == "bare_probe");
        std::printf("%.9f\n", s);
        return s < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(gFolder, ec);
    }
    return 0;
}
