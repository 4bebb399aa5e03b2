#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "PrefsTestSupport.h"
#include "prefs/Preferences.h"
#include "support/FileFixture.h"

// Real faults on a small tmpfs mounted in the private mount namespace of a child run of the
// test, so nothing is left mounted when the test ends. Without the rights to do that the
// tests skip.

using prefstest::Names;
using prefstest::Read;

namespace {

// In the child: mounts a tmpfs of `size` on a fresh folder and points the preferences at it.
// Answers "" when that cannot be done here.
std::string PrivateTmpfsFolder(const testfs::TempDir& t, const std::string& size)
{
    if (!testfs::MountTmpfs(t.path(), "size=" + size + ",mode=0755")) return {};
    prefstest::StartQuietlyIn(t.path());
    return t.path();
}

}   // namespace

TEST(SaveFaultTest, ReadOnlyFolderLeavesThePreviousDocumentIntact)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    const std::string d = PrivateTmpfsFolder(t, "1M");
    if (d.empty()) return testfs::SkipInChild("no tmpfs in a private mount namespace here");
    const std::string doc = d + "/com.quenbrook.trovex.xml";
    Preferences::SetStringValue("List_Font", "Before");
    ASSERT_TRUE(Preferences::Save());
    const std::string before = Read(doc);
    ASSERT_NE(before.find("Before"), std::string::npos);
    if (!testfs::RemountReadOnly(d)) return testfs::SkipInChild("no read-only remount of a tmpfs here");

    Preferences::SetStringValue("List_Font", "After");
    EXPECT_FALSE(Preferences::Save());
    EXPECT_FALSE(Preferences::LastSaveError().empty());
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Names(d), std::set<std::string>{"com.quenbrook.trovex.xml"});
    // The new value is still there in memory.
    EXPECT_EQ(Preferences::StringValue("List_Font", ""), "After");
}

TEST(SaveFaultTest, FullDiskLeavesThePreviousDocumentIntactAndSavesOnceThereIsRoom)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    testfs::TempDir t;
    const std::string d = PrivateTmpfsFolder(t, "64k");
    if (d.empty()) return testfs::SkipInChild("no tmpfs in a private mount namespace here");
    const std::string doc = d + "/com.quenbrook.trovex.xml";
    Preferences::SetStringValue("Small", std::string(2000, 's'));
    ASSERT_TRUE(Preferences::Save());
    const std::string before = Read(doc);

    // Fill the file system.
    const std::string filler = d + "/filler";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    char block[1024];
    std::memset(block, 'f', sizeof block);
    while (::write(fd, block, sizeof block) > 0) {}
    ::close(fd);

    Preferences::SetStringValue("Big", std::string(10000, 'b'));
    EXPECT_FALSE(Preferences::Save());
    EXPECT_FALSE(Preferences::LastSaveError().empty());
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Names(d), (std::set<std::string>{"com.quenbrook.trovex.xml", "filler"}));

    // Room again: the settings kept in memory are written.
    ASSERT_EQ(::unlink(filler.c_str()), 0);
    EXPECT_TRUE(Preferences::Save());
    Preferences::ResetForTesting();
    Preferences::Load();
    EXPECT_EQ(Preferences::StringValue("Big", ""), std::string(10000, 'b'));
    EXPECT_EQ(Preferences::StringValue("Small", ""), std::string(2000, 's'));
}

// Each case runs the save again in a child under strace, which makes chosen system calls fail.
TEST(SaveFaultTest, FailingSyncOrRenameLeavesTheDocumentIntact)
{
    if (testfs::InChild()) {
        prefstest::StartQuietlyIn(std::getenv("TROVEX_PREFS_FAULT_DIR"));
        Preferences::Load();
        ASSERT_EQ(Preferences::StringValue("List_Font", ""), "Before");
        Preferences::SetStringValue("List_Font", "After");
        EXPECT_FALSE(Preferences::Save()) << "the save under the injected fault did not report failure";
        EXPECT_FALSE(Preferences::LastSaveError().empty());
        return;
    }
    const char* injections[] = {
        "inject=fsync,fdatasync:error=EIO",
        "inject=rename,renameat,renameat2,linkat:error=EIO",
    };
    for (const char* injection : injections) {
        SCOPED_TRACE(injection);
        testfs::TempDir t;
        const std::string doc = t / "com.quenbrook.trovex.xml";
        const std::string before =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TransportableItem><dictionary>"
            "<item><key>List_Font</key><string>Before</string></item>"
            "</dictionary></TransportableItem>";
        std::ofstream(doc, std::ios::binary) << before;
        testfs::RunInChild({"strace", "-f", "-o", "/dev/null", "-e", injection}, {{"TROVEX_PREFS_FAULT_DIR", t.path()}},
                           false);
        if (IsSkipped()) return;
        EXPECT_EQ(Read(doc), before);
        EXPECT_EQ(Names(t.path()), std::set<std::string>{"com.quenbrook.trovex.xml"});
    }
}
