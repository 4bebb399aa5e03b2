#include "fs/FileList.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "fs/FileCommands.h"
#include "platform/carbon/FileManager.h"
#include "platform/carbon/LaunchServices.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/runtime/Thread.h"

namespace {

bool HasPackageExtension(const std::string& name)
{
    static const char* const kExt[] = {".app", ".bundle", ".framework", ".plugin", ".kext"};
    for (const char* e : kExt) {
        const size_t n = std::strlen(e);
        if (name.size() > n && strncasecmp(name.c_str() + name.size() - n, e, n) == 0) return true;
    }
    return false;
}

}  // namespace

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
        if ((e.info.nodeFlags & carbon::kFSNodeIsDirectoryMask) && HasPackageExtension(e.name) &&
            carbon::LSIsPackagePath(fw::fsys::JoinPath(folderPath, e.name)))
            flags |= FastFolderItem::kIsPackage;
        const uint16_t finderFlags = static_cast<uint16_t>((e.info.finderInfo[8] << 8) | e.info.finderInfo[9]);
        if ((!e.name.empty() && e.name[0] == '.') || (finderFlags & fw::fsys::kFinderFlagInvisible) ||
            (!hidden.empty() && hidden.count(e.name)))
            flags |= FastFolderItem::kIsInvisible;

        // The catalogue record is decoded where it lies; only the reference is kept.
        auto entryRef = fw::New<fw::MemoryBlock>(&e.ref, static_cast<int64_t>(sizeof e.ref));
        pFiles.Append(fw::New<FastFolderItem>(e.info, entryRef, std::move(e.name), folder, flags));
        ++pCount;
        fw::Thread::YieldNow();
    };
    lastError_ = carbon::FSReadFolderEach(reinterpret_cast<const carbon::FSRef*>(ref->Data()), request, each);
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
