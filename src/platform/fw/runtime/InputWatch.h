#pragma once

// The application-wide watch of the input on its way: the mouse buttons of every mouse and
// drag event, the stop keys that UserCancelled counts, and the user's presses. The keyboard and
// mouse queries of gui/Keyboard.h and the event loop's stop check both read it.

#include <cstdint>

#include <Qt>

class QEvent;
class QKeyEvent;

namespace fw {

// The stop keys of a long operation: Esc, and Ctrl+. (Command-period) with Ctrl or Meta.
bool IsStopKey(int qtKey, Qt::KeyboardModifiers modifiers);
bool IsStopKey(const QKeyEvent& event);
// A key that only modifies others (Shift, Ctrl, Alt, the locks): pressed alone it does nothing.
bool IsModifierKey(int qtKey);

// Framework-internal: installs the watch once (with the application object, and on first
// use). StopKeyCount counts the stop-key presses seen so far; NoteStopKey adds one that was
// taken before the watch saw it. SeenMouseButtons answers the buttons of the last mouse or
// drag event, which input delivered with sendEvent (the test harness, posted events) never
// puts into Qt's own button state.
void WatchInput();
uint64_t StopKeyCount();
void NoteStopKey();
Qt::MouseButtons SeenMouseButtons();

// A count that goes up with every press of a key (a modifier alone aside) or a mouse button and
// every turn of the wheel in any window of the program, as soon as the program has it (held back
// or not), and with every menu command chosen: whoever waits on a timer for the user to do
// nothing compares it with what it was when the wait began. Framework-internal: IsUserAction
// tells the events it counts; NoteUserAction adds one the watch does not see (a menu command, an
// event held back before it reaches the watch).
uint64_t UserActionCount();
bool IsUserAction(const QEvent& event);
void NoteUserAction();

}   // namespace fw
