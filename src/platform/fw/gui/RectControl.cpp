/*
 * Joins a framework control to a Qt widget. The control keeps its place, visibility and enabled
 * state in its own fields and copies them to the widget when it has one, so they can be set before
 * a widget exists. An event filter on the widget passes Qt events to FilterEvent, which turns them
 * into calls of the control's handlers, run through Raise. Positions count from the window, not
 * from the container, so moving or resizing a control also walks its children. AttachTo, Parent,
 * Detach and the destructor keep the plain parent and child pointers in step. captured_ links a
 * press to its drag and release, currentDrag_ links the events of one drop.
 */
#include "platform/fw/gui/RectControl.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include "platform/fw/gui/DragItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Window.h"

namespace fw {

namespace {
// Dynamic property in which a widget carries the address of its control: SetWidget writes it,
// FromWidget reads it, and it is removed before the control deletes the widget.
const char* kControlProperty = "fwRectControl";
}   // namespace

// One filter serves the control's widget and the inner widgets given to AddInputWidget. The
// control's destructor sets control_ to null, so events that come during teardown go on to the
// widget without reaching the control. The filter is also the context object of the destroyed
// connection made in SetWidget, which therefore ends with it.
class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(RectControl* c) : control_(c) {}
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        // False leaves the event to the widget. The cast below relies on the isWidgetType test.
        if (!control_ || control_->silenced_ || !obj->isWidgetType()) return false;
        return control_->FilterEvent(static_cast<QWidget*>(obj), e);
    }
    RectControl* control_;
};

RectControl::RectControl() { InitProperties(); }

// The order matters: the filter is cut off first, so hiding and deleting the widget raises no
// handler of this control, and the children's widgets are taken out before ours is deleted,
// because a QWidget deletes its child widgets.
RectControl::~RectControl()
{
    if (filter_) static_cast<ControlEventFilter*>(filter_)->control_ = nullptr;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    // Contained controls may outlive this one (others hold them): their widgets must not
    // go down with ours.
    for (RectControl* c : children_) {
        c->parent_ = nullptr;
        if (c->widget_) {
            c->widget_->hide();
            c->widget_->setParent(nullptr);
        }
    }
    delete filter_;   // also ends the destroyed-signal connection below
    filter_ = nullptr;
    if (widget_) {
        // An invalid QVariant removes the property, so FromWidget cannot reach this control
        // through the widget while that is being destroyed.
        widget_->setProperty(kControlProperty, QVariant());
        delete widget_;
    }
}

