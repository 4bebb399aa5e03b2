/*
 * Holds bytes in a CoreFoundation data object and copies them in and out as memory blocks or
 * strings. Construction and conversion from a string meet in BuildFromBlock and BuildFromString,
 * which adopt a newly created reference and leave the empty case to MakeEmpty. Reads go through
 * GetBytes, which returns a new block each time. The editing methods of CFMutableData check their
 * arguments and then call CoreFoundation on the held reference.
 */
#include "cf/CFData.h"

#include "cf/CFString.h"
#include "cf/CoreFoundation.h"
#include "platform/corefoundation/CFCore.h"

// ---- CFData --------------------------------------------------------------------------------------

CFData::CFData() { CFData::MakeEmpty(); }

void CFData::MakeEmpty()
{
    Adopt(CFDataCreate(kCFAllocatorDefault, nullptr, 0));
    AssertValidObject("Constructor", "CFData");
}

void CFData::BuildFromBlock(const fw::Ref<fw::MemoryBlock>& block, int32_t count)
{
    // Zero is tested before the block, so a nil block with count 0 is valid and gives empty data.
    // With any other count a nil block is an error.
    if (count == 0) {
        MakeEmpty();
        return;
    }
    if (!block) throw fw::NilObjectException();
    if (count < 0 || count > block->Size()) throw fw::OutOfBoundsException();
    // CFDataCreate copies the bytes, so the block may be changed or freed afterwards.
    Adopt(CFDataCreate(kCFAllocatorDefault, block->Data(), count));
    AssertValidObject("Constructor", "CFData");
}

void CFData::BuildFromString(const std::string& bytes)
{
    if (bytes.empty()) {
        MakeEmpty();
        return;
    }
    fw::Ref<fw::MemoryBlock> block = fw::MemoryBlock::FromString(bytes);
    if (!block) throw fw::NilObjectException();
    Adopt(CFDataCreate(kCFAllocatorDefault, block->Data(), block->Size()));
    AssertValidObject("Constructor", "CFData");
}

CFData::CFData(const fw::Ref<fw::MemoryBlock>& block, int32_t count) { BuildFromBlock(block, count); }

CFData::CFData(const std::string& bytes) { BuildFromString(bytes); }

CFData::CFData(const fw::Ref<fw::MemoryBlock>& block) : CFData(block, static_cast<int32_t>(block->Size())) {}

fw::Ref<CFData> CFData::FromString(const std::string& bytes)
{
    auto d = fw::Ref<CFData>(std::shared_ptr<CFData>(new CFData(Unset{})));
    d->Operator_Convert(bytes);
    return d;
}

int32_t CFData::Length() const
{
    AssertValidObject("Length", "CFData");
    return static_cast<int32_t>(CFDataGetLength(pCFObjectRef));
}

void CFData::Operator_Convert(const std::string& bytes)
{
    // The old reference is released before the new one is adopted; without this step it would
    // leak. FromString also comes through here, with a new object.
    ReleaseHeld();
    BuildFromString(bytes);
}

std::string CFData::Operator_Convert() const { return GetBytesAsString(); }

fw::Ref<CFMutableData> CFData::GetMutableCopy() const
{
    AssertValidObject("GetMutableCopy", "CFData");
    // Capacity 0 means that the copy has no fixed size limit. The copy is owned already, so it is
    // wrapped without a retain.
    uint32_t copy = CFDataCreateMutableCopy(kCFAllocatorDefault, 0, pCFObjectRef);
    if (copy == 0) return nullptr;
    return fw::New<CFMutableData>(copy, false);
}

fw::Ref<fw::MemoryBlock> CFData::Value() const { return GetBytes(); }

fw::Ref<fw::MemoryBlock> CFData::Value(int32_t start, int32_t count) const { return GetBytes(start, count); }

// Copies part of the data, with count 0 meaning everything from start to the end, so a caller
// can't ask for zero bytes that way. A count that is too large is cut, not refused. With length
// 10, start 4 and count 0, n is first 10 and then 6; start 8 with count 5 gives 2. A start equal
// to the length is allowed and gives an empty block, while a larger one raises an exception.
fw::Ref<fw::MemoryBlock> CFData::GetBytes(int32_t start, int32_t count) const
{
    AssertValidObject("GetBytes", "CFData");
    int32_t length = static_cast<int32_t>(CFDataGetLength(pCFObjectRef));
    if (start < 0 || count < 0 || start > length) throw fw::OutOfBoundsException();
    int32_t n = count == 0 ? length : std::min(count, length);
    // Never past the end, whatever the start.
    n = std::min(n, length - start);
    fw::Ref<fw::MemoryBlock> block = fw::NewMemoryBlock(n);
    if (!block) throw fw::NilObjectException();
    if (n > 0) CFDataGetBytes(pCFObjectRef, CFRangeMake(start, n), block->Data());
    return block;
}

