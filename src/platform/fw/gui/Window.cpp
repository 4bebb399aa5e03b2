#include "platform/fw/gui/Window.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "platform/fw/gui/DragItem.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Screen.h"

namespace fw {

namespace {

// The bars above the content by their size hints: the menu bar and the toolbars along the top edge.
int32_t HintedBarsHeight(const QMainWindow* host)
{
    int32_t h = 0;
    if (QWidget* mb = host->menuWidget(); mb && mb->isVisibleTo(host)) h += mb->sizeHint().height();
    for (QToolBar* t : host->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (t->isVisibleTo(host) && host->toolBarArea(t) == Qt::TopToolBarArea) h += t->sizeHint().height();
    return h;
}

std::vector<Window*> g_windows;   // front to back

// Closed windows wait here until the event loop comes round: whoever closed one may still be
// running inside it. Never destroyed with the process, so no window outlives the application
// object by being released from a static destructor; ReleaseClosedWindows empties it.
std::vector<std::shared_ptr<Window>>& ClosedWindows()
{
    static auto* closed = new std::vector<std::shared_ptr<Window>>;
    return *closed;
}
bool g_releaseQueued = false;

void QueueRelease(std::shared_ptr<Window> w)
{
    ClosedWindows().push_back(std::move(w));
    if (g_releaseQueued) return;
    g_releaseQueued = true;
    // The queued call owns nothing: dropped unrun at shutdown it releases nothing there.
    QTimer::singleShot(0, qApp, [] { ReleaseClosedWindows(); });
}
std::function<void(Window&)> g_modalHook;

void MoveToFront(Window* w)
{
    // A closed window has left the list for good, whatever the window system says of it later.
    if (!w->IsOpen()) return;
    auto it = std::find(g_windows.begin(), g_windows.end(), w);
    if (it != g_windows.end()) g_windows.erase(it);
    g_windows.insert(g_windows.begin(), w);
}
void RemoveFromList(Window* w) { g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), w), g_windows.end()); }
QRect AvailableAreaAt(int32_t x, int32_t y)
{
    Ref<ScreenInfo> s = ScreenAt(x, y);
    if (!s) return {};
    return QRect(s->AvailableLeft(), s->AvailableTop(), s->AvailableWidth(), s->AvailableHeight());
}

QMargins FrameOf(const QWidget* host)
{
    const QRect f = host->frameGeometry(), g = host->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

bool TakesCommands(const Window& w)
{
    int32_t f = w.Frame.Stored();
    return f != Window::kFrameFloating && f != Window::kFrameGlobalFloating && f != Window::kFrameDrawer;
}
}   // namespace

// The top-level Qt window of a framework window.
class WindowHost : public QMainWindow {
public:
    explicit WindowHost(Window* w) : win_(w) { setAttribute(Qt::WA_DeleteOnClose, false); }
    Window* win_;
    // A window system that activates every window it shows (some do, whatever the window
    // asks) hands the activation straight back to this window for a short while.
    QPointer<QWidget> giveBack_;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (!win_ || win_->closing_ || !win_->open_) {
            e->accept();
            return;
        }
        e->ignore();
        Guarded([this] { win_->Close(); });
    }
    void changeEvent(QEvent* e) override
    {
        QMainWindow::changeEvent(e);
        if (!win_) return;
        if (e->type() == QEvent::ActivationChange) {
            if (isActiveWindow() && giveBack_ && giveBack_->isVisible()) {
                QWidget* back = giveBack_;
                giveBack_ = nullptr;
                back->activateWindow();
                return;
            }
            Guarded([this] { win_->RaiseActivate(isActiveWindow()); });
        } else if (e->type() == QEvent::WindowStateChange) {
            auto* sc = static_cast<QWindowStateChangeEvent*>(e);
            Qt::WindowStates now = windowState();
            Guarded([&] {
                if ((now & Qt::WindowMinimized) && !(sc->oldState() & Qt::WindowMinimized)) win_->Event_Minimize();
                else if ((now & Qt::WindowMaximized) && !(sc->oldState() & Qt::WindowMaximized)) win_->Event_Maximize();
                else if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
                         (sc->oldState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
                    win_->Event_Restore();
            });
        }
    }
    void moveEvent(QMoveEvent* e) override
    {
        QMainWindow::moveEvent(e);
        if (win_ && isVisible()) Guarded([this] { win_->RaiseMoved(); });
    }
};

