#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "Access.h"
#include "BrowserMenuBar.h"
#include "BrowserWorld.h"
#include "bars/HIToolbar.h"
#include "bars/HIToolbarItem.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "controls/NotifyingEditField.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/MenuAccessors.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/QuickLookPreview.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

namespace {

using fw::FolderItem;
using fw::MenuItem;
using fw::Ref;
using Access = TrovexWNDTestAccess;
using MenusAccess = TrovexWNDMenusTestAccess;

// Every item of the bar but the titles and the lists' made members, by name.
void Collect(const MenuItem& menu, std::vector<Ref<MenuItem>>& out)
{
    for (int32_t i = 0; i < menu.Count(); ++i) {
        Ref<MenuItem> item = menu.Item(i);
        if (item->Index() <= 0) out.push_back(item);
        Collect(*item, out);
    }
}

class MenusTest : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        savedQL_ = MGlobals::QL;
        Fresh("dir");
    }
    void TearDown() override
    {
        MGlobals::QL = savedQL_;
        MGlobals::ToPaste.Clear();
        MGlobals::ShowInvisibles = false;
        pane = nullptr;
        tree = nullptr;
        OneWindowTest::TearDown();
    }

    // A new window and menu bar on a new folder `name` (a.txt, b.txt, c.txt, sub/deeper), with
    // the globals as the baseline has them.
    void Fresh(const std::string& name)
    {
        if (win) win->Close();
        MGlobals::QL = fw::New<QuickLookPreview>();
        MGlobals::ToPaste.Clear();
        MGlobals::ShowInvisibles = false;
        CarbonModule::SetAquaVar();
        app->MenuBar = BrowserMenuBar();
        win = fw::New<TrovexWND>(false);
        EXPECT_TRUE(TreeSettled(*win));
        dir = temp / name;
        testfs::MakeDir(dir);
        for (const char* file : {"a.txt", "b.txt", "c.txt"}) testfs::WriteFile(dir + "/" + file, file);
        testfs::MakeDir(dir + "/sub");
        testfs::MakeDir(dir + "/sub/deeper");
        pane = win->CanvFileList();
        tree = win->List1();
        Visit(dir);
    }

    // Makes the folder current as a navigation does (recorded in the history) and lists it.
    void Visit(const std::string& folder)
    {
        Access::SetCurrFolder(*win, Item(folder), true, true);
        pane->ListFolderContents(Item(folder));
        if (folder == dir) {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->FindFileInList(0, Item(dir + "/c.txt")) >= 0; }));
        }
        pane->RemoveAllSelections();
    }
    void SelectInPane(const std::vector<std::string>& names)
    {
        for (const auto& n : names) {
            const int32_t row = pane->FindFileInList(0, Item(dir + "/" + n));
            ASSERT_GE(row, 0) << n;
            pane->Selected(row, true);
        }
    }
    // The state of every item after a pass: "+" enabled, "v" checked.
    std::map<std::string, std::string> Pass()
    {
        fw::RunMenuEnabling();
        std::vector<Ref<MenuItem>> items;
        Collect(*app->MenuBar.Stored(), items);
        std::map<std::string, std::string> state;
        for (const auto& item : items)
            state[item->Name()] = std::string(item->Enabled() ? "+" : "") + (item->Checked() ? "v" : "");
        return state;
    }
    // Tabs on dir and dir/sub; a new tab lists its folder again, which may move the tree's
    // selection, so that is cleared.
    void OpenTabs(int count, bool barShown)
    {
        for (int i = 0; i < count; ++i) win->CreateNewTab(Item(i == 0 ? dir : dir + "/sub"), true);
        tree->RemoveAllSelections();
        if (!barShown) Access::ShowHideTabBar(*win, false);
    }
    bool ParentButtonEnabled() const
    {
        for (const auto& item : win->HIToolbar1()->Items())
            if (item && item->Identifier().ends_with(".mainbar.goup")) return item->Enabled();
        ADD_FAILURE() << "no Parent button";
        return false;
    }
    std::string Folder(int i) const { return temp / ("f" + std::to_string(i)); }
    // Twelve folders f1 .. f12 visited in order after a forgotten history.
    void VisitTwelve()
    {
        MenusAccess::ForgetHistory(*win);
        for (int i = 1; i <= 12; ++i) {
            std::filesystem::create_directory(Folder(i));
            Access::SetCurrFolder(*win, Item(Folder(i)), true, true);
        }
    }
    static std::vector<std::string> Texts(Ref<MenuItem> (*list)(int32_t))
    {
        std::vector<std::string> texts;
        for (int32_t k = 1; auto item = list(k); ++k) texts.push_back(item->Text());
        return texts;
    }

    std::string dir;
    Ref<cFileLister> pane;
    Ref<cFolderLister> tree;
    testsupport::RecordingOpeners<BrowserHostImpl> host;   // every tool window there, as the baseline has them

