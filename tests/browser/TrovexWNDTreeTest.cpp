#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bars/PathField.h"
#include "BrowserWorld.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/pluginkit/UnMountVolumeMBS.h"
#include "prefs/mPreferences.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/NoticesHeld.h"
#include "support/TestHarness.h"
#include "ViewRows.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// A window whose tree shows one folder row, "a", over real folders:
//   a/b/c, a/d, a/up -> a (a link to an ancestor), a/locked/inner.
class TrovexWNDTreeTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
        disk.Dir("a");
        disk.Dir("a/b");
        disk.Dir("a/b/c");
        disk.Dir("a/d");
        disk.Dir("a/locked");
        disk.Dir("a/locked/inner");
        disk.Link(disk / "a", "a/up");
        w = NewWindow();
        tree = w->List1();
        tree->DeleteAllFiles();
        tree->AddFile(fw::New<FastFolderItem>(disk.Item("a")), 1);
        w->SetCurrFolder(FolderItem::FromPath(FixturePath()));
        dialogs = fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            messages.push_back(r.text);
            return fw::DialogAnswer{};
        });
    }
    void TearDown() override
    {
        fw::SetDialogAnswererForTesting(dialogs);
        mPreferences::SelectExpanded = false;
        mPreferences::SingleClickBrowsing = false;
        tree = nullptr;
        w = nullptr;
        BrowserWorld::TearDown();
    }

    // The rows as "name" indented by one "." per level below the first.
    std::string Rows() const { return TreeRows(*tree); }
    int32_t Row(const std::string& rel) const { return tree->FindFileInList(0, disk.Item(rel)); }
    // Starts afresh from "a .b ..c .d .locked", nothing remembered.
    void OpenAAndB()
    {
        Expand("a", false);
        tree->SetSubDirs(0, "");
        Expand("a", true);
        Expand("a/b", true);
    }
    // Opens or closes the row, and waits for its rows.
    void Expand(const std::string& rel, bool open)
    {
        tree->Expanded(Row(rel), open);
        EXPECT_TRUE(TreeSettled(*tree));
    }
    std::string Current() const { return CurrentFolderPath(*w); }

    testfs::TempDir disk;
    Ref<TrovexWND> w;
    Ref<cFolderLister> tree;
    fw::DialogAnswerer dialogs;
    std::vector<std::string> messages;
};

TEST_F(TrovexWNDTreeTest, AClickListsAtOnce)
{
    Expand("a", true);
    tree->ListIndex(Row("a/d"));
    EXPECT_TRUE(tree->FileClicked(disk.Item("a/d")));
    EXPECT_EQ(Current(), disk / "a/d");
    EXPECT_EQ(w->PathField()->Text(), disk / "a/d");
    EXPECT_EQ(w->Timer1()->Mode(), fw::Timer::ModeOff);
    // The pane shows the clicked folder's contents now: its one sub-folder.
    w->CanvFileList()->ListFolderContents(disk.Item("a"));
    EXPECT_TRUE(tree->FileClicked(disk.Item("a/b")));
    ASSERT_EQ(w->CanvFileList()->ListCount(), 0);
    EXPECT_EQ(w->CanvFileList()->GetFileRef(0)->Name(), "c");
}

// Arrow keys make each passed folder current at once, but only the folder current when the
// timer fires is listed, and only then do the path field and history follow.
TEST_F(TrovexWNDTreeTest, KeyboardChoiceListsOnlyTheLastFolderAfterTheDelay)
{
    Expand("a", true);
    const std::string before = w->PathField()->Text();
    for (const char* rel : {"a/b", "a/d", "a/b"}) {
        tree->KeyPressed = true;
        tree->Change(disk.Item(rel));
        EXPECT_FALSE(tree->KeyPressed);
        // The folder is looked at on a worker first.
        ASSERT_TRUE(TreeSettled(*tree));
        EXPECT_EQ(Current(), disk / rel);
        EXPECT_EQ(w->Timer1()->Period(), 300);
        EXPECT_EQ(w->Timer1()->Mode(), fw::Timer::ModeSingle);
        EXPECT_FALSE(tree->KeyPressed);
        // The test fires the timer itself: on a loaded machine the next choice's look may take
        // longer than the delay.
        w->Timer1()->Mode = fw::Timer::ModeOff;
    }
    EXPECT_EQ(w->PathField()->Text(), before);
    w->Timer1()->Action();
    EXPECT_EQ(w->PathField()->Text(), disk / "a/b");
    ASSERT_EQ(w->CanvFileList()->ListCount(), 0);
    EXPECT_EQ(w->CanvFileList()->GetFileRef(0)->Name(), "c");
}

