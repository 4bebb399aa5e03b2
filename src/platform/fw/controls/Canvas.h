#pragma once

#include <cstdint>
#include <memory>

#include "platform/fw/values/Event.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/gui/RectControl.h"
#include "platform/fw/values/Ref.h"

class QImage;

namespace fw {

// A control that the program draws itself. It keeps a backing image the size of the
// control: Paint draws into it, and drawing through Graphics() outside Paint lands in it
// too and shows at once, as the framework allowed. Backdrop is drawn under everything.
class Canvas : public RectControl {
public:
    Canvas();
    ~Canvas() override;

    Property<Ref<Picture>> Backdrop;
    Property<bool> EraseBackground;   // clear the backing image before each Paint
    Property<bool> DoubleBuffer;      // kept for the framework's settings; drawing is always buffered

    // The canvas's drawing surface (the same object on every call; it follows resizes).
    Ref<fw::Graphics> Graphics();
    // The backing image as it stands (what the canvas shows).
    const QImage& BackingImage() const;
    // Whether the canvas is on screen: shown, in a shown window.
    bool OnScreen() const;
    // Whether the Paint running now covers the whole canvas.
    bool PaintingWhole() const;
    // Whether what the canvas holds is on screen: on screen, it has painted since it was
    // last drawn into or asked to paint. A canvas off screen answers True.
    bool ShowsItsDrawing() const;

    // Moves the pixels by (dx, dy) and repaints the uncovered band (the framework's Scroll);
    // with a rectangle only that part of the canvas scrolls.
    void Scroll(int32_t dx, int32_t dy);
    void Scroll(int32_t dx, int32_t dy, int32_t left, int32_t top, int32_t width, int32_t height);

    Event<void(Ref<fw::Graphics> g)> Paint;

    // Forgets what Paint still owes inside `area` (outside Paint): the caller is about to draw
    // all of it itself, and Paint would only be drawn over.
    void DrawingOver(const QRect& area);

    // Runs Paint for the whole canvas (or a rectangle) into the backing image now.
    void PaintNow();
    void PaintNow(int32_t x, int32_t y, int32_t width, int32_t height);

    void RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground = true) override;

    // The pixels written so far to make backing images (at a new size), all canvases together.
    static uint64_t BackingPixelsWrittenForTesting();
    void UpdateNow() override;

protected:
    void GeometryChanged() override;

private:
    class CanvasWidget;
    friend class CanvasWidget;
    struct Backing;
    void EnsureBacking();
    // Writes the pixels of a backing image just made, unless Paint's erase does: the old
    // image's where they fit, transparent elsewhere.
    void SettleBlank(const QImage* keep = nullptr);
    void RepaintRect(const QRect& r, bool erase);
    void PaintPending();
    // Asks the widget to put that area of the backing image on screen (a null one: all of it).
    void PutOnScreen(const QRect& r);
    std::shared_ptr<Backing> backing_;
    CanvasWidget* canvas_ = nullptr;
    Ref<fw::Graphics> graphics_;
};

}   // namespace fw
