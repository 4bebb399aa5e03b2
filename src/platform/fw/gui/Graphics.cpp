/*
 * Draws shapes, text, pictures and icons, using a few public state fields, onto either an image or
 * a painter that someone else has begun. A drawing call typically checks its arguments, opens a
 * Session that sets the painter's origin and clip, draws in local coordinates and passes the
 * affected rectangle to Touched, which raises a counter and calls Changed. Text measuring goes
 * through Metrics, which rebuilds the font when the text fields differ from the last ones used.
 * Wrapped lines and line widths are kept in per-thread caches. The free functions at the end
 * answer palette colours and installed font families.
 */
#include "platform/fw/gui/Graphics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QStyle>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QTextLayout>
#include <QTextOption>

#include "platform/fw/values/Exceptions.h"
#include "platform/fw/gui/GuiInternal.h"
#include "platform/fw/gui/Picture.h"

namespace fw {

namespace {

constexpr double kDefaultTextSize = 12.0;
constexpr double kSmallSystemTextSize = 10.0;

// The length is passed along, so a zero byte inside the text does not end it early.
QString ToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The paragraphs of a text: CR, LF and CR LF all end a line.
QStringList Paragraphs(const QString& text)
{
    QString t = text;
    // CR LF has to go first: if single CRs were replaced before it, "a\r\nb" would gain an empty
    // paragraph between a and b.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // An empty text splits into one empty paragraph, so it still counts as one line in
    // StringHeight.
    return t.split(QLatin1Char('\n'));
}

// The lines of a paragraph wrapped at `wrapWidth` in `font`, empty until a layout found them: the
// views draw the same names in every window and at every drawing, and a layout costs far more
// than finding its lines again.
QStringList& KnownLines(const QFont& font, int wrapWidth, const QString& para)
{
    // One cache per thread, so no lock is needed. Emptying it at 4096 entries happens before the
    // lookup, so the reference returned now stays good until a later call; LayoutLines copies the
    // lines before it asks again.
    thread_local std::unordered_map<QString, QStringList> known;
    if (known.size() >= 4096) known.clear();
    // The separators keep the parts of the key apart: without them width 12 with "3 files" and
    // width 1 with "23 files" would share an entry.
    return known[font.key() + QLatin1Char('\x1f') + QString::number(wrapWidth) + QLatin1Char('\x1f') + para];
}

// The lines that a text takes on screen: wrapped at word boundaries (or inside a word
// that is too long) when wrapWidth > 0.
QStringList LayoutLines(const QString& text, const QFont& font, int wrapWidth)
{
    QStringList lines;
    for (const QString& para : Paragraphs(text)) {
        // An empty paragraph stays as one blank line. Keeping it out of the cache also lets an
        // empty cached list mean "not laid out yet".
        if (wrapWidth <= 0 || para.isEmpty()) {
            lines << para;
            continue;
        }
        QStringList& wrapped = KnownLines(font, wrapWidth, para);
        if (wrapped.isEmpty()) {
            QTextLayout layout(para, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width must be set before textLength is read, because it decides how many
                // characters the line takes.
                line.setLineWidth(wrapWidth);
                // The piece still includes the spaces at the break; they are cut off so that they
                // do not widen the measured line.
                QString piece = para.mid(line.textStart(), line.textLength());
                while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
                wrapped << piece;
            }
            layout.endLayout();
        }
        lines << wrapped;
    }
    return lines;
}

}   // namespace

namespace {
// Sets the painter up for an outline drawn inside (x, y, w, h) with the larger pen dimension,
// and answers the rectangle the pen's centre line follows.
QRectF OutlineInside(QPainter& p, const QColor& color, bool antialias, int32_t penWidth, int32_t penHeight, int32_t x,
                     int32_t y, int32_t w, int32_t h)
{
    const int pw = std::max(1, std::max(penWidth, penHeight));
    p.setRenderHint(QPainter::Antialiasing, antialias);
    QPen pen(color);
    pen.setWidthF(pw);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Half the pen lies on each side of the centre line. With x = 0, w = 10 and a pen of 2, the
    // centre line runs from 1 to 9 and the stroke covers 0 to 10. A pen wider than the shape gives
    // size 0, not a negative one.
    return QRectF(x + pw / 2.0, y + pw / 2.0, std::max(0, w - pw), std::max(0, h - pw));
}
}   // namespace

// One drawing call's painter: opened on the target image (or the owner's painter
// saved), moved to this Graphics' origin and clipped to its area.
class Graphics::Session {
public:
    // When there is nothing to draw on, p_ stays null; callers test for that through operator bool
    // before they use the painter.
    explicit Session(const Graphics& g) : g_(g)
    {
        if (g.painter_) {
            p_ = g.painter_;
            p_->save();
            // The painter is moved before it is clipped, since setClipRect works in the painter's
            // current coordinates and this clip is local.
            p_->translate(g.origin_);
            QRect clip(QPoint(0, 0), g.size_);
            if (!g.clip_.isNull()) clip &= g.clip_;
            // Intersecting keeps the clip that the painter's owner has already set, such as the
            // exposed part of a widget.
            p_->setClipRect(clip, Qt::IntersectClip);
        } else {
            if (!g.image_ || g.image_->isNull()) return;
            const QRect target = g.Target();
            if (target.isEmpty()) return;
            // begin fails when the image already has an active painter; the drawing call is then
            // skipped.
            if (!own_.begin(g.image_)) return;
            p_ = &own_;
            // The order is the reverse of the branch above: Target() is in image coordinates, so
            // the clip is set before the origin moves.
            p_->setClipRect(target);
            p_->translate(g.origin_);
        }
        // Rectangles and straight lines need hard edges; the calls that draw curves turn
        // antialiasing on for themselves.
        p_->setRenderHint(QPainter::Antialiasing, false);
        p_->setRenderHint(QPainter::TextAntialiasing, !g.monochrome_);
    }
    ~Session()
    {
        if (!p_) return;
        // An owned painter must be ended to release the image for the next call. A borrowed one
        // stays active and only gets back the state saved in the constructor.
        if (p_ == &own_) own_.end();
        else p_->restore();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QPainter* operator->() { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    QPainter& painter() { return *p_; }

private:
    const Graphics& g_;
    QPainter own_;
    QPainter* p_ = nullptr;
};

// A null target gives an empty area, and a Session on it draws nothing.
Graphics::Graphics(QImage* target, std::shared_ptr<void> keepAlive)
    : Graphics(target, target ? target->rect() : QRect(), std::move(keepAlive))
{}

Graphics::Graphics(QImage* target, const QRect& area, std::shared_ptr<void> keepAlive)
{
    SetTarget(target, area, std::move(keepAlive));
}

// The origin stays at the painter's own (0, 0); Clip moves it for a child after construction.
Graphics::Graphics(QPainter* painter, int32_t width, int32_t height)
    : painter_(painter), size_(width, height), area_(0, 0, width, height)
{}

Graphics::~Graphics() = default;

// Local (0, 0) lands on the area's top-left corner. The area may reach past the image, since
// Target() cuts it on use. The drawing state and clip_ are kept; clip_ is in local coordinates and
// so moves with the origin. The former keepAlive_ is let go only after image_ points elsewhere.
void Graphics::SetTarget(QImage* target, const QRect& area, std::shared_ptr<void> keepAlive)
{
    image_ = target;
    painter_ = nullptr;
    origin_ = area.topLeft();
    size_ = area.size();
    area_ = area;
    keepAlive_ = std::move(keepAlive);
}

int32_t Graphics::Width() const { return size_.width(); }

int32_t Graphics::Height() const { return size_.height(); }

// Worked out afresh on each call, so a new image size or clip counts at once. clip_ is local and
// has to be moved: with the origin at (100, 50), a clip at (10, 10) starts at (110, 60) in the
// target.
QRect Graphics::Target() const
{
    QRect r = area_;
    if (image_) r &= image_->rect();
    if (!clip_.isNull()) r &= clip_.translated(origin_);
    return r;
}

// Reports in target coordinates, so a rectangle means the same to Changed whether it came from
// this Graphics or from a child made by Clip. An image target cuts it to the drawable region
// first, and a rectangle left empty changes neither the counter nor the listener.
void Graphics::Touched(const QRect& local) const
{
    QRect r = local.normalized().translated(origin_);
    if (!painter_) r &= Target();
    if (r.isEmpty()) return;
    if (generation_) ++*generation_;
    if (Changed) Changed(r);
}

QColor Graphics::PenColor() const
{
    if (!monochrome_) return ForeColor.ToQColor();
    // The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 76 and draws
    // black; yellow gives 225 and draws white.
    const int luminance = (ForeColor.Red * 299 + ForeColor.Green * 587 + ForeColor.Blue * 114) / 1000;
    return luminance < 128 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

QFont Graphics::MakeFont(const std::string& name, double sizePixels, bool bold, bool italic, bool underline)
{
    // Starting from the application font supplies the family for the system names and whatever
    // else is not set below.
    QFont font = QGuiApplication::font();
    const QString family = ToQ(name);
    auto is = [&family](const char* name) { return family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    const bool small = is("smallSystem");
    // "Geneva" is the framework's name for its plain text face, not a family to look for.
    const bool system = family.isEmpty() || is("System") || small || is("Geneva");
    if (!system) font.setFamily(family);
    // A positive size wins over the name: "smallSystem" at 14 is 14 pixels, and only at 0 or below
    // does it become 10.
    const double size = sizePixels > 0 ? sizePixels : (small ? kSmallSystemTextSize : kDefaultTextSize);
    // Qt takes whole pixel sizes above zero: 12.5 becomes 13, and 0.3 rounds to 0 and is raised to
    // 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QFont Graphics::Font() const
{
    // Called for its side effect: it brings font_ up to date with the text fields.
    Metrics();
    return font_;
}

// The text fields are public and have no setters, so a change is noticed by comparing them with
// the last key on each call. The font, both metrics and measureKey_ are replaced together and so
// describe the same font. The reference answered shows the new font after a rebuild, so fetch it
// again rather than keep it.
const QFontMetrics& Graphics::Metrics() const
{
    const FontKey key{TextFont, TextSize, Bold, Italic, Underline};
    if (!metrics_ || !(key == fontKey_)) {
        font_ = MakeFont(TextFont, TextSize, Bold, Italic, Underline);
        metrics_.emplace(font_);
        metricsF_.emplace(font_);
        fontKey_ = key;
        measureKey_ = font_.key();
    }
    return *metrics_;
}

namespace {
// The two widths are filled in separately, each when first asked for.
struct Widths {
    int width = -1;   // -1: not measured yet
    double widthF = -1;
};
Widths& KnownWidths(const QString& font, const QString& line)
{
    // By font, then by line: a line found asks for no new text.
    thread_local std::unordered_map<QString, std::unordered_map<QString, Widths>> known;
    // Counts the lines over all fonts together, not per font.
    thread_local size_t count = 0;
    auto& inFont = known[font];
    if (auto it = inFont.find(line); it != inFont.end()) return it->second;
    if (count >= 8192) {
        // Only the inner maps are emptied. inFont refers to an entry of the outer map, and
        // clearing that one would leave it dangling before the return below uses it.
        for (auto& entry : known) entry.second.clear();
        count = 0;
    }
    ++count;
    return inFont[line];
}
}   // namespace

int Graphics::LineWidth(const QString& line) const
{
    // Metrics() must come before the lookup, because it may refresh measureKey_.
    const QFontMetrics& fm = Metrics();
    Widths& w = KnownWidths(measureKey_, line);
    if (w.width < 0) w.width = fm.horizontalAdvance(line);
    return w.width;
}

double Graphics::LineWidthF(const QString& line) const
{
    Metrics();
    Widths& w = KnownWidths(measureKey_, line);
    if (w.widthF < 0) w.widthF = metricsF_->horizontalAdvance(line);
    return w.widthF;
}

// ---- Shapes ------------------------------------------------------------------------

void Graphics::FillRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // An empty shape leaves before a painter is opened, and reports nothing.
    if (w <= 0 || h <= 0) return;
    Session s(*this);
    if (!s) return;
    s->fillRect(QRect(x, y, w, h), PenColor());
    // The Session closes on return, so Changed runs while the painter is still active on the
    // image.
    Touched(QRect(x, y, w, h));
}

void Graphics::DrawRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return;
    // A pen thicker than the rectangle is cut to its size, so PenWidth 8 on a 5 pixel wide frame
    // fills it. A pen of zero or less draws nothing.
    const int pw = std::clamp(PenWidth, 0, w);
    const int ph = std::clamp(PenHeight, 0, h);
    if (pw == 0 || ph == 0) return;
    Session s(*this);
    if (!s) return;
    const QColor c = PenColor();
    s->fillRect(QRect(x, y, w, ph), c);
    s->fillRect(QRect(x, y + h - ph, w, ph), c);
    s->fillRect(QRect(x, y, pw, h), c);
    s->fillRect(QRect(x + w - pw, y, pw, h), c);
    Touched(QRect(x, y, w, h));
}

void Graphics::ClearRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return;
    Session s(*this);
    if (!s) return;
    // Source mode replaces the pixels, alpha included, instead of blending the clear colour over
    // them.
    s->setCompositionMode(QPainter::CompositionMode_Source);
    s->fillRect(QRect(x, y, w, h), ClearColor.ToQColor());
    Touched(QRect(x, y, w, h));
}

void Graphics::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int pw = std::max(0, PenWidth);
    const int ph = std::max(0, PenHeight);
    if (pw == 0 || ph == 0) return;
    Session s(*this);
    if (!s) return;
    const QColor c = PenColor();
    if (x1 == x2 || y1 == y2) {
        // Straight lines are exact rectangles: the pen hangs below and right of the path.
        const QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                              QPoint(std::max(x1, x2) + pw - 1, std::max(y1, y2) + ph - 1));
        // A QRect made from two points includes both, hence the - 1: from (2, 5) to (6, 5) a 1 x 1
        // pen covers x 2 to 6, five pixels.
        s->fillRect(r, c);
        Touched(r);
        return;
    }
    QPen pen(c);
    const int width = std::max(pw, ph);
    pen.setWidth(width);
    pen.setCapStyle(Qt::SquareCap);
    s->setPen(pen);
    // Qt centres a pen on its path. Moving the path by half the extra width makes slanted lines
    // hang below and right like the straight ones: a width of 3 shifts by 1.
    const double shift = (width - 1) / 2.0;
    s->drawLine(QPointF(x1 + shift, y1 + shift), QPointF(x2 + shift, y2 + shift));
    // Wider than the stroke itself, to take in the square caps and the shift to the lower right.
    Touched(QRect(QPoint(std::min(x1, x2) - width, std::min(y1, y2) - width),
                  QPoint(std::max(x1, x2) + 2 * width, std::max(y1, y2) + 2 * width)));
}

void Graphics::FillOval(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return;
    Session s(*this);
    if (!s) return;
    s->setRenderHint(QPainter::Antialiasing, !monochrome_);
    // Without a pen the fill stays within the rectangle.
    s->setPen(Qt::NoPen);
    s->setBrush(PenColor());
    s->drawEllipse(QRectF(x, y, w, h));
    Touched(QRect(x, y, w, h));
}

void Graphics::DrawOval(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0) return;
    Session s(*this);
    if (!s) return;
    // OutlineInside also sets the pen, brush and antialiasing, and runs before drawEllipse because
    // it is its argument.
    s->drawEllipse(OutlineInside(s.painter(), PenColor(), !monochrome_, PenWidth, PenHeight, x, y, w, h));
    Touched(QRect(x, y, w, h));
}

