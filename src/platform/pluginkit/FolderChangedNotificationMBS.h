#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/fw/values/Event.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/values/Ref.h"

namespace pluginkit {

// The entries of a watched folder that a change was heard for, by name: created, deleted, moved
// in or out, written and closed, their attributes or dates changed; each with the latest change
// mark (ChangeMark) it was heard at, 0 when none is known. `all` when the names cannot be known
// (the kernel's queue overflowed, or the folder is polled): any entry may have changed.
struct ChangedEntries {
    std::unordered_map<std::string, uint64_t> names;
    bool all = false;
    void Add(const ChangedEntries& more);
    void Add(const std::string& name, uint64_t mark = 0);
    bool Empty() const { return !all && names.empty(); }
    // Whether the entry `name` is among them.
    bool Names(const std::string& name) const;
};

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
    // folder. True even when only in-process announcements can be delivered. The folder is
    // looked at on a worker, as SubscribeLater does; this waits for it with events running.
    bool Subscribe(const fw::Ref<fw::FolderItem>& folder);
    // As Subscribe, returning at once: the folder is looked at and its watch set up on a worker
    // (a folder on a disk that does not answer holds up no one). Subscribed is raised on the GUI
    // thread once the watch is in; until then IsLive and IsPolled are False and nothing is
    // delivered, but a change made after the watch went into the kernel is delivered once it is
    // in. Nil unsubscribes and raises nothing.
    void SubscribeLater(const fw::Ref<fw::FolderItem>& folder);
    // For a worker about to read the folder SubscribeLater was given: waits until its watch is in
    // the kernel (or found impossible), so every change after the read is delivered. Any thread
    // may call what this returns; it returns at once when no watch is being set up.
    std::function<void()> SetUpWaiter() const;
    // Takes in the watch being set up now if its worker is done with it (a wait of what
    // SetUpWaiter returns has come back) rather than when its posted job comes, so a reader
    // that waited for the watch goes on with it live. Nothing while the worker is not done.
    void TakeSetUp();
    // Raised on the GUI thread when a watch asked for is in: True when the
    // folder is there (watched live or polled, or only by this program's announcements).
    fw::Event<void(bool there)> Subscribed;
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
    // A mark of what the live watches have heard of the folder at `path` (as subscribed), with
    // what the kernel has queued so far taken in: any change of its entries, their attributes
    // included, moves it, and marks only rise, whatever the folder. 0 while no live watch holds
    // the folder, when nothing can be known of its changes. For keeping what was read of the
    // folder's items until they change; GUI thread.
    static uint64_t ChangeMark(const std::string& path);
    // Takes what the kernel has queued so far and drops this subscriber's gathered changes
    // undelivered: for a caller that re-reads the folder itself right after. Answers the
    // entries they named, for that caller to read again.
    ChangedEntries Forget();
    // True while the watch is live and, with what the kernel has queued so far read, holds
    // no change for this subscriber that was not delivered: the subscriber has heard of
    // every change of the folder up to now.
    bool Quiet();

    // Raised on the GUI thread: (number of gathered changes, 1 when the kernel's queue
    // overflowed so events were lost, else 0).
    fw::Event<void(int32_t, int32_t)> DirectoryChanged;
    // While DirectoryChanged (and Event_DirectoryChanged) runs: the entries the delivered
    // changes named. A change this program announces with Notify names none; empty otherwise.
    const ChangedEntries& Changed() const;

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