// The content area: the window's background, its Paint event and its own mouse, key
// and drop events (where no control is).
class ContentWidget : public QWidget {
public:
    explicit ContentWidget(Window* w) : win_(w)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
    }
    Window* win_;
    Ref<DragItem> drag_;
    DragOverTracker over_{[this](int32_t x, int32_t y, const Ref<DragItem>& d) {
        bool refused = false;
        Guarded([&] { refused = win_ && win_->Event_DragOver(x, y, d, d->Action.Stored()); });
        return refused;
    }};

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!win_) return;
        QPainter p(this);
        if (win_->HasBackColor.Stored()) p.fillRect(rect(), win_->BackColor.Stored().ToQColor());
        auto g = std::make_shared<Graphics>(&p, width(), height());
        Guarded([&] { win_->Event_Paint(Ref<Graphics>(g)); });
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (win_ && isVisible() && !win_->inResize_) {
            QSize s = e->size();
            Guarded([&] { win_->ContentResized(s.width(), s.height(), true); });
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!win_) return;
        SetContextualClick(e->button() == Qt::RightButton ||
                           (e->button() == Qt::LeftButton && (e->modifiers() & Qt::MetaModifier)));
        SetEventModifiers(e->modifiers());
        QPoint p = e->position().toPoint();
        Guarded([&] { win_->DoMouseDown(p.x(), p.y()); });
        SetEventModifiers(std::nullopt);
        e->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!win_) return;
        QPoint p = e->position().toPoint();
        Guarded([&] {
            if (win_->mouseCaptured_) win_->DoMouseDrag(p.x(), p.y());
            else win_->Event_MouseMove(p.x(), p.y());
        });
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!win_) return;
        QPoint p = e->position().toPoint();
        Guarded([&] { win_->DoMouseUp(p.x(), p.y()); });
    }
    void enterEvent(QEnterEvent*) override
    {
        if (win_) Guarded([this] { win_->Event_MouseEnter(); });
    }
    void leaveEvent(QEvent*) override
    {
        if (win_) Guarded([this] { win_->Event_MouseExit(); });
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        std::string key = KeyString(*e);
        if (key.empty() || !win_) {
            QWidget::keyPressEvent(e);
            return;
        }
        SetEventModifiers(e->modifiers());
        Guarded([&] { win_->DoKeyDown(key); });
        SetEventModifiers(std::nullopt);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        std::string key = KeyString(*e);
        if (!key.empty() && win_) Guarded([&] { win_->Event_KeyUp(key); });
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (!win_) {
            e->ignore();
            return;
        }
        drag_ = DragItem::FromMimeData(*e->mimeData());
        if (!WindowAccepts(*drag_)) {
            e->ignore();
            return;
        }
        drag_->Action = DragActionFromQt(e->proposedAction());
        e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (!drag_) return;
        QPoint p = e->position().toPoint();
        drag_->Action = DragActionFromQt(e->proposedAction());
        if (over_.Moved(p.x(), p.y(), drag_)) e->ignore();
        else e->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        over_.Ended();
        drag_.reset();
    }
    void dropEvent(QDropEvent* e) override
    {
        over_.Ended();
        if (!drag_ || !win_) return;
        Ref<DragItem> d = drag_;
        drag_.reset();
        int32_t action = DragActionFromQt(e->dropAction());
        if (action == kDragActionDefault) action = kDragActionCopy;
        e->acceptProposedAction();
        Guarded([&] { win_->Event_DropObject(d, action); });
    }

private:
    bool WindowAccepts(DragItem& d)
    {
        for (const auto& t : win_->macDataTypes_)
            if (d.MacDataAvailable(t)) return true;
        d.Reset();
        do {
            Ref<FolderItem> f = d.FolderItem();
            if (f)
                for (const auto& t : win_->fileTypes_)
                    if (FileTypes::Matches(t, f->NativePath())) {
                        d.Reset();
                        return true;
                    }
        } while (d.NextItem());
        d.Reset();
        return false;
    }
};

Window::Window()
{
    host_ = new WindowHost(this);
    content_ = new ContentWidget(this);
    host_->setCentralWidget(content_);
    InitProperties();
    g_windows.push_back(this);
    open_ = true;
}

void Window::Undock()
{
    if (!dock_) return;
    // The content comes home, so neither window's teardown takes the other's widgets.
    content_->setParent(nullptr);
    host_->setCentralWidget(content_);
    QDockWidget* d = dock_;
    Window* parent = drawerParent_;
    {
        // The parent's content takes the drawer's place for a moment; no resize of the user's.
        QScopedValueRollback<bool> quiet(parent->inResize_, true);
        parent->host_->removeDockWidget(d);
        dock_ = nullptr;
        drawerParent_ = nullptr;
        delete d;
    }
    parent->GiveRoomBack(*this);
}

void Window::BeginDestruction()
{
    if (*destroying_) return;
    *destroying_ = true;
    // Qt still sends events while the widgets go (focus leaving a field, the pointer leaving
    // a control): none of them may reach a handler of a window that is half destroyed.
    static_cast<WindowHost*>(host_)->win_ = nullptr;
    static_cast<ContentWidget*>(content_)->win_ = nullptr;
    for (auto& c : controls_) c->silenced_ = true;
}

Window::~Window()
{
    BeginDestruction();
    for (Window* w : g_windows) {
        if (w->drawerParent_ == this) w->Undock();
        // A window shown within this one must not go down with our Qt window.
        if (w->host_ && w->host_->parentWidget() == host_) w->host_->setParent(nullptr, w->host_->windowFlags());
    }
    RemoveFromList(this);
    for (auto& c : controls_) c->Detach();
    // Contents before their containers.
    while (!controls_.empty()) controls_.pop_back();
    Undock();
    delete host_;
}

