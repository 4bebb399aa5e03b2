/*
 * Wraps Core Foundation arrays, immutable and mutable, as objects that hold a 32-bit reference in
 * pCFObjectRef. Building from a list packs the elements' references into a memory block, four
 * bytes each, and goes on through the block path, which creates the array and adopts it. Reading
 * goes from raw references to wrapped objects: Value builds on RawValue, and Values on RawValues.
 * Methods check the held reference before handing it to Core Foundation. Bad indexes are treated
 * differently by operation: single reads and exchanges throw, range reads and insertions clamp,
 * and removal ignores them.
 */
#include "cf/CFArray.h"

#include <algorithm>
#include <vector>

#include "cf/CoreFoundation.h"
#include "platform/corefoundation/CFCore.h"
#include "platform/fw/runtime/Thread.h"

namespace {

// The pointer goes into the block's own data and holds no reference to it, so it is good only as
// long as that block lives.
const CFArrayCallBacks* Callbacks()
{
    return reinterpret_cast<const CFArrayCallBacks*>(CoreFoundation::ArrayCallbacks()->Data());
}

// The reference a block stands for: the 32-bit value at its offset 0.
uint32_t ReferenceInBlock(const fw::Ref<fw::MemoryBlock>& block) { return block->UInt32Value(0); }

}   // namespace

// ---- CFArray -----------------------------------------------------------------------------------

CFArray::CFArray() { CFArray::MakeEmpty(); }

void CFArray::MakeEmpty()
{
    // Null callbacks will do here: an immutable empty array never has an element to retain or
    // release.
    Adopt(CFArrayCreate(kCFAllocatorDefault, nullptr, 0, nullptr));
    AssertValidObject("Constructor", "CFArray");
}

CFArray::CFArray(const fw::Array<fw::Ref<CFObject>>& elements) { BuildFromList(elements, false); }

CFArray::CFArray(const fw::Ref<fw::MemoryBlock>& block, int32_t count) { BuildFromBlock(block, count); }

// The flag matters only for an empty list, where it chooses between a growable array and a fixed
// empty one.
void CFArray::BuildFromList(const fw::Array<fw::Ref<CFObject>>& elements, bool mutableWhenEmpty)
{
    int64_t n = elements.Count();
    if (n == 0) {
        if (mutableWhenEmpty) {
            // Capacity 0 sets no limit on how far the array can grow.
            Adopt(CFArrayCreateMutable(kCFAllocatorDefault, 0, Callbacks()));
            AssertValidObject("Constructor", "CFMutableArray");
        } else {
            // The qualified name picks this class's version whatever the object's own type is.
            CFArray::MakeEmpty();
        }
        return;
    }
    // Each reference takes four bytes: three elements need 12, at offsets 0, 4 and 8.
    auto block = fw::New<fw::MemoryBlock>(n * 4);
    for (int64_t i = 0; i < n; ++i) {
        block->SetUInt32Value(i * 4, elements[i]->GetReference());
        fw::Thread::YieldNow();
    }
    BuildFromBlock(block, static_cast<int32_t>(n));
}

void CFArray::BuildFromBlock(const fw::Ref<fw::MemoryBlock>& block, int32_t count)
{
    if (!block) throw fw::NilObjectException();
    // The product is taken in 64 bits, so a large count cannot wrap round and pass the check. A
    // count of 3 needs a block of at least 12 bytes; a larger block is accepted and its rest
    // ignored.
    if (count < 0 || static_cast<int64_t>(count) * 4 > block->Size()) throw fw::OutOfBoundsException();
    std::vector<CFTypeRef> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) values[static_cast<size_t>(i)] = block->UInt32Value(int64_t(i) * 4);
    Adopt(CFArrayCreate(kCFAllocatorDefault, values.data(), count, Callbacks()));
    AssertValidObject("Constructor", "CFArray");
}

int32_t CFArray::Count() const
{
    AssertValidObject("Count", "CFArray");
    return static_cast<int32_t>(CFArrayGetCount(pCFObjectRef));
}

uint32_t CFArray::RawValue(int32_t index) const
{
    AssertValidObject("RawValue", "CFArray");
    // CFArrayGetValueAtIndex has undefined behaviour outside the array, so the index is checked
    // first.
    if (index < 0 || index >= CFArrayGetCount(pCFObjectRef)) throw fw::OutOfBoundsException();
    return CFArrayGetValueAtIndex(pCFObjectRef, index);
}

