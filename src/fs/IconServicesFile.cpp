/*
 * Makes the file's Carbon specification and has the core part turn it into an icon reference.
 */
#include "fs/IconServicesFile.h"

#include "core/IconServices.h"
#include "fs/FileCommands.h"

namespace IconServices {

fw::Ref<fw::MemoryBlock> GetIconRefFromFile(const fw::Ref<fw::FolderItem>& file)
{
    return detail::IconRefFromSpec(FileCommands::CreateFSSpec(file));
}

}   // namespace IconServices
