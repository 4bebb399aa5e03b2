// Listing a folder of 100,000 entries into file records through FileList, against
// `ls -lU` on the same folder (output to /dev/null), against a bare getdents64 + statx
// loop (with and without one listxattr per entry) and against the File Manager's read
// into no records, in the same run. Where the folder's file system keeps extended
// attributes, the listing makes one attribute listing per entry. Every listing runs in a
// fresh process, so none times a folder its process has listed before, and the sides take
// turns. Kind, icon and date texts are not made: they stay lazy until a view asks for them.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Runs `argv` with its output to /dev/null (or to `out`); false when it did not exit 0.
bool Run(std::vector<std::string> args, std::string* out = nullptr)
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
    if (rc != 0 || ::waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Seconds of one listing by `side` in a process that has never seen the folder; -1 on failure.
double TimeSide(const std::string& side)
{
    if (side == "ls") {
        auto t0 = Clock::now();
        bool ok = Run({"ls", "-lU", gFolder});
        auto t1 = Clock::now();
        return ok ? Seconds(t0, t1) : -1;
    }
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return -1;
    exe[n] = 0;
    std::string out;
    if (!Run({exe, "--list-once=" + side, gFolder}, &out)) return -1;
    return std::atof(out.c_str());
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
    std::map<std::string, std::vector<double>> times;
    Run({"ls", "-lU", gFolder});   // the folder in the caches for every side alike
    int round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < sides.size(); ++k) {
            const std::string& side = sides[(k + round) % sides.size()];
            double s = TimeSide(side);
            if (s < 0) state.SkipWithError(("listing failed: " + side).c_str());
            times[side].push_back(s);
        }
        ++round;
    }
    const double ours = Median(times["filelist"]), bare = Median(times["bare"]), ls = Median(times["ls"]);
    state.counters["FileList_ms"] = ours * 1000;
    state.counters["read_without_records_ms"] = Median(times["read"]) * 1000;
    const double probe = Median(times["bare_probe"]);
    state.counters["getdents_statx_listxattr_ms"] = probe * 1000;
    if (probe > 0) state.counters["FileList_per_getdents_statx_listxattr"] = ours / probe;
    state.counters["getdents_statx_ms"] = bare * 1000;
    state.counters["ls_lU_ms"] = ls * 1000;
    if (bare > 0) state.counters["FileList_per_getdents_statx"] = ours / bare;
    if (ls > 0) state.counters["FileList_per_ls_lU"] = ours / ls;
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