std::string CFData::GetBytesAsString() const
{
    fw::Ref<fw::MemoryBlock> block = GetBytes();
    return block->StringValue(0, block->Size());
}

fw::Ref<CFObject> CFData::CreateObjectFromPropertyList(std::string& errorText) const
{
    AssertValidObject("CreateObjectFromPropertyList", "CFData");
    // Clearing first keeps text from an earlier call from being taken for this one's error. After
    // a nil result the text can still be empty, if CoreFoundation gave no reason.
    errorText.clear();
    uint32_t error = 0;
    uint32_t plist =
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, pCFObjectRef, kCFPropertyListImmutable, &error);
    if (plist != 0) {
        // An error string belongs to the caller even when parsing succeeded, so it is released
        // here. On the failure path the CFString wrapper takes over that duty.
        if (error != 0) CFRelease(error);
        return CoreFoundation::CreateObjectFromReference(plist, false);
    }
    if (error != 0) errorText = fw::New<CFString>(error, false)->Value();
    return nullptr;
}

// ---- CFMutableData -------------------------------------------------------------------------------

CFMutableData::CFMutableData() : CFData(Unset{}) { MakeEmpty(); }

CFMutableData::CFMutableData(const fw::Ref<fw::MemoryBlock>& block, int32_t count) : CFData(Unset{})
{
    BuildFromBlock(block, count);
}

CFMutableData::CFMutableData(const std::string& bytes) : CFData(Unset{}) { BuildFromString(bytes); }

CFMutableData::CFMutableData(const fw::Ref<fw::MemoryBlock>& block)
    : CFMutableData(block, static_cast<int32_t>(block->Size()))
{}

fw::Ref<CFMutableData> CFMutableData::FromString(const std::string& bytes)
{
    auto d = fw::Ref<CFMutableData>(std::shared_ptr<CFMutableData>(new CFMutableData(Unset{})));
    d->Operator_Convert(bytes);
    return d;
}

void CFMutableData::MakeEmpty()
{
    // Capacity 0 sets no upper limit, so the data can grow with later appends.
    Adopt(CFDataCreateMutable(kCFAllocatorDefault, 0));
    AssertValidObject("Constructor", "CFMutableData");
}

void CFMutableData::Append(const fw::Ref<fw::MemoryBlock>& block)
{
    // The block is tested here as well because its size is needed before the other overload can
    // make its own test.
    if (!block) throw fw::NilObjectException();
    Append(block, static_cast<int32_t>(block->Size()));
}

void CFMutableData::Append(const fw::Ref<fw::MemoryBlock>& block, int32_t count)
{
    AssertValidObject("Append", "CFMutableData");
    if (!block) throw fw::NilObjectException();
    // Only the first count bytes of the block are appended, and count may not exceed the block's
    // size, which keeps the read inside its memory.
    if (count < 0 || count > block->Size()) throw fw::OutOfBoundsException();
    CFDataAppendBytes(pCFObjectRef, block->Data(), count);
}

void CFMutableData::Delete(int32_t start, int32_t count)
{
    AssertValidObject("Delete", "CFMutableData");
    // The sum is formed in 64 bits because two large int32_t values would overflow: start
    // 2147483647 with count 1 gives 2147483648, which is correctly found to be past the end.
    if (start < 0 || count < 0 || int64_t(start) + count > CFDataGetLength(pCFObjectRef))
        throw fw::OutOfBoundsException();
    CFDataDeleteBytes(pCFObjectRef, CFRangeMake(start, count));
}

void CFMutableData::Length(int32_t newLength)
{
    AssertValidObject("Length", "CFMutableData");
    if (newLength < 0) throw fw::OutOfBoundsException();
    CFDataSetLength(pCFObjectRef, newLength);
}

void CFMutableData::IncreaseLength(int32_t extra)
{
    AssertValidObject("IncreaseLength", "CFMutableData");
    // The argument is the number of bytes to add, not the new total length, which is what Length
    // takes.
    if (extra < 0) throw fw::OutOfBoundsException();
    CFDataIncreaseLength(pCFObjectRef, extra);
}

void CFMutableData::ReplaceBytes(int32_t start, int32_t count, const fw::Ref<fw::MemoryBlock>& block)
{
    AssertValidObject("ReplaceBytes", "CFMutableData");
    // A nil block means replacing the range with nothing, so Delete does the work and applies the
    // same range check.
    if (!block) {
        Delete(start, count);
        return;
    }
    if (start < 0 || count < 0 || int64_t(start) + count > CFDataGetLength(pCFObjectRef))
        throw fw::OutOfBoundsException();
    // The replacement may be longer or shorter than the range, and the data's length shifts by the
    // difference: replacing 3 bytes with 5 in data of length 10 gives 12. Count 0 inserts at start
    // without removing anything.
    CFDataReplaceBytes(pCFObjectRef, CFRangeMake(start, count), block->Data(), block->Size());
}
