// Draws the application bundle's PNG artwork into the folder given as the only argument,
// and writes its short sounds. Every picture is made of plain shapes on a transparent
// background, so the program's look does not depend on fonts or on any file outside this
// program. Pictures are PNG data whatever their file name says (".tiff", ".pct", ".jpg"):
// the names are the ones the program asks for, and the picture reader goes by content.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

namespace {

struct Art {
    const char* name;
    int width;
    int height;
    std::function<void(QPainter&, int, int)> draw;
};

const QColor kInk(58, 64, 74);
const QColor kBlue(46, 117, 214);
const QColor kPaper(250, 250, 250);

QPen Pen(const QColor& c, double w)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({a, b, c}));
}

void Document(QPainter& p, QRectF r)
{
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 2, 2);
    p.setPen(Pen(QColor(150, 156, 166), 1.2));
    for (double y = r.top() + 5; y < r.bottom() - 3; y += 4) p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
}

void Reload(QPainter& p, int w, int h)
{
    QRectF ring(6, 6, w - 12, h - 12);
    p.setPen(Pen(kBlue, 4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 60 * 16, 290 * 16);
    // the arrow head at the arc's open end
    double cx = w / 2.0, cy = h / 2.0, r = ring.width() / 2.0;
    double a = 60.0 * M_PI / 180.0;
    QPointF tip(cx + r * std::cos(a), cy - r * std::sin(a));
    Triangle(p, tip + QPointF(-7, -5), tip + QPointF(4, -9), tip + QPointF(3, 4), kBlue);
}

void Cut(QPainter& p, int w, int h)
{
    p.setPen(Pen(kInk, 2.5));
    p.drawLine(QPointF(9, 4), QPointF(w - 10, h - 12));
    p.drawLine(QPointF(w - 9, 4), QPointF(10, h - 12));
    p.setPen(Pen(QColor(200, 40, 40), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, h - 8), 5, 5);
    p.drawEllipse(QPointF(w - 9, h - 8), 5, 5);
}

void Copy(QPainter& p, int w, int h)
{
    Document(p, QRectF(4, 3, w - 14, h - 10));
    Document(p, QRectF(10, 9, w - 14, h - 12));
}

void Paste(QPainter& p, int w, int h)
{
    p.setPen(Pen(QColor(120, 80, 40), 1.5));
    p.setBrush(QColor(196, 150, 96));
    p.drawRoundedRect(QRectF(4, 4, w - 8, h - 6), 3, 3);
    Document(p, QRectF(8, 9, w - 16, h - 14));
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(QColor(170, 176, 186));
    p.drawRoundedRect(QRectF(w / 2.0 - 6, 2, 12, 6), 2, 2);
}

void Info(QPainter& p, int w, int h)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(2, 2, w - 4, h - 4));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(w / 2.0, h * 0.3), 2.6, 2.6);
    p.drawRoundedRect(QRectF(w / 2.0 - 2.5, h * 0.42, 5, h * 0.36), 2, 2);
}

// A document with the information badge at its lower right: the file manager's own
// information window of an item.
void ItemInfo(QPainter& p, int w, int h)
{
    Document(p, QRectF(4, 2, w * 0.62, h * 0.78));
    p.translate(w * 0.4, h * 0.4);
    Info(p, static_cast<int>(w * 0.58), static_cast<int>(h * 0.58));
    p.resetTransform();
}

void Gear(QPainter& p, int w, int h, const QColor& body)
{
    const double cx = w / 2.0, cy = h / 2.0, outer = w * 0.46, inner = w * 0.34;
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        double a0 = (i * M_PI) / teeth, a1 = ((i + 1) * M_PI) / teeth;
        double r = (i % 2 == 0) ? outer : inner;
        QPointF p0(cx + r * std::cos(a0), cy + r * std::sin(a0));
        QPointF p1(cx + r * std::cos(a1), cy + r * std::sin(a1));
        if (i == 0) path.moveTo(p0);
        else path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    path.addEllipse(QPointF(cx, cy), w * 0.13, h * 0.13);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Pen(body.darker(140), 1));
    p.setBrush(body);
    p.drawPath(path);
}

void Preferences(QPainter& p, int w, int h) { Gear(p, w, h, QColor(140, 146, 156)); }

