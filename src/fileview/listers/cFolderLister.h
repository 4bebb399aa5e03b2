#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "fileview/DragCanvas.h"
#include "fileview/threads/OpenFoldersReader.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"

// The folder tree of a browser window: a file view whose rows are folders, the mounted
// volumes and then the Trash at depth 1. Expanding a row raises ExpandRow, which the owner
// answers with ListFolder; collapsing removes the rows below and remembers which of them
// were open (SubDirs), for the owner to open again when the row expands. The tree watches
// the folder of every row it lists open: a change reported for one (by another program or
// announced by this one) brings that row's sub-folder rows in line with the disk.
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
    // Brings the sub-folder rows of the folder's open row, if it has one, in line with the
    // disk now, as a change reported for it does; the rows below an open folder renamed come
    // back once its folder was read again under the new name.
    void FollowFolder(const fw::Ref<fw::FolderItem>& folder);
    // The same for every open row, top to bottom (after the invisibles setting changed).
    void FollowAllFolders();
    // How many folders the tree watches now.
    size_t WatchedFolders() const { return watches_.size(); }
    // The nearest row at or above startRow that shows the folder; -1 when none does.
    int32_t FindRevItem(int32_t startRow, const fw::Ref<fw::FolderItem>& folder);
    // As ExpandParents, but the folder's own row is only marked expanded, not listed, and
    // the tree is not redrawn. Answers the folder's row, -1 when it has none.
    int32_t ExpandParentsAndSelectFolder(const fw::Ref<fw::FolderItem>& folder);

protected:
    void Closing() override;

private:
    using FolderKey = std::pair<uint64_t, uint64_t>;   // device, inode
    // The readers of renamed folders, first so that they go last: a reader killed while its
    // worker waits on the disk lets events run, which must find no watch of this tree.
    std::vector<std::unique_ptr<OpenFoldersReader>> readers_;
    void Collapse(int32_t row);
    // Starts watching the folder of an open row.
    void Watch(int32_t row);
    // The open row of the folder with that identity, -1 when none.
    int32_t OpenRowOf(const FolderKey& key) const;
    // Merges the sub-folders of the open row of that folder, then watches the open rows and
    // only those.
    void Follow(const FolderKey& key);
    // Reads the folders of the open rows with these identities on a worker, then merges
    // each read into its row while that row still shows the folder read and no newer read
    // of it began; renamed open folders are read again by a reader. False when the tree
    // closed meanwhile.
    bool MergeOpenRows(const std::vector<FolderKey>& keys);
    // Starts one reader for the folders of these rows and the folders open below them.
    void RelistRenamedRows(const std::vector<RenamedRow>& renamed);
    // A reader's rows came in: each folder's go below its row while that row still shows the
    // folder read and no newer read of it began.
    friend class OpenFoldersReader;
    void OpenFoldersRead(const std::vector<OpenFoldersReader::Folder>& folders, std::vector<OpenFolderRows> read);
    void KeepWatchesToOpenRows();
    // Expands the rows from the volume's root down to the folder's parent; the folder's
    // own row is expanded too when `expandFolder`. Answers the folder's row or -1.
    int32_t OpenPathTo(const fw::Ref<fw::FolderItem>& folder, bool expandFolder);

    std::map<FolderKey, std::unique_ptr<pluginkit::FolderChangedNotificationMBS>> watches_;
    // The number of the latest read begun of each open folder that has one under way.
    std::map<FolderKey, uint64_t> reads_;
    uint64_t readsBegun_ = 0;
    // Renamed open folders being read again: the number of the latest read, the row's record
    // when it began, and what was open and selected below the row.
    struct Relist {
        uint64_t number = 0;
        fw::Ref<FastFolderItem> record;
        std::vector<FolderKey> open, selected;
    };
    std::map<FolderKey, Relist> relists_;
    bool closed_ = false;
};