private:
    Ref<QuickLookPreview> savedQL_;
};

// The state of every item with the window showing "dir" (home and dir visited), the folder tree
// focused with its current row selected, nothing selected in the pane, the clipboard empty, the
// tab bar shown without tabs, the shelf hidden, no themes and Quick Look available.
const char* const kBaselineEnabled =
    "FileNewTab FileNewFolder FileOpen FileOpenIn FileGetInfo FileDuplicate FileMakeAlias FileShowOriginal "
    "FileAddToShelf FileRevealInFinder FileMoveToTrash EditCut EditCopy EditSelectAll FindFindFile "
    "ViewAsicons ViewDetails ViewAsList ViewAsCompactList ViewAsThumbnails ViewShowInvisibleFiles "
    "FolderIconSize16 FolderIconSize24 FolderIconSize32 FolderIconSize48 FolderIconSize64 FolderIconSize128 "
    "ViewIconSize iconsize16 iconsize24 iconsize32 iconsize48 iconsize64 iconsize128 ViewArrangeBy ArrangeByName "
    "ArrangeByDateModified ArrangeByDateCreated ArrangeBySize ArrangeByKind ArrangeByReverse IconViewColumns2 "
    "IconViewColumns3 IconViewColumns4 IconViewColumns5 IconViewColumns10 IconViewColumnsBestFit ShelfSizeHide "
    "ShelfSizeSmall ShelfSizeMedium ShelfSizeLarge ViewShowTabBar ViewShowFolderBanks ViewShowFilterColumn "
    "ThemesDefault FlavorsAddTheme MGoBack GoParentDirectory GoRefreshList GoComputer GoHome GoApplications "
    "GoDocuments GoMarkFolderAsSnapBack subRecentFiles ToolsPermanentlyDelete ToolsBatchInfoChanger "
    "ToolsSaveFileList WindowNextTab WindowPreviousTab";
const char* const kBaselineChecked =
    "ViewDetails FolderIconSize16 iconsize16 ArrangeByName IconViewColumnsBestFit ShelfSizeHide ViewShowTabBar "
    "ThemesDefault";

std::map<std::string, std::string> Expected(const std::string& changes)
{
    std::map<std::string, std::string> want;
    std::vector<Ref<MenuItem>> items;
    Collect(*fw::App().MenuBar.Stored(), items);
    for (const auto& item : items) want[item->Name()] = "";
    std::set<std::string> on, checked;
    std::istringstream e(kBaselineEnabled), c(kBaselineChecked), d(changes);
    for (std::string w; e >> w;) on.insert(w);
    for (std::string w; c >> w;) checked.insert(w);
    // "+X" enables, "-X" disables, "*X" checks and "_X" unchecks X.
    for (std::string w; d >> w;) {
        const std::string name = w.substr(1);
        if (w[0] == '+') on.insert(name);
        if (w[0] == '-') on.erase(name);
        if (w[0] == '*') checked.insert(name);
        if (w[0] == '_') checked.erase(name);
    }
    for (auto& [name, state] : want) state = std::string(on.count(name) ? "+" : "") + (checked.count(name) ? "v" : "");
    return want;
}

// The items whose state differs, as "name got/wanted".
std::string Differences(const std::map<std::string, std::string>& got, const std::map<std::string, std::string>& want)
{
    std::string out;
    for (const auto& [name, state] : want) {
        auto it = got.find(name);
        const std::string have = it == got.end() ? "missing" : it->second;
        if (have != state) out += name + " " + have + "/" + state + "  ";
    }
    return out;
}

