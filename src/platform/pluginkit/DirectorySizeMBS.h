#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

// Walks a folder tree on a worker OS thread (openat/getdents64/statx): symbolic links
// are counted but never followed, other mounts (a bind mount of the same file system
// too) are not entered, a file with several hard links is counted once, sizes are the
// allocated blocks (st_blocks * 512, as du -B1 counts them). A folder that cannot be
// opened or read fails the walk. The calling cooperative thread (or the main thread)
// yields until the walk is done.
class DirectorySizeMBS {
public:
    DirectorySizeMBS();
    virtual ~DirectorySizeMBS();

    // True when the totals were set; False for nil, a missing folder, a failed or a
    // cancelled walk. withResourceForks adds the resource-fork attributes to the logical
    // total, one look-up per file; the physical total holds their blocks either way, so a
    // caller that reads only that passes False. ticks is unused.
    bool Update(const fw::Ref<fw::FolderItem>& folder, bool withResourceForks = true, int32_t ticks = 0);

    double PhysicalTotalSize() const { return physical_; }   // bytes on disk, the folder itself included
    double LogicalTotalSize() const { return logical_; }     // st_size of regular files
    int32_t ItemCount() const { return items_; }             // entries below the folder
    int32_t FileCount() const { return files_; }
    int32_t FolderCount() const { return folders_; }

    // Setting it to True ends a walk in progress (Update answers False).
    void SetCancel(bool cancel);
    bool Cancel() const;

private:
    std::shared_ptr<std::atomic<bool>> cancel_;
    double physical_ = 0, logical_ = 0;
    int32_t items_ = 0, files_ = 0, folders_ = 0;
};

}   // namespace pluginkit
