#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "Access.h"
#include "BrowserWorld.h"
#include "bars/HIToolbar.h"
#include "bars/HIToolbarItem.h"
#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "bars/ToolbarButton.h"
#include "cf/Resources.h"
#include "controls/SearchFieldCanvas.h"
#include "core/Appearance.h"
#include "core/MenuAccessors.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "prefs/PreferenceKeys.h"
#include "support/EventWait.h"
#include "support/StatWatch.h"

namespace {

// Home holds only what a test makes in it.
class Construction : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        std::filesystem::remove_all(FixturePath());
    }
};

std::vector<std::string> Names(const fw::Ref<cFileLister>& pane)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i <= pane->ListCount(); ++i) names.push_back(pane->GetFileRef(i)->Name());
    return names;
}

}   // namespace

// The start folder by "Start_At_Loc" and "Default_Folder"; a rule outside 0 to 2 is home, and
// no rule leaves the views blank with drawing off.
TEST_F(Construction, StartFolderByRuleAndDefaultFolder)
{
    testfs::MakeDir(HomePath() + "/inhome");
    const std::string chosen = temp / "chosen";
    struct Case {
        int32_t rule;
        const char* stored;
        std::string shown;
    } cases[] = {
        {0, "present", chosen},     {0, "deleted", HomePath()}, {0, "none", HomePath()},
        {1, "present", HomePath()}, {1, "deleted", HomePath()}, {2, "present", chosen},
        {2, "deleted", HomePath()}, {7, "present", HomePath()}, {-3, "present", HomePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule) + " " + c.stored);
        Preferences::ResetForTesting();
        Preferences::TestSetup();
        ::mkdir(chosen.c_str(), 0755);
        testfs::WriteFile(chosen + "/file.txt", "x");
        PreferenceKeys::StartAtLoc.Set(c.rule);
        if (std::string(c.stored) != "none") PreferenceKeys::DefaultFolder.Set(Item(chosen));
        if (std::string(c.stored) == "deleted") {
            ::unlink((chosen + "/file.txt").c_str());
            ::rmdir(chosen.c_str());
        }
        auto w = fw::New<TrovexWND>(true);
        EXPECT_EQ(Shown(*w), c.shown);
        EXPECT_EQ(w->PathField()->Text(), c.shown);
        EXPECT_FALSE(w->CanvFileList()->NoUpdate);
        EXPECT_FALSE(w->List1()->NoUpdate);
        EXPECT_EQ(Names(w->CanvFileList()),
                  c.shown == HomePath() ? std::vector<std::string>{"inhome"} : std::vector<std::string>{"file.txt"});
        ASSERT_EQ(w->TabBar()->TabCount(), 1);
        EXPECT_EQ(w->TabBar()->TData[0]->GetFile()->NativePath(), c.shown);
        EXPECT_TRUE(w->TabBar()->TData[0]->Selected);
        w->Close();
        ::unlink((chosen + "/file.txt").c_str());
        ::rmdir(chosen.c_str());
    }
}

// The Desktop stands for the tree's top level: without ~/Desktop, with it, and chosen as the
// default folder, the window shows home inside the volumes and the Trash.
TEST_F(Construction, DesktopShowsHomeUnderTheVolumes)
{
    struct Case {
        bool makeDesktop;
        int32_t rule;
    } cases[] = {{false, 1}, {true, 1}, {true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.makeDesktop) + " " + std::to_string(c.rule));
        if (c.makeDesktop) ::mkdir((HomePath() + "/Desktop").c_str(), 0755);
        PreferenceKeys::StartAtLoc.Set(c.rule);
        if (c.makeDesktop) PreferenceKeys::DefaultFolder.Set(Item(HomePath() + "/Desktop"));
        auto w = fw::New<TrovexWND>(true);
        EXPECT_EQ(Shown(*w), HomePath());
        EXPECT_EQ(w->TabBar()->TData[0]->GetFile()->NativePath(), HomePath());
        // The tree's top level is read on a worker, apart from the pane's listing.
        ASSERT_TRUE(TreeSettled(*w));
        auto tree = w->List1();
        ASSERT_GE(tree->ListCount(), 1);
        EXPECT_EQ(tree->GetFileRef(0)->NativePath(), "/");
        EXPECT_EQ(tree->GetItemDepth(0), 1);
        w->Close();
    }
}

