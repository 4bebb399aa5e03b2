#pragma once

// The window system's side of a drag the program starts, as a drag manager plays it: while the
// drag runs, the pointer's moves and its release, as Qt delivers them, go to the drag and not to
// the controls; a move takes the drag over the control under the pointer, the release drops it
// there, Esc cancels it; a press, the wheel and every other key go nowhere. Once the drag is
// over, the release goes on to the object it came to (the control pressed, or its window, which
// passes it to the control pressed), as Qt hands it back after its own drag loop. `user` moves
// the pointer, rests and lets go while the drag runs. With `releaseHandedBack` off, no control
// hears that release at all, as on an X display, where it reaches none of the program's controls.
//
// A drag begun with no button down waits for a release that never comes: the loop keeps every
// click, wheel and key of the program until Esc, as the system's does. `withoutButton` counts
// such drags.

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <functional>
#include <memory>

#include "browser/TrovexWND.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/TestHarness.h"

class SystemDragLoop : public QObject {
public:
    SystemDragLoop(TrovexWND& w, std::function<void()> user) : w_(w), user_(std::move(user))
    {
        previous_ = fw::DragItem::SetDragRunnerForTesting([this](fw::DragItem& drag) { return Run(drag); });
    }
    ~SystemDragLoop() override
    {
        fw::DragItem::SetDragRunnerForTesting(previous_);
        Watch(false);
    }

    bool started = false;   // the program started a drag
    int32_t dropped = fw::kDragActionDefault;
    bool cancelled = false;          // Esc ended it
    bool releaseHandedBack = true;   // the release that ended the drag goes on to the window
    int withoutButton = 0;           // drags started with no button down
    // The loop holds the program's input now: a drag runs, or one begun without a button waits.
    bool Holding() const { return session_ || stranded_; }

protected:
    bool eventFilter(QObject* target, QEvent* e) override
    {
        if (stranded_) {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) stranded_ = false;
            return Swallowed(e->type());
        }
        if (!session_) return false;
        switch (e->type()) {
        case QEvent::MouseMove: {
            const QPoint at = w_.content()->mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
            session_->MoveTo(at.x(), at.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Dropped where the last move left the drag, with no move of its own.
            const auto* release = static_cast<QMouseEvent*>(e);
            dropped = session_->Drop();
            session_.reset();
            releaseTo_ = target;
            release_.reset(release->clone());
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                session_->Leave();
                session_.reset();
                cancelled = true;
            }
            return true;
        default:
            return Swallowed(e->type());
        }
    }

private:
    static bool Swallowed(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }

    int32_t Run(fw::DragItem& drag)
    {
        started = true;
        if (!fw::System::MouseDown()) {
            ++withoutButton;
            stranded_ = true;
            Watch(true);
            return fw::kDragActionDefault;
        }
        session_ = std::make_unique<fw::test::DragSession>(w_, drag.shared_from_this(), fw::kDragActionDefault);
        Watch(true);
        user_();
        if (!stranded_) Watch(false);
        session_.reset();
        if (releaseHandedBack && releaseTo_ && release_) QCoreApplication::postEvent(releaseTo_, release_.release());
        return dropped;
    }

    void Watch(bool on)
    {
        if (on == watching_) return;
        watching_ = on;
        if (on) qApp->installEventFilter(this);
        else qApp->removeEventFilter(this);
    }

    TrovexWND& w_;
    std::function<void()> user_;
    fw::DragItem::DragRunner previous_;
    std::unique_ptr<fw::test::DragSession> session_;
    bool stranded_ = false;
    bool watching_ = false;
    QPointer<QObject> releaseTo_;
    std::unique_ptr<QMouseEvent> release_;
};
