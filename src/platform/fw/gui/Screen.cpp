#include "platform/fw/gui/Screen.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>

namespace fw {

namespace {
QList<QScreen*> OrderedScreens()
{
    QList<QScreen*> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) out.push_back(primary);
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) out.push_back(s);
    return out;
}
}  // namespace

ScreenInfo::ScreenInfo(int32_t left, int32_t top, int32_t width, int32_t height, int32_t availLeft,
                       int32_t availTop, int32_t availWidth, int32_t availHeight, int32_t depth)
    : left_(left), top_(top), width_(width), height_(height), availLeft_(availLeft), availTop_(availTop),
      availWidth_(availWidth), availHeight_(availHeight), depth_(depth)
{
}

int32_t ScreenCount() { return static_cast<int32_t>(OrderedScreens().size()); }

Ref<ScreenInfo> Screen(int32_t index)
{
    QList<QScreen*> screens = OrderedScreens();
    if (index < 0 || index >= screens.size()) return nullptr;
    QScreen* s = screens[index];
    QRect g = s->geometry();
    QRect a = s->availableGeometry();
    return New<ScreenInfo>(g.x(), g.y(), g.width(), g.height(), a.x(), a.y(), a.width(), a.height(), s->depth());
}

}  // namespace fw
