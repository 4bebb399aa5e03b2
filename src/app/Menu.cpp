/*
 * Fills one shared menu bar from tables of rows, each giving an item's class, name, text,
 * shortcut, enabling flag and optional parent. The first call of the free function Menu creates
 * the bar, and Constructor runs the eight builders, which hand their rows to BuildMenu. BuildMenu
 * appends the menu's title first and then the rows one by one, finding the menu and the parent
 * item by name, so a parent must stand before its children. The names are a contract with other
 * code: DesktopKeys, for one, names FileMoveToTrash and MGoBack exactly as they are spelled here.
 */
#include "app/Menu.h"

#include "fileview/model/FileColumns.h"
#include "strings/Localization.h"

using namespace fw;
using namespace Localization;
using C = Menu::ItemClass;

namespace {

// Picks the concrete class for a row. The result is held as a plain MenuItem reference, so
// BuildMenu sets the same properties on every kind, yet the object keeps its own class.
Ref<MenuItem> MakeItem(C cls)
{
    switch (cls) {
    case C::Apple:
        return New<AppleMenuItem>();
    case C::Prefs:
        return New<PrefsMenuItem>();
    case C::Quit:
        return New<QuitMenuItem>();
    // Leaves the switch for the plain MenuItem below. Without a default label, a compiler that
    // checks enum switches can point out an ItemClass value added later and not handled here.
    case C::Item:
        break;
    }
    return New<MenuItem>();
}

// Text of the divider rows. MenuThemes and subRecentFiles also start with it, although they are
// array templates, so the text alone does not tell a divider from a template.
constexpr const char* kSep = "-";

// Names the rows that become element 0 of an item array. The match is on the exact name: a
// template renamed in its row but not here would still be built, only without its index.
bool IsArrayTemplate(const std::string& name)
{
    return name == "WinList" || name == "links" || name == "subRecentFiles" || name == "MenuThemes";
}

}   // namespace

// The function has the same name as the class and hides it, so the class has to be written as
// "class Menu" outside its own members. The static is set up once, on the first call, and later
// calls skip the building.
Ref<class Menu> Menu()
{
    // Deliberately never released: its Qt menus must not outlive the QApplication.
    static auto* bar = new Ref<class Menu>(New<class Menu>());
    // Returned by value: the caller gets a further reference to the same bar, and dropping it
    // leaves the one held by the static.
    return *bar;
}

// Lets a builder write its rows as a braced list. The explicit vector selects the other overload,
// which does the work; passing the list on as it came would call this one again without end.
void Menu::BuildMenu(const char* menuName, const std::string& title, bool autoEnable, std::initializer_list<Row> rows)
{
    BuildMenu(menuName, title, autoEnable, std::vector<Row>(rows));
}

// Adds one complete menu to the bar. Rows are appended in table order, so that order is what the
// user sees inside the menu and inside each submenu. For example, the row "iconsize16" with
// submenuOf "ViewIconSize" is appended to that item, while "ViewIconSize" itself has nullptr there
// and goes straight into ViewMenu.
void Menu::BuildMenu(const char* menuName, const std::string& title, bool autoEnable, const std::vector<Row>& rows)
{
    Ref<MenuItem> titleItem = New<MenuItem>();
    titleItem->Name = menuName;
    titleItem->AutoEnable = autoEnable;
    titleItem->Text = title;
    titleItem->KeyboardShortcut = "";
    // The title has to be on the bar before the loop starts, because the loop finds the menu again
    // through Child(menuName).
    Append(titleItem);
    for (const Row& row : rows) {
        Ref<MenuItem> item = MakeItem(row.cls);
        item->Name = row.name;
        item->AutoEnable = row.autoEnable;
        // Only templates get an index; other items keep the value MenuItem starts with.
        if (IsArrayTemplate(row.name)) item->Index = 0;
        item->Text = row.text;
        item->KeyboardShortcut = row.shortcut;
        // Found by name, as every later look-up is: a wrong name fails here, not later.
        Ref<MenuItem> menu = Child(menuName);
        // The parent is looked up among what has been appended so far, so a submenu's own row must
        // come earlier in the table than the rows that name it.
        Ref<MenuItem> parent = row.submenuOf ? menu->Child(row.submenuOf) : menu;
        parent->Append(item);
    }
}

// Each call appends one title to the bar, so the order of the calls is the order from left to
// right: File first, Help last.
void Menu::Constructor()
{
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
    Untitled6();
    Untitled7();
    Untitled8();
}

