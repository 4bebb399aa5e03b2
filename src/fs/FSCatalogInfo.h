#pragma once

#include <cstdint>

#include "platform/fw/values/Ref.h"

namespace fw {
class MemoryBlock;
}

// One catalogue-information record (Carbon's 144-byte layout) that FSRef.GetCatalogInfo
// has the File Manager fill and FSRef.SetCatalogInfo writes back.
class FSCatalogInfo {
public:
    FSCatalogInfo();
    virtual ~FSCatalogInfo() = default;

    virtual fw::Ref<fw::MemoryBlock> GetFSCatalogInfoStruct() const;   // shared, not copied
    virtual int32_t NodeID() const;                                    // the 32 bits at 8
    virtual void NodeID(int32_t value);
    virtual fw::Ref<fw::MemoryBlock> Permissions() const;              // a copy of bytes 56..71
    virtual void Permissions(const fw::Ref<fw::MemoryBlock>& value);   // its first 16 bytes

private:
    void Require() const;
    fw::Ref<fw::MemoryBlock> pFSCatalogInfoStruct;
};
