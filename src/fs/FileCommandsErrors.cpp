/*
 * Turns status codes into the messages the user sees. ErrorText maps a code to its sentence,
 * GetFileSystemError puts the number in front, and DisplayFSError adds a caption and shows the
 * alert. The codes are statuses, not errno values, so callers holding an errno convert it first,
 * as the copy and delete code does with ErrnoToStatus.
 */
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"

#include "platform/finder/FileOps.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/Localization.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace FileCommands {

namespace {

std::string ErrorText(int32_t code)
{
    switch (code) {
    case 100:
        return Localization::kDestinationNotExist();
    case 101:
        return Localization::kFileNotFound();
    case 102:
        return Localization::kIncorrectPerm();
    case 103:
        return Localization::NotEnoughMemory();
    case 104:
        return "File in use";
    case 105:
        return Localization::kCantuseName();
    case -35:
        return Localization::kNoVolumeExists();
    case -36:
        return Localization::kIOError();
    case -37:
        return Localization::kBadFileName();
    case -43:
        return Localization::kDestinationFolderNotFound();
    case -44:
        return Localization::kVolumeWriteProtected();
    case -45:
        return Localization::kFileIsLocked();
    case -46:
        return Localization::kDestinationVolumeLocked();
    case -47:
        return Localization::kFileBusy();
    case -48:
        return Localization::kFileNameAlreadyExists();
    case -49:
        return "File in use";
    case -50:
        return Localization::kErrorInParameterList();
    case -108:
        return Localization::kNoteEnoughMemoryForPart();
    case -109:
        return Localization::kNotEnoughMemToLaunch();
    case -120:
        return Localization::kDirNotFound();
    case -122:
        return Localization::kCantMoveIntoChild();
    case -192:
        return Localization::kResourceNotFound();
    case -5000:
        return Localization::kIncorrectAccess();
    case -5008:
        return Localization::kNotEnoughFreeSpace();
    default:
        // An unlisted code has no sentence, but GetFileSystemError still shows its number: -1234
        // becomes "(-1234) ".
        return {};
    }
}

}   // namespace

std::string GetFileSystemError(int32_t code)
{
    if (code == 0) return {};
    return "(" + std::to_string(code) + ") " + ErrorText(code);
}

void DisplayFSError(const std::string& caption, int32_t code)
{
    // Zero means success and shows nothing, so a caller may pass its status on without testing it,
    // as FSCreateDir does.
    if (code == 0) return;
    const std::string message = caption + fw::EndOfLine() + fw::EndOfLine() + GetFileSystemError(code);
    fw::Beep();
    fw::MsgBox(message);
}

void DisplayFSError(int32_t code) { DisplayFSError(Localization::kSystemReportedError(), code); }

// A notice, not an error: CopyFolder and FSCatMove give it after the item has arrived, just before
// they answer true. It therefore has no beep and no code, and shows only the last part of the
// path.
void ReportAttributesNotKept(const std::string& path)
{
    fw::MsgBox(
        fw::ReplaceAll(Localization::kAttributesNotKept(), "^0", fw::fsys::DisplayText(fw::fsys::BaseName(path))));
}

}   // namespace FileCommands
