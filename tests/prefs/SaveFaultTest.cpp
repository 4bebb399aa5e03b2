#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "PrefsTestSupport.h"
#include "prefs/Preferences.h"

// Real faults on a small tmpfs mounted in a private mount namespace of a child process,
// so nothing is left mounted when the test ends. Without the rights to do that the
// tests skip.

using prefstest::Names;
using prefstest::Read;

namespace {

constexpr int kCannotSetUp = 77;

// Runs `body` in a child with its own mount namespace and a tmpfs of `size` mounted on
// `dir`. Answers the child's exit code; kCannotSetUp when the namespace or the mount
// could not be made.
int RunOnPrivateTmpfs(const std::string& dir, const std::string& size, const std::function<int()>& body)
{
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return kCannotSetUp;
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(kCannotSetUp);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kCannotSetUp);
        std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(kCannotSetUp);
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        Preferences::ResetForTesting();
        Preferences::SetMessageHandler([](const std::string&) {});
        int rc = body();
        std::fflush(nullptr);
        ::_exit(rc);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 100;
    return WEXITSTATUS(status);
}

#define CHILD_CHECK(cond)                                                            \
    do {                                                                             \
        if (!(cond)) {                                                               \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            return __LINE__ % 70 + 1;                                               \
        }                                                                            \
    } while (0)

}  // namespace

TEST(SaveFaultTest, ReadOnlyFolderLeavesThePreviousDocumentIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    int rc = RunOnPrivateTmpfs(d, "1M", [&]() -> int {
        const std::string doc = d + "/com.quenbrook.trovex.xml";
        Preferences::SetStringValue("List_Font", "Before");
        CHILD_CHECK(Preferences::Save());
        const std::string before = Read(doc);
        CHILD_CHECK(before.find("Before") != std::string::npos);
        if (::mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return kCannotSetUp;

        Preferences::SetStringValue("List_Font", "After");
        CHILD_CHECK(!Preferences::Save());
        CHILD_CHECK(!Preferences::LastSaveError().empty());
        CHILD_CHECK(Read(doc) == before);
        CHILD_CHECK(Names(d) == std::set<std::string>{"com.quenbrook.trovex.xml"});
        // The new value is still there in memory.
        CHILD_CHECK(Preferences::StringValue("List_Font", "") == "After");
        return 0;
    });
    if (rc == kCannotSetUp) GTEST_SKIP() << "no private mount namespace or tmpfs remount here";
    EXPECT_EQ(rc, 0);
}

TEST(SaveFaultTest, FullDiskLeavesThePreviousDocumentIntactAndSavesOnceThereIsRoom)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    int rc = RunOnPrivateTmpfs(d, "64k", [&]() -> int {
        const std::string doc = d + "/com.quenbrook.trovex.xml";
        Preferences::SetStringValue("Small", std::string(2000, 's'));
        CHILD_CHECK(Preferences::Save());
        const std::string before = Read(doc);

        // Fill the file system.
        const std::string filler = d + "/filler";
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        CHILD_CHECK(fd >= 0);
        char block[1024];
        std::memset(block, 'f', sizeof block);
        while (::write(fd, block, sizeof block) > 0) {
        }
        ::close(fd);

        Preferences::SetStringValue("Big", std::string(10000, 'b'));
        CHILD_CHECK(!Preferences::Save());
        CHILD_CHECK(!Preferences::LastSaveError().empty());
        CHILD_CHECK(Read(doc) == before);
        CHILD_CHECK((Names(d) == std::set<std::string>{"com.quenbrook.trovex.xml", "filler"}));

        // Room again: the settings kept in memory are written.
        CHILD_CHECK(::unlink(filler.c_str()) == 0);
        CHILD_CHECK(Preferences::Save());
        Preferences::ResetForTesting();
        Preferences::Load();
        CHILD_CHECK(Preferences::StringValue("Big", "") == std::string(10000, 'b'));
        CHILD_CHECK(Preferences::StringValue("Small", "") == std::string(2000, 's'));
        return 0;
    });
    if (rc == kCannotSetUp) GTEST_SKIP() << "no private mount namespace or tmpfs here";
    EXPECT_EQ(rc, 0);
}

// Run by the next test in a child process under strace, which makes chosen system calls
// fail; skipped in a normal run.
TEST(SaveFaultChild, SaveUnderInjectedFault)
{
    const char* dir = std::getenv("TROVEX_PREFS_FAULT_DIR");
    if (!dir) GTEST_SKIP() << "runs only as the child of SaveFaultTest.FailingSyncOrRenameLeavesTheDocumentIntact";
    ::setenv("XDG_CONFIG_HOME", dir, 1);
    Preferences::ResetForTesting();
    Preferences::SetMessageHandler([](const std::string&) {});
    Preferences::Load();
    ASSERT_EQ(Preferences::StringValue("List_Font", ""), "Before");
    Preferences::SetStringValue("List_Font", "After");
    EXPECT_FALSE(Preferences::Save());
    EXPECT_FALSE(Preferences::LastSaveError().empty());
}

TEST(SaveFaultTest, FailingSyncOrRenameLeavesTheDocumentIntact)
{
    if (::access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "no strace";
    if (std::system("/usr/bin/strace -o /dev/null /bin/true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);

    const char* injections[] = {
        "inject=fsync,fdatasync:error=EIO",
        "inject=rename,renameat,renameat2,linkat:error=EIO",
    };
    for (const char* injection : injections) {
        SCOPED_TRACE(injection);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string d = dir.path().toStdString();
        const std::string doc = d + "/com.quenbrook.trovex.xml";
        const std::string before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>"
                                   "<item><key>List_Font</key><string>Before</string></item>"
                                   "</dictionary></TransportableItem>";
        std::ofstream(doc, std::ios::binary) << before;

        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("TROVEX_PREFS_FAULT_DIR", d.c_str(), 1);
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            const char* argv[] = {"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", injection, self,
                                  "--gtest_filter=SaveFaultChild.SaveUnderInjectedFault", nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save under the injected fault did not report failure";
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(Names(d), std::set<std::string>{"com.quenbrook.trovex.xml"});
    }
}