void Views(QPainter& p, int w, int h)
{
    const double gap = 3, s = (w - 3 * gap) / 2.0;
    const QColor tiles[4] = {kBlue, QColor(70, 160, 90), QColor(224, 160, 40), QColor(200, 70, 70)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(tiles[i]);
        p.drawRoundedRect(QRectF(gap + (i % 2) * (s + gap), gap + (i / 2) * (s + gap) + (h - w) / 2.0, s, s), 3, 3);
    }
}

void Options(QPainter& p, int w, int h)
{
    const double ys[3] = {h * 0.25, h * 0.5, h * 0.75};
    const double knobs[3] = {w * 0.65, w * 0.35, w * 0.55};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Pen(QColor(150, 156, 166), 3));
        p.drawLine(QPointF(4, ys[i]), QPointF(w - 4, ys[i]));
        p.setPen(Pen(kInk, 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(knobs[i], ys[i]), 4, 4);
    }
}

void Look(QPainter& p, int w, int h)
{
    QPainterPath palette;
    palette.addEllipse(QRectF(2, 4, w - 4, h - 8));
    QPainterPath thumb;
    thumb.addEllipse(QPointF(w * 0.62, h * 0.66), 3.5, 3.5);
    p.setPen(Pen(QColor(150, 110, 60), 1.5));
    p.setBrush(QColor(232, 200, 150));
    p.drawPath(palette.subtracted(thumb));
    const QColor dots[4] = {QColor(210, 50, 50), kBlue, QColor(60, 160, 80), QColor(240, 190, 40)};
    const QPointF at[4] = {{w * 0.3, h * 0.38}, {w * 0.5, h * 0.28}, {w * 0.72, h * 0.4}, {w * 0.32, h * 0.62}};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(at[i], 3.2, 3.2);
    }
}

void DirArrow(QPainter& p, int w, int h)
{
    Triangle(p, QPointF(3, 1.5), QPointF(w - 2, h / 2.0), QPointF(3, h - 1.5), QColor(110, 110, 110));
}

void DirArrowOpened(QPainter& p, int w, int h)
{
    Triangle(p, QPointF(1.5, 3), QPointF(w - 1.5, 3), QPointF(w / 2.0, h - 2), QColor(110, 110, 110));
}

void TabClose(QPainter& p, int w, int h)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 140, 140));
    p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
    p.setPen(Pen(Qt::white, 1.8));
    const double m = w * 0.32;
    p.drawLine(QPointF(m, m), QPointF(w - m, h - m));
    p.drawLine(QPointF(w - m, m), QPointF(m, h - m));
}

void TabBack(QPainter& p, int w, int h)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(200, 200, 204));
    g.setColorAt(1, QColor(176, 176, 182));
    p.fillRect(QRect(0, 0, w, h), g);
    p.fillRect(QRect(0, h - 1, w, 1), QColor(130, 130, 136));
}

// A tab is a rounded shape open at the bottom; left and right pieces hold its corners,
// the middle piece is tiled between them.
void TabPiece(QPainter& p, int w, int h, bool active, int part)
{
    const QColor top = active ? QColor(250, 250, 250) : QColor(214, 214, 218);
    const QColor bottom = active ? QColor(236, 236, 238) : QColor(196, 196, 200);
    const QColor edge(130, 130, 136);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    QPainterPath shape;
    if (part == 1) {
        shape.addRect(QRectF(0, 2, w, h - 2));
        p.fillPath(shape, g);
        p.setPen(QPen(edge, 1));
        p.drawLine(QPointF(0, 2.5), QPointF(w, 2.5));
    } else {
        const bool left = part == 0;
        QRectF body(left ? 2 : -8, 2, w + 6, h + 6);
        shape.addRoundedRect(body, 6, 6);
        QPainterPath clip;
        clip.addRect(QRectF(0, 0, w, h));
        shape = shape.intersected(clip);
        p.fillPath(shape, g);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.setClipRect(QRectF(0, 0, w, h));
        p.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setClipping(false);
    }
    if (!active) p.fillRect(QRectF(0, h - 1, w, 1), edge);
}

