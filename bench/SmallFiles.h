#pragma once

// 100,000 files of 100 bytes, 100 to a folder, in folders two deep, built once under a
// given scratch folder (on ext4 or tmpfs) and removed at exit; and the CPU time of all the
// threads of this process, for comparing with a tool's whole process.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "../tests/platform_finder/BenchTree.h"
#include "BenchGoal.h"

namespace bench {

constexpr int kSmallFiles = 100000;

struct SmallFiles {
    explicit SmallFiles(const std::string& scratch)
    {
        char tmpl[4096];
        std::snprintf(tmpl, sizeof tmpl, "%s/trovex-bench-XXXXXX", scratch.c_str());
        if (!::mkdtemp(tmpl)) {
            error = "cannot make a folder in " + scratch;
            return;
        }
        base = tmpl;
        root = base + "/tree";
        ::mkdir(root.c_str(), 0755);
        const std::string bytes(100, 's');
        for (int i = 0; i < kSmallFiles; ++i) {
            std::string dir = root + "/d" + std::to_string(i / 10000);
            if (i % 10000 == 0) ::mkdir(dir.c_str(), 0755);
            dir += "/e" + std::to_string(i / 100 % 100);
            if (i % 100 == 0) ::mkdir(dir.c_str(), 0755);
            int fd = ::open((dir + "/s" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) < 0) error = "cannot write the tree";
            if (fd >= 0) ::close(fd);
        }
    }
    ~SmallFiles()
    {
        std::error_code ec;
        if (!base.empty()) std::filesystem::remove_all(base, ec);
    }
    std::string base, root, error;
};

// The name of the file system a path is on ("ext4", "tmpfs", ...), for the report.
inline std::string FileSystemName(const std::string& path)
{
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0) return "?";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:
        return "ext4";
    case 0x01021994:
        return "tmpfs";
    case 0x9123683E:
        return "btrfs";
    case 0x58465342:
        return "xfs";
    default:
        return "fs";
    }
}

// The scratch folder on tmpfs; the other side of each comparison uses $TMPDIR (or /tmp).
inline std::string TmpfsScratch() { return "/dev/shm"; }

// The tree on $TMPDIR (or /tmp) for 0, on tmpfs for 1; built on first use, kept to the end.
inline const SmallFiles& SmallFilesOn(int tmpfs)
{
    static std::unique_ptr<SmallFiles> trees[2];
    const int k = tmpfs ? 1 : 0;
    if (!trees[k]) trees[k] = std::make_unique<SmallFiles>(k ? TmpfsScratch() : Scratch());
    return *trees[k];
}

// The benchmark tree's name for the report: its size as TROVEX_BENCH_BYTES set it.
inline std::string TreeName() { return std::to_string(TreeBytes() >> 20) + " MiB tree"; }

// The wall-clock and the CPU ratio of a comparison against a tool, each against `goal`.
inline void PrintSideGoals(const Sides& sides, const std::string& what, double goal)
{
    const double tool = Median(sides.tool), toolCpu = Median(sides.toolCpu);
    PrintGoal(what, tool > 0 ? Median(sides.ours) / tool : kNoFigure, goal);
    PrintGoal(what + ", CPU of all threads", toolCpu > 0 ? Median(sides.oursCpu) / toolCpu : kNoFigure, goal);
}

// User and system time of every thread of this process so far.
inline double ProcessCpuSeconds()
{
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}   // namespace bench
