#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PrefsTestSupport.h"
#include "prefs/Preferences.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

// A save that dies half-way, and two processes saving over each other: the document is
// always one whole version.

using prefstest::Names;
using prefstest::Read;

namespace {

const char kDocName[] = "com.quenbrook.trovex.xml";

std::string ProcLine(pid_t pid, const char* file, const char* prefix)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(std::strlen(prefix));
    return {};
}

// The store's state after a fresh start on `dir`, as the program would see it.
struct Loaded {
    std::string font;
    int32_t count = -1;
    std::vector<std::string> messages;
};

Loaded LoadFresh(const std::string& dir)
{
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    Preferences::ResetForTesting();
    Loaded out;
    auto previous = Preferences::SetMessageHandler([&](const std::string& t) { out.messages.push_back(t); });
    Preferences::Load();
    Preferences::SetMessageHandler(previous);
    out.font = Preferences::StringValue("List_Font", "");
    out.count = Preferences::IntegerValue("Save_Count", -1);
    Preferences::ResetForTesting();
    return out;
}

// Saves List_Font = `font` (with enough other text to need a real write) on `dir` and
// answers the document's bytes.
std::string SaveVersion(const std::string& dir, const std::string& font, int32_t count)
{
    prefstest::StartQuietlyIn(dir);
    Preferences::SetStringValue("List_Font", font);
    Preferences::SetIntegerValue("Save_Count", count);
    Preferences::SetStringValue("Padding", std::string(20000, 'p'));
    bool ok = Preferences::Save();
    Preferences::ResetForTesting();
    return ok ? Read(dir + "/" + kDocName) : std::string();
}

// Puts XDG_CONFIG_HOME back as it was when the guard was made, after forgetting the store.
class EnvGuard {
public:
    EnvGuard()
    {
        if (const char* now = std::getenv("XDG_CONFIG_HOME")) config_.emplace("XDG_CONFIG_HOME", now);
        else config_.emplace("XDG_CONFIG_HOME");
    }
    ~EnvGuard()
    {
        Preferences::ResetForTesting();
        Preferences::SetMessageHandler(nullptr);
    }

private:
    std::optional<testfs::ScopedEnv> config_;
};

}   // namespace

