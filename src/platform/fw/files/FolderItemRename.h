#pragma once

// Renaming an item whose status the caller has just read (a run over many items reads it to
// check each item's identity first): the checks and answers of FolderItem::Name, without
// reading the status again for each of them.

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/values/Ref.h"

namespace fw {

// Renames `item` (whose status is `self`) in place, never over another item; answers the error
// code, also set as the item's LastErrorCode. `renamed` gets the item under its new name, or
// `item` itself when nothing was renamed (a failure, or a name that does not change).
int32_t RenameKnownItem(const Ref<FolderItem>& item, const std::string& newName, const fsys::Stat& self,
                        Ref<FolderItem>& renamed);

}   // namespace fw
