#include "platform/fw/controls/Canvas.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "platform/fw/fsys/Directory.h"
#include "platform/fw/gui/PixelMemory.h"

namespace fw {

struct Canvas::Backing {
    QImage image;
    QRect dirty;   // waiting for Paint
    bool erase = true;
    bool painting = false;
    bool whole = false;    // the running Paint covers the whole image
    bool unshown = true;   // drawn into, or asked to paint, since the widget last painted
    bool blank = false;    // made, its pixels not written yet
};

class Canvas::CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(Canvas* c) : canvas_(c) {}
    Canvas* canvas_;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!canvas_) return;
        canvas_->Raise([&] { canvas_->PaintPending(); });
        canvas_->SettleBlank();
        QPainter p(this);
        p.drawImage(e->rect(), canvas_->backing_->image, e->rect());
        canvas_->backing_->unshown = false;
    }
};

Canvas::Canvas()
{
    backing_ = std::make_shared<Backing>();
    canvas_ = new CanvasWidget(this);
    canvas_->setAttribute(Qt::WA_OpaquePaintEvent, false);
    SetWidget(canvas_);
    EraseBackground.Store(true);
    Backdrop.Bind(nullptr, [this](const Ref<Picture>& p) {
        Backdrop.Store(p);
        Refresh(true);
    });
    // The image is made when first drawn or read, at the size the control has by then.
}

Canvas::~Canvas()
{
    if (canvas_) canvas_->canvas_ = nullptr;
}

namespace {
uint64_t g_backingPixelsWritten = 0;
}   // namespace

void Canvas::EnsureBacking()
{
    QSize want(std::max(1, Width()), std::max(1, Height()));
    if (backing_->image.size() == want) return;
    const QImage old = backing_->image;
    // On huge pages kept for reuse, with the pages asked for in one call: fresh memory faulted
    // in page by page costs more than the drawing, and each new window makes several images.
    QImage img = PixelMemory::MakeImage(want, QImage::Format_ARGB32_Premultiplied);
    fsys::PrepareForWriting(img.bits(), static_cast<size_t>(img.sizeInBytes()));
    backing_->image = std::move(img);
    backing_->dirty = QRect(QPoint(0, 0), want);
    backing_->erase = true;
    // The whole image waits for Paint. A canvas that erases first gets its pixels from that
    // erase; one that paints over what it showed keeps the old pixels where they fit and
    // starts transparent elsewhere. Each pixel is written once either way.
    backing_->blank = true;
    if (!EraseBackground.Stored()) SettleBlank(&old);
    if (graphics_) graphics_->SetTarget(&backing_->image, QRect(QPoint(0, 0), want), backing_);
}

void Canvas::SettleBlank(const QImage* keep)
{
    if (!backing_->blank) return;
    backing_->blank = false;
    QImage& img = backing_->image;
    const QRect kept = keep && !keep->isNull() ? keep->rect() & img.rect() : QRect();
    const size_t line = static_cast<size_t>(img.width()) * 4;
    const size_t keptBytes = static_cast<size_t>(std::max(0, kept.width())) * 4;
    for (int y = 0; y < img.height(); ++y) {
        uchar* to = img.scanLine(y);
        const size_t copied = y < kept.height() ? keptBytes : 0;
        if (copied > 0) std::memcpy(to, keep->constScanLine(y), copied);
        // Transparent is all bits clear in a premultiplied image.
        std::memset(to + copied, 0, line - copied);
    }
    g_backingPixelsWritten += static_cast<uint64_t>(img.width()) * static_cast<uint64_t>(img.height());
}

uint64_t Canvas::BackingPixelsWrittenForTesting() { return g_backingPixelsWritten; }

Ref<Graphics> Canvas::Graphics()
{
    // Whatever Paint still owes goes in first, so the caller draws on top of it and a
    // later expose does not paint over the caller's drawing.
    if (!backing_->painting) PaintPending();
    if (!graphics_) {
        EnsureBacking();
        graphics_ = Ref<fw::Graphics>(
            std::make_shared<fw::Graphics>(&backing_->image, QRect(QPoint(0, 0), backing_->image.size()), backing_));
        // Drawing outside Paint shows at once.
        graphics_->Changed = [this](const QRect& r) {
            if (!backing_->painting) PutOnScreen(r);
        };
    }
    SettleBlank();
    return graphics_;
}

const QImage& Canvas::BackingImage() const
{
    // Made at the control's size when first asked for after a resize.
    auto* self = const_cast<Canvas*>(this);
    self->EnsureBacking();
    self->SettleBlank();
    return backing_->image;
}

void Canvas::DrawingOver(const QRect& area)
{
    if (backing_->painting) return;
    EnsureBacking();
    if (!area.contains(backing_->dirty)) return;
    backing_->dirty = QRect();
    backing_->erase = false;
}

bool Canvas::OnScreen() const { return canvas_ && canvas_->isVisible(); }

