#pragma once

// Screens of chosen sizes in place of the real ones, for as long as the object lives.

#include <QRect>

#include <utility>
#include <vector>

#include "platform/fw/gui/Screen.h"

namespace test {

class FakeScreen {
public:
    FakeScreen(const QRect& whole, const QRect& available) : FakeScreen({{whole, available}}) {}
    // Each screen as its whole rectangle and its available area, the main screen first.
    explicit FakeScreen(const std::vector<std::pair<QRect, QRect>>& screens)
    {
        std::vector<fw::ScreenInfo> infos;
        for (const auto& [whole, available] : screens)
            infos.emplace_back(whole.x(), whole.y(), whole.width(), whole.height(), available.x(), available.y(),
                               available.width(), available.height(), 32);
        fw::SetScreensForTesting(std::move(infos));
    }
    ~FakeScreen() { fw::SetScreensForTesting({}); }
    FakeScreen(const FakeScreen&) = delete;
    FakeScreen& operator=(const FakeScreen&) = delete;
};

}   // namespace test
