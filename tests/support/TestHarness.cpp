/*
 * Builds Qt mouse, key and drag events for a window and hands them to the widget under a point or
 * with the focus. A press records its target, button and modifiers in shared state; later drags
 * and the release read it, so they do nothing without a press before them. The Send helpers run
 * the handlers before they return, while the Post ones only queue. Dropping and hovering both go
 * through DragSession, which tracks one entered target; a single hover is kept between calls so a
 * later drop of the same drag can go on from it.
 */
#include "support/TestHarness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QLayout>
#include <QPointer>
#include <QEventLoop>
#include <QTimer>

#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/gui/Window.h"

namespace fw::test {

namespace {
// A QPointer, so a widget deleted while it handles the press reads as null here, and the drags and
// release that follow are skipped.
QPointer<QWidget> g_pressed;
Qt::MouseButton g_button = Qt::NoButton;
// Outlives the release: the drag events further down carry the modifiers of the last MouseDown as
// well.
Qt::KeyboardModifiers g_mods = Qt::NoModifier;

QWidget* WidgetAt(Window& w, int32_t x, int32_t y)
{
    // childAt answers null where no child covers the point, and the content widget then takes the
    // event itself.
    QWidget* c = w.content();
    QWidget* hit = c->childAt(x, y);
    return hit ? hit : c;
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint contentPoint, Window& w, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // Events carry the target's own coordinates: for a control at (20, 10) of the content, the
    // point (25, 14) becomes (5, 4).
    QPoint local = target->mapFrom(w.content(), contentPoint);
    QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent e(type, QPointF(local), global, button, buttons, mods);
    // Held only around the send, which returns after the handlers have run, so the override does
    // not reach later events.
    SetModifiersForTesting(mods);
    QApplication::sendEvent(target, &e);
    SetModifiersForTesting(std::nullopt);
}
}   // namespace

void MouseDown(Window& w, int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Recorded before the send, so a handler that calls for a drag or release while still inside
    // the press finds the target and button.
    g_pressed = WidgetAt(w, x, y);
    g_button = button;
    g_mods = modifiers;
    SendMouse(g_pressed, QEvent::MouseButtonPress, QPoint(x, y), w, button, button, modifiers);
}

void MouseDrag(Window& w, int32_t x, int32_t y)
{
    if (!g_pressed) return;
    // A move has no button that changed; the one held down goes in the set of buttons instead.
    SendMouse(g_pressed, QEvent::MouseMove, QPoint(x, y), w, Qt::NoButton, g_button, g_mods);
}

void MouseUp(Window& w, int32_t x, int32_t y)
{
    if (!g_pressed) return;
    // The shared target is cleared before the send, so a second release made from inside the
    // handler does nothing.
    QPointer<QWidget> target = g_pressed;
    g_pressed = nullptr;
    SendMouse(target, QEvent::MouseButtonRelease, QPoint(x, y), w, g_button, Qt::NoButton, g_mods);
    g_button = Qt::NoButton;
}

void Click(Window& w, int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    MouseDown(w, x, y, button, modifiers);
    MouseUp(w, x, y);
}

void MouseMove(Window& w, int32_t x, int32_t y)
{
    // Looks up the widget afresh and ignores a recorded press: this is the pointer passing over
    // with no button down.
    QWidget* target = WidgetAt(w, x, y);
    SendMouse(target, QEvent::MouseMove, QPoint(x, y), w, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
}

namespace {
void SendKey(Window& w, int qtKey, QString text, Qt::KeyboardModifiers modifiers)
{
    // Qt remembers a window's focus widget even while the window is inactive, so keys arrive
    // without activating it. With no focus, or a focus widget that belongs to another Window, the
    // content takes the key.
    QWidget* target = w.host()->focusWidget();
    if (!target || Window::FromWidget(target) != &w) target = w.content();
    // A command chord must not type: Ctrl with "a" arrives as a key with empty text.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) text.clear();
    // The caller passes the key string itself as text, which for these keys is no character to
    // insert. Return is not in the list and keeps its text.
    if (qtKey == Qt::Key_Left || qtKey == Qt::Key_Right || qtKey == Qt::Key_Up || qtKey == Qt::Key_Down ||
        qtKey == Qt::Key_Home || qtKey == Qt::Key_End || qtKey == Qt::Key_PageUp || qtKey == Qt::Key_PageDown ||
        qtKey == Qt::Key_Help)
        text.clear();
    // The press may delete its target, for instance by closing the window; the release is then
    // left out.
    QPointer<QWidget> guard = target;
    SetModifiersForTesting(modifiers);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (guard) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
        QApplication::sendEvent(guard, &release);
    }
    SetModifiersForTesting(std::nullopt);
}
}   // namespace

void KeyPress(Window& w, const std::string& key, Qt::KeyboardModifiers modifiers)
{
    SendKey(w, QtKeyFor(key), QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), modifiers);
}

