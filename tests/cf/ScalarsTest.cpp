/*
 * Checks the wrappers for single values: booleans, numbers and dates. They are filled from plain
 * C++ or framework values, read back, and replaced in place, with retain and live-object counts
 * showing that a replacement frees what it replaces. Much of the number test is about what is lost
 * when a double is stored in a narrower type.
 */
#include <gtest/gtest.h>

#include "cf/CFBoolean.h"
#include "cf/CFDate.h"
#include "cf/CFNumber.h"
#include "platform/corefoundation/CFCore.h"

TEST(CFBooleanWrapper, WrapsTheConstantsBalanced)
{
    // The constants are shared by the whole process, so only the difference from these starting
    // counts means anything.
    CFIndex t = CFGetRetainCount(kCFBooleanTrue), f = CFGetRetainCount(kCFBooleanFalse);
    {
        CFBoolean yes(true), no(false);
        EXPECT_TRUE(yes.Value());
        EXPECT_TRUE(yes.Operator_Convert());
        EXPECT_FALSE(no.Value());
        EXPECT_EQ(yes.Handle(), kCFBooleanTrue);
        EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), t + 1);
        // The last round has i = 49, which is odd, so the wrapper ends on the false constant. Both
        // counts are checked afterwards, since each switch must release one constant and retain
        // the other.
        for (int i = 0; i < 50; ++i) yes.Operator_Convert(i % 2 == 0);
        EXPECT_FALSE(yes.Value());
    }
    EXPECT_EQ(CFGetRetainCount(kCFBooleanTrue), t);
    EXPECT_EQ(CFGetRetainCount(kCFBooleanFalse), f);
}

TEST(CFNumberWrapper, TypeCodeLayouts)
{
    struct Case {
        double value;
        int32_t code;
        double back;
        int32_t type;
        int32_t size;
        bool isFloat;
    } cases[] = {
        {300.0, 3, 300.0, 3, 4, false},      {300.0, 1, 44.0, 1, 1, false},
        {300.0, 7, 44.0, 1, 1, false},       {70000.0, 2, 4464.0, 2, 2, false},
        {-1.9, 3, -1.0, 3, 4, false},        {0.1, 5, 0.10000000149011612, 5, 4, true},
        {0.1, 6, 0.1, 6, 8, true},           {0.1, 13, 0.1, 6, 8, true},
        {123.0, 4, 123.0, 6, 8, true},   // SInt64 is made as a Float64 number
        {5e9, 3, 2147483647.0, 3, 4, false},
    };
    // Integers narrower than the value keep its low bits: 300 - 256 = 44 in one byte, 70000 -
    // 65536 = 4464 in two. Fractions are cut towards zero, so -1.9 becomes -1, and 5e9 stops at
    // the largest 32-bit value instead of wrapping. Type() may differ from the code passed in: 7
    // reads back as 1, and 13 as 6.
    for (const auto& c : cases) {
        CFNumber n(c.value, c.code);
        EXPECT_EQ(n.Value(), c.back) << c.value << " code " << c.code;
        EXPECT_EQ(n.Type(), c.type) << c.code;
        EXPECT_EQ(n.ByteSize(), c.size) << c.code;
        EXPECT_EQ(n.IsFloatType(), c.isFloat) << c.code;
    }
}

TEST(CFNumberWrapper, CompareAndReplace)
{
    // three and three2 hold the same value under different type codes, 6 and 3, and must still
    // compare as equal.
    auto two = fw::New<CFNumber>(2.0, 6), three = fw::New<CFNumber>(3.0, 6), three2 = fw::New<CFNumber>(3.0, 3);
    EXPECT_EQ(two->Compare(three), -1);
    EXPECT_TRUE(two->LessThan(three));
    EXPECT_FALSE(two->GreaterThan(three));
    EXPECT_EQ(three->Compare(three2), 0);
    EXPECT_FALSE(three->LessThan(three2));
    EXPECT_FALSE(three->GreaterThan(three2));
    EXPECT_THROW(two->Compare(nullptr), fw::NilObjectException);

    // From here on two is given new values three times; an equal count at the end means each
    // replaced number was freed.
    CFIndex live = CFLiveObjectCount();
    uint32_t old = two->Handle();
    // Holds the old number so its count can be read after the wrapper has dropped it.
    CFRetain(old);
    two->Value(9.5);
    EXPECT_EQ(CFGetRetainCount(old), 1);
    CFRelease(old);
    two->SetValue(300, 1);
    EXPECT_EQ(two->Value(), 44.0);
    two->Operator_Convert(1.25);
    EXPECT_EQ(two->GetValue(), 1.25);
    EXPECT_EQ(CFLiveObjectCount(), live);
}

TEST(CFDateWrapper, EpochIsMidnightUTCOf2001)
{
    // CF counts seconds from the start of 2001 in UTC, which is 978307200 in Unix time. So
    // 1700000000 becomes 1700000000 - 978307200 = 721692800, and an earlier moment becomes
    // negative.
    struct Case {
        int64_t unixSeconds;
        double absolute;
    } cases[] = {
        {978307200, 0.0},
        {978307200 + 86400, 86400.0},
        {978307200 - 3600, -3600.0},
        {1700000000, 721692800.0},
    };
    for (const auto& c : cases) {
        auto d = fw::New<fw::Date>(fw::Date::FromUnixTime(c.unixSeconds));
        CFDate date(d);
        EXPECT_EQ(CFDateGetAbsoluteTime(date.Handle()), c.absolute) << c.unixSeconds;
        // The way back is compared in TotalSeconds, so an offset applied in only one direction
        // would show.
        auto back = date.Operator_Convert();
        EXPECT_EQ(back->TotalSeconds(), d->TotalSeconds()) << c.unixSeconds;
    }
    EXPECT_THROW(CFDate(fw::Ref<fw::Date>()), fw::NilObjectException);
}
