#include "fs/FileList.h"

#include <sys/stat.h>

#include <unordered_set>

#include "fs/FileCommands.h"
#include "platform/carbon/FileManager.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Attributes.h"
#include "platform/fw/fsys/HiddenNames.h"
#include "platform/fw/fsys/Packages.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/runtime/Thread.h"

FileList::FileList(const fw::Ref<fw::FolderItem>& folder, int32_t whichInfo)
{
    if (!folder) throw fw::NilObjectException();
    fw::Ref<fw::MemoryBlock> ref = FileCommands::FSMakeFSRef(folder);
    if (!ref) throw fw::NilObjectException();

    // The package, alias and invisible flags are worked out here from one read of the
    // folder's ".hidden" and the catalogue fields below, instead of one query per entry.
    const uint32_t request = static_cast<uint32_t>(whichInfo) | carbon::kFSCatInfoPermissions |
                             carbon::kFSCatInfoFinderInfo | carbon::kFSCatInfoNodeFlags;
    const std::string folderPath = folder->NativePath();
    std::vector<std::string> hiddenLines = fw::fsys::ReadHiddenList(folderPath);
    const std::unordered_set<std::string> hidden(hiddenLines.begin(), hiddenLines.end());

    // Each entry becomes its record as it is read, without gathering the folder first.
    auto each = [&](carbon::FSBulkEntry& e) {
        uint32_t flags = 0;
        const uint16_t mode = e.info.permissions.mode;
        if ((mode & S_IFMT) == S_IFLNK) flags |= FastFolderItem::kIsAliasFile;
        if ((e.info.nodeFlags & carbon::kFSNodeIsDirectoryMask) && fw::fsys::HasPackageExtension(e.name) &&
            fw::fsys::IsPackage(fw::fsys::JoinPath(folderPath, e.name)))
            flags |= FastFolderItem::kIsPackage;
        const uint16_t finderFlags = static_cast<uint16_t>((e.info.finderInfo[8] << 8) | e.info.finderInfo[9]);
        if ((!e.name.empty() && e.name[0] == '.') || (finderFlags & fw::fsys::kFinderFlagInvisible) ||
            (!hidden.empty() && hidden.count(e.name)))
            flags |= FastFolderItem::kIsInvisible;

        // The catalogue record is decoded where it lies; the reference is made only for
        // the records that are asked for one.
        pFiles.Append(fw::New<FastFolderItem>(e.info, e.identity, std::move(e.name), folder, flags));
        ++pCount;
        fw::Thread::YieldNow();
    };
    lastError_ = carbon::FSReadFolderEach(reinterpret_cast<const carbon::FSRef*>(ref->Data()), request, each, false);
    if (lastError_ != carbon::noErr) {
        // A read that failed part way is not the folder: no entries rather than some.
        pFiles = {};
        pCount = 0;
    }
}

fw::Ref<FastFolderItem> FileList::Item(int32_t index) const
{
    if (index < 0 || index >= pCount) return nullptr;
    return pFiles[index];
}

void FileList::RemoveItem(int32_t index)
{
    if (index < 0 || index >= pCount) throw fw::OutOfBoundsException();
    pFiles.Remove(index);
    --pCount;
}