void Graphics::FillRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ovalWidth, int32_t ovalHeight)
{
    if (w <= 0 || h <= 0) return;
    Session s(*this);
    if (!s) return;
    s->setRenderHint(QPainter::Antialiasing, !monochrome_);
    s->setPen(Qt::NoPen);
    s->setBrush(PenColor());
    // The arguments are full corner diameters and Qt takes radii, so an ovalWidth of 16 gives a
    // radius of 8. Negative values give square corners.
    s->drawRoundedRect(QRectF(x, y, w, h), std::max(0, ovalWidth) / 2.0, std::max(0, ovalHeight) / 2.0);
    Touched(QRect(x, y, w, h));
}

void Graphics::DrawRoundRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t ovalWidth, int32_t ovalHeight)
{
    if (w <= 0 || h <= 0) return;
    Session s(*this);
    if (!s) return;
    s->drawRoundedRect(OutlineInside(s.painter(), PenColor(), !monochrome_, PenWidth, PenHeight, x, y, w, h),
                       std::max(0, ovalWidth) / 2.0, std::max(0, ovalHeight) / 2.0);
    Touched(QRect(x, y, w, h));
}

void Graphics::Polygon(const Array<int32_t>& points, bool fill)
{
    QPolygon poly;
    // Pairs start at element 1. An upper bound of 6 gives three points; with 5 the last coordinate
    // has no partner and two points remain.
    for (int64_t i = 1; i + 1 <= points.Ubound(); i += 2) poly << QPoint(points[i], points[i + 1]);
    if (poly.size() < 2) return;
    Session s(*this);
    if (!s) return;
    if (fill) {
        s->setPen(Qt::NoPen);
        s->setBrush(PenColor());
        s->drawPolygon(poly);
    } else {
        // A thick pen is centred on the outline; round joins keep sharp corners from spiking.
        QPen pen(PenColor());
        pen.setWidth(std::max(1, std::max(PenWidth, PenHeight)));
        pen.setJoinStyle(Qt::RoundJoin);
        s->setPen(pen);
        s->setBrush(Qt::NoBrush);
        s->drawPolygon(poly);
    }
    // Half of a centred pen falls outside the points; the full width plus one more pixel covers
    // that and the soft edge.
    const int margin = std::max(1, std::max(PenWidth, PenHeight)) + 1;
    Touched(poly.boundingRect().adjusted(-margin, -margin, margin, margin));
}

