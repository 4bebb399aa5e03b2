#pragma once

// Qt widgets whose style drawing is kept and drawn again from what was kept. A widget is drawn
// again whenever anything around it is, a window's bars mostly look alike, and the style's
// drawing is costly: its tall fills are split across Qt's thread pool, which the window's
// thread then waits for.

#include <functional>

#include <QPixmap>

class QPainter;
class QString;
class QToolBar;
class QWidget;

namespace fw::gui {

// The look `draw` paints over a transparent `widget`-sized pixmap, drawn once for each `key`
// (which names everything the drawing depends on but the widget's size, pixel ratio and style).
QPixmap KeptLook(const QWidget& widget, const QString& key, const std::function<void(QPainter&)>& draw);

// A window's tool bar whose background is such a kept look.
QToolBar* NewToolBar(QWidget* parent);

// Puts over the application's style one that suits windows made many at a time: the icon of a
// bar's overflow button is made once and handed to every bar after (each window's menu bar and
// tool bar asked the style for it, and the style read it from its image files each time), and a
// main window places its bars, content and drawers at once instead of through an animation of
// no length made for each placing (none of them can be dragged). Called before any widget is made.
void InstallWindowsStyle();

}   // namespace fw::gui