// Properties bound to a field read and write that field; those bound with a null getter keep their
// value in the property itself. Their setters write it with Store, as a plain assignment would run
// the setter again.
void RectControl::InitProperties()
{
    Index.Store(-1);
    // Counts panels from 1 where PanelIndex counts from 0: 3 gives panel 2, and 0 or less gives
    // panel 0.
    TabPanelIndex.Bind(nullptr, [this](const int32_t& v) {
        TabPanelIndex.Store(v);
        PanelIndex = v > 0 ? v - 1 : 0;
    });
    // Shared by the four place properties. A move (kind 0 or 1) shifts the children by the same
    // distance, since their positions count from the window too: Left going from 10 to 25 moves
    // each child by 15. A resize (kind 2 or 3) lets each child follow its locks instead.
    auto geom = [this](Property<int32_t>& p, int32_t* field, int kind) {
        p.Bind([field] { return *field; },
               [this, field, kind](const int32_t& value) {
                   // Clamped before the comparison, so a value that clamps to the present one
                   // changes nothing, and the children move exactly as far as this control did.
                   const int32_t v = gui::ClampPlace(value);
                   int32_t old = *field;
                   if (old == v) return;
                   *field = v;
                   ApplyGeometry();
                   int32_t d = v - old;
                   for (RectControl* c : children_) {
                       if (kind == 0) c->ShiftBy(d, 0);
                       else if (kind == 1) c->ShiftBy(0, d);
                       else if (kind == 2) c->ContainerResized(d, 0);
                       else c->ContainerResized(0, d);
                   }
                   GeometryChanged();
               });
    };
    geom(Left, &left_, 0);
    geom(Top, &top_, 1);
    geom(Width, &width_, 2);
    geom(Height, &height_, 3);
    // With only the left and top locks on, ContainerResized leaves a control where it is.
    LockLeft.Store(true);
    LockTop.Store(true);
    // The new value is kept even without a widget or window; SetWidget and AttachTo apply it
    // later.
    Visible.Bind([this] { return visible_; },
                 [this](const bool& v) {
                     if (visible_ == v) return;
                     visible_ = v;
                     ApplyVisibility();
                 });
    Enabled.Bind([this] { return enabled_; },
                 [this](const bool& v) {
                     if (enabled_ == v) return;
                     enabled_ = v;
                     if (widget_) widget_->setEnabled(v);
                     EnabledChanged();
                 });
    HelpTag.Bind(nullptr, [this](const std::string& t) {
        HelpTag.Store(t);
        if (widget_) widget_->setToolTip(gui::PlainToolTip(t));
    });
    MouseCursor.Bind(nullptr, [this](const Ref<Cursor>& c) {
        MouseCursor.Store(c);
        if (!widget_) return;
        if (c) widget_->setCursor(c->ToQCursor());
        else widget_->unsetCursor();
    });
    AcceptFocus.Bind(nullptr, [this](const bool& v) {
        AcceptFocus.Store(v);
        // A native input widget keeps the focus policy it came with.
        if (widget_ && !NativeInput()) widget_->setFocusPolicy(v ? Qt::StrongFocus : Qt::NoFocus);
    });
    TabStop.Store(true);
    AutoDeactivate.Store(true);
    UseFocusRing.Store(true);
}

// Takes ownership of the widget, deletes the one before it and applies what was set while there
// was none. The new widget must not be null, as it is used at once.
void RectControl::SetWidget(QWidget* widget)
{
    if (widget_ == widget) return;
    // Read before the old widget is deleted, so the new one can take its place in the same
    // container.
    QWidget* oldParent = widget_ ? widget_->parentWidget() : nullptr;
    if (widget_) {
        widget_->setProperty(kControlProperty, QVariant());
        // Deleting emits destroyed, and the connection made for the old widget then sets widget_
        // to null. The new pointer must therefore be assigned after this.
        delete widget_;
    }
    widget_ = widget;
    if (!filter_) filter_ = new ControlEventFilter(this);
    // A window going away takes its widgets with it; the control may live on.
    QObject::connect(widget_, &QObject::destroyed, filter_, [this, widget] {
        // The comparison keeps the signal of a widget already replaced from clearing the pointer
        // to its successor.
        if (widget_ == widget) widget_ = nullptr;
    });
    // Stored as the address of the RectControl, the same type FromWidget casts back to, so it is
    // right for derived classes as well.
    widget_->setProperty(kControlProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
    widget_->installEventFilter(filter_);
    // Without tracking Qt reports moves only while a button is down, and DoMouseMove is for moves
    // with none.
    widget_->setMouseTracking(true);
    if (!NativeInput()) widget_->setFocusPolicy(AcceptFocus.Stored() ? Qt::StrongFocus : Qt::NoFocus);
    // setParent hides a widget; ApplyVisibility at the end shows it again where it should be seen.
    if (oldParent) widget_->setParent(oldParent);
    widget_->setEnabled(enabled_);
    if (!HelpTag.Stored().empty()) widget_->setToolTip(gui::PlainToolTip(HelpTag.Stored()));
    if (MouseCursor.Stored()) widget_->setCursor(MouseCursor.Stored()->ToQCursor());
    if (!fileTypes_.empty() || !macDataTypes_.empty() || acceptText_ || acceptPictures_) widget_->setAcceptDrops(true);
    ApplyGeometry();
    ApplyVisibility();
}

// For a widget inside widget_ that receives input itself. It must be a descendant of widget_,
// because FilterEvent maps its coordinates up to there. It needs no control property: FromWidget
// finds the control by climbing the parents.
void RectControl::AddInputWidget(QWidget* child)
{
    if (!filter_) filter_ = new ControlEventFilter(this);
    child->installEventFilter(filter_);
    child->setMouseTracking(true);
}

// Gives the control of the nearest widget that carries one, starting with the widget itself, so
// any inner part of a control leads to it. Null when the widget is null or no ancestor belongs to
// a control.
RectControl* RectControl::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kControlProperty);
        if (v.isValid()) return reinterpret_cast<RectControl*>(v.value<quintptr>());
    }
    return nullptr;
}

