#pragma once

// The thumbnail thread of a file view: gives the view's picture files their own pictures in
// thumbnail view. Started by the view that holds it in `Thumbnails`; works on DragCanvas items.

#include <cstdint>
#include <string>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/runtime/Thread.h"
#include "platform/fw/values/Ref.h"

class DragCanvas;

// Visits the view's items in display order once, decodes each picture file fitted into its
// item's icon square on a worker while it waits, and hands the picture to the item that still
// shows that file (items move while it waits: inserts, removals, sorts). Stop ends it at the
// next item.
class tThumbnailView : public fw::Thread {
public:
    tThumbnailView();
    ~tThumbnailView() override;

    fw::Ref<DragCanvas> List;
    bool CancelMe = false;

    // Sets CancelMe and releases List; the run ends at its next check.
    void Stop();

    // Whether the file's extension (lower-cased) occurs in the picture-extension text; an
    // empty extension does not.
    static bool Qualifies(const fw::Ref<fw::FolderItem>& file);

protected:
    void Event_Run() override;
};
