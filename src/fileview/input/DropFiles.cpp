// A drop on the file view: each dragged file is moved, copied or aliased into the target
// folder as the keys say, or opened with the target application; then the folders involved
// are told and the view returns from a spring-loaded folder.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/AppShell.h"
#include "core/RuntimeExceptionPlus.h"
#include "core/StdAlert.h"
#include "fileview/DragCanvas.h"
#include "fileview/input/SpringLoadingTimer.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsCopy.h"
#include "fs/FileCommandsMove.h"
#include "fs/FileCommandsSounds.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/FileTypes.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/values/Exceptions.h"

using namespace fw;

// What a drop needs, taken as it arrives without reading the disk: the drop itself runs once
// the drag's event is over.
struct DragCanvas::Drop {
    bool onRow = false;
    DragPic::Whereabouts row;                     // onRow: the row's file as listed
    Ref<FastFolderItem> record;                   // onRow: the view's record of it
    int32_t index = -1;                           // onRow: its row when dropped
    Ref<FolderItem> shown;                        // else: the spring-loaded folder shown
    Ref<pluginkit::MacAliasMBS> own;              // else: a copy of the view's own folder
    std::vector<DragCanvas::Identity> selected;   // the selected rows' files as listed
    std::vector<Ref<FolderItem>> sources;         // the dragged files
    int32_t action = kDragActionMove;             // as the keys said at the drop
};

namespace {
const char* const kDestinationNotFound =
    "Destination folder not found\r"
    "The destination folder could not be found so the operation could not be completed. Try pressing the "
    "reload button to update the file listing.";

// A drop target that is an alias stands for its target; nil when it leads nowhere.
Ref<FolderItem> FollowAlias(const Ref<FolderItem>& dest)
{
    if (!dest->Alias()) return dest;
    auto parent = dest->Parent();
    auto target = parent ? parent->Child(dest->Name()) : nullptr;
    if (!target || !target->Exists() || target->Alias()) return nullptr;
    return target;
}

// Where the dropped files go, looked at on a worker.
struct Target {
    bool found = false;       // the item dropped on is there
    bool selected = false;    // it is one of the view's selected items
    Ref<FolderItem> item;     // it, an alias followed; nil when the alias leads nowhere
    Ref<FolderItem> folder;   // the folder the files go into; nil for an application
};

Target LookAtTarget(const DragCanvas::Drop& drop)
{
    Target t;
    Ref<FolderItem> dest = drop.onRow   ? DragPic::Locate(drop.row)
                           : drop.shown ? drop.shown
                                        : FileCommands::ResolveAlias(drop.own);
    t.found = FileCommands::FileIsOK(dest);
    if (!t.found) return t;
    // A selected item takes no drop, an alias among them too: the test is on the item
    // itself, before an alias is followed to its target.
    const fw::fsys::Stat self = fw::fsys::StatPath(dest->NativePath(), false);
    for (const auto& identity : drop.selected)
        if (self.ok && identity == DragCanvas::Identity{self.dev, self.ino}) t.selected = true;
    if (t.selected) return t;
    t.item = FollowAlias(dest);
    if (!FileCommands::FileIsOK(t.item)) {
        t.item = nullptr;
        return t;
    }
    if ((t.item->Directory() || FileCommands::IsAliasDir(t.item)) && !FileCommands::IsPackage(t.item))
        t.folder = t.item;
    else if (!FileTypes::IsApplication(t.item->NativePath()))
        // A plain file or a document package takes the drop into the folder holding it.
        t.folder = t.item->Parent();
    return t;
}

// What one dragged file does, looked at on a worker: no folder goes into itself or below
// itself, checked before anything is written.
struct Step {
    bool go = false;
    bool sourceFolderIsTarget = false;   // the file comes from the folder it goes into
    Ref<FolderItem> sourceFolder;
};

Step LookAtSource(const Ref<FolderItem>& src, const Target& target)
{
    Step s;
    if (!FileCommands::FileIsOK(src)) return s;
    for (const auto& dest : {target.item, target.folder})
        if (dest && (FileCommands::EqualMBS(src, dest) || FileCommands::IsChildFolder(src, dest))) return s;
    if (target.folder && !FileCommands::FileIsOK(target.folder)) return s;
    s.go = true;
    s.sourceFolder = src->Parent();
    s.sourceFolderIsTarget = target.folder && FileCommands::EqualMBS(s.sourceFolder, target.folder);
    return s;
}

// The folders to tell after a drop: each source folder once, in the order first met.
class ChangedFolders {
public:
    void Add(const Ref<FolderItem>& folder)
    {
        if (!folder) return;
        if (seen_.insert(folder->NativePath()).second) folders_.push_back(folder);
    }
    void Notify(const Ref<FolderItem>& destination) const
    {
        for (const auto& f : folders_) FileCommands::NotifyFolderChange(f);
        if (destination) FileCommands::NotifyFolderChange(destination);
    }

private:
    std::set<std::string> seen_;
    std::vector<Ref<FolderItem>> folders_;
};
}   // namespace

