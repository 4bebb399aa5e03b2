/*
 * Lists one folder level, all within the constructor. The folder's hidden names are read first,
 * then each entry is tested against them, unless invisible files are to be shown. What passes goes
 * to AllFileDps, and the folders among it to FolderDps as well.
 */
#include "fs/GetFolderFiles.h"

#include <unordered_set>

#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/runtime/Thread.h"

namespace {

// What FileCommands::IsInvisibleFile answers for an entry, with the folder's ".hidden"
// read once for the whole folder instead of once for every entry. Entries that are not
// directly inside the folder (an alias's target elsewhere) are asked the usual way.
bool HiddenEntry(const fw::Ref<fw::FolderItem>& item, const std::string& folderPath,
                 const std::unordered_set<std::string>& listed, const std::string& hiddenNames)
{
    // The tests on the name come before those that read the disk. An entry whose test throws
    // counts as visible.
    try {
        const std::string& path = item->NativePath();
        // For folder "/a", an alias resolved to "/b/x" has the parent "/b", so the lists read for
        // "/a" do not apply to it.
        if (path == "/" || fw::fsys::ParentPath(path) != folderPath)
            return FileCommands::IsInvisibleFile(item, hiddenNames);
        const std::string name = fw::fsys::BaseName(path);
        if (!name.empty() && name[0] == '.') return true;
        if (FileCommands::IsListedInHiddenNames(hiddenNames, name)) return true;
        const std::string info = fw::fsys::ReadFinderInfo(path);
        // The flags are big-endian: bytes 0x40 and 0x00 make 0x4000. The unsigned casts keep a
        // byte above 0x7F from spreading its sign bit.
        const uint16_t flags =
            static_cast<uint16_t>((static_cast<unsigned char>(info[8]) << 8) | static_cast<unsigned char>(info[9]));
        if (flags & fw::fsys::kFinderFlagInvisible) return true;
        if (name.find('\n') == std::string::npos && listed.count(name) && item->Exists()) return true;
        return false;
    } catch (...) {
        return false;
    }
}

}   // namespace

GetFolderFiles::GetFolderFiles(const fw::Ref<fw::FolderItem>& folder, bool collectFolders, int32_t depth)
{
    if (!folder) throw fw::NilObjectException();
    const std::string hidden = FileCommands::GetInvisibleFileNames(folder);
    const std::string& folderPath = folder->NativePath();
    const std::vector<std::string> lines = fw::fsys::ReadHiddenList(folderPath);
    const std::unordered_set<std::string> listed(lines.begin(), lines.end());
    const int32_t count = folder->Count();
    // Item counts from 1, so the last index is count itself.
    for (int32_t i = 1; i <= count; ++i) {
        fw::Ref<fw::FolderItem> item = folder->Item(i);
        if (item) {
            if (MGlobals::ShowInvisibles || !HiddenEntry(item, folderPath, listed, hidden)) {
                AllFileDps.Append(item);
                // An alias to a folder counts as a folder; a package stays among the files only.
                if (collectFolders && (item->Directory() || FileCommands::IsAliasDir(item)) &&
                    !FileCommands::IsPackage(item))
                    FolderDps.Append(item);
            }
        }
        fw::Thread::YieldNow();
    }
}
