#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "BrowserWorld.h"
#include "bars/PathField.h"
#include "bars/Tabs.h"
#include "core/Appearance.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/gui/Application.h"
#include "prefs/PreferenceKeys.h"
#include "prefs/mPreferences.h"
#include "prefs/ThemeRecord.h"
#include "prefs/TransportableArray.h"
#include "prefs/TransportableBinary.h"
#include "prefs/TransportableString.h"
#include "prefs/TransportableThemes.h"
#include "ViewRows.h"
#include "fileview/threads/ThumbnailThread.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"
#include "support/TestImages.h"

#include <QCoreApplication>
#include <QImage>

namespace {

using Names = std::vector<std::string>;

const ThemeRecord::Colours kOcean = {fw::Color(1, 2, 3), fw::Color(10, 20, 30), fw::Color(40, 50, 60),
                                     fw::Color(70, 80, 90), fw::Color(200, 210, 220)};
const ThemeRecord::Colours kSand = {fw::Color(9, 8, 7), fw::Color(230, 220, 180), fw::Color(240, 230, 200),
                                    fw::Color(120, 100, 60), fw::Color(0, 0, 0)};

// A window showing a folder of three files (sizes on disk 4, 20 and 12 KB; modified last, first,
// second) and one dot-file, in list mode sorted by name.
class ViewCommands : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        folder = temp / "files";
        testfs::MakeDir(folder);
        const std::pair<const char*, std::pair<size_t, time_t>> files[] = {
            {"a.txt", {10, 3000}}, {"b.txt", {20000, 1000}}, {"c.txt", {9000, 2000}}, {".dot", {1, 500}}};
        for (const auto& [name, spec] : files) {
            const std::string path = folder + "/" + name;
            testfs::WriteFile(path, std::string(spec.first, 'x'));
            const timespec times[2] = {{spec.second, 0}, {spec.second, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        invisibles_ = MGlobals::ShowInvisibles;
        MGlobals::ShowInvisibles = false;
        win->PathField_GoToFolder(Item(folder));
    }
    void TearDown() override
    {
        MGlobals::ShowInvisibles = invisibles_;
        OneWindowTest::TearDown();
    }

    fw::Ref<cFileLister> Pane() const { return win->CanvFileList(); }
    Names Rows() const { return PaneRows(*Pane()); }
    void Run(const Names& items, int32_t index = -1)
    {
        for (const std::string& item : items) EXPECT_FALSE(win->RunMenuHandler(item, index)) << item;
    }

    std::string folder;

private:
    bool invisibles_ = false;
};

// Each order command sorts the pane by its column; Reverse turned on reverses, turned off sorts
// afresh; a column chosen while Reverse is on ends in descending order and Reverse stays on.
TEST_F(ViewCommands, ArrangeByTable)
{
    ASSERT_EQ(Rows(), (Names{"a.txt", "b.txt", "c.txt"}));
    struct Case {
        Names commands;
        int32_t column;
        bool descending;
        Names rows;
    };
    const Case cases[] = {
        {{"ArrangeBySize"}, 3, false, {"a.txt", "c.txt", "b.txt"}},
        {{"ArrangeBySize", "ArrangeByReverse"}, 3, true, {"b.txt", "c.txt", "a.txt"}},
        {{"ArrangeByReverse", "ArrangeBySize"}, 3, true, {"b.txt", "c.txt", "a.txt"}},
        {{"ArrangeByDateModified"}, 1, false, {"b.txt", "c.txt", "a.txt"}},
        {{"ArrangeByReverse", "ArrangeByDateModified"}, 1, true, {"a.txt", "c.txt", "b.txt"}},
        {{"ArrangeBySize", "ArrangeByName"}, 0, false, {"a.txt", "b.txt", "c.txt"}},
        {{"ArrangeBySize", "ArrangeByReverse", "ArrangeByReverse"}, 3, false, {"a.txt", "c.txt", "b.txt"}},
        {{"ArrangeByReverse", "ArrangeByName"}, 0, true, {"c.txt", "b.txt", "a.txt"}},
        {{"ArrangeByDateCreated"}, 2, false, {}},
        {{"ArrangeByKind"}, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.back() + " after " + std::to_string(c.commands.size() - 1) + " others");
        Pane()->HeadingIndex = 0;
        Pane()->DescendingSort = false;
        Pane()->Sort(0, 0, false, false);
        Run(c.commands);
        EXPECT_EQ(Pane()->HeadingIndex, c.column);
        EXPECT_EQ(Pane()->DescendingSort, c.descending);
        if (!c.rows.empty()) {
            EXPECT_EQ(Rows(), c.rows);
        }
        EXPECT_EQ(Rows().size(), 3u);
    }
}

// View modes keep the pane's size, thumbnails take 128 and the next mode returns to the size
// the pane had; no mode is stored as a preference.
TEST_F(ViewCommands, ViewModesTable)
{
    win->RunMenuHandler("iconsize32", -1);
    PreferenceKeys::FileIconSize.Set(16);
    const struct {
        const char* item;
        int32_t view;
        int32_t size;
    } steps[] = {
        {"ViewAsicons", 1, 32},       {"ViewDetails", 2, 32},       {"ViewAsThumbnails", 3, 128}, {"ViewAsList", 0, 32},
        {"ViewAsCompactList", 4, 32}, {"ViewAsThumbnails", 3, 128}, {"ViewAsCompactList", 4, 32},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        Run({s.item});
        EXPECT_EQ(Pane()->View, s.view);
        EXPECT_EQ(Pane()->IconSize, s.size);
        EXPECT_EQ(Rows().size(), 3u) << "the items stay listed";
    }
    EXPECT_EQ(PreferenceKeys::FileIconSize(), 16);
}

namespace {

// The pane as the window shows it, once no repaint is waiting (workers' changes are drawn at
// the next frame).
QImage PaneShot(TrovexWND& w)
{
    const auto pane = w.CanvFileList();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !pane->UpdatePending(); }));
    const QImage shot = fw::test::Render(w);
    const int top = shot.height() - w.Height();   // a menu bar above the content
    return shot.copy(pane->Left, pane->Top + top, pane->Width, pane->Height);
}

