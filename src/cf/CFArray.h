#pragma once

#include <cstdint>

#include "cf/CFObject.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/MemoryBlock.h"

class CFMutableArray;

// A CoreFoundation array of references. The raw forms carry references as 32-bit values;
// a raw block holds one 4-byte reference per element in machine byte order. A block
// "standing for a reference" (the raw forms taking a MemoryBlock) holds the reference
// as a 32-bit value at offset 0.
class CFArray : public CFObject, public CFPropertyList {
public:
    explicit CFArray(const fw::Array<fw::Ref<CFObject>>& elements);
    CFArray(const fw::Ref<fw::MemoryBlock>& block, int32_t count);
    CFArray();   // an empty immutable array without callbacks
    CFArray(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    virtual int32_t Count() const;
    // Index outside 0..Count-1: fw::OutOfBoundsException.
    virtual fw::Ref<CFObject> Value(int32_t index) const;
    virtual fw::Array<fw::Ref<CFObject>> Values(int32_t start, int32_t length) const;
    virtual uint32_t RawValue(int32_t index) const;
    // start below 0 becomes 0; the range is cut to the array's end.
    virtual fw::Array<uint32_t> RawValues(int32_t start, int32_t length) const;
    virtual fw::Ref<CFMutableArray> GetMutableCopy() const;

protected:
    struct Unset {};
    explicit CFArray(Unset) {}
    virtual void MakeEmpty();
    void BuildFromList(const fw::Array<fw::Ref<CFObject>>& elements, bool mutableWhenEmpty);
    void BuildFromBlock(const fw::Ref<fw::MemoryBlock>& block, int32_t count);
};

// A mutable CoreFoundation array (when made by its own constructor, from an empty list,
// or by GetMutableCopy). Changing one that holds an immutable array changes nothing.
class CFMutableArray : public CFArray {
public:
    CFMutableArray();
    explicit CFMutableArray(const fw::Array<fw::Ref<CFObject>>& elements);
    CFMutableArray(const fw::Ref<fw::MemoryBlock>& block, int32_t count) : CFArray(block, count) {}
    CFMutableArray(uint32_t reference, bool retain) : CFArray(reference, retain) {}

    virtual void Append(const fw::Ref<CFObject>& element);
    virtual void RawAppend(const fw::Ref<fw::MemoryBlock>& block);
    virtual void RawAppend(uint32_t reference);
    virtual void Insert(int32_t index, const fw::Ref<CFObject>& element);
    virtual void RawInsert(int32_t index, const fw::Ref<fw::MemoryBlock>& block);
    virtual void RawInsert(int32_t index, uint32_t reference);
    // Replacement clamp: below 0 becomes 0, Count or above the last element; an empty
    // array raises fw::OutOfBoundsException.
    virtual void Value(int32_t index, const fw::Ref<CFObject>& element);
    virtual void RawValue(int32_t index, const fw::Ref<fw::MemoryBlock>& block);
    virtual void RawValue(int32_t index, uint32_t reference);
    virtual void Remove(int32_t index);   // outside the array: nothing
    virtual void RemoveAll();
    virtual void Exchange(int32_t a, int32_t b);   // outside the array: fw::OutOfBoundsException

    using CFArray::RawValue;
    using CFArray::Value;

protected:
    void MakeEmpty() override;
};
