// Data, booleans, numbers and dates.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/corefoundation/CFInternal.h"

using namespace cfimpl;

// ---- data ----------------------------------------------------------------------------------

CFTypeID CFDataGetTypeID() { return kDataType; }

namespace {

CFDataRef MakeData(const UInt8* bytes, size_t n, bool isMutable)
{
    auto d = std::make_shared<DataObj>();
    // The bytes are copied, so the caller's buffer can go away afterwards. Null is accepted only
    // together with n == 0, which this test keeps away from assign().
    if (n) d->bytes.assign(bytes, bytes + n);
    d->isMutable = isMutable;
    return Register(d);
}

}   // namespace

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length)
{
    if (length < 0 || (length > 0 && !bytes)) return 0;
    return MakeData(bytes, static_cast<size_t>(length), false);
}

// Unlike CFStringCreateCopy, this makes a new object even when the source is immutable.
CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData)
{
    auto d = Lookup<DataObj>(theData);
    return d ? MakeData(d->bytes.data(), d->bytes.size(), false) : 0;
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) { return MakeData(nullptr, 0, true); }

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData)
{
    auto d = Lookup<DataObj>(theData);
    return d ? MakeData(d->bytes.data(), d->bytes.size(), true) : 0;
}

CFIndex CFDataGetLength(CFDataRef theData)
{
    auto d = Lookup<DataObj>(theData);
    return d ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

// The pointer leads into the object's own storage: it ends with the object, and a call that
// changes the length may move the bytes. Empty data gives null, just as a bad handle does.
const UInt8* CFDataGetBytePtr(CFDataRef theData)
{
    auto d = Lookup<DataObj>(theData);
    return d && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData)
{
    auto d = LookupMutable<DataObj>(theData);
    return d && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer)
{
    auto d = Lookup<DataObj>(theData);
    if (!d || !buffer) return;
    auto [b, n] = ClampRange(range, d->bytes.size());
    // As in CFStringGetCharacters, buffer[0] stands for range.location, so the copy is shifted
    // when the clamped start differs from it.
    if (n) std::memcpy(buffer + (static_cast<CFIndex>(b) - range.location), d->bytes.data() + b, n);
}

// Growing fills the new bytes with zero and shrinking drops the tail.
void CFDataSetLength(CFMutableDataRef theData, CFIndex length)
{
    auto d = LookupMutable<DataObj>(theData);
    if (!d || length < 0) return;
    d->bytes.resize(static_cast<size_t>(length), 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength)
{
    auto d = LookupMutable<DataObj>(theData);
    if (!d || extraLength < 0) return;
    d->bytes.resize(d->bytes.size() + static_cast<size_t>(extraLength), 0);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length)
{
    auto d = LookupMutable<DataObj>(theData);
    if (!d || length <= 0 || !bytes) return;
    std::vector<uint8_t> add(bytes, bytes + length);   // the bytes may be the data's own
    d->bytes.insert(d->bytes.end(), add.begin(), add.end());
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength)
{
    auto d = LookupMutable<DataObj>(theData);
    if (!d || newLength < 0 || (newLength > 0 && !newBytes)) return;
    auto [b, n] = ClampRange(range, d->bytes.size());
    // The new bytes may point into this same data, so they are copied before erase() moves
    // anything.
    std::vector<uint8_t> add(newBytes, newBytes + newLength);
    d->bytes.erase(d->bytes.begin() + static_cast<std::ptrdiff_t>(b),
                   d->bytes.begin() + static_cast<std::ptrdiff_t>(b + n));
    // The old and new lengths need not match: in the bytes 1 2 3 4, replacing two bytes from index
    // 1 with the single byte 9 gives 1 9 4. An empty range makes this a pure insert.
    d->bytes.insert(d->bytes.begin() + static_cast<std::ptrdiff_t>(b), add.begin(), add.end());
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) { CFDataReplaceBytes(theData, range, nullptr, 0); }

// ---- booleans --------------------------------------------------------------------------------

CFTypeID CFBooleanGetTypeID() { return kBooleanType; }

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
    auto b = Lookup<BooleanObj>(boolean);
    return b && b->value;
}

// ---- numbers ---------------------------------------------------------------------------------

namespace {

// The stored type and byte size for each type code; 0 for codes that do not exist.
CFNumberType StoredType(CFNumberType t)
{
    // The long, CFIndex and NSInteger codes count as 32 bits, whatever the host's own long is.
    // Values passed with these codes are read and written as four bytes, while CGFloat takes
    // eight.
    switch (t) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return kCFNumberSInt8Type;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return kCFNumberSInt16Type;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
        return kCFNumberSInt32Type;
    case kCFNumberSInt64Type:
    case kCFNumberLongLongType:
        return kCFNumberSInt64Type;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return kCFNumberFloat32Type;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType:
        return kCFNumberFloat64Type;
    default:
        return 0;
    }
}

// Expects a code that has been through StoredType. The default then covers the 64-bit integer and
// the 64-bit float.
size_t ByteSize(CFNumberType stored)
{
    switch (stored) {
    case kCFNumberSInt8Type:
        return 1;
    case kCFNumberSInt16Type:
        return 2;
    case kCFNumberSInt32Type:
    case kCFNumberFloat32Type:
        return 4;
    default:
        return 8;
    }
}

// Converting an out-of-range double to an integer is undefined in C++, so the limits are dealt
// with before the cast. For int8_t, 300.7 gives 127 and -1.9 gives -1.
template <class I>
I Saturate(double v)
{
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(v)) return 0;
    // The test is >= because the largest int64_t rounds up to 2^63 as a double, and that value
    // itself no longer fits.
    if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    return static_cast<I>(v);
}