// Ignores the panel number and puts children straight into the control's widget. The result is
// null while there is none, which Parent checks for.
QWidget* RectControl::ContainerFor(int32_t) { return widget_; }

int32_t RectControl::ContainerLeft() const { return parent_ ? parent_->left_ : 0; }
int32_t RectControl::ContainerTop() const { return parent_ ? parent_->top_ : 0; }

// Qt places a widget relative to its parent, so the container's own place is taken off: Left 130
// inside a container at 100 puts the widget at x 30. A negative size stays in the field, but the
// widget gets 0.
void RectControl::ApplyGeometry()
{
    if (!widget_) return;
    widget_->setGeometry(left_ - ContainerLeft(), top_ - ContainerTop(), std::max(0, width_), std::max(0, height_));
}

void RectControl::ApplyVisibility()
{
    // Before it is in a window the widget has no parent: showing it would open a window.
    if (!widget_ || !window_) return;
    widget_->setVisible(visible_);
}

// Expects a control that is in no container, since it adds itself to the new parent's list without
// leaving an old one. A control without a widget gets a plain one. window_ and parent_ are set
// before ApplyGeometry and ApplyVisibility, which read them.
void RectControl::AttachTo(fw::Window* window, RectControl* parent)
{
    if (!widget_) SetWidget(new QWidget);
    window_ = window;
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    QWidget* container = parent ? parent->ContainerFor(PanelIndex.Stored()) : window->content();
    widget_->setParent(container);
    ApplyGeometry();
    ApplyVisibility();
}

// Moves the control to another container of the same window; null means the window's content
// itself. left_ and top_ stay as they are, so it keeps its place in the window and only the
// widget's offset is worked out anew.
void RectControl::Parent(RectControl* container)
{
    if (container == parent_ || !window_) return;
    if (container) {
        if (container->window_ != window_) return;
        // A container that lies inside this control is refused: the control would become its own
        // ancestor, and ShiftBy would recurse without end.
        for (const RectControl* c = container; c; c = c->parent_)
            if (c == this) return;
    }
    QWidget* target = container ? container->ContainerFor(PanelIndex.Stored()) : window_->content();
    // Without a widget to go into it would become a window of its own.
    if (!target) return;
    // Links change only from here on, so each refusal above leaves the control where it was.
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = container;
    if (container) container->children_.push_back(this);
    if (widget_) {
        widget_->setParent(target);
        ApplyGeometry();
        ApplyVisibility();
    }
}

// Keeps the widget and all the fields, so a later AttachTo puts the control back as it was. With
// window_ null, setting Visible meanwhile changes only the field and opens no window.
void RectControl::Detach()
{
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_ = nullptr;
    }
    window_ = nullptr;
    // Out of the window's widget tree, so the window going away does not take it along.
    if (widget_) {
        widget_->hide();
        widget_->setParent(nullptr);
    }
}

// Called when a container moves. The widgets need no new geometry, as their offset from the
// container stays the same. The sum is made in 64 bits, so it cannot overflow before it is
// clamped.
void RectControl::ShiftBy(int32_t dx, int32_t dy)
{
    left_ = gui::ClampPlace(int64_t{left_} + dx);
    top_ = gui::ClampPlace(int64_t{top_} + dy);
    for (RectControl* c : children_) c->ShiftBy(dx, dy);
    GeometryChanged();
}