bool Canvas::PaintingWhole() const { return backing_->painting && backing_->whole; }

bool Canvas::ShowsItsDrawing() const { return !OnScreen() || !backing_->unshown; }

void Canvas::PutOnScreen(const QRect& r)
{
    if (!canvas_) return;
    backing_->unshown = true;
    if (r.isNull()) canvas_->update();
    else canvas_->update(r);
}

void Canvas::GeometryChanged()
{
    // The image is made again at the new size when it is next used, not at each step of a
    // control placed or sized one property at a time (a window's resize sets both sides).
    PutOnScreen(QRect());
}

void Canvas::RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground)
{
    // Off screen the image is not made for an area that only waits to be painted: a window
    // being built refreshes its views at sizes they will not keep.
    if (OnScreen()) EnsureBacking();
    const QSize size = OnScreen() ? backing_->image.size() : QSize(std::max(1, Width()), std::max(1, Height()));
    QRect r = QRect(x, y, width, height).intersected(QRect(QPoint(0, 0), size));
    if (r.isEmpty()) return;
    backing_->dirty = backing_->dirty.united(r);
    backing_->erase = backing_->erase || eraseBackground;
    PutOnScreen(r);
}

void Canvas::UpdateNow()
{
    PaintPending();
    if (canvas_) canvas_->repaint();
}

void Canvas::PaintPending()
{
    EnsureBacking();
    if (backing_->dirty.isEmpty()) return;
    QRect r = backing_->dirty;
    bool erase = backing_->erase;
    backing_->dirty = QRect();
    backing_->erase = false;
    RepaintRect(r, erase);
}

void Canvas::PaintNow()
{
    EnsureBacking();
    backing_->dirty = QRect();
    RepaintRect(QRect(QPoint(0, 0), backing_->image.size()), EraseBackground.Stored());
    PutOnScreen(QRect());
}

void Canvas::PaintNow(int32_t x, int32_t y, int32_t width, int32_t height)
{
    EnsureBacking();
    RepaintRect(QRect(x, y, width, height), EraseBackground.Stored());
    PutOnScreen(QRect(x, y, width, height));
}

void Canvas::RepaintRect(const QRect& r, bool erase)
{
    struct Flag {
        bool& f;
        explicit Flag(bool& x) : f(x) { f = true; }
        ~Flag() { f = false; }
    } flag(backing_->painting);
    const QRect whole(QPoint(0, 0), backing_->image.size());
    if (erase && EraseBackground.Stored() && r.contains(whole)) backing_->blank = false;
    SettleBlank();
    if (erase && EraseBackground.Stored()) {
        QPainter p(&backing_->image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(r, Qt::transparent);
    }
    if (Ref<Picture> back = Backdrop.Stored()) {
        QPainter p(&backing_->image);
        p.setClipRect(r);
        p.drawImage(0, 0, back->Composited());
    }
    auto g = std::make_shared<fw::Graphics>(&backing_->image, QRect(QPoint(0, 0), backing_->image.size()), backing_);
    backing_->whole = r.contains(whole);
    if (!backing_->whole) g->SetClipRect(r.x(), r.y(), r.width(), r.height());
    Paint(Ref<fw::Graphics>(g));
}

void Canvas::Scroll(int32_t dx, int32_t dy) { Scroll(dx, dy, 0, 0, Width(), Height()); }

void Canvas::Scroll(int32_t dx, int32_t dy, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!OnScreen()) {
        // Nothing shows the pixels yet: the area is painted afresh when it does.
        if (dx != 0 || dy != 0) RefreshRect(left, top, width, height, true);
        return;
    }
    EnsureBacking();
    SettleBlank();
    QRect area = QRect(left, top, width, height).intersected(QRect(QPoint(0, 0), backing_->image.size()));
    if (area.isEmpty() || (dx == 0 && dy == 0)) return;
    QImage part = backing_->image.copy(area);
    {
        QPainter p(&backing_->image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(area);
        p.fillRect(area, Qt::transparent);
        p.drawImage(area.topLeft() + QPoint(dx, dy), part);
    }
    // The band the move uncovered is painted afresh.
    QRect moved = area.translated(dx, dy).intersected(area);
    QRect exposed = area;
    if (moved.isEmpty()) {
        exposed = area;
    } else if (dy == 0) {
        exposed = dx > 0 ? QRect(area.left(), area.top(), dx, area.height())
                         : QRect(area.right() + 1 + dx, area.top(), -dx, area.height());
    } else if (dx == 0) {
        exposed = dy > 0 ? QRect(area.left(), area.top(), area.width(), dy)
                         : QRect(area.left(), area.bottom() + 1 + dy, area.width(), -dy);
    }
    RefreshRect(exposed.x(), exposed.y(), exposed.width(), exposed.height(), true);
    PutOnScreen(area);
}

}   // namespace fw
