/*
 * Tests the claim by which a running program takes over later launches, and the delivery of
 * termination signals as quit events. Claim listens on a Unix socket in a folder below
 * XDG_RUNTIME_DIR; a client sends a line and reads until the server closes, and an accepted line
 * reaches the Application as an event. Server and client often share this process, so the waits
 * run the event loop, without which the server could not answer. Tests that need a second process
 * branch on InChild() and run themselves again. The claim belongs to the whole process and has to
 * be released between tests.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/QuitSignals.h"
#include "platform/fw/gui/SingleInstance.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

using namespace fw;
using testsupport::WaitUntil;

namespace {

const std::string kAppId = "com.example.trovextest";

// Keeps the received events in order as class/id, such as "aevt/rapp", and reports each as
// handled, so that a quit is recorded here without ending the program.
class RecordingApp : public Application {
public:
    std::vector<std::string> events;
    bool Event_HandleAppleEvent(Ref<AppleEvent>, const std::string& cls, const std::string& id) override
    {
        events.push_back(cls + "/" + id);
        return true;
    }
};

// XDG_RUNTIME_DIR for one test, put back afterwards; the claim is released.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A child keeps the folder it inherits from the parent's environment; with one of its own
        // it would not find the parent's socket.
        if (!testfs::InChild()) env.Set("XDG_RUNTIME_DIR", runtime.path());
    }
    void TearDown() override
    {
        // A second Claim in one process keeps the existing server, so a claim left over would
        // reach into the next test.
        SingleInstance::Release();
        env.Restore();
    }
    testfs::TempDir runtime;
    RecordingApp app;
    testfs::ScopedEnvList env;   // the variables a test sets, put back at its end
};

// Returns a connected descriptor, which the caller closes, or -1.
int Connect(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address is zeroed and the copy leaves its last byte free, so the path stays terminated.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What the server answers to `message` before it closes; "<no connection>" when none.
// The event loop runs meanwhile, so a server in this process can answer.
std::string Send(const std::string& path, const std::string& message)
{
    int fd = Connect(path);
    if (fd < 0) return "<no connection>";
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    std::string answer;
    bool closed = false;
    // The socket does not block, and the condition goes on from sent at each turn. A message
    // larger than the socket buffer, like the one of 1 MiB, thus goes out in pieces while the
    // server reads in between.
    WaitUntil(
        [&] {
            while (sent < message.size()) {
                // MSG_NOSIGNAL turns a server that has closed early into an error return; SIGPIPE
                // would end the test process.
                ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
                // A full buffer and a closed peer both stop the sending; the read below tells them
                // apart.
                if (n <= 0) break;
                sent += size_t(n);
            }
            char buf[64];
            for (;;) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) answer.append(buf, size_t(n));
                else {
                    // 0 is an orderly close, and an error such as a reset counts as closed too.
                    // EAGAIN only means nothing has arrived yet.
                    closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    break;
                }
            }
            return closed;
        },
        5000);
    ::close(fd);
    // The mark keeps a server that does not hang up from passing as one that closed without an
    // answer.
    return closed ? answer : answer + "<still open>";
}

std::string SelfExe()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink does not terminate the buffer, so the string is built from the returned length.
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// Limits a child to the test that is running, as in
// --gtest_filter=SingleInstanceTest.APeerOfAnotherUserIsRefused.
std::string CurrentFilter()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
}

// Runs the event loop until the child ends; its exit status, -1 when it did not end.
int WaitForChild(pid_t pid, int timeoutMs = 20000)
{
    int status = 0;
    bool ended = false;   // reaped once: the condition is asked again after the wait
    bool done = WaitUntil([&] { return ended || (ended = ::waitpid(pid, &status, WNOHANG) == pid); }, timeoutMs);
    // Killed and then reaped, so neither a running child nor a zombie is left behind.
    if (!done) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    // A child ended by a signal gives 128 plus its number, 143 for SIGTERM, and so cannot be
    // mistaken for a clean exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}   // namespace

TEST_F(SingleInstanceTest, ASecondLaunchHandsOverTheReopenRequest)
{
    if (testfs::InChild()) {
        // The second launch, in its own process.
        EXPECT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Forwarded);
        return;
    }
    ASSERT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Primary);
    const std::string path = SingleInstance::SocketPath(kAppId);
    EXPECT_EQ(path, runtime / (kAppId + "/instance"));
    EXPECT_EQ(testfs::LStat(runtime / kAppId).st_mode & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(testfs::LStat(path).st_mode));
    EXPECT_EQ(testfs::LStat(path).st_mode & 077, 0u);

    pid_t child = testfs::StartChild({});
    ASSERT_GT(child, 0);
    // The child's Claim waits for an answer from the server in this process, so the wait for its
    // end has to keep the event loop running.
    EXPECT_EQ(WaitForChild(child), 0);
    // The child may be gone before the event is delivered here, hence a wait of its own.
    ASSERT_TRUE(WaitUntil([&] { return !app.events.empty(); }, 5000));
    EXPECT_EQ(app.events, std::vector<std::string>{"aevt/rapp"});
    // A claim in the same process keeps the one server.
    EXPECT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Primary);
}

TEST_F(SingleInstanceTest, AQuitLetsTheNextLaunchStartOnItsOwn)
{
    // The program ends some time after its quit (workers waiting for a disk); a launch meanwhile
    // handed to it would open no window.
    ASSERT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Primary);
    const std::string path = SingleInstance::SocketPath(kAppId);
    // Shows that the socket takes connections before the quit, so the refusal afterwards is due to
    // Quit.
    const int before = Connect(path);
    ASSERT_GE(before, 0);
    ::close(before);
    app.Quit();
    EXPECT_TRUE(app.IsQuitting());
    const int after = Connect(path);
    if (after >= 0) ::close(after);
    EXPECT_LT(after, 0);
    EXPECT_FALSE(testfs::Exists(path));
}

TEST_F(SingleInstanceTest, ASocketThatDoesNotAnswerIsReplaced)
{
    const std::string folder = runtime / kAppId;
    const std::string path = folder + "/instance";
    struct Case {
        const char* what;
        // 0 binds and closes again, 1 writes a plain file, 2 goes on listening without accepting.
        int kind;
    } cases[] = {
        {"a socket of a process that is gone", 0},
        {"a plain file", 1},
        {"a process that listens and never answers", 2},
    };
    for (const auto& c : cases) {
        // The folder may still be there from the round before.
        if (!testfs::Exists(folder)) testfs::MakeDir(folder, 0700);
        int held = -1;
        if (c.kind == 1) {
            testfs::WriteFile(path, "junk");
        } else {
            held = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            path.copy(addr.sun_path, sizeof addr.sun_path - 1);
            ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << c.what;
            // With listen, the kernel completes a connection although nobody accepts it, so only
            // the missing answer gives the holder away. Closing without unlink leaves a socket
            // file that refuses connections.
            if (c.kind == 2) ASSERT_EQ(::listen(held, 4), 0);
            else ::close(held), held = -1;
        }
        EXPECT_EQ(SingleInstance::Claim(kAppId, 300), InstanceClaim::Primary) << c.what;
        // In the last case the old listener is still open, so an answer at this path shows that
        // the new server has taken the name over.
        EXPECT_EQ(Send(path, "rapp\n"), "ok\n") << c.what;
        EXPECT_TRUE(WaitUntil([&] { return app.events.size() == 1; }, 5000)) << c.what;
        app.events.clear();
        SingleInstance::Release();
        if (held >= 0) ::close(held);
        EXPECT_FALSE(testfs::Exists(path)) << c.what;
    }
}

TEST_F(SingleInstanceTest, OnlyOneShortReopenMessageIsTaken)
{
    ASSERT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Primary);
    const std::string path = SingleInstance::SocketPath(kAppId);
    // Just the exact bytes of "rapp" and a newline are answered. The row with 100 extra letters
    // has no newline, so the server must give up without waiting for one. The last row passes its
    // length, because a C string would end at the zero byte.
    struct Case {
        std::string message;
        std::string answer;
    } cases[] = {
        {"rapp\n", "ok\n"},
        {"RAPP\n", ""},
        {"quit\n", ""},
        {"pref\n", ""},
        {"\n", ""},
        {"rappx\n", ""},
        {"rapp" + std::string(100, 'x'), ""},
        {"rapp" + std::string(1 << 20, 'x') + "\n", ""},
        {"rapp\nrapp\n", ""},
        {std::string("rap\0\n", 5), ""},
    };
    for (const auto& c : cases) {
        app.events.clear();
        EXPECT_EQ(Send(path, c.message), c.answer) << c.message.substr(0, 12);
        // Gives a message that was wrongly accepted time to show up before the events are counted.
        testsupport::RunEventsFor(20);
        const size_t expected = c.answer.empty() ? 0 : 1;
        EXPECT_EQ(app.events.size(), expected) << c.message.substr(0, 12);
    }
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsRefused)
{
    if (testfs::InChild()) {
        // As the other user: the socket is reachable (the test opened the folders), but
        // the instance does not answer and closes the connection.
        const std::string path = std::getenv("TROVEX_TEST_SOCKET");
        int fd = Connect(path);
        ASSERT_GE(fd, 0) << "cannot reach " << path << ": " << std::strerror(errno);
        // The instance may have closed the connection already, before the message.
        [[maybe_unused]] ssize_t sent = ::send(fd, "rapp\n", 5, MSG_NOSIGNAL);
        pollfd p{fd, POLLIN, 0};
        // poll also reports a hang-up, so it returns 1 when the instance closes without sending.
        ASSERT_EQ(::poll(&p, 1, 10000), 1);
        char buf[16];
        // Closed unread (a reset) or closed: either way, no answer.
        EXPECT_LE(::read(fd, buf, sizeof buf), 0);
        ::close(fd);
        return;
    }
    if (!testfs::IsRoot()) GTEST_SKIP() << "needs root to run a child as another user";
    ASSERT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Primary);
    const std::string path = SingleInstance::SocketPath(kAppId);
    // Opened up on purpose, so only the peer check stands between the other user and us.
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0755), 0);
    // Connecting needs search permission on the folders and write permission on the socket itself,
    // so all three are opened.
    ASSERT_EQ(::chmod((runtime / kAppId).c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    // Runs this binary again as user and group 65534, filtered to this test, with the socket path
    // in its environment.
    pid_t child = testfs::StartProgram({"env", testfs::RunAsEntry(65534, 65534), "TROVEX_TEST_CHILD=1", "HOME=/",
                                        "TROVEX_TEST_SOCKET=" + path, SelfExe(), CurrentFilter()});
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitForChild(child), 0);
    testsupport::RunEventsFor(50);
    EXPECT_TRUE(app.events.empty());
}

TEST_F(SingleInstanceTest, WithoutAUsableRuntimeFolderTheProgramRunsAlone)
{
    const std::string other = runtime / "other";
    testfs::MakeDir(other);
    struct Case {
        const char* what;
        std::string value;
        // Tells a variable that is not set from one set to an empty string.
        bool set;
    } cases[] = {
        {"unset", "", false},
        {"empty", "", true},
        {"relative", "run/user", true},
        {"missing", runtime / "missing", true},
        {"a file", runtime / "file", true},
    };
    // The table holds just the path; the file has to exist before the loop reaches its row.
    testfs::WriteFile(runtime / "file", "");
    for (const auto& c : cases) {
        if (c.set) env.Set("XDG_RUNTIME_DIR", c.value);
        else env.Unset("XDG_RUNTIME_DIR");
        EXPECT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Alone) << c.what;
    }
    // A runtime folder that does not exist must not be created by the claim.
    EXPECT_FALSE(testfs::Exists(runtime / "missing"));
    // The instance folder is a link, or someone else's: not used.
    env.Set("XDG_RUNTIME_DIR", runtime.path());
    // The target is an ordinary folder made by this test, so the link itself is what must be
    // refused, and nothing may be created through it.
    testfs::MakeLink(other, runtime / kAppId);
    EXPECT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Alone);
    EXPECT_FALSE(testfs::Exists(other + "/instance"));
    // The link has to go before a real folder can take its name.
    ASSERT_EQ(::unlink((runtime / kAppId).c_str()), 0);
    if (testfs::IsRoot()) {
        testfs::MakeDir(runtime / kAppId, 0700);
        ASSERT_EQ(::chown((runtime / kAppId).c_str(), 65534, 65534), 0);
        EXPECT_EQ(SingleInstance::Claim(kAppId), InstanceClaim::Alone);
        EXPECT_FALSE(testfs::Exists(runtime / (kAppId + "/instance")));
    }
}

TEST(QuitSignals, EachSignalDeliversQuitOnTheEventLoop)
{
    if (testfs::InChild()) {
        RecordingApp app;
        InstallQuitSignals();
        // Written after the handlers are installed, as the parent sends its signal once this file
        // exists. An earlier signal would end the child by its default action.
        testfs::WriteFile(std::getenv("TROVEX_TEST_READY"), "ready");
        ASSERT_TRUE(WaitUntil([&] { return !app.events.empty(); }, 15000));
        EXPECT_EQ(app.events, std::vector<std::string>{"aevt/quit"});
        return;
    }
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        testfs::TempDir t;
        const std::string ready = t / "ready";
        pid_t child = testfs::StartChild({{"TROVEX_TEST_READY", ready}});
        ASSERT_GT(child, 0);
        ASSERT_TRUE(WaitUntil([&] { return testfs::Exists(ready); }, 15000)) << sig;
        ASSERT_EQ(::kill(child, sig), 0);
        // The child passes only when the quit arrived as an event; killed by the signal it
        // would not exit 0.
        EXPECT_EQ(WaitForChild(child), 0) << "signal " << sig;
    }
}

TEST(QuitSignals, AQuitNobodyHandlesStillQuits)
{
    struct Case {
        bool handled;
        bool quits;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // Each round gets an App of its own, so the quitting state of one row cannot reach the
        // next.
        struct App : Application {
            bool handles = false, closed = false;
            bool Event_HandleAppleEvent(Ref<AppleEvent>, const std::string&, const std::string& id) override
            {
                // Returning false leaves the quit to the default path, which must call Event_Close
                // and set the quitting state.
                return handles && id == "quit";
            }
            void Event_Close() override { closed = true; }
        } app;
        app.handles = c.handled;
        DeliverQuit();
        // A handler that takes the event quits in its own way (here: not at all).
        EXPECT_EQ(app.closed, c.quits) << c.handled;
        EXPECT_EQ(app.IsQuitting(), c.quits) << c.handled;
    }
}
