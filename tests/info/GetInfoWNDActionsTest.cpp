/*
 * Presses the Get Info window's toolbar buttons and icon against real files, then checks the
 * requests that reached the fixture's recorders and the state of the disk. Show loads a path into
 * a new window; file manager calls land in calls, opened URLs in opened and message texts in
 * boxes. These lists grow through a test, so later steps look at the last entry or compare sizes
 * taken beforehand.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <string>

#include "GetInfoFixture.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/values/Text.h"

namespace {

using infotest::GetInfoTest;

// Adds the scheme and escapes nothing, so a caller passes the path already escaped, as in a%20b.
std::string Url(const std::string& path) { return "file://" + path; }

TEST_F(GetInfoTest, GetFinderInfoAsksTheFileManagerForTheItem)
{
    testfs::MakeDir(dir / "folder");
    testfs::WriteFile(dir / "a b", "x");
    EXPECT_EQ(GetInfoWND::FinderInfoEvent(fw::FolderItem::FromPath(dir / "folder")).StringParam("want"), "cfol");
    EXPECT_EQ(GetInfoWND::FinderInfoEvent(fw::FolderItem::FromPath(dir / "a b")).StringParam("want"), "file");

    auto w = Show(dir / "a b");
    w->ToolbarItem8()->Push();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().first, "ShowItemProperties");
    EXPECT_EQ(calls.back().second, std::vector<std::string>{Url(dir / "a%20b")});
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();

    // Without the service: the message, and no folder opened in its place.
    busWorks = false;
    // The fixture's bus function still records this request but now returns false, which the
    // window has to treat as a failed call. The empty opened list rules out a fallback through the
    // URL opener.
    w->ToolbarItem8()->Push();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Apple Event error"), std::string::npos);
    EXPECT_TRUE(opened.empty());
}

TEST_F(GetInfoTest, RevealAndEnclosingFolder)
{
    testfs::WriteFile(dir / ".secret", "x");
    auto w = Show(dir / ".secret");
    w->ToolbarItem1()->Push();
    ASSERT_FALSE(calls.empty()) << "Reveal reveals invisible items too";
    EXPECT_EQ(calls.back().first, "ShowItems");
    w->ToolbarItem2()->Push();
    EXPECT_EQ(calls.back().first, "ShowFolders");
    EXPECT_EQ(calls.back().second, std::vector<std::string>{Url(dir.path())});

    // The root directory is a volume, so the button must add no call; sizes are compared because
    // calls still holds the earlier requests.
    auto volume = Show("/");
    const size_t before = calls.size();
    volume->ToolbarItem2()->Push();
    EXPECT_EQ(calls.size(), before) << "a volume has no enclosing folder";
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
}

TEST_F(GetInfoTest, TheIconRevealsVisibleItemsAndDragsThem)
{
    testfs::WriteFile(dir / "seen", "x");
    testfs::WriteFile(dir / "listed", "x");
    // A name listed in the folder's .hidden file makes that item invisible although it has no
    // leading dot.
    testfs::WriteFile(dir / ".hidden", "listed\n");
    auto w = Show(dir / "seen");
    w->Show();
    // The middle of the icon, and a few pixels right of it for a drag.
    const int32_t x = w->ficon()->Left() + w->ficon()->Width() / 2, y = w->ficon()->Top() + w->ficon()->Height() / 2;
    fw::test::Click(*w, x, y);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().first, "ShowItems");

    std::vector<std::string> dragged;
    // Takes the place of the real drag loop, notes the dragged path and reports a copy. The former
    // runner is put back at the end, because this lambda refers to locals that die with the test.
    auto previous = fw::DragItem::SetDragRunnerForTesting([&](fw::DragItem& d) {
        dragged.push_back(d.FolderItem() ? d.FolderItem()->NativePath() : std::string());
        return fw::kDragActionCopy;
    });
    const size_t revealed = calls.size();
    fw::test::MouseDown(*w, x, y);
    fw::test::MouseDrag(*w, x + 5, y);
    fw::test::MouseUp(*w, x + 5, y);
    EXPECT_EQ(dragged, std::vector<std::string>{dir / "seen"});
    EXPECT_EQ(calls.size(), revealed) << "a drag is no click";

    auto hidden = Show(dir / "listed");
    hidden->Show();
    const int32_t beeps = fw::BeepCount();
    fw::test::Click(*hidden, x, y);
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    fw::test::MouseDown(*hidden, x, y);
    fw::test::MouseDrag(*hidden, x + 10, y);
    fw::test::MouseUp(*hidden, x + 10, y);
    EXPECT_EQ(dragged.size(), 1u) << "an invisible item is never dragged";
    fw::DragItem::SetDragRunnerForTesting(previous);
}

TEST_F(GetInfoTest, AliasOnDesktopNeverReplaces)
{
    // The item lies on the Desktop itself, so its own name is taken there.
    testfs::WriteFile(dir / "Desktop/X", "x");
    auto w = Show(dir / "Desktop/X");
    // The first push takes "X Alias", since X exists; the second finds that name used as well and
    // goes on to "X Alias 1".
    w->ToolbarItem4()->Push();
    w->ToolbarItem4()->Push();
    EXPECT_TRUE(testfs::Exists(dir / "Desktop/X Alias"));
    EXPECT_TRUE(testfs::Exists(dir / "Desktop/X Alias 1"));
    EXPECT_EQ(testfs::ReadFile(dir / "Desktop/X"), "x");
    EXPECT_TRUE(boxes.texts.empty()) << boxes.All();
    EXPECT_EQ(std::string(w->Title), "X");
}

TEST_F(GetInfoTest, MoveToTrashShowsTheTrashedItem)
{
    testfs::WriteFile(dir / "bin me", "x");
    auto w = Show(dir / "bin me");
    w->ToolbarItem6()->Push();
    EXPECT_FALSE(testfs::Exists(dir / "bin me"));
    const std::string trashed = dir / "data/Trash/files/bin me";
    ASSERT_TRUE(testfs::Exists(trashed));
    const std::string info = testfs::ReadFile(dir / "data/Trash/info/bin me.trashinfo");
    // rfind at position 0 tests the beginning only, so the deletion date that follows may be
    // anything.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + dir.path() + "/bin%20me\nDeletionDate=", 0), 0u) << info;
    EXPECT_EQ(std::string(w->Title), "bin me");
    EXPECT_EQ(w->fwhere()->Text(), dir / "data/Trash/files");
    EXPECT_EQ(w->CPop()->ListCount(), 6);
    // The window's stored alias has to follow the item, or its next action would look for the old
    // path.
    EXPECT_EQ(FileCommands::ResolveAlias(w->CurrFolder)->NativePath(), trashed);
}

// A volume's root (a file system of its own mounted in the temporary folder) stays where it
// is, and the user is told why.
TEST_F(GetInfoTest, AVolumeRootIsNeverTrashed)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    // Keeps the tmpfs mounted below from spreading out of the child's own mount namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return testfs::SkipInChild("mounts are shared");
    testfs::MakeDir(dir / "Disk");
    if (!testfs::MountTmpfs(dir / "Disk")) return testfs::SkipInChild("mounting is not permitted here");
    testfs::WriteFile(dir / "Disk/kept", "x");
    auto volume = Show(dir / "Disk");
    const int32_t beeps = fw::BeepCount();
    volume->ToolbarItem6()->Push();
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(testfs::ReadFile(dir / "Disk/kept"), "x");
    EXPECT_FALSE(testfs::Exists(dir / "data/Trash/files/Disk"));
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.All();
    EXPECT_EQ(boxes.texts[0].rfind("The volume 'Disk' cannot be moved to the Trash.", 0), 0u) << boxes.texts[0];
    ::umount2((dir / "Disk").c_str(), MNT_DETACH);
}

}   // namespace
