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
uint64_t g_userActions = 0;

}   // namespace

bool IsModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool IsUserAction(const QEvent& e)
{
    switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
    // Offered first for every key a window takes: a key the shortcut map then takes never comes
    // as a press.
    case QEvent::ShortcutOverride: {
        // A key that does something of its own: not a modifier pressed alone.
        const int key = static_cast<const QKeyEvent&>(e).key();
        return key != Qt::Key_unknown && !IsModifierKey(key);
    }
    default:
        return false;
    }
}

namespace {

// Sees all input on its way: counts stop-key presses for UserCancelled and the user's presses
// for UserActionCount, and keeps the buttons of every mouse and drag event, because input
// delivered with sendEvent (the test harness, posted events) never updates Qt's own button
// state. A press is counted on each object it is offered to (its window, the widget, a parent
// the widget passed it on to), each time before the control under it handles it.
class InputWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (IsUserAction(*e)) ++g_userActions;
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
uint64_t UserActionCount()
{
    WatchInput();
    return g_userActions;
}
void NoteUserAction() { ++g_userActions; }
Qt::MouseButtons SeenMouseButtons() { return g_seenButtons; }

}   // namespace fw