void Window::InitProperties()
{
    auto geom = [this](Property<int32_t>& p, int32_t* field) {
        p.Bind([field] { return *field; },
               [this, field](const int32_t& value) {
                   const bool isSize = field == &width_ || field == &height_;
                   const int32_t v = isSize ? gui::ClampWindowSize(value) : gui::ClampPlace(value);
                   if (*field == v) return;
                   int32_t oldW = width_, oldH = height_;
                   *field = v;
                   if (field == &left_ || field == &top_) positioned_ = true;
                   // A shown window moved by its content's top keeps its bars on the screen,
                   // as when it is first shown.
                   if (field == &top_ && !dock_ && host_->isVisible()) KeepBarsOnScreen();
                   ApplyGeometryToHost();
                   if (field == &width_ || field == &height_) {
                       // Programmatic size changes anchor the controls and report at once.
                       int32_t w = width_, h = height_;
                       width_ = oldW;
                       height_ = oldH;
                       ContentResized(w, h, false);
                   } else {
                       RaiseMoved();
                   }
               });
    };
    geom(Left, &left_);
    geom(Top, &top_);
    geom(Width, &width_);
    geom(Height, &height_);
    MinWidth.Store(64);
    MinHeight.Store(64);
    MaxWidth.Store(32000);
    MaxHeight.Store(32000);
    for (auto* p : {&MinWidth, &MinHeight, &MaxWidth, &MaxHeight})
        p->Bind(nullptr, [this, p](const int32_t& v) {
            p->Store(v);
            ApplySizeLimits();
        });
    Title.Bind(nullptr, [this](const std::string& t) {
        Title.Store(t);
        if (DesktopTitle.Stored().empty()) host_->setWindowTitle(gui::PlainWindowTitle(t));
        if (dock_) dock_->setWindowTitle(gui::PlainWindowTitle(t));
    });
    DesktopTitle.Bind(nullptr, [this](const std::string& t) {
        DesktopTitle.Store(t);
        host_->setWindowTitle(gui::PlainWindowTitle(t.empty() ? Title.Stored() : t));
    });
    Frame.Bind(nullptr, [this](const int32_t& f) {
        Frame.Store(f);
        ApplyFrame();
    });
    MacProcID.Bind(nullptr, [this](const int32_t& id) {
        MacProcID.Store(id);
        ApplyFrame();
    });
    Visible.Store(true);
    Visible.Bind(nullptr, [this](const bool& v) {
        Visible.Store(v);
        if (!constructed_) return;
        if (v) Show();
        else Hide();
    });
    Resizeable.Store(true);
    LiveResize.Store(true);
    CloseButton.Store(true);
    MinimizeButton.Store(true);
    MaximizeButton.Store(true);
    MenuBarVisible.Store(true);
    BackColor.Store(Color(255, 255, 255));
    for (auto* p : {&Resizeable, &CloseButton, &MinimizeButton, &MaximizeButton, &MenuBarVisible})
        p->Bind(nullptr, [this, p](const bool& v) {
            p->Store(v);
            ApplyFrame();
        });
    HasBackColor.Bind(nullptr, [this](const bool& v) {
        HasBackColor.Store(v);
        content_->update();
    });
    BackColor.Bind(nullptr, [this](const Color& c) {
        BackColor.Store(c);
        content_->update();
    });
    FullScreen.Bind(nullptr, [this](const bool& v) {
        FullScreen.Store(v);
        if (v) host_->setWindowState(host_->windowState() | Qt::WindowFullScreen);
        else host_->setWindowState(host_->windowState() & ~Qt::WindowFullScreen);
    });
    MouseCursor.Bind(nullptr, [this](const Ref<Cursor>& c) {
        MouseCursor.Store(c);
        if (c) content_->setCursor(c->ToQCursor());
        else content_->unsetCursor();
    });
    ApplyFrame();
    ApplySizeLimits();
    ApplyGeometryToHost();
}

void Window::ApplyFrame()
{
    int32_t f = Frame.Stored();
    Qt::WindowFlags flags;
    switch (f) {
    case kFrameFloating:
    case kFrameGlobalFloating:
        flags = Qt::Tool;
        break;
    case kFramePlain:
    case kFrameShadowed:
    case kFrameRounded:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case kFrameModal:
    case kFrameMovableModal:
    case kFrameSheet:
        flags = Qt::Dialog;
        break;
    case kFrameDrawer:
        flags = Qt::Tool;
        break;
    default:
        flags = Qt::Window;
        break;
    }
    if (MacProcID.Stored() == kProcIDPlain) flags |= Qt::FramelessWindowHint;
    else if (f != kFramePlain && f != kFrameShadowed && f != kFrameRounded) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (CloseButton.Stored()) flags |= Qt::WindowCloseButtonHint;
        if (MinimizeButton.Stored() && (f == kFrameDocument || f == kFrameMetal)) flags |= Qt::WindowMinimizeButtonHint;
        if (MaximizeButton.Stored() && Resizeable.Stored() && (f == kFrameDocument || f == kFrameMetal))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    bool wasVisible = host_->isVisible();
    if (host_->windowFlags() != flags) {
        host_->setWindowFlags(flags);
        if (wasVisible) host_->show();
    }
    AttachMenuBar();
    ApplySizeLimits();
}

void Window::AttachMenuBar()
{
    int32_t f = Frame.Stored();
    bool wants =
        (f == kFrameDocument || f == kFrameMetal) && MenuBarVisible.Stored() && AppExists() && App().MenuBar.Stored();
    if (wants) {
        App().MenuBar.Stored()->AttachTo(host_->menuBar());
        host_->menuBar()->setVisible(true);
    } else if (host_->menuWidget()) {
        if (AppExists() && App().MenuBar.Stored()) App().MenuBar.Stored()->DetachFrom(host_->menuBar());
        host_->menuWidget()->setVisible(false);
    }
    ApplyGeometryToHost();
}

