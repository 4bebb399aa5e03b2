#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/EventWait.h"
#include "support/StatWatch.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// A window, folders A to E and one whose name is not UTF-8, and a menu bar holding the Go
// menu's recent folders and the Favorites menu, which the window's menu-enabling pass fills.
class GoCommands : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        for (const char* name : {"A", "B", "C", "D", "E", "caf\xE9"}) testfs::MakeDir(temp / name);
        app->MenuBar = fw::New<fw::MenuBar>();
        go = Menu("Go", "subRecentFiles", "-");
        favourites = Menu("Favorites", "links", "");
    }

    // A menu holding an item list's first member.
    Ref<fw::MenuItem> Menu(const std::string& title, const std::string& list, const std::string& text)
    {
        auto menu = fw::New<fw::MenuItem>(title);
        app->MenuBar()->Append(menu);
        auto first = fw::New<fw::MenuItem>(text);
        first->Name = list;
        first->Index = 0;
        menu->Append(first);
        return menu;
    }

    void Visit(const std::string& path)
    {
        win->CanvFileList()->ListFolderContents(Item(path));
        TrovexWNDTestAccess::SetCurrFolder(*win, Item(path), true, true);
    }
    // Runs a menu command; answers the beeps it gave.
    int32_t Choose(const char* item, int32_t index = -1)
    {
        const int32_t beeps = fw::BeepCount();
        EXPECT_FALSE(win->RunMenuHandler(item, index)) << item;
        return fw::BeepCount() - beeps;
    }
    int32_t Position() const { return TrovexWNDTestAccess::Position(*win); }
    std::string PaneFolder() const
    {
        const Ref<FolderItem> shown = win->CanvFileList()->GetFileRef(0);
        return shown && shown->Parent() ? shown->Parent()->NativePath() : std::string("<empty>");
    }

    // Runs menu passes until the menu holds `members` of its list: a folder deleted is left
    // out once a worker has found it gone.
    static bool PassesUntil(const Ref<fw::MenuItem>& menu, int32_t members)
    {
        return testsupport::WaitUntil([&] {
            fw::RunMenuEnabling();
            return menu->Count() - 1 == members;
        });
    }

    Ref<fw::MenuItem> go;
    Ref<fw::MenuItem> favourites;
};

// Back, Forward and Enclosing Folder step through the history; Home shows the home folder (no
// Desktop here) as the newest entry; Refresh lists the current folder again.
TEST_F(GoCommands, HistoryCommandsTable)
{
    const int32_t base = Position();   // the start folder's entry
    for (const char* name : {"A", "B", "C"}) Visit(temp / name);
    testfs::WriteFile(temp / "A/inA", "x");
    testfs::WriteFile(temp / "B/inB", "x");
    const struct {
        const char* item;
        std::string shown;
        int32_t position;   // -1: the last entry
        int32_t beeps;
    } steps[] = {
        {"MGoBack", temp / "B", base + 2, 0},     {"MGoBack", temp / "A", base + 1, 0},
        {"MGoForward", temp / "B", base + 2, 0},  {"GoParentDirectory", temp.path(), base + 3, 0},
        {"MGoForward", temp.path(), base + 3, 1}, {"GoHome", HomePath(), -1, 0},
        {"MGoForward", HomePath(), -1, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item + (" to " + s.shown));
        EXPECT_EQ(Choose(s.item), s.beeps);
        EXPECT_EQ(Shown(*win), s.shown);
        EXPECT_EQ(Position(), s.position < 0 ? TrovexWNDTestAccess::Entries(*win) : s.position);
    }

    Visit(temp / "B");
    testfs::WriteFile(temp / "B/new", "x");
    ASSERT_EQ(win->CanvFileList()->ListCount(), 0) << "one row before";
    Choose("GoRefreshList");
    EXPECT_EQ(win->CanvFileList()->ListCount(), 1);
    EXPECT_EQ(Shown(*win), temp / "B");
}

