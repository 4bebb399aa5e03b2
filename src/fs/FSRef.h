#pragma once

#include <cstdint>
#include <string>

#include "fs/FSRefException.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class FolderItem;
class MemoryBlock;
}   // namespace fw

class FSCatalogInfo;
class ForkRef;
class AliasData;

// One File Manager reference: an 80-byte block shared with whoever handed it in or asks
// for it, and the status of the last operation that records one.
// Statuses of the layer: 2 missing argument, 3 no working block / nil argument /
// unexpected exception, 4 no record block or no folder reference; else the File Manager's.
class FSRef {
public:
    explicit FSRef(const fw::Ref<fw::FolderItem>& item);     // raises FSRefException
    FSRef(int32_t vRefNum, int64_t dirID);                   // raises FSRefException
    explicit FSRef(int32_t vRefNum);                         // volume root; raises FSRefException
    explicit FSRef(const fw::Ref<fw::MemoryBlock>& block);   // taken as is, nil accepted
    virtual ~FSRef() = default;

    // A FolderItem converted to an FSRef.
    static fw::Ref<FSRef> FromFolderItem(const fw::Ref<fw::FolderItem>& item);

    virtual fw::Ref<fw::MemoryBlock> GetFSRefStruct() const;
    virtual fw::Ref<FSCatalogInfo> GetCatalogInfo(int32_t whichInfo);
    virtual fw::Ref<fw::FolderItem> GetFolderItem();   // nil with the reason in LastError
    virtual int32_t LastError() const { return pLastError; }
    operator fw::Ref<fw::FolderItem>() { return GetFolderItem(); }
    virtual fw::Ref<AliasData> GetAlias(const fw::Ref<FSRef>& startingPoint);
    virtual fw::Ref<fw::MemoryBlock> GetPermissions();
    virtual int32_t SetCatalogInfo(const fw::Ref<FSCatalogInfo>& info, int32_t whichInfo);
    virtual int32_t SetPermissions(const fw::Ref<fw::MemoryBlock>& permissions);
    virtual int32_t CopyPermissions(const fw::Ref<FSRef>& source);
    virtual fw::Ref<ForkRef> OpenResFork(bool forWriting);
    virtual int32_t DeleteResourceFork();

private:
    FSRef() = default;
    template <class Make>
    void Construct(const Make& make);
    void MakeFromFolderItem(const fw::Ref<fw::FolderItem>& item);
    void MakeFromDirectory(int32_t vRefNum, int64_t dirID);
    void MakeFromVolume(int32_t vRefNum);

    fw::Ref<fw::MemoryBlock> pFSRefStruct;
    int32_t pLastError = 0;
};

// The name of the resource fork, as the File Manager gives it.
namespace CarbonFileSystem {
std::string GetResForkName();
int32_t LastError();
}   // namespace CarbonFileSystem
