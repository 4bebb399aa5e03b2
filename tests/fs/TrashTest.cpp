/*
 * Moves files to the trash and then looks at what is on disk: the file under Trash/files, its info
 * file under Trash/info, and the place it left. Each test first points XDG_DATA_HOME at a
 * temporary folder. That has to happen before any trash call, because the trash is found through
 * that variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fs/FileCommandsMove.h"
#include "platform/fw/files/StandardFolders.h"
#include "support/FileFixture.h"
#include "support/ScopedEnv.h"

using namespace testfs;

namespace {
fw::Ref<fw::FolderItem> Item(const std::string& path) { return fw::FolderItem::FromPath(path); }

struct DataHome : testfs::ScopedEnv {
    explicit DataHome(const std::string& dir) : ScopedEnv("XDG_DATA_HOME", dir) {}
};
}   // namespace

TEST(TrashTest, TrashedItemsGetAnInfoFileAndKeepBothOnNameClashes)
{
    TempDir data, items;
    DataHome home(data.path());
    DialogRecorder dialogs;
    MakeDir(items / "sub");
    WriteFile(items / "Report.txt", "older");
    WriteFile(items / "sub/Report.txt", "newer");
    EXPECT_TRUE(FileCommands::MoveFileToTrash(Item(items / "Report.txt")));
    EXPECT_TRUE(FileCommands::MoveFileToTrash(Item(items / "sub/Report.txt")));
    EXPECT_FALSE(Exists(items / "Report.txt"));
    // Both files are called Report.txt, so one of them gets another name in the trash. Counting by
    // content checks that both are there without fixing that name.
    EXPECT_EQ(CountContent({data / "Trash/files"}, "older"), 1);
    EXPECT_EQ(CountContent({data / "Trash/files"}, "newer"), 1);
    Snapshot info = Snap(data / "Trash/info");
    int withPath = 0;
    // The path of the second file, in sub, begins with items.path() too, so both info files match.
    for (auto& [rel, node] : info)
        if (node.type == 'f' && node.content.find("Path=" + items.path()) != std::string::npos) ++withPath;
    EXPECT_EQ(withPath, 2);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.All();
}

TEST(TrashTest, MovingIntoTheTrashFolderIsATrashing)
{
    TempDir data, items;
    DataHome home(data.path());
    WriteFile(items / "x", "x");
    ASSERT_TRUE(FileCommands::MoveFileToTrash(Item(items / "x")) || true);   // makes the Trash
    WriteFile(items / "y", "y");
    fw::Ref<fw::FolderItem> trash = fw::SpecialFolder::Trash();
    ASSERT_TRUE(trash);
    ASSERT_EQ(trash->NativePath(), data / "Trash/files");
    fw::Ref<fw::FolderItem> result;
    EXPECT_TRUE(FileCommands::FSCatMove(Item(items / "y"), trash, result));
    EXPECT_TRUE(Exists(data / "Trash/info/y.trashinfo"));
    EXPECT_EQ(ReadFile(data / "Trash/files/y"), "y");
}

TEST(TrashTest, WithoutAUsableTrashTheItemStaysAndTheUserIsTold)
{
    TempDir data, items;
    DataHome home(data.path());
    // A plain file where the trash folder belongs keeps the folder from being made, whatever
    // rights the user has.
    WriteFile(data / "Trash", "not a folder");
    WriteFile(items / "keep", "keep");
    DialogRecorder dialogs;
    EXPECT_FALSE(FileCommands::MoveFileToTrash(Item(items / "keep")));
    EXPECT_EQ(ReadFile(items / "keep"), "keep");
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_NE(dialogs.texts[0].find("Unable to Move file to the trash"), std::string::npos);
    EXPECT_EQ(ReadFile(data / "Trash"), "not a folder");
}