void Graphics::FillPolygon(const Array<int32_t>& points) { Polygon(points, true); }
void Graphics::DrawPolygon(const Array<int32_t>& points) { Polygon(points, false); }

// ---- Pixels ------------------------------------------------------------------------

Color Graphics::Pixel(int32_t x, int32_t y) const
{
    // A borrowed painter offers no pixels to read back.
    if (!image_ || painter_) return Color();
    const QPoint at = QPoint(x, y) + origin_;
    if (!Target().contains(at)) return Color();
    const QRgb p = image_->pixel(at);
    return Color(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p)));
}

void Graphics::SetPixel(int32_t x, int32_t y, const Color& c)
{
    if (painter_) {
        Session s(*this);
        // s needs no test here: with painter_ set, a Session has a painter to draw with.
        s->fillRect(QRect(x, y, 1, 1), c.ToQColor());
        return;
    }
    if (!image_) return;
    const QPoint at = QPoint(x, y) + origin_;
    if (!Target().contains(at)) return;
    // Writes straight into the image without opening a painter, so the test above has to apply the
    // clip and the image bounds itself. The pixel becomes opaque.
    image_->setPixel(at, qRgb(c.Red, c.Green, c.Blue));
    Touched(QRect(x, y, 1, 1));
}

// ---- Text --------------------------------------------------------------------------

