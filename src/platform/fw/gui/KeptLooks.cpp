/*
 * Paints tool bar backgrounds from pixmaps kept in Qt's global cache, and installs an application
 * style that answers a few requests itself. A bar made by NewToolBar sums up its look in a key,
 * and KeptLook finds the pixmap for it or has the style draw one. The style proxy does not use
 * that cache: it keeps its icons in a member and passes other requests to the style it wraps.
 */
#include "platform/fw/gui/KeptLooks.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>

namespace fw::gui {

// QPixmapCache may drop an entry at any time, so `draw` can run again for the same key and must
// then give the same picture.
QPixmap KeptLook(const QWidget& widget, const QString& key, const std::function<void(QPainter&)>& draw)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QString full = QStringLiteral("fw.look %1 %2x%3 %4 ")
                             .arg(reinterpret_cast<quintptr>(widget.style()))
                             .arg(widget.width())
                             .arg(widget.height())
                             .arg(ratio) +
                         key;
    QPixmap look;
    if (QPixmapCache::find(full, &look)) return look;
    // The pixmap is sized in device pixels: an 800 by 30 bar at ratio 1.5 gets 1200 by 45. Setting
    // the ratio lets `draw` still work in widget units.
    look = QPixmap(widget.size() * ratio);
    look.setDevicePixelRatio(ratio);
    look.fill(Qt::transparent);
    {
        QPainter p(&look);
        draw(p);
    }
    QPixmapCache::insert(full, look);
    return look;
}

namespace {

class KeptLookToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // A bar that stands alone or shows its overflow draws a background of its own.
        if (isWindow() || isFloating() || isMovable() || isExpanded()) {
            QToolBar::paintEvent(e);
            return;
        }
        QStyleOptionToolBar opt;
        initStyleOption(&opt);
        // Whatever the style reads from the option has to be in this key, or a bar would show
        // another's look. The two line widths fold into one number: 1 and 2 give 1002.
        const QString key = QStringLiteral("toolbar %1 %2 %3 %4 %5 %6 %7")
                                .arg(static_cast<uint>(opt.state))
                                .arg(static_cast<int>(opt.toolBarArea))
                                .arg(static_cast<int>(opt.positionOfLine))
                                .arg(static_cast<int>(opt.positionWithinLine))
                                .arg(static_cast<int>(opt.features))
                                .arg(opt.lineWidth * 1000 + opt.midLineWidth)
                                .arg(opt.palette.cacheKey());
        const QPixmap look =
            KeptLook(*this, key, [&](QPainter& p) { style()->drawControl(QStyle::CE_ToolBar, &opt, &p, this); });
        QPainter(this).drawPixmap(0, 0, look);
    }

private:
    bool isExpanded() const
    {
        // The overflow shows once the bar has grown past the height its row gave it.
        return parentWidget() && height() > sizeHint().height() && orientation() == Qt::Horizontal;
    }
};

}   // namespace

QToolBar* NewToolBar(QWidget* parent) { return new KeptLookToolBar(parent); }

namespace {

class WindowsStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        // Only a widget placed directly in a main window gets the zero; a call without a widget
        // gets the wrapped style's answer.
        if (hint == SH_Widget_Animation_Duration && widget && qobject_cast<QMainWindow*>(widget->parentWidget()))
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        const bool across = which == SP_ToolBarHorizontalExtensionButton;
        if (!across && which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        // The icon depends on the direction alone, taken as the style takes it.
        const bool rightToLeft =
            option ? option->direction == Qt::RightToLeft : QGuiApplication::layoutDirection() == Qt::RightToLeft;
        // A null icon is not kept, so the next call asks the style again; after that the first
        // real icon serves its direction.
        QIcon& kept = kept_[across][rightToLeft];
        if (kept.isNull()) kept = QProxyStyle::standardIcon(which, option, widget);
        return kept;
    }

private:
    mutable QIcon kept_[2][2];
};

}   // namespace

void InstallWindowsStyle()
{
    // The proxy makes a style of its own of the same kind: the application's style goes with
    // the one it is replaced by.
    const QStyle* current = QApplication::style();
    // The new proxy is built from a style's factory name, so a proxy already installed is looked
    // through to the style beneath it.
    if (const auto* proxy = qobject_cast<const QProxyStyle*>(current)) current = proxy->baseStyle();
    QApplication::setStyle(new WindowsStyle(current->name()));
}

}   // namespace fw::gui