QPainterPath EjectShape(int w, int h)
{
    QPainterPath path;
    path.addPolygon(QPolygonF({QPointF(w / 2.0, 2), QPointF(w - 2, h * 0.58), QPointF(2, h * 0.58)}));
    path.closeSubpath();
    path.addRect(QRectF(2, h * 0.7, w - 4, h * 0.18));
    return path;
}

void Eject(QPainter& p, int w, int h)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 96));
    p.drawPath(EjectShape(w, h));
}

// The eject badge's mask: black where the badge shows, white elsewhere.
void EjectMask(QPainter& p, int w, int h)
{
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(EjectShape(w, h));
}

// ---- toolbar button icons (drawn 32 x 32, each with a mask made from its outline) ----

void ArrowGlyph(QPainter& p, int w, int h, double angleDeg, const QColor& c)
{
    p.save();
    p.translate(w / 2.0, h / 2.0);
    p.rotate(angleDeg);
    QPainterPath path;
    // points right: a shaft and a head
    path.moveTo(-11, -4);
    path.lineTo(2, -4);
    path.lineTo(2, -10);
    path.lineTo(12, 0);
    path.lineTo(2, 10);
    path.lineTo(2, 4);
    path.lineTo(-11, 4);
    path.closeSubpath();
    QLinearGradient g(0, -10, 0, 10);
    g.setColorAt(0, c.lighter(130));
    g.setColorAt(1, c.darker(120));
    p.setPen(Pen(c.darker(160), 1.2));
    p.setBrush(g);
    p.drawPath(path);
    p.restore();
}

void GoBack(QPainter& p, int w, int h) { ArrowGlyph(p, w, h, 180, QColor(70, 140, 220)); }
void GoForward(QPainter& p, int w, int h) { ArrowGlyph(p, w, h, 0, QColor(70, 140, 220)); }
void GoUp(QPainter& p, int w, int h) { ArrowGlyph(p, w, h, -90, QColor(70, 170, 110)); }
void SnapBack(QPainter& p, int w, int h)
{
    // a curved arrow returning to its start
    p.setPen(Pen(QColor(200, 110, 40), 4));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(7, 7, w - 14, h - 12), 20 * 16, 230 * 16);
    Triangle(p, QPointF(w - 3, 11), QPointF(w - 14, 12), QPointF(w - 6, 22), QColor(200, 110, 40));
}

void Home(QPainter& p, int w, int h)
{
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(QColor(236, 224, 196));
    p.drawRect(QRectF(7, 15, w - 14, h - 19));
    Triangle(p, QPointF(3, 16), QPointF(w / 2.0, 3), QPointF(w - 3, 16), QColor(190, 60, 50));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(w / 2.0 - 3, h - 11, 6, 7));
}

void Delete(QPainter& p, int w, int h)
{
    p.setPen(Pen(kInk, 1.5));
    p.setBrush(QColor(196, 200, 208));
    QPainterPath can;
    can.moveTo(8, 9);
    can.lineTo(w - 8, 9);
    can.lineTo(w - 10, h - 3);
    can.lineTo(10, h - 3);
    can.closeSubpath();
    p.drawPath(can);
    p.drawRoundedRect(QRectF(5, 5, w - 10, 4), 1.5, 1.5);
    p.drawLine(QPointF(w / 2.0 - 3, 5), QPointF(w / 2.0 - 3, 3));
    p.drawLine(QPointF(w / 2.0 - 3, 3), QPointF(w / 2.0 + 3, 3));
    p.drawLine(QPointF(w / 2.0 + 3, 3), QPointF(w / 2.0 + 3, 5));
    for (double x : {12.0, w / 2.0, w - 12.0}) p.drawLine(QPointF(x, 13), QPointF(x, h - 7));
}

