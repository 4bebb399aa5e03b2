#include "platform/pluginkit/DragTrackerMBS.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/gui/Application.h"

namespace pluginkit {

namespace {

bool IsDragEvent(QEvent::Type t)
{
    return t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::DragLeave || t == QEvent::Drop;
}

}   // namespace

// Sees the drag events of the attached window's widgets before they do (the target of a
// drag is whichever control takes drops). One application filter serves every watch: a
// filter per window would put each event of the program through all of them.
class DragTrackerMBS::Watch : public QObject {
public:
    Watch(DragTrackerMBS& owner, QWidget* content) : owner_(owner), content_(content)
    {
        rest_.setInterval(kRestRepeatMs);
        QObject::connect(&rest_, &QTimer::timeout, [this] {
            if (!content_) return Stop();
            owner_.Raise(kDragTrackingInWindow);
        });
        Shared().watches.push_back(this);
    }
    ~Watch() override
    {
        std::erase(Shared().watches, this);
        if (item_) fw::SetDragPosition(std::nullopt);
    }

    fw::Ref<fw::DragItem> item_;

private:
    struct Filter : QObject {
        std::vector<Watch*> watches;
        bool eventFilter(QObject* obj, QEvent* e) override
        {
            if (!IsDragEvent(e->type())) return false;
            // A copy: a watch's handler may end another watch.
            const std::vector<Watch*> now = watches;
            for (Watch* w : now)
                if (std::find(watches.begin(), watches.end(), w) != watches.end() && w->See(obj, e)) return true;
            return false;
        }
    };
    static Filter& Shared()
    {
        // Goes with the application object it filters for.
        static QPointer<Filter> filter;
        if (!filter) {
            filter = new Filter;
            filter->setParent(qApp);
            qApp->installEventFilter(filter);
        }
        return *filter;
    }

    bool See(QObject* obj, QEvent* e)
    {
        const QEvent::Type t = e->type();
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

}   // namespace pluginkit