void Window::ChangeBars(const std::function<void()>& change)
{
    // The host lays itself out while the bars change; that is no resize of the content.
    const bool wasInResize = inResize_;
    inResize_ = true;
    change();
    inResize_ = wasInResize;
    ApplySizeLimits();
    if (!dock_) KeepBarsOnScreen();
    ApplyGeometryToHost();
}

// The bars above the content (menu bar, toolbar) never start above the screen's usable area:
// a window placed by its content's top, or one whose bars grew upwards, would hide its menu bar.
void Window::KeepBarsOnScreen()
{
    const int32_t bars = TopBarsHeight();
    const QRect area = AvailableAreaAt(left_, std::max(top_, 0));
    if (!area.isEmpty()) top_ = std::max(top_, area.top() + bars);
}

// The menu bar's height as the host's layout gives it at that width: a QLayout puts the menu
// bar above the rectangle it lays out itself, so a rectangle handed to the layout directly must
// start below it.
static int32_t MenuBarHeight(const QMainWindow* host, int32_t width)
{
    QWidget* mb = host->menuWidget();
    if (!mb || mb->isHidden() || mb->isWindow()) return 0;
    int32_t h = mb->heightForWidth(std::max(width, mb->minimumWidth()));
    if (h < 0) h = mb->sizeHint().height();
    return std::clamp(h, std::max(mb->minimumSizeHint().height(), mb->minimumHeight()), mb->maximumHeight());
}

// Lays the host out at `width` and `hostHeight`, as its own layout does when the window system
// resizes it: the menu bar on top, the toolbars and the content below.
static void LayOutHost(QMainWindow* host, int32_t width, int32_t hostHeight)
{
    width = std::max(width, 1);
    const int32_t menu = MenuBarHeight(host, width);
    if (QWidget* mb = host->menuWidget(); mb && menu > 0) mb->setGeometry(0, 0, width, menu);
    host->layout()->setGeometry(QRect(0, menu, width, std::max(hostHeight - menu, 0)));
}

// The bars' height as the host's layout places the content below them, shown or not. Their
// size hints leave out the toolbar area's own margins: a window placed by the hints while
// its content was placed by the layout came back a few pixels lower after each restore.
int32_t Window::TopBarsHeight() { return HostMargins().top(); }

// The room between the content and the host's edges, as the host's layout gives it at the
// content's size: the bars above, and the drawers docked around the content with their
// separators. A first layout by a guess shows what the room is; when the guess was off, a
// second one at the size that room asks for leaves the content its own size.
QMargins Window::HostMargins()
{
    QMargins m(0, HintedBarsHeight(host_), 0, 0);
    if (dock_ || !host_->layout() || host_->centralWidget() != content_) return m;
    const int32_t separator = host_->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, host_);
    bool docked = false;
    for (const Window* w : g_windows) {
        if (w->drawerParent_ != this || !w->dock_ || w->dock_->isHidden()) continue;
        docked = true;
        switch (host_->dockWidgetArea(w->dock_)) {
        case Qt::LeftDockWidgetArea:
            m.setLeft(m.left() + w->width_ + separator);
            break;
        case Qt::RightDockWidgetArea:
            m.setRight(m.right() + w->width_ + separator);
            break;
        case Qt::TopDockWidgetArea:
            m.setTop(m.top() + w->height_ + separator);
            break;
        default:
            m.setBottom(m.bottom() + w->height_ + separator);
            break;
        }
    }
    const bool wasInResize = inResize_;
    inResize_ = true;
    for (int pass = 0; pass < 2; ++pass) {
        const QSize host(width_ + m.left() + m.right(), height_ + m.top() + m.bottom());
        LayOutHost(host_, host.width(), host.height());
        const QRect c = content_->geometry();
        if (!docked) {
            m.setTop(c.top());
            break;
        }
        m = QMargins(c.left(), c.top(), host.width() - c.x() - c.width(), host.height() - c.y() - c.height());
        if (c.size() == QSize(width_, height_)) break;
    }
    inResize_ = wasInResize;
    return m;
}

// The window system's frame around the host (title bar, borders). A window not framed yet
// takes the frame of another window of its kind: the closest guess at what it will get.
QMargins Window::FrameMargins() const
{
    if (host_->isVisible())
        if (QMargins m = FrameOf(host_); !m.isNull()) return m;
    for (const Window* w : g_windows)
        if (w != this && !w->dock_ && w->Frame.Stored() == Frame.Stored() && w->host_->isVisible())
            if (QMargins m = FrameOf(w->host_); !m.isNull()) return m;
    return {};
}

// The available area of the screen that holds the middle of the content.
QRect Window::AvailableArea() const { return AvailableAreaAt(left_ + width_ / 2, top_ + height_ / 2); }

// Moves and sizes the content at once, as the Left, Top, Width and Height setters would one by one.
void Window::SetBounds(const QRect& content)
{
    const int32_t oldW = width_, oldH = height_;
    const bool moved = content.topLeft() != QPoint(left_, top_);
    left_ = content.left();
    top_ = content.top();
    width_ = gui::ClampWindowSize(content.width());
    height_ = gui::ClampWindowSize(content.height());
    positioned_ = positioned_ || moved;
    ApplyGeometryToHost();
    const int32_t w = width_, h = height_;
    width_ = oldW;
    height_ = oldH;
    ContentResized(w, h, false);
    if (moved) RaiseMoved();
}

