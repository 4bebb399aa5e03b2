/*
 * Checks system queries by selector, through the string form and the numeric code form. Test
 * answers are held behind free functions and outlive a single test, so the fixture resets them
 * after each one.
 */
#include <gtest/gtest.h>

#include "platform/carbon/Gestalt.h"

using namespace carbon;

namespace {
class GestaltTest : public ::testing::Test {
protected:
    void TearDown() override { ResetGestaltForTesting(); }
};
}   // namespace

TEST_F(GestaltTest, SystemReportsAqua)
{
    int32_t r = 0;
    ASSERT_TRUE(SystemGestalt("menu", r));
    EXPECT_NE(r & gestaltMenuMgrAquaLayoutMask, 0);
    ASSERT_TRUE(SystemGestalt("sysv", r));
    EXPECT_EQ(r, 0x1049);
    ASSERT_TRUE(SystemGestalt("wind", r));
    EXPECT_NE(r & gestaltWindowMgrPresentMask, 0);
}

TEST_F(GestaltTest, UnknownSelectorsAreNotAnsweredAndLeaveTheResponse)
{
    int32_t r = 77;
    EXPECT_FALSE(SystemGestalt("zzzz", r));
    // The 77 is a marker: an unanswered selector must leave it alone.
    EXPECT_EQ(r, 77);
    EXPECT_EQ(Gestalt(FourCharCode("zzzz"), &r), gestaltUndefSelectorErr);
    EXPECT_EQ(Gestalt(FourCharCode("menu"), nullptr), kParamErr);
}

TEST_F(GestaltTest, FourCharCodesPutTheFirstCharacterHighest)
{
    EXPECT_EQ(FourCharCode("menu"), 0x6D656E75u);
    // A short code fills from the top byte, here 0x61 and 0x62, and the rest is zero.
    EXPECT_EQ(FourCharCode("ab"), 0x61620000u);
    EXPECT_EQ(FourCharCode("sysvx"), FourCharCode("sysv"));
    EXPECT_EQ(FourCharText(0x77696E64u), "wind");
}

TEST_F(GestaltTest, TestAnswersOverrideAndReset)
{
    int32_t r = 0;
    SetGestaltAnswerForTesting("menu", 1);
    ASSERT_TRUE(SystemGestalt("menu", r));
    EXPECT_EQ(r, 1);
    SetGestaltAnswerForTesting("wind", std::nullopt);
    EXPECT_FALSE(SystemGestalt("wind", r));
    ResetGestaltForTesting();
    EXPECT_TRUE(SystemGestalt("wind", r));
    ASSERT_TRUE(SystemGestalt("menu", r));
    // The override could not pass this, since 1 & 3 is 1.
    EXPECT_EQ(r & 3, 3);
}