void KeyPress(Window& w, Qt::Key key, Qt::KeyboardModifiers modifiers) { SendKey(w, key, QString(), modifiers); }

void TypeText(Window& w, const std::string& text)
{
    QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (int i = 0; i < t.size(); ++i) {
        // QString counts UTF-16 units, so a character outside the basic plane takes two. For "a"
        // and an emoji (three units), i = 0 sends "a", i = 1 sends units 1 and 2 together, and the
        // extra step ends the loop. Focus is looked up for each character, so one that moves the
        // focus sends the rest to the new widget.
        QString one = t.mid(i, t.at(i).isHighSurrogate() ? 2 : 1);
        if (one.size() == 2) ++i;
        QByteArray b = one.toUtf8();
        KeyPress(w, std::string(b.constData(), static_cast<size_t>(b.size())));
    }
}

namespace {
void PostMouse(QWidget* target, QEvent::Type type, QPoint contentPoint, Window& w, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QPoint local = target->mapFrom(w.content(), contentPoint);
    QPointF global = target->mapToGlobal(QPointF(local));
    // On the heap because the event queue takes ownership and deletes the event once handled.
    QCoreApplication::postEvent(target, new QMouseEvent(type, QPointF(local), global, button, buttons, Qt::NoModifier));
}
}   // namespace

void PostClick(Window& w, int32_t x, int32_t y)
{
    // One target for both events: the release goes to the pressed widget even if handling the
    // press moves it away from the point.
    QWidget* target = WidgetAt(w, x, y);
    PostMouse(target, QEvent::MouseButtonPress, QPoint(x, y), w, Qt::LeftButton, Qt::LeftButton);
    PostMouse(target, QEvent::MouseButtonRelease, QPoint(x, y), w, Qt::LeftButton, Qt::NoButton);
}

void PostKey(Window& w, const std::string& key)
{
    // Focus is read now, so an event queued earlier that moves the focus does not redirect this
    // key.
    QWidget* target = w.host()->focusWidget();
    if (!target || Window::FromWidget(target) != &w) target = w.content();
    const int qtKey = QtKeyFor(key);
    QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, qtKey, Qt::NoModifier, text));
}

bool ChooseMenu(const std::string& name) { return ChooseMenu(name, -2); }

bool ChooseMenu(const std::string& name, int32_t index)
{
    RunMenuEnabling();
    // -2 stands for "no index given" and looks up by name alone; any other index, -1 included,
    // goes to the indexed lookup.
    Ref<MenuItem> item = index == -2 ? FindMenuItem(name) : FindMenuItem(name, index);
    if (!item || !item->Enabled()) return false;
    return DispatchMenuCommand(item);
}

bool MenuEnabled(const std::string& name)
{
    RunMenuEnabling();
    Ref<MenuItem> item = FindMenuItem(name);
    return item && item->Enabled();
}