// Each recent-folder member opens its own folder past members skipped for deleted folders, and
// moves the history position to that folder's entry; one deleted after the menu was made beeps
// and leaves everything where it was.
TEST_F(GoCommands, RecentFoldersTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> deletedBefore;   // before the menu is made
        std::vector<std::string> deletedAfter;    // after
        int32_t member;
        std::string shown;   // "" for: stays on E
        int32_t position;    // counted from A's entry as 1
        int32_t beeps;
    };
    const Case cases[] = {
        {"third newest", {}, {}, 3, "C", 3, 0},
        {"newest", {}, {}, 1, "E", 5, 0},
        {"past a deleted entry", {"C"}, {}, 3, "B", 2, 0},
        {"oldest past a deleted entry", {"C"}, {}, 4, "A", 1, 0},
        {"deleted after the menu", {}, {"B"}, 4, "", 5, 1},
        {"beyond the list", {}, {}, 12, "", 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win = fw::New<TrovexWND>(false);
        const int32_t base = Position();
        for (const char* name : {"A", "B", "C", "D", "E"}) Visit(temp / name);
        ASSERT_EQ(Position(), base + 5);
        for (const auto& name : c.deletedBefore) ASSERT_EQ(::rmdir((temp / name).c_str()), 0);
        const int64_t listed = std::min<int64_t>(10, TrovexWNDTestAccess::Entries(*win));
        ASSERT_TRUE(PassesUntil(go, static_cast<int32_t>(listed - static_cast<int64_t>(c.deletedBefore.size()))));
        for (const auto& name : c.deletedAfter) ASSERT_EQ(::rmdir((temp / name).c_str()), 0);

        EXPECT_EQ(Choose("subRecentFiles", c.member), c.beeps);
        const std::string shown = temp / (c.shown.empty() ? std::string("E") : c.shown);
        EXPECT_EQ(Shown(*win), shown);
        EXPECT_EQ(win->PathField()->Text(), shown);
        EXPECT_EQ(Position(), base + c.position);
        for (const auto& name : c.deletedBefore) testfs::MakeDir(temp / name);
        for (const auto& name : c.deletedAfter) testfs::MakeDir(temp / name);
    }
}

// A chosen recent folder is a history step: Back and Forward go on from its entry, and a folder
// whose name is not UTF-8 opens by its bytes.
TEST_F(GoCommands, RecentFolderIsAHistoryStep)
{
    const int32_t base = Position();
    for (const char* name : {"A", "B", "caf\xE9", "D", "E"}) Visit(temp / name);
    testfs::WriteFile(temp / "caf\xE9/in", "x");
    fw::RunMenuEnabling();
    EXPECT_EQ(Choose("subRecentFiles", 3), 0);
    EXPECT_EQ(Shown(*win), temp / "caf\xE9");
    EXPECT_EQ(PaneFolder(), temp / "caf\xE9");
    EXPECT_EQ(Position(), base + 3);
    Choose("MGoBack");
    EXPECT_EQ(Shown(*win), temp / "B");
    Choose("MGoForward");
    Choose("MGoForward");
    EXPECT_EQ(Shown(*win), temp / "D");
    EXPECT_EQ(TrovexWNDTestAccess::Entries(*win), base + 5) << "no entry was added";
}

