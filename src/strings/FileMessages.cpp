// File operation messages and alerts.
#include "strings/TextTable.h"

// Holds the texts for failed, refused or doubtful file operations and expands them into accessors
// and into the table behind FileMessages(). The accessors return the texts with "^0" still in
// them; the caller puts in the name, number or limit. A long text is written as several adjacent
// literals, which the compiler joins without adding anything, so each piece carries its own space
// at the break. A comma between two pieces would make a further macro argument and break the row.
// A "\r" that ends a paragraph followed by a "\r" alone gives one blank line.
#define TROVEX_FILE_MESSAGES(X) \
    X(Localization, kSystemReportedError, "The proccess could not be completed because the system reported an error.") \
    X(Localization, kCantDeleteItem, \
      "The item '^0' can not be deleted because the system reported an error.\r" \
      "\r" \
      "Error: ") \
    X(Localization, kCantDeleteVolume, "'^0' is a volume. A volume can not be deleted or moved to the Trash.") \
    X(Localization, kCantMoveFile, \
      "The item could not be moved to the destination folder because the system reported an error.") \
    X(Localization, kFileWithNameAlreadyExists, \
      "A file with the name '^0' already exists in the destination folder. Would you like to replace the conflicted " \
      "item?") \
    X(Localization, kDontReplace, "Don't Replace") \
    X(Localization, kReplace, "Replace") \
    X(Localization, kDestinationNotExist, "The destination directory does not exist.") \
    X(Localization, kFileNotFound, "The file could not be found") \
    X(Localization, kIncorrectPerm, "You do not have the correct permissions to carry out this task.") \
    X(Localization, NotEnoughMemory, "Not enough memory to perform this task.") \
    X(Localization, kCantuseName, "The specified name can not be used. Please choose another one.") \
    X(Localization, kNotEnoughFreeSpace, "Not enough free space on volume") \
    X(Localization, kIncorrectAccess, "You do not have the correct access to the file.") \
    X(Localization, kResourceNotFound, "Resource not found") \
    X(Localization, kCantMoveIntoChild, "Can't move into child folder") \
    X(Localization, kDirNotFound, "Directory not found or incomplete pathname") \
    X(Localization, kNotEnoughMemToLaunch, "Not enough room to launch application with special requirements") \
    X(Localization, kNoteEnoughMemoryForPart, \
      "Not enough memory to allocate the partition size specified in the 'SIZE' resource") \
    X(Localization, kErrorInParameterList, "Error in user parameter list") \
    X(Localization, kFileNameAlreadyExists, "File with that name already exists in the destination folder") \
    X(Localization, kFileBusy, "File busy, directory not empty, or working directory control block open") \
    X(Localization, kDestinationVolumeLocked, "Destination volume is locked") \
    X(Localization, kFileIsLocked, "File is locked") \
    X(Localization, kVolumeWriteProtected, "Destination volume is write protected") \
    X(Localization, kDestinationFolderNotFound, "Destination folder could not be found") \
    X(Localization, kNameTooLong, "The name is too long. Names in this folder can be at most ^0 bytes long.") \
    X(Localization, kBadFileName, "Bad file name or attempt to move into file") \
    X(Localization, kIOError, "I/O error") \
    X(Localization, kNoVolumeExists, "No such volume exists") \
    X(Localization, kConfirmDelete, "Are you sure you want to delete '^0'? Once deleted it will be unrecoverable.") \
    X(Localization, kCantAddToShelfInvisible, \
      "The file ^0 is invisible. Invisible files can not be added to the links bar. Would you like to make this file " \
      "visible?\r" \
      "\r" \
      "Warning: Making invisible files visible may result in unpredictable behavior from the Finder or other " \
      "applications. ") \
    X(Localization, kCantAddToShelf, \
      "Could not add the Item to the Shelf\r" \
      "\r" \
      "The file ^0 could not be added to the shelf because it has already been added.") \
    X(Localization, kNoApplicationForDocument, \
      "The document '^0' could not be opened because no application is set to open it.") \
    X(Localization, kAliasOriginalNotFound, \
      "The alias '^0' could not be opened because its original item could not be found.") \
    X(Localization, kAliasLoops, "The alias '^0' could not be opened because it leads back to itself.") \
    X(Localization, kCantCreateAlias, \
      "An alias could not be created for the specified item because it could not be found.") \
    X(Localization, kCantCreateFolder, \
      "A new folder could not be created because the specified target folder could not be found.") \
    X(Localization, kCantCreateTextFileNoTargetFolder, \
      "A new text file could not be created because the specified target folder could not be found.") \
    X(Localization, kItemNoLongerFoundRemove, \
      "The item can no longer be found. Trovex will now remove it from the list. You might want to refresh the " \
      "folder.") \
    X(Localization, kFolderGone, "^0 (no longer found)") \
    X(Localization, kFolderLookedFor, "^0 (being looked for)") \
    X(Localization, kCantUnmountVolumes, \
      "Unable to unmount volume\r" \
      "\r" \
      "Make sure you quit all applications running on the this volume and it is not in use by other applications.") \
    X(Localization, kAppleEventError, \
      "An Apple Event error occured and Trovex was not able to complete the process.\r" \
      "\r" \
      "You can deselect the use finder options in the preferences to fix this problem.") \
    X(Localization, kCantFindManual, \
      "The manual can not be opened because the Documentation folder included in the Trovex folder could not be " \
      "found. You should try redownloading the Trovex archive.") \
    X(Localization, kCantFindManualInDocFolder, \
      "The manual could not be opened because it could not be found within the Documentation folder. You should try " \
      "redownloading the Trovex archive.") \
    X(Localization, kCantTrashVolume, "The volume '^0' cannot be moved to the Trash.") \
    X(Localization, kAttributesNotKept, \
      "The item '^0' was copied, but some of its extended attributes could not be kept: the destination does not " \
      "support them.") \
    X(Localization, kEmptyTrashConfirm, "Empty the Trash? ^0 items will be deleted permanently.")

// Makes one function per row, such as Localization::kCantDeleteItem(). That text needs two steps
// from its caller: put the item's name in place of "^0", then append the error, since the text
// ends with "Error: " and its space. Replacing only the first "^0" matters for names: an item
// called "a^0b" shows up as 'a^0b', with its own "^0" left alone. A member name may stand in one
// row only, across the other Localization lists too, or the function would be defined twice.
TROVEX_FILE_MESSAGES(TROVEX_DEFINE_TEXT_ACCESSOR)

namespace LocalizedTexts::detail {

// Gives read access to the rows as key parts and English text. The texts in it are the raw ones,
// with "^0" and "\r" in place, because neither is touched when the table is built. The view can be
// kept for as long as the program runs, as the array behind it is static and constant.
std::span<const Entry> FileMessages()
{
    // The second expansion of the same list, so a changed wording reaches accessor and table
    // together. Entry has to be usable in a constant expression, and a row that is not one fails
    // at compile time. The rows keep the order of the list.
    static constexpr Entry table[] = {TROVEX_FILE_MESSAGES(TROVEX_TEXT_ENTRY)};
    // Array to span is an implicit conversion that carries the number of rows along, so there is
    // no end marker or separate count to keep up to date.
    return table;
}

}   // namespace LocalizedTexts::detail