// Cmd+W belongs to Close Window here and Close Tab has no shortcut of its own; DesktopKeys lists
// both commands for Ctrl+W, the tab first. Quit is made as a QuitMenuItem. FileFind uses the same
// text as EditFind in the Edit menu, but only this one carries Cmd+F.
void Menu::Untitled1()
{
    BuildMenu("UntitledMenu25", kFile(), false,
              {
                  {C::Item, "FileNewBrowser", kFileNewBrowser(), "Cmd+N", false, nullptr},
                  {C::Item, "FileNewTab", kFileNewTab(), "Cmd+T", true, nullptr},
                  {C::Item, "FileNewFolder", kFileNewFolder(), "Cmd+Shift+N", false, nullptr},
                  {C::Item, "FileOpen", kFileOpen(), "Cmd+O", false, nullptr},
                  {C::Item, "FileOpenIn", kFileOpenWith(), "Cmd+Option+O", false, nullptr},
                  {C::Item, "FileCloseTab", kFileCloseTab(), "", false, nullptr},
                  {C::Item, "FileCloseWindow", kFileCloseWindow(), "Cmd+W", false, nullptr},
                  {C::Item, "UntitledMenu28", kSep, "", false, nullptr},
                  {C::Item, "FileGetInfo", kFileGetInfo(), "Cmd+I", false, nullptr},
                  {C::Item, "UntitledSeparator", kSep, "", true, nullptr},
                  {C::Item, "FileDuplicate", kFileDuplicate(), "Cmd+D", false, nullptr},
                  {C::Item, "FileMakeAlias", kFileMakeAlias(), "Cmd+L", false, nullptr},
                  {C::Item, "FileShowOriginal", kFileShowOriginal(), "Cmd+R", true, nullptr},
                  {C::Item, "FileAddToShelf", kFileAddToShelf(), "", true, nullptr},
                  {C::Item, "FileRevealInFinder", kFileRevealInFinder(), "", false, nullptr},
                  {C::Item, "UntitledSeparator0", kSep, "", true, nullptr},
                  {C::Item, "FileMoveToTrash", kFileMoveToTrash(), "", false, nullptr},
                  {C::Item, "SpecialEmptyTrash", kFileEmptyTrash(), "", false, nullptr},
                  {C::Item, "UntitledMenu27", kSep, "", false, nullptr},
                  {C::Item, "FileFind", kEditFind(), "Cmd+F", false, nullptr},
                  {C::Item, "UntitledMenu26", kSep, "", false, nullptr},
                  {C::Quit, "FileQuit", kQuit(), "Cmd+Q", true, nullptr},
              });
}

// EditFind is the parent of a submenu holding FindFindFile, so its row must stay above that one.
// Preferences is made as a PrefsMenuItem through its row class.
void Menu::Untitled2()
{
    BuildMenu("UntitledMenu20", kEdit(), false,
              {
                  {C::Item, "EditUndo", kEditUndo(), "Cmd+Z", false, nullptr},
                  {C::Item, "UntitledMenu24", kSep, "", false, nullptr},
                  {C::Item, "EditCut", kEditCut(), "Cmd+X", false, nullptr},
                  {C::Item, "EditCopy", kEditCopy(), "Cmd+C", false, nullptr},
                  {C::Item, "EditPaste", kEditPaste(), "Cmd+V", false, nullptr},
                  {C::Item, "EditClear", kEditClear(), "", false, nullptr},
                  {C::Item, "UntitledMenu23", kSep, "", false, nullptr},
                  {C::Item, "EditSelectAll", kEditSelectAll(), "Cmd+A", false, nullptr},
                  {C::Item, "UntitledMenu22", kSep, "", true, nullptr},
                  {C::Item, "EditFind", kEditFind(), "", false, nullptr},
                  {C::Item, "FindFindFile", kFindFindFile(), "", true, "EditFind"},
                  {C::Item, "UntitledMenu21", kSep, "", false, nullptr},
                  {C::Prefs, "EditPreferences", kEditPreferences(), "Cmd+;", false, nullptr},
              });
}

