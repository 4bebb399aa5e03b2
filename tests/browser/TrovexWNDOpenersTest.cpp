// Every way a browser window reaches a tool window, driven as the user does it: through the
// menu dispatch, the toolbar, the contextual menus, the search field and the path field. With
// the opener installed it is called with the items, mode, page and window; without it the
// menu item is disabled and the command changes nothing.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "tools/search/SearchTask.h"
#include "PaneFixture.h"
#include "bars/HIToolbar.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "controls/NotifyingEditField.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace {

using testsupport::OpenerCall;

// A search that only runs.
class IdleSearch : public SearchTask {
public:
    void Run() override {}
    void Stop() override {}
};

enum class Way { Menu, Toolbar, FileMenu, EmptyAreaMenu, ShelfMenu, SearchField, PathField };

constexpr const char* kMenuItems[] = {
    "FileGetInfo",         "ToolsBatchInfoChanger", "ToolsSaveFileList", "ToolsPermanentlyDelete",
    "ViewShowFolderBanks", "ViewShowFilterColumn",  "FlavorsAddTheme"};

// What a command may change: the drawers, the folder and rows shown, the selection, the files.
struct State {
    bool filterShown, banksChecked;
    const FilterColumn* filterColumn;
    std::string shown;
    std::vector<std::string> rows;
    int32_t selected;
    bool alphaThere, gammaThere;
    friend bool operator==(const State&, const State&) = default;
};

class OpenersTest : public PaneTestBase<TrovexWND> {
protected:
    void SetUp() override
    {
        PaneTestBase::SetUp();
        auto bar = fw::New<fw::MenuBar>();
        auto menu = fw::New<fw::MenuItem>("Commands");
        menu->Name = "CommandsMenu";
        bar->Append(menu);
        for (const char* name : kMenuItems) {
            auto item = fw::New<fw::MenuItem>(name);
            item->Name = name;
            item->AutoEnable = true;
            menu->Append(item);
        }
        app->MenuBar = bar;
        host.search = fw::New<IdleSearch>();
    }
    // A new window in front on the fixture, with the folder beta on its shelf.
    void NewWindow()
    {
        if (w) w->Close();
        w = fw::New<TrovexWND>(false);
        Show(FixturePath());
        Pane()->SetView(0);
        w->Show();
        w->RunMenuHandler("ShelfSizeMedium", -1);
        w->ShelveItem(fw::FolderItem::FromPath(FixturePath() + "/beta"), -1);
    }
    void TearDown() override
    {
        fw::SetPopUpAnswerForTesting(nullptr);
        PaneTestBase::TearDown();
    }

    // The drawers' shown state as the View menu checks it.
    State Now() const
    {
        fw::RunMenuEnabling();
        return {w->FilterWindowVisible,
                fw::FindMenuItem("ViewShowFolderBanks")->Checked(),
                w->pFilterFolder.get(),
                Shown(),
                Rows(),
                Pane()->SelCount(),
                testfs::Exists(FixturePath() + "/alpha.txt"),
                testfs::Exists(FixturePath() + "/gamma.txt")};
    }
    void SelectAll(const std::vector<std::string>& names)
    {
        Pane()->RemoveAllSelections();
        for (const auto& n : names) Pane()->Selected(IndexOf(n), true);
        // The commands take the selection of the view with the focus.
        Pane()->HasFocus = true;
        w->List1()->HasFocus = false;
    }
    // The pop-up menus choose the Get Info entry when it is enabled, and note whether it was.
    void AnswerGetInfo()
    {
        infoOffered = infoEnabled = false;
        fw::SetPopUpAnswerForTesting([this](fw::MenuItem& menu) -> fw::Ref<fw::MenuItem> {
            for (int32_t i = 0; i < menu.Count(); ++i) {
                const fw::Ref<fw::MenuItem> item = menu.Item(i);
                if (item->Text() != Localization::kFileGetInfo()) continue;
                infoOffered = true;
                infoEnabled = item->Enabled();
                return infoEnabled ? item : nullptr;
            }
            return nullptr;
        });
    }
    // Asks in the given way; `name` is the menu item or the toolbar item.
    void Ask(Way way, const std::string& name, bool dispatchDisabled)
    {
        switch (way) {
        case Way::Menu: {
            fw::RunMenuEnabling();
            const fw::Ref<fw::MenuItem> item = fw::FindMenuItem(name);
            ASSERT_TRUE(item);
            menuEnabled = item->Enabled();
            // A disabled item can still arrive, by a shortcut pressed before the menu was updated.
            if (menuEnabled || dispatchDisabled) fw::DispatchMenuCommand(item);
            break;
        }
        case Way::Toolbar:
            w->HIToolbar1()->ClickItem(Preferences::ApplicationIdentifier() + "." + name);
            break;
        case Way::FileMenu:
            AnswerGetInfo();
            Press(OffName("gamma.txt"), Qt::RightButton);
            break;
        case Way::EmptyAreaMenu:
            AnswerGetInfo();
            Press(EmptySpace(), Qt::RightButton);
            break;
        case Way::ShelfMenu:
            AnswerGetInfo();
            w->FileLink(1)->DoMouseDown(3, 3, true);
            w->FileLink(1)->DoMouseUp(3, 3);
            break;
        case Way::SearchField:
            w->EdiRoundField()->SetFocus();
            w->EdiRoundField()->Text = "alpha";
            fw::test::KeyPress(*w, "\r");
            break;
        case Way::PathField:
            w->PathField()->SetFocus();
            w->PathField()->Text = "Trovex";
            fw::test::KeyPress(*w, "\r");
            break;
        }
    }

