// The completion list's two costs on a folder of 100,000 entries, half of them folders,
// in one run: listing the subfolders (one bulk read into file records, the hidden rules
// applied) against a bare getdents64 + statx loop over the same folder, and narrowing the
// listed names by one typed key against a plain case-blind prefix scan of the same names.
// The sides take turns round by round on a warm cache; medians and ratios are reported.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchNames.h"
#include "bars/Completion.h"

namespace {

constexpr int kEntries = 100000;
using Clock = std::chrono::steady_clock;

std::string gFolder;

void MakeFolder()
{
    if (!gFolder.empty()) return;
    char tmpl[] = "/tmp/trovex-completionbench-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    gFolder = tmpl;
    std::mt19937 rng(7);
    for (int i = 0; i < kEntries; ++i) {
        const std::string path = gFolder + "/" + MixedCaseName(rng, i);
        if (i % 2 == 0) {
            ::mkdir(path.c_str(), 0755);
        } else {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
}

// The subfolder names by the bare loop: what any listing of the folder must do.
std::vector<std::string> BareSubfolders(const std::string& folder)
{
    alignas(8) static char buf[64 * 1024];
    std::vector<std::string> names;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            auto* d = reinterpret_cast<struct dirent64*>(buf + off);
            off += d->d_reclen;
            if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0))) continue;
            struct statx sx;
            if (::statx(fd, d->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) continue;
            if (S_ISDIR(sx.stx_mode)) names.emplace_back(d->d_name);
        }
    }
    ::close(fd);
    return names;
}

std::vector<std::string> PlainPrefixScan(const std::vector<std::string>& names, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& n : names)
        if (n.size() >= prefix.size() && ::strncasecmp(n.data(), prefix.data(), prefix.size()) == 0) kept.push_back(n);
    return kept;
}

double Seconds(const std::function<size_t()>& run, size_t& count)
{
    const auto t0 = Clock::now();
    count = run();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Neither side always runs first.
void InTurn(int round, const std::function<void()>& a, const std::function<void()>& b)
{
    if (round % 2 == 0) {
        a();
        b();
    } else {
        b();
        a();
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_CompletionAgainstBareWork(benchmark::State& state)
{
    MakeFolder();
    const std::vector<std::string> listed = Completion::ListSubfolders(gFolder, false);
    if (listed.size() != static_cast<size_t>(kEntries / 2)) state.SkipWithError("the listing missed folders");
    const std::string key = listed.empty() ? "a" : listed.front().substr(0, 1);

    std::vector<double> ours, bare, narrow, plain;
    int round = 0;
    for (auto _ : state) {
        size_t a = 0, b = 0, c = 0, d = 0;
        const auto listOurs = [&] {
            ours.push_back(Seconds([&] { return Completion::ListSubfolders(gFolder, false).size(); }, a));
        };
        const auto listBare = [&] { bare.push_back(Seconds([&] { return BareSubfolders(gFolder).size(); }, b)); };
        InTurn(round, listOurs, listBare);
        const auto narrowOurs = [&] {
            narrow.push_back(Seconds([&] { return Completion::Narrow(listed, key).size(); }, c));
        };
        const auto narrowPlain = [&] {
            plain.push_back(Seconds([&] { return PlainPrefixScan(listed, key).size(); }, d));
        };
        InTurn(round, narrowOurs, narrowPlain);
        if (a != b || c != d) state.SkipWithError("the sides disagree");
        ++round;
    }
    const double o = Median(ours), b = Median(bare), n = Median(narrow), p = Median(plain);
    state.counters["list_subfolders_ms"] = o * 1000;
    state.counters["getdents_statx_ms"] = b * 1000;
    if (b > 0) state.counters["list_per_getdents_statx"] = o / b;   // goal: at most 2
    state.counters["narrow_ms"] = n * 1000;
    state.counters["plain_prefix_scan_ms"] = p * 1000;
    if (p > 0) state.counters["narrow_per_plain_scan"] = n / p;   // goal: at most 3
}

BENCHMARK(BM_CompletionAgainstBareWork)->Unit(benchmark::kMillisecond)->Iterations(9);

}   // namespace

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