// The value is written even when the result is false, which only says that it was changed on the
// way. A float is clamped and loses its fraction: 2.5 stores 2 and returns false. An integer keeps
// its low bits: 300 as int8_t stores 44 and returns false.
template <class I>
bool PutInt(const NumberObj& n, void* out)
{
    I v;
    bool exact;
    if (n.isFloat) {
        v = Saturate<I>(n.d);
        exact = static_cast<double>(v) == n.d;
    } else {
        v = static_cast<I>(n.i);
        exact = static_cast<int64_t>(v) == n.i;
    }
    std::memcpy(out, &v, sizeof v);
    return exact;
}

}   // namespace

CFTypeID CFNumberGetTypeID() { return kNumberType; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr)
{
    // Aliases are reduced to one stored code here, so CFNumberGetType reports that code and not
    // the one passed in.
    CFNumberType stored = StoredType(theType);
    if (!stored || !valuePtr) return 0;
    auto n = std::make_shared<NumberObj>();
    n->storedType = stored;
    // Integers are widened to 64 bits with their sign and floats to double, so the other functions
    // deal with two forms only. memcpy is used because valuePtr need not be aligned for its type.
    switch (stored) {
    case kCFNumberSInt8Type: {
        int8_t v;
        std::memcpy(&v, valuePtr, 1);
        n->i = v;
        break;
    }
    case kCFNumberSInt16Type: {
        int16_t v;
        std::memcpy(&v, valuePtr, 2);
        n->i = v;
        break;
    }
    case kCFNumberSInt32Type: {
        int32_t v;
        std::memcpy(&v, valuePtr, 4);
        n->i = v;
        break;
    }
    case kCFNumberSInt64Type: {
        int64_t v;
        std::memcpy(&v, valuePtr, 8);
        n->i = v;
        break;
    }
    case kCFNumberFloat32Type: {
        float v;
        std::memcpy(&v, valuePtr, 4);
        n->d = v;
        n->isFloat = true;
        break;
    }
    default: {
        double v;
        std::memcpy(&v, valuePtr, 8);
        n->d = v;
        n->isFloat = true;
        break;
    }
    }
    return Register(n);
}

namespace cfimpl {
CFNumberRef MakeInt64(int64_t v)
{
    // The narrower type is used when the value fits, limits included: 5 is stored as 32 bits and
    // 3000000000 as 64. The choice shows in CFNumberGetType and CFNumberGetByteSize.
    if (v >= INT32_MIN && v <= INT32_MAX) {
        int32_t i = static_cast<int32_t>(v);
        return CFNumberCreate(0, kCFNumberSInt32Type, &i);
    }
    return CFNumberCreate(0, kCFNumberSInt64Type, &v);
}
CFNumberRef MakeDouble(double v) { return CFNumberCreate(0, kCFNumberFloat64Type, &v); }
}   // namespace cfimpl