// Locked on both sides the control stretches, locked only on the far side it moves, otherwise it
// stays. With dw 50, left and right locks make Width 50 larger, while the right lock alone makes
// Left 50 larger.
void RectControl::ContainerResized(int32_t dw, int32_t dh)
{
    int64_t l = left_, t = top_, w = width_, h = height_;
    if (LockRight.Stored()) {
        if (LockLeft.Stored()) w += dw;
        else l += dw;
    }
    if (LockBottom.Stored()) {
        if (LockTop.Stored()) h += dh;
        else t += dh;
    }
    // Assigned through the properties rather than the fields, so the widget is placed and this
    // control's own children follow in turn.
    if (l != left_) Left = gui::ClampPlace(l);
    if (t != top_) Top = gui::ClampPlace(t);
    if (w != width_) Width = gui::ClampPlace(w);
    if (h != height_) Height = gui::ClampPlace(h);
}

void RectControl::SetFocus()
{
    if (!widget_) return;
    fw::Window* w = window_;
    // Read before setFocus, after which the window may name another control. The Ref keeps the old
    // one alive while its LostFocus runs.
    Ref<RectControl> old = w ? w->Focus() : nullptr;
    // When Qt delivers the focus event, FilterEvent has set hasFocus_ and raised GotFocus by the
    // time this returns, and the block below is skipped.
    widget_->setFocus(Qt::OtherFocusReason);
    // Without an active window Qt delivers no focus events; the framework still moves it.
    if (!hasFocus_) {
        if (old && old.get() != this && old->hasFocus_) {
            // Cleared before the handler runs, so a FocusOut that arrives later does not raise
            // LostFocus again.
            old->hasFocus_ = false;
            old->LostFocus();
        }
        hasFocus_ = true;
        GotFocus();
    }
}

bool RectControl::HasFocus() const { return window_ && window_->Focus().get() == this; }

void RectControl::Refresh(bool eraseBackground) { RefreshRect(0, 0, width_, height_, eraseBackground); }

// Takes coordinates relative to the control and only schedules painting; UpdateNow paints at once.
void RectControl::RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool)
{
    if (widget_) widget_->update(QRect(x, y, width, height));
}

void RectControl::Invalidate(bool eraseBackground) { Refresh(eraseBackground); }

void RectControl::UpdateNow()
{
    if (widget_) widget_->repaint();
}

void RectControl::AcceptFileDrop(const std::string& fileType)
{
    fileTypes_.push_back(fileType);
    if (widget_) widget_->setAcceptDrops(true);
}
void RectControl::AcceptMacDataDrop(const std::string& type)
{
    macDataTypes_.push_back(type);
    if (widget_) widget_->setAcceptDrops(true);
}
void RectControl::AcceptTextDrop()
{
    acceptText_ = true;
    if (widget_) widget_->setAcceptDrops(true);
}
void RectControl::AcceptPictureDrop()
{
    acceptPictures_ = true;
    if (widget_) widget_->setAcceptDrops(true);
}

// One match of any accepted kind is enough. Files come last because checking them means stepping
// through the drag's elements.
bool RectControl::AcceptsDrop(const DragItem& drag) const
{
    for (const auto& t : macDataTypes_)
        if (drag.MacDataAvailable(t)) return true;
    if (acceptText_ && drag.TextAvailable()) return true;
    if (acceptPictures_ && drag.PictureAvailable()) return true;
    if (fileTypes_.empty()) return false;
    // Look through every element without disturbing the caller's position.
    auto& d = const_cast<DragItem&>(drag);
    d.Reset();
    bool any = false;
    // For an element without a file, continue jumps to the loop condition, so NextItem still moves
    // on.
    do {
        Ref<FolderItem> f = d.FolderItem();
        if (!f) continue;
        for (const auto& t : fileTypes_)
            if (FileTypes::Matches(t, f->NativePath())) any = true;
    } while (!any && d.NextItem());
    d.Reset();
    return any;
}

Ref<DragItem> RectControl::NewDragItem(int32_t left, int32_t top, int32_t width, int32_t height)
{
    Ref<DragItem> d = fw::New<DragItem>(left, top, width, height);
    d->SetSource(this, window_);
    return d;
}

