/*
 * Draws twelve spokes around the centre and lets the darkest one move round by a timer. Each tick
 * advances step_ and asks for a repaint, which works out the fading from step_ alone.
 */
#include "platform/fw/controls/ProgressWheel.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace fw {

class ProgressWheel::Wheel : public QWidget {
public:
    Wheel()
    {
        // Twelve steps of 80 ms make a full turn in just under a second.
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % 12;
            update();
        });
    }

protected:
    // The timer runs only between show and hide, so a hidden wheel causes no wake-ups.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int side = std::min(width(), height());
        p.translate(width() / 2.0, height() / 2.0);
        double r = side / 2.0;
        QPen pen;
        pen.setWidthF(std::max(1.5, side / 9.0));
        pen.setCapStyle(Qt::RoundCap);
        for (int i = 0; i < 12; ++i) {
            // Counts the steps since the spoke was darkest: at step_ 3, spoke 3 has age 0 and
            // alpha 255, spoke 4 has age 11 and alpha 57. Adding 12 keeps the remainder from going
            // negative.
            int age = (step_ - i + 12) % 12;
            pen.setColor(QColor(60, 60, 60, 255 - age * 18));
            p.setPen(pen);
            p.save();
            p.rotate(i * 30.0);
            p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
            p.restore();
        }
    }

private:
    QTimer timer_;
    int step_ = 0;
};

ProgressWheel::ProgressWheel()
{
    wheel_ = new Wheel;
    SetWidget(wheel_);
    Width = 16;
    Height = 16;
}

ProgressWheel::~ProgressWheel() = default;

}   // namespace fw
