#pragma once

#include <atomic>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace FileCommands {

// Copies source (a file, or a folder with everything in it) into the folder destination
// under the first free name ("Report copy 1.txt", "Photos copy 1", ...). True when the copy
// was made (a copy stopped by the user during its file phase keeps what was copied and
// answers True); result is then the new item. False, with the user told, when nothing was
// copied, a folder could not be made, the search for a free name ran out, the source is a
// folder and destination lies inside it, or some entries could not be copied (they are
// listed; the rest is copied). result keeps its value on failure.
bool CopyFolder(const fw::Ref<fw::FolderItem>& source, const fw::Ref<fw::FolderItem>& destination,
                fw::Ref<fw::FolderItem>& result);

// The name a copy of `name` (extension `extension`, "" for none) gets for counter n >= 1.
std::string CopyName(const std::string& name, const std::string& extension, int32_t n);
// The first name not taken in the folder at `folder` for a copy of an item named `name`
// (extension `extension`): its own name, then CopyName for 1..1000; "" when all are taken or
// `stop` is set. Reads no program state, so a worker may look for it.
std::string FreeCopyName(const std::string& name, const std::string& extension, const std::string& folder,
                         const std::atomic<bool>* stop);

// The status shown for a system error of the copy, move, Trash and delete operations: the
// one of the error table that says what happened (disk full, no access, ...).
int32_t ErrnoToStatus(int err);

}   // namespace FileCommands