namespace {
QWidget* DropTargetAt(Window& w, int32_t x, int32_t y)
{
    // Climbs from the innermost control to the nearest one in this window that takes drops, so a
    // point on a plain control inside a list that takes drops finds the list.
    for (RectControl* c = RectControl::FromWidget(WidgetAt(w, x, y)); c; c = c->Parent())
        if (c->Window() == &w && c->widget() && c->widget()->acceptDrops()) return c->widget();
    return w.content()->acceptDrops() ? w.content() : nullptr;
}
}   // namespace

// The session offers only its one action, so that the target is proposed exactly that.
struct DragSession::State {
    Window* win = nullptr;
    Ref<DragItem> drag;
    Qt::DropAction action = Qt::CopyAction;
    Qt::DropActions offered = Qt::CopyAction;
    std::unique_ptr<QMimeData> mime;
    QPointer<QWidget> target;   // the widget the drag entered
    bool entered = false;       // the target took the enter (only then does it hear a leave)
    bool accepted = false;      // the target's answer to the last enter or move
    QPoint at;                  // in the target's coordinates
};

DragSession::DragSession(Window& w, Ref<DragItem> drag, int32_t action) : s_(std::make_unique<State>())
{
    s_->win = &w;
    s_->drag = std::move(drag);
    s_->action = action == kDragActionMove   ? Qt::MoveAction
                 : action == kDragActionLink ? Qt::LinkAction
                                             : Qt::CopyAction;
    // The default action offers all three but proposes copy; move, for example, both offers and
    // proposes only move.
    s_->offered =
        action == kDragActionDefault ? (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) : Qt::DropActions(s_->action);
    // The session owns the data, since the drag events only point to it. Without a drag it stays
    // null and MoveTo refuses.
    if (s_->drag) s_->mime.reset(s_->drag->ToMimeData());
}

DragSession::~DragSession() { Leave(); }

bool DragSession::MoveTo(int32_t x, int32_t y)
{
    if (!s_->mime) return false;
    QWidget* target = DropTargetAt(*s_->win, x, y);
    // Also true when the old target was deleted, as its pointer then reads null. The old target
    // hears its leave before the new one hears an enter.
    if (target != s_->target) {
        Leave();
        if (!target) return false;
        s_->target = target;
        QPoint p = target->mapFrom(s_->win->content(), QPoint(x, y));
        QDragEnterEvent enter(p, s_->offered, s_->mime.get(), Qt::LeftButton, g_mods);
        QApplication::sendEvent(target, &enter);
        s_->entered = s_->accepted = enter.isAccepted();
        if (!s_->accepted) return false;   // Qt sends a refused target nothing more
    }
    // A target that refused the enter stays recorded, so moving on within it neither enters it
    // again nor sends it moves.
    if (!s_->target || !s_->entered) return false;
    s_->at = s_->target->mapFrom(s_->win->content(), QPoint(x, y));
    QDragMoveEvent move(s_->at, s_->offered, s_->mime.get(), Qt::LeftButton, g_mods);
    move.setDropAction(s_->action);
    QApplication::sendEvent(s_->target, &move);
    s_->accepted = move.isAccepted();
    return s_->accepted;
}