bool ThumbnailsIn(cFileLister& pane)
{
    for (int32_t i = 0; i <= pane.ListCount(); ++i)
        if (!pane.Item(i)->GetThumbnailPic()) return false;
    return true;
}

}   // namespace

// A mode change draws the new mode at once, as a new listing in that mode would, starts the
// thumbnails of the thumbnail mode and stops the workers of the mode it leaves.
TEST_F(ViewCommands, ModeChangesRedrawAndRunTheirWorkers)
{
    const std::string pictures = temp / "pictures";
    testfs::MakeDir(pictures);
    const std::pair<const char*, QColor> files[] = {
        {"red.png", QColor(220, 40, 40)}, {"green.png", QColor(40, 200, 60)}, {"blue.png", QColor(40, 60, 220)}};
    for (const auto& [name, colour] : files)
        testfs::WriteFile(pictures + "/" + name, testimages::Encode(400, 300, "PNG", colour));
    const bool sizes = mPreferences::CalculateFolderSize;
    mPreferences::CalculateFolderSize = true;
    win->Show();
    win->PathField_GoToFolder(Item(pictures));
    ASSERT_EQ(Pane()->ListCount(), 2) << "three pictures";

    const char* steps[] = {"ViewAsicons",      "ViewDetails",       "ViewAsThumbnails", "ViewAsList",
                           "ViewAsThumbnails", "ViewAsCompactList", "ViewDetails",      "ViewAsThumbnails"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        Run({step});
        const bool thumbnails = Pane()->View == 3;
        EXPECT_EQ(thumbnails, Pane()->Thumbnails != nullptr) << "the thumbnails run in their mode only";
        if (Pane()->View != 2) {
            EXPECT_FALSE(Pane()->FolderCalc) << "folder sizes stop outside the details";
        }
        if (thumbnails) {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return ThumbnailsIn(*Pane()); }));
        }
        const QImage changed = PaneShot(*win);
        if (thumbnails)
            changed.save(QCoreApplication::applicationDirPath() + "/../viewmode_thumbnails_after_change.png");
        if (std::string(step) == "ViewAsCompactList")
            changed.save(QCoreApplication::applicationDirPath() + "/../viewmode_compact_after_change.png");

        // The same folder listed afresh in this mode.
        win->Reload();
        if (thumbnails) {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return ThumbnailsIn(*Pane()); }));
        }
        EXPECT_TRUE(changed == PaneShot(*win)) << "the change drew the new mode";
    }
    // Emptying the view stops its workers.
    Pane()->DeleteAllFiles();
    EXPECT_FALSE(Pane()->Thumbnails);
    mPreferences::CalculateFolderSize = sizes;
}

