#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QFont>
#include <QFontMetrics>
#include <QRect>

#include "platform/fw/values/Array.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/values/Ref.h"

class QColor;
class QImage;
class QPainter;

namespace fw {

class Picture;

// The framework's Graphics: drawing with the framework's state over a QPainter.
//
// Coordinates are pixels with (0, 0) at the top-left of the drawing area; a framework
// point is a pixel, so TextSize is a pixel size. Rectangles are (x, y, width, height)
// and cover exactly width x height pixels; frames (DrawRect, DrawOval, ...) lie inside
// their rectangle. Text is always plain text; DrawString's y is the baseline.
//
// Targets:
//  - an image (a picture's pixels, a canvas's backing store): drawing goes into
//    `area` of the image and is clipped to it; a painter is opened per call, so the
//    owner may replace or resize its image between calls (SetTarget after a resize).
//    `Changed` is told the touched rectangle in image coordinates after each call;
//  - a painter someone else has begun (a widget's paint event): drawing uses it
//    directly, saving and restoring its state around each call.
class Graphics {
public:
    explicit Graphics(QImage* target, std::shared_ptr<void> keepAlive = {});
    Graphics(QImage* target, const QRect& area, std::shared_ptr<void> keepAlive = {});
    Graphics(QPainter* painter, int32_t width, int32_t height);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // A canvas moves its Graphics to a new backing image or area (after a resize).
    void SetTarget(QImage* target, const QRect& area, std::shared_ptr<void> keepAlive = {});

    // The framework's state, applied at each drawing call.
    Color ForeColor;   // black
    // "System" or "" = the application font; "smallSystem" the same family, smaller (10 at
    // size 0); "Geneva" the application family too; any other name is a family.
    std::string TextFont = "System";
    double TextSize = 0;   // pixels; 0 = the default size (12)
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int32_t PenWidth = 1;
    int32_t PenHeight = 1;
    Color ClearColor{255, 255, 255};   // what ClearRect fills with (the owner's background)

    // Told the rectangle (in target-image coordinates) that a call drew into.
    std::function<void(const QRect&)> Changed;

    int32_t Width() const;
    int32_t Height() const;

    // Shapes.
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ClearRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);   // both end points drawn
    void FillOval(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawOval(int32_t x, int32_t y, int32_t w, int32_t h);
    void FillRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ovalWidth, int32_t ovalHeight);
    void DrawRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ovalWidth, int32_t ovalHeight);
    // The framework's point arrays: element 0 unused, then x1, y1, x2, y2, ...
    // A trailing odd coordinate is ignored. DrawPolygon's pen is centred on the outline.
    void FillPolygon(const Array<int32_t>& points);
    void DrawPolygon(const Array<int32_t>& points);

    Color Pixel(int32_t x, int32_t y) const;   // outside the area: black
    void SetPixel(int32_t x, int32_t y, const Color& c);

    // Text. wrapWidth > 0 wraps at word boundaries (a word wider than the line is
    // broken), lines TextHeight() apart; condense (without wrapping) shortens a text
    // wider than wrapWidth with an ellipsis.
    void DrawString(const std::string& text, int32_t x, int32_t y, int32_t wrapWidth = 0, bool condense = false);
    int32_t StringWidth(const std::string& text) const;
    // The same width unrounded, for fitting text where pixel rounding would add up.
    double StringWidthF(const std::string& text) const;
    int32_t StringHeight(const std::string& text, int32_t wrapWidth) const;
    int32_t TextHeight() const;   // one line: ascent + descent
    int32_t TextAscent() const;

    // Pictures, mask and Transparent honoured. The long form draws the source
    // rectangle scaled into the destination; a negative width or height means the
    // picture's own (destination) or the rest of the picture (source).
    // A nil picture raises NilObjectException.
    void DrawPicture(const Ref<Picture>& pic, int32_t x, int32_t y);
    void DrawPicture(const Ref<Picture>& pic, int32_t x, int32_t y, int32_t destWidth, int32_t destHeight,
                     int32_t srcX = 0, int32_t srcY = 0, int32_t srcWidth = -1, int32_t srcHeight = -1);
    void DrawPicture(const Picture& pic, int32_t x, int32_t y, int32_t destWidth = -1, int32_t destHeight = -1,
                     int32_t srcX = 0, int32_t srcY = 0, int32_t srcWidth = -1, int32_t srcHeight = -1);

    // The system's alert icons, 32 x 32 pixels with their top-left corner at (x, y).
    void DrawCautionIcon(int32_t x, int32_t y);
    void DrawNoteIcon(int32_t x, int32_t y);
    void DrawStopIcon(int32_t x, int32_t y);

    // A Graphics for the rectangle (x, y, w, h) of this one: its own (0, 0) there,
    // clipped to it, starting with a copy of this one's state.
    Ref<Graphics> Clip(int32_t x, int32_t y, int32_t w, int32_t h) const;
    // Restricts drawing to a rectangle of this Graphics (in its coordinates) until
    // ClearClipRect; the origin does not move.
    void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ClearClipRect();

    // The font that the text state gives (controls use it to match the framework).
    QFont Font() const;
    static QFont MakeFont(const std::string& name, double sizePixels, bool bold, bool italic, bool underline);

    // Draw in black and white without anti-aliasing (a 1-bit picture's Graphics).
    void SetMonochrome(bool on) { monochrome_ = on; }

private:
    class Session;
    friend class Session;
    friend class Picture;
    QRect Target() const;   // the drawable region in target coordinates (area, clip, image)
    void Touched(const QRect& local) const;
    void Polygon(const Array<int32_t>& points, bool fill);
    void DrawStandardIcon(int which, int32_t x, int32_t y);
    QColor PenColor() const;
    const QFontMetrics& Metrics() const;   // of Font(), cached while the text state stays the same

    QImage* image_ = nullptr;
    QPainter* painter_ = nullptr;
    QPoint origin_;   // target coordinates of this Graphics' (0, 0)
    QSize size_;      // Width() x Height()
    QRect area_;      // where drawing may go, target coordinates
    QRect clip_;      // SetClipRect, local coordinates; null = none
    std::shared_ptr<void> keepAlive_;
    uint64_t* generation_ = nullptr;
    bool monochrome_ = false;

    // The width of one line of text in the font, measured once per thread: views draw the same
    // names, dates and kinds over and over, and each measure lays the text out again.
    int LineWidth(const QString& line) const;
    double LineWidthF(const QString& line) const;

    struct FontKey {
        std::string name;
        double size;
        bool bold, italic, underline;
        bool operator==(const FontKey&) const = default;
    };
    mutable FontKey fontKey_{"", -1, false, false, false};
    mutable QString measureKey_;   // the font's, for the widths measured once per thread
    mutable QFont font_;
    mutable std::optional<QFontMetrics> metrics_;
    mutable std::optional<QFontMetricsF> metricsF_;
};

// The system's colour for selected items (the framework's HighlightColor).
Color HighlightColor();
// The palette's dark shade, that of a bevel's shadowed edge (the framework's DarkBevelColor).
Color DarkBevelColor();

// The installed font families, in one order for the whole run (read once, sorted as the
// font database sorts them); Font answers "" out of range.
int32_t FontCount();
std::string Font(int32_t i);
// The installed family that text set in font `name` is drawn in: the application font's for
// the framework's "System" names, a substitute's for a family that is not installed.
std::string FontInUse(const std::string& name);

}   // namespace fw
