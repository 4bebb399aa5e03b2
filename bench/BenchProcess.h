#pragma once

// What benchmarks that compare against a whole process share: running a command with its
// output thrown away or timed from its start to its exit, and the resident memory of this
// process.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

// Runs `args` (found on PATH, no shell) with its output to /dev/null; false when it did not
// exit 0.
inline bool RunQuietly(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What a finished process took: the wall clock from its start to its exit, the CPU time of all
// its threads, and, when asked for, its standard output and the seconds from its start until
// its first line came.
struct ProcessRun {
    bool ok = false;   // started, and exited 0
    double wall = 0, cpu = 0, firstLine = -1;
    std::string out;
};

// Runs `args` (found on PATH, no shell) with `env` ("NAME=value") set in this process's
// environment; its output goes to /dev/null unless `capture`, its errors too with `quiet`.
inline ProcessRun RunTimed(std::vector<std::string> args, bool capture = false,
                           const std::vector<std::string>& env = {}, bool quiet = false)
{
    using Clock = std::chrono::steady_clock;
    ProcessRun r;
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> extra = env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const auto& x : extra) {
            const size_t name = x.find('=') + 1;
            replaced = replaced || std::string_view(*e).substr(0, name) == std::string_view(x).substr(0, name);
        }
        if (!replaced) envp.push_back(*e);
    }
    for (auto& e : extra) envp.push_back(e.data());
    envp.push_back(nullptr);
    int pipeFd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture && ::pipe2(pipeFd, O_CLOEXEC) == 0)
        posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFd[1] >= 0) ::close(pipeFd[1]);
    if (pipeFd[0] >= 0) {
        char b[4096];
        ssize_t n;
        while ((n = ::read(pipeFd[0], b, sizeof b)) > 0) {
            r.out.append(b, static_cast<size_t>(n));
            if (r.firstLine < 0 && r.out.find('\n') != std::string::npos)
                r.firstLine = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        ::close(pipeFd[0]);
    }
    int status = 0;
    struct rusage ru {};
    if (rc != 0 || ::wait4(pid, &status, 0, &ru) < 0) return r;
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// A program built beside this one (a bench's driver, the program itself); this program
// itself for an empty name.
inline std::string Beside(const std::string& program)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return program;
    return program.empty() ? self.string() : (self.parent_path() / program).string();
}

inline double ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}
