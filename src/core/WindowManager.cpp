#include "core/WindowManager.h"

#include <memory>
#include <vector>

#include "platform/carbon/WindowServices.h"
#include "platform/fw/gui/Window.h"

namespace WindowManager {

namespace {
// A window may add itself from its constructor, before anything owns it: the entry keeps
// the window's address for identity and finds the owned window later, among the open
// windows, without ever reading through an address it cannot vouch for.
struct Entry {
    fw::Window* window = nullptr;
    std::weak_ptr<fw::Window> owned;
    bool known = false;   // `owned` has been set
};

std::vector<Entry>& List()
{
    static std::vector<Entry> list;
    return list;
}

fw::Ref<fw::Window> Resolve(Entry& e)
{
    if (e.known) return fw::Ref<fw::Window>(e.owned.lock());
    for (int32_t i = 0; i < fw::WindowCount(); ++i) {
        fw::Ref<fw::Window> w = fw::WindowAt(i);
        if (w && w.get() == e.window) {
            e.owned = w.shared();
            e.known = true;
            return w;
        }
    }
    return nullptr;
}
}   // namespace

void AppendWindow(fw::Window& window)
{
    Entry e;
    e.window = &window;
    e.owned = window.weak_from_this();
    e.known = !e.owned.expired();
    List().push_back(e);
}

void RemoveWindow(fw::Window& window)
{
    auto& list = List();
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].window == &window) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void BringToFront(int32_t index)
{
    auto& list = List();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) throw fw::OutOfBoundsException();
    fw::Ref<fw::Window> w = Resolve(list[static_cast<size_t>(index)]);
    if (!w) return;
    w->Visible = true;
    w->Show();
}

void CollapseWindow(fw::Window& window) { carbon::CollapseWindow(window.Handle(), true); }

fw::Array<fw::Ref<fw::Window>> WindowList()
{
    fw::Array<fw::Ref<fw::Window>> out;
    for (Entry& e : List()) out.Append(Resolve(e));
    return out;
}

void ResetForTesting() { List().clear(); }

}   // namespace WindowManager