// Applications and Documents are visits recorded in the history; a missing Documents folder
// changes nothing, silently. Computer lists the volumes in the tree and moves nothing else.
TEST_F(GoCommands, StandardPlaces)
{
    Visit(temp / "A");
    const int32_t visited = Position();
    const int32_t beeps = fw::BeepCount();
    Choose("GoDocuments");
    EXPECT_EQ(Shown(*win), temp / "A") << "no Documents folder yet";
    EXPECT_EQ(fw::BeepCount(), beeps);

    testfs::MakeDir(HomePath() + "/Papers");
    testfs::WriteFile(HomePath() + "/Papers/letter", "x");
    testfs::WriteFile(ConfigPath() + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    Choose("GoDocuments");
    EXPECT_EQ(Shown(*win), HomePath() + "/Papers");
    EXPECT_EQ(PaneFolder(), HomePath() + "/Papers");
    EXPECT_EQ(win->PathField()->Text(), HomePath() + "/Papers");
    EXPECT_EQ(Position(), visited + 1);
    Choose("MGoBack");
    EXPECT_EQ(Shown(*win), temp / "A");

    const Ref<FolderItem> applications = Item("/usr/share/applications");
    Choose("GoApplications");
    if (FileCommands::FileIsOK(applications)) {
        EXPECT_EQ(Shown(*win), "/usr/share/applications");
        EXPECT_EQ(Position(), visited + 1);
    } else {
        EXPECT_EQ(Shown(*win), temp / "A");
    }

    testfs::WriteFile(temp / "B/inB", "x");
    Visit(temp / "B");
    const std::string field = win->PathField()->Text();
    const int64_t entries = TrovexWNDTestAccess::Entries(*win);
    Choose("GoComputer");
    const Ref<cFolderLister> tree = win->List1();
    ASSERT_TRUE(TreeSettled(*tree));   // the roots are read on a worker
    EXPECT_EQ(tree->ListCount(), fw::VolumeCount()) << "the volumes and the Trash";
    EXPECT_EQ(tree->GetFileRef(0)->NativePath(), fw::Volume(0)->NativePath());
    EXPECT_EQ(tree->ListIndex(), 0);
    EXPECT_EQ(Shown(*win), temp / "B");
    EXPECT_EQ(PaneFolder(), temp / "B");
    EXPECT_EQ(win->PathField()->Text(), field);
    EXPECT_EQ(TrovexWNDTestAccess::Entries(*win), entries);
}

// Computer chosen while a path opening of the tree still waits (a folder the window went to, its
// levels looked at on a slow disk) ends the opening, even when the look comes in before the
// volumes: the tree shows the volumes, the first chosen. Left alone, the opening goes down to
// the folder and chooses it.
TEST_F(GoCommands, ComputerEndsATreeOpeningUnderWay)
{
    const Ref<cFolderLister> tree = win->List1();
    for (const bool computer : {false, true}) {
        SCOPED_TRACE(computer ? "Computer chosen as the look comes in" : "left to open");
        const std::string folder = HomePath() + (computer ? "/D" : "/E") + "/deep";
        testfs::MakeDir(fw::fsys::ParentPath(folder));
        testfs::MakeDir(folder);
        ASSERT_TRUE(TreeSettled(*tree));
        // The look at the path's levels starts at the folder and ends at the root; it waits at
        // the folder until let go.
        struct Look {
            testsupport::ReadGate gate;
            std::atomic<uint64_t> work{0};
            std::atomic<bool> ended{false};
        };
        const auto look = std::make_shared<Look>();
        fw::fsys::SetStatHook([look, folder, window = std::this_thread::get_id()](const std::string& path) {
            if (std::this_thread::get_id() == window) return;
            if (path == folder && look->work == 0) {
                look->work = fw::WorkerWorkNumber();
                look->gate.Wait();
            } else if (path == "/" && look->work == fw::WorkerWorkNumber()) {
                look->ended = true;
            }
        });
        tree->ExpandParents(Item(folder));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return look->gate.Holding(); }));
        look->gate.LetGo();
        if (computer) {
            // The look's answer goes to the window before the volumes' read has begun: the window's
            // thread runs nothing until the look has read the root and handed its answer on.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!look->ended && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            ASSERT_TRUE(look->ended) << "the look did not reach the root";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Choose("GoComputer");
        }
        EXPECT_TRUE(TreeSettled(*tree));
        fw::fsys::SetStatHook(nullptr);
        if (computer) {
            EXPECT_EQ(tree->ListCount(), fw::VolumeCount()) << "the volumes and the Trash";
            EXPECT_EQ(tree->ListIndex(), 0);
        } else {
            EXPECT_EQ(tree->ListIndex(), TreeRowOf(*tree, folder));
        }
    }
}

