// Listing a folder of 100,000 entries into file records through FileList, against
// `ls -lU` on the same folder (output to /dev/null) and against a bare getdents64 +
// statx loop, in the same run. The last benchmark reports the ratios. Kind, icon and
// date texts are not made: they stay lazy until a view asks for them.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fs/FastFolderItem.h"
#include "fs/FileList.h"

extern char** environ;

namespace {

constexpr int kEntries = 100000;
using Clock = std::chrono::steady_clock;

std::string gFolder;
double gFileList = 0, gLs = 0, gBare = 0;   // seconds per listing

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

void BM_FileList(benchmark::State& state)
{
    MakeFolder();
    auto folder = fw::FolderItem::FromPath(gFolder);
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        FileList list(folder, FastFolderItem::kCatalogBitmap);
        auto t1 = Clock::now();
        total += Seconds(t0, t1);
        if (list.Count() != kEntries) state.SkipWithError("listing incomplete");
        benchmark::DoNotOptimize(list.Item(list.Count() - 1));
    }
    gFileList = total / state.iterations();
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_LsLU(benchmark::State& state)
{
    MakeFolder();
    double total = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::string folder = gFolder;
        char* argv[] = {const_cast<char*>("ls"), const_cast<char*>("-lU"), folder.data(), nullptr};
        auto t0 = Clock::now();
        pid_t pid = 0;
        int rc = posix_spawnp(&pid, "ls", &actions, nullptr, argv, environ);
        int status = 0;
        if (rc == 0) ::waitpid(pid, &status, 0);
        auto t1 = Clock::now();
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("ls failed");
        total += Seconds(t0, t1);
    }
    gLs = total / state.iterations();
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_Getdents64Statx(benchmark::State& state)
{
    MakeFolder();
    double total = 0;
    alignas(8) static char buf[64 * 1024];
    for (auto _ : state) {
        auto t0 = Clock::now();
        int fd = ::open(gFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        long count = 0;
        for (;;) {
            long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0) break;
            for (long off = 0; off < n;) {
                auto* d = reinterpret_cast<struct dirent64*>(buf + off);
                off += d->d_reclen;
                if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0)))
                    continue;
                struct statx sx;
                if (::statx(fd, d->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) ++count;
            }
        }
        ::close(fd);
        auto t1 = Clock::now();
        total += Seconds(t0, t1);
        benchmark::DoNotOptimize(count);
    }
    gBare = total / state.iterations();
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_zRatios(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(gFileList);
    if (gLs > 0) state.counters["FileList_per_ls_lU"] = gFileList / gLs;
    if (gBare > 0) state.counters["FileList_per_getdents_statx"] = gFileList / gBare;
}

BENCHMARK(BM_FileList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LsLU)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Getdents64Statx)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_zRatios)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
