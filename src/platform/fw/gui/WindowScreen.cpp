// Where the window lies on the screen: its first place, its bars kept on the screen, the
// host laid out around the content, the drawers docked within a window and the room made
// for them, and the fit inside the screen's available area.

#include <algorithm>
#include <utility>

#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/WindowInternal.h"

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
}   // namespace

using detail::g_windows;
using detail::MoveToFront;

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

}   // namespace fw