// Mark As Snap Back takes the path field's text, even unconfirmed: an existing absolute path
// becomes the snap-back folder, a missing one keeps the stored folder, a relative one names
// nothing and beeps. Each enables the button; Go to Snap Back returns to the stored folder
// even with the button disabled.
TEST_F(GoCommands, MarkAsSnapBackTable)
{
    const struct {
        std::string text;
        std::string stored;
        int32_t beeps;
    } cases[] = {
        {temp / "A", temp / "A", 0}, {temp / "missing", temp / "A", 0},       {"B", temp / "A", 1},
        {"", temp / "A", 1},         {temp / "caf\xE9", temp / "caf\xE9", 0}, {"./C", temp / "caf\xE9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text " + c.text);
        win->btnSnapBAck()->enable(false);
        win->PathField()->Text = c.text;
        EXPECT_EQ(Choose("GoMarkFolderAsSnapBack"), c.beeps);
        ASSERT_TRUE(win->PathField()->GetSnapBack());
        EXPECT_EQ(win->PathField()->GetSnapBack()->NativePath(), c.stored);
        EXPECT_TRUE(win->btnSnapBAck()->Enabled());
    }

    Visit(temp / "D");
    win->btnSnapBAck()->enable(false);
    Choose("GoGoToSnapBack");
    EXPECT_EQ(Shown(*win), temp / "caf\xE9");
}

// New Tab adds one, Close Tab removes the active one; Next and Previous wrap around.
TEST_F(GoCommands, TabsTable)
{
    const Ref<Tabs> tabs = win->TabBar();
    const int32_t start = tabs->TabCount();
    Choose("FileNewTab");
    Choose("FileNewTab");
    ASSERT_EQ(tabs->TabCount(), start + 2);
    const int32_t last = tabs->TabCount() - 1;
    tabs->SelectTab(last, true);
    ASSERT_EQ(tabs->ActiveTabIndex(), last);
    const struct {
        const char* item;
        int32_t active;
    } steps[] = {
        {"WindowNextTab", 0},
        {"WindowPreviousTab", last},
        {"WindowPreviousTab", last - 1},
        {"WindowNextTab", last},
    };
    for (const auto& s : steps) {
        Choose(s.item);
        EXPECT_EQ(tabs->ActiveTabIndex(), s.active) << s.item;
    }
    const Ref<TabData> closing = tabs->ActiveTab();
    Choose("FileCloseTab");
    EXPECT_EQ(tabs->TabCount(), start + 1);
    EXPECT_FALSE(tabs->Contains(closing));
}

// Each favourite acts on the shelf button of its own item, past a button skipped for a deleted
// item; a hidden shelf makes favourites do nothing.
TEST_F(GoCommands, FavouritesActOnTheirOwnButton)
{
    for (const char* name : {"A", "B", "C"}) win->ShelveItem(Item(temp / name), -1);
    win->RunMenuHandler("ShelfSizeMedium", -1);
    ASSERT_EQ(::rmdir((temp / "B").c_str()), 0);
    ASSERT_TRUE(PassesUntil(favourites, 1));

    // The shelf's button action opens its item.
    const auto acted = [&](int32_t, const std::string& path) { return Shown(*win) == path; };
    Visit(temp / "D");
    Choose("links", 1);
    EXPECT_TRUE(acted(3, temp / "C"));
    EXPECT_FALSE(acted(2, temp / "B"));
    Choose("links", 0);
    EXPECT_TRUE(acted(1, temp / "A"));

    Visit(temp / "D");
    win->RunMenuHandler("ShelfSizeHide", -1);
    Choose("links", 1);
    EXPECT_EQ(Shown(*win), temp / "D");
}

}   // namespace
