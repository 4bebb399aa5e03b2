/*
 * Sets opacities on a window and reads them back: values beyond the range are clamped, so 1.7
 * reads as 1.0 and -2.0 as 0.0, and once the window is closed it can no longer be made
 * transparent.
 */
#include <gtest/gtest.h>

#include "platform/fw/gui/Window.h"
#include "platform/pluginkit/TransparencyMBS.h"

namespace {
class PlainWindow : public fw::Window {
public:
    PlainWindow() { Construct(); }
};
}   // namespace

TEST(TransparencyMBS, AnOpenWindowTakesAnOpacityWithinZeroToOne)
{
    auto w = fw::New<PlainWindow>();
    ASSERT_TRUE(pluginkit::MakeTransparentMBS(*w));
    EXPECT_DOUBLE_EQ(pluginkit::TransparencyMBS(*w), 1.0);
    struct Row {
        double set, read;
    } rows[] = {{0.9, 0.9}, {0.25, 0.25}, {1.7, 1.0}, {-2.0, 0.0}};
    for (const Row& r : rows) {
        pluginkit::TransparencyMBS(*w, r.set);
        EXPECT_NEAR(pluginkit::TransparencyMBS(*w), r.read, 0.01) << r.set;
    }
    w->Close();
    EXPECT_FALSE(pluginkit::MakeTransparentMBS(*w));
}