// While the arrow keys go on, the pane waits: each folder chosen by a key starts the delay
// again, so the folder current when the keys stop is the one listed. Read on the Ticks clock,
// which the test sets.
TEST_F(TrovexWNDTreeTest, EachArrowKeyStartsTheDelayAgain)
{
    struct TicksAt {
        int32_t now = 1000;
        TicksAt()
        {
            fw::SetTicksForTesting([this] { return now; });
        }
        ~TicksAt() { fw::SetTicksForTesting(nullptr); }
    } ticks;
    Expand("a", true);
    w->Show();
    tree->SetFocus();
    tree->ListIndex(Row("a"));
    for (const char* rel : {"a/b", "a/d", "a/locked"}) {
        ticks.now += 10;
        fw::test::KeyPress(*w, Qt::Key_Down);
        ASSERT_TRUE(TreeSettled(*tree));
        EXPECT_EQ(Current(), disk / rel);
        // The clock stands still between keys: only a start at this key reads its time.
        EXPECT_EQ(w->Timer1()->StartedAt(), ticks.now) << rel;
    }
    w->Timer1()->Mode = fw::Timer::ModeOff;
}

TEST_F(TrovexWNDTreeTest, ChangeWithoutAKeyIsListedOnTheNextTurn)
{
    Expand("a", true);
    tree->Change(disk.Item("a/d"));
    ASSERT_TRUE(TreeSettled(*tree));
    EXPECT_EQ(Current(), disk / "a/d");
    EXPECT_EQ(w->Timer1()->Period(), 1);
    // The current folder again starts nothing.
    w->Timer1()->Mode = fw::Timer::ModeOff;
    tree->Change(disk.Item("a/d"));
    ASSERT_TRUE(TreeSettled(*tree));
    EXPECT_EQ(w->Timer1()->Mode(), fw::Timer::ModeOff);
}

// A folder that vanished before the timer fired is not listed and leaves the window as it was.
TEST_F(TrovexWNDTreeTest, TheTimerListsNothingWhenTheFolderVanished)
{
    Expand("a", true);
    // The choice sets the timer once the folder was looked at; here it fires only when the
    // test fires it.
    const auto listChoice = w->Timer1()->Action;
    w->Timer1()->Action = [] {};
    tree->Change(disk.Item("a/d"));
    ASSERT_TRUE(TreeSettled(*tree));
    EXPECT_EQ(Current(), disk / "a/d");
    const std::string shown = w->PathField()->Text();
    ASSERT_EQ(::rmdir((disk / "a/d").c_str()), 0);
    w->Timer1()->Action = listChoice;
    w->Timer1()->Action();
    EXPECT_EQ(w->PathField()->Text(), shown);
}

TEST_F(TrovexWNDTreeTest, ReexpansionOpensTheRememberedSubfoldersAgain)
{
    Expand("a", true);
    EXPECT_EQ(Rows(), "a .b .d .locked");
    Expand("a/b", true);
    Expand("a/locked", true);
    const std::string open = "a .b ..c .d .locked ..inner";
    EXPECT_EQ(Rows(), open);
    Expand("a", false);
    EXPECT_EQ(Rows(), "a");
    Expand("a", true);
    EXPECT_EQ(Rows(), open);
    EXPECT_EQ(tree->GetSubDirs(0), "");
    // Deeper levels come back too.
    Expand("a/b/c", true);
    Expand("a", false);
    Expand("a", true);
    EXPECT_TRUE(tree->Expanded(Row("a/b/c")));
}

