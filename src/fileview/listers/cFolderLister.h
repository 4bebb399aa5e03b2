#pragma once

#include <cstdint>

#include "fileview/DragCanvas.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"

// The folder tree of a browser window: a file view whose rows are folders, the mounted
// volumes and then the Trash at depth 1. Expanding a row raises ExpandRow, which the owner
// answers with ListFolder; collapsing removes the rows below and remembers which of them
// were open (SubDirs), for the owner to open again when the row expands.
class cFolderLister : public DragCanvas {
public:
    cFolderLister();

    // A row was expanded. The owner inserts its sub-folders with ListFolder(folder, row, -1)
    // before it returns, then expands again the folders the row's SubDirs names and empties it.
    fw::Event<void(int32_t row)> ExpandRow;

    // Replaces the rows by the roots: each mounted volume that exists, then the Trash.
    void ListSpecialFolder();
    // Marks the row expanded and inserts the folder's sub-folders below it. A row that does
    // not exist raises NilObjectException.
    void ListFolder(const fw::Ref<fw::FolderItem>& folder, int32_t row, int32_t insert);
    using DragCanvas::Expanded;
    // True raises ExpandRow for a collapsed row; False collapses an expanded one. A failure
    // beeps and goes no further.
    void Expanded(int32_t row, bool value) override;
    // Expands every row on the way down to the folder, the folder's own too, and selects
    // the folder's row; a level without a row (hidden, a package) is passed over.
    void ExpandParents(const fw::Ref<fw::FolderItem>& folder);
    // The nearest row at or above startRow that shows the folder; -1 when none does.
    int32_t FindRevItem(int32_t startRow, const fw::Ref<fw::FolderItem>& folder);
    // As ExpandParents, but the folder's own row is only marked expanded, not listed, and
    // the tree is not redrawn. Answers the folder's row, -1 when it has none.
    int32_t ExpandParentsAndSelectFolder(const fw::Ref<fw::FolderItem>& folder);

private:
    void Collapse(int32_t row);
    // Expands the rows from the volume's root down to the folder's parent; the folder's
    // own row is expanded too when `expandFolder`. Answers the folder's row or -1.
    int32_t OpenPathTo(const fw::Ref<fw::FolderItem>& folder, bool expandFolder);
};
