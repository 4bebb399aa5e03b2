#pragma once

// The application-wide watch of the input on its way: the mouse buttons of every mouse and
// drag event, and the stop keys that UserCancelled counts. The keyboard and mouse queries of
// gui/Keyboard.h and the event loop's stop check both read it.

#include <cstdint>

#include <Qt>

class QKeyEvent;

namespace fw {

// The stop keys of a long operation: Esc, and Ctrl+. (Command-period) with Ctrl or Meta.
bool IsStopKey(int qtKey, Qt::KeyboardModifiers modifiers);
bool IsStopKey(const QKeyEvent& event);

// Framework-internal: installs the watch once (with the application object, and on first
// use). StopKeyCount counts the stop-key presses seen so far; NoteStopKey adds one that was
// taken before the watch saw it. SeenMouseButtons answers the buttons of the last mouse or
// drag event, which input delivered with sendEvent (the test harness, posted events) never
// puts into Qt's own button state.
void WatchInput();
uint64_t StopKeyCount();
void NoteStopKey();
Qt::MouseButtons SeenMouseButtons();

}   // namespace fw
