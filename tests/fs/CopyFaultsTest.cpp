#include <gtest/gtest.h>

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "support/FileFixture.h"

using namespace testfs;

namespace {
fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }
constexpr int32_t kReplace = 3;
enum class Op { Copy, Move };
const char* kFaultDir = "TROVEX_COPYFAULTS_DIR";
}   // namespace

// A copy or move onto a volume that refuses extended attributes succeeds with the data whole
// and one warning naming the entry whose attributes were lost; no warning without attributes.
TEST(CopyFaultsTest, AttributesTheDestinationRefusesGiveOneWarningNamingTheItem)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    struct Row {
        const char* what;
        Op op;
        std::string item;         // moved or copied from A into B
        std::string checked;      // a file below it (or itself) to compare
        std::string warnsAbout;   // "" for no warning
        bool replacing = false;   // B already holds the name; the user answers Replace
    } rows[] = {
        {"copy a tagged file", Op::Copy, "tagged", "tagged", "tagged"},
        {"move a tagged file", Op::Move, "tagged", "tagged", "tagged"},
        {"move a tagged file replacing an old one", Op::Move, "tagged", "tagged", "tagged", true},
        {"move a folder holding one", Op::Move, "t", "t/inner\xff", "inner\xef\xbf\xbd"},
        {"move a file without attributes", Op::Move, "plain", "plain", ""},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir a, b;
        if (!MountTmpfs(a.path())) return SkipInChild("tmpfs mount failed");
        if (RunProgram({"mount", "-t", "ramfs", "ramfs", b.path()}) != 0) return SkipInChild("ramfs mount failed");
        const std::string data = RandomBytes(200 << 10, 9);
        MakeDir(a / "t");
        WriteFile(a / "t/inner\xff", data);
        WriteFile(a / "tagged", data);
        WriteFile(a / "plain", data);
        if (::setxattr((a / "tagged").c_str(), "user.tag", "v", 1, 0) != 0 ||
            ::setxattr((a / "t/inner\xff").c_str(), "user.tag", "v", 1, 0) != 0)
            return SkipInChild("no user xattrs on tmpfs");
        if (r.replacing) WriteFile(b / r.item, "old");
        DialogRecorder dialogs(kReplace);
        fw::Ref<fw::FolderItem> result;
        const bool ok = r.op == Op::Copy ? FileCommands::CopyFolder(Item(a / r.item), Item(b.path()), result)
                                         : FileCommands::FSCatMove(Item(a / r.item), Item(b.path()), result);
        EXPECT_TRUE(ok) << dialogs.All();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->NativePath(), b / r.item);
        EXPECT_EQ(ReadFile(b / r.checked), data);
        EXPECT_EQ(Exists(a / r.item), r.op == Op::Copy);
        const size_t asked = r.replacing ? 1 : 0;
        if (r.warnsAbout.empty()) {
            EXPECT_EQ(dialogs.texts.size(), asked) << dialogs.All();
        } else {
            ASSERT_EQ(dialogs.texts.size(), asked + 1) << dialogs.All();
            const std::string& warning = dialogs.texts.back();
            EXPECT_NE(warning.find("'" + r.warnsAbout + "'"), std::string::npos) << dialogs.All();
            EXPECT_NE(warning.find("extended attributes could not be kept"), std::string::npos) << dialogs.All();
        }
        EXPECT_EQ(CountContent({b.path()}, "old"), 0);
    }
}

// A folder whose listing fails part-way (the first read answers, the next one fails) is a
// failure of the delete, the copy and the move: never taken for complete, never success.
// The delete lists a folder to its end before it deletes in it, so nothing in it is deleted.
TEST(CopyFaultsTest, AFolderThatCannotBeReadFailsDeleteCopyAndMove)
{
    if (!InChild()) {
        TempDir dir;
        MakeDir(dir / "t");
        WriteFile(dir / "t/top", "top");
        MakeDir(dir / "t/sub");
        WriteFile(dir / "t/sub/a", "a");
        WriteFile(dir / "t/sub/b", "b");
        MakeDir(dir / "t/sub/deeper");
        WriteFile(dir / "t/sub/deeper/c", "c");
        MakeDir(dir / "b");
        MakeDir(dir / "c");
        Snapshot before = Snap(dir / "t/sub");
        // Our folder reads are getdents64 calls: only those on t/sub fail, from the second on.
        RunInChild({"strace", "-f", "-o", "/dev/null", "-P", dir / "t/sub", "-e", "trace=getdents64", "-e",
                    "inject=getdents64:error=EIO:when=2+", "unshare", "-m"},
                   {{kFaultDir, dir.path()}});
        EXPECT_EQ(Diff(before, Snap(dir / "t/sub")), "")
            << "the failed operations changed the folder that cannot be read";
        return;
    }
    const char* env = std::getenv(kFaultDir);
    ASSERT_NE(env, nullptr);
    const std::string dir = env;
    if (!MountTmpfs(dir + "/b") || !MountTmpfs(dir + "/c")) return SkipInChild("tmpfs mount failed");

    {
        SCOPED_TRACE("delete");
        DialogRecorder dialogs;
        EXPECT_FALSE(FileCommands::DeleteItem(Item(dir + "/t")));
        ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
        EXPECT_NE(dialogs.texts[0].find("The item 'sub' can not be deleted"), std::string::npos) << dialogs.All();
        EXPECT_NE(dialogs.texts[0].find("I/O error"), std::string::npos) << dialogs.All();
        EXPECT_TRUE(Exists(dir + "/t/sub/a")) << "deleted from a folder whose listing was not complete";
        EXPECT_TRUE(Exists(dir + "/t"));
    }
    {
        SCOPED_TRACE("copy");
        DialogRecorder dialogs;
        fw::Ref<fw::FolderItem> result = Item("/unchanged");
        EXPECT_FALSE(FileCommands::CopyFolder(Item(dir + "/t"), Item(dir + "/b"), result));
        EXPECT_EQ(result->NativePath(), "/unchanged");
        ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
        EXPECT_NE(dialogs.texts[0].find(dir + "/t/sub"), std::string::npos) << dialogs.All();
    }
    {
        SCOPED_TRACE("move across volumes");
        DialogRecorder dialogs;
        fw::Ref<fw::FolderItem> result = Item("/unchanged");
        EXPECT_FALSE(FileCommands::FSCatMove(Item(dir + "/t"), Item(dir + "/c"), result));
        EXPECT_FALSE(result);
        ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
        EXPECT_NE(dialogs.texts[0].find("I/O error"), std::string::npos) << dialogs.All();
        EXPECT_EQ(Snap(dir + "/c").size(), 1u) << "a partial copy was left behind";
        EXPECT_TRUE(Exists(dir + "/t/sub/deeper/c"));
    }
}

