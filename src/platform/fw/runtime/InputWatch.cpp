#include "platform/fw/runtime/InputWatch.h"

#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace fw {

namespace {
Qt::MouseButtons g_seenButtons = Qt::NoButton;
uint64_t g_stopKeys = 0;

// Sees all input on its way: counts stop-key presses for UserCancelled, and keeps the
// buttons of every mouse and drag event, because input delivered with sendEvent (the test
// harness, posted events) never updates Qt's own button state.
class InputWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            g_seenButtons = static_cast<QMouseEvent*>(e)->buttons();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
            g_seenButtons = static_cast<QDragMoveEvent*>(e)->buttons();
            break;
        case QEvent::DragLeave:   // the next target reports the buttons again
        case QEvent::Drop:
            g_seenButtons = Qt::NoButton;
            break;
        case QEvent::KeyPress:
            if (IsStopKey(*static_cast<QKeyEvent*>(e))) ++g_stopKeys;
            break;
        default:
            break;
        }
        return false;
    }
};
}   // namespace

bool IsStopKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey == Qt::Key_Escape) return true;
    return qtKey == Qt::Key_Period && (modifiers & (Qt::ControlModifier | Qt::MetaModifier));
}

bool IsStopKey(const QKeyEvent& event) { return IsStopKey(event.key(), event.modifiers()); }

void WatchInput()
{
    static InputWatch* watch = nullptr;
    if (watch || !QCoreApplication::instance()) return;
    watch = new InputWatch;
    QCoreApplication::instance()->installEventFilter(watch);
}

uint64_t StopKeyCount() { return g_stopKeys; }
void NoteStopKey() { ++g_stopKeys; }
Qt::MouseButtons SeenMouseButtons() { return g_seenButtons; }

}   // namespace fw