TEST_F(MenusTest, EveryItemFollowsTheWindowsState)
{
    struct Row {
        const char* state;
        std::function<void()> set;
        const char* changes;
    };
    const Row rows[] = {
        {"nothing selected", [this] {}, ""},
        {"one file",
         [this] {
             tree->RemoveAllSelections();
             SelectInPane({"a.txt"});
         },
         "-FileAddToShelf +ToolsPreviewFile"},
        {"one folder",
         [this] {
             tree->RemoveAllSelections();
             SelectInPane({"sub"});
         },
         "-FileAddToShelf +ToolsPreviewFile"},
        {"several",
         [this] {
             tree->RemoveAllSelections();
             SelectInPane({"a.txt", "b.txt"});
         },
         "+ToolsPreviewFile"},
        {"one file and a tree row", [this] { SelectInPane({"a.txt"}); }, "+ToolsPreviewFile"},
        {"a volume's root current", [this] { Access::SetCurrFolder(*win, Item("/"), true, true); },
         "-GoParentDirectory"},
        {"a selected file vanished",
         [this] {
             tree->RemoveAllSelections();
             SelectInPane({"a.txt"});
             std::filesystem::remove_all(dir + "/a.txt");
         },
         "-FileAddToShelf +ToolsPreviewFile"},
        // Going up goes to the folder that held it.
        {"the current folder vanished",
         [this] {
             Visit(dir + "/sub");
             std::filesystem::remove_all(dir + "/sub");
             ASSERT_TRUE(testsupport::WaitUntil([&] { return win->DesktopTitle() == "sub (no longer found)"; }));
         },
         ""},
        {"focus in a text field",
         [this] {
             tree->HasFocus = false;
             win->EdiRoundField()->SetFocus();
         },
         "+EditPaste"},
        {"focus in the pane, clipboard empty",
         [this] {
             tree->HasFocus = false;
             pane->HasFocus = true;
         },
         ""},
        {"focus in the pane, clipboard holds a file",
         [this] {
             tree->HasFocus = false;
             pane->HasFocus = true;
             MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(dir + "/a.txt")));
         },
         "+EditPaste"},
        {"focus in the tree, clipboard holds a file",
         [this] { MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(dir + "/a.txt"))); }, "+EditPaste"},
        {"tab bar hidden", [this] { Access::ShowHideTabBar(*win, false); },
         "-FileNewTab -WindowNextTab -WindowPreviousTab _ViewShowTabBar"},
        {"one tab", [this] { OpenTabs(1, true); }, "-FileAddToShelf"},
        {"two tabs", [this] { OpenTabs(2, true); }, "-FileAddToShelf +FileCloseTab"},
        {"two tabs, bar hidden", [this] { OpenTabs(2, false); },
         "-FileAddToShelf -FileNewTab -WindowNextTab -WindowPreviousTab _ViewShowTabBar"},
        {"shelf 20", [this] { Access::ShowLinksBar(*win, 1); }, "_ShelfSizeHide *ShelfSizeSmall"},
        {"shelf 48", [this] { Access::ShowLinksBar(*win, 2); }, "_ShelfSizeHide *ShelfSizeMedium"},
        {"shelf 63", [this] { Access::ShowLinksBar(*win, 3); }, "_ShelfSizeHide *ShelfSizeLarge"},
        {"shelf 64", [this] { win->LinksSize = 64; }, "_ShelfSizeHide"},
        {"history of 0", [this] { MenusAccess::ForgetHistory(*win); }, "-MGoBack"},
        {"history of 1",
         [this] {
             MenusAccess::ForgetHistory(*win);
             Visit(dir);
         },
         "-MGoBack"},
        {"history of 12", [this] { VisitTwelve(); }, ""},
        {"history of 12, one back",
         [this] {
             VisitTwelve();
             Access::GoBack(*win);
         },
         "+MGoForward"},
        {"history of 12, all the way back",
         [this] {
             VisitTwelve();
             for (int i = 0; i < 11; ++i) Access::GoBack(*win);
         },
         "+MGoForward -MGoBack"},
        {"no Quick Look, one file",
         [this] {
             MGlobals::QL = nullptr;
             tree->RemoveAllSelections();
             SelectInPane({"a.txt"});
         },
         "-FileAddToShelf"},
        {"icons of 48, by size descending, three columns",
         [this] {
             pane->View = 1;
             pane->IconSize = 48;
             pane->HeadingIndex = 3;
             pane->DescendingSort = true;
             pane->SetColumnWidths(3);
         },
         "_ViewDetails *ViewAsicons _iconsize16 *iconsize48 _ArrangeByName *ArrangeBySize *ArrangeByReverse "
         "_IconViewColumnsBestFit *IconViewColumns3"},
        {"compact list of 20", [this] { pane->View = 4, pane->IconSize = 20; },
         "_ViewDetails *ViewAsCompactList _iconsize16"},
        {"tree of 32, invisibles, drawers shown",
         [this] {
             tree->IconSize = 32;
             MGlobals::ShowInvisibles = true;
             MenusAccess::ShowStacks(*win, true);
             win->FilterWindowVisible = true;
         },
         "_FolderIconSize16 *FolderIconSize32 *ViewShowInvisibleFiles *ViewShowFolderBanks *ViewShowFilterColumn"},
        {"snap-back marked", [this] { win->btnSnapBAck()->Enabled = true; }, "+GoGoToSnapBack"},
        {"no tool windows", [this] { host.RemoveAll(); },
         "-FileGetInfo -ViewShowFolderBanks -ViewShowFilterColumn -FlavorsAddTheme -ToolsBatchInfoChanger "
         "-ToolsSaveFileList"},
        {"no tool windows, the filter column shown before",
         [this] {
             host.RemoveAll();
             win->FilterWindowVisible = true;
         },
         "-FileGetInfo -ViewShowFolderBanks *ViewShowFilterColumn -FlavorsAddTheme -ToolsBatchInfoChanger "
         "-ToolsSaveFileList"},
        {"without Aqua", [this] { CarbonModule::IsOSX = false; }, "+FileFind"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        Fresh("row" + std::to_string(++n));
        host.InstallAll();
        row.set();
        // What the window learns of its folders on workers (a folder gone) shows at a later pass.
        const auto want = Expected(row.changes);
        testsupport::WaitUntil([&] { return Differences(Pass(), want).empty(); });
        const auto state = Pass();
        EXPECT_EQ(Differences(state, want), "");
        // The toolbar's Parent button goes with the item.
        EXPECT_EQ(ParentButtonEnabled(), state.at("GoParentDirectory").find('+') != std::string::npos);
    }
}

