#pragma once

// Counts the paint events a widget gets: whether a window goes on painting while a worker waits.

#include <QEvent>
#include <QObject>
#include <QWidget>

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int painted = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++painted;
        return false;
    }
};
