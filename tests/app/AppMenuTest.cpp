/*
 * Checks the application's menu bar with GoogleTest: which rows it holds, how accessor functions
 * find them, how array elements come and go, how a command reaches its handler, and how Qt shows
 * the result. The fixture gives a test a new application object and a new bar, and the accessors
 * answer through the application's MenuBar, so a test can compare what they return with what its
 * own bar reference finds. Item names tie the parts together, so renaming or moving a menu item
 * means changing the layout tables and, where it appears there, the accessor list and the
 * positions written out in single tests.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Menu.h"
#include "core/MenuAccessors.h"
#include "platform/fw/gui/Menu.h"
#include "support/TestHarness.h"

namespace {

// Each test runs on a bar of its own, so removals and new array elements stay in the test.
class AppMenuTest : public ::testing::Test {
protected:
    // The accessors look through the application's MenuBar and answer nil when it is empty, so the
    // new bar has to be assigned here before a test body calls them.
    void SetUp() override
    {
        app = std::make_unique<class App>();
        // The word class is needed because a function named Menu exists as well, and the plain
        // name would mean that function. The same holds for the array classes such as WinList
        // further down.
        bar = fw::New<class Menu>();
        app->MenuBar = bar;
    }
    // The application object goes first, and the Qt events still queued are then run while bar
    // keeps its reference to the menu. That reference is dropped only when the fixture object
    // itself is destroyed, after this method.
    void TearDown() override
    {
        app.reset();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<class App> app;
    // A second reference to the menu assigned to MenuBar. It lets a test set MenuBar to null and
    // still have the menu alive.
    fw::Ref<class Menu> bar;
};

// One expected menu item. It is a plain aggregate, so the tables can be written as nested braces,
// and the order of the fields is the order of the values in those braces.
struct Row {
    char cls;   // M MenuItem, A AppleMenuItem, P PrefsMenuItem, Q QuitMenuItem
    // Compared with the item's Name(), and also put into the trace so that a failure says which
    // row it belongs to.
    const char* name;
    const char* text;
    // An empty string means that the item is expected to have no shortcut.
    const char* keys;   // the shortcut as Qt shows it portably: Cmd is Ctrl, Option Alt
    bool autoEnable;
};

// Turns an item's role into the letter used in Row::cls. The switch has no default, so compilers
// that warn about unhandled enumerators can point here when a role is added; until it gets a case
// of its own, such a role would be reported as M.
char ClassOf(const fw::MenuItem& item)
{
    switch (item.ItemRole()) {
    case fw::MenuItem::Role::Apple:
        return 'A';
    case fw::MenuItem::Role::Prefs:
        return 'P';
    case fw::MenuItem::Role::Quit:
        return 'Q';
    case fw::MenuItem::Role::Normal:
        break;
    }
    return 'M';
}

// Compares the direct children of one menu with the expected rows, position by position. Submenus
// are not entered, so each needs a table of its own. The ASSERT lines return from this helper
// only, and the calling test goes on, which lets one run report several menus that differ.
void ExpectRows(const fw::Ref<fw::MenuItem>& menu, const std::vector<Row>& rows)
{
    // This has to come before the trace, which already reads through the reference.
    ASSERT_TRUE(menu);
    SCOPED_TRACE(menu->Name());
    // Equal counts keep every index in the loop within the menu. Without this stop, a missing row
    // would have the loop ask for an item past the end.
    ASSERT_EQ(menu->Count(), static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        fw::Ref<fw::MenuItem> item = menu->Item(static_cast<int32_t>(i));
        SCOPED_TRACE(r.name);
        EXPECT_EQ(item->Name(), r.name);
        EXPECT_EQ(ClassOf(*item), r.cls);
        EXPECT_EQ(item->Text(), r.text);
        // Portable text is the same on every platform and in every language, whereas Qt's native
        // text would change with both.
        EXPECT_EQ(item->Shortcut().toString(QKeySequence::PortableText).toStdString(), r.keys);
        // Checked row by row because it does not follow from the kind of item: in the File menu
        // the separator UntitledMenu28 has it off while UntitledSeparator has it on.
        EXPECT_EQ(item->AutoEnable(), r.autoEnable);
    }
}

}   // namespace

// The bar is itself passed as a menu item, so the helper for submenus also checks the top level.
// The order matters to other tests, which take the File menu as bar->Item(0).
TEST_F(AppMenuTest, TheBarHoldsEightMenusInOrder)
{
    ExpectRows(bar, {
                        {'M', "UntitledMenu25", "File", "", false},
                        {'M', "UntitledMenu20", "Edit", "", false},
                        {'M', "ViewMenu", "View", "", true},
                        {'M', "MGoMenu", "Go", "", false},
                        {'M', "UntitledMenu9", "Favorites", "", false},
                        {'M', "UntitledMenu5", "Tools", "", false},
                        {'M', "UntitledMenu3", "Window", "", false},
                        {'M', "UntitledMenu0", "Help", "", false},
                    });
}

// Covers the eight top menus and the seven submenus. On a new bar the arrays links, WinList,
// subRecentFiles and MenuThemes hold just their template element, so each gives one row here.
TEST_F(AppMenuTest, EachMenuAndSubmenuHoldsItsRowsInOrder)
{
    struct Table {
        // Names from the bar downwards, one for each level. With ViewMenu and ViewArrangeBy the
        // walk goes from the bar to the View menu and on to its Arrange By submenu, whose rows are
        // then compared.
        std::vector<const char*> path;
        std::vector<Row> rows;
    } tables[] = {
        {{"UntitledMenu25"},
         {{'M', "FileNewBrowser", "New Browser", "Ctrl+N", false},
          {'M', "FileNewTab", "New Tab", "Ctrl+T", true},
          {'M', "FileNewFolder", "New Folder", "Ctrl+Shift+N", false},
          {'M', "FileOpen", "Open", "Ctrl+O", false},
          {'M', "FileOpenIn", "Open With...", "Ctrl+Alt+O", false},
          {'M', "FileCloseTab", "Close Tab", "", false},
          {'M', "FileCloseWindow", "Close Window", "Ctrl+W", false},
          {'M', "UntitledMenu28", "-", "", false},
          {'M', "FileGetInfo", "Get Info", "Ctrl+I", false},
          {'M', "UntitledSeparator", "-", "", true},
          {'M', "FileDuplicate", "Duplicate", "Ctrl+D", false},
          {'M', "FileMakeAlias", "Make Alias", "Ctrl+L", false},
          {'M', "FileShowOriginal", "Show Original", "Ctrl+R", true},
          {'M', "FileAddToShelf", "Add To Shelf", "", true},
          {'M', "FileRevealInFinder", "Reveal In Finder", "", false},
          {'M', "UntitledSeparator0", "-", "", true},
          {'M', "FileMoveToTrash", "Move To Trash", "", false},
          {'M', "SpecialEmptyTrash", "Empty Trash", "", false},
          {'M', "UntitledMenu27", "-", "", false},
          {'M', "FileFind", "Find", "Ctrl+F", false},
          {'M', "UntitledMenu26", "-", "", false},
          {'Q', "FileQuit", "Quit", "Ctrl+Q", true}}},
        {{"UntitledMenu20"},
         {{'M', "EditUndo", "Undo", "Ctrl+Z", false},
          {'M', "UntitledMenu24", "-", "", false},
          {'M', "EditCut", "Cut", "Ctrl+X", false},
          {'M', "EditCopy", "Copy", "Ctrl+C", false},
          {'M', "EditPaste", "Paste", "Ctrl+V", false},
          {'M', "EditClear", "Clear", "", false},
          {'M', "UntitledMenu23", "-", "", false},
          {'M', "EditSelectAll", "Select All", "Ctrl+A", false},
          {'M', "UntitledMenu22", "-", "", true},
          {'M', "EditFind", "Find", "", false},
          {'M', "UntitledMenu21", "-", "", false},
          {'P', "EditPreferences", "Preferences", "Ctrl+;", false}}},
        {{"UntitledMenu20", "EditFind"}, {{'M', "FindFindFile", "Find File", "", true}}},
        {{"ViewMenu"},
         {{'M', "ViewAsicons", "As Icons", "", true},
          {'M', "ViewDetails", "As Detailed List", "", true},
          {'M', "ViewAsList", "As List", "", true},
          {'M', "ViewAsCompactList", "As Compact List", "", true},
          {'M', "ViewAsThumbnails", "As Thumbnails", "", true},
          {'M', "UntitledMenu19", "-", "", true},
          {'M', "ViewShowInvisibleFiles", "Show Invisible Files", "", true},
          {'M', "UntitledMenu18", "-", "", true},
          {'M', "ViewFolderListIconsSize", "Folder List Icon Size", "", false},
          {'M', "ViewIconSize", "File List Icon Size", "", true},
          {'M', "ViewArrangeBy", "Arrange By", "", true},
          {'M', "UntitledMenu16", "-", "", true},
          {'M', "ViewIcon", "Icon View Columns", "", true},
          {'M', "ViewShelfSize", "Shelf Size", "", true},
          {'M', "UntitledMenu14", "-", "", true},
          {'M', "ViewShowTabBar", "Show Tab Bar", "", true},
          {'M', "ViewShowFolderBanks", "Show File Banks", "", true},
          {'M', "ViewShowFilterColumn", "Show Filter Column", "", true},
          {'M', "UntitledMenu13", "-", "", true},
          {'M', "ViewThemes", "Flavors", "", true}}},
        {{"ViewMenu", "ViewFolderListIconsSize"},
         {{'M', "FolderIconSize16", "16", "", true},
          {'M', "FolderIconSize24", "24", "", true},
          {'M', "FolderIconSize32", "32", "", true},
          {'M', "FolderIconSize48", "48", "", true},
          {'M', "FolderIconSize64", "64", "", true},
          {'M', "FolderIconSize128", "128", "", true}}},
        {{"ViewMenu", "ViewIconSize"},
         {{'M', "iconsize16", "16", "", true},
          {'M', "iconsize24", "24", "", true},
          {'M', "iconsize32", "32", "", true},
          {'M', "iconsize48", "48", "", true},
          {'M', "iconsize64", "64", "", true},
          {'M', "iconsize128", "128", "", true}}},
        {{"ViewMenu", "ViewArrangeBy"},
         {{'M', "ArrangeByName", "Name", "", false},
          {'M', "ArrangeByDateModified", "Date Modified", "", false},
          {'M', "ArrangeByDateCreated", "Date Created", "", false},
          {'M', "ArrangeBySize", "Size", "", false},
          {'M', "ArrangeByKind", "Kind", "", true},
          {'M', "UntitledMenu17", "-", "", false},
          {'M', "ArrangeByReverse", "Reverse", "", false}}},
        {{"ViewMenu", "ViewIcon"},
         {{'M', "IconViewColumns2", "2", "", true},
          {'M', "IconViewColumns3", "3", "", true},
          {'M', "IconViewColumns4", "4", "", true},
          {'M', "IconViewColumns5", "5", "", true},
          {'M', "IconViewColumns10", "10", "", true},
          {'M', "UntitledMenu15", "-", "", true},
          {'M', "IconViewColumnsBestFit", "Fit To Window", "", true}}},
        {{"ViewMenu", "ViewShelfSize"},
         {{'M', "ShelfSizeHide", "Hide", "", true},
          {'M', "ShelfSizeSmall", "Small", "", true},
          {'M', "ShelfSizeMedium", "Medium", "", true},
          {'M', "ShelfSizeLarge", "Large", "", true}}},
        {{"ViewMenu", "ViewThemes"},
         {{'M', "ThemesDefault", "Default", "", true},
          {'M', "MenuThemes", "-", "", false},
          {'M', "UntitledMenu12", "-", "", true},
          {'M', "FlavorsAddTheme", "Add Flavor", "", true}}},
        {{"MGoMenu"},
         {{'M', "MGoBack", "Back", "Ctrl+[", false},
          {'M', "GoParentDirectory", "Enclosing Folder", "", false},
          {'M', "MGoForward", "Forward", "Ctrl+]", false},
          {'M', "GoRefreshList", "Refresh", "", true},
          {'M', "UntitledMenu11", "-", "", true},
          {'M', "GoComputer", "Computer", "Ctrl+Shift+C", true},
          {'M', "GoHome", "Home", "Ctrl+Shift+H", true},
          {'M', "GoApplications", "Applications", "Ctrl+Shift+A", true},
          {'M', "GoDocuments", "Documents", "Ctrl+Shift+D", true},
          {'M', "UntitledMenu10", "-", "", true},
          {'M', "GoMarkFolderAsSnapBack", "Mark As Snap Back", "Ctrl+Alt+K", true},
          {'M', "GoGoToSnapBack", "Go to Snap Back Folder", "Ctrl+Alt+P", true},
          {'M', "subRecentFiles", "-", "", true}}},
        {{"UntitledMenu9"}, {{'M', "links", "", "", false}}},
        {{"UntitledMenu5"},
         {{'M', "ToolsPreviewFile", "Quick Look...", "", false},
          {'M', "UntitledMenu8", "-", "", false},
          {'M', "ToolsPermanentlyDelete", "Permanently Delete...", "", false},
          {'M', "UntitledMenu7", "-", "", false},
          {'M', "ToolsBatchInfoChanger", "Batch File Info Changer...", "Ctrl+Shift+I", false},
          {'M', "UntitledMenu6", "-", "", false},
          {'M', "ToolsSaveFileList", "Save File List...", "Ctrl+S", false}}},
        {{"UntitledMenu3"},
         {{'M', "WindowShowNext", "Show Next", "", false},
          {'M', "WindowCollapseWindow", "Collapse Window", "Ctrl+M", false},
          {'M', "WindowBringAlltoFront", "Bring All To Front", "", false},
          {'M', "UntitledMenu4", "-", "", false},
          {'M', "WindowNextTab", "Next Tab", "", true},
          {'M', "WindowPreviousTab", "Previous Tab", "", true},
          {'M', "Sep", "-", "", false},
          {'M', "WinList", "", "", false}}},
        {{"UntitledMenu0"},
         {{'M', "HelpAboutTrovex", "About Trovex", "", false},
          {'M', "HelpOnlineDiscussionForum", "Online Discussion Forum", "", true},
          {'M', "HelpKnowledgeBase", "Knowledge Base", "", true},
          {'A', "AppleAboutTrovex", "About Trovex", "", false},
          {'A', "AppleCheckForUpdateNow", "Check For Update", "", true},
          {'A', "UntitledSeparator1", "-", "", true}}},
    };
    for (const Table& t : tables) {
        // The walk starts again from the bar for each table, since a path is written from the top
        // and not relative to the table before it.
        fw::Ref<fw::MenuItem> menu = bar;
        for (const char* step : t.path) menu = menu->Child(step);
        ExpectRows(menu, t.rows);
    }
}

TEST_F(AppMenuTest, AboutShowsOnceAtTheEndOfHelp)
{
    // Both About items choose the same window; only the Help menu's own one is shown.
    EXPECT_FALSE(AppleAboutTrovex()->Visible());
    EXPECT_TRUE(HelpAboutTrovex()->Visible());
    // This item has the Apple role too, so the check shows that hiding is limited to the second
    // About item and does not take in the whole role.
    EXPECT_TRUE(fw::FindMenuItem("AppleCheckForUpdateNow")->Visible());
}

// Reads the bar that Menu() hands out instead of the fixture's own one, and changes nothing in it.
TEST_F(AppMenuTest, TheSharedBarIsBuiltOnceAndEachNameIsHeldOnce)
{
    fw::Ref<class Menu> first = Menu();
    EXPECT_EQ(first.get(), Menu().get());
    class App other;   // a new application object takes the same bar
    EXPECT_EQ(other.MenuBar().get(), first.get());

    std::map<std::string, int> seen;
    // Kept in a std::function because the lambda calls itself by name, which an auto variable does
    // not allow inside its own initializer. It captures walk by reference, so both must stay in
    // scope while it runs. It counts children only, so the bar's own name is left out.
    std::function<void(const fw::MenuItem&)> walk = [&](const fw::MenuItem& m) {
        for (int32_t i = 0; i < m.Count(); ++i) {
            // The map creates a missing entry with zero, so the first sighting of a name gives 1
            // and a duplicate anywhere in the tree gives 2.
            ++seen[m.Item(i)->Name()];
            walk(*m.Item(i));
        }
    };
    walk(*first);
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;
    // The loop above would also pass on a bar with no items at all; this count rules that out.
    EXPECT_EQ(first->Count(), 8);
}

// Calls each listed accessor three ways: on the full bar, where it must return the bar's own item;
// after a removal, for Find only; and with no bar, for the whole list.
TEST_F(AppMenuTest, EightyAccessorsFindTheirItemsAtAnyDepth)
{
    using Plain = fw::Ref<fw::MenuItem> (*)();
    // Plain names the common signature, with no argument and a Ref to MenuItem as the result.
    // Accessors that differ are wrapped in a lambda: EditPreferences and AppleAboutTrovex have
    // their result converted, and the four arrays are asked for index 0, their template.
    const std::vector<std::pair<const char*, std::function<fw::Ref<fw::MenuItem>()>>> accessors = {
        {"FileNewBrowser", Plain(FileNewBrowser)},
        {"FileNewTab", Plain(FileNewTab)},
        {"FileNewFolder", Plain(FileNewFolder)},
        {"FileOpen", Plain(FileOpen)},
        {"FileOpenIn", Plain(FileOpenIn)},
        {"FileCloseTab", Plain(FileCloseTab)},
        {"FileCloseWindow", Plain(FileCloseWindow)},
        {"FileGetInfo", Plain(FileGetInfo)},
        {"FileDuplicate", Plain(FileDuplicate)},
        {"FileMakeAlias", Plain(FileMakeAlias)},
        {"FileShowOriginal", Plain(FileShowOriginal)},
        {"FileAddToShelf", Plain(FileAddToShelf)},
        {"FileRevealInFinder", Plain(FileRevealInFinder)},
        {"FileMoveToTrash", Plain(FileMoveToTrash)},
        {"SpecialEmptyTrash", Plain(SpecialEmptyTrash)},
        {"FileFind", Plain(FileFind)},
        {"EditCut", Plain(EditCut)},
        {"EditCopy", Plain(EditCopy)},
        {"EditPaste", Plain(EditPaste)},
        {"EditSelectAll", Plain(EditSelectAll)},
        {"EditPreferences", [] { return fw::Ref<fw::MenuItem>(EditPreferences()); }},
        {"ViewAsicons", Plain(ViewAsicons)},
        {"ViewDetails", Plain(ViewDetails)},
        {"ViewAsList", Plain(ViewAsList)},
        {"ViewAsCompactList", Plain(ViewAsCompactList)},
        {"ViewAsThumbnails", Plain(ViewAsThumbnails)},
        {"ViewShowInvisibleFiles", Plain(ViewShowInvisibleFiles)},
        {"ViewIconSize", Plain(ViewIconSize)},
        {"ViewArrangeBy", Plain(ViewArrangeBy)},
        {"ViewShowTabBar", Plain(ViewShowTabBar)},
        {"ViewShowFolderBanks", Plain(ViewShowFolderBanks)},
        {"ViewShowFilterColumn", Plain(ViewShowFilterColumn)},
        {"FolderIconSize16", Plain(FolderIconSize16)},
        {"FolderIconSize24", Plain(FolderIconSize24)},
        {"FolderIconSize32", Plain(FolderIconSize32)},
        {"FolderIconSize48", Plain(FolderIconSize48)},
        {"FolderIconSize64", Plain(FolderIconSize64)},
        {"FolderIconSize128", Plain(FolderIconSize128)},
        {"iconsize16", Plain(iconsize16)},
        {"iconsize24", Plain(iconsize24)},
        {"iconsize32", Plain(iconsize32)},
        {"iconsize48", Plain(iconsize48)},
        {"iconsize64", Plain(iconsize64)},
        {"iconsize128", Plain(iconsize128)},
        {"ArrangeByName", Plain(ArrangeByName)},
        {"ArrangeByDateModified", Plain(ArrangeByDateModified)},
        {"ArrangeByDateCreated", Plain(ArrangeByDateCreated)},
        {"ArrangeBySize", Plain(ArrangeBySize)},
        {"ArrangeByKind", Plain(ArrangeByKind)},
        {"ArrangeByReverse", Plain(ArrangeByReverse)},
        {"IconViewColumns2", Plain(IconViewColumns2)},
        {"IconViewColumns3", Plain(IconViewColumns3)},
        {"IconViewColumns4", Plain(IconViewColumns4)},
        {"IconViewColumns5", Plain(IconViewColumns5)},
        {"IconViewColumns10", Plain(IconViewColumns10)},
        {"IconViewColumnsBestFit", Plain(IconViewColumnsBestFit)},
        {"ShelfSizeHide", Plain(ShelfSizeHide)},
        {"ShelfSizeSmall", Plain(ShelfSizeSmall)},
        {"ShelfSizeMedium", Plain(ShelfSizeMedium)},
        {"ShelfSizeLarge", Plain(ShelfSizeLarge)},
        {"ThemesDefault", Plain(ThemesDefault)},
        {"MenuThemes", [] { return MenuThemes(0); }},
        {"MGoBack", Plain(MGoBack)},
        {"GoParentDirectory", Plain(GoParentDirectory)},
        {"MGoForward", Plain(MGoForward)},
        {"GoGoToSnapBack", Plain(GoGoToSnapBack)},
        {"subRecentFiles", [] { return subRecentFiles(0); }},
        {"links", [] { return links(0); }},
        {"ToolsPreviewFile", Plain(ToolsPreviewFile)},
        {"ToolsPermanentlyDelete", Plain(ToolsPermanentlyDelete)},
        {"ToolsBatchInfoChanger", Plain(ToolsBatchInfoChanger)},
        {"ToolsSaveFileList", Plain(ToolsSaveFileList)},
        {"WindowShowNext", Plain(WindowShowNext)},
        {"WindowCollapseWindow", Plain(WindowCollapseWindow)},
        {"WindowBringAlltoFront", Plain(WindowBringAlltoFront)},
        {"WindowNextTab", Plain(WindowNextTab)},
        {"WindowPreviousTab", Plain(WindowPreviousTab)},
        {"WinList", [] { return WinList(0); }},
        {"HelpAboutTrovex", Plain(HelpAboutTrovex)},
        {"AppleAboutTrovex", [] { return fw::Ref<fw::MenuItem>(AppleAboutTrovex()); }},
    };
    // Fixes the size of the list, so an entry dropped by accident fails here instead of going
    // untested. Adding an accessor means changing this number too.
    ASSERT_EQ(accessors.size(), 80u);
    for (const auto& [name, get] : accessors) {
        fw::Ref<fw::MenuItem> item = get();
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(item->Name(), name);
        // Compares pointers, not names: an item of the same name from another bar, such as the
        // shared one, would pass the line above but fail here.
        EXPECT_EQ(item.get(), bar->Find(name).get()) << name;
    }
    EXPECT_EQ(ClassOf(*EditPreferences()), 'P');
    EXPECT_EQ(ClassOf(*AppleAboutTrovex()), 'A');

    // Closing the Find item (as under Aqua) leaves the rest of the File menu in place.
    fw::Ref<fw::MenuItem> file = bar->Child("UntitledMenu25");
    FileFind()->Close();
    EXPECT_FALSE(FileFind());
    // The File menu starts with 22 rows and Find stands at index 19, between UntitledMenu27 at 18
    // and UntitledMenu26 at 20. After the removal 21 rows are left, and UntitledMenu26 has moved
    // up to 19.
    EXPECT_EQ(file->Count(), 21);
    EXPECT_EQ(file->Item(18)->Name(), "UntitledMenu27");
    EXPECT_EQ(file->Item(19)->Name(), "UntitledMenu26");

    // Without a bar every accessor answers nil instead of failing.
    app->MenuBar = nullptr;
    for (const auto& [name, get] : accessors) EXPECT_FALSE(get()) << name;
}

// Follows four menu arrays through growth and removal. An array's elements share one name and are
// told apart by index, with the template at 0. New elements are made without naming a menu, so the
// test also checks that they land next to their template.
TEST_F(AppMenuTest, NewArrayElementsTakeTheTemplateSettingsAndTheNextIndex)
{
    struct Case {
        const char* array;
        std::function<fw::Ref<fw::MenuItem>()> make;
        std::function<fw::Ref<fw::MenuItem>(int32_t)> get;
        const char* text;
        bool autoEnable;
        // Only MenuThemes has a row after it, so it is the case that tells insertion after the
        // template from appending at the end of the menu.
        const char* followedBy;   // the item after the array in its menu, "" when it ends the menu
    } cases[] = {
        {"WinList", [] { return fw::Ref<fw::MenuItem>(fw::New<class WinList>()); }, WinList, "", false, ""},
        {"links", [] { return fw::Ref<fw::MenuItem>(fw::New<class links>()); }, links, "", false, ""},
        {"subRecentFiles", [] { return fw::Ref<fw::MenuItem>(fw::New<class subRecentFiles>()); }, subRecentFiles, "-",
         true, ""},
        {"MenuThemes", [] { return fw::Ref<fw::MenuItem>(fw::New<class MenuThemes>()); }, MenuThemes, "-", false,
         "UntitledMenu12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        ASSERT_TRUE(c.get(0));
        // Looked up by name while the template is still the only element that carries it.
        EXPECT_EQ(c.get(0).get(), bar->Find(c.array).get());
        EXPECT_FALSE(c.get(1));
        fw::Ref<fw::MenuItem> one = c.make();
        fw::Ref<fw::MenuItem> two = c.make();
        EXPECT_EQ(one->Name(), c.array);
        EXPECT_EQ(one->Index(), 1);
        EXPECT_EQ(two->Index(), 2);
        EXPECT_EQ(two->Text(), c.text);
        EXPECT_EQ(two->AutoEnable(), c.autoEnable);
        EXPECT_EQ(two->KeyboardShortcut(), "");
        EXPECT_EQ(c.get(2).get(), two.get());

        // In the template's menu, right after the template, in index order.
        fw::MenuItem* menu = c.get(0)->Parent();
        ASSERT_EQ(one->Parent(), menu);
        // Finds the template's position by identity, as its neighbours may share its name. The
        // search has no upper limit and relies on the parent menu holding the template.
        int32_t at = 0;
        while (menu->Item(at).get() != c.get(0).get()) ++at;
        EXPECT_EQ(menu->Item(at + 1).get(), one.get());
        EXPECT_EQ(menu->Item(at + 2).get(), two.get());
        // For MenuThemes the template is at 1, the new elements are at 2 and 3, and UntitledMenu12
        // has moved from 2 to 4. For WinList the template is at 7 and the new ones at 8 and 9, so
        // index 10 is past the end; an empty reference is expected there and is turned into an
        // empty string to match followedBy.
        fw::Ref<fw::MenuItem> after = menu->Item(at + 3);
        EXPECT_EQ(after ? after->Name() : std::string(), c.followedBy);

        // Closing one keeps the others' indexes; the next new one goes above the highest.
        one->Close();
        EXPECT_FALSE(c.get(1));
        EXPECT_EQ(c.get(2).get(), two.get());
        // Indexes 0 and 2 are left at this point. Filling the gap would give 1 and using the
        // element count would give 2, so 3 shows that the highest index plus one is taken.
        EXPECT_EQ(c.make()->Index(), 3);
    }
}

// The bound names differ from the item names in letter case alone, as with FileCLoseTab for the
// item FileCloseTab. A lookup that minds case would leave the handler uncalled.
TEST_F(AppMenuTest, HandlerNamesBindWithoutRegardToCase)
{
    struct Case {
        const char* bound;
        std::function<fw::Ref<fw::MenuItem>()> item;
    } cases[] = {
        {"FileCLoseTab", FileCloseTab},
        {"WIndowPreviousTab", WindowPreviousTab},
        {"iconViewColumns2", IconViewColumns2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        // The handler holds a reference to this counter, which ends with the loop pass. Each case
        // uses a different item and dispatches it once, within the pass that owns the counter.
        int calls = 0;
        app->AddMenuHandler(c.bound, [&calls] {
            ++calls;
            return true;
        });
        EXPECT_TRUE(fw::DispatchMenuCommand(c.item()));
        // The count is checked as well as the result, so a handler that is run twice for one
        // command also fails.
        EXPECT_EQ(calls, 1);
    }
}

// As shown: a separator row carries no label (a labelled one is drawn as a titled section and
// never collapses), and no shown row of the File menu is blank. The File menu is left as a picture.
TEST_F(AppMenuTest, SeparatorsShowAsLinesAndNoFileRowIsBlank)
{
    // Checks the Qt actions of one menu and then calls itself for the submenus. A failed ASSERT
    // leaves only the current call, so that menu's submenus are skipped while the others are still
    // checked.
    std::function<void(fw::MenuItem&)> check = [&](fw::MenuItem& menu) {
        SCOPED_TRACE(menu.Name());
        QMenu* shown = menu.qmenu();
        ASSERT_TRUE(shown);
        for (QAction* a : shown->actions()) {
            if (a->isSeparator()) {
                // The menu items carry the text "-" for a separator, and this makes sure that the
                // dash does not reach the Qt action as a label.
                EXPECT_TRUE(a->text().isEmpty()) << a->text().toStdString();
            } else if (a->isVisible() && &menu == bar->Item(0).get()) {
                // Limited to the File menu because other menus have items whose text is empty to
                // begin with, such as the templates links and WinList.
                EXPECT_FALSE(a->text().trimmed().isEmpty());
            }
        }
        // Only items with children are entered; a plain row has already been checked as an action
        // of its parent.
        for (int32_t i = 0; i < menu.Count(); ++i)
            if (menu.Item(i)->Count() > 0) check(*menu.Item(i));
    };
    // Runs before the checks and the picture so that both see the menus after enabling, which is
    // the state the test is about.
    fw::RunMenuEnabling();
    for (int32_t i = 0; i < bar->Count(); ++i)
        if (bar->Item(i)->Count() > 0) check(*bar->Item(i));

    QMenu* file = bar->Item(0)->qmenu();
    // The menu has not been popped up in this test, so it is given the size its contents need
    // before it is drawn.
    file->adjustSize();
    // Draws the menu into a pixmap without opening it and writes that to disk. The test fails if
    // the picture can't be saved, but the picture is not compared with anything.
    EXPECT_TRUE(file->grab().save(QString::fromStdString(fw::test::BuildFolderPNG("file-menu"))));
}
