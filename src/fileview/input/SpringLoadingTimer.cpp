// The spring-loading timer fired: the item under the drag blinks and opens.
#include "fileview/input/SpringLoadingTimer.h"

#include "fileview/DragCanvas.h"
#include "platform/pluginkit/DelayMBS.h"

using namespace fw;

void SpringLoadingTimer::Event_Action()
{
    Ref<DragPic> d = dp;
    DragCanvas* v = List;
    if (!d || !v) return;
    // The pause below lets the rows move, and with them the files from cell to cell: the
    // folder's row is looked up afterwards by the record the cell shows now.
    // The record as listed, not looked at again: the folder's listing looks at it on a worker.
    const auto shown = d->GetNativeFileRecord();
    if (!shown || d->LookedGone()) return;
    const bool folder = shown->IsRealDirectory();
    if (folder) {
        // The blink shows the drop highlight only: the selection is not the user's to lose.
        for (bool on : {false, true, false}) {
            d->DropTarget = on;
            v->RefreshPic(d);
            pluginkit::DelayMBS(0.05);
            // The drag may have moved on (or left) during the pause.
            if (dp != d) return;
        }
        d->DropTarget = true;
    }
    if (d->Depth != 0) {
        const int32_t row = v->RowOf(shown);
        if (row >= 0) v->Expanded(row, true);
        v->AdjustBars();
        d->DropTarget = false;
        v->RefreshPic(d);
    } else if (folder) {
        v->SpringLoadedInto(FolderItem::FromPath(shown->RecordedPath()));
    }
    v->ResetLAstDRaggedOverdp();
}
