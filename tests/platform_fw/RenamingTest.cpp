/*
 * Runs the no-replace rename and the atomic file replace on real files in temporary folders, then
 * checks the returned errno value and what is left on disk. One table of renames runs twice:
 * directly, and in a child process under strace, which makes renameat2 fail with EINVAL. The
 * failing replaces run in children as well, since a mount, a size limit or an injected error would
 * otherwise hit the test process itself. A test that needs a child holds both sides: the InChild()
 * branch is the child's part, and the rest starts it with RunInChild.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Renaming.h"
#include "support/FileFixture.h"

using fw::fsys::SameItem;

namespace {

// The names in a folder (not below it).
std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> names;
    // An empty relative path and one with a slash are skipped: with "a/inside" in the tree, the
    // set gets "a" but not the file below it.
    for (const auto& [rel, node] : testfs::Snap(dir))
        if (!rel.empty() && rel.find('/') == std::string::npos) names.insert(rel);
    return names;
}

// Every no-replace rename the program makes, on a fresh folder each: run once with the
// kernel's RENAME_NOREPLACE and once where the kernel refuses it (the fallback).
void RenameTable()
{
    struct Case {
        const char* what;
        std::function<void(const testfs::TempDir&)> make;   // "a" is what is renamed to "b"
        SameItem same;
        // 0 when the rename must succeed, else the errno value it must return.
        int err;
        std::set<std::string> after;
        std::string bAfter;   // the bytes at "b" afterwards (of a file, else of a link)
    };
    // The returned lambda runs later, from the table, so it copies the two pointers; they point to
    // string literals, which outlive it.
    auto file = [](const char* name, const char* bytes) {
        return [=](const testfs::TempDir& t) { t.File(name, bytes); };
    };
    // Runs f before g. The hard link rows depend on that order, as "a" must exist before it can be
    // linked to "b".
    auto both = [](auto f, auto g) {
        return [=](const testfs::TempDir& t) {
            f(t);
            g(t);
        };
    };
    auto hardLink = [](const testfs::TempDir& t) { ASSERT_EQ(::link((t / "a").c_str(), (t / "b").c_str()), 0); };
    // The last two rows differ in SameItem alone. A plain rename between two hard links of one
    // file does nothing and reports success, so EEXIST with both names left shows that the call
    // looks at the name and not at the file behind it.
    const Case cases[] = {
        {"a file to a free name", file("a", "A"), SameItem::Refused, 0, {"b"}, "A"},
        {"a file onto a file", both(file("a", "A"), file("b", "B")), SameItem::Refused, EEXIST, {"a", "b"}, "B"},
        {"a file onto a dangling link",
         both(file("a", "A"), [](const testfs::TempDir& t) { t.Link("nowhere", "b"); }),
         SameItem::Refused,
         EEXIST,
         {"a", "b"},
         "nowhere"},
        {"a folder to a free name", [](const testfs::TempDir& t) { t.Dir("a"); }, SameItem::Refused, 0, {"b"}, ""},
        {"a folder onto an empty folder",
         [](const testfs::TempDir& t) {
             // A plain rename may replace an empty folder. The file inside "a" would then turn up
             // as "b/inside", which the loop below looks for.
             t.Dir("a");
             t.File("a/inside", "i");
             t.Dir("b");
         },
         SameItem::Refused,
         EEXIST,
         {"a", "b"},
         ""},
        {"a link to a free name",
         [](const testfs::TempDir& t) { t.Link("elsewhere", "a"); },
         SameItem::Refused,
         0,
         {"b"},
         "elsewhere"},
        {"a file onto another hard link of it",
         both(file("a", "A"), hardLink),
         SameItem::Refused,
         EEXIST,
         {"a", "b"},
         "A"},
        {"the same, where the same item may be renamed onto",
         both(file("a", "A"), hardLink),
         SameItem::Renamed,
         EEXIST,
         {"a", "b"},
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::TempDir t;
        c.make(t);
        // An ASSERT inside make leaves just that lambda, so the failure is asked for here, before
        // a rename runs on a half-built folder.
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(fw::fsys::RenameNoReplace(t / "a", t / "b", c.same), c.err);
        EXPECT_EQ(Names(t.path()), c.after);
        // LStat does not follow a link, so a link at "b" is compared by its target text and a
        // dangling one can be checked too.
        const struct stat b = testfs::LStat(t / "b");
        if (S_ISREG(b.st_mode)) {
            EXPECT_EQ(t.Read("b"), c.bAfter);
        }
        if (S_ISLNK(b.st_mode)) {
            // readlink writes no terminator; the zeroed buffer and the size less one keep target a
            // proper C string.
            char target[256] = {};
            ASSERT_GT(::readlink((t / "b").c_str(), target, sizeof target - 1), 0);
            EXPECT_EQ(std::string(target), c.bAfter);
        }
        if (S_ISDIR(b.st_mode) && c.err != 0) {
            EXPECT_FALSE(t.Exists("b/inside")) << "the folder was replaced";
        }
    }

    // The form relative to open folders, as the Trash moves an item it holds open.
    testfs::TempDir t;
    t.Dir("from");
    t.Dir("to");
    t.File("from/x", "X");
    t.File("to/taken", "T");
    const int from = ::open((t / "from").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int to = ::open((t / "to").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    // The taken name comes first: its refusal must leave "x" in place for the rename to a free
    // name that follows.
    EXPECT_EQ(fw::fsys::RenameNoReplaceAt(from, "x", to, "taken"), EEXIST);
    EXPECT_EQ(t.Read("to/taken"), "T");
    EXPECT_EQ(fw::fsys::RenameNoReplaceAt(from, "x", to, "y"), 0);
    EXPECT_EQ(t.Read("to/y"), "X");
    EXPECT_FALSE(t.Exists("from/x"));
    ::close(from);
    ::close(to);

    // A caller: the rename of an item by name.
    t.File("item", "I");
    // Setting the name renames the file on disk, and the result is read from LastErrorCode. As
    // part of the table, this caller is tried with and without the kernel's flag.
    auto item = fw::FolderItem::FromPath(t / "item");
    item->Name("renamed");
    EXPECT_EQ(item->LastErrorCode(), 0);
    EXPECT_EQ(t.Read("renamed"), "I");
}

}   // namespace

TEST(Renaming, RenameNeverReplaces)
{
    if (testfs::InChild()) {
        // The kernel refuses RENAME_NOREPLACE here, as some file systems do.
        testfs::TempDir t;
        t.File("probe");
        // Checks the injection before the table runs. If renameat2 still worked here, the second
        // run would pass without touching the fallback.
        ASSERT_NE(::renameat2(AT_FDCWD, (t / "probe").c_str(), AT_FDCWD, (t / "probed").c_str(), RENAME_NOREPLACE), 0);
        ASSERT_EQ(errno, EINVAL) << "the fault was not injected";
        RenameTable();
        return;
    }
    {
        // The inner block ends this trace, so its text is not attached to failures of the second
        // run.
        SCOPED_TRACE("with RENAME_NOREPLACE");
        RenameTable();
    }
    SCOPED_TRACE("on a file system without RENAME_NOREPLACE");
    testfs::RunInChild({"strace", "-f", "-o", "/dev/null", "-e", "inject=renameat2:error=EINVAL"}, {}, false);
}

TEST(Renaming, ReplaceKeepsModeAndOwnerAndReplacesALinkItself)
{
    struct Case {
        const char* what;
        std::function<void(const testfs::TempDir&)> make;   // makes "f", or not
        int err;
        unsigned mode;   // of "f" afterwards
        uid_t uid;
        std::string bytes;   // of "f" afterwards
    };
    // The umask can be read only by setting it, so it is set and put straight back. A new file is
    // expected with 0666 less these bits: a mask of 022 gives 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const Case cases[] = {
        {"no file yet", [](const testfs::TempDir&) {}, 0, 0666 & ~mask, ::geteuid(), "new"},
        {"a file of another owner with its own mode",
         [](const testfs::TempDir& t) {
             t.File("f", "old", 0640);
             ASSERT_EQ(::chown((t / "f").c_str(), 65534, 65534), 0);
         },
         0, 0640, 65534, "new"},
        {"a set-id file of another owner",
         [](const testfs::TempDir& t) {
             t.File("f", "old", 06750);
             ASSERT_EQ(::chown((t / "f").c_str(), 65534, 65534), 0);
             // chown may clear the set-user-ID and set-group-ID bits, so the full mode is set once
             // more after it.
             ASSERT_EQ(::chmod((t / "f").c_str(), 06750), 0);
         },
         0, 06750, 65534, "new"},
        {"a link to a file elsewhere",
         [](const testfs::TempDir& t) {
             // The new "f" must get the mode of a fresh file and not the 0600 of the link's
             // target, and the target must keep its bytes.
             t.File("elsewhere", "kept", 0600);
             t.Link("elsewhere", "f");
         },
         0, 0666 & ~mask, ::geteuid(), "new"},
        {"a folder", [](const testfs::TempDir& t) { t.Dir("f", 0700); }, EISDIR, S_IFDIR | 0700, ::geteuid(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::TempDir t;
        c.make(t);
        if (HasFatalFailure()) return;
        const std::set<std::string> before = Names(t.path());
        EXPECT_EQ(fw::fsys::ReplaceFileAtomically(t / "f", "new"), c.err);
        const struct stat st = testfs::LStat(t / "f");
        if (c.err == 0) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            // The mask 07777 takes in the set-id bits, so 06750 is compared whole.
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_uid, c.uid);
            EXPECT_EQ(t.Read("f"), c.bytes);
        } else {
            // Reached by the folder row, whose expected mode holds the type bits too: "f" must
            // still be a directory.
            EXPECT_EQ(st.st_mode & (S_IFMT | 07777), c.mode);
        }
        // In the first row the folder starts empty and "f" is the one new name; in the others "f"
        // is there already and the insert changes nothing.
        std::set<std::string> expected = before;
        expected.insert("f");
        EXPECT_EQ(Names(t.path()), expected) << "a temporary file was left";
        if (t.Exists("elsewhere")) {
            EXPECT_EQ(t.Read("elsewhere"), "kept") << "the link was followed";
        }
    }
}

// Each fault makes the replace fail with its error, leaves the old file byte for byte and
// leaves no temporary file.
TEST(Renaming, AFailedReplaceLeavesTheOldFile)
{
    // The child is a new process, so the folder and the name of the case reach it through these
    // variables.
    const char* const kDirEnv = "TROVEX_REPLACE_DIR";
    const char* const kCaseEnv = "TROVEX_REPLACE_CASE";
    const std::string old = "the old contents\n";
    // 256 KiB is four times the 64 KiB that the small tmpfs and the file size limit allow, so the
    // write must fail on the way.
    const std::string big(256 * 1024, 'n');
    if (testfs::InChild()) {
        const std::string dir = std::getenv(kDirEnv);
        const std::string fault = std::getenv(kCaseEnv);
        // EIO is what strace injects for the fsync and rename cases; the other two set their own
        // error.
        int expected = EIO;
        if (fault == "full") {
            if (!testfs::MountTmpfs(dir, "size=64k")) return testfs::SkipInChild("no tmpfs");
            // The fresh mount hides the file the parent wrote, so the old contents are written
            // again inside it.
            testfs::WriteFile(dir + "/f", old);
            expected = ENOSPC;
        } else if (fault == "file size limit") {
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit returns EFBIG instead of ending the
            // process.
            const struct rlimit limit = {64 * 1024, 64 * 1024};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            expected = EFBIG;
        }
        EXPECT_EQ(fw::fsys::ReplaceFileAtomically(dir + "/f", big), expected);
        EXPECT_TRUE(testfs::ReadFile(dir + "/f") == old) << "the old file changed";
        EXPECT_EQ(Names(dir), std::set<std::string>{"f"});
        return;
    }
    auto strace = [](const std::string& inject) {
        return std::vector<std::string>{"strace", "-f", "-o", "/dev/null", "-e", "inject=" + inject};
    };
    struct Fault {
        const char* name;
        std::vector<std::string> prefix;
    };
    // unshare -m gives the child its own mount namespace, which keeps the tmpfs out of the
    // parent's view. The size limit needs no wrapper, as the child sets it on itself. The last row
    // names three rename calls, so the fault does not depend on which of them the replace uses.
    const Fault faults[] = {
        {"full", {"unshare", "-m"}},
        {"file size limit", {}},
        {"fsync", strace("fsync:error=EIO")},
        {"rename", strace("rename,renameat,renameat2:error=EIO")},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        testfs::TempDir t;
        testfs::WriteFile(t / "f", old);
        testfs::RunInChild(f.prefix, {{kDirEnv, t.path()}, {kCaseEnv, f.name}}, f.prefix.size() > 0);
        EXPECT_TRUE(testfs::ReadFile(t / "f") == old);
    }
}
