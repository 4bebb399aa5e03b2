// Listing a folder of 100,000 entries into file records through FileList, against floors
// that do the least a listing can: a plain program (no Qt, none of our libraries) that reads
// the names with getdents64 and makes the per-entry calls on as many threads as the listing
// uses (statx and the one listxattrat the listing also makes; statx alone), the same on one
// thread, the File Manager's read into no records, and `ls -lU` (output to /dev/null). Every
// side runs as a whole process of its own, started and timed the same way (wall clock from
// the start to the exit, and the CPU time of all its threads), so none times a folder its
// process has listed before, and the sides take turns. Each process also reports the wall
// and CPU seconds of the listing itself. Kind, icon and date texts are not made: they stay
// lazy until a view asks for them. Goals: the listing at most 1.5 times the floor with the
// same threads and calls, wall and CPU; the whole process at most 0.6 times `ls -lU`.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchGoal.h"
#include "BenchProcess.h"
#include "fs/FastFolderItem.h"
#include "fs/FileList.h"
#include "platform/carbon/FileManager.h"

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

// The wall-clock and CPU seconds (all threads) of one listing; wall < 0 on failure.
struct Spent {
    double wall = -1, cpu = 0;
};

double CpuNow()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

template <typename Fn>
Spent Measure(Fn&& fn)
{
    const auto t0 = Clock::now();
    const double c0 = CpuNow();
    const bool ok = fn();
    const double cpu = CpuNow() - c0;
    return ok ? Spent{Seconds(t0, Clock::now()), cpu} : Spent{};
}

Spent ListWithFileList(const std::string& folder)
{
    auto item = fw::FolderItem::FromPath(folder);
    std::unique_ptr<FileList> list;   // let go of after the clock stops, as a view keeps it
    return Measure([&] {
        list = std::make_unique<FileList>(item, FastFolderItem::kCatalogBitmap);
        benchmark::DoNotOptimize(list->Item(list->Count() - 1));
        return list->Count() == kEntries;
    });
}

// The File Manager's read alone, with the request FileList makes, into no records: what
// the listing costs apart from building its records.
Spent ReadWithoutRecords(const std::string& folder)
{
    carbon::FSRef ref{};
    if (carbon::FSPathMakeRef(folder, &ref) != carbon::noErr) return {};
    const uint32_t request = FastFolderItem::kCatalogBitmap | carbon::kFSCatInfoPermissions |
                             carbon::kFSCatInfoFinderInfo | carbon::kFSCatInfoNodeFlags;
    return Measure([&] {
        long count = 0;
        carbon::OSErr err = carbon::FSReadFolderEach(
            &ref, request, [&](carbon::FSBulkEntry&) { ++count; }, false);
        return err == carbon::noErr && count == kEntries;
    });
}

struct Timing {
    double inside = -1;     // the listing, as the process itself timed it (-1: not reported)
    double insideCpu = 0;   // the listing's CPU time, all threads, as the process measured it
    double whole = -1;      // the process from its start to its exit
    double cpu = 0;         // user and system time of all its threads
};

// One run of `args`, timed as every side is.
bool Run(const std::vector<std::string>& args, Timing& t, std::string* out = nullptr)
{
    const ProcessRun r = RunTimed(args, out != nullptr);
    t.whole = r.wall;
    t.cpu = r.cpu;
    if (out) *out = r.out;
    return r.ok;
}

// The threads the listing reads on: as many as the machine has, at most 4.
unsigned ListingThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

