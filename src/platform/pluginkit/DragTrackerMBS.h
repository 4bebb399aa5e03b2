#pragma once

// The plug-in kit's drag tracker: it watches every drag that passes over one window and
// reports it through Dragging with the Drag Manager's tracking messages. While the drag
// moves inside the window, message 3 comes for each movement and again every 100 ms while
// the pointer rests, and fw::MouseX/MouseY answer the drag's screen position meanwhile.
// Drags reach a window only where some control takes drops; the tracker sees them on the
// way to that control and changes nothing of what the control answers.

#include <cstdint>
#include <memory>

#include "platform/fw/gui/DragItem.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Window;
}

namespace pluginkit {

class DragTrackerMBS {
public:
    // The Drag Manager's tracking messages.
    enum : int32_t {
        kDragTrackingEnterHandler = 1,
        kDragTrackingEnterWindow = 2,
        kDragTrackingInWindow = 3,
        kDragTrackingLeaveWindow = 4,
        kDragTrackingLeaveHandler = 5,
    };
    static constexpr int32_t kRestRepeatMs = 100;

    DragTrackerMBS();
    virtual ~DragTrackerMBS();
    DragTrackerMBS(const DragTrackerMBS&) = delete;
    DragTrackerMBS& operator=(const DragTrackerMBS&) = delete;

    // Starts tracking drags over the window (replacing an earlier one). False when the
    // window is not open.
    bool AttachWindow(fw::Window& window);

    // Subclasses override Event_Dragging; otherwise the event is raised. The answer tells
    // whether the message was handled; the tracker itself does not use it.
    fw::Event<bool(int32_t message, fw::Ref<fw::DragItem> item)> Dragging;

protected:
    virtual bool Event_Dragging(int32_t message, fw::Ref<fw::DragItem> item) { return Dragging(message, item); }

private:
    class Watch;
    friend class Watch;
    void Raise(int32_t message);
    std::unique_ptr<Watch> watch_;
};

}   // namespace pluginkit
