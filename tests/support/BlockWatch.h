#pragma once

// Which windows Qt holds blocked by a modal window: the window system's keys, clicks and close
// box never reach those (Qt drops them before any handler sees them). Qt tells a window when
// it becomes blocked or free again; the watch notes that from its making on.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <set>

namespace testsupport {

class BlockWatch : public QObject {
public:
    BlockWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~BlockWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    BlockWatch(const BlockWatch&) = delete;
    BlockWatch& operator=(const BlockWatch&) = delete;

    bool Blocked(const QWindow* window) const { return blocked_.count(window) > 0; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            if (event->type() == QEvent::WindowBlocked) blocked_.insert(window);
            else if (event->type() == QEvent::WindowUnblocked) blocked_.erase(window);
        }
        return false;
    }

private:
    std::set<const QWindow*> blocked_;
};

}   // namespace testsupport