// View is put together in a vector instead of one braced list because its middle part, the Arrange
// By items, comes from the column table. A column added to that table therefore gets its menu item
// without a change here. The size rows use plain digits as text, and their names carry the same
// number: "FolderIconSize48" shows "48".
void Menu::Untitled3()
{
    std::vector<Row> rows = {
        {C::Item, "ViewAsicons", kViewAsIcons(), "", true, nullptr},
        {C::Item, "ViewDetails", kViewAsDetailed(), "", true, nullptr},
        {C::Item, "ViewAsList", kViewAsList(), "", true, nullptr},
        {C::Item, "ViewAsCompactList", kViewAsCompactList(), "", true, nullptr},
        {C::Item, "ViewAsThumbnails", kViewAsThumbnail(), "", true, nullptr},
        {C::Item, "UntitledMenu19", kSep, "", true, nullptr},
        {C::Item, "ViewShowInvisibleFiles", kViewShowInvisibles(), "", true, nullptr},
        {C::Item, "UntitledMenu18", kSep, "", true, nullptr},
        {C::Item, "ViewFolderListIconsSize", kViewFolderListIconSize(), "", false, nullptr},
        {C::Item, "FolderIconSize16", "16", "", true, "ViewFolderListIconsSize"},
        {C::Item, "FolderIconSize24", "24", "", true, "ViewFolderListIconsSize"},
        {C::Item, "FolderIconSize32", "32", "", true, "ViewFolderListIconsSize"},
        {C::Item, "FolderIconSize48", "48", "", true, "ViewFolderListIconsSize"},
        {C::Item, "FolderIconSize64", "64", "", true, "ViewFolderListIconsSize"},
        {C::Item, "FolderIconSize128", "128", "", true, "ViewFolderListIconsSize"},
        {C::Item, "ViewIconSize", kViewFileListIconSize(), "", true, nullptr},
        {C::Item, "iconsize16", "16", "", true, "ViewIconSize"},
        {C::Item, "iconsize24", "24", "", true, "ViewIconSize"},
        {C::Item, "iconsize32", "32", "", true, "ViewIconSize"},
        {C::Item, "iconsize48", "48", "", true, "ViewIconSize"},
        {C::Item, "iconsize64", "64", "", true, "ViewIconSize"},
        {C::Item, "iconsize128", "128", "", true, "ViewIconSize"},
        {C::Item, "ViewArrangeBy", kViewArangeBy(), "", true, nullptr},
    };
    // Arrange By holds one item per column of the column table, in header order.
    for (const FileColumns::Column& column : FileColumns::Columns())
        rows.push_back(
            {C::Item, column.arrangeByItem, column.ArrangeByText(), "", column.arrangeByAutoEnable, "ViewArrangeBy"});
    // Inserted after the loop so that the divider and ArrangeByReverse, which still name
    // ViewArrangeBy, end up below the column items. The rows that follow go on with the View menu
    // itself and its remaining submenus. In ViewThemes the template MenuThemes stands between the
    // default theme and the divider above Add Theme.
    rows.insert(rows.end(),
                {
                    {C::Item, "UntitledMenu17", kSep, "", false, "ViewArrangeBy"},
                    {C::Item, "ArrangeByReverse", kArrangeReverse(), "", false, "ViewArrangeBy"},
                    {C::Item, "UntitledMenu16", kSep, "", true, nullptr},
                    {C::Item, "ViewIcon", kViewIconViewColumns(), "", true, nullptr},
                    {C::Item, "IconViewColumns2", "2", "", true, "ViewIcon"},
                    {C::Item, "IconViewColumns3", "3", "", true, "ViewIcon"},
                    {C::Item, "IconViewColumns4", "4", "", true, "ViewIcon"},
                    {C::Item, "IconViewColumns5", "5", "", true, "ViewIcon"},
                    {C::Item, "IconViewColumns10", "10", "", true, "ViewIcon"},
                    {C::Item, "UntitledMenu15", kSep, "", true, "ViewIcon"},
                    {C::Item, "IconViewColumnsBestFit", kIconViewColumnsFitToWindow(), "", true, "ViewIcon"},
                    {C::Item, "ViewShelfSize", kViewShelfSize(), "", true, nullptr},
                    {C::Item, "ShelfSizeHide", kShelfSizeHide(), "", true, "ViewShelfSize"},
                    {C::Item, "ShelfSizeSmall", kShelfSizeSmall(), "", true, "ViewShelfSize"},
                    {C::Item, "ShelfSizeMedium", kShelfSizeMedium(), "", true, "ViewShelfSize"},
                    {C::Item, "ShelfSizeLarge", kShelfSizeLarge(), "", true, "ViewShelfSize"},
                    {C::Item, "UntitledMenu14", kSep, "", true, nullptr},
                    {C::Item, "ViewShowTabBar", kViewShowTabBar(), "", true, nullptr},
                    {C::Item, "ViewShowFolderBanks", kViewFileBanks(), "", true, nullptr},
                    {C::Item, "ViewShowFilterColumn", kViewFilterColumn(), "", true, nullptr},
                    {C::Item, "UntitledMenu13", kSep, "", true, nullptr},
                    {C::Item, "ViewThemes", kViewFlavors(), "", true, nullptr},
                    {C::Item, "ThemesDefault", kFlavorsDefault(), "", true, "ViewThemes"},
                    {C::Item, "MenuThemes", kSep, "", false, "ViewThemes"},
                    {C::Item, "UntitledMenu12", kSep, "", true, "ViewThemes"},
                    {C::Item, "FlavorsAddTheme", kFlavorsAddFlavor(), "", true, "ViewThemes"},
                });
    // View is the one menu whose title is built with AutoEnable on; the other builders pass false.
    BuildMenu("ViewMenu", kView(), true, rows);
}

