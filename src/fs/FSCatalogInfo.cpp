/*
 * Wraps a 144-byte catalogue record and reads or writes two of its fields at fixed offsets.
 */
#include "fs/FSCatalogInfo.h"

#include <algorithm>

#include "fs/FSRef.h"
#include "platform/fw/values/MemoryBlock.h"

FSCatalogInfo::FSCatalogInfo()
{
    // A failed allocation does not leave the constructor: the record stays null, and Require turns
    // that into error 4 at the first field access.
    try {
        pFSCatalogInfoStruct = fw::New<fw::MemoryBlock>(144);
    } catch (...) {
        pFSCatalogInfoStruct = nullptr;
    }
}

void FSCatalogInfo::Require() const
{
    if (!pFSCatalogInfoStruct) throw FSRefException(4);
}

fw::Ref<fw::MemoryBlock> FSCatalogInfo::GetFSCatalogInfoStruct() const { return pFSCatalogInfoStruct; }

int32_t FSCatalogInfo::NodeID() const
{
    Require();
    return pFSCatalogInfoStruct->Long(8);
}

void FSCatalogInfo::NodeID(int32_t value)
{
    Require();
    pFSCatalogInfoStruct->SetLong(8, value);
}

fw::Ref<fw::MemoryBlock> FSCatalogInfo::Permissions() const
{
    Require();
    auto out = fw::New<fw::MemoryBlock>(16);
    // Copied out, so changing the result leaves the record as it was until it is set again.
    out->CopyFrom(0, *pFSCatalogInfoStruct, 56, 16);
    return out;
}

void FSCatalogInfo::Permissions(const fw::Ref<fw::MemoryBlock>& value)
{
    Require();
    // A block shorter than 16 bytes gives what it has; nothing is read past its end.
    const int64_t n = std::min<int64_t>(16, value->Size());
    pFSCatalogInfoStruct->CopyFrom(56, *value, 0, n);
}
