/*
 * Checks that cRect::InRect accepts only points strictly between the edges, even where Left +
 * Width exceeds int32_t.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/cRect.h"

TEST(cRect, InRectIsStrict)
{
    // The edges lie at x 10 and 40 and y 20 and 60, so 11 to 39 and 21 to 59 are inside.
    cRect r;
    r.Left = 10;
    r.Top = 20;
    r.Width = 30;
    r.Height = 40;
    struct {
        int32_t x, y;
        bool inside;
    } cases[] = {
        {11, 21, true},  {39, 59, true},  {25, 40, true},  {10, 30, false},
        {40, 30, false}, {25, 20, false}, {25, 60, false},                    // on an edge
        {9, 30, false},  {41, 30, false}, {25, 19, false}, {25, 61, false},   // outside
    };
    for (auto c : cases) EXPECT_EQ(r.InRect(c.x, c.y), c.inside) << c.x << "," << c.y;

    // Top and bottom coincide at 20, so no y lies between them.
    cRect flat = r;
    flat.Height = 0;
    EXPECT_FALSE(flat.InRect(25, 20));
    cRect thin = r;
    thin.Width = 0;
    EXPECT_FALSE(thin.InRect(10, 30));
    EXPECT_FALSE(cRect().InRect(0, 0));
}

TEST(cRect, FarEdgesDoNotOverflow)
{
    cRect r;
    // The right edge is max + 95; a 32-bit sum would overflow and could put the point outside.
    r.Left = std::numeric_limits<int32_t>::max() - 5;
    r.Width = 100;
    r.Top = 0;
    r.Height = 10;
    EXPECT_TRUE(r.InRect(std::numeric_limits<int32_t>::max(), 5));
}
