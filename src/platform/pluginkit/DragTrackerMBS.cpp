#include "platform/pluginkit/DragTrackerMBS.h"

#include <optional>
#include <utility>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/Application.h"

namespace pluginkit {

// Sees the drag events of the attached window's widgets before they do (an application
// filter: the target of a drag is whichever control takes drops).
class DragTrackerMBS::Watch : public QObject {
public:
    Watch(DragTrackerMBS& owner, QWidget* content) : owner_(owner), content_(content)
    {
        rest_.setInterval(kRestRepeatMs);
        QObject::connect(&rest_, &QTimer::timeout, [this] {
            if (!content_) return Stop();
            owner_.Raise(kDragTrackingInWindow);
        });
        qApp->installEventFilter(this);
    }
    ~Watch() override
    {
        if (item_) fw::SetDragPosition(std::nullopt);
    }

    fw::Ref<fw::DragItem> item_;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::DragLeave && t != QEvent::Drop)
            return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !content_ || !w->acceptDrops() || (w != content_ && !content_->isAncestorOf(w))) return false;
        if (t == QEvent::DragLeave || t == QEvent::Drop) {
            Stop();
            owner_.Raise(kDragTrackingLeaveWindow);
            item_.reset();
            return false;
        }
        auto* de = static_cast<QDragMoveEvent*>(e);
        const QPoint global = w->mapToGlobal(de->position().toPoint());
        fw::SetDragPosition(std::make_pair(global.x(), global.y()));
        if (t == QEvent::DragEnter) {
            item_ = fw::DragItem::FromMimeData(*de->mimeData());
            owner_.Raise(kDragTrackingEnterWindow);
            return false;
        }
        if (!item_) item_ = fw::DragItem::FromMimeData(*de->mimeData());
        owner_.Raise(kDragTrackingInWindow);
        rest_.start();   // restarts: the repeats come only while the pointer rests
        return false;
    }

private:
    void Stop()
    {
        rest_.stop();
        fw::SetDragPosition(std::nullopt);
    }

    DragTrackerMBS& owner_;
    QPointer<QWidget> content_;
    QTimer rest_;
};

DragTrackerMBS::DragTrackerMBS() = default;
DragTrackerMBS::~DragTrackerMBS() = default;

bool DragTrackerMBS::AttachWindow(fw::Window& window)
{
    if (!window.IsOpen() || !window.content()) return false;
    watch_ = std::make_unique<Watch>(*this, window.content());
    return true;
}

void DragTrackerMBS::Raise(int32_t message)
{
    fw::Ref<fw::DragItem> item = watch_ ? watch_->item_ : nullptr;
    fw::Guarded([&] { Event_Dragging(message, item); });
}

}  // namespace pluginkit