// Keeps one handler for each name as gui::SameName compares them: a second one replaces the first.
void RectControl::AddMenuHandler(const std::string& itemName, MenuHandler handler)
{
    for (auto& h : menuHandlers_)
        if (gui::SameName(h.first, itemName)) {
            h.second = std::move(handler);
            return;
        }
    menuHandlers_.emplace_back(itemName, std::move(handler));
}

void RectControl::AddMenuHandler(const std::string& itemName, std::function<bool()> handler)
{
    AddMenuHandler(itemName, MenuHandler([h = std::move(handler)](int32_t) { return h(); }));
}

bool RectControl::HasMenuHandler(const std::string& itemName) const
{
    for (const auto& h : menuHandlers_)
        if (gui::SameName(h.first, itemName)) return true;
    return false;
}

bool RectControl::RunMenuHandler(const std::string& itemName, int32_t index)
{
    for (const auto& h : menuHandlers_)
        if (gui::SameName(h.first, itemName)) {
            // Runs a copy, because the handler may itself add or replace handlers, which could
            // move or destroy the function being run. An empty handler counts as not handled.
            MenuHandler copy = h.second;
            return copy ? copy(index) : false;
        }
    return false;
}

// ---- entry points ----

bool RectControl::DoMouseDown(int32_t x, int32_t y, bool contextual)
{
    gui::BusyScope busy;
    SetContextualClick(contextual);
    // The answer of MouseDown decides whether the drags and the release that follow reach this
    // control. It is asked before the contextual menu is built.
    captured_ = MouseDown(x, y);
    if (contextual && ConstructContextualMenu.IsBound()) {
        // Kept aside because captured_ can change while the menu is up; the caller still learns
        // whether MouseDown took the press.
        bool took = captured_;
        if (DoContextualMenu(x, y)) {
            // The menu took the release; there is no drag to follow.
            captured_ = false;
            return took;
        }
    }
    return captured_;
}

// True means the control dealt with the request, even if the menu came out empty; false means
// ConstructContextualMenu declined.
bool RectControl::DoContextualMenu(int32_t x, int32_t y)
{
    Ref<MenuItem> base = fw::New<MenuItem>();
    if (!ConstructContextualMenu(base, x, y)) return false;
    if (base->Count() == 0) return true;
    // x and y are relative to the control, while the menu is placed in screen coordinates.
    QPoint at = widget_ ? widget_->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    Ref<MenuItem> chosen = base->PopUp(at.x(), at.y());
    ContextualMenuAction(chosen);
    return true;
}

void RectControl::DoMouseDrag(int32_t x, int32_t y)
{
    if (captured_) MouseDrag(x, y);
}

void RectControl::DoMouseUp(int32_t x, int32_t y)
{
    if (!captured_) return;
    // Cleared before MouseUp runs, so events handled during a dialog it opens no longer count as
    // part of this press.
    captured_ = false;
    gui::BusyScope busy;
    MouseUp(x, y);
}

void RectControl::DoMouseMove(int32_t x, int32_t y) { MouseMove(x, y); }

bool RectControl::DoKeyDown(const std::string& key)
{
    gui::BusyScope busy;
    if (KeyDown(key)) return true;
    return DefaultKeyDown(key);
}

// A silenced control skips the handler and reports success. Callers take answers from variables
// that the function sets, so these keep their starting value when it does not run: a drag is then
// not refused, a key not used.
bool RectControl::Raise(const std::function<void()>& fn) const { return silenced_ || Guarded(fn); }

