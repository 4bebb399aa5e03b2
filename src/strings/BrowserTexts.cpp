// View menu, browser window and file view.
#include "strings/TextTable.h"

// Keeps each English text in a single list and expands that list twice: into the accessor
// functions that Localization.h declares, and into the table that BrowserTexts() hands out. A row
// gives module, member name and text, so accessor and table entry cannot drift apart. A new text
// needs a row here and a declaration in the header. Rows with equal text, such as kArrangeSize and
// kSize, stay separate because each has its own key and can be translated differently. The
// backslashes join the rows into one line, so a // comment among them would swallow the rows after
// it.
#define TROVEX_BROWSER_TEXTS(X) \
    X(Localization, kView, "View") \
    X(Localization, kViewAsList, "As List") \
    X(Localization, kViewAsIcons, "As Icons") \
    X(Localization, kViewAsDetailed, "As Detailed List") \
    X(Localization, kViewAsThumbnail, "As Thumbnails") \
    X(Localization, kViewAsCompactList, "As Compact List") \
    X(Localization, kViewShowInvisibles, "Show Invisible Files") \
    X(Localization, kViewFolderListIconSize, "Folder List Icon Size") \
    X(Localization, kViewFileListIconSize, "File List Icon Size") \
    X(Localization, kViewArangeBy, "Arrange By") \
    X(Localization, kArrangeName, "Name") \
    X(Localization, kArrangeDateModified, "Date Modified") \
    X(Localization, kArrangeDateCreated, "Date Created") \
    X(Localization, kArrangeSize, "Size") \
    X(Localization, kArrangeKind, "Kind") \
    X(Localization, kArrangeReverse, "Reverse") \
    X(Localization, kViewIconViewColumns, "Icon View Columns") \
    X(Localization, kIconViewColumnsFitToWindow, "Fit To Window") \
    X(Localization, kViewShelfSize, "Shelf Size") \
    X(Localization, kShelfSizeHide, "Hide") \
    X(Localization, kShelfSizeSmall, "Small") \
    X(Localization, kShelfSizeMedium, "Medium") \
    X(Localization, kShelfSizeLarge, "Large") \
    X(Localization, kViewShowTabBar, "Show Tab Bar") \
    X(Localization, kViewFileBanks, "Show File Banks") \
    X(Localization, kViewFilterColumn, "Show Filter Column") \
    X(Localization, kViewFlavors, "Flavors") \
    X(Localization, kFlavorsDefault, "Default") \
    X(Localization, kFlavorsAddFlavor, "Add Flavor") \
    X(Localization, kBack, "Back") \
    X(Localization, kForward, "Forward") \
    X(Localization, kParent, "Parent") \
    X(Localization, kHome, "Home") \
    X(Localization, kReload, "Reload") \
    X(Localization, kSearch, "Search") \
    X(Localization, kLocalDisk, "Local Disks") \
    X(Localization, kSelection, "Selection") \
    X(Localization, kEverywhere, "Everywhere") \
    X(Localization, kDragToAddToShelf, "Drag and drop files here to add them to your shelf") \
    X(Localization, kNoFavorites, "No Favorites") \
    X(Localization, kDisplayInList, "Display In List") \
    X(Localization, kRemove, "Remove") \
    X(Localization, kNoPreviewShowing, "Select a File to Preview it Here") \
    X(Localization, kShowPreviewPane, "Show Preview Pane") \
    X(Localization, kSnapBackHelp, "Go back to the Snap Back folder") \
    X(Localization, kPathSplitterHelp, "Drag to resize the path and search fields") \
    X(Localization, kCloseOtherTabs, "Close Other Tabs") \
    X(Localization, kHideTabs, "Hide Tabs") \
    X(Localization, kOpenInNewTab, "Open In New Tab") \
    X(Localization, kLabel, "Label") \
    X(Localization, kPasteInFolder, "Paste Into Folder") \
    X(Localization, kShowPackageContents, "Show Package Contents") \
    X(Localization, kNewTextFile, "New Text File") \
    X(Localization, kItems, "Items") \
    X(Localization, kSelectAppToOpen, "Select an application to open...") \
    X(Localization, kSelectAppToOpenWith, "Select an application to open the current file with...") \
    X(Localization, kDateModified, "Date Modified") \
    X(Localization, kDateCreated, "Date Created") \
    X(Localization, kSize, "Size") \
    X(Localization, kKind, "Kind") \
    X(Localization, DefaultDirName, "untitled folder") \
    X(Localization, DefaultTextFileName, "Untitled Text File") \
    X(Localization, kDropFilesForBank, "Drop Items Here to Create a New File Bank") \
    X(Localization, kRemoveTop, "Remove Top") \
    X(Localization, kSendToBack, "Send To Back") \
    X(Localization, kNewFilter, "New Filter")

// Expanded at global scope because the accessors belong to the top-level namespace Localization.
// Inside LocalizedTexts::detail they would not be the functions the header declares.
TROVEX_BROWSER_TEXTS(TROVEX_DEFINE_TEXT_ACCESSOR)

namespace LocalizedTexts::detail {

// Returns a read-only view of the table, not a copy, so the caller has nothing to free.
std::span<const Entry> BrowserTexts()
{
    // The list has no commas between its rows, so TROVEX_TEXT_ENTRY has to bring the separator
    // itself. As a constexpr the table is built at compile time and needs no set-up at run time.
    static constexpr Entry table[] = {TROVEX_BROWSER_TEXTS(TROVEX_TEXT_ENTRY)};
    // The span takes its length from the array, so a new row is counted without any other change.
    // The static storage keeps the span valid after the return.
    return table;
}

}   // namespace LocalizedTexts::detail