// The application's picture: a window with its two panes, a folder tree on the left and
// a grid of items on the right, in front of a blue rounded square.
void ApplicationPicture(QPainter& p, int w, int h)
{
    QLinearGradient back(0, 0, 0, h);
    back.setColorAt(0, QColor(92, 160, 236));
    back.setColorAt(1, QColor(36, 96, 186));
    p.setPen(Pen(QColor(28, 70, 140), 1.5));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 12, 12);
    const QRectF win(10, 14, w - 20, h - 26);
    p.setPen(Pen(QColor(40, 52, 70), 1.2));
    p.setBrush(kPaper);
    p.drawRoundedRect(win, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 218, 230));
    p.drawRect(QRectF(win.left() + 0.6, win.top() + 0.6, win.width() - 1.2, 6));
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i == 0 ? QColor(220, 80, 70) : i == 1 ? QColor(230, 180, 60) : QColor(90, 180, 90));
        p.drawEllipse(QPointF(win.left() + 4 + i * 5, win.top() + 3.6), 1.6, 1.6);
    }
    const double split = win.left() + win.width() * 0.36;
    p.setPen(Pen(QColor(170, 178, 190), 1));
    p.drawLine(QPointF(split, win.top() + 7), QPointF(split, win.bottom() - 1));
    for (int row = 0; row < 4; ++row) {
        const double y = win.top() + 11 + row * 6.5;
        p.drawLine(QPointF(win.left() + 3 + (row % 2) * 3, y), QPointF(split - 3, y));
    }
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const QRectF folder(split + 4 + c * 12, win.top() + 10 + r * 12, 9, 7);
            p.setPen(Pen(QColor(60, 100, 160), 0.8));
            p.setBrush(QColor(120, 170, 230));
            p.drawRoundedRect(folder, 1, 1);
            p.drawRoundedRect(QRectF(folder.left(), folder.top() - 1.5, 4, 2), 0.6, 0.6);
        }
}

// The puzzle's tile face: an ivory tile with a rounded frame; the number is drawn on it.
void TileFace(QPainter& p, int w, int h)
{
    QLinearGradient face(0, 0, w, h);
    face.setColorAt(0, QColor(255, 253, 244));
    face.setColorAt(1, QColor(226, 220, 200));
    p.setPen(Pen(QColor(150, 140, 118), 1.5));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 7, 7);
    p.setPen(Pen(QColor(255, 255, 255, 180), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 5, 5);
}

// The tile face's shape: black where the tile is, white around its corners.
void TileMask(QPainter& p, int w, int h)
{
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 7.5, 7.5);
}

void Search(QPainter& p, int w, int h)
{
    p.setPen(Pen(kInk, 3));
    p.setBrush(QColor(220, 236, 250));
    p.drawEllipse(QRectF(4, 4, w * 0.55, h * 0.55));
    p.setPen(Pen(kInk, 5));
    p.drawLine(QPointF(w * 0.55, h * 0.55), QPointF(w - 4, h - 4));
}

// Both the separator's picture and its mask: white shows nothing, the line shows.
void SeparatorLine(QPainter& p, int w, int h)
{
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.fillRect(QRect(w / 2 - 1, 3, 1, h - 6), QColor(80, 80, 86));
    p.fillRect(QRect(w / 2, 3, 1, h - 6), QColor(200, 200, 204));
}

// The toolbar buttons' background, tiled in both directions: fine horizontal pinstripes.
void ButtonPattern(QPainter& p, int w, int h)
{
    for (int y = 0; y < h; ++y) p.fillRect(QRect(0, y, w, 1), y % 2 == 0 ? QColor(236, 236, 238) : QColor(228, 228, 231));
}

// The tab bar's overflow arrow (a double chevron) and its mask.
QPainterPath Chevrons(int w, int h)
{
    QPainterPath path;
    for (double x0 : {0.0, w / 2.0}) {
        path.moveTo(x0, 0);
        path.lineTo(x0 + w / 2.0, h / 2.0);
        path.lineTo(x0, h);
        path.lineTo(x0 + 2, h);
        path.lineTo(x0 + 2 + w / 2.0, h / 2.0);
        path.lineTo(x0 + 2, 0);
        path.closeSubpath();
    }
    return path;
}

void OverflowArrow(QPainter& p, int w, int h)
{
    p.fillRect(QRect(0, 0, w, h), QColor(70, 70, 76));
}

void OverflowArrowMask(QPainter& p, int w, int h)
{
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(Chevrons(w - 2, h));
}

// ---- the search field, the clear button, the add/remove and field buttons ----
// Their sizes are the ones the shared controls lay out: the left end 24 x 22 (the
// magnifier with the scope arrow), the right end 12 x 22, the middle 4 x 22 (tiled), the
// clear button 14 x 14, the button halves 23 and 22 x 20.

const QColor kFieldFrame(142, 142, 142);

