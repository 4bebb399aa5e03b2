/*
 * Runs FileCommands::FSCatMove on real directories and checks its return value, its result
 * reference and what is left on disk. Most tests build a tree, snapshot it, create a
 * DialogRecorder that supplies the alert's answer and records its text, then move and compare. A
 * refused or failed move must leave an empty Diff. The last two tests need mounts of their own, so
 * they rerun themselves in a child process.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include "fs/FileCommandsMove.h"
#include "support/FileFixture.h"

using namespace testfs;

namespace {
fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }
// The answers match the button places checked below: "Don't Replace" is first, "Replace" third.
constexpr int32_t kDontReplace = 1, kReplace = 3;
}   // namespace

TEST(MoveTest, MovesWithinAVolumeAndRefusesPointlessMoves)
{
    TempDir dir;
    MakeDir(dir / "sub");
    WriteFile(dir / "f", "f");
    DialogRecorder dialogs;
    // The placeholder shows what a refusal does to the result: a move to the folder the item is
    // already in clears it, while a missing source leaves it untouched.
    fw::Ref<fw::FolderItem> result = Item("/unchanged");
    EXPECT_FALSE(FileCommands::FSCatMove(Item(dir / "f"), Item(dir.path()), result)) << "already there";
    EXPECT_FALSE(result);
    EXPECT_TRUE(FileCommands::FSCatMove(Item(dir / "f"), Item(dir / "sub"), result));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->NativePath(), dir / "sub/f");
    EXPECT_EQ(ReadFile(dir / "sub/f"), "f");
    EXPECT_FALSE(Exists(dir / "f"));
    result = Item("/unchanged");
    EXPECT_FALSE(FileCommands::FSCatMove(Item(dir / "missing"), Item(dir.path()), result));
    EXPECT_EQ(result->NativePath(), "/unchanged");
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

TEST(MoveTest, ReplaceAndDontReplace)
{
    // Each row is one name clash with its answer. Answer 0, a dismissed alert, must keep the
    // existing item just as "Don't Replace" does.
    struct Row {
        const char* what;
        bool existingIsFolder;
        int32_t answer;
        bool moved;
    } rows[] = {
        {"keep a file", false, kDontReplace, false},  {"replace a file", false, kReplace, true},
        {"keep a folder", true, kDontReplace, false}, {"replace a folder", true, kReplace, true},
        {"alert dismissed", false, 0, false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        MakeDir(dir / "to");
        WriteFile(dir / "item", "new");
        if (r.existingIsFolder) {
            MakeDir(dir / "to/item");
            WriteFile(dir / "to/item/inner", "old");
        } else {
            WriteFile(dir / "to/item", "old");
        }
        Snapshot before = Snap(dir.path());
        DialogRecorder dialogs(r.answer);
        fw::Ref<fw::FolderItem> result = Item("/unchanged");
        EXPECT_EQ(FileCommands::FSCatMove(Item(dir / "item"), Item(dir / "to"), result), r.moved);
        // Asserted, because the next checks index the first alert.
        ASSERT_EQ(dialogs.texts.size(), 1u) << dialogs.All();
        EXPECT_NE(dialogs.texts[0].find("A file with the name 'item' already exists"), std::string::npos);
        EXPECT_EQ(dialogs.buttons[0], (std::vector<std::string>{"Don't Replace", "", "Replace"}));
        if (r.moved) {
            EXPECT_EQ(result->NativePath(), dir / "to/item");
            EXPECT_EQ(ReadFile(dir / "to/item"), "new");
            EXPECT_FALSE(Exists(dir / "item"));
            EXPECT_EQ(CountContent({dir.path()}, "old"), 0);
            // The two entries are the folder itself and the moved item.
            EXPECT_EQ(Snap(dir / "to").size(), 2u) << "no temporary name left";
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(Diff(before, Snap(dir.path())), "");
        }
    }
}

TEST(MoveTest, ReplaceNeverDeletesTheItemsOwnAncestor)
{
    TempDir dir;
    MakeDir(dir / "P");
    MakeDir(dir / "P/X");
    // Moving P/X/X into P clashes with P/X, the folder that holds it. Deleting P/X to make room
    // would destroy the source too, so the move must fail even though the answer is Replace.
    WriteFile(dir / "P/X/X", "precious");
    WriteFile(dir / "P/X/other", "also precious");
    Snapshot before = Snap(dir.path());
    DialogRecorder dialogs(kReplace);
    fw::Ref<fw::FolderItem> result;
    EXPECT_FALSE(FileCommands::FSCatMove(Item(dir / "P/X/X"), Item(dir / "P"), result));
    EXPECT_EQ(Diff(before, Snap(dir.path())), "");
    EXPECT_GE(dialogs.texts.size(), 1u);
}

TEST(MoveTest, IntoABindMountOfItselfIsRefusedBeforeAnyWrite)
{
    // The parent only starts the child and returns; under unshare -m the mounts stay in the
    // child's own mount namespace.
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir dir;
    MakeDir(dir / "d");
    MakeDir(dir / "d/inner");
    WriteFile(dir / "d/f", "f");
    MakeDir(dir / "view");
    // After this, view/inner is the same directory as d/inner, so the move would put d inside
    // itself although neither path is a prefix of the other.
    if (!BindMount(dir / "d", dir / "view")) return SkipInChild("bind mount failed");
    Snapshot before = Snap(dir / "d");
    DialogRecorder dialogs;
    fw::Ref<fw::FolderItem> result;
    EXPECT_FALSE(FileCommands::FSCatMove(Item(dir / "d"), Item(dir / "view/inner"), result));
    EXPECT_EQ(Diff(before, Snap(dir / "d")), "");
    ::umount2((dir / "view").c_str(), MNT_DETACH);
}

TEST(MoveTest, AFailedReplaceAcrossVolumesKeepsTheOldBytes)
{
    if (!InChild()) return RunInChild({"unshare", "-m"});
    TempDir a, b;
    if (!MountTmpfs(a.path()) || !MountTmpfs(b.path(), "size=1m")) return SkipInChild("tmpfs mount failed");
    // The volume holds 1024 KiB. The old 300 and the new 900 make 1200, so the copy cannot fit
    // while the old file is kept.
    WriteFile(b / "report", RandomBytes(300 << 10, 1));
    WriteFile(a / "report", RandomBytes(900 << 10, 2));
    Snapshot beforeA = Snap(a.path()), beforeB = Snap(b.path());
    DialogRecorder dialogs(kReplace);
    fw::Ref<fw::FolderItem> result;
    EXPECT_FALSE(FileCommands::FSCatMove(Item(a / "report"), Item(b.path()), result));
    // The source must be whole, and the target must hold the old report with no partial copy
    // beside it.
    EXPECT_EQ(Diff(beforeA, Snap(a.path())), "");
    EXPECT_EQ(Diff(beforeB, Snap(b.path())), "");
}