    testsupport::RecordingOpeners<BrowserHostImpl> host;
    bool menuEnabled = false;
    bool infoOffered = false, infoEnabled = false;
};

struct Route {
    const char* what;
    Way way;
    const char* name;                    // the menu item or toolbar item
    std::vector<std::string> selected;   // in the pane beforehand
    const char* opener;                  // the one taken out for the second half
    std::vector<OpenerCall> calls;       // the window is filled in for the openers that take it
    bool disabledWithout = true;         // the way's item is disabled without the opener
    bool beepsWithout = true;
};

TEST_F(OpenersTest, EachWayCallsItsOpenerOrIsDisabledWithoutIt)
{
    const int32_t perItem = static_cast<int32_t>(BrowserHost::GetInfoMode::NewWindowPerItem);
    const int32_t shared = static_cast<int32_t>(BrowserHost::GetInfoMode::SharedWindow);
    const std::vector<std::string> both = {"alpha.txt", "gamma.txt"};
    const Route routes[] = {
        {"Get Info", Way::Menu, "FileGetInfo", both, "getInfo", {{"getInfo", {"gamma.txt", "alpha.txt"}, perItem}}},
        {"the batch changer", Way::Menu, "ToolsBatchInfoChanger", {}, "batchInfoChanger", {{"batchInfoChanger", {}}}},
        {"the save list", Way::Menu, "ToolsSaveFileList", {}, "saveFileList", {{"saveFileList", {}}}},
        // Deleting one item needs no delete window, so the item stays.
        {"the delete window",
         Way::Menu,
         "ToolsPermanentlyDelete",
         both,
         "deleteWindow",
         {{"deleteWindow", {"gamma.txt", "alpha.txt"}}},
         false},
        {"the stacks drawer", Way::Menu, "ViewShowFolderBanks", {}, "stacksDrawer", {{"stacksDrawer", {}, 1}}},
        {"the filter drawer", Way::Menu, "ViewShowFilterColumn", {}, "filterDrawer", {{"filterDrawer", {}, 1}}},
        {"a new theme",
         Way::Menu,
         "FlavorsAddTheme",
         {},
         "preferences",
         {{"preferences", {}, BrowserHost::kAppearancePage}}},
        {"Get Info from the toolbar",
         Way::Toolbar,
         "mainbar.info",
         {"alpha.txt"},
         "getInfo",
         {{"getInfo", {"alpha.txt"}, perItem}},
         false},
        {"preferences from the toolbar",
         Way::Toolbar,
         "mainbar.prefs",
         {},
         "preferences",
         {{"preferences", {}, BrowserHost::kKeepPage}},
         false},
        {"the filter drawer from the toolbar",
         Way::Toolbar,
         "mainbar.filterwindow",
         {},
         "filterDrawer",
         {{"filterDrawer", {}, 1}},
         false},
        {"Get Info from a row's menu",
         Way::FileMenu,
         "",
         both,
         "getInfo",
         {{"getInfo", {"gamma.txt"}, perItem}, {"getInfo", {"alpha.txt"}, perItem}},
         true,
         false},
        {"Get Info from the empty area's menu",
         Way::EmptyAreaMenu,
         "",
         {},
         "getInfo",
         {{"getInfo", {"fixture"}, shared}},
         true,
         false},
        {"Get Info from a shelf button's menu",
         Way::ShelfMenu,
         "",
         {},
         "getInfo",
         {{"getInfo", {"beta"}, shared}},
         true,
         false},
        {"a search", Way::SearchField, "", {}, "searchTask", {{"searchTask", {}}, {"filterDrawer", {}, 1}}, false},
        {"the search's drawer",
         Way::SearchField,
         "",
         {},
         "filterDrawer",
         {{"searchTask", {}}, {"filterDrawer", {}, 1}},
         false},
        // The puzzle stays a secret: without it the word does nothing at all.
        {"the puzzle", Way::PathField, "", {}, "puzzle", {{"puzzle", {}}}, false, false},
    };
    const std::set<std::string> windowed = {"deleteWindow", "saveFileList", "stacksDrawer", "filterDrawer"};

    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        for (const bool installed : {true, false}) {
            SCOPED_TRACE(installed ? "installed" : "missing");
            NewWindow();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf("gamma.txt") >= 0; }));
            host.InstallAll();
            if (!installed) host.Remove(r.opener);
            SelectAll(r.selected);
            host.calls.clear();
            const State before = Now();
            const int32_t beeps = fw::BeepCount();

            Ask(r.way, r.name, !installed);

            if (installed) {
                std::vector<OpenerCall> expected = r.calls;
                for (OpenerCall& c : expected)
                    if (windowed.count(c.opener)) c.window = w.get();
                EXPECT_EQ(host.calls, expected);
                EXPECT_EQ(fw::BeepCount(), beeps);
                if (r.way == Way::Menu) {
                    EXPECT_TRUE(menuEnabled);
                }
                if (r.way == Way::FileMenu || r.way == Way::EmptyAreaMenu || r.way == Way::ShelfMenu) {
                    EXPECT_TRUE(infoOffered && infoEnabled);
                }
                continue;
            }
            // A search still asks for its task before it finds no drawer for the hits.
            std::vector<OpenerCall> asked;
            for (const OpenerCall& c : host.calls)
                if (c.opener != "searchTask") asked.push_back(c);
            EXPECT_EQ(asked, std::vector<OpenerCall>{});
            EXPECT_EQ(Now(), before);
            EXPECT_EQ(fw::BeepCount() - beeps, r.beepsWithout ? 1 : 0);
            if (r.way == Way::Menu) {
                EXPECT_EQ(menuEnabled, !r.disabledWithout);
            }
            if (r.way == Way::FileMenu || r.way == Way::EmptyAreaMenu || r.way == Way::ShelfMenu) {
                EXPECT_TRUE(infoOffered && !infoEnabled);
            }
        }
    }
}

// Opening the filter column from the View menu and then selecting puts the selected folder
// in it and empties it for a file; closing it closes the drawer that was made.
TEST_F(OpenersTest, TheFilterColumnFollowsTheSelectionAndClosesItsOwnDrawer)
{
    NewWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf("gamma.txt") >= 0; }));
    host.calls.clear();
    ASSERT_TRUE(w->RunMenuHandler("ViewShowFilterColumn", -1) == false);
    ASSERT_TRUE(w->FilterWindowVisible);
    Press(OffName("beta"));
    Press(OffName("alpha.txt"));
    w->RunMenuHandler("ViewShowFilterColumn", -1);
    EXPECT_FALSE(w->FilterWindowVisible);
    EXPECT_EQ(host.calls, (std::vector<OpenerCall>{{"filterDrawer", {}, 1, w.get()},
                                                   {"filterFiles", {"beta"}, 0, w.get()},
                                                   {"clear", {}, 0, w.get()},
                                                   {"close", {}, 0, w.get()}}));
}

}   // namespace