int32_t Graphics::TextHeight() const { return Metrics().height(); }

int32_t Graphics::TextAscent() const { return Metrics().ascent(); }

int32_t Graphics::StringWidth(const std::string& text) const
{
    int width = 0;
    // The text is as wide as its widest paragraph; wrapping plays no part.
    for (const QString& line : Paragraphs(ToQ(text))) width = std::max(width, LineWidth(line));
    return width;
}

double Graphics::StringWidthF(const std::string& text) const
{
    double width = 0;
    for (const QString& line : Paragraphs(ToQ(text))) width = std::max(width, LineWidthF(line));
    return width;
}

int32_t Graphics::StringHeight(const std::string& text, int32_t wrapWidth) const
{
    const auto lines = LayoutLines(ToQ(text), Font(), wrapWidth);
    // Uses the same line breaking as DrawString without condense, so the height matches what gets
    // drawn.
    return static_cast<int32_t>(lines.size()) * Metrics().height();
}

void Graphics::DrawString(const std::string& text, int32_t x, int32_t y, int32_t wrapWidth, bool condense)
{
    QFont font = Font();
    // Set on the copy, so the cached font_ keeps its own style strategy.
    if (monochrome_) font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics& fm = Metrics();
    QStringList lines;
    // Condensing needs a width to fit into; without one the text is split into its lines as usual.
    if (condense && wrapWidth > 0) {
        QString one = ToQ(text);
        // A condensed text is a single line, so its line ends become spaces; CR LF leaves two.
        one.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << fm.elidedText(one, Qt::ElideRight, wrapWidth);
    } else {
        lines = LayoutLines(ToQ(text), font, wrapWidth);
    }
    Session s(*this);
    if (!s) return;
    s->setFont(font);
    s->setPen(PenColor());
    int widest = 0;
    // y is the baseline of the first line: with a height of 15 and y = 20 the lines sit at 20, 35
    // and 50.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // drawText with a point draws the characters as they are: never markup.
        s->drawText(QPointF(x, y + i * fm.height()), lines[i]);
        widest = std::max(widest, LineWidth(lines[i]));
    }
    // Glyphs, italic ones above all, can reach beyond their measured advance, so the reported
    // rectangle is widened on both sides.
    const int slack = fm.maxWidth() / 2 + 2;
    Touched(
        QRect(x - slack, y - fm.ascent() - 1, widest + 2 * slack, static_cast<int>(lines.size()) * fm.height() + 2));
}

