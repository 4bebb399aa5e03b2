#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/FileFixture.h"

// The real program as a child process, under temporary HOME, settings and runtime folders,
// on the offscreen platform. What it did is read from the settings document it leaves.
namespace {

constexpr auto kPatience = std::chrono::seconds(30);

class ShellProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        binary_ = QCoreApplication::applicationDirPath().toStdString() + "/trovex";
        ASSERT_TRUE(testfs::Exists(binary_)) << binary_;
        dir.Dir("home");
        dir.Dir("config");
        dir.Dir("runtime", 0700);
        ASSERT_LT(SocketPath().size(), sizeof(sockaddr_un::sun_path));
    }
    void TearDown() override
    {
        for (pid_t pid : started_) {
            if (::waitpid(pid, nullptr, WNOHANG) == 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    // Starts `trovex`, with the test hook that closes its first windows when `closeWindows`.
    pid_t Start(bool closeWindows = false)
    {
        std::vector<std::string> argv = {"env", "HOME=" + dir / "home", "XDG_CONFIG_HOME=" + dir / "config",
                                         "XDG_RUNTIME_DIR=" + dir / "runtime", "QT_QPA_PLATFORM=offscreen"};
        if (closeWindows) argv.push_back("TROVEX_TEST_CLOSE_WINDOWS=1");
        argv.push_back(binary_);
        const pid_t pid = testfs::StartProgram(argv);
        if (pid > 0) started_.push_back(pid);
        return pid;
    }

    // The exit status, 128 + signal for a killed child, -1 when it still runs after a while.
    static int WaitForExit(pid_t pid)
    {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    std::string SocketPath() const { return dir / "runtime/com.quenbrook.trovex/instance"; }

    // Waits until the program listens at the instance path (a stale socket refuses).
    bool WaitForInstance(pid_t pid) const
    {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0) return false;
            if (S_ISSOCK(testfs::LStat(SocketPath()).st_mode) && Listening()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    bool Listening() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr = Address(SocketPath());
        const bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return listening;
    }

    // Waits until the program's event loop serves its socket: a message it does not take is
    // answered by closing the connection.
    bool WaitUntilServing() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un addr = Address(SocketPath());
        bool served = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::write(fd, "x\n", 2) == 2) {
            timeval patience{static_cast<time_t>(kPatience.count()), 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
            char c;
            served = ::read(fd, &c, 1) == 0;
        }
        ::close(fd);
        return served;
    }

    static sockaddr_un Address(const std::string& path)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        return addr;
    }

    // How many browser windows the settings document saved.
    int SavedWindows() const
    {
        const std::string doc = testfs::ReadFile(dir / "config/com.quenbrook.trovex.xml");
        int n = 0;
        for (size_t at = doc.find("<TrovexWindow"); at != std::string::npos; at = doc.find("<TrovexWindow", at + 1))
            ++n;
        return doc == "<missing>" ? -1 : n;
    }

    testfs::TempDir dir;

private:
    std::string binary_;
    std::vector<pid_t> started_;
};

// A signal that comes while start-up still opens windows waits until it is over.
TEST_F(ShellProcessTest, EachQuitSignalSavesTheWindowAndEndsWithZero)
{
    struct Case {
        int sig;
        bool running;   // sent once the event loop serves, else as soon as the instance listens
    } cases[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signal " << c.sig << (c.running ? " running" : " at start"));
        testfs::RunProgram({"rm", "-f", dir / "config/com.quenbrook.trovex.xml"});
        const pid_t pid = Start();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitForInstance(pid));
        if (c.running) {
            ASSERT_TRUE(WaitUntilServing());
        }

        ASSERT_EQ(::kill(pid, c.sig), 0);
        EXPECT_EQ(WaitForExit(pid), 0);
        EXPECT_EQ(SavedWindows(), 1);
        // The socket goes with the instance.
        EXPECT_FALSE(testfs::Exists(SocketPath()));
    }
}

