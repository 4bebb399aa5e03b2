/*
 * Turns a key press, or the mouse's back or forward button, into the first command that can run
 * now. A lookup hands out a pointer to an entry of the one installed table, and dispatching then
 * tries the entry's names in order. Such a pointer holds only until SetCommandKeys replaces the
 * table.
 */
#include "platform/fw/gui/CommandKeys.h"

#include "platform/fw/gui/RectControl.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"

namespace fw {

namespace {
std::vector<CommandKey>& Table()
{
    static std::vector<CommandKey> table;
    return table;
}

// A command that no menu shows: taken when someone along the command chain holds a handler.
bool RunUnlistedCommand(const std::string& name)
{
    // Holding a handler is what takes the command: the handler's own answer is dropped, so one
    // that answers False still ends the key. The index 0 stands for a plain item.
    Ref<Window> front = FrontWindow();
    Ref<RectControl> focus = front ? front->Focus() : nullptr;
    if (focus && focus->HasMenuHandler(name)) {
        focus->RunMenuHandler(name, 0);
        return true;
    }
    if (front && front->HasMenuHandler(name)) {
        front->RunMenuHandler(name, 0);
        return true;
    }
    if (AppExists() && App().HasMenuHandler(name)) {
        App().RunMenuHandler(name, 0);
        return true;
    }
    return false;
}
}   // namespace

void SetCommandKeys(std::vector<CommandKey> table) { Table() = std::move(table); }

const std::vector<CommandKey>& CommandKeys() { return Table(); }

const CommandKey* FindCommandKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Qt reports Shift+Tab as Backtab with Shift still set, so an entry written as Ctrl+Shift+Tab
    // matches.
    if (qtKey == Qt::Key_Backtab) qtKey = Qt::Key_Tab;
    const QKeyCombination pressed(modifiers & ~Qt::KeypadModifier, static_cast<Qt::Key>(qtKey));
    for (const CommandKey& entry : Table())
        if (entry.key == pressed) return &entry;
    return nullptr;
}

bool KeyStaysWithTextField(const CommandKey& entry)
{
    // The history keys of internet keyboards edit no text.
    const Qt::Key key = entry.key.key();
    if (key == Qt::Key_Back || key == Qt::Key_Forward) return false;
    // Shift alone does not count: Shift+Delete stays with the field, Ctrl+Delete does not.
    return !(entry.key.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool DispatchCommandKey(const CommandKey& entry)
{
    bool enabledPassRun = false;
    for (const std::string& name : entry.commands) {
        Ref<MenuItem> item = FindMenuItem(name);
        if (!item) {
            if (RunUnlistedCommand(name)) return true;
            continue;
        }
        // The enabling pass runs at most once per key, and only when a name belongs to a menu
        // item.
        if (!enabledPassRun) {
            RunMenuEnabling();
            enabledPassRun = true;
        }
        if (item->Enabled()) {
            DispatchMenuCommand(item);
            return true;
        }
    }
    return false;
}

const CommandKey* FindCommandButton(Qt::MouseButton button)
{
    if (button == Qt::BackButton) return FindCommandKey(Qt::Key_Back, Qt::NoModifier);
    if (button == Qt::ForwardButton) return FindCommandKey(Qt::Key_Forward, Qt::NoModifier);
    return nullptr;
}

bool DispatchCommandButton(const CommandKey& entry, Window& pressed)
{
    // The front window is left to DispatchCommandKey, which asks its focused control before the
    // window itself.
    if (FrontWindow().get() != &pressed)
        for (const std::string& name : entry.commands)
            if (pressed.HasMenuHandler(name)) {
                pressed.RunMenuHandler(name, 0);
                return true;
            }
    return DispatchCommandKey(entry);
}

}   // namespace fw
