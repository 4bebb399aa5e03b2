// The browser window's new folder and new text file, made in the current folder under the
// first free default name.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "browser/TrovexWND.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsSounds.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/TextStreams.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "strings/Localization.h"

namespace {

std::function<void(const fw::Ref<fw::FolderItem>&)>& NewItemHook()
{
    static std::function<void(const fw::Ref<fw::FolderItem>&)> hook;
    return hook;
}

// The default name with number n ("untitled folder", "untitled folder 1", ...).
std::string Candidate(bool folder, int64_t n)
{
    const std::string base = folder ? Localization::DefaultDirName() : Localization::DefaultTextFileName();
    return n == 0 ? base : base + " " + std::to_string(n);
}

// Makes the empty item; 0, or the error code (kDuplicateName when the name is taken).
int32_t MakeItem(bool folder, const fw::Ref<fw::FolderItem>& item)
{
    if (!fw::fsys::IsValidName(item->Name())) return fw::FileError::kBadName;
    if (folder) {
        item->CreateAsFolder();
        return item->LastErrorCode();
    }
    const fw::Ref<fw::TextOutputStream> stream = item->CreateTextFileExclusive();
    if (!stream) return item->LastErrorCode();
    const int32_t code = stream->LastErrorCode();
    stream->Close();
    return code;
}

}   // namespace

void TrovexWND::SetNewItemHookForTesting(std::function<void(const fw::Ref<fw::FolderItem>& item)> hook)
{
    NewItemHook() = std::move(hook);
}

void TrovexWND::CreateNewFolder() { CreateNewItem(true); }

void TrovexWND::CreateNewTextFile() { CreateNewItem(false); }

void TrovexWND::CreateNewItem(bool folder)
{
    const fw::Ref<fw::FolderItem> target = FileCommands::ResolveAlias(CurrFolder);
    if (!FileCommands::FileIsOK(target)) {
        fw::MsgBox(folder ? Localization::kCantCreateFolder() : Localization::kCantCreateTextFileNoTargetFolder());
        return;
    }
    for (int64_t n = 0;; ++n) {
        // The entry itself, a dangling link too, takes the name; a link is never followed.
        const fw::Ref<fw::FolderItem> item = target->TrueChild(Candidate(folder, n));
        if (item->Exists()) {
            fw::YieldToEventLoop();
            continue;
        }
        if (NewItemHook()) NewItemHook()(item);
        // Made only where nothing is: a name taken since the look moves on to the next number.
        const int32_t code = MakeItem(folder, item);
        if (code == fw::FileError::kDuplicateName) continue;
        if (code != 0) {
            FileCommands::DisplayFSError(
                folder ? Localization::kSystemReportedError() : Localization::kCantCreateTextFile(), code);
            return;
        }
        if (folder) FileCommands::PlayThemeSound("fnew");
        FileCommands::NotifyFolderChange(target);
        return;
    }
}
