#pragma once

// What the browser window's benchmarks share: the median of repeated timings, numbered names
// that sort in number order, and folders of that many empty files.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

// Points HOME and XDG_CONFIG_HOME at a home of the run's own under `root`, so the windows read
// and write their settings there.
inline void UseOwnHome(const std::string& root)
{
    std::filesystem::create_directories(root + "/home/.config");
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
}

// No figure (NaN) for a side without rounds or with a failed round (NaN).
inline double Median(std::vector<double> v)
{
    if (v.empty() || std::any_of(v.begin(), v.end(), [](double x) { return x != x; }))
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline std::string Numbered(const char* prefix, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s_%06d", prefix, i);
    return name;
}

// `count` empty files "file_000000.txt" ... in a folder made with its parents.
inline void MakeFiles(const std::string& path, int count)
{
    std::filesystem::create_directories(path);
    for (int i = 0; i < count; ++i) {
        int fd = ::open((path + "/" + Numbered("file", i) + ".txt").c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}
