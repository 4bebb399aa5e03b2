#pragma once

#include <cstdint>

#include "platform/fw/values/Array.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

// One level of a folder as file objects: the entries to show (aliases resolved) and,
// when asked, the folders among them.
class GetFolderFiles {
public:
    GetFolderFiles(const fw::Ref<fw::FolderItem>& folder, bool collectFolders, int32_t depth);
    virtual ~GetFolderFiles() = default;

    void FolderDepth(int32_t depth) {}

    fw::Array<fw::Ref<fw::FolderItem>> FolderDps;
    fw::Array<fw::Ref<fw::FolderItem>> AllFileDps;
};
