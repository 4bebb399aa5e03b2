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
    for (int32_t i : {-1, n, n + 1, INT32_MIN, INT32_MAX}) EXPECT_FALSE(Screen(i)) << i;
}
