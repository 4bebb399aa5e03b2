#pragma once

#include <cstdint>

#include "platform/fw/values/Ref.h"

namespace fw {
class MemoryBlock;
}

// One open fork, closed when the object goes away. Failures are reported by result and
// LastError (3 allocation failure or exception, 2 nil buffer, else the File Manager's).
class ForkRef {
public:
    explicit ForkRef(int32_t forkRefNum);
    virtual ~ForkRef();
    ForkRef(const ForkRef&) = delete;
    ForkRef& operator=(const ForkRef&) = delete;

    virtual int32_t GetRefNum() const { return pForkRefNum; }
    virtual fw::Ref<fw::MemoryBlock> GetSize();   // 8 bytes: the size as Int64; nil on failure
    virtual int32_t LastError() const { return pLastError; }
    virtual int32_t ReadData(int32_t offset, const fw::Ref<fw::MemoryBlock>& buffer);   // bytes read, 0 at the end, -1
    virtual int32_t WriteData(const fw::Ref<fw::MemoryBlock>& buffer);                  // the status

private:
    int32_t pForkRefNum = 0;
    int32_t pLastError = 0;
};