void DragSession::Rest(int32_t ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void DragSession::Leave()
{
    // State is cleared before the send, so a second Leave, such as the destructor's, sends
    // nothing.
    QPointer<QWidget> target = s_->target;
    const bool entered = s_->entered;
    s_->target = nullptr;
    s_->entered = s_->accepted = false;
    if (!target || !entered) return;
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
}

int32_t DragSession::Drop()
{
    // A target that took the enter but refused the last move gets a leave here instead of a drop.
    if (!s_->target || !s_->accepted) {
        Leave();
        return kDragActionDefault;
    }
    // Forgetting the target first keeps the destructor from sending a leave after the drop.
    QPointer<QWidget> target = s_->target;
    s_->target = nullptr;
    s_->entered = s_->accepted = false;
    QDropEvent drop(QPointF(s_->at), s_->offered, s_->mime.get(), Qt::LeftButton, g_mods);
    drop.setDropAction(s_->action);
    QApplication::sendEvent(target, &drop);
    if (!drop.isAccepted()) return kDragActionDefault;
    return DragActionFromQt(drop.dropAction());
}

namespace {
// The drag DragOverAt left hovering, with what it was made for.
struct Hover {
    std::unique_ptr<DragSession> session;
    Window* win = nullptr;
    Ref<DragItem> drag;
};
Hover& TheHover()
{
    static Hover hover;
    return hover;
}
}   // namespace

void DragLeave()
{
    Hover& h = TheHover();
    // Taken out of the shared hover first, so a handler that asks for a new hover during the leave
    // starts clean.
    std::unique_ptr<DragSession> session = std::move(h.session);
    h.win = nullptr;
    h.drag = nullptr;
    if (session) session->Leave();
}

bool DragOverAt(Window& w, int32_t x, int32_t y, const Ref<DragItem>& drag, int32_t action)
{
    Hover& h = TheHover();
    // A null drag differs from the hovering one too, so it ends the hover. For the same drag the
    // session keeps the action it was made with, and `action` is not read again.
    if (h.session && (h.win != &w || h.drag != drag)) DragLeave();
    if (!drag) return false;
    if (!h.session) {
        h.session = std::make_unique<DragSession>(w, drag, action);
        h.win = &w;
        h.drag = drag;
    }
    return h.session->MoveTo(x, y);
}

int32_t DropAt(Window& w, int32_t x, int32_t y, const Ref<DragItem>& drag, int32_t action)
{
    if (!drag) return kDragActionDefault;
    Hover& h = TheHover();
    // The hover's own action holds here: a hover begun with the default still offers copy, move
    // and link, even if this call asks for copy.
    if (h.session && h.win == &w && h.drag == drag) {
        std::unique_ptr<DragSession> session = std::move(h.session);
        h.win = nullptr;
        h.drag = nullptr;
        if (!session->MoveTo(x, y)) return kDragActionDefault;
        return session->Drop();
    }
    DragSession session(w, drag, action);
    if (!session.MoveTo(x, y)) return kDragActionDefault;
    return session.Drop();
}

void DropNextDragAt(Window& w, int32_t x, int32_t y, int32_t action)
{
    // Tells whether the window still exists when the drag starts; the plain pointer `win` is used
    // only after that check.
    QPointer<QWidget> content = w.content();
    Window* win = &w;
    DragItem::SetDragRunnerForTesting([content, win, x, y, action](DragItem& d) -> int32_t {
        // One drop only; holding the old runner keeps this lambda alive until it returns.
        DragItem::DragRunner self = DragItem::SetDragRunnerForTesting(nullptr);
        if (!content) return kDragActionDefault;
        return DropAt(*win, x, y, d.shared_from_this(), action);
    });
}

QImage Render(Window& w)
{
    QWidget* h = w.host();
    // Applies pending layout changes now, so the picture does not show controls at their old
    // places.
    if (QLayout* l = h->layout()) l->activate();
    return h->grab().toImage();
}

bool SavePNG(Window& w, const std::string& path)
{
    QImage img = Render(w);
    return img.save(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))), "PNG");
}

std::string BuildFolderPNG(const std::string& name)
{
    QDir d(QCoreApplication::applicationDirPath());
    // From <build>/bin up to <build>: the name "list" gives <build>/list.png.
    d.cdUp();
    const QByteArray folder = QFile::encodeName(d.absolutePath());
    return std::string(folder.constData(), static_cast<size_t>(folder.size())) + "/" + name + ".png";
}

void OnModal(std::function<void(Window&)> hook) { SetModalHookForTesting(std::move(hook)); }

bool ChooseInOpenPopup(PopupMenu& menu, int32_t row)
{
    auto* combo = qobject_cast<QComboBox*>(menu.widget());
    if (!combo || !combo->view() || !combo->view()->isVisible()) return false;
    QAbstractItemView* view = combo->view();
    // This only moves the highlight; the Return below makes the choice.
    view->setCurrentIndex(combo->model()->index(row, 0));
    // Return in the open list chooses its current row, as a click on the row does.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QCoreApplication::processEvents();
    return true;
}

}   // namespace fw::test