CFNumberType CFNumberGetType(CFNumberRef number)
{
    auto n = Lookup<NumberObj>(number);
    return n ? n->storedType : 0;
}

CFIndex CFNumberGetByteSize(CFNumberRef number)
{
    auto n = Lookup<NumberObj>(number);
    return n ? static_cast<CFIndex>(ByteSize(n->storedType)) : 0;
}

Boolean CFNumberIsFloatType(CFNumberRef number)
{
    auto n = Lookup<NumberObj>(number);
    return n && n->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr)
{
    auto n = Lookup<NumberObj>(number);
    CFNumberType want = StoredType(theType);
    // These are the only cases in which valuePtr is left unwritten. After this check, false means
    // that the stored value was written but is not exact.
    if (!n || !want || !valuePtr) return false;
    switch (want) {
    case kCFNumberSInt8Type:
        return PutInt<int8_t>(*n, valuePtr);
    case kCFNumberSInt16Type:
        return PutInt<int16_t>(*n, valuePtr);
    case kCFNumberSInt32Type:
        return PutInt<int32_t>(*n, valuePtr);
    case kCFNumberSInt64Type:
        return PutInt<int64_t>(*n, valuePtr);
    case kCFNumberFloat32Type: {
        double d = n->isFloat ? n->d : static_cast<double>(n->i);
        float f = static_cast<float>(d);
        std::memcpy(valuePtr, &f, 4);
        // 0.5 survives the trip through float and returns true, while the double 0.1 does not. NaN
        // never equals itself, so it needs its own test to count as exact.
        return static_cast<double>(f) == d || std::isnan(d);
    }
    default: {
        double d = n->isFloat ? n->d : static_cast<double>(n->i);
        std::memcpy(valuePtr, &d, 8);
        // Integers beyond 2^53 may not have an exact double: 9007199254740993 is written as
        // 9007199254740992 and returns false.
        return n->isFloat || static_cast<int64_t>(d) == n->i;
    }
    }
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*)
{
    auto a = Lookup<NumberObj>(number);
    auto b = Lookup<NumberObj>(otherNumber);
    if (!a || !b) return a ? kCFCompareGreaterThan : b ? kCFCompareLessThan : kCFCompareEqualTo;
    // Two integers are compared as integers, since as doubles 9007199254740993 and
    // 9007199254740992 would come out equal. A mixed pair is compared as doubles and does round
    // this way.
    if (!a->isFloat && !b->isFloat)
        return a->i < b->i ? kCFCompareLessThan : a->i > b->i ? kCFCompareGreaterThan : kCFCompareEqualTo;
    double x = a->isFloat ? a->d : static_cast<double>(a->i);
    double y = b->isFloat ? b->d : static_cast<double>(b->i);
    // NaN sorts below every other value, so the order stays total.
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && std::isnan(y) ? kCFCompareEqualTo
               : std::isnan(x)                ? kCFCompareLessThan
                                              : kCFCompareGreaterThan;
    return x < y ? kCFCompareLessThan : x > y ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

// ---- dates -------------------------------------------------------------------------------------

CFAbsoluteTime CFAbsoluteTimeGetCurrent()
{
    using namespace std::chrono;
    // This is wall-clock time, so it can step backwards when the system clock is set. It does not
    // suit measuring intervals.
    double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    // CoreFoundation counts seconds from the start of 2001, so the distance from 1970 is taken
    // off, and earlier moments are negative.
    return unix - kCFAbsoluteTimeIntervalSince1970;
}

CFTypeID CFDateGetTypeID() { return kDateType; }

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) { return Register(std::make_shared<DateObj>(at)); }

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate)
{
    auto d = Lookup<DateObj>(theDate);
    // 0.0 is also a real moment, the start of 2001, so the result alone does not show that the
    // handle was bad.
    return d ? d->time : 0.0;
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*)
{
    // Both sides go through the getter, so a handle that is no date takes part as 0.0. This
    // differs from strings and numbers, where a missing value sorts below the rest.
    double a = CFDateGetAbsoluteTime(theDate), b = CFDateGetAbsoluteTime(otherDate);
    return a < b ? kCFCompareLessThan : a > b ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
