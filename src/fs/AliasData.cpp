/*
 * Wraps an alias handle that comes from a caller, from file references or from flattened bytes.
 * Both Resolve methods lead to DoResolve, which turns the handle back into a file reference, and
 * GetData flattens it again. Resolving reports most failures as a null result with pLastError set,
 * while a missing reference block and GetData without a handle raise exceptions.
 */
#include "fs/AliasData.h"

#include <cstring>

#include "fs/FSRef.h"
#include "platform/carbon/AliasManager.h"
#include "platform/fw/values/MemoryBlock.h"

namespace {
// The 80-byte reference held by an FSRef object; a missing block raises NilObjectException.
carbon::FSRef RefOf(const fw::Ref<FSRef>& ref)
{
    fw::Ref<fw::MemoryBlock> block = ref->GetFSRefStruct();
    if (!block) throw fw::NilObjectException();
    carbon::FSRef r{};
    // At most 80 bytes are copied and a shorter block leaves the rest zero: 60 bytes leave the
    // last 20 at zero.
    std::memcpy(r.hidden, block->Data(), static_cast<size_t>(std::min<int64_t>(block->Size(), 80)));
    return r;
}
}   // namespace

AliasData::AliasData(int64_t aliasHandle) : pAliasHandle(aliasHandle) {}

AliasData::AliasData(const fw::Ref<FSRef>& target, const fw::Ref<FSRef>& startingPoint)
{
    if (!target) {
        pLastError = 2;
        throw fw::NilObjectException();
    }
    carbon::FSRef targetRef = RefOf(target);
    carbon::AliasHandle h = 0;
    if (startingPoint) {
        carbon::FSRef from = RefOf(startingPoint);
        pLastError = carbon::FSNewAlias(&from, &targetRef, &h);
    } else {
        pLastError = carbon::FSNewAliasMinimal(&targetRef, &h);
    }
    // The handle decides, not the error code. No destructor runs after this throw, but with h at 0
    // there is nothing to dispose of.
    if (h == 0) throw fw::NilObjectException();
    pAliasHandle = h;
}

AliasData::AliasData(const std::string& flattened)
{
    carbon::Handle h = carbon::NewHandle(static_cast<int64_t>(flattened.size()));
    pAliasHandle = h;
    // No exception here: the object stays without a handle, so resolving it later gives error 2
    // and GetData throws.
    if (h == 0) return;
    carbon::HLock(h);
    carbon::SetHandleBytes(h, flattened);
    carbon::HUnlock(h);
}

AliasData::~AliasData() { DisposeHandle(pAliasHandle); }

void AliasData::DisposeHandle(int64_t handle)
{
    if (handle != 0) carbon::DisposeHandle(handle);
}

fw::Ref<FSRef> AliasData::Resolve(bool& wasChanged) { return DoResolve(nullptr, wasChanged); }

fw::Ref<FSRef> AliasData::Resolve(const fw::Ref<FSRef>& startingPoint, bool& wasChanged)
{
    // Refused here because DoResolve takes a null pointer to mean a search without a starting
    // point.
    if (!startingPoint) {
        pLastError = 2;
        return nullptr;
    }
    return DoResolve(&startingPoint, wasChanged);
}

// Writes wasChanged only on success, so callers must not read it after a null result. pLastError
// is 2 without a handle, 3 when the result block cannot be made, and otherwise what the alias call
// returned.
fw::Ref<FSRef> AliasData::DoResolve(const fw::Ref<FSRef>* startingPoint, bool& wasChanged)
{
    if (pAliasHandle == 0) {
        pLastError = 2;
        return nullptr;
    }
    fw::Ref<fw::MemoryBlock> block;
    try {
        block = fw::New<fw::MemoryBlock>(80);
    } catch (...) {
        pLastError = 3;
        return nullptr;
    }
    carbon::FSRef from{};
    if (startingPoint) from = RefOf(*startingPoint);   // no reference block: the exception reaches the caller
    carbon::FSRef target{};
    bool changed = false;
    pLastError = carbon::FSResolveAlias(startingPoint ? &from : nullptr, pAliasHandle, &target, &changed);
    if (pLastError != 0) return nullptr;
    wasChanged = changed;
    block->CopyFrom(0, target.hidden, 80);
    return fw::New<FSRef>(block);
}

std::string AliasData::GetData() const
{
    if (pAliasHandle == 0) throw fw::NilObjectException();
    carbon::HLock(pAliasHandle);
    std::string bytes = carbon::HandleBytes(pAliasHandle);
    carbon::HUnlock(pAliasHandle);
    return bytes;
}