// A home folder that is gone opens the window on "/", with its tab there too.
TEST_F(Construction, MissingHomeOpensOnRoot)
{
    SetEnv("HOME", temp / "no-such-home");
    auto w = fw::New<TrovexWND>(true);
    EXPECT_EQ(Shown(*w), "/");
    EXPECT_EQ(w->TabBar()->TData[0]->GetFile()->NativePath(), "/");
    EXPECT_FALSE(w->CanvFileList()->NoUpdate);
    w->Close();
}

// A new window shows whole while its home is read, as after a navigation: its tab, path field,
// title and tree are there and it has painted its empty pane with the busy wheel before the
// read ends, and the home is read once.
TEST_F(Construction, NewWindowShowsWholeWhileItsHomeIsRead)
{
    testfs::MakeDir(HomePath() + "/inhome");
    testfs::WriteFile(HomePath() + "/held.txt", "x");
    TrovexWND* made = nullptr;
    TrovexWND::SetControlsMadeHookForTesting([&](TrovexWND& w) { made = &w; });

    // The pane's paints while it shows the wheel: what the screen got during the read.
    struct PanePaints : QObject {
        TrovexWND*& window;
        int wheel = 0;
        explicit PanePaints(TrovexWND*& w) : window(w) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && window && window->CanvFileList() &&
                watched == window->CanvFileList()->widget() && window->CanvFileList()->ShowsBusyWheel())
                ++wheel;
            return false;
        }
    } paints(made);
    qApp->installEventFilter(&paints);

    struct Seen {
        bool held = false, painted = false, visible = false, treeSettled = false, treeDrawn = false;
        int32_t rows = -1, treeRows = -1, tabs = 0;
        std::string tab, path, title, treeTop;
    } seen;
    testsupport::StatWatch watch("held.txt");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (seen.held || !made || !watch.Holding()) return;
        seen.held = true;
        poll.stop();
        seen.painted = testsupport::WaitUntil([&] { return paints.wheel > 0; });
        seen.visible = made->host()->isVisible();
        seen.rows = made->CanvFileList()->ListCount() + 1;
        const auto bar = made->TabBar();
        seen.tabs = bar->TabCount();
        if (const auto tab = bar->ActiveTab()) seen.tab = tab->GetFile()->NativePath();
        seen.path = made->PathField()->Text();
        seen.title = made->host()->windowTitle().toStdString();
        // The tree's top level is read on a worker of its own: it comes in while the home's
        // read is still held, however late that worker runs.
        const auto tree = made->List1();
        seen.treeSettled = TreeSettled(*made);
        seen.treeDrawn = !tree->NoUpdate;
        seen.treeRows = tree->ListCount() + 1;
        if (tree->ListCount() >= 0) seen.treeTop = tree->GetFileRef(0)->NativePath();
        watch.LetGo();
    });
    poll.start(1);
    auto w = fw::New<TrovexWND>(true);
    watch.LetGo();
    qApp->removeEventFilter(&paints);
    TrovexWND::SetControlsMadeHookForTesting(nullptr);

    ASSERT_TRUE(seen.held) << "the home's read was never held";
    EXPECT_TRUE(seen.painted) << "the pane did not paint its wheel during the read";
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.rows, 0);
    EXPECT_EQ(seen.tabs, 1);
    EXPECT_EQ(seen.tab, HomePath());
    EXPECT_EQ(seen.path, HomePath());
    EXPECT_EQ(seen.title, fw::FolderItem::FromPath(HomePath())->DisplayName());
    EXPECT_TRUE(seen.treeSettled) << "the tree was not read while the home's read was held";
    EXPECT_TRUE(seen.treeDrawn);
    EXPECT_GE(seen.treeRows, 2);   // "/" and the Trash at least
    EXPECT_EQ(seen.treeTop, "/");

    // Once read, the home shows as before, read by one listing only.
    EXPECT_EQ(Names(w->CanvFileList()), (std::vector<std::string>{"held.txt", "inhome"}));
    EXPECT_EQ(w->CanvFileList()->ListingNumber(), 1u);
    EXPECT_FALSE(w->CanvFileList()->ShowsBusyWheel());
    w->Close();
}

