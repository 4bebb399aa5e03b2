// The browser window's File and Tools menu commands: open, trash, duplicate, aliases, the
// shelf, reveal, Quick Look, and the hand-offs to the tool windows.

#include <exception>
#include <optional>
#include <utility>

#include "browser/TrovexWND.h"
#include "controls/NotifyingEditField.h"
#include "core/MGlobals.h"
#include "core/StdAlert.h"
#include "fileview/input/WalkYield.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/AppleEventMaster.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "fs/FolderLook.h"
#include "fs/QuickLookPreview.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/files/Localization.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "strings/Localization.h"

namespace {

// Where a copy or an alias of the item goes: beside it, or on the Desktop for a volume.
fw::Ref<fw::FolderItem> DestinationFor(const fw::Ref<fw::FolderItem>& item)
{
    fw::Ref<fw::FolderItem> parent = item->Parent();
    return FileCommands::FileIsOK(parent) ? parent : fw::SpecialFolder::Desktop();
}

}   // namespace

// Every handler answers False so the command may go on to the application.

bool TrovexWND::_FileNewFolder_Action()
{
    CreateNewFolder();
    return false;
}

bool TrovexWND::_FileOpen_Action()
{
    OpenItem(nullptr, false);
    return false;
}

bool TrovexWND::_FileOpenIn_Action()
{
    fw::OpenDialog dialog;
    dialog.PromptText = Localization::kSelectAppToOpen();
    dialog.Filter = "APPL";
    const fw::Ref<fw::FolderItem> application = dialog.ShowModalWithin(*this);
    if (FileCommands::FileIsOK(application)) OpenItem(application, false);
    return false;
}

bool TrovexWND::_FileGetInfo_Action()
{
    GetSelectedInfo();
    return false;
}

bool TrovexWND::TrashSelectedItem(const fw::Ref<fw::FolderItem>& item)
{
    // Looked at on a worker, as the move is: a disk that does not answer holds up the command,
    // not the window.
    bool volume = false;
    fw::RunOnWorkerThread([&item, &volume] { volume = FileCommands::IsVolume(item); });
    if (volume) {
        // Trashing a volume's root would mean moving every file of it.
        fw::Beep();
        StdAlert::STDMsg(fw::ReplaceAll(Localization::kCantTrashVolume(), "^0", item->DisplayName()));
        return false;
    }
    // Reports for itself why an item could not go; the item then stays where it was.
    return FileCommands::MoveFileToTrash(item);
}

bool TrovexWND::_FileMoveToTrash_Action()
{
    const fw::Ref<cFolderLister> tree = List1();
    const fw::Ref<cFileLister> pane = CanvFileList();
    if (!(tree && tree->HasFocus) && !(pane && pane->HasFocus)) return false;
    GetSelectedFiles();
    // The records name the selected objects by (device, inode): a file put under a selected
    // name meanwhile is not taken for it. A copy, as a yield may let another command refill
    // the selection.
    const auto selection = SelectedFiles;
    // One repaint at the end: repainting after each item looks up every shown row's file
    // again, which made trashing thousands of items crawl.
    bool trashed = false;
    {
        std::optional<DragCanvas::NoUpdateRaised> quiet;
        if (pane) quiet.emplace(*pane);
        WalkYield yield;
        for (int64_t i = selection.Ubound(); i >= 0; --i) {
            // A copy of the record is resolved on a worker: the window keeps using its own.
            fw::Ref<fw::FolderItem> item;
            bool there = false;
            fw::RunOnWorkerThread([record = RecordCopy(selection[i]), &item, &there] {
                item = FileCommands::ResolveAlias(record);
                there = FileCommands::FileIsOK(item);
            });
            if (there && TrashSelectedItem(item)) trashed = true;
            yield.Step();
        }
    }
    if (trashed && pane && pane->HasFocus) pane->Update();
    return false;
}

