/*
 * Starts an X server and then a window manager as child processes, and answers questions about
 * windows by running command-line X tools and reading their printed text. The constructor works in
 * a fixed order: the server reports its display number through a pipe, that number becomes the
 * DISPLAY of everything run later, and openbox is polled until it manages the screen. A failed
 * start is kept as text in why_ and does not throw, so callers check Ready() before using the
 * queries.
 */
#include "support/RealDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "platform/fw/runtime/ChildSpawn.h"

namespace testsupport {

namespace {

// Applies to each of the constructor's two waits separately, not to both together.
constexpr auto kPatience = std::chrono::seconds(30);

// An unset PATH counts as empty, so nothing is found.
bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Ends a process this object started: asked first, then made to.
void End(pid_t pid)
{
    // -1 marks a process that never started or is already reaped; passed to kill, it would signal
    // every process the user may signal, and 0 the test's own group.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // Nonzero is either the pid, now reaped, or -1 when there is no such child to wait for;
        // both leave nothing to end.
        if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// The X server on the first free display, telling its number through a pipe once it takes
// connections (-displayfd), so tests running side by side never pick the same display.
pid_t StartServer(int width, int height, std::string* name, std::string* why)
{
    int fds[2];
    // Close-on-exec keeps the server from inheriting stray pipe ends; only the copy made on
    // descriptor 3 reaches it.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *why = "no pipe";
        return -1;
    }
    constexpr int kDisplayFd = 3;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(kDisplayFd)};
    argv.insert(argv.end(), {"-screen", "0", screen, "-nolisten", "tcp"});
    // These pointers reach into argv's strings, so argv must stay unchanged until the spawn.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A descriptor that is already 3 keeps its close-on-exec through a dup2 onto itself.
    const int writeEnd = fds[1] == kDisplayFd ? ::fcntl(fds[1], F_DUPFD_CLOEXEC, kDisplayFd + 1) : fds[1];
    // The copy made by dup2 loses close-on-exec and so survives into Xvfb. With a pipe of 3 (read)
    // and 4 (write), 4 is copied over 3 in the child alone, and the parent still reads from its
    // own 3.
    posix_spawn_file_actions_adddup2(&actions, writeEnd, kDisplayFd);
    const fw::SpawnWithNoSignalBlocked attr;
    pid_t pid = -1;
    // posix_spawnp returns an error number and may leave pid unspecified, hence the reset to -1.
    if (::posix_spawnp(&pid, args[0], &actions, attr.Attributes(), args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or a server that dies early would never show as end of
    // file below.
    if (writeEnd != fds[1]) ::close(writeEnd);
    ::close(fds[1]);

    std::string number;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    // The number may arrive in pieces; the newline tells that it is complete.
    while (pid > 0 && number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd p{fds[0], POLLIN, 0};
        // Waking every 100 ms lets the loop check its deadline even when the server stays silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // "7\n" becomes the name ":7".
    if (pid > 0 && number.find('\n') != std::string::npos) {
        *name = ":" + number.substr(0, number.find('\n'));
        return pid;
    }
    *why = pid > 0 ? "Xvfb told no display" : "Xvfb did not start";
    End(pid);
    return -1;
}

// The number after `label` on a line of `text`; nothing when no line has it.
std::optional<int> NumberAfter(const std::string& text, const std::string& label)
{
    // The first match counts, and case matters: "Width:" does not match "Border width:". atoi
    // skips the spaces after the label and keeps a minus sign, so a window off the left edge gives
    // a negative number.
    const size_t at = text.find(label);
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(text.c_str() + at + label.size());
}

}   // namespace

std::string RealDisplay::MissingTools()
{
    std::string missing;
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "timeout"})
        if (!OnPath(tool)) missing += std::string(missing.empty() ? "" : " ") + tool;
    return missing;
}

RealDisplay::RealDisplay(int width, int height)
{
    server_ = StartServer(width, height, &name_, &why_);
    // manager_ is still -1 here, so the destructor has nothing to end.
    if (server_ < 0) return;
    // What the window manager says goes to a file, so that a failure can tell why.
    const std::string said = home_ / "openbox.log";
    // env and the shell's exec each replace their own process, so the pid stays that of openbox
    // and End reaches it directly. The log path travels as $0, which spares quoting it inside the
    // script.
    manager_ =
        testfs::StartProgram({"env", "DISPLAY=" + name_, "HOME=" + home_.path(), "XDG_CONFIG_HOME=" + home_ / "config",
                              "XDG_CACHE_HOME=" + home_ / "cache", "XDG_DATA_HOME=" + home_ / "data", "sh", "-c",
                              "exec openbox --sm-disable >\"$0\" 2>&1", said});
    // The window manager names its check window on the root once it manages the screen.
    const auto end = std::chrono::steady_clock::now() + kPatience;
    std::string ended;
    while (std::chrono::steady_clock::now() < end) {
        if (Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id #") != std::string::npos) return;
        int status = 0;
        // 0 means still running, a pid means it has just ended, and -1 that it never started or
        // cannot be waited for.
        const pid_t gone = manager_ < 0 ? -1 : ::waitpid(manager_, &status, WNOHANG);
        if (gone > 0) {
            ended = WIFEXITED(status) ? "; it ended with status " + std::to_string(WEXITSTATUS(status))
                                      : "; it ended by signal " + std::to_string(WTERMSIG(status));
            // The pid is reaped and may be reused, so the destructor must not signal it.
            manager_ = -1;
        }
        if (gone != 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = "openbox did not manage " + name_ + ended + (testfs::Exists(said) ? ":\n" + testfs::ReadFile(said) : "");
}

RealDisplay::~RealDisplay()
{
    // The manager goes first, as it is a client of the server.
    End(manager_);
    End(server_);
}

// On expiry timeout exits with 124, so a hung tool shows up as a nonzero status.
std::string RealDisplay::Run(const std::vector<std::string>& argv, int* status) const
{
    std::vector<std::string> command = {"env", "DISPLAY=" + name_, "timeout", "20"};
    command.insert(command.end(), argv.begin(), argv.end());
    std::string output;
    const int rc = testfs::RunProgram(command, &output);
    if (status) *status = rc;
    return output;
}

std::optional<std::string> RealDisplay::ShownWindowOf(pid_t pid) const
{
    std::stringstream windows(Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}));
    // xprop prints an equals sign only when the property is set, which passes over windows that
    // have no frame extents.
    for (std::string window; windows >> window;)
        if (Run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).find('=') != std::string::npos) return window;
    return std::nullopt;
}

std::optional<RealDisplay::Place> RealDisplay::PlaceOf(const std::string& window) const
{
    const std::string info = Run({"xwininfo", "-id", window});
    const std::string extents = Run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"});
    const auto left = NumberAfter(info, "Absolute upper-left X:"), top = NumberAfter(info, "Absolute upper-left Y:");
    const auto width = NumberAfter(info, "Width:"), height = NumberAfter(info, "Height:");
    const size_t equals = extents.find('=');
    // A window that is gone yields none of these labels, and so no place.
    if (!left || !top || !width || !height || equals == std::string::npos) return std::nullopt;
    Place p{*left, *top, *width, *height};
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    std::stringstream margins(extents.substr(equals + 1));
    // With "= 1, 1, 20, 5" the frame gets left 1, right 1, top 20 and bottom 5; the char takes
    // each comma and >> skips the spaces.
    char comma;
    if (!(margins >> p.frameLeft >> comma >> p.frameRight >> comma >> p.frameTop >> comma >> p.frameBottom))
        return std::nullopt;
    return p;
}

bool RealDisplay::Move(const std::string& window, int left, int top) const
{
    int status = -1;
    Run({"xdotool", "windowmove", window, std::to_string(left), std::to_string(top)}, &status);
    // Tells only that xdotool succeeded; the window may arrive later, so read its position with
    // PlaceOf.
    return status == 0;
}

}   // namespace testsupport