// A rounded end of the search box: part of a 22-pixel circle, joined to the middle.
QPainterPath SearchEndShape(bool left, int w, int h)
{
    QPainterPath path;
    // The circle and the rectangle overlap: filled even-odd, the overlap would be a hole that
    // cuts the magnifier in two.
    path.setFillRule(Qt::WindingFill);
    const double ox = left ? 0 : w - 22;
    path.addEllipse(QRectF(ox + 0.5, 0.5, h - 1, h - 1));
    path.addRect(left ? QRectF(11, 0.5, w - 11, h - 1) : QRectF(0, 0.5, w - 11, h - 1));
    return path.simplified();
}

void SearchEnd(QPainter& p, int w, int h, bool left)
{
    p.setPen(QPen(kFieldFrame, 1));
    p.setBrush(Qt::white);
    p.drawPath(SearchEndShape(left, w, h));
    // the joins to the middle piece stay open
    p.setPen(Qt::NoPen);
    p.drawRect(left ? QRectF(w - 2, 1, 2, h - 2) : QRectF(0, 1, 2, h - 2));
    if (!left) return;
    p.setPen(Pen(QColor(90, 90, 90), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 5, 8, 8));
    p.drawLine(QPointF(12, 12), QPointF(15, 15));
    Triangle(p, QPointF(17, 10), QPointF(22, 10), QPointF(19.5, 13), QColor(90, 90, 90));
}

void SearchEndMask(QPainter& p, int w, int h, bool left)
{
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(SearchEndShape(left, w, h));
}

void MiddleSearch(QPainter& p, int w, int h)
{
    p.fillRect(QRect(0, 1, w, h - 2), Qt::white);
    p.fillRect(QRect(0, 0, w, 1), kFieldFrame);
    p.fillRect(QRect(0, h - 1, w, 1), kFieldFrame);
}

// The clear button: a grey disc with a white cross; its mask is the disc.
void ClearButton(QPainter& p, int w, int h, int grey)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(grey, grey, grey));
    p.drawEllipse(QRectF(0, 0, w, h));
    p.setPen(Pen(Qt::white, 1.8));
    p.drawLine(QPointF(4.5, 4.5), QPointF(w - 4.5, h - 4.5));
    p.drawLine(QPointF(w - 4.5, 4.5), QPointF(4.5, h - 4.5));
}

void ClearButtonMask(QPainter& p, int w, int h)
{
    p.fillRect(QRect(0, 0, w, h), Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(0, 0, w, h));
}

// One half of a segmented button: 0 normal, 1 disabled, 2 pressed, with its glyph drawn
// by `glyph` in the ink of that look.
void ButtonHalf(QPainter& p, int w, int h, int look, const std::function<void(QPainter&, int, int, const QColor&)>& glyph)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, look == 2 ? QColor(170, 170, 174) : QColor(252, 252, 252));
    g.setColorAt(1, look == 2 ? QColor(150, 150, 156) : QColor(226, 226, 230));
    p.fillRect(QRect(0, 0, w, h), g);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    glyph(p, w, h, look == 1 ? QColor(190, 190, 190) : QColor(50, 50, 50));
}

void PlusGlyph(QPainter& p, int w, int h, const QColor& ink)
{
    p.setPen(Pen(ink, 2));
    p.drawLine(QPointF(w / 2.0 - 4, h / 2.0), QPointF(w / 2.0 + 4, h / 2.0));
    p.drawLine(QPointF(w / 2.0, h / 2.0 - 4), QPointF(w / 2.0, h / 2.0 + 4));
}

void MinusGlyph(QPainter& p, int w, int h, const QColor& ink)
{
    p.setPen(Pen(ink, 2));
    p.drawLine(QPointF(w / 2.0 - 4, h / 2.0), QPointF(w / 2.0 + 4, h / 2.0));
}

// The filter's edit button: a small text field with a pencil.
void FieldGlyph(QPainter& p, int w, int h, const QColor& ink)
{
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 6.5, w - 9, h - 13));
    p.setPen(Pen(ink, 2));
    p.drawLine(QPointF(w / 2.0 - 1, h - 5), QPointF(w - 5, 4));
}

// ---- the puzzle's tile picture (a die on each tile) and its mask ----

// ---- sounds: short tones as 16-bit mono PCM WAV ----

