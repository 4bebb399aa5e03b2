// The window's controls, its menu handlers and the drops on its own background.

#include <algorithm>
#include <utility>

#include <QDockWidget>
#include <QMainWindow>
#include <QWidget>

#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"

namespace fw {

// ---- controls ----

void Window::AddControl(const Ref<RectControl>& control, RectControl* container)
{
    if (!control) throw NilObjectException();
    controls_.push_back(control);
    control->AttachTo(this, container);
    // During the build steps the control is only listed and attached, since its Open event waits
    // until the controls are all made. Once the window is built it opens here at once, already in
    // the list, so its handler can look it up by name.
    if (constructed_) {
        control->Open();
        control->Opened();
    }
}

void Window::RemoveControl(const Ref<RectControl>& control)
{
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    // This reference keeps the control alive after it leaves the list, so that Detach still has an
    // object to work on.
    Ref<RectControl> keep = *it;
    // Its contents go with it.
    std::vector<RectControl*> kids = keep->Children();
    for (RectControl* k : kids)
        if (auto kr = k->weak_from_this().lock()) RemoveControl(Ref<RectControl>(kr));
    // The search runs again because removing the contents erased entries from the same vector,
    // which leaves the earlier iterator invalid.
    controls_.erase(std::find(controls_.begin(), controls_.end(), control));
    keep->Detach();
}

Ref<RectControl> Window::Control(int32_t i) const
{
    if (i < 0 || i >= ControlCount()) return nullptr;
    return controls_[static_cast<size_t>(i)];
}

Ref<RectControl> Window::Control(const std::string& name) const
{
    Ref<RectControl> first;
    for (const auto& c : controls_) {
        if (!gui::SameName(c->Name.Stored(), name)) continue;
        int32_t idx = c->Index.Stored();
        // An index of 0 or below ends the search. Otherwise the earliest match stands in: with
        // elements 3 and 1 created in that order, the answer is element 3.
        if (idx <= 0) return c;
        if (!first) first = c;
    }
    return first;
}

Ref<RectControl> Window::Control(const std::string& name, int32_t index) const
{
    for (const auto& c : controls_)
        if (gui::SameName(c->Name.Stored(), name) && c->Index.Stored() == index) return c;
    return nullptr;
}

int32_t Window::MouseX() const { return content_->mapFromGlobal(QPoint(fw::MouseX(), fw::MouseY())).x(); }
int32_t Window::MouseY() const { return content_->mapFromGlobal(QPoint(fw::MouseX(), fw::MouseY())).y(); }

Ref<RectControl> Window::ControlAt(int32_t x, int32_t y) const
{
    QWidget* w = content_->childAt(x, y);
    RectControl* c = w ? RectControl::FromWidget(w) : nullptr;
    // A widget may belong to no control, or to a control of another window; both count as
    // background.
    if (!c || c->Window() != this) return nullptr;
    if (auto s = c->weak_from_this().lock()) return Ref<RectControl>(s);
    return nullptr;
}

Ref<RectControl> Window::Focus() const
{
    // A docked drawer's content sits in the dock widget and no longer in its own host, so the
    // focus is looked up there.
    QWidget* f = dock_ ? dock_->focusWidget() : host_->focusWidget();
    RectControl* c = f ? RectControl::FromWidget(f) : nullptr;
    // Qt can still name a disabled widget as the focus widget; it is reported as no focus.
    if (!c || c->Window() != this || !c->widget() || !c->widget()->isEnabled()) return nullptr;
    if (auto s = c->weak_from_this().lock()) return Ref<RectControl>(s);
    return nullptr;
}

void Window::ClearFocus()
{
    if (QWidget* f = host_->focusWidget()) f->clearFocus();
    content_->setFocus(Qt::OtherFocusReason);
}

// ---- menu handlers ----

void Window::AddMenuHandler(const std::string& itemName, MenuHandler handler)
{
    // One handler per name: adding a name again replaces the earlier handler in place.
    for (auto& h : menuHandlers_)
        if (gui::SameName(h.first, itemName)) {
            h.second = std::move(handler);
            return;
        }
    menuHandlers_.emplace_back(itemName, std::move(handler));
}

void Window::AddMenuHandler(const std::string& itemName, std::function<bool()> handler)
{
    // The index is dropped, so every element of a menu array runs the same handler.
    AddMenuHandler(itemName, MenuHandler([h = std::move(handler)](int32_t) { return h(); }));
}

bool Window::HasMenuHandler(const std::string& itemName) const
{
    for (const auto& h : menuHandlers_)
        if (gui::SameName(h.first, itemName)) return true;
    return false;
}

bool Window::RunMenuHandler(const std::string& itemName, int32_t index)
{
    for (const auto& h : menuHandlers_)
        if (gui::SameName(h.first, itemName)) {
            // The handler runs from a copy, because it may add or replace handlers itself, which
            // could destroy the stored function while it runs. An empty handler answers false,
            // though HasMenuHandler still reports it.
            MenuHandler copy = h.second;
            return copy ? copy(index) : false;
        }
    return false;
}

// ---- drops and drags ----

void Window::AcceptFileDrop(const std::string& fileType)
{
    fileTypes_.push_back(fileType);
    // Qt sends a widget no drag events until it accepts drops, so recording the type alone would
    // not be enough.
    content_->setAcceptDrops(true);
}

void Window::AcceptMacDataDrop(const std::string& type)
{
    macDataTypes_.push_back(type);
    content_->setAcceptDrops(true);
}

Ref<DragItem> Window::NewDragItem(int32_t left, int32_t top, int32_t width, int32_t height)
{
    Ref<DragItem> d = fw::New<DragItem>(left, top, width, height);
    // No control is named as the source, so the drag starts from the window itself.
    d->SetSource(nullptr, this);
    return d;
}

}   // namespace fw