Window::Bounds Window::BoundsWithoutDrawers() const
{
    Bounds b{left_, top_, width_, height_};
    for (const Window* w : g_windows)
        if (w->drawerParent_ == this && w->roomTaken_) {
            b.left -= w->roomMove_.x();
            b.top -= w->roomMove_.y();
            b.width += w->roomCut_.width();
            b.height += w->roomCut_.height();
        }
    return b;
}

// A drawer just docked takes its room inside the available area of the window's screen: the
// window grows by it where the screen has room, moves away from the screen's edge as far as it
// lies inside, and only then gives the drawer part of its content. The drawer keeps what was
// given, for GiveRoomBack.
void Window::MakeRoomFor(Window& drawer, bool horizontal, bool leading)
{
    const QMargins m = HostMargins() + FrameMargins();
    const QRect outer = QRect(left_, top_, width_, height_).marginsAdded(m);
    const QRect area = AvailableArea();
    int32_t move = 0, cut = 0;
    if (!area.isEmpty()) {
        const int32_t lo = horizontal ? outer.left() : outer.top();
        const int32_t hi = lo + (horizontal ? outer.width() : outer.height());
        const int32_t areaLo = horizontal ? area.left() : area.top();
        const int32_t areaHi = areaLo + (horizontal ? area.width() : area.height());
        const int32_t size = horizontal ? width_ : height_;
        const int32_t least = horizontal ? MinWidth.Stored() : MinHeight.Stored();
        if (!leading && hi > areaHi) {
            const int32_t shift = std::min(hi - areaHi, std::max(0, lo - areaLo));
            cut = std::clamp(hi - shift - areaHi, 0, std::max(0, size - least));
            move = -shift;
        } else if (leading && lo < areaLo) {
            const int32_t shift = std::min(areaLo - lo, std::max(0, areaHi - hi));
            cut = std::clamp(areaLo - lo - shift, 0, std::max(0, size - least));
            move = shift + cut;
        }
    }
    drawer.roomTaken_ = true;
    drawer.roomMove_ = horizontal ? QPoint(move, 0) : QPoint(0, move);
    drawer.roomCut_ = horizontal ? QSize(cut, 0) : QSize(0, cut);
    SetBounds(QRect(left_ + drawer.roomMove_.x(), top_ + drawer.roomMove_.y(), width_ - drawer.roomCut_.width(),
                    height_ - drawer.roomCut_.height()));
}

// A drawer leaving gives back what the window gave for it; the window no longer makes room for
// it, so it returns to its bounds from before the drawer (moved or resized since by as much as
// the user moved or resized it). A window closing or going away has nothing to get back.
void Window::GiveRoomBack(Window& drawer)
{
    if (!drawer.roomTaken_) return;
    drawer.roomTaken_ = false;
    const QPoint move = std::exchange(drawer.roomMove_, QPoint());
    const QSize cut = std::exchange(drawer.roomCut_, QSize());
    if (!open_ || closing_ || Destroying()) return;
    SetBounds(QRect(left_ - move.x(), top_ - move.y(), width_ + cut.width(), height_ + cut.height()));
}

void Window::FitOnScreen()
{
    const QMargins m = HostMargins() + FrameMargins();
    const QRect area = AvailableArea();
    if (area.isEmpty()) return;
    QRect outer = QRect(left_, top_, width_, height_).marginsAdded(m);
    const int32_t width = std::max(std::min(width_, width_ - (outer.width() - area.width())), MinWidth.Stored());
    const int32_t height = std::max(std::min(height_, height_ - (outer.height() - area.height())), MinHeight.Stored());
    outer.setSize(outer.size() + QSize(width - width_, height - height_));
    const int32_t x =
        std::clamp(outer.left(), area.left(), std::max(area.left(), area.left() + area.width() - outer.width()));
    const int32_t y =
        std::clamp(outer.top(), area.top(), std::max(area.top(), area.top() + area.height() - outer.height()));
    SetBounds(QRect(x + m.left(), y + m.top(), width, height));
}

void Window::ApplySizeLimits()
{
    QSize extra = host_->size() - content_->size();
    if (!host_->isVisible()) extra = QSize(0, TopBarsHeight());
    if (Resizeable.Stored() && Frame.Stored() != kFramePlain) {
        content_->setMinimumSize(MinWidth.Stored(), MinHeight.Stored());
        content_->setMaximumSize(MaxWidth.Stored(), MaxHeight.Stored());
        host_->setMinimumSize(0, 0);
        host_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        content_->setMinimumSize(0, 0);
        content_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        host_->setFixedSize(width_ + extra.width(), height_ + extra.height());
    }
}

void Window::ApplyGeometryToHost()
{
    if (dock_) {
        content_->resize(width_, height_);
        return;
    }
    const QMargins m = HostMargins();
    const int32_t hostW = width_ + m.left() + m.right(), hostH = height_ + m.top() + m.bottom();
    inResize_ = true;
    bool fixed = !Resizeable.Stored() || Frame.Stored() == kFramePlain;
    if (fixed) host_->setFixedSize(hostW, hostH);
    host_->setGeometry(left_ - m.left(), top_ - m.top(), hostW, hostH);
    // Lay the content out now, even while hidden, so the controls' container has its size.
    if (host_->layout()) LayOutHost(host_, hostW, hostH);
    content_->setGeometry(m.left(), m.top(), width_, height_);
    inResize_ = false;
}

