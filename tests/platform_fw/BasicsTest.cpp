/*
 * Pins down the edge cases of the basic value types. Number conversion and division give a defined
 * result where plain C++ has undefined behaviour, arrays and references throw on a bad index or a
 * nil object, and an event without a handler returns a default value. The tests share no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Numbers.h"
#include "platform/fw/values/Ref.h"

using namespace fw;

TEST(Numbers, DoubleToIntegerTruncatesAndSaturates)
{
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {1e300, INT32_MAX},
        {-1e300, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(ToInt32(c.in), c.out) << c.in;
    // INT64_MAX is about 9.22e18, so 9.9e18 saturates.
    EXPECT_EQ(ToInt64(9.9e18), INT64_MAX);
}

TEST(Numbers, DivisionByZeroGivesZero)
{
    EXPECT_EQ(Div(7, 2), 3);
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Div(7, 0), 0);
    // The true quotient, 2147483648, is one more than INT32_MAX.
    EXPECT_EQ(Div(INT32_MIN, -1), INT32_MAX);
    EXPECT_EQ(Mod(7, 0), 0);
    EXPECT_EQ(Mod(INT32_MIN, -1), 0);
}

TEST(Array, CheckedIndexingAndUbound)
{
    Array<int> a;
    EXPECT_EQ(a.Ubound(), -1);
    EXPECT_THROW(a[0], OutOfBoundsException);
    a.Append(1);
    a.Append(3);
    a.Insert(1, 2);
    EXPECT_EQ(a.Ubound(), 2);
    EXPECT_EQ(a[1], 2);
    EXPECT_THROW(a[-1], OutOfBoundsException);
    EXPECT_THROW(a.Insert(5, 0), OutOfBoundsException);
    // Redim takes the last index, not the count: 4 gives five elements, the added ones zero, and
    // -1 empties the array.
    a.Redim(4);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a[4], 0);
    a.Redim(-1);
    EXPECT_TRUE(a.Empty());
    EXPECT_THROW(a.Pop(), OutOfBoundsException);
}

TEST(Ref, NilDereferenceRaises)
{
    struct Thing {
        int v = 4;
    };
    Ref<Thing> nil;
    EXPECT_THROW((void)nil->v, NilObjectException);
    Ref<Thing> t = New<Thing>();
    EXPECT_EQ(t->v, 4);
    Ref<Thing> same = t;
    EXPECT_TRUE(same == t);
    // References compare by object, not by contents: both Things hold 4.
    EXPECT_FALSE(New<Thing>() == t);
}

TEST(Event, UnboundEventReturnsDefault)
{
    Event<bool(int)> handled;
    Event<int()> number;
    Event<void()> plain;
    EXPECT_FALSE(handled(3));
    EXPECT_EQ(number(), 0);
    plain();
    int seen = 0;
    handled = [&](int v) {
        seen = v;
        return true;
    };
    EXPECT_TRUE(handled(9));
    EXPECT_EQ(seen, 9);
    handled.Clear();
    EXPECT_FALSE(handled(1));
}