// True ends the event here; false lets the widget handle it as well.
bool RectControl::FilterEvent(QWidget* target, QEvent* e)
{
    // Handlers expect coordinates of the control's own widget: a click at (10, 6) in an inner
    // widget placed at (4, 4) becomes (14, 10).
    auto local = [&](QPointF p) {
        QPoint q = p.toPoint();
        return target == widget_ ? q : target->mapTo(widget_, q);
    };
    switch (e->type()) {
    // Qt sends a double click in place of the second press, so both count as presses and MouseDown
    // sees each one.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = local(me->position());
        bool contextual =
            me->button() == Qt::RightButton || (me->button() == Qt::LeftButton && (me->modifiers() & Qt::MetaModifier));
        bool took = false;
        // Holds the modifiers of this event for as long as its handlers run; nullopt below ends
        // that.
        SetEventModifiers(me->modifiers());
        SetRightButtonPress(me->button() == Qt::RightButton);
        // Focus moves before MouseDown, so the handler already finds it here. Native input widgets
        // take the focus by themselves.
        if (AcceptFocus.Stored() && !NativeInput() && widget_->focusPolicy() != Qt::NoFocus) SetFocus();
        Raise([&] { took = DoMouseDown(p.x(), p.y(), contextual); });
        SetEventModifiers(std::nullopt);
        SetRightButtonPress(false);
        if (took) return true;
        // An unused press on a control that is not native stops here too; otherwise Qt would offer
        // it to the parent widget and thus to the container's control. A native widget still needs
        // it for its own work.
        return !NativeInput();
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = local(me->position());
        SetEventModifiers(me->modifiers());
        if (captured_ && me->buttons() == Qt::NoButton) {
            // The button went up where this control did not see it: a drag's loop took the
            // release and handed it back to the window, which passes it on to the control pressed
            // no more once a modal box (an alert of the drop) has come meanwhile. The press ends
            // here; a move with no button drags nothing.
            SetReleaseUnseen(true);
            Raise([&] { DoMouseUp(p.x(), p.y()); });
            SetReleaseUnseen(false);
        }
        // DoMouseUp has cleared captured_ if the release was made up above, and the event then
        // goes on as a plain move.
        if (captured_) {
            Raise([&] { DoMouseDrag(p.x(), p.y()); });
            SetEventModifiers(std::nullopt);
            return true;
        }
        // A move with a button down that this control did not capture raises nothing.
        if (me->buttons() == Qt::NoButton) Raise([&] { DoMouseMove(p.x(), p.y()); });
        SetEventModifiers(std::nullopt);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        QPoint p = local(me->position());
        if (captured_) {
            SetEventModifiers(me->modifiers());
            Raise([&] { DoMouseUp(p.x(), p.y()); });
            SetEventModifiers(std::nullopt);
            return true;
        }
        return !NativeInput();
    }
    case QEvent::Enter:
        // Inner input widgets send Enter and Leave through the same filter. inside_ lets only a
        // change through, so MouseEnter and MouseExit alternate.
        if (!inside_) {
            inside_ = true;
            Raise([&] { MouseEnter(); });
        }
        return false;
    case QEvent::Leave:
        if (inside_) {
            inside_ = false;
            Raise([&] { MouseExit(); });
        }
        return false;
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        QPoint p = local(we->position());
        // Qt counts 120 for one notch, positive away from the user. So 240 gives -2 lines and -120
        // gives 1, while a smaller step such as 30 still counts as a whole line, -1.
        QPoint a = we->angleDelta();
        // The framework counted lines, positive downwards and to the right.
        auto lines = [](int v) { return v == 0 ? 0 : (std::abs(v) < 120 ? (v > 0 ? -1 : 1) : -v / 120); };
        bool used = false;
        Raise([&] { used = MouseWheel(p.x(), p.y(), lines(a.x()), lines(a.y())); });
        return used;
    }
    case QEvent::KeyPress: {
        // A key typed into an inner widget of a control that is not native stays with that widget.
        if (target != widget_ && !NativeInput()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Menu && ConstructContextualMenu.IsBound()) {
            // A key press has no pointer position, so the menu opens at the middle: (100, 30) for
            // a control of 200 by 60.
            Raise([&] { DoContextualMenu(width_ / 2, height_ / 2); });
            return true;
        }
        std::string key = KeyString(*ke);
        if (key.empty()) return false;
        // Left to Qt, which moves the focus with it, unless the control asks for tabs.
        if (key[0] == Keys::Tab && key.size() == 1 && !AcceptTabs.Stored()) return false;
        bool used = false;
        SetEventModifiers(ke->modifiers());
        // A key passed to the window counts as used whatever the window answers, so it does not
        // also climb to the parent widget and reach the window again through the container's
        // control.
        Raise([&] {
            used = DoKeyDown(key);
            // A control without keyboard handling of its own passes the key to its window.
            if (!used && !NativeInput() && window_) used = window_->DoKeyDown(key) || true;
        });
        SetEventModifiers(std::nullopt);
        return used;
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        std::string key = KeyString(*ke);
        if (!key.empty()) Raise([&] { KeyUp(key); });
        return false;
    }
    case QEvent::FocusIn: {
        auto* fe = static_cast<QFocusEvent*>(e);
        // Already true when SetFocus raised GotFocus itself or when the window becomes active
        // again, so the handler does not run twice.
        if (!hasFocus_) {
            hasFocus_ = true;
            (void)fe;
            Raise([&] { GotFocus(); });
        }
        return false;
    }
    case QEvent::FocusOut: {
        auto* fe = static_cast<QFocusEvent*>(e);
        // The window going inactive or a popup opening does not take the focus from the control:
        // hasFocus_ stays set and no LostFocus is raised.
        if (fe->reason() == Qt::ActiveWindowFocusReason || fe->reason() == Qt::PopupFocusReason) return false;
        // Focus passing from an inner widget to widget_ has not left the control.
        if (target != widget_ && widget_->hasFocus()) return false;
        if (hasFocus_) {
            hasFocus_ = false;
            Raise([&] { LostFocus(); });
        }
        return false;
    }
    case QEvent::DragEnter: {
        auto* de = static_cast<QDragEnterEvent*>(e);
        Ref<DragItem> d = DragItem::FromMimeData(*de->mimeData());
        if (!AcceptsDrop(*d)) {
            de->ignore();
            return true;
        }
        int32_t action = AcceptDropActionOfKeys(*de);
        bool refused = false;
        Raise([&] { refused = DragEnter(d, action); });
        if (refused) {
            de->ignore();
            return true;
        }
        // Set only once the drag is accepted; DragMove and Drop turn away a drag that finds it
        // empty.
        currentDrag_ = d;
        return true;
    }
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(e);
        if (!currentDrag_) {
            de->ignore();
            return true;
        }
        QPoint p = local(de->position());
        int32_t action = AcceptDropActionOfKeys(*de);
        // Kept on the drag because the tracker's callback receives only a position and the item,
        // and DragExit also reads the last action from there.
        currentDrag_->Action = action;
        if (!dragOver_)
            dragOver_ = std::make_unique<DragOverTracker>([this](int32_t x, int32_t y, const Ref<DragItem>& d) {
                bool refused = false;
                Raise([&] { refused = DragOver(x, y, d, d->Action.Stored()); });
                return refused;
            });
        SetEventModifiers(de->modifiers());
        bool refused = dragOver_->Moved(p.x(), p.y(), currentDrag_);
        SetEventModifiers(std::nullopt);
        if (refused) de->ignore();
        return true;
    }
    case QEvent::DragLeave: {
        if (dragOver_) dragOver_->Ended();
        if (currentDrag_) {
            // currentDrag_ is emptied before the handler runs, so events handled meanwhile find no
            // drag under way; d keeps the item alive until the end.
            Ref<DragItem> d = currentDrag_;
            currentDrag_.reset();
            Raise([&] { DragExit(d, d->Action.Stored()); });
        }
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        if (!currentDrag_) {
            de->ignore();
            return true;
        }
        if (dragOver_) dragOver_->Ended();
        Ref<DragItem> d = currentDrag_;
        currentDrag_.reset();
        int32_t action = AcceptDropActionOfKeys(*de);
        // DragOver handlers may have stepped through the elements, so DropObject starts at the
        // first one again.
        d->Reset();
        SetEventModifiers(de->modifiers());
        Raise([&] { DropObject(d, action); });
        SetEventModifiers(std::nullopt);
        return true;
    }
    default:
        return false;
    }
}

}   // namespace fw
