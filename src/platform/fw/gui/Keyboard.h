#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string>

#include <Qt>

class QKeyEvent;

namespace fw {

// The keyboard as the framework saw it. The Mac's keys map to this keyboard as the menus
// do: Command is Ctrl, Option is Alt, Control is Meta. The plain forms give the state at
// the event being handled; the Async forms the state at this moment.
namespace Keyboard {
bool ShiftKey();
bool CommandKey();
bool OptionKey();
bool ControlKey();
bool AsyncShiftKey();
bool AsyncCommandKey();
bool AsyncOptionKey();
bool AsyncControlKey();
}   // namespace Keyboard

// The framework's one-character key codes.
namespace Keys {
inline constexpr char Home = 1;
inline constexpr char Enter = 3;
inline constexpr char End = 4;
inline constexpr char Help = 5;
inline constexpr char Backspace = 8;
inline constexpr char Tab = 9;
inline constexpr char PageUp = 11;
inline constexpr char PageDown = 12;
inline constexpr char Return = 13;
inline constexpr char Escape = 27;
inline constexpr char Left = 28;
inline constexpr char Right = 29;
inline constexpr char Up = 30;
inline constexpr char Down = 31;
inline constexpr char Space = 32;
inline constexpr char Delete = 127;
}   // namespace Keys

// Translates a key press to the framework's key string: the special keys to their one
// character codes, other keys to the typed text (UTF-8; with Cmd the plain letter). Empty
// for a key that gives the framework nothing (a modifier alone).
std::string KeyString(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers);
std::string KeyString(const QKeyEvent& event);
// The Qt key that a framework key string stands for (the reverse, for the test harness).
int QtKeyFor(const std::string& key);

// Whether the mouse press being handled is a contextual click: the right button, or the
// left button with the Control key (Meta here).
bool IsContextualClick();
// Whether the mouse press being handled is with the right button (Control-click aside).
bool IsRightButtonPress();
// Whether the mouse release being handled ends a press whose button went up where the control
// did not see it (a drag's loop or a modal box took the release): the pointer has moved on
// since, so the release says nothing of where the user clicked.
bool IsReleaseUnseen();

// The pointer in screen coordinates (the framework's System.MouseX / MouseY).
int32_t MouseX();
int32_t MouseY();

namespace System {
// Whether a mouse button is down at this moment.
bool MouseDown();
}   // namespace System

// Framework-internal: the input event being handled sets these (nullopt after it).
void SetEventModifiers(std::optional<Qt::KeyboardModifiers> modifiers);
void SetContextualClick(bool contextual);
void SetRightButtonPress(bool right);
void SetReleaseUnseen(bool unseen);
// Test seam: fixes the modifier state (plain and Async) until reset with nullopt.
void SetModifiersForTesting(std::optional<Qt::KeyboardModifiers> modifiers);
void SetMousePositionForTesting(std::optional<std::pair<int32_t, int32_t>> screenPoint);
// Framework-internal: while a drag is tracked the window system does not move the cursor
// that QCursor reports, so the drag tracker tells MouseX/MouseY where the drag is (nullopt
// when it ended).
void SetDragPosition(std::optional<std::pair<int32_t, int32_t>> screenPoint);

}   // namespace fw
