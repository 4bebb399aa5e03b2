#pragma once

// One screen of a chosen size in place of the real ones, for as long as the object lives.

#include <QRect>

#include "platform/fw/gui/Screen.h"

namespace test {

class FakeScreen {
public:
    FakeScreen(const QRect& whole, const QRect& available)
    {
        fw::SetScreensForTesting({fw::ScreenInfo(whole.x(), whole.y(), whole.width(), whole.height(), available.x(),
                                                 available.y(), available.width(), available.height(), 32)});
    }
    ~FakeScreen() { fw::SetScreensForTesting({}); }
    FakeScreen(const FakeScreen&) = delete;
    FakeScreen& operator=(const FakeScreen&) = delete;
};

}   // namespace test