// A remembered inode names a folder only together with the expanded folder's volume: a row
// below it with the same number on another volume stays closed.
TEST_F(TrovexWNDTreeTest, ReexpansionMatchesVolumeAndInodeTogether)
{
    const Ref<FolderItem> other = FolderItem::FromPath("/proc");
    if (other->DeviceNumber() == disk.Item("a")->DeviceNumber()) GTEST_SKIP() << "/proc shares the volume";
    const std::string d = std::to_string(disk.Item("a/d")->InodeNumber());
    const std::string proc = std::to_string(other->InodeNumber());
    struct Case {
        const char* name;
        std::string subDirs;
        bool dOpen;
    };
    const Case cases[] = {
        {"inode on the folder's volume", d + ",", true},
        {"same inode on another volume", proc + ",", false},
        {"both", proc + "," + d + ",", true},
        {"unknown inode", "1,", false},
        {"a field without its comma", d, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expand("a", false);
        tree->InsertFile(other, 1, 2);
        tree->SetSubDirs(0, c.subDirs);
        Expand("a", true);
        EXPECT_EQ(tree->Expanded(Row("a/d")), c.dOpen);
        EXPECT_FALSE(tree->Expanded(tree->FindFileInList(0, other)));
        EXPECT_EQ(tree->GetSubDirs(0), "");
    }
}

// Single-click browsing opens the clicked row and closes the previously selected row of the
// same level; Shift keeps every row as it is.
TEST_F(TrovexWNDTreeTest, SingleClickBrowsingOpensTheClickedRow)
{
    struct Case {
        const char* name;
        const char* previous;
        const char* clicked;
        bool shift;
        const char* rows;
        bool clickedOpen;
    };
    const Case cases[] = {
        {"a sibling", "a/b", "a/d", false, "a .b .d .locked", true},
        {"another level", "a", "a/b/c", false, "a .b ..c .d .locked", true},
        {"with Shift", "a/b", "a/d", true, "a .b ..c .d .locked", false},
    };
    mPreferences::SingleClickBrowsing = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAAndB();
        fw::SetModifiersForTesting(c.shift ? std::optional(Qt::ShiftModifier) : std::nullopt);
        tree->LastSelectedIndex = Row(c.previous);
        tree->ListIndex(Row(c.clicked));
        EXPECT_TRUE(tree->FileClicked(disk.Item(c.clicked)));
        fw::SetModifiersForTesting(std::nullopt);
        ASSERT_TRUE(TreeSettled(*tree));
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(tree->Expanded(Row(c.clicked)), c.clickedOpen);
        EXPECT_EQ(Current(), disk / c.clicked);
        EXPECT_FALSE(tree->NoUpdate);
    }
}

// With "select expanded" an opened row becomes the selected, current folder, listed through
// the timer.
TEST_F(TrovexWNDTreeTest, SelectExpandedChoosesTheOpenedRow)
{
    mPreferences::SelectExpanded = true;
    Expand("a", true);
    EXPECT_EQ(tree->ListIndex(), 0);
    EXPECT_EQ(Current(), disk / "a");
    EXPECT_EQ(w->Timer1()->Period(), 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w->Timer1()->Mode() == fw::Timer::ModeOff; }));
    EXPECT_EQ(w->PathField()->Text(), disk / "a");
}

// Connection lines: a last child's vertical line stops at the row's middle, the others run
// through; outer levels always run through.
TEST_F(TrovexWNDTreeTest, ConnectionLinesEndAtTheLastChild)
{
    MGlobals::pShowFileConnections = true;
    Expand("a", true);
    Expand("a/b", true);   // a .b ..c .d .locked
    struct Case {
        const char* rel;
        int32_t x;
        bool reachesBottom;
    };
    const Case cases[] = {
        {"a/b/c", 3 * 15 - 22, false},   // the only child of b
        {"a/b/c", 2 * 15 - 22, true},    // b's own level goes on to d
        {"a/d", 2 * 15 - 22, true},
        {"a/locked", 2 * 15 - 22, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rel) + " x " + std::to_string(c.x));
        auto item = tree->Item(Row(c.rel));
        const int32_t h = item->Height;
        ASSERT_GT(h, 4);
        auto pic = fw::New<fw::Picture>(200, h);
        const fw::Color blank = pic->RGBSurface().Pixel(c.x, 1);
        tree->RowBackGroundPaint(pic->Graphics(), item, 0, 0);
        EXPECT_NE(pic->RGBSurface().Pixel(c.x, 1), blank);
        EXPECT_EQ(pic->RGBSurface().Pixel(c.x, h - 1) != blank, c.reachesBottom);
    }
    MGlobals::pShowFileConnections = false;
}

