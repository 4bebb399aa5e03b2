// Menu bar.
#include "strings/TextTable.h"

// Each row is expanded twice below, as a function and as a table entry. X(Localization, kFile,
// "File") becomes Localization::kFile(), which asks for the key "Localization.kFile" and passes
// "File" as the English text, and an Entry with the same key and text. Rows take no comma between
// them, since the entry macro brings its own, and each but the last ends in a backslash. A //
// comment inside a row would swallow the rows after it.
#define TROVEX_MENU_TEXTS(X) \
    X(Localization, kFile, "File") \
    X(Localization, kFileNewBrowser, "New Browser") \
    X(Localization, kFileNewTab, "New Tab") \
    X(Localization, kFileNewFolder, "New Folder") \
    X(Localization, kFileOpen, "Open") \
    X(Localization, kFileOpenWith, "Open With...") \
    X(Localization, kFileCloseTab, "Close Tab") \
    X(Localization, kFileCloseWindow, "Close Window") \
    X(Localization, kFileGetInfo, "Get Info") \
    X(Localization, kFileDuplicate, "Duplicate") \
    X(Localization, kFileShowOriginal, "Show Original") \
    X(Localization, kFileMakeAlias, "Make Alias") \
    X(Localization, kFileAddToShelf, "Add To Shelf") \
    X(Localization, kFileRevealInFinder, "Reveal In Finder") \
    X(Localization, kFileMoveToTrash, "Move To Trash") \
    X(Localization, kFileEmptyTrash, "Empty Trash") \
    X(Localization, kQuit, "Quit") \
    X(Localization, kEdit, "Edit") \
    X(Localization, kEditUndo, "Undo") \
    X(Localization, kEditCut, "Cut") \
    X(Localization, kEditCopy, "Copy") \
    X(Localization, kEditPaste, "Paste") \
    X(Localization, kEditClear, "Clear") \
    X(Localization, kEditSelectAll, "Select All") \
    X(Localization, kEditFind, "Find") \
    X(Localization, kFindFindFile, "Find File") \
    X(Localization, kEditPreferences, "Preferences") \
    X(Localization, kGoBack, "Back") \
    X(Localization, kGoEnclosingFolder, "Enclosing Folder") \
    X(Localization, kGoForward, "Forward") \
    X(Localization, kGoRefresh, "Refresh") \
    X(Localization, kGoComputer, "Computer") \
    X(Localization, kGoHome, "Home") \
    X(Localization, kGoApplications, "Applications") \
    X(Localization, kGoDocuments, "Documents") \
    X(Localization, kGoMarkSnapBack, "Mark As Snap Back") \
    X(Localization, kGoToSnapBack, "Go to Snap Back Folder") \
    X(Localization, kFavorites, "Favorites") \
    X(Localization, kTools, "Tools") \
    X(Localization, kToolsPreviewFile, "Quick Look...") \
    X(Localization, kToolsDelete, "Permanently Delete...") \
    X(Localization, kToolsBatchInfo, "Batch File Info Changer...") \
    X(Localization, kToolsSaveList, "Save File List...") \
    X(Localization, kWindow, "Window") \
    X(Localization, kWindowShowNext, "Show Next") \
    X(Localization, kWindowCollapse, "Collapse Window") \
    X(Localization, kWindowToFront, "Bring All To Front") \
    X(Localization, kWindowNextTab, "Next Tab") \
    X(Localization, kWindowPrevTab, "Previous Tab") \
    X(Localization, kAbout, "About Trovex") \
    X(Localization, kCheckForUpdate, "Check For Update")

// Has to stay outside LocalizedTexts::detail: the functions are defined by qualified name, which
// C++ allows only in an enclosing scope, and each must already be declared in Localization.
TROVEX_MENU_TEXTS(TROVEX_DEFINE_TEXT_ACCESSOR)

namespace LocalizedTexts::detail {

std::span<const Entry> MenuTexts()
{
    // Static, so the returned span stays valid after the call; constexpr, so the table is ready
    // before any start-up code can ask for it.
    static constexpr Entry table[] = {TROVEX_MENU_TEXTS(TROVEX_TEXT_ENTRY)};
    return table;
}

}   // namespace LocalizedTexts::detail