// The save runs in a child run of the test. The child stops itself once loaded, so
// that the test can attach strace before the save starts and the only writes slowed down are
// the save's own.
TEST(SaveCrashTest, KilledInsideASlowWriteLeavesAWholeVersion)
{
    if (testfs::InChild()) {
        prefstest::StartQuietlyIn(std::getenv("TROVEX_PREFS_CRASH_DIR"));
        Preferences::Load();
        ASSERT_EQ(Preferences::StringValue("List_Font", ""), "Old");
        Preferences::SetStringValue("List_Font", "New");
        Preferences::SetIntegerValue("Save_Count", 2);
        std::raise(SIGSTOP);
        EXPECT_TRUE(Preferences::Save());
        return;
    }
    EnvGuard env;
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "no strace";
    if (testfs::RunProgram({"/usr/bin/strace", "-o", "/dev/null", "-e", "inject=getpid:error=EPERM", "/bin/true"}) != 0)
        GTEST_SKIP() << "strace cannot inject here";
    testfs::TempDir scratch;
    const std::string d = scratch / "conf";
    const std::string other = scratch / "expected";
    ASSERT_EQ(::mkdir(d.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    const std::string doc = d + "/" + kDocName;
    const std::string newBytes = SaveVersion(other, "New", 2);
    const std::string oldBytes = SaveVersion(d, "Old", 1);
    ASSERT_FALSE(newBytes.empty());
    ASSERT_FALSE(oldBytes.empty());
    ASSERT_NE(newBytes, oldBytes);

    const pid_t child = testfs::StartChild({{"TROVEX_PREFS_CRASH_DIR", d}});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    if (!WIFSTOPPED(status)) {
        ADD_FAILURE() << "the child ended before its save, status " << status;
        return;
    }

    const std::string pidText = std::to_string(child);
    std::vector<std::string> trace = {
        "/usr/bin/strace", "-o", "/dev/null", "-p", pidText, "-e", "inject=write:delay_enter=2000000"};
    const pid_t tracer = testfs::StartProgram(trace);
    ASSERT_GT(tracer, 0);
    auto waitFor = [](const std::function<bool()>& cond) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    const bool attached = waitFor([&] {
        std::string t = ProcLine(child, "status", "TracerPid:");
        return !t.empty() && std::atoi(t.c_str()) == tracer;
    });
    if (!attached) {
        ::kill(child, SIGKILL);
        ::kill(tracer, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::waitpid(tracer, nullptr, 0);
        GTEST_SKIP() << "strace cannot attach to a process here";
    }
    ::kill(child, SIGCONT);

    // Inside the slow write: the child sits at the entry of a write to a file in the
    // preferences folder.
    std::string target;
    const bool inWrite = waitFor([&] {
        std::istringstream sys(ProcLine(child, "syscall", ""));
        long nr = -1;
        std::string fdHex;
        if (!(sys >> nr >> fdHex) || nr != SYS_write) return false;
        long fd = std::strtol(fdHex.c_str(), nullptr, 16);
        char link[4096] = {};
        std::string fdPath = "/proc/" + pidText + "/fd/" + std::to_string(fd);
        if (::readlink(fdPath.c_str(), link, sizeof link - 1) <= 0) return false;
        target = link;
        return target.rfind(d + "/", 0) == 0;
    });
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::waitpid(tracer, nullptr, 0);
    ASSERT_TRUE(inWrite) << "the child never reached the write of its save";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_NE(target, doc) << "the save writes the document in place";

    const std::string after = Read(doc);
    EXPECT_TRUE(after == oldBytes || after == newBytes) << "document after the crash:\n" << after.substr(0, 300);
    std::set<std::string> names = Names(d);
    EXPECT_EQ(names.count(kDocName), 1u);
    EXPECT_EQ(names.size(), 2u) << "the temporary file was expected to be left behind";

    // A leftover temporary file of a crashed save, even a complete and valid one, is
    // never what the next start reads.
    const std::string decoy = d + "/" + kDocName + ".Xq7Lp2";
    ASSERT_TRUE(std::ofstream(decoy, std::ios::binary) << SaveVersion(other, "Leftover", 3));
    const std::set<std::string> before = Names(d);
    Loaded l = LoadFresh(d);
    EXPECT_TRUE(l.messages.empty()) << l.messages.front();
    EXPECT_TRUE((l.font == "Old" && l.count == 1) || (l.font == "New" && l.count == 2)) << l.font << " " << l.count;
    EXPECT_EQ(Names(d), before) << "loading moved or removed a file";
    EXPECT_EQ(Read(doc), after);
}

TEST(SaveCrashTest, TwoProcessesSavingInTurnLeaveOneWholeVersion)
{
    constexpr int kRounds = 200;
    if (testfs::InChild()) {
        // One writer: it ends the process itself, the exit code telling what went wrong.
        const int w = std::atoi(std::getenv("TROVEX_PREFS_WRITER"));
        const int in = std::atoi(std::getenv("TROVEX_PREFS_TOKEN_IN"));
        const int out = std::atoi(std::getenv("TROVEX_PREFS_TOKEN_OUT"));
        ::signal(SIGPIPE, SIG_IGN);
        ::setenv("XDG_CONFIG_HOME", std::getenv("TROVEX_PREFS_DIR"), 1);
        bool broken = false;
        Preferences::SetMessageHandler([&](const std::string&) { broken = true; });
        const std::string mine = w == 0 ? "WriterA" : "WriterB";
        const std::string theirs = w == 0 ? "WriterB" : "WriterA";
        const std::string padding(5000, 'p');
        auto loadWhole = [&]() -> std::string {
            Preferences::ResetForTesting();
            Preferences::Load();
            if (broken) ::_exit(91);
            std::string seen = Preferences::StringValue("List_Font", "");
            if (!seen.empty() && Preferences::StringValue("Padding", "") != padding) ::_exit(92);
            return seen;
        };
        for (int i = 0; i < kRounds; ++i) {
            pollfd p{in, POLLIN, 0};
            char t;
            if (::poll(&p, 1, 10000) != 1 || ::read(in, &t, 1) != 1) ::_exit(93);
            std::string seen = loadWhole();
            const int32_t theirRound = w == 0 ? i - 1 : i;
            if (theirRound < 0 ? !seen.empty()
                               : seen != theirs || Preferences::IntegerValue("Save_Count", -1) != theirRound)
                ::_exit(94);
            Preferences::SetStringValue("List_Font", mine);
            Preferences::SetIntegerValue("Save_Count", i);
            Preferences::SetStringValue("Padding", padding);
            if (!Preferences::Save()) ::_exit(95);
            if (::write(out, "t", 1) != 1 && i + 1 < kRounds) ::_exit(96);
            seen = loadWhole();
            if (seen != mine && seen != theirs) ::_exit(97);
        }
        ::_exit(0);
    }
    EnvGuard env;
    testfs::TempDir scratch;
    const std::string d = scratch.path();

    // The writers take turns, passing a token through pipes: each loads the other's
    // last save and checks it exactly, puts in its own marker and round, saves, and
    // passes the token on. Right after passing it, it loads once more while the other
    // is loading and saving, which must give a whole document too.
    int token[2][2];
    ASSERT_EQ(::pipe(token[0]), 0);
    ASSERT_EQ(::pipe(token[1]), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = testfs::StartChild({{"TROVEX_PREFS_WRITER", std::to_string(w)},
                                         {"TROVEX_PREFS_DIR", d},
                                         {"TROVEX_PREFS_TOKEN_IN", std::to_string(token[w][0])},
                                         {"TROVEX_PREFS_TOKEN_OUT", std::to_string(token[1 - w][1])}});
        ASSERT_GT(writers[w], 0);
    }
    ASSERT_EQ(::write(token[0][1], "t", 1), 1);   // writer A starts
    for (int w = 0; w < 2; ++w) {
        int status = 0;
        ASSERT_EQ(::waitpid(writers[w], &status, 0), writers[w]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w << " status " << status;
    }
    for (auto& p : token) {
        ::close(p[0]);
        ::close(p[1]);
    }

    EXPECT_EQ(Names(d), std::set<std::string>{kDocName});
    Loaded l = LoadFresh(d);
    EXPECT_TRUE(l.messages.empty());
    EXPECT_EQ(l.font, "WriterB");
    EXPECT_EQ(l.count, kRounds - 1) << "the last save is not the one on disk";
    EXPECT_EQ(Names(d), std::set<std::string>{kDocName}) << "the final document was moved aside as unreadable";
}