// Drawing the tree's volume rows (with their eject badge) looks at no volume: a volume that does
// not answer holds up no paint of the window.
TEST_F(Construction, TreeVolumeRowsPaintWithoutReadingTheVolume)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string disk = temp / "Disk";
    testfs::MakeDir(disk);
    if (!testfs::MountTmpfs(disk, "size=1m")) return testfs::SkipInChild("tmpfs mount failed");
    auto w = NewWindow();
    w->Show();
    auto tree = w->List1();
    fw::Ref<DragPic> row;
    for (int32_t i = 2; i <= tree->ListCount() && !row; ++i)
        if (tree->GetItemDepth(i) == 1 && tree->GetFileRef(i)->NativePath() == disk) row = tree->Item(i);
    ASSERT_TRUE(row) << "the tmpfs is a root of the tree";

    tree->ScrollPositionY = row->y;
    testsupport::StatWatch watch;
    tree->PaintNow();
    for (const std::string& path : watch.OnWindowThread()) EXPECT_NE(path, disk);
    w->Close();
}

// Only a new window takes the theme, shelf size and first tab; tabbed browsing off hides the
// bar and leaves no tab.
TEST_F(Construction, NewAndRestoredWindowsDiffer)
{
    struct Case {
        bool newWindow;
        bool tabs;
        int32_t linksSize;
        int32_t expectedLinks;
        int32_t tabCount;
        bool barVisible;
    } cases[] = {
        {true, true, 1, 20, 1, true},
        {true, true, 0, 0, 1, true},
        {true, false, 3, 63, 0, false},
        {false, true, 2, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.newWindow) + " " + std::to_string(c.tabs));
        MGlobals::pUseTabs = c.tabs;
        PreferenceKeys::LinksSize.Set(c.linksSize);
        auto w = fw::New<TrovexWND>(c.newWindow);
        EXPECT_EQ(w->LinksSize, c.expectedLinks);
        EXPECT_EQ(w->TabBar()->TabCount(), c.tabCount);
        EXPECT_EQ(static_cast<bool>(w->TabBar()->Visible), c.barVisible);
        EXPECT_EQ(Shown(*w), HomePath());
        // The search group sits on the path field's row, right of the field, not under it; the
        // taller search field is centred on the row.
        auto path = w->PathField();
        auto search = w->CNVRoundField();
        EXPECT_EQ(search->Top() + search->Height() / 2, path->Top() + path->Height() / 2);
        EXPECT_EQ(w->btnSnapBAck()->Top(), path->Top());
        EXPECT_LT(path->Left() + path->Width(), w->btnSnapBAck()->Left());
        EXPECT_LT(w->btnSnapBAck()->Left() + w->btnSnapBAck()->Width(), search->Left());
        EXPECT_GT(search->Width(), 0);
        EXPECT_LE(search->Left() + search->Width(), w->Width());
        w->Close();
    }
}

// A stored theme 0 names no theme: the new window applies the built-in colours and stores -1.
TEST_F(Construction, StoredThemeZeroBecomesBuiltIn)
{
    PreferenceKeys::SelectedTheme.Set(0);
    auto w = fw::New<TrovexWND>(true);
    EXPECT_EQ(PreferenceKeys::SelectedTheme(), -1);
    EXPECT_EQ(w->cFlavor, -1);
    EXPECT_EQ(Appearance::EvenRowsColor, fw::Color::FromValue(0xEDF3FE));
    w->Close();
}

// Spring-loading delay, the Move To Trash key and the window list.
TEST_F(Construction, SharedStateEveryWindowWrites)
{
    PreferenceKeys::SpringLoading.Set(20);
    auto w = fw::New<TrovexWND>(false);
    EXPECT_EQ(MGlobals::HowLongTillSpring, 20);
    for (const auto& timer : {w->Timer1(), w->EditCellTimer(), w->UpdateFiles()}) {
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->Mode(), fw::Timer::ModeOff);
        EXPECT_EQ(timer->Period(), 500);
    }
    auto list = WindowManager::WindowList();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].get(), w.get());
    w->Close();
}

