/*
 * Converts the desktop's double-click interval to ticks and drops queued presses. A flush puts a
 * temporary filter on the application object, pumps the event loop, then removes the filter. The
 * filter's mask decides which presses vanish.
 */
#include "platform/carbon/Events.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

#include "platform/fw/runtime/EventLoop.h"

namespace carbon {

namespace {
class InputEater : public QObject {
public:
    explicit InputEater(uint16_t mask) : mask_(mask) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
            return (mask_ & mDownMask) != 0;
        case QEvent::KeyPress:
        case QEvent::Shortcut:
            // Repeats also arrive as KeyPress, so either key bit drops first presses and repeats
            // alike.
            return (mask_ & (keyDownMask | autoKeyMask)) != 0;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    uint16_t mask_;
};
}   // namespace

uint32_t GetDblTime()
{
    const int ms = QApplication::doubleClickInterval();
    // Rounds to the nearest tick: 495 ms gives (29700 + 500) / 1000 = 30.
    return ms <= 0 ? 0u : static_cast<uint32_t>((ms * 60 + 500) / 1000);
}

void FlushEvents(uint16_t eventMask, uint16_t)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A mask such as mUpMask alone returns here, without pumping events.
    if (!app || !(eventMask & (mDownMask | keyDownMask | autoKeyMask))) return;
    InputEater eater(eventMask);
    app->installEventFilter(&eater);
    // Everything queued so far is delivered now, and the filter drops the input.
    fw::DoEvents();
    app->removeEventFilter(&eater);
}

}   // namespace carbon