// Closing the last window ends the program as Quit does: the window is saved, the socket goes,
// and the next launch starts a program of its own.
TEST_F(ShellProcessTest, ClosingEveryWindowQuitsAndTheNextLaunchStartsAfresh)
{
    testfs::RunProgram({"rm", "-f", dir / "config/com.quenbrook.trovex.xml"});
    const pid_t first = Start(true);
    ASSERT_GT(first, 0);
    EXPECT_EQ(WaitForExit(first), 0);
    EXPECT_EQ(SavedWindows(), 1);
    EXPECT_FALSE(testfs::Exists(SocketPath()));

    const pid_t second = Start();
    ASSERT_GT(second, 0);
    ASSERT_TRUE(WaitForInstance(second));
    ASSERT_TRUE(WaitUntilServing());
    ::kill(second, SIGTERM);
    EXPECT_EQ(WaitForExit(second), 0);
    EXPECT_EQ(SavedWindows(), 1);
}

// A message that waits for its answer at start-up (the settings could not be read) does not
// hold off the quit signal: the message is answered and the program ends, saving.
TEST_F(ShellProcessTest, TheQuitSignalEndsAModalMessage)
{
    testfs::WriteFile(dir / "config/com.quenbrook.trovex.xml", "<?xml version=\"1.0\"?><TransportableItem><Dictionary");
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForInstance(pid));
    // The socket is served from the message's own loop.
    ASSERT_TRUE(WaitUntilServing());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid), 0);
    EXPECT_TRUE(testfs::Exists(dir / "config/com.quenbrook.trovex.xml.bad"));
}

// A socket file that nobody listens on (the program was killed) and a stray plain file.
TEST_F(ShellProcessTest, AStaleInstanceSocketIsReplaced)
{
    for (bool socketFile : {true, false}) {
        SCOPED_TRACE(socketFile);
        if (!dir.Exists("runtime/com.quenbrook.trovex")) dir.Dir("runtime/com.quenbrook.trovex", 0700);
        testfs::RunProgram({"rm", "-f", SocketPath()});
        if (socketFile) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un addr = Address(SocketPath());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
        } else {
            testfs::WriteFile(SocketPath(), "left over");
        }
        ASSERT_TRUE(testfs::Exists(SocketPath()));

        const pid_t first = Start();
        ASSERT_GT(first, 0);
        ASSERT_TRUE(WaitForInstance(first));
        const pid_t second = Start();
        ASSERT_GT(second, 0);
        EXPECT_EQ(WaitForExit(second), 0);

        ::kill(first, SIGTERM);
        EXPECT_EQ(WaitForExit(first), 0);
    }
}

// The quit signals the program's threads have blocked, read from one thread's status.
bool BlocksTheQuitSignals(const std::string& status)
{
    const size_t at = status.find("SigBlk:");
    if (at == std::string::npos) return false;
    const unsigned long long blocked = std::stoull(status.substr(at + 7), nullptr, 16);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        if (!(blocked & (1ull << (sig - 1)))) return false;
    return true;
}

// No thread of the program takes a quit signal itself, whichever threads Qt and the program
// have started: the signal stays pending until the event loop reads it. A thread that took one
// while it waited elsewhere might never hand it on.
TEST_F(ShellProcessTest, EveryThreadLeavesTheQuitSignalsToTheEventLoop)
{
    testfs::RunProgram({"rm", "-f", dir / "config/com.quenbrook.trovex.xml"});
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForInstance(pid));
    ASSERT_TRUE(WaitUntilServing());
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    int threads = 0;
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        const std::string status = testfs::ReadFile(task.path().string() + "/status");
        if (status.find("SigBlk:") == std::string::npos) continue;   // a pooled thread that ended meanwhile
        ++threads;
        EXPECT_TRUE(BlocksTheQuitSignals(status)) << status;
    }
    EXPECT_GT(threads, 1) << "the program runs threads beside the GUI thread";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitForExit(pid), 0);
    EXPECT_EQ(SavedWindows(), 1);
}

}   // namespace
