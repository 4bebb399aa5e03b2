#pragma once

#include <cstdint>
#include <string>

#include "platform/fw/values/Ref.h"

class FSRef;

// One alias record held by its handle: made from references or from its flattened bytes,
// resolved back to a reference, flattened to a byte string. The object owns its handle.
class AliasData {
public:
    explicit AliasData(int64_t aliasHandle);   // takes the handle over
    AliasData(const fw::Ref<FSRef>& target, const fw::Ref<FSRef>& startingPoint);
    explicit AliasData(const std::string& flattened);
    virtual ~AliasData();
    AliasData(const AliasData&) = delete;
    AliasData& operator=(const AliasData&) = delete;

    virtual int64_t Handle() const { return pAliasHandle; }
    virtual int32_t LastError() const { return pLastError; }
    virtual fw::Ref<FSRef> Resolve(bool& wasChanged);
    virtual fw::Ref<FSRef> Resolve(const fw::Ref<FSRef>& startingPoint, bool& wasChanged);
    virtual std::string GetData() const;

    int64_t pAliasHandle = 0;

private:
    fw::Ref<FSRef> DoResolve(const fw::Ref<FSRef>* startingPoint, bool& wasChanged);
    void DisposeHandle(int64_t handle);
    int32_t pLastError = 0;
};
