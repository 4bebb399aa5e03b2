#pragma once

// The benchmark tree: TROVEX_BENCH_BYTES bytes (default 1 GiB) in large files plus a few
// thousand small ones in nested folders, built once under $TMPDIR and removed at exit.
// Tools are started with an argument vector, never through a shell.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/finder/FileOps.h"

extern char** environ;

namespace bench {

inline int64_t TreeBytes()
{
    const char* v = std::getenv("TROVEX_BENCH_BYTES");
    int64_t n = v ? std::atoll(v) : 0;
    return n > 0 ? n : (int64_t{1} << 30);
}

inline std::string Scratch()
{
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

// cpuSeconds (when given) receives the user and system time the program used.
inline int Run(const std::vector<std::string>& argv, double* cpuSeconds = nullptr)
{
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    if (cpuSeconds)
        *cpuSeconds = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// User and system time of the calling thread so far.
inline double ThreadCpuSeconds()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The median of a side's rounds; no figure (NaN) when the side has none or a round failed
// (a failed round is NaN), so a goal line never passes on a zero nobody measured.
inline double Median(std::vector<double> v)
{
    if (v.empty() || std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); }))
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Both sides of a comparison, run in turn with the order swapped every round (ours first,
// then the tool first, ...) so that neither always meets a warmer cache; medians and their
// ratios become the benchmark's counters.
struct Sides {
    std::vector<double> ours, tool, oursCpu, toolCpu;
    template <typename Ours, typename Tool>
    void Round(size_t round, Ours&& runOurs, Tool&& runTool)
    {
        if (round % 2 == 0) {
            runOurs();
            runTool();
        } else {
            runTool();
            runOurs();
        }
    }
    template <typename State>
    void Counters(State& state, const std::string& toolName) const
    {
        const double o = Median(ours), t = Median(this->tool), oc = Median(oursCpu), tc = Median(toolCpu);
        state.counters["trovex_s"] = o;
        state.counters[toolName + "_s"] = t;
        state.counters["ratio"] = t > 0 ? o / t : 0;
        state.counters["cpu_ratio"] = tc > 0 ? oc / tc : 0;
        state.SetLabel("medians of " + std::to_string(ours.size()) + " rounds, order alternating, fresh trees");
    }
};

inline double Seconds(const std::function<void()>& fn)
{
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

class Tree {
public:
    // copies: how many trees of this size must fit besides the source.
    explicit Tree(int copies)
    {
        const int64_t bytes = TreeBytes();
        const int64_t free = finder::FreeSpace(Scratch());
        if (free >= 0 && free < bytes * (copies + 1) + (64 << 20)) {
            error = "not enough free space in " + Scratch() + " for " + std::to_string(bytes * (copies + 1)) + " bytes";
            return;
        }
        char tmpl[4096];
        std::snprintf(tmpl, sizeof tmpl, "%s/trovex-bench-XXXXXX", Scratch().c_str());
        if (!::mkdtemp(tmpl)) {
            error = "mkdtemp failed";
            return;
        }
        base = tmpl;
        root = base + "/tree";
        Build(bytes);
    }
    ~Tree()
    {
        std::error_code ec;
        if (!base.empty()) std::filesystem::remove_all(base, ec);
    }
    std::string base, root, error;

private:
    void Build(int64_t bytes)
    {
        ::mkdir(root.c_str(), 0755);
        std::mt19937_64 rng(42);
        std::vector<char> block(1 << 20);
        for (auto& c : block) c = static_cast<char>(rng());
        // About 10% of the bytes in 4 KiB files, 20 folders deep and wide.
        int64_t small = bytes / 10 / 4096;
        for (int64_t i = 0; i < small; ++i) {
            std::string dir = root + "/d" + std::to_string(i % 20);
            ::mkdir(dir.c_str(), 0755);
            dir += "/e" + std::to_string((i / 20) % 10);
            ::mkdir(dir.c_str(), 0755);
            Write(dir + "/s" + std::to_string(i), block.data(), 4096, 1);
        }
        int64_t rest = bytes - small * 4096;
        for (int i = 0; rest > 0; ++i) {
            int64_t n = std::min<int64_t>(rest, 16 << 20);
            Write(root + "/big" + std::to_string(i), block.data(), block.size(), (n + block.size() - 1) / block.size());
            rest -= n;
        }
    }
    static void Write(const std::string& path, const char* data, size_t len, int64_t times)
    {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int64_t k = 0; k < times; ++k)
            if (::write(fd, data, len) < 0) break;
        ::close(fd);
    }
};

}   // namespace bench