// One listing by `side` in a process that has never seen the folder (whole < 0 on failure):
// "filelist" and "read" in this program, "floor<threads>" and "floor<threads>_probe" in the
// plain floor program, "ls" as `ls -lU`.
Timing TimeSide(const std::string& side)
{
    Timing t;
    std::vector<std::string> args;
    if (side == "ls") {
        if (!Run({"ls", "-lU", gFolder}, t)) t.whole = -1;
        return t;
    }
    if (side.rfind("floor", 0) == 0) {
        const bool probe = side.find("_probe") != std::string::npos;
        args = {Beside("bench_list_floor"), std::to_string(std::atoi(side.c_str() + 5)), probe ? "1" : "0", gFolder,
                std::to_string(kEntries)};
    } else {
        args = {Beside(""), "--list-once=" + side, gFolder};
    }
    std::string out;
    if (!Run(args, t, &out)) t.whole = -1;
    if (std::sscanf(out.c_str(), "%lf %lf", &t.inside, &t.insideCpu) != 2) t.whole = -1;
    return t;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Side {
    std::vector<double> inside, insideCpu, whole, cpu;
};

// Every round times each side in a fresh process, in an order that turns round by round, so
// no side always runs first or last; medians and ratios of the rounds.
void BM_ListingFreshProcesses(benchmark::State& state)
{
    MakeFolder();
    const std::string n = std::to_string(ListingThreads());
    const std::string sameCalls = "floor" + n + "_probe", sameThreads = "floor" + n;
    const std::vector<std::string> sides = {"filelist", "read", sameCalls, sameThreads, "floor1", "ls"};
    std::map<std::string, Side> got;
    Timing warm;
    Run({"ls", "-lU", gFolder}, warm);   // the folder in the caches for every side alike
    int round = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < sides.size(); ++k) {
            const std::string& side = sides[(k + round) % sides.size()];
            const Timing t = TimeSide(side);
            if (t.whole < 0) state.SkipWithError(("listing failed: " + side).c_str());
            Side& s = got[side];
            s.inside.push_back(t.inside);
            s.insideCpu.push_back(t.insideCpu);
            s.whole.push_back(t.whole);
            s.cpu.push_back(t.cpu);
        }
        ++round;
    }
    auto med = [&](const std::string& side, std::vector<double> Side::*what) { return Median(got[side].*what); };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
    for (const std::string& side : sides) {
        state.counters[side + "_ms"] = med(side, &Side::inside) * 1000;
        state.counters[side + "_cpu_ms"] = med(side, &Side::insideCpu) * 1000;
        state.counters[side + "_process_ms"] = med(side, &Side::whole) * 1000;
        state.counters[side + "_process_cpu_ms"] = med(side, &Side::cpu) * 1000;
    }
    std::printf("\n100k entries; the listing reads on %s threads; medians of %d rounds, each side a fresh process\n",
                n.c_str(), round);
    std::printf("  %-52s %9s %9s %9s %9s\n", "side", "wall ms", "CPU ms", "proc ms", "proc CPU");
    const std::vector<std::pair<std::string, std::string>> named = {
        {"filelist", "the listing (FileList, this program)"},
        {"read", "the read into no records (this program)"},
        {sameCalls, "plain floor, " + n + " threads, statx + listxattrat"},
        {sameThreads, "plain floor, " + n + " threads, statx"},
        {"floor1", "plain floor, 1 thread, statx"},
        {"ls", "ls -lU (whole process only)"},
    };
    for (const auto& [side, label] : named) {
        if (side == "ls")
            std::printf("  %-52s %9s %9s %9.1f %9.1f\n", label.c_str(), "-", "-", med(side, &Side::whole) * 1000,
                        med(side, &Side::cpu) * 1000);
        else
            std::printf("  %-52s %9.1f %9.1f %9.1f %9.1f\n", label.c_str(), med(side, &Side::inside) * 1000,
                        med(side, &Side::insideCpu) * 1000, med(side, &Side::whole) * 1000,
                        med(side, &Side::cpu) * 1000);
    }
    std::printf("  %-52s %9s %9s %9s %9s\n", "the listing's ratio to each side", "wall", "CPU", "proc", "proc CPU");
    for (const auto& [side, label] : named) {
        if (side == "filelist" || side == "ls") continue;
        std::printf("  %-52s %9.2f %9.2f %9.2f %9.2f\n", label.c_str(),
                    ratio(med("filelist", &Side::inside), med(side, &Side::inside)),
                    ratio(med("filelist", &Side::insideCpu), med(side, &Side::insideCpu)),
                    ratio(med("filelist", &Side::whole), med(side, &Side::whole)),
                    ratio(med("filelist", &Side::cpu), med(side, &Side::cpu)));
    }
    PrintGoal("100k listing / floor, same threads and calls: wall",
              ratio(med("filelist", &Side::inside), med(sameCalls, &Side::inside)), 1.5);
    PrintGoal("100k listing / floor, same threads and calls: CPU",
              ratio(med("filelist", &Side::insideCpu), med(sameCalls, &Side::insideCpu)), 1.5);
    PrintGoal("100k listing process / ls -lU process: wall",
              ratio(med("filelist", &Side::whole), med("ls", &Side::whole)), 0.6);
    PrintGoal("100k listing process / ls -lU process: CPU", ratio(med("filelist", &Side::cpu), med("ls", &Side::cpu)),
              0.6);
}

BENCHMARK(BM_ListingFreshProcesses)->Unit(benchmark::kMillisecond)->Iterations(9);

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strncmp(argv[1], "--list-once=", 12) == 0) {
        const std::string side = argv[1] + 12;
        const Spent s = side == "filelist" ? ListWithFileList(argv[2])
                        : side == "read"   ? ReadWithoutRecords(argv[2])
                                           : Spent{};
        std::printf("%.9f %.9f\n", s.wall, s.cpu);
        return s.wall < 0 ? 1 : 0;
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
