/*
 * Checks a text stream that replaces its target only on Close: until then the old contents stay in
 * place, and dropping, discarding or failing leaves them whole. The tests compare the target's
 * bytes, mode and owner and look for stray files beside it. The fault test plays two roles: the
 * parent prepares a folder and runs a child under a wrapper for each fault, and the child learns
 * its folder and case from the environment, does the writing and checks the outcome.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/TextStreams.h"
#include "support/FileFixture.h"

using fw::FolderItem;
using fw::New;

namespace {

const char* const kOld = "the old list\n";

// Names in the folder other than the target's: a temporary file left behind shows here.
std::vector<std::string> Others(const testfs::TempDir& t)
{
    std::vector<std::string> names;
    for (const std::string& n : t.Item()->EntryNames())
        if (n != "list.txt") names.push_back(n);
    return names;
}

// Writes `lines` lines of 1 KB through a replacing stream; answers Close's result.
bool WriteList(const std::string& path, int lines)
{
    auto out = fw::CreateTextFileAtomically(New<FolderItem>(path));
    if (!out) return false;
    // 1023 characters and the line end make 1024 bytes. Write errors are not looked at in the
    // loop, so they have to show in Close's answer.
    const std::string line(1023, 'x');
    for (int i = 0; i < lines; ++i) out->WriteLine(line);
    return out->Close();
}

}   // namespace

TEST(AtomicTextFile, ReplacesWholeKeepsTheModeAndOwnerAndLeavesNoTemporaryFile)
{
    testfs::TempDir t;
    t.File("list.txt", kOld, 0640);
    // Changing the owner needs root. The ids should differ from the running user's, or a
    // replacement that simply took the process's own ids would pass the checks below.
    ASSERT_EQ(::chown((t / "list.txt").c_str(), 65534, 65534), 0);
    auto item = New<FolderItem>(t / "list.txt");
    auto out = fw::CreateTextFileAtomically(item);
    ASSERT_TRUE(out);
    out->WriteLine("a");
    // Flushed text must go somewhere other than the target, which still reads as the old list on
    // the next line.
    out->Flush();
    EXPECT_EQ(t.Read("list.txt"), kOld) << "the target changed before Close";
    out->WriteLine("b");
    EXPECT_TRUE(out->Close());
    EXPECT_EQ(out->LastErrorCode(), 0);
    EXPECT_EQ(t.Read("list.txt"), "a\nb\n");
    EXPECT_EQ(testfs::LStat(t / "list.txt").st_mode & 07777, 0640u);
    EXPECT_EQ(testfs::LStat(t / "list.txt").st_uid, 65534u);
    EXPECT_EQ(testfs::LStat(t / "list.txt").st_gid, 65534u);
    EXPECT_TRUE(Others(t).empty());
}

TEST(AtomicTextFile, AStreamDroppedOrDiscardedLeavesTheOldFile)
{
    testfs::TempDir t;
    t.File("list.txt", kOld);
    {
        // The inner scope ends the stream's life without Close or Discard, even though text was
        // already flushed.
        auto out = fw::CreateTextFileAtomically(New<FolderItem>(t / "list.txt"));
        ASSERT_TRUE(out);
        out->WriteLine("half");
        out->Flush();
    }
    EXPECT_EQ(t.Read("list.txt"), kOld);
    auto out = fw::CreateTextFileAtomically(New<FolderItem>(t / "list.txt"));
    out->WriteLine("half");
    out->Discard();
    EXPECT_EQ(t.Read("list.txt"), kOld);
    EXPECT_TRUE(Others(t).empty());
}

TEST(AtomicTextFile, RefusesWhatIsNotARegularFile)
{
    testfs::TempDir t;
    t.Dir("folder");
    t.File("real", kOld);
    t.Link("real", "link");
    // A directory, a symbolic link to a regular file, and a path whose parent folder does not
    // exist.
    for (const char* name : {"folder", "link", "missing/x"}) {
        SCOPED_TRACE(name);
        auto item = New<FolderItem>(t / name);
        EXPECT_FALSE(fw::CreateTextFileAtomically(item));
        EXPECT_NE(item->LastErrorCode(), 0);
    }
    EXPECT_EQ(t.Read("real"), kOld);
    // The link must still be a link: a rename onto its name would have put a regular file there
    // and left "real" unchanged, which the check above would not notice.
    EXPECT_EQ(testfs::LStat(t / "link").st_mode & S_IFMT, static_cast<unsigned>(S_IFLNK));
}

// Each fault makes Close answer False, keeps the old file byte for byte and removes the
// temporary file.
TEST(AtomicTextFile, FaultsLeaveTheOldFileWhole)
{
    struct Fault {
        const char* name;
        std::vector<std::string> prefix;   // the wrapper; the folder is passed in the environment
    };
    const char* const kDirEnv = "TROVEX_ATOMIC_DIR";
    const char* const kCaseEnv = "TROVEX_ATOMIC_CASE";
    if (!testfs::InChild()) {
        auto strace = [](const std::string& dir, const std::string& inject) {
            // With -P, strace injects the fault only into calls that concern the given path, so
            // the child's other writes and renames go through.
            return std::vector<std::string>{"strace", "-f", "-o", "/dev/null", "-P", dir, "-e", "inject=" + inject};
        };
        testfs::TempDir t;
        t.Dir("w");
        const std::string dir = t / "w";
        // The temporary file's first-choice name, which the injected faults are aimed at.
        const std::string temp = dir + "/.list.txt.trovex-tmp";
        const std::vector<Fault> faults = {
            {"full", {"unshare", "-m"}},
            {"readonly", {"unshare", "-m"}},
            {"write", strace(temp, "write:error=ENOSPC")},
            {"fsync", strace(temp, "fsync:error=EIO")},
            {"rename", strace(temp, "rename,renameat:error=EIO")},
        };
        for (const Fault& f : faults) {
            SCOPED_TRACE(f.name);
            testfs::WriteFile(dir + "/list.txt", kOld);
            testfs::RunInChild(
                f.prefix, {{kDirEnv, dir}, {kCaseEnv, f.name}},
                std::string(f.name) != "write" && std::string(f.name) != "fsync" && std::string(f.name) != "rename");
            // For "full" and "readonly" the child mounts over the folder in its own mount
            // namespace, so here the parent sees the file it wrote itself, beneath that mount. The
            // child checks the mounted copy.
            EXPECT_TRUE(testfs::ReadFile(dir + "/list.txt") == kOld) << "the old file changed";
        }
        return;
    }
    const std::string dir = std::getenv(kDirEnv);
    const std::string fault = std::getenv(kCaseEnv);
    if (fault == "full" || fault == "readonly") {
        if (!testfs::MountTmpfs(dir, fault == "full" ? "size=64k" : "size=1m")) return testfs::SkipInChild("no tmpfs");
        // The fresh tmpfs hides the parent's file, so the old list is written again, and this has
        // to come before the remount that forbids writing.
        testfs::WriteFile(dir + "/list.txt", kOld);
        if (fault == "readonly" && !testfs::RemountReadOnly(dir)) return testfs::SkipInChild("no read-only remount");
    }
    if (fault == "readonly") {
        // On a read-only file system no temporary file can be made, so the failure shows at
        // creation, before there is a stream to close.
        EXPECT_FALSE(fw::CreateTextFileAtomically(New<FolderItem>(dir + "/list.txt")));
    } else {
        // 200 lines are 204800 bytes, more than the 65536 of the 64k tmpfs. For the injected
        // faults 8 lines are enough, as the failure does not depend on size.
        EXPECT_FALSE(WriteList(dir + "/list.txt", fault == "full" ? 200 : 8));
    }
    EXPECT_TRUE(testfs::ReadFile(dir + "/list.txt") == kOld) << fault << ": the old file changed";
    std::vector<std::string> left = New<FolderItem>(dir)->EntryNames();
    EXPECT_EQ(left, std::vector<std::string>{"list.txt"});
}
