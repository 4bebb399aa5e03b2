#pragma once

// What the parts of the File Manager stand-in (FileManager*.cpp) share: writing and resolving
// reference blocks and filling catalogue records. No other file includes this.

#include <cstdint>
#include <string>

#include "platform/carbon/FileManager.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Stat.h"

namespace carbon::filemanager {

// Which of the two Finder attributes an item may have. A bulk read finds out with one
// attribute listing per entry, so the common item without any is not asked twice.
struct AttrHint {
    bool finderInfo = true;
    bool resourceFork = true;
};

void WriteRef(FSRef* ref, const std::string& path, const fw::fsys::ItemIdentity& id);
void WriteRef(FSRef* ref, const std::string& path, const fw::fsys::Stat& st);
// The current path of a reference, with its status; fnfErr when the object is gone.
OSErr ResolveRef(const FSRef* ref, std::string& path, fw::fsys::Stat& st);
bool IsLockedMode(const fw::fsys::Stat& st);
// Fills the record of the item at `path` (status `st`). `isRoot`, `parentId`, the
// attribute hint and the volume number (0: look it up) are given by the caller, which
// knows them cheaply in a bulk read.
void FillCatalogInfo(const std::string& path, const fw::fsys::Stat& st, bool isRoot, FSCatalogInfoBitmap which,
                     FSCatalogInfo* info, int64_t parentId, const AttrHint& hint = {}, int16_t vRefNum = 0,
                     bool rememberFolder = true);
void FillSpec(FSSpec* spec, const fw::fsys::Stat& st, int64_t parentId, const std::string& name);

}   // namespace carbon::filemanager