// Moving an item onto another name of itself (a link to it, a hard link of it) is refused
// with "already exists" before any question, and changes nothing. A copy never replaces: it
// takes a free name and leaves both the source and the link alone. A link to another file is
// still offered for replacing.
TEST(CopyFaultsTest, MovingOntoALinkToItselfIsRefusedAndCopyingLeavesTheLink)
{
    enum class Dest { AbsoluteLink, RelativeLink, HardLink, LinkElsewhere };
    struct Row {
        const char* what;
        Op op;
        Dest dest;
        bool ok;
    } rows[] = {
        {"move onto a link to it", Op::Move, Dest::AbsoluteLink, false},
        {"move onto a relative link to it", Op::Move, Dest::RelativeLink, false},
        {"move onto its hard link", Op::Move, Dest::HardLink, false},
        {"move onto a link to another file", Op::Move, Dest::LinkElsewhere, true},
        {"copy beside a link to it", Op::Copy, Dest::AbsoluteLink, true},
        {"copy beside its hard link", Op::Copy, Dest::HardLink, true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        MakeDir(dir / "A");
        MakeDir(dir / "B");
        WriteFile(dir / "A/f", "payload");
        WriteFile(dir / "other", "other");
        switch (r.dest) {
        case Dest::AbsoluteLink:
            MakeLink(dir / "A/f", dir / "B/f");
            break;
        case Dest::RelativeLink:
            MakeLink("../A/f", dir / "B/f");
            break;
        case Dest::HardLink:
            ASSERT_EQ(::link((dir / "A/f").c_str(), (dir / "B/f").c_str()), 0);
            break;
        case Dest::LinkElsewhere:
            MakeLink(dir / "other", dir / "B/f");
            break;
        }
        Snapshot before = Snap(dir.path());
        DialogRecorder dialogs(kReplace);
        fw::Ref<fw::FolderItem> result = Item("/unchanged");
        const bool ok = r.op == Op::Copy ? FileCommands::CopyFolder(Item(dir / "A/f"), Item(dir / "B"), result)
                                         : FileCommands::FSCatMove(Item(dir / "A/f"), Item(dir / "B"), result);
        EXPECT_EQ(ok, r.ok) << dialogs.All();
        Snapshot after = Snap(dir.path());
        EXPECT_EQ(CountContent({dir.path()}, "other"), 1);
        if (r.op == Op::Move && !r.ok) {
            EXPECT_FALSE(result);
            EXPECT_EQ(Diff(before, after), "");
            ASSERT_EQ(dialogs.texts.size(), 1u) << "refused without asking: " << dialogs.All();
            EXPECT_NE(dialogs.texts[0].find("already exists"), std::string::npos) << dialogs.All();
            EXPECT_EQ(dialogs.texts[0].find("Would you like to replace"), std::string::npos) << dialogs.All();
        } else if (r.op == Op::Move) {
            ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
            EXPECT_NE(dialogs.texts[0].find("Would you like to replace"), std::string::npos) << dialogs.All();
            EXPECT_EQ(after["B/f"].type, 'f');
            EXPECT_EQ(after["B/f"].content, "payload");
            EXPECT_FALSE(Exists(dir / "A/f"));
        } else {
            EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
            ASSERT_TRUE(result);
            EXPECT_EQ(result->NativePath(), dir / "B/f copy 1");
            EXPECT_EQ(after["B/f copy 1"].content, "payload");
            EXPECT_EQ(after["A/f"], before["A/f"]);
            EXPECT_EQ(after["B/f"], before["B/f"]);
            EXPECT_EQ(after["A/f"].inode == after["B/f"].inode, r.dest == Dest::HardLink);
            EXPECT_EQ(after.size(), before.size() + 1);
        }
    }
}