void Window::ContentResized(int32_t width, int32_t height, bool byUser)
{
    if (width == width_ && height == height_) return;
    int32_t dw = width - width_, dh = height - height_;
    width_ = width;
    height_ = height;
    if (byUser) {
        // Keep the stored position honest after a window-system resize.
        QPoint tl = content_->mapToGlobal(QPoint(0, 0));
        if (host_->isVisible() && !dock_) {
            left_ = tl.x();
            top_ = tl.y();
        }
    }
    for (auto& c : controls_)
        if (!c->Parent()) c->ContainerResized(dw, dh);
    content_->update();
    if (byUser) {
        Event_Resizing();
        // The window system gives no "resize ended"; Resized follows when the size rests.
        if (!resizeTimer_) {
            auto* t = new QTimer(content_);
            t->setSingleShot(true);
            t->setInterval(150);
            QObject::connect(t, &QTimer::timeout, [this] { Guarded([this] { Event_Resized(); }); });
            resizeTimer_ = t;
        }
        static_cast<QTimer*>(resizeTimer_)->start();
    } else {
        Event_Resized();
    }
}

void Window::Construct()
{
    if (constructed_) return;
    {
        BindingOwnerScope owner(destroying_);
        Layout();
        CreateControls();
        BindEvents();
        AddMenuHandlers();
    }
    for (size_t i = 0; i < controls_.size(); ++i) {
        Ref<RectControl> c = controls_[i];
        c->Open();
        c->Opened();
    }
    constructed_ = true;
    Event_Open();
    if (Visible.Stored() && open_) Show();
    // A window made without fw::New is still kept while it is open, once someone owns it.
    QTimer::singleShot(0, host_, [this] {
        if (!self_ && open_)
            if (auto s = weak_from_this().lock()) self_ = s;
    });
}

void Window::Adopt(std::shared_ptr<Window> self)
{
    if (open_) self_ = std::move(self);
}

void Window::ShowInternal()
{
    if (!open_) return;
    Visible.Store(true);
    if (Frame.Stored() == kFrameDrawer && !dock_) {
        Ref<Window> front;
        for (Window* w : g_windows)
            if (w != this && w->open_ && w->Frame.Stored() == kFrameDocument && w->host_->isVisible()) {
                front = w->weak_from_this().lock();
                break;
            }
        if (front) {
            ShowWithin(*front, drawerParent_ ? kFacingDefault : kFacingDefault);
            return;
        }
    }
    if (dock_) {
        dock_->show();
    } else {
        if (!shownOnce_) {
            shownOnce_ = true;
            if (!positioned_) PlaceInitially();
            KeepBarsOnScreen();
            ApplyGeometryToHost();
        }
        // A floating window (a palette, the completion list) shows without taking the
        // keyboard from the window the user is typing in.
        const bool floating = Frame.Stored() == kFrameFloating || Frame.Stored() == kFrameGlobalFloating;
        host_->setAttribute(Qt::WA_ShowWithoutActivating, floating);
        auto* host = static_cast<WindowHost*>(host_);
        QWidget* active = QApplication::activeWindow();
        if (floating && active && active != host_ && !host_->isVisible()) {
            host->giveBack_ = active;
            QTimer::singleShot(200, host_, [host] { host->giveBack_ = nullptr; });
        }
        host_->show();
        host_->raise();
        if (!floating) host_->activateWindow();
        PrepareSurface();
    }
    MoveToFront(this);
}

void Window::PrepareSurface()
{
    // The first paint writes every pixel of the window's surface: its pages are asked for in
    // one call rather than faulted in one at a time by the paint (a start making many windows
    // spends more on those faults than on the painting). A surface that is not an image in
    // this process (or none yet) is left as it is.
    QBackingStore* store = host_->backingStore();
    if (!store || !host_->isVisible()) return;
    if (store->size() != host_->size()) store->resize(host_->size());
    if (auto* image = dynamic_cast<QImage*>(store->paintDevice()))
        if (!image->isNull()) fsys::PrepareForWriting(image->bits(), static_cast<size_t>(image->sizeInBytes()));
}

void Window::PlaceInitially()
{
    QRect area;
    int32_t p = Placement.Stored();
    Ref<Window> parent = FrontWindow();
    if ((p == 1 || p == 3) && parent && parent.get() != this) {
        area = QRect(parent->left_, parent->top_, parent->width_, parent->height_);
    } else if (Ref<ScreenInfo> s = Screen(0)) {
        area = QRect(s->AvailableLeft(), s->AvailableTop(), s->AvailableWidth(), s->AvailableHeight());
    }
    if (area.isEmpty()) return;
    left_ = area.x() + std::max(0, (area.width() - width_) / 2);
    top_ = area.y() + std::max(0, (area.height() - height_) / 3);
}

void Window::Show()
{
    if (!open_) return;
    host_->setWindowModality(Qt::NonModal);
    ShowInternal();
}

// Qt takes a new modality only while the window is hidden: a window shown when it was made
// (its Visible setting) and then shown modally is hidden for the change and shown again.
void Window::TakeModality(Qt::WindowModality modality)
{
    if (host_->windowModality() == modality) return;
    if (host_->isVisible()) host_->hide();
    host_->setWindowModality(modality);
}

