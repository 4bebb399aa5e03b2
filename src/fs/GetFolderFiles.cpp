#include "fs/GetFolderFiles.h"

#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/Thread.h"

GetFolderFiles::GetFolderFiles(const fw::Ref<fw::FolderItem>& folder, bool collectFolders, int32_t depth)
{
    if (!folder) throw fw::NilObjectException();
    const std::string hidden = FileCommands::GetInvisibleFileNames(folder);
    const int32_t count = folder->Count();
    for (int32_t i = 1; i <= count; ++i) {
        fw::Ref<fw::FolderItem> item = folder->Item(i);
        if (item) {
            if (MGlobals::ShowInvisibles || !FileCommands::IsInvisibleFile(item, hidden)) {
                AllFileDps.Append(item);
                if (collectFolders && (item->Directory() || FileCommands::IsAliasDir(item)) &&
                    !FileCommands::IsPackage(item))
                    FolderDps.Append(item);
            }
        }
        fw::Thread::YieldNow();
    }
}
