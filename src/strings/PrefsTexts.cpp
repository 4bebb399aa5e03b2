// Preferences window.
#include "strings/TextTable.h"

// The key is made from the member name letter for letter, so kPrefsFalvorsDesc is looked up as
// "Localization.kPrefsFalvorsDesc", and renaming a member also changes the key to be looked up.
// Literals side by side in a row join into one text. In kPrefsOpenAtOptions a \r ends each choice,
// the last included, so a plain split at \r gives three choices and an empty fourth piece, which
// code that fills a list from it has to allow for.
#define TROVEX_PREFS_TEXTS(X) \
    X(Localization, kGeneral, "General") \
    X(Localization, kAppearance, "Appearance") \
    X(Localization, kViews, "Views") \
    X(Localization, kFileBrowserBehavior, "File Browser Behavior:") \
    X(Localization, kNewTrovexwindowsOpen, "New Trovex windows open:") \
    X(Localization, kPrefsOpenAtOptions, \
      "Last Place Visited\r" \
      "Home Directory\r" \
      "Other...\r") \
    X(Localization, kSelectFolderToStart, "Select a folder to start at when Quenbrook Trovex is launched...") \
    X(Localization, kEnabledTabbedBrowsing, "Enable Tabbed Browsing") \
    X(Localization, kCollapseAllFolders, "Collapse All Folders On Tab Switch") \
    X(Localization, kShowChildFolderConnections, "Show Child Folder Connections") \
    X(Localization, kPrefsExpandOneClick, "Expand Folders With Single Click") \
    X(Localization, kPrefsSortFolderFirst, "Sort Folders First") \
    X(Localization, kPrefsCheckForUpdate, "Check For Update On Open") \
    X(Localization, kDefaultSettings, "Default Settings:") \
    X(Localization, kDefaultView, "Default File View") \
    X(Localization, kDefaultShelfSize, "Default Shelf Size:") \
    X(Localization, kPrefsFileViewFont, "File View Font:") \
    X(Localization, kPrefsFileViewSize, "File View Text Size:") \
    X(Localization, kPrefsShowColumns, "Show Columns:") \
    X(Localization, kSpringLoadingFoldersDelay, "Spring Loading Folders Delay:") \
    X(Localization, kPrefsThumbnailViewBehavior, "Thumbnail View Behavior:") \
    X(Localization, kPrefsOnlyShowPictures, "Only Show Pictures Less Than") \
    X(Localization, kPreviewMovies, "Preview Movies") \
    X(Localization, kPrefsFalvorsDesc, \
      "Flavors let you customize the look of each Trovex window. You can change flavors from the View menu.") \
    X(Localization, kNewFlavor, "New Flavor") \
    X(Localization, kTextColor, "Text Color:") \
    X(Localization, kPrefsEvenRows, "Even Rows:\r") \
    X(Localization, kPrefsOddRows, "Odd Rows:") \
    X(Localization, kPrefsHighlight, "Highlight:") \
    X(Localization, kPrefsSelectedText, "Selected Text:") \
    X(Localization, kOpenString, \
      "This document describes user preferences for the application Trovex. You cannot open or print this document. " \
      "To be effective, this document must be stored in the Preferences folder in the System Folder")

// Needs no separators, since each function body closes itself. A row whose member is not declared
// in Localization stops the build here.
TROVEX_PREFS_TEXTS(TROVEX_DEFINE_TEXT_ACCESSOR)

namespace LocalizedTexts::detail {

std::span<const Entry> PrefsTexts()
{
    // The array takes its length from the rows, so the span covers exactly those, in their order;
    // All() puts them after the browser texts and before the info texts.
    static constexpr Entry table[] = {TROVEX_PREFS_TEXTS(TROVEX_TEXT_ENTRY)};
    return table;
}

}   // namespace LocalizedTexts::detail
