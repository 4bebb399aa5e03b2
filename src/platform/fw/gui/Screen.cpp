/*
 * Answers the screen look-ups from one of two sources: the list set for tests while it holds
 * anything, else Qt's screens with the primary one moved to the front. Each look-up builds a new
 * ScreenInfo, so one already handed out does not follow a later change of the displays. ScreenAt
 * goes through ScreenCount and Screen and so keeps to the same source and numbering.
 */
#include "platform/fw/gui/Screen.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>

#include <utility>

namespace fw {

namespace {
std::vector<ScreenInfo>& FakeScreens()
{
    static std::vector<ScreenInfo> screens;
    return screens;
}

QList<QScreen*> OrderedScreens()
{
    QList<QScreen*> out;
    // With no QGuiApplication running there are no screens to ask Qt for; the empty list makes the
    // count 0 and every look-up nil.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) out.push_back(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) out.push_back(s);
    return out;
}
}   // namespace

ScreenInfo::ScreenInfo(int32_t left, int32_t top, int32_t width, int32_t height, int32_t availLeft, int32_t availTop,
                       int32_t availWidth, int32_t availHeight, int32_t depth)
    : left_(left),
      top_(top),
      width_(width),
      height_(height),
      availLeft_(availLeft),
      availTop_(availTop),
      availWidth_(availWidth),
      availHeight_(availHeight),
      depth_(depth)
{}

int32_t ScreenCount()
{
    if (!FakeScreens().empty()) return static_cast<int32_t>(FakeScreens().size());
    return static_cast<int32_t>(OrderedScreens().size());
}

Ref<ScreenInfo> Screen(int32_t index)
{
    if (const auto& fake = FakeScreens(); !fake.empty()) {
        if (index < 0 || static_cast<size_t>(index) >= fake.size()) return nullptr;
        return New<ScreenInfo>(fake[static_cast<size_t>(index)]);
    }
    QList<QScreen*> screens = OrderedScreens();
    if (index < 0 || index >= screens.size()) return nullptr;
    QScreen* s = screens[index];
    QRect g = s->geometry();
    QRect a = s->availableGeometry();
    return New<ScreenInfo>(g.x(), g.y(), g.width(), g.height(), a.x(), a.y(), a.width(), a.height(), s->depth());
}

Ref<ScreenInfo> ScreenAt(int32_t x, int32_t y)
{
    const int32_t n = ScreenCount();
    for (int32_t i = 0; i < n; ++i) {
        Ref<ScreenInfo> s = Screen(i);
        // The right and bottom edges lie outside: with Left 0 and Width 1920, x = 1919 is a hit
        // and x = 1920 is not. Where screens overlap, the lowest index wins.
        if (s && x >= s->Left() && x - s->Left() < s->Width() && y >= s->Top() && y - s->Top() < s->Height()) return s;
    }
    return n > 0 ? Screen(0) : nullptr;
}

void SetScreensForTesting(std::vector<ScreenInfo> screens) { FakeScreens() = std::move(screens); }

}   // namespace fw