bool TrovexWND::_FileDuplicate_Action()
{
    GetSelectedFiles();
    if (SelectedFiles.Empty()) return false;
    const fw::Ref<cFileLister> pane = CanvFileList();
    {
        DragCanvas::NoUpdateRaised quiet(*pane);
        const auto selection = SelectedFiles;
        WalkYield yield;
        for (int64_t i = 0; i <= selection.Ubound(); ++i) {
            const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(selection[i]);
            if (FileCommands::FileIsOK(item)) {
                fw::Ref<fw::FolderItem> copy;
                FileCommands::CopyFolder(item, DestinationFor(item), copy);
            }
            yield.Step();
        }
    }
    pane->Update();
    return false;
}

bool TrovexWND::_FileMakeAlias_Action()
{
    GetSelectedFiles();
    if (SelectedFiles.Empty()) return false;
    const auto selection = SelectedFiles;
    WalkYield yield;
    for (int64_t i = 0; i <= selection.Ubound(); ++i) {
        const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(selection[i]);
        if (!FileCommands::FileIsOK(item)) {
            fw::MsgBox(Localization::kCantCreateAlias());
            return true;
        }
        fw::Ref<fw::FolderItem> alias;
        FileCommands::MakeAlias(item, DestinationFor(item), alias);
        yield.Step();
    }
    CanvFileList()->Update();
    return false;
}

bool TrovexWND::_FileShowOriginal_Action()
{
    GetSelectedFiles();
    if (SelectedFiles.Empty()) return false;
    const fw::Ref<fw::FolderItem> alias = FileCommands::ResolveAlias(SelectedFiles[0]);
    if (!FileCommands::FileIsOK(alias) || !alias->Alias()) return false;
    const fw::Ref<fw::FolderItem> parent = alias->Parent();
    fw::Ref<fw::FolderItem> target = parent ? parent->Child(alias->Name()) : nullptr;
    // A link whose target is gone comes back as the link itself.
    if (!FileCommands::FileIsOK(target) || target->Alias()) {
        fw::Beep();
        return false;
    }
    if (!target->Directory()) target = target->Parent();
    if (FileCommands::FileIsOK(target)) CanvFileList()->mFileDoubleClicked(target);
    return false;
}

bool TrovexWND::_FileAddToShelf_Action()
{
    GetSelectedFiles();
    const auto selection = SelectedFiles;
    WalkYield yield;
    for (int64_t i = 0; i <= selection.Ubound(); ++i) {
        // A copy of the record is resolved on a worker, as AddLink looks at the item: a disk that
        // does not answer holds up the command, not the window; keys typed meanwhile wait.
        const fw::Ref<fw::FolderItem> item = ReadOnWorker<fw::Ref<fw::FolderItem>>(
            [record = RecordCopy(selection[i])] {
                const fw::Ref<fw::FolderItem> found = FileCommands::ResolveAlias(record);
                return FileCommands::FileIsOK(found) ? found : nullptr;
            },
            fw::WorkerWait::HoldInput);
        if (Destroying()) return false;
        if (item) AddLink(item, true, -1);
        yield.Step();
    }
    return false;
}

bool TrovexWND::_FileRevealInFinder_Action()
{
    try {
        GetSelectedFiles();
        const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(SelectedFiles[0]);
        const std::string hidden = FileCommands::GetInvisibleFileNames(item->Parent());
        if (FileCommands::IsInvisibleFile(item, hidden)) fw::Beep();
        else MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(item));
    } catch (const std::exception&) {
        fw::Beep();
    }
    return false;
}

bool TrovexWND::_FindFindFile_Action()
{
    // Aqua always: the focus goes to the search text.
    if (const auto field = EdiRoundField()) field->SetFocus();
    return false;
}

bool TrovexWND::_ToolsPreviewFile_Action()
{
    // Without the preview window there is nothing to show the items in.
    if (!MGlobals::QL) fw::Beep();
    else CanvFileList()->ShowQuickLook();
    return false;
}

bool TrovexWND::_ToolsPermanentlyDelete_Action()
{
    DeleteSelectedFiles();
    return false;
}

bool TrovexWND::_ToolsBatchInfoChanger_Action()
{
    BrowserHost::Call(BrowserHost::Installed().batchInfoChanger);
    return false;
}

bool TrovexWND::_ToolsSaveFileList_Action()
{
    BrowserHost::Call(BrowserHost::Installed().saveFileList, *this);
    return false;
}
