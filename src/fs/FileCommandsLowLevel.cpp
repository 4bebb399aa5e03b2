#include "fs/FileCommands.h"

#include "fs/FileCommandsSounds.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"

namespace FileCommands {

bool FileIsOK(const fw::Ref<fw::FolderItem>& item) { return item && item->Exists(); }

fw::Ref<fw::MemoryBlock> FSMakeFSRef(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
    auto block = fw::NewMemoryBlock(sizeof(carbon::FSRef));
    if (carbon::FSPathMakeRef(item->NativePath(), reinterpret_cast<carbon::FSRef*>(block->Data())) != carbon::noErr)
        return nullptr;
    return block;
}

fw::Ref<fw::MemoryBlock> CreateFSSpec(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
    auto block = fw::NewMemoryBlock(sizeof(carbon::FSSpec));
    // The status is not looked at: an item that does not exist yet still gets its FSSpec.
    carbon::FSMakeFSSpec(static_cast<carbon::FSVolumeRefNum>(item->MacVRefNum()), item->MacDirID(), item->Name(),
                         reinterpret_cast<carbon::FSSpec*>(block->Data()));
    return block;
}

int32_t FSGetFolderitemID(const fw::Ref<fw::FolderItem>& item, bool)
{
    if (!FileIsOK(item)) return -1;
    if (item->MacDirID() == 1) return carbon::fsRtDirID;
    fw::Ref<fw::MemoryBlock> ref = FSMakeFSRef(item);
    if (!ref) throw fw::NilObjectException();
    carbon::FSCatalogInfo info{};
    if (carbon::FSGetCatalogInfo(reinterpret_cast<const carbon::FSRef*>(ref->Data()), carbon::kFSCatInfoNodeID, &info,
                                 nullptr, nullptr, nullptr) != carbon::noErr)
        return 0;
    return static_cast<int32_t>(info.nodeID);
}

int32_t FSRenameWithoutNotice(const fw::Ref<fw::FolderItem>& item, const std::string& newName)
{
    if (!item) throw fw::NilObjectException();
    // A typed name is one path component; the file object refuses anything else and
    // never renames over an existing item.
    if (!fw::fsys::IsValidName(newName)) return fw::FileError::kBadName;
    item->Name(newName);
    return item->LastErrorCode();
}

int32_t FSRenameLong(const fw::Ref<fw::FolderItem>& item, const std::string& newName)
{
    if (!item) throw fw::NilObjectException();
    // The item and its folder are looked at and the item renamed on a worker: a disk that does
    // not answer holds up the rename, not the window. Keys typed meanwhile wait, in order.
    fw::Ref<fw::FolderItem> parent;
    int32_t code = 0;
    fw::RunOnWorkerThread([&] {
        parent = item->Parent();
        code = FSRenameWithoutNotice(item, newName);
    });
    if (parent && code == 0) NotifyFolderChange(parent);
    return code;
}

int32_t FSRename(const fw::Ref<fw::FolderItem>& item, const std::string& newName)
{
    return FSRenameLong(item, newName);
}

bool FSCreateDir(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) throw fw::NilObjectException();
    int32_t code = 0;
    if (!fw::fsys::IsValidName(item->Name())) {
        code = fw::FileError::kBadName;
    } else {
        item->CreateAsFolder();
        code = item->LastErrorCode();
    }
    if (code == 0) {
        PlayThemeSound("fnew");
        NotifyFolderChange(item->Parent());
    }
    DisplayFSError(code);
    return code == 0;
}

int32_t FSDeleteObject(const fw::Ref<fw::FolderItem>& item)
{
    fw::Ref<fw::MemoryBlock> ref = FSMakeFSRef(item);
    if (!ref) throw fw::NilObjectException();
    return carbon::FSDeleteObject(reinterpret_cast<const carbon::FSRef*>(ref->Data()));
}

int32_t FSDelete(const fw::Ref<fw::FolderItem>& item) { return FSDeleteObject(item); }

void NotifyFolderChange(const fw::Ref<fw::FolderItem>& folder)
{
    if (!folder) return;
    pluginkit::FolderChangedNotificationMBS::NotifyFolder(folder);
}

}   // namespace FileCommands
