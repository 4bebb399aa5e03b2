#pragma once

// The cooperative thread that reads folders of the folder tree: a row's folder when the row
// opens or a change is reported for it, and the open folders below renamed rows. The read runs
// on a worker while the window goes on (input included), and the rows go to the tree, which
// puts them below each row that still shows the folder read and asked for nothing newer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fileview/DragCanvas.h"
#include "fileview/model/DragPic.h"
#include "platform/fw/runtime/Thread.h"

class cFolderLister;

class OpenFoldersReader : public fw::Thread {
public:
    // One row's folder: found again by its whereabouts, with the folders below it that are
    // to be read open too (a renamed row's). `number` is the tree's, to know its latest read.
    struct Folder {
        DragCanvas::Identity key;
        uint64_t number = 0;
        DragPic::Whereabouts where;
        std::vector<DragCanvas::Identity> open;
        // Waited for on the worker before the read: the folder's watch going in, so a change
        // made after the read is reported. Empty when there is nothing to wait for.
        std::function<void()> watched;
    };
    // The tree owns the reader, which goes before the tree does.
    OpenFoldersReader(cFolderLister& tree, std::vector<Folder> folders, bool showInvisibles);

protected:
    void Event_Run() override;

private:
    cFolderLister& tree_;
    // Shared with the worker, which may outlive a thread that is killed while it waits.
    std::shared_ptr<const std::vector<Folder>> folders_;
    bool showInvisibles_;
};