fw::Ref<CFObject> CFArray::Value(int32_t index) const
{
    uint32_t raw = RawValue(index);
    // A zero entry has no object to wrap and reads as nil; a bad index has already thrown in
    // RawValue.
    if (raw == 0) return nullptr;
    // The reference comes from a Get call, so the array still owns it, unlike the newly created
    // copy in GetMutableCopy, which passes false.
    return CoreFoundation::CreateObjectFromReference(raw, true);
}

// Out-of-range requests are cut down, not refused. With 5 elements, start 3 and length 10, length
// becomes 5 and then 2. A start of 9 or a negative length gives an empty result. A negative start
// becomes 0 without shortening the length.
fw::Array<uint32_t> CFArray::RawValues(int32_t start, int32_t length) const
{
    AssertValidObject("RawValues", "CFArray");
    int32_t count = Count();
    if (length > count) length = count;
    if (start < 0) start = 0;
    // Cut to the array's real end, so the copy never reaches past it.
    length = std::max(0, std::min(length, count - std::min(start, count)));
    fw::Array<uint32_t> result;
    if (length == 0) return result;
    auto block = fw::New<fw::MemoryBlock>(int64_t(length) * 4);
    std::vector<CFTypeRef> values(static_cast<size_t>(length));
    // The whole range is fetched in one call before the loop first yields, so the result reflects
    // one state of the array.
    CFArrayGetValues(pCFObjectRef, CFRangeMake(start, length), values.data());
    // The byte count relies on CFTypeRef being four bytes wide.
    block->CopyFrom(0, values.data(), int64_t(length) * 4);
    for (int32_t i = 0; i < length; ++i) {
        result.Append(block->UInt32Value(int64_t(i) * 4));
        fw::Thread::YieldNow();
    }
    return result;
}

// Zero entries, and references no object can be made for, are left out. The result may thus be
// shorter than the range, and its positions need not match the array's: entries A, 0, B give A and
// B, with B at 1.
fw::Array<fw::Ref<CFObject>> CFArray::Values(int32_t start, int32_t length) const
{
    fw::Array<fw::Ref<CFObject>> result;
    for (uint32_t raw : RawValues(start, length)) {
        if (raw != 0) {
            fw::Ref<CFObject> obj = CoreFoundation::CreateObjectFromReference(raw, true);
            if (obj) result.Append(obj);
        }
        fw::Thread::YieldNow();
    }
    return result;
}

// The copy is shallow: both arrays refer to the same elements. A failed copy gives nil instead of
// throwing.
fw::Ref<CFMutableArray> CFArray::GetMutableCopy() const
{
    AssertValidObject("GetMutableCopy", "CFArray");
    uint32_t copy = CFArrayCreateMutableCopy(kCFAllocatorDefault, 0, pCFObjectRef);
    if (copy == 0) return nullptr;
    return fw::New<CFMutableArray>(copy, false);
}

// ---- CFMutableArray ------------------------------------------------------------------------------

CFMutableArray::CFMutableArray() : CFArray(Unset{}) { MakeEmpty(); }

CFMutableArray::CFMutableArray(const fw::Array<fw::Ref<CFObject>>& elements) : CFArray(Unset{})
{
    BuildFromList(elements, true);
}

void CFMutableArray::MakeEmpty()
{
    Adopt(CFArrayCreateMutable(kCFAllocatorDefault, 0, Callbacks()));
    AssertValidObject("Constructor", "CFMutableArray");
}

namespace {

// Count itself is allowed, since inserting there appends. With 3 elements, -1 becomes 0 and 9
// becomes 3.
int32_t InsertionClamp(int32_t index, int32_t count) { return std::clamp(index, 0, count); }

}   // namespace

void CFMutableArray::Append(const fw::Ref<CFObject>& element)
{
    AssertValidObject("Append", "CFMutableArray");
    if (!element) throw CFNilObjectException("Append", "CFMutableArray");
    CFArrayAppendValue(pCFObjectRef, element->GetReference());
}

void CFMutableArray::RawAppend(const fw::Ref<fw::MemoryBlock>& block)
{
    AssertValidObject("RawAppend:MemoryBlock", "CFMutableArray");
    if (!block) throw CFNilObjectException("RawAppend:MemoryBlock", "CFMutableArray");
    // What is stored is the reference read from the block, not the block.
    CFArrayAppendValue(pCFObjectRef, ReferenceInBlock(block));
}