// Another window in front: none of the browser window's items is reachable, so none is on.
TEST_F(MenusTest, ANonBrowserWindowInFrontLeavesEverythingOff)
{
    SelectInPane({"a.txt", "b.txt"});
    auto other = fw::New<EmptyWindow>(100, 100);
    ASSERT_EQ(fw::FrontWindow().get(), other.get());
    for (const auto& [name, state] : Pass()) EXPECT_EQ(state.find('+'), std::string::npos) << name;
}

// Twelve folders visited: the Go menu ends with the ten newest, newest first, the current one
// checked; a folder deleted since makes no item, and every item names its own folder.
TEST_F(MenusTest, RecentFoldersAreTheTenNewestEachWithItsOwnFolder)
{
    VisitTwelve();
    Pass();
    std::vector<std::string> want;
    for (int i = 12; i >= 3; --i) want.push_back(Folder(i));
    EXPECT_EQ(Texts(subRecentFiles), want);
    EXPECT_TRUE(subRecentFiles(1)->Checked());
    EXPECT_FALSE(subRecentFiles(2)->Checked());

    Access::GoBack(*win);
    Pass();
    EXPECT_FALSE(subRecentFiles(1)->Checked());
    EXPECT_TRUE(subRecentFiles(2)->Checked());

    // Left out once a worker has found it gone.
    std::filesystem::remove_all(Folder(10));
    want.erase(want.begin() + 2);
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        Pass();
        return Texts(subRecentFiles) == want;
    })) << Texts(subRecentFiles).size();
    for (int32_t k = 1; auto item = subRecentFiles(k); ++k) {
        SCOPED_TRACE(item->Text());
        EXPECT_TRUE(item->Enabled());
        auto record = TrovexWND::MenuTagRecord(item->Tag());
        ASSERT_TRUE(record);
        auto folder = FileCommands::ResolveAlias(record);
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->NativePath(), item->Text());
    }

    MenusAccess::ForgetHistory(*win);
    Pass();
    EXPECT_TRUE(Texts(subRecentFiles).empty());   // the Go menu ends with its separator line
    EXPECT_TRUE(subRecentFiles(0));
}