// Enclosing Folder and Refresh show no shortcut here, but DesktopKeys gives them Alt+Up and F5 by
// name. The template subRecentFiles closes the menu.
void Menu::Untitled4()
{
    BuildMenu("MGoMenu", kCommonStrings::kGo(), false,
              {
                  {C::Item, "MGoBack", kGoBack(), "Cmd+[", false, nullptr},
                  {C::Item, "GoParentDirectory", kGoEnclosingFolder(), "", false, nullptr},
                  {C::Item, "MGoForward", kGoForward(), "Cmd+]", false, nullptr},
                  {C::Item, "GoRefreshList", kGoRefresh(), "", true, nullptr},
                  {C::Item, "UntitledMenu11", kSep, "", true, nullptr},
                  {C::Item, "GoComputer", kGoComputer(), "Cmd+Shift+C", true, nullptr},
                  {C::Item, "GoHome", kGoHome(), "Cmd+Shift+H", true, nullptr},
                  {C::Item, "GoApplications", kGoApplications(), "Cmd+Shift+A", true, nullptr},
                  {C::Item, "GoDocuments", kGoDocuments(), "Cmd+Shift+D", true, nullptr},
                  {C::Item, "UntitledMenu10", kSep, "", true, nullptr},
                  {C::Item, "GoMarkFolderAsSnapBack", kGoMarkSnapBack(), "Cmd+Option+K", true, nullptr},
                  {C::Item, "GoGoToSnapBack", kGoToSnapBack(), "Cmd+Option+P", true, nullptr},
                  {C::Item, "subRecentFiles", kSep, "", true, nullptr},
              });
}

// The only row is the array template "links", with empty text and index 0, so the menu starts with
// that one item under its title.
void Menu::Untitled5()
{
    BuildMenu("UntitledMenu9", kFavorites(), false,
              {
                  {C::Item, "links", "", "", false, nullptr},
              });
}

void Menu::Untitled6()
{
    BuildMenu("UntitledMenu5", kTools(), false,
              {
                  {C::Item, "ToolsPreviewFile", kToolsPreviewFile(), "", false, nullptr},
                  {C::Item, "UntitledMenu8", kSep, "", false, nullptr},
                  {C::Item, "ToolsPermanentlyDelete", kToolsDelete(), "", false, nullptr},
                  {C::Item, "UntitledMenu7", kSep, "", false, nullptr},
                  {C::Item, "ToolsBatchInfoChanger", kToolsBatchInfo(), "Cmd+Shift+I", false, nullptr},
                  {C::Item, "UntitledMenu6", kSep, "", false, nullptr},
                  {C::Item, "ToolsSaveFileList", kToolsSaveList(), "Cmd+S", false, nullptr},
              });
}

// The tab commands show no shortcut here; DesktopKeys binds Ctrl+Tab and Ctrl+Page Down to the
// next tab and the Shift+Tab and Page Up pairs to the previous one. WinList, the template, comes
// last, below the divider "Sep".
void Menu::Untitled7()
{
    BuildMenu("UntitledMenu3", kWindow(), false,
              {
                  {C::Item, "WindowShowNext", kWindowShowNext(), "", false, nullptr},
                  {C::Item, "WindowCollapseWindow", kWindowCollapse(), "Cmd+M", false, nullptr},
                  {C::Item, "WindowBringAlltoFront", kWindowToFront(), "", false, nullptr},
                  {C::Item, "UntitledMenu4", kSep, "", false, nullptr},
                  {C::Item, "WindowNextTab", kWindowNextTab(), "", true, nullptr},
                  {C::Item, "WindowPreviousTab", kWindowPrevTab(), "", true, nullptr},
                  {C::Item, "Sep", kSep, "", false, nullptr},
                  {C::Item, "WinList", "", "", false, nullptr},
              });
}

void Menu::Untitled8()
{
    // The title is a literal, while the other builders take theirs from the localized strings.
    // HelpAboutTrovex and AppleAboutTrovex share one text, which is why one of them is hidden once
    // the menu is built. That step finds both the menu and the item by name, so it has to follow
    // this call.
    BuildMenu("UntitledMenu0", "Help", false,
              {
                  {C::Item, "HelpAboutTrovex", kAbout(), "", false, nullptr},
                  {C::Item, "HelpOnlineDiscussionForum", kCommonStrings::kOnlineDiscussionForum(), "", true, nullptr},
                  {C::Item, "HelpKnowledgeBase", kCommonStrings::kKnowledgeBase(), "", true, nullptr},
                  {C::Apple, "AppleAboutTrovex", kAbout(), "", false, nullptr},
                  {C::Apple, "AppleCheckForUpdateNow", kCheckForUpdate(), "", true, nullptr},
                  {C::Apple, "UntitledSeparator1", kSep, "", true, nullptr},
              });
    // Without an application menu these items end Help, where About Trovex already stands.
    Child("UntitledMenu0")->Child("AppleAboutTrovex")->Visible = false;
}
