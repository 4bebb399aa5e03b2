#pragma once

#include <cstdint>
#include <string>

#include "cf/CFObject.h"
#include "platform/fw/values/MemoryBlock.h"

class CFMutableData;

// A CoreFoundation data object: bytes moved between MemoryBlocks, byte strings and
// CoreFoundation unchanged. Ranges outside the data or a block raise
// fw::OutOfBoundsException; nothing is read or written outside a buffer.
class CFData : public CFObject, public CFPropertyList {
public:
    CFData(const fw::Ref<fw::MemoryBlock>& block, int32_t count);
    explicit CFData(const std::string& bytes);
    CFData();
    explicit CFData(const fw::Ref<fw::MemoryBlock>& block);
    CFData(uint32_t reference, bool retain) : CFObject(reference, retain) {}

    // The conversion from a String on a new object (the toolbar's road).
    static fw::Ref<CFData> FromString(const std::string& bytes);

    virtual int32_t Length() const;
    // Replaces the held reference (released once) with data of the bytes.
    virtual void Operator_Convert(const std::string& bytes);
    virtual std::string Operator_Convert() const;
    virtual fw::Ref<CFMutableData> GetMutableCopy() const;
    virtual fw::Ref<fw::MemoryBlock> Value() const;
    // count 0 means to the end; a count past the end is cut to the end.
    virtual fw::Ref<fw::MemoryBlock> Value(int32_t start, int32_t count) const;
    // Parses the bytes as an XML property list; nil with errorText set on failure.
    virtual fw::Ref<CFObject> CreateObjectFromPropertyList(std::string& errorText) const;

protected:
    struct Unset {};
    explicit CFData(Unset) {}
    virtual void MakeEmpty();
    void BuildFromBlock(const fw::Ref<fw::MemoryBlock>& block, int32_t count);
    void BuildFromString(const std::string& bytes);

private:
    fw::Ref<fw::MemoryBlock> GetBytes(int32_t start, int32_t count) const;
    fw::Ref<fw::MemoryBlock> GetBytes() const { return GetBytes(0, 0); }
    std::string GetBytesAsString() const;
};

// Mutable data. Changing an object that holds immutable data changes nothing.
class CFMutableData : public CFData {
public:
    CFMutableData();
    CFMutableData(const fw::Ref<fw::MemoryBlock>& block, int32_t count);
    explicit CFMutableData(const std::string& bytes);
    explicit CFMutableData(const fw::Ref<fw::MemoryBlock>& block);
    CFMutableData(uint32_t reference, bool retain) : CFData(reference, retain) {}

    static fw::Ref<CFMutableData> FromString(const std::string& bytes);

    using CFData::Length;
    virtual void Append(const fw::Ref<fw::MemoryBlock>& block);
    virtual void Delete(int32_t start, int32_t count);
    virtual void Length(int32_t newLength);
    virtual void IncreaseLength(int32_t extra);
    // A nil block deletes the range.
    virtual void ReplaceBytes(int32_t start, int32_t count, const fw::Ref<fw::MemoryBlock>& block);
    virtual void Append(const fw::Ref<fw::MemoryBlock>& block, int32_t count);

protected:
    explicit CFMutableData(Unset u) : CFData(u) {}
    void MakeEmpty() override;
};