// One favourite per shelf button: the first eight with Ctrl+1 to Ctrl+8; a vanished first
// button leaves the first item as it was, disabled and naming nothing, and the others still
// carry their own folders.
TEST_F(MenusTest, FavouritesFollowTheShelfButtons)
{
    Pass();
    EXPECT_EQ(links(0)->Text(), Localization::kNoFavorites());
    EXPECT_FALSE(links(0)->Enabled());
    EXPECT_TRUE(Texts(links).empty());

    for (int i = 1; i <= 10; ++i) {
        std::filesystem::create_directory(Folder(i));
        win->ShelveItem(Item(Folder(i)), -1);
    }
    Pass();
    std::vector<std::string> names;
    for (int32_t k = 0; auto item = links(k); ++k) {
        SCOPED_TRACE(k);
        names.push_back(item->Text());
        EXPECT_TRUE(item->Enabled());
        EXPECT_EQ(item->CommandKey(), k < 8 ? std::to_string(k + 1) : "");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"}));

    std::filesystem::remove_all(Folder(1));
    std::filesystem::remove_all(Folder(3));
    const std::vector<std::string> left{"f2", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
    // Each button finds its folder gone on its own: the first item is waited for too.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        Pass();
        return Texts(links) == left && !links(0)->Enabled();
    }));
    EXPECT_EQ(links(0)->Text(), "f1");
    EXPECT_FALSE(links(0)->Enabled());
    EXPECT_EQ(links(0)->Tag(), "");
    EXPECT_EQ(Texts(links), left);
    for (int32_t k = 1; auto item = links(k); ++k) {
        SCOPED_TRACE(item->Text());
        auto folder = FileCommands::ResolveAlias(TrovexWND::MenuTagRecord(item->Tag()));
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->Name(), item->Text());
    }
}

// The themes of "ThemeSet" by number; the chosen one checked, else Default.
TEST_F(MenusTest, ThemesAreNumberedAndTheChosenOneChecked)
{
    auto set = fw::New<TransportableThemes>();
    for (const char* name : {"Ocean", "Fire & Ice"}) {
        auto theme = fw::New<TransportableArray>();
        auto text = fw::New<TransportableString>();
        text->Value = name;
        theme->Append(text);
        set->MyThemes.Append(theme);
    }
    PreferenceKeys::ThemeSet.Set(set);
    struct Case {
        int32_t selected;
        int32_t checkedMember;   // 0: Default
    } cases[] = {{-1, 0}, {1, 1}, {2, 2}, {3, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        PreferenceKeys::SelectedTheme.Set(c.selected);
        Pass();
        EXPECT_EQ(Texts(MenuThemes), (std::vector<std::string>{"Ocean", "Fire & Ice"}));
        EXPECT_EQ(ThemesDefault()->Checked(), c.checkedMember == 0);
        for (int32_t k = 1; k <= 2; ++k) EXPECT_EQ(MenuThemes(k)->Checked(), k == c.checkedMember) << k;
    }
}

// Names are shown as they are: "&" literally, bytes that are not UTF-8 as a replacement mark.
TEST_F(MenusTest, NamesShowPlainInTheMenus)
{
    const std::string amp = temp / "Tom & Jerry";
    const std::string odd = temp / std::string("caf\xE9");
    testfs::MakeDir(amp);
    testfs::MakeDir(odd);
    Visit(amp);
    win->ShelveItem(Item(amp), -1);
    win->ShelveItem(Item(odd), -1);
    Pass();
    auto shown = [](const Ref<MenuItem>& item) { return item->qaction()->text().section(QLatin1Char('\t'), 0, 0); };
    EXPECT_EQ(subRecentFiles(1)->Text(), amp);
    // A single "&" would mark a mnemonic and vanish; doubled, Qt shows it as it is.
    EXPECT_EQ(shown(subRecentFiles(1)), QString::fromStdString(amp).replace("&", "&&"));
    EXPECT_EQ(shown(links(0)), QStringLiteral("Tom && Jerry"));
    EXPECT_EQ(shown(links(1)), QStringLiteral("caf\uFFFD"));
    auto folder = FileCommands::ResolveAlias(TrovexWND::MenuTagRecord(links(1)->Tag()));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->NativePath(), odd);
}

}   // namespace