struct Tone {
    double hz;
    double seconds;
};

bool WriteWav(const QString& path, const std::vector<Tone>& tones)
{
    const int rate = 22050;
    std::vector<int16_t> samples;
    for (const Tone& t : tones) {
        const int n = int(t.seconds * rate);
        for (int i = 0; i < n; ++i) {
            const double fade = std::min(1.0, std::min(i, n - i) / (0.005 * rate));   // no clicks
            samples.push_back(int16_t(9000 * fade * std::sin(2 * M_PI * t.hz * i / rate)));
        }
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QDataStream s(&f);
    s.setByteOrder(QDataStream::LittleEndian);
    const quint32 data = quint32(samples.size() * 2);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + data);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << data;
    for (int16_t v : samples) s << v;
    return s.status() == QDataStream::Ok && f.flush();
}

// The mask of a drawing: black where it covers, white elsewhere.
std::function<void(QPainter&, int, int)> MaskOf(std::function<void(QPainter&, int, int)> draw)
{
    return [draw](QPainter& p, int w, int h) {
        QImage shape(w, h, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter sp(&shape);
            sp.setRenderHint(QPainter::Antialiasing, true);
            draw(sp, w, h);
        }
        QImage mask(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int grey = 255 - qAlpha(shape.pixel(x, y));
                mask.setPixel(x, y, qRgb(grey, grey, grey));
            }
        p.drawImage(0, 0, mask);
    };
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: DrawArtwork <output folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    const std::vector<Art> art = {
        {"DirArrow.png", 12, 12, DirArrow},
        {"DirArrowOpened.png", 12, 12, DirArrowOpened},
        {"TabClose.png", 14, 14, TabClose},
        {"Reload.png", 32, 32, Reload},
        {"Cut.png", 32, 32, Cut},
        {"Copy.png", 32, 32, Copy},
        {"Paste.png", 32, 32, Paste},
        {"Info.png", 32, 32, Info},
        {"Preferences.png", 32, 32, Preferences},
        {"trovex_views.png", 32, 32, Views},
        {"Options.png", 32, 32, Options},
        {"Look.png", 32, 32, Look},
        {"Tabback.png", 8, 24, TabBack},
        {"TabActiveLeft.png", 10, 24, [](QPainter& p, int w, int h) { TabPiece(p, w, h, true, 0); }},
        {"TabActiveMid.png", 8, 24, [](QPainter& p, int w, int h) { TabPiece(p, w, h, true, 1); }},
        {"TabActiveRight.png", 10, 24, [](QPainter& p, int w, int h) { TabPiece(p, w, h, true, 2); }},
        {"TabInactiveLeft.png", 10, 24, [](QPainter& p, int w, int h) { TabPiece(p, w, h, false, 0); }},
        {"TabInactiveMid.png", 8, 24, [](QPainter& p, int w, int h) { TabPiece(p, w, h, false, 1); }},
        {"TabInactiveRight.png", 10, 24, [](QPainter& p, int w, int h) { TabPiece(p, w, h, false, 2); }},
        // the eject badge of volume rows and its mask, by their picture numbers
        {"252.png", 16, 16, Eject},
        {"253.png", 16, 16, EjectMask},
        // toolbar button icons and masks, by their picture numbers
        {"130.png", 32, 32, GoBack},       {"131.png", 32, 32, MaskOf(GoBack)},
        // the application's picture and its mask, which the About window shows
        {"132.png", 64, 64, ApplicationPicture}, {"133.png", 64, 64, MaskOf(ApplicationPicture)},
        {"134.png", 32, 32, Copy},         {"135.png", 32, 32, MaskOf(Copy)},
        {"136.png", 32, 32, Home},         {"137.png", 32, 32, MaskOf(Home)},
        {"138.png", 32, 32, GoForward},    {"139.png", 32, 32, MaskOf(GoForward)},
        {"140.png", 32, 32, Info},         {"141.png", 32, 32, MaskOf(Info)},
        {"142.png", 32, 32, Delete},       {"143.png", 32, 32, MaskOf(Delete)},
        {"144.png", 32, 32, Preferences},  {"145.png", 32, 32, MaskOf(Preferences)},
        {"146.png", 32, 32, Reload},       {"147.png", 32, 32, MaskOf(Reload)},
        {"148.png", 32, 32, Search},       {"149.png", 32, 32, MaskOf(Search)},
        {"150.png", 32, 32, GoUp},         {"151.png", 32, 32, MaskOf(GoUp)},
        {"152.png", 8, 32, SeparatorLine},
        {"153.png", 32, 32, Cut},          {"154.png", 32, 32, MaskOf(Cut)},
        {"1132.png", 32, 32, Paste},       {"1133.png", 32, 32, MaskOf(Paste)},
        {"176.png", 32, 32, SnapBack},     {"177.png", 32, 32, MaskOf(SnapBack)},
        // the information window's "Get Finder Info" item and its mask
        {"161.png", 32, 32, ItemInfo},     {"162.png", 32, 32, MaskOf(ItemInfo)},
        // the toolbar buttons' background pattern
        {"5000.png", 8, 8, ButtonPattern},
        // the tab bar's overflow arrow: a dark picture shaped by its mask
        {"arrow.png", 11, 9, OverflowArrow},
        {"arrowmask.png", 11, 9, OverflowArrowMask},
        // the tab bar's arrow once more under the names its project accessors load
        {"arrow.pct", 11, 9, OverflowArrow},
        {"arrowmask.pct", 11, 9, OverflowArrowMask},
        // the search field's pieces, the clear button (pictures 254 and 255 too)
        {"LeftSearchCap.tiff", 24, 22, [](QPainter& p, int w, int h) { SearchEnd(p, w, h, true); }},
        {"LeftSearchCapMask.tiff", 24, 22, [](QPainter& p, int w, int h) { SearchEndMask(p, w, h, true); }},
        {"MiddleSearch.tiff", 4, 22, MiddleSearch},
        {"RightSearchCap.tiff", 12, 22, [](QPainter& p, int w, int h) { SearchEnd(p, w, h, false); }},
        {"RightSearchCapMask.tiff", 12, 22, [](QPainter& p, int w, int h) { SearchEndMask(p, w, h, false); }},
        {"254.png", 14, 14, [](QPainter& p, int w, int h) { ClearButton(p, w, h, 160); }},
        {"255.png", 14, 14, ClearButtonMask},
        {"clearPressed.tiff", 14, 14, [](QPainter& p, int w, int h) { ClearButton(p, w, h, 100); }},
        // the add, remove and edit-field buttons: normal, disabled, pressed
        {"PicAdd.pct", 23, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 0, PlusGlyph); }},
        {"PicAddDisabled.pct", 23, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 1, PlusGlyph); }},
        {"PicAddPressed.pct", 23, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 2, PlusGlyph); }},
        {"PicRemove.pct", 22, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 0, MinusGlyph); }},
        {"PicRemoveDisabled.pct", 22, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 1, MinusGlyph); }},
        {"PicRemovePressed.pct", 22, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 2, MinusGlyph); }},
        {"PicField.pct", 22, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 0, FieldGlyph); }},
        {"PicFieldDisabled.pct", 22, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 1, FieldGlyph); }},
        {"PicFieldPressed.pct", 22, 20, [](QPainter& p, int w, int h) { ButtonHalf(p, w, h, 2, FieldGlyph); }},
        // the puzzle's tile face and its mask
        {"diceimage.jpg", 50, 50, TileFace},
        {"dice mask.jpg", 50, 50, TileMask},
    };
    int failures = 0;
    for (const Art& a : art) {
        QImage img(a.width, a.height, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);
            a.draw(p, a.width, a.height);
        }
        const QString path = out + QLatin1Char('/') + QLatin1String(a.name);
        if (!img.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    // The puzzle's sounds: a rising run when the board is scrambled, a chord when it is
    // solved, a tick when tiles slide.
    const std::vector<std::pair<const char*, std::vector<Tone>>> sounds = {
        {"sndScramble", {{523, 0.06}, {659, 0.06}, {784, 0.06}, {1047, 0.08}}},
        {"sndSolved", {{784, 0.12}, {988, 0.12}, {1175, 0.25}}},
        {"moved.wav", {{1400, 0.03}}},
    };
    for (const auto& s : sounds) {
        const QString path = out + QLatin1Char('/') + QLatin1String(s.first);
        if (!WriteWav(path, s.second)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
