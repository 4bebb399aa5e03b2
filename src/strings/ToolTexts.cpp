// Tool windows and update check.
#include "strings/TextTable.h"

// The order in kFormatOptions is bound to SaveListWND, which goes by position: 0 writes tabs, 1
// commas, and 2 enables the field for a typed separator. A translation may reword these choices
// but not move, add or drop one. In kNewVersionAvailable the \r is just a line break within a
// message. "Move To Trash" stands here as kMoveToTrash and in the menu as kFileMoveToTrash; with
// separate keys the two can be translated apart. kUpdateCheckFailed holds the mark ^0, and its
// accessor takes no argument to put in its place.
#define TROVEX_TOOL_TEXTS(X) \
    X(Localization, kSaveFileList, "Save File List") \
    X(Localization, kLocation, "Location") \
    X(Localization, kVisibility, "Visibility") \
    X(Localization, kFormatOptions, \
      "Tab Delimited\r" \
      "Comma Delimited\r" \
      "Other") \
    X(Localization, kCharacter, "Character:") \
    X(Localization, kSelectSaveListLocation, "Select a location to save the file list too...") \
    X(Localization, kCantCreateTextFile, "Could not create the text file because the disk could not be written to.") \
    X(Localization, kFilterName, "File Name:") \
    X(Localization, kNewFilterDesc, \
      "Select the criteria that must be met for the files that should be listed in the Filter List.") \
    X(Localization, kFilterOptions, \
      "Mac Type\r" \
      "Mac Creator\r" \
      "Date Modified\r" \
      "Date Created\r" \
      "Size\r" \
      "Extension") \
    X(Localization, kSameAs, "Same As...") \
    X(Localization, kFilterColumn, "Filter Column") \
    X(Localization, kPermanentlyDeleteFilesDesc, \
      "Permanently delete the following files. These files will be unrecoverable once deleted. If you do not want " \
      "the files to be permanently deleted you can move them to the trash.") \
    X(Localization, kMoveToTrash, "Move To Trash") \
    X(Localization, kConfirmDeleteSelectedFiles, \
      "Are you sure you want to delete the listed file and folders? Once deleted they will be unrecoverable.") \
    X(Localization, kDeleteWindowTitle, "Delete Items") \
    X(Localization, kListedItemsNotDeleted, \
      "These items were not deleted: another item now stands where each was listed.") \
    X(Localization, kListedItemsNotTrashed, \
      "These items were not moved to the Trash: another item now stands where each was listed.") \
    X(Localization, kPreparingToCopy, "Preparing to copy...") \
    X(Localization, kItemsToBeCopied, "Items remaining to be copied:") \
    X(Localization, kCommandToStop, "Press command-. to stop") \
    X(Localization, kCopying, "Copying") \
    X(Localization, kControlPeriodOrEscToStop, "Press Esc or Ctrl+. to stop") \
    X(Localization, kPreparingToDelete, "Preparing to delete...") \
    X(Localization, kItemsDeleted, "Items deleted:") \
    X(Localization, kDeleting, "Deleting") \
    X(Localization, kTo, "to") \
    X(Localization, kConnecting, "Connecting...") \
    X(Localization, kConnected, "Connected") \
    X(Localization, kLatestVersion, "Latest Version:") \
    X(Localization, kYourVersion, "Your Version:") \
    X(Localization, kDownload, "Download") \
    X(Localization, kNewVersionAvailableNote, \
      "A newer version of Quenbrook Trovex is available. You can download the update free to try it out. A list of " \
      "what's new can be found below.") \
    X(Localization, kNoNewVersion, "The version you are using is the latest version available.") \
    X(Localization, kNewVersionAvailable, \
      "A newer version of Quenbrook Trovex is available. Would you like to update your version?\r" \
      "Click the 'More Information' button to find out what's new and to download the update.") \
    X(Localization, kNotNow, "Not Now") \
    X(Localization, kUpdateServerUnreachable, "the server could not be reached.") \
    X(Localization, kUpdateCheckFailed, "The check for a newer version failed: ^0")

// Each function asks for its text anew on every call and returns its own std::string, so a caller
// may keep the result, but a kept copy does not follow later changes.
TROVEX_TOOL_TEXTS(TROVEX_DEFINE_TEXT_ACCESSOR)

namespace LocalizedTexts::detail {

std::span<const Entry> ToolTexts()
{
    // Function addresses and literals are constants, so the table needs no code at start-up. The
    // string views point at literals, which live as long as the program.
    static constexpr Entry table[] = {TROVEX_TOOL_TEXTS(TROVEX_TEXT_ENTRY)};
    return table;
}

}   // namespace LocalizedTexts::detail
