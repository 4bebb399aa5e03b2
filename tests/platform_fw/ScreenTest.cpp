/*
 * Compares the list of screens with what Qt reports, and checks the look-ups by index and by
 * point. The point look-ups run on two made-up screens, whose list stands in for the real one
 * until an empty list is set at the end of that test.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/fw/gui/Screen.h"

using namespace fw;

TEST(Screen, ScreenZeroIsTheMainScreenWithItsWholeAndAvailableArea)
{
    ASSERT_GE(ScreenCount(), 1);
    ASSERT_EQ(ScreenCount(), QGuiApplication::screens().size());
    QScreen* main = QGuiApplication::primaryScreen();
    ASSERT_NE(main, nullptr);
    Ref<ScreenInfo> s = Screen(0);
    ASSERT_TRUE(s);
    const QRect g = main->geometry(), a = main->availableGeometry();
    EXPECT_EQ(QRect(s->Left(), s->Top(), s->Width(), s->Height()), g);
    EXPECT_EQ(QRect(s->AvailableLeft(), s->AvailableTop(), s->AvailableWidth(), s->AvailableHeight()), a);
    EXPECT_EQ(s->Depth(), main->depth());
    EXPECT_GT(s->Width(), 0);
    EXPECT_GT(s->Depth(), 0);
    // The available area lies inside the screen.
    EXPECT_TRUE(g.contains(a));
}

TEST(Screen, EveryIndexInRangeAnswersAScreenAndOthersNil)
{
    const int32_t n = ScreenCount();
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(Screen(i)) << i;
    // n is the first index past the end; the last two values are the limits of the type.
    for (int32_t i : {-1, n, n + 1, INT32_MIN, INT32_MAX}) EXPECT_FALSE(Screen(i)) << i;
}

// Screens put in place of the real ones answer every look-up until they are taken away; a point
// on no screen belongs to the main screen.
TEST(Screen, ScreensPutInPlaceAnswerLookUpsByIndexAndPoint)
{
    const int32_t real = ScreenCount();
    // The available area follows the whole area in the arguments: the first screen gives up 28
    // rows at the top, and 800 - 28 leaves 772.
    SetScreensForTesting(
        {ScreenInfo(0, 0, 1280, 800, 0, 28, 1280, 772, 24), ScreenInfo(1280, 0, 1024, 768, 1280, 0, 1024, 768, 24)});
    EXPECT_EQ(ScreenCount(), 2);
    ASSERT_TRUE(Screen(1));
    EXPECT_EQ(Screen(1)->Left(), 1280);
    EXPECT_FALSE(Screen(2));
    // Right and bottom edges are exclusive: the second screen ends at column 1280 + 1024 - 1 =
    // 2303. The point (1500, 780) lies below its 768 rows and so falls to the main screen.
    struct Case {
        int32_t x, y, left;
    } cases[] = {{0, 0, 0},     {1279, 799, 0}, {1280, 0, 1280}, {2303, 767, 1280},
                 {2304, 10, 0}, {1500, 780, 0}, {-5, -5, 0}};
    for (const Case& c : cases) {
        Ref<ScreenInfo> s = ScreenAt(c.x, c.y);
        ASSERT_TRUE(s) << c.x << "," << c.y;
        EXPECT_EQ(s->Left(), c.left) << c.x << "," << c.y;
    }
    EXPECT_EQ(Screen(0)->AvailableTop(), 28);
    SetScreensForTesting({});
    EXPECT_EQ(ScreenCount(), real);
}