void CFMutableArray::RawAppend(uint32_t reference)
{
    AssertValidObject("RawAppend:Integer", "CFMutableArray");
    if (reference == 0) throw CFNilObjectException("RawAppend:Integer", "CFMutableArray");
    CFArrayAppendValue(pCFObjectRef, reference);
}

void CFMutableArray::Insert(int32_t index, const fw::Ref<CFObject>& element)
{
    AssertValidObject("Insert", "CFMutableArray");
    if (!element) throw CFNilObjectException("Insert", "CFMutableArray");
    CFArrayInsertValueAtIndex(pCFObjectRef, InsertionClamp(index, Count()), element->GetReference());
}

void CFMutableArray::RawInsert(int32_t index, const fw::Ref<fw::MemoryBlock>& block)
{
    AssertValidObject("RawInsert:MemoryBlock", "CFMutableArray");
    if (!block) throw CFNilObjectException("RawInsert:MemoryBlock", "CFMutableArray");
    CFArrayInsertValueAtIndex(pCFObjectRef, InsertionClamp(index, Count()), ReferenceInBlock(block));
}

void CFMutableArray::RawInsert(int32_t index, uint32_t reference)
{
    AssertValidObject("RawInsert:Integer", "CFMutableArray");
    if (reference == 0) throw CFNilObjectException("RawInsert:Integer", "CFMutableArray");
    CFArrayInsertValueAtIndex(pCFObjectRef, InsertionClamp(index, Count()), reference);
}

namespace {

// Below 0 becomes 0, Count or above the last element; an empty array has no element
// to replace.
int32_t ReplacementClamp(int32_t index, int32_t count)
{
    // This must come before the clamp: with count 0 the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (count == 0) throw fw::OutOfBoundsException();
    // CFArraySetValueAtIndex appends when the index equals the count, so stopping at count - 1
    // keeps a replacement from growing the array. With 3 elements, index 3 replaces the one at 2.
    return std::clamp(index, 0, count - 1);
}

}   // namespace

// The two-argument form writes; the inherited one-argument form reads.
void CFMutableArray::Value(int32_t index, const fw::Ref<CFObject>& element)
{
    AssertValidObject("Value", "CFMutableArray");
    if (!element) throw CFNilObjectException("Value", "CFMutableArray");
    CFArraySetValueAtIndex(pCFObjectRef, ReplacementClamp(index, Count()), element->GetReference());
}

void CFMutableArray::RawValue(int32_t index, const fw::Ref<fw::MemoryBlock>& block)
{
    AssertValidObject("RawValue:MemoryBlock", "CFMutableArray");
    if (!block) throw CFNilObjectException("RawValue:MemoryBlock", "CFMutableArray");
    CFArraySetValueAtIndex(pCFObjectRef, ReplacementClamp(index, Count()), ReferenceInBlock(block));
}

void CFMutableArray::RawValue(int32_t index, uint32_t reference)
{
    AssertValidObject("RawValue:Integer", "CFMutableArray");
    if (reference == 0) throw CFNilObjectException("RawValue:Integer", "CFMutableArray");
    CFArraySetValueAtIndex(pCFObjectRef, ReplacementClamp(index, Count()), reference);
}

void CFMutableArray::Remove(int32_t index)
{
    AssertValidObject("Remove", "CFMutableArray");
    // An index outside the array removes nothing: clamping it, as insertion does, would delete an
    // element the caller did not name.
    if (index >= 0 && index < Count()) CFArrayRemoveValueAtIndex(pCFObjectRef, index);
}

void CFMutableArray::RemoveAll()
{
    AssertValidObject("RemoveAll", "CFMutableArray");
    CFArrayRemoveAllValues(pCFObjectRef);
}

void CFMutableArray::Exchange(int32_t a, int32_t b)
{
    AssertValidObject("Exchange", "CFMutableArray");
    int32_t n = Count();
    // Both indexes must exist, as clamping would swap the wrong elements. Equal indexes are let
    // through.
    if (a < 0 || b < 0 || a >= n || b >= n) throw fw::OutOfBoundsException();
    CFArrayExchangeValuesAtIndices(pCFObjectRef, a, b);
}
