#pragma once

// Keys that choose commands besides the menus' own shortcuts: the keys a desktop's users
// expect where the menus name none. The program installs one table; the application's key
// filter consults it before the menu shortcuts.

#include <string>
#include <vector>

#include <QKeyCombination>

namespace fw {

class Window;

// A key and the commands it stands for, tried in order. A command is a menu item's name
// (taken when the item is enabled after the enabling pass) or the name of a command no menu
// shows (taken when the focused control, the front window or the application holds a handler
// of that name). The first command taken ends the key; when none is, the key goes on to the
// focused control as if there were no table.
struct CommandKey {
    QKeyCombination key;
    std::vector<std::string> commands;
};

void SetCommandKeys(std::vector<CommandKey> table);
const std::vector<CommandKey>& CommandKeys();

// The entry for a key press (Backtab counts as Tab, the keypad flag is ignored), nil when none.
const CommandKey* FindCommandKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Whether a key stays with a text field that has the focus: a key without Ctrl, Alt or Meta
// (Delete, F2) edits the text there, whatever the table says; the keyboard's Back and Forward
// keys edit none, and go by the table.
bool KeyStaysWithTextField(const CommandKey& entry);

// Runs the first command of the entry that is available now; answers whether one was.
bool DispatchCommandKey(const CommandKey& entry);

// The mouse's back and forward buttons stand for the keyboard's Back and Forward keys: the
// entry of the key a button stands for, nil when none (then the press is an ordinary click).
const CommandKey* FindCommandButton(Qt::MouseButton button);

// Runs the entry for a press of its button in `pressed`. The front window takes it as it takes
// the key; a window behind it, pressed without coming to the front, runs the command itself
// when it holds a handler of that name. Answers whether a command ran.
bool DispatchCommandButton(const CommandKey& entry, Window& pressed);

}   // namespace fw
