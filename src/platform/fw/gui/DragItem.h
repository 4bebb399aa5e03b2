#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QRect>

#include "platform/fw/files/FileTypes.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/values/Property.h"
#include "platform/fw/values/Ref.h"

class QDropEvent;
class QMimeData;
class QTimer;
class QWidget;

namespace fw {

class FolderItem;
class RectControl;
class Window;

// Drop actions, numbered as the framework numbered them.
constexpr int32_t kDragActionDefault = 0;
constexpr int32_t kDragActionCopy = 1;
constexpr int32_t kDragActionMove = 2;
constexpr int32_t kDragActionLink = 3;

// A drag: one or more elements, each with an outline rectangle (window coordinates) and
// what it carries (a file, text, a picture, private data by four-character type).
// Building: NewDragItem makes the first element, AddItem further ones (each becomes the
// current one), then Drag. Receiving: the first element is current; NextItem steps on.
class DragItem : public std::enable_shared_from_this<DragItem> {
public:
    DragItem();
    DragItem(int32_t left, int32_t top, int32_t width, int32_t height);
    ~DragItem();
    DragItem(const DragItem&) = delete;
    DragItem& operator=(const DragItem&) = delete;

    // The current element's contents.
    Property<Ref<fw::FolderItem>> FolderItem;   // nil when it carries no file
    Property<std::string> Text;
    Property<Ref<fw::Picture>> Picture;
    bool FolderItemAvailable() const;
    bool TextAvailable() const;
    bool PictureAvailable() const;
    // Private data never leaves this process: a drag started in another process (or one
    // whose source is gone) answers "" and not available for it.
    void PrivateMacData(const std::string& type, const std::string& data);
    void MacData(const std::string& type, const std::string& data);
    std::string MacData(const std::string& type) const;   // "" when absent; private too
    std::string PrivateMacData(const std::string& type) const;
    bool MacDataAvailable(const std::string& type) const;

    void AddItem(int32_t left, int32_t top, int32_t width, int32_t height);
    bool NextItem();   // False after the last element
    void Reset();      // back to the first element
    int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
    QRect ItemRect() const;

    Property<Ref<Cursor>> MouseCursor;
    Property<int32_t> Action;   // the proposed drop action while a drag is over a control

    // Runs the drag; returns when it has ended (dropped or cancelled). Answers the action
    // of the drop, kDragActionDefault when it was cancelled.
    int32_t Drag();
    // The control or window the drag started from (nullptr for a received drag from outside).
    void SetSource(RectControl* control, fw::Window* window)
    {
        sourceControl_ = control;
        sourceWindow_ = window;
    }
    RectControl* SourceControl() const { return sourceControl_; }
    // Whether both stand for the same drag: a drag this process runs is received afresh at
    // every target it enters, each time as a copy of the one its source built.
    bool SameDrag(const DragItem& other) const;

    // Qt side: the drag as MIME data (files as text/uri-list with raw-byte paths, private
    // data under application/x-trovex-<type>), and a received drag from MIME data.
    QMimeData* ToMimeData() const;
    static Ref<DragItem> FromMimeData(const QMimeData& data);

    // Test seam: Drag() hands the drag to this instead of the window system (the harness
    // drops it somewhere) and answers the action it returns.
    using DragRunner = std::function<int32_t(DragItem& drag)>;
    static DragRunner SetDragRunnerForTesting(DragRunner runner);

private:
    struct Element {
        QRect rect;
        std::string path;   // raw bytes; empty when no file
        bool hasText = false;
        std::string text;
        Ref<fw::Picture> picture;
        std::map<std::string, std::string> macData;
        std::map<std::string, std::string> privateData;   // only in this process's drags
    };
    void BindProperties();
    Element& Cur();
    const Element& Cur() const;

    std::vector<Element> items_;
    size_t current_ = 0;
    RectControl* sourceControl_ = nullptr;
    fw::Window* sourceWindow_ = nullptr;
    std::weak_ptr<const DragItem> origin_;   // the source's drag this one was received from
};

// Framework-internal: Qt's drop action as the framework's (kDragActionDefault for none).
int32_t DragActionFromQt(int qtDropAction);

// The drop action the keys choose, as the Linux desktop reads them at a drop: Ctrl copies,
// Ctrl+Shift links, Shift or no key moves. The drop handlers read the same keys (the event's
// state or the state at this moment), so the cursor a target shows names what the drop does.
int32_t DropActionForKeys(bool ctrl, bool shift);
int32_t DropActionOfKeys();   // from fw::Keyboard, event or asynchronous state
// Framework-internal: makes the keys' action the action of a drag enter, move or drop event
// (the source's proposal when it does not offer that action) and accepts it; answers it.
int32_t AcceptDropActionOfKeys(QDropEvent& event);

// Framework-internal: a drag over one drop target (a control, a window's background). The
// window system reports motion only, so while the pointer rests the target's DragOver is
// raised again every kDragOverRepeatMs at the last point; after each DragOver the cursor
// that the handler left on the drag (DragItem.MouseCursor) is shown.
constexpr int32_t kDragOverRepeatMs = 100;

class DragOverTracker {
public:
    using RaiseOver = std::function<bool(int32_t x, int32_t y, const Ref<DragItem>& drag)>;   // True refuses
    explicit DragOverTracker(RaiseOver raise);
    ~DragOverTracker();
    DragOverTracker(const DragOverTracker&) = delete;
    DragOverTracker& operator=(const DragOverTracker&) = delete;

    // The pointer moved to (x, y): raises DragOver now and restarts the repeat. Answers
    // whether the handler refused.
    bool Moved(int32_t x, int32_t y, const Ref<DragItem>& drag);
    // The drag left or was dropped: no more repeats, the drag's own cursor comes back.
    void Ended();

private:
    bool Raise();
    RaiseOver raise_;
    bool raising_ = false;
    std::unique_ptr<QTimer> timer_;
    Ref<DragItem> drag_;
    int32_t x_ = 0, y_ = 0;
};

// The cursor shown for the drag under way in this program: what a drop target left on
// the drag, else the one its source set; nil for the system's cursor of the action.
// A drag that comes from another program shows that program's cursor.
Ref<Cursor> DragCursorShown();

}   // namespace fw