// Icon sizes change this window's view and the preference new windows start with; another open
// window keeps its sizes.
TEST_F(ViewCommands, IconSizesTable)
{
    const auto other = fw::New<TrovexWND>(false);
    const int32_t otherFiles = other->CanvFileList()->IconSize;
    const int32_t otherFolders = other->List1()->IconSize;
    struct Case {
        const char* item;
        bool files;
        int32_t size;
    };
    const Case cases[] = {
        {"iconsize16", true, 16},        {"iconsize24", true, 24},        {"iconsize32", true, 32},
        {"iconsize48", true, 48},        {"iconsize64", true, 64},        {"iconsize128", true, 128},
        {"FolderIconSize16", false, 16}, {"FolderIconSize24", false, 24}, {"FolderIconSize32", false, 32},
        {"FolderIconSize48", false, 48}, {"FolderIconSize64", false, 64}, {"FolderIconSize128", false, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Run({c.item});
        const int32_t shown = c.files ? Pane()->IconSize : win->List1()->IconSize;
        const int32_t stored = c.files ? PreferenceKeys::FileIconSize() : PreferenceKeys::FolderIconSize();
        EXPECT_EQ(shown, c.size);
        EXPECT_EQ(stored, c.size);
    }
    EXPECT_EQ(other->CanvFileList()->IconSize, otherFiles);
    EXPECT_EQ(other->List1()->IconSize, otherFolders);

    Run({"iconsize48", "FolderIconSize24"});
    const auto later = fw::New<TrovexWND>(false);
    EXPECT_EQ(later->CanvFileList()->IconSize, 48);
    EXPECT_EQ(later->List1()->IconSize, 24);
}

TEST_F(ViewCommands, IconViewColumnsTable)
{
    Run({"ViewAsicons"});
    const int32_t fit = Pane()->Layout().ColumnsPerRow();
    ASSERT_NE(fit, 10);
    const std::pair<const char*, int32_t> cases[] = {
        {"IconViewColumns10", 10}, {"IconViewColumns2", 2}, {"IconViewColumns3", 3},
        {"IconViewColumns4", 4},   {"IconViewColumns5", 5}, {"IconViewColumnsBestFit", fit},
    };
    for (const auto& [item, columns] : cases) {
        Run({item});
        EXPECT_EQ(Pane()->Layout().ColumnsPerRow(), columns) << item;
    }
}

// Window settings: the shelf's height, the tab bar, invisible files listed at once here (another
// window's list stays until it lists again); none of them is stored.
TEST_F(ViewCommands, WindowSettingsTable)
{
    const struct {
        const char* item;
        std::function<bool()> holds;
    } cases[] = {
        {"ShelfSizeSmall", [&] { return win->LinksSize == 20; }},
        {"ShelfSizeLarge", [&] { return win->LinksSize == 63; }},
        {"ShelfSizeMedium", [&] { return win->LinksSize == 48; }},
        {"ShelfSizeHide", [&] { return win->LinksSize == 0; }},
        {"ViewShowTabBar", [&] { return !win->TabBar()->Visible(); }},
        {"ViewShowTabBar", [&] { return win->TabBar()->Visible(); }},
    };
    ASSERT_TRUE(win->TabBar()->Visible());
    for (const auto& c : cases) {
        Run({c.item});
        EXPECT_TRUE(c.holds()) << c.item;
    }

    const auto other = fw::New<TrovexWND>(false);
    other->PathField_GoToFolder(Item(folder));
    Run({"ViewShowInvisibleFiles"});
    EXPECT_TRUE(MGlobals::ShowInvisibles);
    EXPECT_EQ(Rows(), (Names{".dot", "a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(other->CanvFileList()->ListCount(), 2) << "three rows until it lists again";
    Run({"ViewShowInvisibleFiles"});
    EXPECT_EQ(Rows(), (Names{"a.txt", "b.txt", "c.txt"}));
}

// A theme item applies theme n of the set, Default the built-in colours, in every window.
TEST_F(ViewCommands, ThemesApplyToEveryWindow)
{
    auto set = fw::New<TransportableThemes>();
    for (const auto& [name, colours] : {std::pair{"Ocean", kOcean}, std::pair{"Sand", kSand}}) {
        auto theme = fw::New<TransportableArray>();
        theme->Append(fw::New<TransportableString>(name));
        theme->Append(fw::New<TransportableBinary>(ThemeRecord::Encode(colours)));
        set->MyThemes.Append(theme);
    }
    PreferenceKeys::ThemeSet.Set(set);
    Run({"ThemesDefault"});
    const fw::Color builtIn = Appearance::EvenRowsColor;
    const auto other = fw::New<TrovexWND>(false);
    const struct {
        int32_t index;   // -1: Default
        fw::Color evenRows;
    } cases[] = {{2, kSand[1]}, {1, kOcean[1]}, {-1, builtIn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        other->PathField()->BackColor = fw::Color(1, 1, 1);
        if (c.index < 0) Run({"ThemesDefault"});
        else Run({"MenuThemes"}, c.index);
        EXPECT_EQ(win->cFlavor, c.index);
        EXPECT_EQ(PreferenceKeys::SelectedTheme(), c.index);
        EXPECT_EQ(Appearance::EvenRowsColor, c.evenRows);
        EXPECT_EQ(other->PathField()->BackColor(), c.evenRows);
    }
}

// The one stacks drawer moves to the window that asks for it, while the first still counts
// it shown and closes it next; the filter column closes the drawer it made; without the
// drawers the commands beep and the windows count nothing shown.
TEST_F(ViewCommands, DrawersAreHandedOver)
{
    using testsupport::OpenerCall;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const auto other = fw::New<TrovexWND>(false);

    Run({"ViewShowFolderBanks"});
    ASSERT_FALSE(other->RunMenuHandler("ViewShowFolderBanks", -1));
    Run({"ViewShowFolderBanks"});
    Run({"ViewShowFilterColumn", "ViewShowFilterColumn"});
    const std::vector<OpenerCall> expected = {{"stacksDrawer", {}, 1, win.get()},
                                              {"stacksDrawer", {}, 1, other.get()},
                                              {"stacksDrawer", {}, 0, win.get()},
                                              {"filterDrawer", {}, 1, win.get()},
                                              {"close", {}, 0, win.get()}};
    EXPECT_EQ(host.calls, expected);
    EXPECT_FALSE(win->FilterWindowVisible);

    // Without the drawers nothing counts as shown: once they are there, the next commands show.
    host.RemoveAll();
    host.calls.clear();
    const int32_t beeps = fw::BeepCount();
    Run({"ViewShowFolderBanks", "ViewShowFilterColumn"});
    EXPECT_EQ(fw::BeepCount(), beeps + 2);
    EXPECT_FALSE(win->FilterWindowVisible);
    EXPECT_TRUE(host.calls.empty());
    host.InstallAll();
    Run({"ViewShowFolderBanks", "ViewShowFilterColumn"});
    EXPECT_EQ(host.calls,
              (std::vector<OpenerCall>{{"stacksDrawer", {}, 1, win.get()}, {"filterDrawer", {}, 1, win.get()}}));
}

}   // namespace