// ---- Pictures ----------------------------------------------------------------------

void Graphics::DrawPicture(const Ref<Picture>& pic, int32_t x, int32_t y)
{
    if (!pic) throw NilObjectException("DrawPicture with a nil picture");
    // Leaves the sizes at -1, so the whole picture is drawn at its own size.
    DrawPicture(*pic, x, y);
}

void Graphics::DrawPicture(const Ref<Picture>& pic, int32_t x, int32_t y, int32_t destWidth, int32_t destHeight,
                           int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight)
{
    if (!pic) throw NilObjectException("DrawPicture with a nil picture");
    DrawPicture(*pic, x, y, destWidth, destHeight, srcX, srcY, srcWidth, srcHeight);
}

void Graphics::DrawPicture(const Picture& pic, int32_t x, int32_t y, int32_t destWidth, int32_t destHeight,
                           int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight)
{
    if (destWidth < 0) destWidth = pic.Width();
    if (destHeight < 0) destHeight = pic.Height();
    // The rest of the picture from srcX on: 70 pixels for a width of 100 and srcX = 30. Only
    // negative sizes are filled in like this; a size of zero draws nothing.
    if (srcWidth < 0) srcWidth = pic.Width() - srcX;
    if (srcHeight < 0) srcHeight = pic.Height() - srcY;
    if (destWidth <= 0 || destHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
    const QImage source = pic.Composited();
    Session s(*this);
    if (!s) return;
    const QRect dest(x, y, destWidth, destHeight);
    const QRect src(srcX, srcY, srcWidth, srcHeight);
    // A copy at the same size needs no smoothing, and on a monochrome target smoothing would bring
    // in greys.
    if (dest.size() != src.size()) s->setRenderHint(QPainter::SmoothPixmapTransform, !monochrome_);
    s->drawImage(dest, source, src);
    Touched(dest);
}

void Graphics::DrawStandardIcon(int which, int32_t x, int32_t y)
{
    QStyle* style = QApplication::style();
    if (!style) return;
    // An icon may answer a smaller pixmap than asked for; scaling makes it 32 x 32, the size
    // reported to Touched.
    const QImage icon =
        style->standardIcon(static_cast<QStyle::StandardPixmap>(which)).pixmap(32, 32).toImage().scaled(32, 32);
    if (icon.isNull()) return;
    Session s(*this);
    if (!s) return;
    s->drawImage(QPoint(x, y), icon);
    Touched(QRect(x, y, 32, 32));
}

void Graphics::DrawCautionIcon(int32_t x, int32_t y) { DrawStandardIcon(QStyle::SP_MessageBoxWarning, x, y); }
void Graphics::DrawNoteIcon(int32_t x, int32_t y) { DrawStandardIcon(QStyle::SP_MessageBoxInformation, x, y); }
void Graphics::DrawStopIcon(int32_t x, int32_t y) { DrawStandardIcon(QStyle::SP_MessageBoxCritical, x, y); }

// ---- Clipping ----------------------------------------------------------------------

Ref<Graphics> Graphics::Clip(int32_t x, int32_t y, int32_t w, int32_t h) const
{
    std::shared_ptr<Graphics> g;
    // Negative sizes become zero.
    const QRect local(x, y, std::max(0, w), std::max(0, h));
    if (painter_) {
        g = std::make_shared<Graphics>(painter_, local.width(), local.height());
    } else {
        g = std::make_shared<Graphics>(image_, local.translated(origin_), keepAlive_);
    }
    // The painter constructor leaves the origin at (0, 0), so it is set here for both kinds. For a
    // parent origin of (100, 50) and a rectangle at (10, 10) it is (110, 60).
    g->origin_ = origin_ + local.topLeft();
    // The child may draw only where this one may.
    g->area_ = (painter_ ? QRect(QPoint(0, 0), size_).translated(origin_) : area_) & local.translated(origin_);
    if (!clip_.isNull()) g->area_ &= clip_.translated(origin_);
    // With a borrowed painter a Session clips by size_ and clip_, not by area_, so the limits from
    // the parent go into clip_, moved into the child's coordinates.
    if (painter_) g->clip_ = g->area_.translated(-g->origin_);
    // The counter itself is shared through the pointer, so drawing through the child counts for
    // the parent's target too.
    g->generation_ = generation_;
    g->monochrome_ = monochrome_;
    g->Changed = Changed;
    // The state is copied by value: later changes on either side do not reach the other.
    g->ForeColor = ForeColor;
    g->TextFont = TextFont;
    g->TextSize = TextSize;
    g->Bold = Bold;
    g->Italic = Italic;
    g->Underline = Underline;
    g->PenWidth = PenWidth;
    g->PenHeight = PenHeight;
    g->ClearColor = ClearColor;
    return Ref<Graphics>(g);
}

void Graphics::SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Replaces any earlier clip rather than intersecting with it.
    clip_ = QRect(x, y, std::max(0, w), std::max(0, h));
    if (clip_.isNull()) clip_ = QRect(x, y, 0, 0);
}

// Target() and Session both take a null rectangle as "no clip".
void Graphics::ClearClipRect() { clip_ = QRect(); }

Color HighlightColor()
{
    // Asks for the Active group, so the colour does not depend on whether a window has the focus.
    return Color::FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
}

Color DarkBevelColor() { return Color::FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Dark)); }

namespace {
const QStringList& FontFamilies()
{
    // Read at the first call; families installed afterwards do not appear, and indexes stay
    // stable.
    static const QStringList families = QFontDatabase::families();
    return families;
}
}   // namespace

int32_t FontCount() { return static_cast<int32_t>(FontFamilies().size()); }

std::string Font(int32_t i)
{
    const QStringList& families = FontFamilies();
    // Indexes run from 0 to FontCount() - 1.
    if (i < 0 || i >= families.size()) return {};
    return gui::FromQ(families.at(i));
}

std::string FontInUse(const std::string& name)
{
    // A QFont only repeats the family asked for; QFontInfo answers the one that was matched. Size
    // 0 selects the default size.
    return gui::FromQ(QFontInfo(Graphics::MakeFont(name, 0, false, false, false)).family());
}

}   // namespace fw