// With no arrangement kept for it, the toolbar shows the first items in order, each dressed
// (the toolbar lists its own items, not separators and spaces).
TEST_F(Construction, ToolbarShowsItsItems)
{
    auto w = fw::New<TrovexWND>(true);
    auto items = w->HIToolbar1()->Items();
    std::vector<std::string> ids, captions;
    for (const auto& item : items) {
        std::string id = item->Identifier();
        const std::string p = "com.quenbrook.trovex.";
        if (id.compare(0, p.size(), p) == 0) id = id.substr(p.size());
        ids.push_back(id);
        captions.push_back(item->Caption());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"mainbar.goback", "mainbar.goup", "mainbar.forward", "mainbar.home",
                                             "mainbar.reload", "mainbar.cut", "mainbar.copy", "mainbar.paste",
                                             "mainbar.info", "mainbar.prefs", "mainbar.views"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Back", "Parent", "Forward", "Home", "Reload", "Cut", "Copy", "Paste",
                                                  "Get Info", "Preferences", "Views"}));
    w->Close();
}

// The handlers of the toolbar's own requests: the default set, and items by name.
TEST_F(Construction, ToolbarDefaultSetAndItemNames)
{
    auto w = fw::New<TrovexWND>(false);
    fw::Array<std::string> defaults;
    w->HIToolbar1_DefaultItems(defaults);
    ASSERT_EQ(defaults.Count(), 14);
    EXPECT_EQ(defaults[9], HIToolbarItem::kSeparatorIdentifier);   // between Paste and Get Info
    EXPECT_EQ(defaults[10], "com.quenbrook.trovex.mainbar.info");

    struct Case {
        std::string id;
        bool used;
        std::string caption;
        int32_t beeps;
    } cases[] = {
        {"com.quenbrook.trovex.mainbar.reload", true, "Reload", 0},
        {"com.quenbrook.trovex.mainbar.copy", true, "Copy", 0},
        {"com.quenbrook.trovex.mainbar.filterwindow", true, "", 0},
        {"com.quenbrook.trovex.other", false, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto item = fw::New<HIToolbarItem>(c.id);
        const int32_t beeps = fw::BeepCount();
        EXPECT_EQ(w->HIToolbar1_ItemCreated(item), c.used);
        EXPECT_EQ(item->Caption(), c.caption);
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
    }
    w->Close();
}

// "Start_At_Loc" 0 starts where the last closed window was; a folder gone since starts at home.
TEST_F(Construction, LastPlaceAcrossAClose)
{
    struct Case {
        bool removeBeforeNext;
        std::string shown;
    } cases[] = {{false, "A"}, {true, "home"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        PreferenceKeys::StartAtLoc.Set(0);
        ::mkdir((temp / "A").c_str(), 0755);
        auto first = fw::New<TrovexWND>(true);
        TrovexWNDTestAccess::SetCurrFolder(*first, Item(temp / "A"), true, true);
        first->Close();
        if (c.removeBeforeNext) ::rmdir((temp / "A").c_str());
        auto next = fw::New<TrovexWND>(true);
        EXPECT_EQ(Shown(*next), c.shown == "A" ? temp / "A" : HomePath());
        next->Close();
    }
}

// The windows after the first take their tab bar's pictures, the bar's strip, the slices of its
// tabs and their close badge, without reading them from the bundle again, and show the same.
TEST_F(Construction, LaterWindowsTakeTheTabBarsPicturesWithoutReadingThemAgain)
{
    auto first = fw::New<TrovexWND>(true);
    first->CreateNewTab(Item(HomePath()), false);
    std::vector<std::string> read;
    Resources::SetAfterLookupForTesting([&read](const fw::Ref<fw::FolderItem>& item) {
        if (item) read.push_back(item->Name());
    });
    auto second = fw::New<TrovexWND>(true);
    second->CreateNewTab(Item(HomePath()), false);
    Resources::SetAfterLookupForTesting(nullptr);
    for (const std::string& name : read) EXPECT_NE(name.rfind("Tab", 0), 0u) << name;
    const auto bar = second->TabBar();
    ASSERT_EQ(bar->TabCount(), 2);
    EXPECT_EQ(bar->TabBack->Composited(), Resources::GetPNGPicture("Tabback.png")->Composited());
    ASSERT_EQ(bar->TData[1]->CustomPictures.Count(), 1);
    EXPECT_EQ(bar->TData[1]->CustomPictures[0]->Image->Composited(),
              Resources::GetPNGPicture("TabClose.png")->Composited());
    for (const auto& w : {first, second}) {
        ASSERT_TRUE(w->TabBar()->TData[0]->Image());
        EXPECT_EQ(w->TabBar()->TData[0]->Image()->Composited(), first->TabBar()->TData[0]->Image()->Composited());
    }
    first->Close();
    second->Close();
}
