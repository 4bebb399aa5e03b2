/*
 * Shows a picture centred in a sunken frame, shrunk to fit but not enlarged. Assigning Image hands
 * the composited picture to the inner widget and schedules a repaint; a null reference empties the
 * well.
 */
#include "platform/fw/controls/ImageWell.h"

#include <QFrame>
#include <QPainter>

namespace fw {

class ImageWell::Well : public QFrame {
public:
    Well()
    {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        if (image.isNull()) return;
        QPainter p(this);
        QRect area = contentsRect().adjusted(2, 2, -2, -2);
        QSize s = image.size();
        // Proportions are kept: in a 100x50 area a 200x200 image becomes 50x50, while a 20x20 one
        // stays as it is.
        if (s.width() > area.width() || s.height() > area.height()) s.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), s);
        target.moveCenter(area.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    }
};

ImageWell::ImageWell()
{
    well_ = new Well;
    SetWidget(well_);
    Image.Bind(nullptr, [this](const Ref<Picture>& p) {
        Image.Store(p);
        well_->image = p ? p->Composited() : QImage();
        well_->update();
    });
}

ImageWell::~ImageWell() = default;

}   // namespace fw