// Returns when the window closes (or hides).
void Window::RunModalLoop()
{
    QEventLoop loop;
    modalLoop_ = &loop;
    // The loop lives on this frame: however the wait ends, an exception included, the
    // window must not keep pointing at it.
    struct Forget {
        QEventLoop*& loop;
        ~Forget() { loop = nullptr; }
    } forget{modalLoop_};
    if (g_modalHook) g_modalHook(*this);
    if (open_ && host_->isVisible()) loop.exec();
}

void Window::ShowModal()
{
    // On a cooperative thread the thread waits while the window runs on the main context.
    RunOnMainContext([this] {
        if (!open_) return;
        TakeModality(Qt::ApplicationModal);
        ShowInternal();
        RunModalLoop();
    });
}

void Window::ShowModalReturning(Window* parent)
{
    if (!open_) return;
    if (parent && parent != this && host_->parentWidget() != parent->host_)
        host_->setParent(parent->host_, host_->windowFlags() | Qt::Dialog);
    TakeModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    ShowInternal();
}

void Window::ShowModalWithin(Window& parent)
{
    RunOnMainContext([this, &parent] { ShowModalWithinOnMain(parent); });
}

void Window::ShowModalWithinOnMain(Window& parent)
{
    if (!open_) return;
    if (host_->parentWidget() != parent.host_) {
        Qt::WindowFlags f = host_->windowFlags();
        host_->setParent(parent.host_, f | Qt::Dialog);
    }
    TakeModality(Qt::WindowModal);
    ShowInternal();
    RunModalLoop();
}

void Window::ShowWithin(Window& parent, int32_t facing)
{
    if (!open_) return;
    if (Frame.Stored() != kFrameDrawer) {
        if (host_->parentWidget() != parent.host_) host_->setParent(parent.host_, host_->windowFlags() | Qt::Tool);
        ShowInternal();
        return;
    }
    Qt::DockWidgetArea area = facing == kFacingBottom ? Qt::BottomDockWidgetArea
                              : facing == kFacingLeft ? Qt::LeftDockWidgetArea
                              : facing == kFacingTop  ? Qt::TopDockWidgetArea
                                                      : Qt::RightDockWidgetArea;
    const bool horizontal = area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
    if (dock_ && drawerParent_ != &parent) Undock();
    const bool arriving = !dock_ || dock_->isHidden();
    {
        // The parent's layout gives the drawer part of the content at once; that is no resize
        // of the user's, and MakeRoomFor gives the content its size back.
        QScopedValueRollback<bool> quiet(parent.inResize_, true);
        if (!dock_) {
            dock_ = new QDockWidget(parent.host_);
            dock_->setWindowTitle(gui::PlainWindowTitle(Title.Stored()));
            dock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
            dock_->setTitleBarWidget(new QWidget(dock_));
            QWidget* c = host_->takeCentralWidget();
            dock_->setWidget(c);
            parent.host_->addDockWidget(area, dock_);
            drawerParent_ = &parent;
            parent.host_->resizeDocks({dock_}, {horizontal ? width_ : height_},
                                      horizontal ? Qt::Horizontal : Qt::Vertical);
        }
        Visible.Store(true);
        dock_->show();
        content_->show();
    }
    // The drawer adds room beside the window instead of taking it from the content.
    if (arriving)
        parent.MakeRoomFor(*this, horizontal, area == Qt::LeftDockWidgetArea || area == Qt::TopDockWidgetArea);
    MoveToFront(this);
}

void Window::Hide()
{
    Visible.Store(false);
    if (dock_) {
        {
            QScopedValueRollback<bool> quiet(drawerParent_->inResize_, true);
            dock_->hide();
        }
        drawerParent_->GiveRoomBack(*this);
    } else {
        host_->hide();
    }
    if (modalLoop_) modalLoop_->quit();
}

bool Window::ShowsMenuBar() const
{
    const int32_t f = Frame.Stored();
    return open_ && !closing_ && !dock_ && Visible.Stored() && (f == kFrameDocument || f == kFrameMetal) &&
           MenuBarVisible.Stored();
}

bool Window::Close()
{
    if (!open_ || closing_) return !open_;
    if (AppExists() && App().ClosingQuits(*this)) {
        App().Quit();
        return !open_;
    }
    if (Event_CancelClose(false)) return false;
    closing_ = true;
    // Drawers go with their window.
    std::vector<Window*> drawers;
    for (Window* w : g_windows)
        if (w->drawerParent_ == this && w->open_) drawers.push_back(w);
    for (Window* d : drawers) d->Close();
    try {
        Event_Close();
        for (auto& c : controls_) {
            c->Close();
            c->Closing();
        }
    } catch (...) {
        Closed();
        throw;
    }
    Closed();
    return true;
}

void Window::Closed()
{
    open_ = false;
    closing_ = false;
    Visible.Store(false);
    RemoveFromList(this);
    Undock();
    host_->hide();
    if (host_->parentWidget()) host_->setParent(nullptr, host_->windowFlags());
    if (modalLoop_) modalLoop_->quit();
    if (self_) {
        // Released once the current event is over: the caller may be running inside us.
        QueueRelease(std::move(self_));
    }
}