TEST_F(TrovexWNDTreeTest, DoubleClickTogglesTheSelectedRow)
{
    tree->ListIndex(0);
    tree->FileDoubleClicked(nullptr);
    ASSERT_TRUE(TreeSettled(*tree));
    EXPECT_EQ(Rows(), "a .b .d .locked");
    tree->ListIndex(0);
    tree->FileDoubleClicked(disk.Item("a/b"));
    EXPECT_EQ(Rows(), "a");
}

// A link to an ancestor shows its target's sub-folders one level deeper per expansion; links
// are never rows of their own, so expanding a folder that holds one ends.
TEST_F(TrovexWNDTreeTest, ALinkToAnAncestorOpensOneLevelPerExpansion)
{
    tree->InsertFile(disk.Item("a/up"), 1, 2);
    EXPECT_EQ(Rows(), "a .up");
    Expand("a/up", true);
    EXPECT_EQ(Rows(), "a .up ..b ..d ..locked");
}

TEST_F(TrovexWNDTreeTest, AnUnreadableFolderExpandsToNothing)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ::chmod(disk.path().c_str(), 0755);
    ::chmod((disk / "a/locked").c_str(), 0);
    Expand("a", true);
    const bool asNobody = ::seteuid(65534) == 0;
    if (asNobody) {
        Expand("a/locked", true);
        ASSERT_EQ(::seteuid(0), 0);
    }
    ASSERT_TRUE(asNobody);
    ::chmod((disk / "a/locked").c_str(), 0755);
    EXPECT_EQ(Rows(), "a .b .d .locked");
    EXPECT_EQ(messages.size(), 1u);
}

// A folder dropped onto an open row gets its row among the row's children in name order; a
// closed row, a file, a drop beside the rows and the pane's own folder leave the tree alone.
TEST_F(TrovexWNDTreeTest, ADroppedFolderJoinsAnOpenRowInNameOrder)
{
    struct Case {
        const char* name;
        const char* created;   // a folder, or a file when it ends in ".txt"
        const char* target;    // "" for a drop beside the rows
        bool paneShowsTarget;
        const char* rows;
    };
    const std::string open = "a .b ..c .d .locked";
    const Case cases[] = {
        {"between two children, past an open one", "a/bz", "a", false, "a .b ..c .bz .d .locked"},
        {"after every child, to the tree's end", "a/zz", "a", false, "a .b ..c .d .locked .zz"},
        {"case is not order", "a/C", "a", false, "a .b ..c .C .d .locked"},
        {"onto an open row deeper down", "a/b/a0", "a/b", false, "a .b ..a0 ..c .d .locked"},
        {"a closed row", "a/d/new", "a/d", false, open.c_str()},
        {"a file", "a/file.txt", "a", false, open.c_str()},
        {"beside the rows", "a/bz", "", false, open.c_str()},
        {"the pane's folder", "a/bz", "a", true, open.c_str()},
    };
    // The rows change only by the drop: the open row's own change notice would bring the made
    // folder in anyway, as the tree follows the disk.
    testsupport::NoticesHeld notices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenAAndB();
        ASSERT_EQ(Rows(), open);
        // Collapsing chose "a"; its deferred listing must not replace the pane's folder below.
        w->Timer1()->Mode = fw::Timer::ModeOff;
        const std::string created = c.created;
        const bool file = created.ends_with(".txt");
        if (file) disk.File(created, "x");
        else disk.Dir(created);
        const std::string target = *c.target ? c.target : "a";
        w->CanvFileList()->ListFolderContents(c.paneShowsTarget ? disk.Item(target) : disk.Item("a/locked"));
        tree->DropFile(disk.Item(created), *c.target ? Row(c.target) : -1, disk.Item(target), 0);
        EXPECT_EQ(Rows(), c.rows);
        ASSERT_EQ(file ? ::unlink((disk / created).c_str()) : ::rmdir((disk / created).c_str()), 0);
    }
}

