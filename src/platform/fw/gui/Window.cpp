// The window itself: its Qt window and content area, its building and properties, its showing
// (modal too), closing and activation, and the entry points of its background's events.

#include "platform/fw/gui/Window.h"

#include <optional>
#include <utility>

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWindow>

#include "platform/fw/gui/DragItem.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/WindowInternal.h"
#include "platform/fw/runtime/RuntimeInternal.h"

namespace fw {

namespace {

std::function<void(Window&)> g_modalHook;
int g_showingInactive = 0;   // ShowingInactive objects alive (the GUI thread's)
}   // namespace

using detail::g_windows;
using detail::MoveToFront;
using detail::QueueRelease;
using detail::RemoveFromList;

// The top-level Qt window of a framework window.
class WindowHost : public QMainWindow {
public:
    explicit WindowHost(Window* w) : win_(w) { setAttribute(Qt::WA_DeleteOnClose, false); }
    ~WindowHost() override { AwaitSurface(); }
    Window* win_;
    // A window system that activates every window it shows (some do, whatever the window
    // asks) hands the activation straight back to this window for a short while.
    QPointer<QWidget> giveBack_;

    // The pages of the surface just made, readied on another thread while this one goes on.
    // Qt paints into a surface, resizes or drops it only on an event to this widget or to its
    // window, of the kinds TouchesSurface names: the first such event waits for them.
    void ReadySurface(QImage& image)
    {
        AwaitSurface();
        QWindow* const window = windowHandle();
        if (!window) return;
        window->installEventFilter(this);
        surfaceReady_ = fsys::PrepareForWritingAhead(image.bits(), static_cast<size_t>(image.sizeInBytes()));
    }
    void AwaitSurface() { surfaceReady_.Finish(); }

protected:
    bool event(QEvent* e) override
    {
        if (TouchesSurface(e->type())) AwaitSurface();
        return QMainWindow::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (TouchesSurface(e->type())) AwaitSurface();
        return QMainWindow::eventFilter(watched, e);
    }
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
            ++detail::g_activationsTold;
            struct Told {
                ~Told() { --detail::g_activationsTold; }
            } told;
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

private:
    // Paints (an expose, an update, a repaint's update sent at once), a new size, a hide or
    // close, and the window's surface or parent going: the events after which Qt may use the
    // surface. The others a new window gets at once (its title, layout, activation) do not wait.
    static bool TouchesSurface(QEvent::Type type)
    {
        switch (type) {
        case QEvent::Expose:
        case QEvent::UpdateRequest:
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Close:
        case QEvent::PlatformSurface:
        case QEvent::ParentAboutToChange:
        case QEvent::WinIdChange:
            return true;
        default:
            return false;
        }
    }

    fsys::PagesReadied surfaceReady_;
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
            // A drawer gets its size halfway through its window's layout: events that a yield
            // of its handlers ran would lay the window out again at its old size meanwhile,
            // and the rest of this layout would then measure and apply a mix of the two.
            std::optional<detail::YieldHold> hold;
            if (win_->dock_) hold.emplace();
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
    QMainWindow* host = std::exchange(host_, nullptr);
    if (detail::g_activationsTold == 0) {
        delete host;
        return;
    }
    // Qt is telling windows of an activation from a list it made before it began, and this
    // window's Qt window may be on it: that stays, emptied, until the telling is done.
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    host->deleteLater();
}

void Window::InitProperties()
{
    auto geom = [this](Property<int32_t>& p, int32_t* field) {
        p.Bind([field] { return *field; },
               [this, field](const int32_t& value) {
                   const bool isSize = field == &width_ || field == &height_;
                   const int32_t v = isSize ? gui::ClampWindowSize(value) : gui::ClampPlace(value);
                   // A place given is kept even where the window already lies: a window saved at
                   // the screen's left edge and the top of its area is given the place a window
                   // not placed yet has, and would otherwise be placed anew when first shown.
                   if (field == &left_ || field == &top_) positioned_ = true;
                   if (*field == v) return;
                   int32_t oldW = width_, oldH = height_;
                   *field = v;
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
    QTimer::singleShot(0, host_, [this, destroying = destroying_] {
        if (*destroying) return;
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
        const bool inactive = floating || (g_showingInactive > 0 && Frame.Stored() == kFrameDocument &&
                                           host_->windowModality() == Qt::NonModal);
        host_->setAttribute(Qt::WA_ShowWithoutActivating, inactive);
        auto* host = static_cast<WindowHost*>(host_);
        QWidget* active = QApplication::activeWindow();
        if (floating && active && active != host_ && !host_->isVisible()) {
            host->giveBack_ = active;
            QTimer::singleShot(200, host_, [host] { host->giveBack_ = nullptr; });
        }
        host_->show();
        host_->raise();
        if (!inactive) host_->activateWindow();
        PrepareSurface();
    }
    MoveToFront(this);
}

void Window::PrepareSurface()
{
    // The first paint writes every pixel of the window's surface: its pages are readied on
    // another thread while this one builds the window's contents, rather than faulted in one
    // at a time by the paint (a start making many windows spends more on those faults than on
    // the painting). A surface that is not an image in this process (or none yet) is left as
    // it is.
    auto* host = static_cast<WindowHost*>(host_);
    host->AwaitSurface();
    QBackingStore* store = host_->backingStore();
    if (!store || !host_->isVisible()) return;
    if (store->size() != host_->size()) store->resize(host_->size());
    if (auto* image = dynamic_cast<QImage*>(store->paintDevice()))
        if (!image->isNull()) host->ReadySurface(*image);
}

void Window::Show()
{
    if (!open_) return;
    host_->setWindowModality(Qt::NonModal);
    ShowInternal();
}

Window::ShowingInactive::ShowingInactive() { ++g_showingInactive; }
Window::ShowingInactive::~ShowingInactive() { --g_showingInactive; }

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

void Window::JoinFrontModal()
{
    QWindow* modal = QGuiApplication::modalWindow();
    if (!open_ || dock_ || !modal) return;
    host_->winId();
    QWindow* own = host_->windowHandle();
    if (!own || own == modal || own->transientParent() == modal) return;
    // Qt weighs whether a window is blocked as it shows.
    const bool shown = host_->isVisible();
    if (shown) host_->hide();
    own->setTransientParent(modal);
    if (shown) host_->show();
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

void SetModalHookForTesting(std::function<void(Window&)> hook) { g_modalHook = std::move(hook); }

}   // namespace fw
