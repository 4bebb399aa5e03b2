/*
 * Checks the basic object types: handle lifetime and equality first, then strings, data, numbers
 * and dates. Many tests are tables whose rows give an input, an operation and the expected result,
 * with one loop that runs them all. Strings are compared through Utf8, which turns them into
 * ordinary text. Several cases pass ranges that reach outside the object, or try to edit an
 * immutable one, and expect clamping or no effect instead of a failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/CFCore.h"

namespace {

CFStringRef Str(const char* utf8) { return CFStringCreateWithCString(0, utf8, kCFStringEncodingUTF8); }

// A UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair needs 4 for its two units, so
// 4 bytes per unit plus the terminator is enough: 17 for "abcd". A failed conversion yields
// "<fail>", which then shows up in the comparison.
std::string Utf8(CFStringRef s)
{
    std::vector<char> buf(static_cast<size_t>(CFStringGetLength(s)) * 4 + 1);
    if (!CFStringGetCString(s, buf.data(), static_cast<CFIndex>(buf.size()), kCFStringEncodingUTF8)) return "<fail>";
    return buf.data();
}

}   // namespace

TEST(CFRuntime, RetainCountsAreExactAndTheLastReleaseFrees)
{
    CFIndex live = CFLiveObjectCount();
    CFStringRef s = Str("x");
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 3);
    CFRelease(s);
    CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(CFLiveObjectCount(), live + 1);
    CFRelease(s);
    EXPECT_EQ(CFLiveObjectCount(), live);
    // The stale handle is unknown now and never names another object.
    EXPECT_EQ(CFGetTypeID(s), 0u);
    EXPECT_EQ(CFRetain(s), 0u);
    // Releasing a stale handle must do nothing; the test would otherwise disturb the count or
    // crash.
    CFRelease(s);
    // Created right after the free, when a reused slot or address would be most likely to bring
    // the old handle back.
    CFStringRef t = Str("y");
    EXPECT_NE(t, s);
    CFRelease(t);
}

TEST(CFRuntime, TypeIDsAreDistinct)
{
    std::vector<CFTypeID> ids = {CFStringGetTypeID(), CFArrayGetTypeID(),   CFDictionaryGetTypeID(), CFDataGetTypeID(),
                                 CFNumberGetTypeID(), CFBooleanGetTypeID(), CFDateGetTypeID(),       CFURLGetTypeID(),
                                 CFBundleGetTypeID(), CFNullGetTypeID()};
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        // Starting at i + 1 compares each pair once, 45 pairs for the ten types.
        for (size_t j = i + 1; j < ids.size(); ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
    }
    EXPECT_EQ(CFGetTypeID(kCFBooleanTrue), CFBooleanGetTypeID());
    EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
    EXPECT_EQ(CFGetTypeID(0), 0u);
}

TEST(CFRuntime, EqualityByValue)
{
    CFStringRef a = Str("abc"), b = Str("abc"), c = Str("abd");
    int32_t one = 1;
    double oneD = 1.0;
    CFNumberRef n1 = CFNumberCreate(0, kCFNumberSInt32Type, &one);
    CFNumberRef n2 = CFNumberCreate(0, kCFNumberFloat64Type, &oneD);
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_FALSE(CFEqual(a, c));
    EXPECT_FALSE(CFEqual(a, n1));
    EXPECT_TRUE(CFEqual(n1, n2));
    // Values that compare equal must hash equal, or an integer 1 and a floating 1.0 could not find
    // each other as dictionary keys.
    EXPECT_EQ(CFHash(n1), CFHash(n2));
    EXPECT_FALSE(CFEqual(kCFBooleanTrue, kCFBooleanFalse));
    for (CFTypeRef r : {a, b, c, n1, n2}) CFRelease(r);
}

// ---- strings ------------------------------------------------------------------------------------

TEST(CFStrings, LengthsCountUTF16Units)
{
    const UniChar units[] = {u'a', 0xD83D, 0xDE00, u'b'};   // a, U+1F600, b
    CFStringRef s = CFStringCreateWithCharacters(0, units, 4);
    EXPECT_EQ(CFStringGetLength(s), 4);
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the b would become part of \x80.
    EXPECT_EQ(Utf8(s),
              "a\xF0\x9F\x98\x80"
              "b");
    char wide[10];
    // Four units of 2 bytes and a 2-byte terminator fill the 10 bytes exactly.
    EXPECT_TRUE(CFStringGetCString(s, wide, 10, kCFStringEncodingUnicode));
    EXPECT_EQ(std::memcmp(wide, units, 8), 0);
    EXPECT_EQ(wide[8], 0);
    EXPECT_EQ(wide[9], 0);
    EXPECT_FALSE(CFStringGetCString(s, wide, 9, kCFStringEncodingUnicode));   // no room for the terminator
    char ascii[16];
    // The emoji has no ASCII form, and the call must fail even though the buffer is large enough.
    EXPECT_FALSE(CFStringGetCString(s, ascii, 16, kCFStringEncodingASCII));
    CFRelease(s);
}

TEST(CFStrings, RangesAreClampedToTheString)
{
    CFStringRef s = Str("abcd");
    struct Case {
        CFIndex loc, len;
        const char* want;
    } cases[] = {
        {1, 2, "bc"}, {-2, 4, "ab"}, {3, 10, "d"}, {9, 2, ""}, {0, 0, ""},
    };
    for (const auto& c : cases) {
        // Clamping cuts the range and does not shift it: {-2, 4} covers indexes -2 to 1, of which
        // 0 and 1 exist, giving "ab" and not "abcd".
        CFStringRef sub = CFStringCreateWithSubstring(0, s, CFRangeMake(c.loc, c.len));
        EXPECT_EQ(Utf8(sub), c.want) << c.loc << "," << c.len;
        CFRelease(sub);
    }
    UniChar buf[4] = {u'-', u'-', u'-', u'-'};
    CFStringGetCharacters(s, CFRangeMake(-2, 4), buf);   // buf[0..1] stand before the string
    EXPECT_EQ(buf[0], u'-');
    EXPECT_EQ(buf[2], u'a');
    EXPECT_EQ(buf[3], u'b');
    CFRelease(s);
}

TEST(CFStrings, EditingTable)
{
    // Rows without a block of their own have edge cases too: padding to a shorter length
    // truncates, uppercasing ß makes the string longer, and appending a string to itself must read
    // the source before it changes.
    struct Case {
        const char* start;
        std::function<void(CFMutableStringRef)> edit;
        const char* want;
    } cases[] = {
        {"ab",
         [](CFMutableStringRef m) {
             CFStringRef p = Str("x");
             CFStringPad(m, p, 5, 0);
             CFRelease(p);
         },
         "abxxx"},
        {"ab",
         [](CFMutableStringRef m) {
             CFStringRef p = Str("xyz");
             // Four characters are missing, taken from "xyz" in a cycle that starts at index 1: y,
             // z, x, y.
             CFStringPad(m, p, 6, 1);
             CFRelease(p);
         },
         "abyzxy"},
        {"abc", [](CFMutableStringRef m) { CFStringPad(m, 0, 1, 0); }, "a"},
        {"xxabcxx",
         [](CFMutableStringRef m) {
             CFStringRef t = Str("x");
             CFStringTrim(m, t);
             CFRelease(t);
         },
         "abc"},
        {" \t abc \n", [](CFMutableStringRef m) { CFStringTrimWhitespace(m); }, "abc"},
        {"hello wORLD", [](CFMutableStringRef m) { CFStringCapitalize(m, 0); }, "Hello World"},
        {"Straße", [](CFMutableStringRef m) { CFStringUppercase(m, 0); }, "STRASSE"},
        {"ABC", [](CFMutableStringRef m) { CFStringLowercase(m, 0); }, "abc"},
        {"abc",
         [](CFMutableStringRef m) {
             CFStringRef t = Str("X");
             // Index 3 equals the length, so this appends and gives "abcX". The insert at 0 makes
             // "XabcX", and index 9 then lies past the end and changes nothing.
             CFStringInsert(m, 3, t);
             CFStringInsert(m, 0, t);
             CFStringInsert(m, 9, t);
             CFRelease(t);
         },
         "XabcX"},
        {"abcdef",
         [](CFMutableStringRef m) {
             // Only indexes 4 and 5 exist in this range, which leaves "abcd". The next range, -1
             // to 0, then removes just the a.
             CFStringDelete(m, CFRangeMake(4, 10));
             CFStringDelete(m, CFRangeMake(-1, 2));
         },
         "bcd"},
        {"ab", [](CFMutableStringRef m) { CFStringAppend(m, m); }, "abab"},
    };
    for (const auto& c : cases) {
        CFStringRef src = Str(c.start);
        // The edits need a mutable string, since calls on the immutable src would be ignored.
        CFMutableStringRef m = CFStringCreateMutableCopy(0, 0, src);
        c.edit(m);
        EXPECT_EQ(Utf8(m), c.want) << c.start;
        CFRelease(m);
        CFRelease(src);
    }
}

TEST(CFStrings, ImmutableStringsAreNotEdited)
{
    CFStringRef s = Str("abc");
    CFStringRef t = Str("x");
    CFStringAppend(s, t);
    CFStringUppercase(s, 0);
    EXPECT_EQ(Utf8(s), "abc");
    CFStringRef copy = CFStringCreateCopy(0, s);
    EXPECT_EQ(copy, s);   // an immutable string is its own copy
    // The copy is the same object with one more reference, so it needs its own release.
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(copy);
    CFRelease(t);
    CFRelease(s);
}

TEST(CFStrings, CompareWithOptions)
{
    CFStringRef A = Str("A"), a = Str("a"), b = Str("b");
    EXPECT_NE(CFStringCompare(A, a, 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(A, a, kCFCompareCaseInsensitive), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(a, b, 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(b, A, kCFCompareCaseInsensitive), kCFCompareGreaterThan);
    for (CFTypeRef r : {A, a, b}) CFRelease(r);
}

// ---- data ----------------------------------------------------------------------------------------

TEST(CFDataTest, EditingKeepsBytesAndClampsRanges)
{
    const UInt8 bytes[] = {1, 2, 3, 4};
    CFMutableDataRef d = CFDataCreateMutable(0, 0);
    CFDataAppendBytes(d, bytes, 4);
    CFDataSetLength(d, 8);
    EXPECT_EQ(CFDataGetLength(d), 8);
    EXPECT_EQ(CFDataGetBytePtr(d)[3], 4);
    EXPECT_EQ(CFDataGetBytePtr(d)[7], 0);
    const UInt8 five[] = {9, 9, 9, 9, 9};
    // Two bytes give way to five, so the length goes from 8 to 8 - 2 + 5 = 11 and the 3, 4 and
    // zeros move up by three.
    CFDataReplaceBytes(d, CFRangeMake(0, 2), five, 5);
    EXPECT_EQ(CFDataGetLength(d), 11);
    // Only bytes 9 and 10 lie in the range, so 11 becomes 9 despite the length of 100.
    CFDataDeleteBytes(d, CFRangeMake(9, 100));
    EXPECT_EQ(CFDataGetLength(d), 9);
    // now 9 9 9 9 9 3 4 0 0
    UInt8 out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    CFDataGetBytes(d, CFRangeMake(6, 4), out);   // only 3 bytes lie inside
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[3], 0xAA);
    UInt8 before[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // The range covers indexes -3 to 0, so byte 0 goes to before[3] and the three slots ahead of
    // it stay untouched.
    CFDataGetBytes(d, CFRangeMake(-3, 4), before);   // only the first byte lies inside
    EXPECT_EQ(before[2], 0xAA);
    EXPECT_EQ(before[3], 9);
    // Growing may move the buffer the source pointer refers to, so the append has to cope with a
    // source inside its own storage.
    CFDataAppendBytes(d, CFDataGetBytePtr(d), CFDataGetLength(d));   // its own bytes
    EXPECT_EQ(CFDataGetLength(d), 18);
    CFRelease(d);

    CFDataRef frozen = CFDataCreate(0, bytes, 4);
    CFDataSetLength(frozen, 0);
    EXPECT_EQ(CFDataGetLength(frozen), 4);
    CFRelease(frozen);
}

// ---- numbers --------------------------------------------------------------------------------------

TEST(CFNumbers, TypeCodesAndLayouts)
{
    // The bytes are the value in little-endian order: 0x70, 0x11 is 0x1170, or 4464. The stored
    // field holds the sized type that a code such as kCFNumberShortType ends up as.
    struct Case {
        CFNumberType code;
        std::vector<uint8_t> bytes;
        CFNumberType stored;
        CFIndex size;
        double value;
        bool isFloat;
    } cases[] = {
        {kCFNumberSInt8Type, {44}, kCFNumberSInt8Type, 1, 44, false},
        {kCFNumberCharType, {0xFF}, kCFNumberSInt8Type, 1, -1, false},
        {kCFNumberSInt16Type, {0x70, 0x11}, kCFNumberSInt16Type, 2, 4464, false},
        {kCFNumberShortType, {0xFF, 0xFF}, kCFNumberSInt16Type, 2, -1, false},
        {kCFNumberSInt32Type, {0x2C, 0x01, 0, 0}, kCFNumberSInt32Type, 4, 300, false},
        {kCFNumberLongType, {0x2C, 0x01, 0, 0}, kCFNumberSInt32Type, 4, 300, false},
        {kCFNumberCFIndexType, {0x2C, 0x01, 0, 0}, kCFNumberSInt32Type, 4, 300, false},
        {kCFNumberSInt64Type, {1, 0, 0, 0, 1, 0, 0, 0}, kCFNumberSInt64Type, 8, 4294967297.0, false},
        {kCFNumberFloat32Type, {0, 0, 0xC0, 0x3F}, kCFNumberFloat32Type, 4, 1.5, true},
        {kCFNumberDoubleType, {0, 0, 0, 0, 0, 0, 0x04, 0x40}, kCFNumberFloat64Type, 8, 2.5, true},
    };
    for (const auto& c : cases) {
        // Reads as many bytes as the code calls for. The long and CFIndex rows supply only 4, so
        // treating those codes as 8 bytes wide would read past the vector.
        CFNumberRef n = CFNumberCreate(0, c.code, c.bytes.data());
        ASSERT_NE(n, 0u) << c.code;
        EXPECT_EQ(CFNumberGetType(n), c.stored) << c.code;
        EXPECT_EQ(CFNumberGetByteSize(n), c.size) << c.code;
        EXPECT_EQ(CFNumberIsFloatType(n), c.isFloat) << c.code;
        double d = 0;
        EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloat64Type, &d)) << c.code;
        EXPECT_EQ(d, c.value) << c.code;
        CFRelease(n);
    }
    int32_t v = 0;
    // An unknown code and a null source both give no object, so there is nothing to release.
    EXPECT_EQ(CFNumberCreate(0, 99, &v), 0u);
    EXPECT_EQ(CFNumberCreate(0, kCFNumberSInt32Type, nullptr), 0u);
}

TEST(CFNumbers, LossyReadsReportFalse)
{
    double big = 300.7;
    CFNumberRef n = CFNumberCreate(0, kCFNumberFloat64Type, &big);
    int8_t small = 0;
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt8Type, &small));
    EXPECT_EQ(small, 127);   // saturated, never undefined
    int32_t i = 0;
    // 300 fits in 32 bits, but the lost .7 still makes the read inexact; the truncated value is
    // stored all the same.
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, 300);
    CFRelease(n);
}

// ---- dates ------------------------------------------------------------------------------------------

TEST(CFDates, AbsoluteTimeCountsFrom2001UTC)
{
    double now = CFAbsoluteTimeGetCurrent();
    double unix = static_cast<double>(time(nullptr));
    // The offset is the 11323 days from 1970 to 2001 times 86400 seconds. The tolerance of 2
    // covers time() dropping the fraction and the clocks being read one after the other.
    EXPECT_NEAR(now, unix - 978307200.0, 2.0);
    CFDateRef d = CFDateCreate(0, 86400.5);
    EXPECT_EQ(CFDateGetAbsoluteTime(d), 86400.5);
    CFRelease(d);
}
