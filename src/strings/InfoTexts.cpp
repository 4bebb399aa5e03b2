// Information windows: Get Info, batch changer, date editor.
#include "strings/TextTable.h"

// Supplies the labels, choices and messages of the information windows from one list, expanded
// into accessors and into the table behind InfoTexts(). Punctuation is part of a text: kInfoSize
// is "Size:" with its colon, while kSize in the browser texts is "Size", so the two do not stand
// in for each other. Commas inside the quotes, as in "July 1, 1985", do not split the macro's
// arguments; a comma outside them would.
#define TROVEX_INFO_TEXTS(X) \
    X(Localization, kWhere, "Where:") \
    X(Localization, kInfoSize, "Size:") \
    X(Localization, kCreated, "Created:") \
    X(Localization, kModified, "Modified:") \
    X(Localization, kVersion, "Version:") \
    X(Localization, kMacType, "Mac Type") \
    X(Localization, kMacCreator, "Mac Creator") \
    X(Localization, kVisible, "Visible") \
    X(Localization, kLocked, "Locked") \
    X(Localization, kExtensionVisible, "Extension Visible") \
    X(Localization, kCalculatingSize, "Calculating Size...") \
    X(Localization, kGetFinderInfo, "Get Finder Info") \
    X(Localization, kAliasOnDesktop, "Alias On Desktop") \
    X(Localization, kTodaysDate, "Today's Date") \
    X(Localization, kSelectApplication, "Select an application...") \
    X(Localization, kCantGetFIleInfo, \
      "You can not get the file info for the selected item because it could not be found.") \
    X(Localization, kCantModifyInfoFileNotFound, \
      "You can not modify the info for the file or folder because it can no longer be found.") \
    X(Localization, kBatchInfoChanger, "Batch Info Changer") \
    X(Localization, kBatchInfoDesc, \
      "Modify information for a number of files and folders at once. Leave any fields blank if you do not want to " \
      "modify that particular file info.") \
    X(Localization, kComment, "Comment") \
    X(Localization, kChangeFinderFlags, "Change Finder Flags") \
    X(Localization, kChangeTypeCreator, "Change Type/Creator") \
    X(Localization, kCreator, "Creator") \
    X(Localization, kFilesAndFolders, "File And Folders") \
    X(Localization, kFiles, "Files") \
    X(Localization, kFolders, "Folders") \
    X(Localization, kSelectedItemsOnly, "SelectedItemsOnly") \
    X(Localization, kReplaceFirst, "Replace First") \
    X(Localization, kReplaceAll, "Replace All") \
    X(Localization, kAppend, "Append") \
    X(Localization, kRemoveFirst, "Remove First") \
    X(Localization, kRemoveAll, "RemoveAll") \
    X(Localization, kUnchanged, "Unchanged") \
    X(Localization, kNoBrowserWindowOpened, \
      "Unable to complete process because no browser window is currently opened. Select New Browser from the file " \
      "menu to open a new browser window.") \
    X(Localization, kCantFindDirInTrovexWindow, \
      "The current directory could not be found in the frontmost Trovex window. Please specify a working directory " \
      "to apply your changes.") \
    X(Localization, kCantLaunchFiles, \
      "Some files could not be launched because the system reported an error:\r" \
      "\r") \
    X(Localization, kSetDate, "Set Date") \
    X(Localization, kEnterDateTime, "Enter date and time settings:") \
    X(Localization, kDate, "Date") \
    X(Localization, kMonth, "Month") \
    X(Localization, kDay, "Day") \
    X(Localization, kYear, "Year") \
    X(Localization, kTime, "Time") \
    X(Localization, kInvalidDate, \
      "The date and time that you entered is invalid. Date may be in the format of July 1, 1985 or 07/01/85. The " \
      "time may be specified as 3:30:01 PM.") \
    X(Localization, kBatchMoreFailures, "and ^0 more") \
    X(Localization, kBatchStoppedLeft, "Stopped: ^0 items were left unchanged.")

// Defines the functions that Localization.h declares under the same names. A row without a
// declaration there could not be called through the header, and a declaration without a definition
// fails at link time once it is used.
TROVEX_INFO_TEXTS(TROVEX_DEFINE_TEXT_ACCESSOR)

namespace LocalizedTexts::detail {

// The table in list form, for code that needs the rows together and not one text by name.
std::span<const Entry> InfoTexts()
{
    // Built from the same rows as the accessors above, with the separators coming from
    // TROVEX_TEXT_ENTRY. Being static, the array outlives the call.
    static constexpr Entry table[] = {TROVEX_INFO_TEXTS(TROVEX_TEXT_ENTRY)};
    // The length follows from the array's type, so adding or removing a row needs no change here.
    return table;
}

}   // namespace LocalizedTexts::detail
