/*
 * Makes CoreFoundation numbers from a Double and reads them back as one. The constructor and the
 * setters go through CreateNumberOfType, which replaces the held reference with a new number, and
 * then check that one was made. A change therefore gives the wrapper a new reference instead of
 * altering the old number.
 */
#include "cf/CFNumber.h"

#include "platform/corefoundation/CFCore.h"
#include "platform/fw/values/MemoryBlock.h"
#include "platform/fw/values/Numbers.h"

CFNumber::CFNumber(double value, int32_t type)
{
    CreateNumberOfType(value, type);
    AssertValidObject("Constructor", "CFNumber");
}

void CFNumber::CreateNumberOfType(double value, int32_t type)
{
    // Adopt overwrites the field without releasing, so the old reference must go first. On a new
    // object this does nothing.
    ReleaseHeld();
    int32_t code = type;
    fw::Ref<fw::MemoryBlock> block;
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        block = fw::New<fw::MemoryBlock>(1);
        // Keeps the low byte of the integer: 300 is 0x12C, which leaves 0x2C, or 44.
        block->SetByte(0, static_cast<uint8_t>(fw::ToInt32(value) & 0xFF));
        break;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        block = fw::New<fw::MemoryBlock>(2);
        block->SetUShort(0, static_cast<uint16_t>(fw::ToInt32(value) & 0xFFFF));
        break;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
        block = fw::New<fw::MemoryBlock>(4);
        block->SetInt32Value(0, fw::ToInt32(value));
        break;
    case kCFNumberFloat32Type:
        block = fw::New<fw::MemoryBlock>(4);
        block->SetSingleValue(0, static_cast<float>(value));
        break;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
        block = fw::New<fw::MemoryBlock>(8);
        block->SetDoubleValue(0, value);
        break;
    default:
        // Codes not listed above are stored as Float64. The code must change with the block, since
        // CFNumberCreate reads as many bytes as the code calls for.
        code = kCFNumberFloat64Type;
        block = fw::New<fw::MemoryBlock>(8);
        block->SetDoubleValue(0, value);
        break;
    }
    Adopt(CFNumberCreate(kCFAllocatorDefault, code, block->Data()));
}

int32_t CFNumber::Type() const
{
    AssertValidObject("Type", "CFNumber");
    return CFNumberGetType(pCFObjectRef);
}

bool CFNumber::IsFloatType() const
{
    AssertValidObject("IsFloat", "CFNumber");
    return CFNumberIsFloatType(pCFObjectRef);
}

int32_t CFNumber::Compare(const fw::Ref<CFNumber>& other) const
{
    AssertValidObject("Compare", "CFNumber");
    uint32_t o = other->GetReference();
    // The result is -1, 0 or 1, which LessThan and GreaterThan test for exactly.
    return CFNumberCompare(pCFObjectRef, o, nullptr);
}

int32_t CFNumber::ByteSize() const
{
    AssertValidObject("ByteSize", "CFNumber");
    return static_cast<int32_t>(CFNumberGetByteSize(pCFObjectRef));
}

void CFNumber::Operator_Convert(double value)
{
    CreateNumberOfType(value, kCFNumberFloat64Type);
    AssertValidObject("Operator_Convert", "CFNumber");
}

// Reads through Float64 whatever the stored type, so integers beyond 2^53 can lose their last
// digits.
double CFNumber::Value() const
{
    AssertValidObject("Value", "CFNumber");
    auto block = fw::New<fw::MemoryBlock>(8);
    CFNumberGetValue(pCFObjectRef, kCFNumberFloat64Type, block->Data());
    return block->DoubleValue(0);
}

void CFNumber::Value(double value)
{
    CreateNumberOfType(value, kCFNumberFloat64Type);
    AssertValidObject("Value", "CFNumber");
}

void CFNumber::SetValue(double value, int32_t type)
{
    CreateNumberOfType(value, type);
    AssertValidObject("SetValue", "CFNumber");
}
