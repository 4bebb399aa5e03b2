#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fw/values/Event.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

// A folder watcher. After Subscribe(folder), every change of the folder's contents raises
// DirectoryChanged once per burst (changes are gathered for about 150 ms), on the GUI
// thread. Changes come from inotify (other processes) and from Notify(folder) (this
// program's own changes), which reaches every subscriber of that folder, this one included.
// Where no watch can be had (the per-user watch or instance limit, file systems without
// events) and on network or FUSE volumes, the folder's status is polled every ~2 s instead
// and a change raises DirectoryChanged as a watch would; a folder that goes is reported once
// and no longer watched.
class FolderChangedNotificationMBS {
public:
    FolderChangedNotificationMBS();
    virtual ~FolderChangedNotificationMBS();
    FolderChangedNotificationMBS(const FolderChangedNotificationMBS&) = delete;
    FolderChangedNotificationMBS& operator=(const FolderChangedNotificationMBS&) = delete;

    // Watches `folder` (replacing an earlier subscription); False for nil or a missing
    // folder. True even when only in-process announcements can be delivered.
    bool Subscribe(const fw::Ref<fw::FolderItem>& folder);
    void Unsubscribe();
    // The subscribed folder was renamed, or a folder above it was: the same folder is now at
    // `folder`'s path, which Directory() answers from now on. Nothing is read; nil does nothing.
    void Relocate(const fw::Ref<fw::FolderItem>& folder);
    // The subscribed folder, nil when none.
    fw::Ref<fw::FolderItem> Directory() const;
    // True while inotify watches the subscribed folder.
    bool IsLive() const;
    // True while the subscribed folder is polled instead.
    bool IsPolled() const;

    // Tells every subscriber of `folder` (same device and inode) that it changed. nil does nothing.
    void Notify(const fw::Ref<fw::FolderItem>& folder);
    static void NotifyFolder(const fw::Ref<fw::FolderItem>& folder);
    // Takes what the kernel has queued so far and drops this subscriber's gathered changes
    // undelivered: for a caller that re-reads the folder itself right after.
    void Forget();
    // True while the watch is live and, with what the kernel has queued so far read, holds
    // no change for this subscriber that was not delivered: the subscriber has heard of
    // every change of the folder up to now.
    bool Quiet();

    // Raised on the GUI thread: (number of gathered changes, 1 when the kernel's queue
    // overflowed so events were lost, else 0).
    fw::Event<void(int32_t, int32_t)> DirectoryChanged;

    // Gathering delay in milliseconds (default 150).
    static void SetCoalesceInterval(int32_t milliseconds);
    // Polling period in milliseconds (default 2000); for folders subscribed afterwards.
    static void SetPollInterval(int32_t milliseconds);

protected:
    // Called with the event's values before DirectoryChanged is raised; subclasses override.
    virtual void Event_DirectoryChanged(int32_t changes, int32_t overflow);

public:
    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}   // namespace pluginkit