TEST_F(TrovexWNDTreeTest, TheEndOfADropFocusesTheTree)
{
    w->CanvFileList()->SetFocus();
    tree->FileDroppingDone();
    EXPECT_EQ(w->Focus(), Ref<fw::RectControl>(tree));
}

// Ejecting through a disk service fake: success removes the volume's row; a busy volume shows
// the message and keeps its row, collapsed.
class TrovexWNDEjectTest : public TrovexWNDTreeTest {
protected:
    void SetUp() override
    {
        TrovexWNDTreeTest::SetUp();
        MGlobals::pEjectVolume = fw::New<fw::Picture>(12, 12);
        // The badge shows from the third row on: two rows above the volume row.
        tree->AddFile(fw::New<FastFolderItem>(disk.Item("a/b")), 1);
        tree->AddFile(fw::New<FastFolderItem>(FolderItem::FromPath("/")), 1);
        tree->ListIndex(-1);
        old = pluginkit::SetUDisksBus({
            [] {
                pluginkit::UDisksFilesystem root;
                root.objectPath = "/fs/root";
                root.mountPoints = {"/"};
                return std::optional<std::vector<pluginkit::UDisksFilesystem>>(std::vector{root});
            },
            [this](const std::string&, bool force) {
                forced = force;
                return answer;
            },
        });
    }
    void TearDown() override
    {
        pluginkit::SetUDisksBus(old);
        MGlobals::pEjectVolume = nullptr;
        TrovexWNDTreeTest::TearDown();
    }
    bool ClickBadge(int32_t row)
    {
        auto item = tree->Item(row);
        return tree->MouseDown(row, item, item->x + item->Width - 5 - 6,
                               item->y + item->Height / 2 - tree->ScrollPositionY);
    }

    pluginkit::UDisksBus old;
    std::string answer;
    bool forced = true;
};

TEST_F(TrovexWNDEjectTest, EjectRemovesTheRowOrReportsABusyVolume)
{
    struct Case {
        const char* name;
        std::string answer;
        int32_t rowsLeft;
        size_t messagesShown;
    };
    const Case cases[] = {
        {"unmounted", "", 2, 0},
        {"busy", "org.freedesktop.UDisks2.Error.DeviceBusy", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (tree->ListCount() < 2) tree->AddFile(fw::New<FastFolderItem>(FolderItem::FromPath("/")), 1);
        messages.clear();
        answer = c.answer;
        EXPECT_TRUE(ClickBadge(2));
        EXPECT_FALSE(forced);
        EXPECT_EQ(tree->ListCount() + 1, c.rowsLeft);
        ASSERT_EQ(messages.size(), c.messagesShown);
        if (c.messagesShown) {
            EXPECT_EQ(messages[0], Localization::kCantUnmountVolumes());
            EXPECT_FALSE(tree->Expanded(2));
        }
        EXPECT_FALSE(tree->NoUpdate);
    }
}

// Beside the badge, and on the first two rows, a click is an ordinary one.
TEST_F(TrovexWNDEjectTest, ClicksBesideTheBadgeOrAboveTheVolumesEjectNothing)
{
    answer = "";
    auto volume = tree->Item(2);
    EXPECT_FALSE(tree->MouseDown(2, volume, volume->x + 2, volume->y + 2));
    auto first = tree->Item(0);
    EXPECT_FALSE(tree->MouseDown(0, first, first->x + first->Width - 11, first->y + first->Height / 2));
    EXPECT_EQ(tree->ListCount(), 2);
    EXPECT_TRUE(forced);
}

}   // namespace