void DragCanvas::Event_DropObject(const Ref<DragItem>& obj, int32_t)
{
    WaitCursorOff noWait;
    try {
        // The drag's source is done with the drop once this returns: the files go afterwards,
        // looked at on workers, so a disk that does not answer holds up the drop alone.
        auto drop = TakeDrop(obj);
        LastDraggedOverDp = nullptr;
        ++dropsUnderWay_;
        std::weak_ptr<fw::Window> window;
        if (fw::Window* w = Window()) window = w->weak_from_this();
        PostToMainThread([view = weak_from_this(), window, drop] {
            // The window is kept while the drop runs: it may be closed meanwhile, not freed.
            const auto keepWindow = window.lock();
            const auto keepView = view.lock();
            auto* self = dynamic_cast<DragCanvas*>(keepView.get());
            if (!self) return;
            struct Done {
                int32_t& underWay;
                ~Done() { --underWay; }
            } done{self->dropsUnderWay_};
            if (!keepWindow || !keepWindow->IsOpen() || keepWindow->Destroying()) return;
            self->Raise([&] {
                try {
                    self->DropFiles(*drop);
                } catch (RuntimeException& e) {
                    self->EndDrop();
                    RuntimeExceptionPlus::Cascade(e, "DragCanvas.DropObject");
                }
                self->EndDrop();
            });
        });
    } catch (RuntimeException& e) {
        EndDrop();
        RuntimeExceptionPlus::Cascade(e, "DragCanvas.DropObject");
    }
}

// Every end of a drop, a refused one too, leaves the timer stopped and the pane showing its own
// folder, once the files went into the folder it showed.
void DragCanvas::EndDrop()
{
    restingOn_ = nullptr;
    enteredWith_ = nullptr;
    selectedWhenEntered_.clear();
    MyTimer->dp = nullptr;
    MyTimer->Mode = 0;
    LastDraggedOverDp = nullptr;
    ReturnFromSpringLoading();
}

std::shared_ptr<DragCanvas::Drop> DragCanvas::TakeDrop(const Ref<DragItem>& obj)
{
    // The user's next click here is a first click. The release that ends the drag is no click
    // however it comes: only the view the drag's press began in hears it, and often none does.
    lastClickTicks = 0;
    mLastX = 0;
    JustDropped = true;

    auto drop = std::make_shared<Drop>();
    if (restingOn_) {
        drop->row = DragPic::WhereaboutsOf(*restingOn_);
        drop->record = restingOn_;
        drop->onRow = true;
        drop->index = RowOf(restingOn_, LastDraggedOverDp ? LastDraggedOverDp->SortOrder : -1);
    } else if (SpringLoaded && springFolder_) {
        drop->shown = FolderItem::FromPath(springFolder_->NativePath());
    } else if (Folder) {
        drop->own = RecordCopy(Folder);
    }
    if (LastDraggedOverDp) DropHighlight(LastDraggedOverDp, false);
    restingOn_ = nullptr;
    MyTimer->dp = nullptr;
    MyTimer->Mode = 0;
    // The selection the drag found takes no drop; a row selected since it came does.
    const auto& found = selectedWhenEntered_;
    for (const auto& item : SelectedItems()) {
        if (!item) continue;
        const Identity id = IdentityOf(*item);
        if (!enteredWith_ || std::find(found.begin(), found.end(), id) != found.end()) drop->selected.push_back(id);
    }
    if (obj) {
        obj->Reset();
        for (bool more = true; more;) {
            // Copies: workers look at them while the drag's own objects stay the window's.
            if (auto src = obj->FolderItem()) drop->sources.push_back(FolderItem::FromPath(src->NativePath()));
            more = obj->NextItem();
        }
    }
    drop->action = DropActionOfKeys();
    return drop;
}

void DragCanvas::DropFiles(const Drop& drop)
{
    // Beside the folder tree's rows there is nothing to drop into.
    if (!drop.onRow && !drop.shown && !drop.own) return;
    // The target is looked at while the window takes input: nothing has changed yet.
    const Target target = ReadOnWorker<Target>([&drop] { return LookAtTarget(drop); });
    if (!Window()->IsOpen()) return;
    if (target.selected) {
        mLastX = -10;
        mLastY = -10;
        lastClickTicks = 0;
        return;
    }
    if (!target.found || !target.item) {
        StdAlert::STDMsg(kDestinationNotFound);
        return;
    }

    ChangedFolders sources;
    {
        NoUpdateRaised frozen(*this);
        for (const auto& src : drop.sources) {
            Step step;
            RunOnWorkerThread([&step, &src, &target] { step = LookAtSource(src, target); });
            if (!step.go) continue;
            if (!target.folder) {
                FileCommands::LaunchApp(src, target.item, false);
                continue;
            }
            FileCommands::PlayThemeSound("dtdr");
            Ref<FolderItem> newItem;
            switch (drop.action) {
            case kDragActionCopy:
                FileCommands::CopyFolder(src, target.folder, newItem);
                break;
            case kDragActionLink:
                FileCommands::MakeAlias(src, target.folder, newItem);
                break;
            default:
                FileCommands::FSCatMove(src, target.folder, newItem);
                break;
            }
            // The rows may have moved while the files went: the row is the one showing the record now.
            if (newItem) DropFile(newItem, drop.record ? RowOf(drop.record, drop.index) : drop.index, target.folder, 0);
            if (!step.sourceFolderIsTarget) sources.Add(step.sourceFolder);
        }
    }
    sources.Notify(target.folder);   // the sources first, then the destination
    RowsRemoved = 0;
    if (AppShell* shell = TheAppShell()) shell->Dragged.clear();
    LastDraggedOverDp = nullptr;
    NoUpdate = false;
    Update();
    mLastX = 0;
    mLastY = 0;
    FileDroppingDone();
}