void Window::BringToFront()
{
    if (!open_) return;
    if (!dock_) {
        host_->raise();
        host_->activateWindow();
    }
    MoveToFront(this);
}

void Window::Minimize() { host_->showMinimized(); }
void Window::Maximize() { host_->showMaximized(); }
void Window::Restore() { host_->showNormal(); }

void Window::Refresh(bool) { content_->update(); }
void Window::RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool)
{
    content_->update(QRect(x, y, width, height));
}
void Window::UpdateNow() { content_->repaint(); }

void Window::RaiseActivate(bool active)
{
    if (active == active_) return;
    active_ = active;
    if (active) {
        MoveToFront(this);
        Event_Activate();
    } else {
        Event_Deactivate();
    }
}

void Window::RaiseMoved()
{
    if (!dock_ && host_->isVisible()) {
        QPoint tl = content_->mapToGlobal(QPoint(0, 0));
        left_ = tl.x();
        top_ = tl.y();
    }
    Event_Moved();
}

// ---- controls ----

void Window::AddControl(const Ref<RectControl>& control, RectControl* container)
{
    if (!control) throw NilObjectException();
    controls_.push_back(control);
    control->AttachTo(this, container);
    if (constructed_) {
        control->Open();
        control->Opened();
    }
}

void Window::RemoveControl(const Ref<RectControl>& control)
{
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    Ref<RectControl> keep = *it;
    // Its contents go with it.
    std::vector<RectControl*> kids = keep->Children();
    for (RectControl* k : kids)
        if (auto kr = k->weak_from_this().lock()) RemoveControl(Ref<RectControl>(kr));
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
    if (!c || c->Window() != this) return nullptr;
    if (auto s = c->weak_from_this().lock()) return Ref<RectControl>(s);
    return nullptr;
}

Ref<RectControl> Window::Focus() const
{
    QWidget* f = dock_ ? dock_->focusWidget() : host_->focusWidget();
    RectControl* c = f ? RectControl::FromWidget(f) : nullptr;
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
    for (auto& h : menuHandlers_)
        if (gui::SameName(h.first, itemName)) {
            h.second = std::move(handler);
            return;
        }
    menuHandlers_.emplace_back(itemName, std::move(handler));
}

void Window::AddMenuHandler(const std::string& itemName, std::function<bool()> handler)
{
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
            MenuHandler copy = h.second;
            return copy ? copy(index) : false;
        }
    return false;
}

// ---- drops and drags ----

void Window::AcceptFileDrop(const std::string& fileType)
{
    fileTypes_.push_back(fileType);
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
    d->SetSource(nullptr, this);
    return d;
}

// ---- entry points ----

bool Window::DoMouseDown(int32_t x, int32_t y)
{
    gui::BusyScope busy;
    mouseCaptured_ = Event_MouseDown(x, y);
    return mouseCaptured_;
}

void Window::DoMouseDrag(int32_t x, int32_t y)
{
    if (mouseCaptured_) Event_MouseDrag(x, y);
}

void Window::DoMouseUp(int32_t x, int32_t y)
{
    if (!mouseCaptured_) return;
    mouseCaptured_ = false;
    gui::BusyScope busy;
    Event_MouseUp(x, y);
}

bool Window::DoKeyDown(const std::string& key)
{
    gui::BusyScope busy;
    if (Event_KeyDown(key)) return true;
    if (key.size() == 1 && (key[0] == Keys::Return || key[0] == Keys::Enter || key[0] == Keys::Escape)) {
        std::vector<Ref<RectControl>> all = controls_;
        for (auto& c : all)
            if (c->AnswerDefaultKey(key[0])) return true;
    }
    return false;
}

intptr_t Window::Handle() const { return reinterpret_cast<intptr_t>(host_); }

Window* Window::FromHandle(intptr_t handle)
{
    for (Window* w : g_windows)
        if (reinterpret_cast<intptr_t>(w->host_) == handle) return w;
    return nullptr;
}

Window* Window::FromWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* c = dynamic_cast<const ContentWidget*>(w)) return c->win_;
        if (auto* h = dynamic_cast<const WindowHost*>(w)) return h->win_;
    }
    return nullptr;
}

// ---- the window list ----

int32_t WindowCount() { return static_cast<int32_t>(g_windows.size()); }

Ref<Window> WindowAt(int32_t i)
{
    if (i < 0 || i >= WindowCount()) return nullptr;
    if (auto s = g_windows[static_cast<size_t>(i)]->weak_from_this().lock()) return Ref<Window>(s);
    return nullptr;
}

Ref<Window> FrontWindow()
{
    for (Window* w : g_windows) {
        if (!w->IsOpen() || !TakesCommands(*w) || !w->Visible.Stored()) continue;
        if (auto s = w->weak_from_this().lock()) return Ref<Window>(s);
    }
    return nullptr;
}

WindowKeeper::~WindowKeeper()
{
    if (window_ && !window_->IsOpen()) QueueRelease(std::move(window_));
}

void ReleaseClosedWindows()
{
    g_releaseQueued = false;
    // A window's release may close others (its drawers, a sheet), which queue up again.
    while (!ClosedWindows().empty()) {
        std::vector<std::shared_ptr<Window>> batch;
        batch.swap(ClosedWindows());
    }
}

void SetModalHookForTesting(std::function<void(Window&)> hook) { g_modalHook = std::move(hook); }

}   // namespace fw
