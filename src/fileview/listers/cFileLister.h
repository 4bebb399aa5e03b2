#pragma once

// The folder pane: a file view that fills itself from one folder of the file system and
// follows that folder's changes (the browser window's pane and the filter drawer's list).
// Collaborators: DragCanvas (the view it is), FolderNotification (its watch).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/BrowserHost.h"
#include "fileview/DragCanvas.h"
#include "fs/FolderNotification.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"

class cFileLister : public DragCanvas {
public:
    cFileLister() = default;
    ~cFileLister() override;

    // The watch of the folder listed last; nil before the first listing.
    fw::Ref<FolderNotification> DirChanged;

    // Shows the folder's entries (invisible ones only with MGlobals::ShowInvisibles), sorted
    // by the view's column and order, and watches the folder. The folder is read on a worker
    // thread while the window goes on handling events, input included: meanwhile the view
    // lists the new folder (Folder), holds no items and shows itself empty with a busy
    // wheel. The items come only after the read, in one step. A listing started meanwhile, or closing the view,
    // makes this one add nothing. A folder that cannot be read shows its status in a
    // message and leaves the view empty; a missing or vanished folder leaves it empty.
    void ListFolderContents(const fw::Ref<fw::FolderItem>& folder) override;
    // Finishes a fill the caller makes itself: drawing stays off (the caller lowers NoUpdate
    // and draws), the threads restart as a listing starts them, no column is marked sorted.
    void ListFolder(const fw::Array<fw::Ref<fw::FolderItem>>& items);
    // Tells every view watching the listed folder that it changed. This view merges the
    // folder at once, before anything draws its rows again, unless NoUpdate holds it or a
    // read is in progress; it then hears of it as the others do. With `entriesChanged`
    // this view reads the entries it shows again too (their dates, sizes or flags changed),
    // whenever it merges. Without a listing before it raises NilObjectException.
    void NotifyOfChange(bool entriesChanged = false);
    // Lets go of the folder listed last, for a view filled from elsewhere from now on (an
    // emptied column, a search's hits): a read in progress adds nothing, the folder's changes
    // are no longer merged in, and Folder is nil. The rows are left as they are.
    void ForgetFolder();
    // The listed folder was renamed, or a folder above it was (its owner found it again by
    // identity): the view keeps its rows, their files at their new paths, and takes `record`,
    // and its watch the folder's new path, so its changes are still merged. Nothing is read
    // here; the folder is merged once more, as for a change of it. A view listing another
    // folder than the one `record` names is left alone.
    void FolderRenamed(const fw::Ref<fw::FolderItem>& folder, const fw::Ref<pluginkit::MacAliasMBS>& record);

    // The rows in their order, each with its file (looked up again where the row's file
    // went since the listing, nil where none is found) and the identity the row holds. While
    // the live watch has nothing new the rows of the folder itself are current and are taken
    // as they are, without reading each file's status.
    std::vector<BrowserHost::PaneItem> PaneItems();

    // A change reported while the folder is being read is taken up once the read is in.
    // One reported while NoUpdate holds the view is left until the view is notified again or
    // updated with NoUpdate down: however many come meanwhile, the view then merges once,
    // before it draws.
    void FolderChanged(const fw::Ref<fw::FolderItem>& folder) override;

    // True while the read of a listing is in progress.
    bool Reading() const { return reading_; }
    // True while a read is in progress and the pane shows its busy wheel; the square the
    // wheel turns in, in view coordinates.
    bool ShowsBusyWheel() const;
    void BusyWheelArea(int32_t& left, int32_t& top, int32_t& side) const;

protected:
    void Closing() override;
    // Merges a held change at once, before the Update draws.
    void TakeUpHeldChange() override;

private:
    // Starts the folder-size or thumbnail thread that the view mode asks for.
    void StartThreads(bool sizes);
    // Ends the read in progress, if any, and makes sure it adds nothing.
    void AbandonRead();
    // Merges the listed folder now, taking in what the watch gathered for this view; the
    // shown entries are read again too when `rereadShown` or a held notice asked for it.
    void MergeNow(bool rereadShown);
    // Draws the emptied pane at once and starts the busy wheel for the read.
    void ShowReading();
    void DrawBusyWheel();

    uint64_t listing_ = 0;   // the number of the newest listing
    std::shared_ptr<std::atomic<bool>> readCancel_;
    bool reading_ = false;
    bool changedWhileReading_ = false;
    // The shown entries a change not merged yet asks to be read again: those the watch named,
    // every one after a notice of changed entries.
    pluginkit::ChangedEntries rereadHeld_;
    std::unique_ptr<fw::Timer> busyTimer_;   // turns the wheel while a read is in progress
    int32_t busyStep_ = 0;
};
