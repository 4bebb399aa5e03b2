#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controls/cColumnWidths.h"
#include "fileview/input/TypeAhead.h"
#include "fileview/layout/FileViewLayout.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/ItemList.h"
#include "fs/FastFolderItem.h"
#include "fs/FolderNotification.h"
#include "fs/FolderSize.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Event.h"
#include "platform/fw/values/Ref.h"
#include "platform/pluginkit/MacAliasMBS.h"

class tThumbnailView;
class SpringLoadingTimer;
namespace fw {
class DragItem;
class Timer;
class MenuItem;
}

// The file view control: a canvas showing DragPic items as rows or icon cells in five view
// modes. It holds the items and their selection (ItemList), places them on the grid of a
// FileViewLayout, draws the visible ones and scrolls through the two bars its owner gives it;
// what happens is reported to the owner through the events below.
class DragCanvas : public fw::Canvas, public FolderChangeListener {
public:
    using Items = ItemList::Items;

    DragCanvas();
    ~DragCanvas() override;
    DragCanvas(const DragCanvas&) = delete;
    DragCanvas& operator=(const DragCanvas&) = delete;

    // --- data ---
    Items& mPics;
    int32_t LastAddedX = 0;
    int32_t LastAddedY = 0;
    // Holds drawing back; a folder pane held by it also holds back the changes of its
    // folder until an Update with NoUpdate down.
    bool NoUpdate = false;
    int32_t ScrollPositionY = 0;
    int32_t ScrollPositionX = 0;
    int32_t IconSize = 0;
    int32_t View = 0;
    int32_t RowHeight = 0;
    int32_t HeadingIndex = 0;
    bool HasFocus = false;
    fw::Array<std::string> Heading;
    fw::Ref<fw::ScrollBar> ScrollBarH;
    fw::Ref<fw::ScrollBar> ScrollBarV;
    bool DescendingSort = false;
    fw::Ref<cColumnWidths> cWidths;
    bool KeyPressed = false;
    int32_t IconColumnsWidth = 0;
    int32_t LastSelectedIndex = 0;
    int32_t TotalFiles() const { return mItems.TotalFiles; }
    void TotalFiles(int32_t n) { mItems.TotalFiles = n; }

    // --- events ---
    fw::Event<bool(fw::Ref<fw::FolderItem> file)> FileClicked;
    fw::Event<void(fw::Ref<fw::FolderItem> folder)> FileDoubleClicked;
    fw::Event<void(fw::Ref<fw::FolderItem> file, int32_t index, fw::Ref<fw::FolderItem> dest, int32_t unused)> DropFile;
    fw::Event<void(fw::Ref<DragPic> item, int32_t left, int32_t top, int32_t width, bool flag)> EditCell;
    fw::Event<void()> StartEditableCell;
    fw::Event<void(fw::Ref<fw::FolderItem> file)> Change;
    fw::Event<void(fw::Ref<fw::FolderItem> folder)> NoFileCMMClick;
    fw::Event<void()> HideEditableCell;
    fw::Event<void()> Open;
    fw::Event<bool(int32_t index, fw::Ref<DragPic> item, int32_t x, int32_t y)> MouseDown;
    fw::Event<bool()> MouseUp;
    fw::Event<void(fw::Ref<DragPic> item, int32_t x, int32_t y)> MouseMoveOverRow;
    fw::Event<void(fw::Ref<fw::Graphics> g, fw::Ref<DragPic> item, int32_t x, int32_t y)> RowBackGroundPaint;
    fw::Event<void(fw::Ref<fw::FolderItem> file)> OpenTab;
    fw::Event<void(fw::Ref<fw::FolderItem> file)> GoUpDir;
    fw::Event<void()> ViewDataChanged;
    fw::Event<void()> FileDroppingDone;
    fw::Event<void()> LostFocus;
    fw::Event<void()> GotFocus;
    fw::Event<void(fw::Ref<fw::FolderItem> folder, fw::Ref<fw::FolderItem> added)> NewDirectoryAdded;
    fw::Event<void(fw::Ref<fw::FolderItem> folder)> DirectoryRemoved;
    fw::Event<void()> StartGotFocus;
    fw::Event<void()> UpdateQuickLook;
    fw::Event<void()> SelectionChanged;

    // --- items and selection ---
    void AddFile(const fw::Ref<FastFolderItem>& record, int32_t depth);
    // Takes items made off the window's thread as their rows, in their order.
    void AddItems(const ItemList::Items& made, int32_t depth);
    // index 0..ListCount inserts there, -2 at the file's place in the view's order.
    void InsertFile(const fw::Ref<fw::FolderItem>& file, int32_t index, int32_t depth);
    // The same for a record read already (on a worker): the view reads nothing.
    void InsertRecord(const fw::Ref<FastFolderItem>& record, int32_t index, int32_t depth);
    void RemoveFile(int32_t index);
    void RemoveFiles(int32_t first, int32_t stop);
    void DeleteAllFiles();
    int32_t FindFileInList(int32_t start, const fw::Ref<fw::FolderItem>& file);
    void SelectAll();
    void RemoveAllSelections();
    // Makes the item at index the only selected one and scrolls it into view.
    void ListIndex(int32_t index);
    void Selected(int32_t index, bool select);
    // The view's order for -2 insertions: by the sort column (HeadingIndex), reversed while
    // DescendingSort, real folders first while the user sorts them first.
    int32_t CompareItems(const fw::Ref<DragPic>& a, const fw::Ref<DragPic>& b) const;
    // The same order with the settings read once, for many comparisons in a row.
    std::function<int32_t(const fw::Ref<DragPic>&, const fw::Ref<DragPic>&)> ItemOrder() const;

    // --- queries ---
    int32_t ListCount() const { return mItems.ListCount(); }
    int32_t SelCount() const { return mItems.SelCount(); }
    int32_t ListIndex() const { return mItems.ListIndex(); }
    int32_t LastIndex() const { return mItems.LastIndex(); }
    fw::Ref<DragPic> Item(int32_t index) const { return mItems.Item(index); }
    fw::Ref<DragPic> LastAddFile() const { return mItems.Item(mItems.LastIndex()); }
    fw::Ref<fw::FolderItem> GetFileRef(int32_t index) const;
    std::string List(int32_t index) const;
    bool IsSelected(int32_t index) const { return mItems.IsSelected(index); }
    bool Selected(int32_t index) const { return mItems.IsSelected(index); }
    int32_t ListRowHeight() const { return RowHeight; }
    int32_t GetItemDepth(int32_t index) const { return mItems.GetItemDepth(index); }
    bool IsColumnVisible(int32_t) const { return false; }
    int32_t ColumnCount() const { return 0; }
    // The selected items, in the order they were selected.
    Items SelectedItems() const { return mItems.mDragging.InOrder(); }
    bool IsConsistent() const { return mItems.IsConsistent(); }

    // --- wrappers ---
    void mChange(const fw::Ref<fw::FolderItem>& file) { Change(file); }
    void mSelectionChanged();
    // Previews the selected items in selection order; items whose file is gone are left out.
    void ShowQuickLook();
    void UpdateProperties();
    void ResetLAstDRaggedOverdp() { LastDraggedOverDp = nullptr; }
    void DragExit() {}
    void DragEnter() {}
    void DragExitRow(int32_t) {}
    void DragEnterRow(int32_t) {}
    void DragOver(int32_t, int32_t) {}
    void CMMClick(const fw::Ref<fw::FolderItem>&) {}

    // --- layout and scrolling ---
    void SetView(int32_t mode);
    void ChangeIconSize(int32_t size);
    void SetColumnWidths(int32_t n);
    int32_t GetIconColumnWidth() const { return mLayout.GetIconColumnWidth(); }
    void SetListColumns();
    void Resized(bool force);
    void AdjustBars();
    void ScrollMe(int32_t dx, int32_t dy);
    int32_t RowToY(int32_t index) const;
    // The item under the view point (x, y); nil when none. Sets ClickedName.
    fw::Ref<DragPic> PicHit(int32_t x, int32_t y);
    bool ClickedName() const { return mClickedName; }
    const FileViewLayout& Layout() const { return mLayout; }
    // Whether view x lies on the item's disclosure triangle (its tree depth picks the column).
    static bool InArrow(const DragPic& item, int32_t x, int32_t y);
    // Rubber band of the list modes (list, details): selects exactly the rows meeting the band between
    // view y1 and y2; other modes ignore it.
    void CheckifObjectInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

    // --- drawing ---
    void Redraw(int32_t x, int32_t y, int32_t w, int32_t h);
    // Redraws the visible part and adjusts the scroll bars. Called on a cooperative thread
    // (a search adding rows) the repaint waits for the next frame, so a burst of calls
    // repaints and adjusts the bars once.
    void Update();
    // How many times Update was called, whatever it repainted.
    int64_t UpdateCalls() const { return updateCalls_; }
    // Whether the whole view shows the application's row and text colours as they are now.
    bool ShowsCurrentColours() const;
    // An Update from a thread waits for its frame.
    bool UpdatePending() const;
    void UpdateRange(int32_t x, int32_t y);
    void RefreshPic(const fw::Ref<DragPic>& item);

    // --- sorting ---
    // Sorts by column (FileColumns::kName to kKind); descending on its own
    // reverses the present order. A sort outside a listing stops the background threads and
    // the drawing, and gives both back on every path, also when the sort fails.
    void Sort(int32_t column, int32_t kind, bool descending, bool listing);
    // A click into the details header at content x.
    void HeaderPressed(int32_t x);
    void ReverseSortOrder();

    // --- background work ---
    fw::Ref<FolderSize> FolderCalc;
    // Starts sizing the listed folders in the background (details mode).
    void StartFolderSizes();
    void KillFolderSizeCounter();

    // --- listing, folder changes and background work (DragCanvasChanges.cpp) ---
    // The folder the view lists (a listing sets it, unless SpringLoaded); nil before.
    fw::Ref<pluginkit::MacAliasMBS> Folder;
    // The view shows a folder opened by spring loading: a listing keeps Folder and starts
    // no thumbnails.
    bool SpringLoaded = false;
    // When the view was last listed, as the framework date's total seconds.
    double LastReloadDate = 0;
    // The running thumbnail thread, or nil (DragCanvasThumbnails.cpp).
    fw::Ref<tThumbnailView> Thumbnails;

    // Shows the folder's entries; the view itself lists nothing (a folder pane does).
    virtual void ListFolderContents(const fw::Ref<fw::FolderItem>&) {}
    // How many listings the view has begun: each ListFolderContents of a folder pane takes
    // the next number as it starts, so a caller that finds more than its own one after the
    // call knows a newer listing owns the view.
    uint64_t ListingNumber() const { return listingNumber_; }
    // A watched folder changed (nil: the view's own). For the view's own folder the view then
    // shows exactly the folder's shown entries: new ones at their sorted places
    // (NewDirectoryAdded for each folder; a renamed one is no new folder), gone ones removed,
    // the others kept with their selection. Another folder beeps. A failure changes nothing
    // more and is logged. The folder is read on workers while the window takes input; the
    // view changes only once the read is in, and a change told meanwhile is merged after.
    void FolderChanged(const fw::Ref<fw::FolderItem>& folder) override;
    // The same, the entries named in `reread` (every one with `all`) read again too when the
    // view shows them: a row whose file's dates, size, kind or flags changed, or whose name
    // another item took (though it was given the freed inode), shows that, at its place in the
    // view's order.
    void FolderChanged(const fw::Ref<fw::FolderItem>& folder, pluginkit::ChangedEntries reread);
    void KillThumbnailThread();
    // Starts a thumbnail thread over the items, stopping the running one first.
    void StartThumbnailThread();
    void UpdateLastReloadDate();
    // The item's thumbnail; raises OutOfBoundsException outside the items.
    void SetThumbnailPic(int32_t index, const fw::Ref<fw::Picture>& pic);
    // True while a look that a drawing asked for is not in (tests wait for them).
    bool LooksPending() const;
    // True while a change of the view's folder is being merged (tests wait for it).
    bool Merging() const { return merge_.running; }

protected:
    void BeginListing() { ++listingNumber_; }
    // A view in a window that is not on screen only marks what to draw at its first paint.
    bool DrawnWhenShown() const;
    // Set by a view that left a change of its folder for later because NoUpdate held it;
    // the next Update with NoUpdate down clears it and calls TakeUpHeldChange.
    bool changeHeld_ = false;
    virtual void TakeUpHeldChange() {}
    // The hidden names a listing of the folder applies beyond its records' own flags.
    static std::string ListingHiddenNames(const fw::Ref<fw::FolderItem>& folder);
    // The same for a folder whose status was read already: whether it is a volume's root.
    static std::string ListingHiddenNames(const fw::Ref<fw::FolderItem>& folder, bool volume);
    // Whether a listing shows the entry, given those names and MGlobals::ShowInvisibles.
    static bool IsShown(const fw::Ref<FastFolderItem>& record, const std::string& hiddenNames, bool showInvisibles);

private:
    // Sets the bars' ranges to the rows, drawing held or not.
    void FitBars();
    uint64_t listingNumber_ = 0;
    // Brings the items in line with the folder in one step: one names-and-inodes read, a
    // status read only for entries the view does not show and those named in `reread`, then
    // the absent and outdated items dropped and the new ones merged in, all with drawing off;
    // a selected item that went, found under no other name, leaves its selection to the item
    // of its kind under its name now. Answers False when the view changed during a read, for
    // the caller to merge again.
    // `read` gets the entries whose status it read, each with the change mark of the folder
    // before the read: a change heard up to that mark needs no read of them again.
    bool MergeFolder(const fw::Ref<fw::FolderItem>& told, const pluginkit::ChangedEntries& reread,
                     std::unordered_map<std::string, uint64_t>& read);
    // A merge waits for its reads; a change told meanwhile is merged after it, with the
    // entries it named.
    struct MergeState {
        bool running = false, again = false;
        pluginkit::ChangedEntries reread;
    } merge_;
    // Cell `to` takes what stands in cell `from`: record, size, thumbnail, depth, selection.
    void MoveCell(int32_t to, int32_t from);
    // Removes the items not marked present; the others close up in their order.
    void DropAbsent(const std::vector<char>& present);
    // Adds the items' contents at their places in the view's order, in one pass.
    void MergeSorted(std::vector<fw::Ref<DragPic>> fresh);
    // Whether `now`, the item under the name of `gone` after a merge found `gone`'s item under
    // no name, takes the user's choice of it: `gone` was chosen and `now` is of its kind (a
    // folder for a folder, a file for a file).
    static bool TakesChoiceOf(DragPic& now, DragPic& gone);

public:
    // --- end of listing, folder changes and background work ---

    // The framework's open and close of the control.
    void Event_Open();
    void Event_Close();
    void Event_Paint(const fw::Ref<fw::Graphics>& g);

    // ==== Input: focus, mouse, keys (DragCanvasFocus.cpp, DragCanvasMouse.cpp, DragCanvasKeys.cpp) ====
    // Focus keeps HasFocus and switches the selection between the two selection colours.
    void Event_GotFocus();
    void Event_LostFocus();
    void Event_EnableMenuItems();
    // The Edit items while the view has the focus (False without it). Copy, Cut and Paste
    // go to the view's browser window, or to AppShell::MainWin for a view on another window;
    // with neither they answer False.
    bool _EditSelectAll_Action();
    bool _EditCopy_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    // Presses select, open tabs, arm the slow-click rename and grab header edges; releases
    // tell single from double clicks. Only the right button makes a contextual click.
    bool Event_MouseDown(int32_t x, int32_t y);
    void Event_MouseUp(int32_t x, int32_t y);
    void Event_MouseMove(int32_t x, int32_t y);
    bool Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
    bool Event_KeyDown(const std::string& key);
    // Selects or deselects the item, appending it to the selection list, and repaints it.
    void SelectFile(const fw::Ref<DragPic>& item, bool select) { mItems.SelectFile(item, select); }
    // One step of resizing the held header column (CurrentColumn) to content x of the
    // pointer: the edge stops at the column's minimum width, later columns keep theirs.
    void ResizeColumn(int32_t x);
    // Type-to-select's prefix and the tick of its last key.
    const std::string& lastKeyPressed() const { return mTypeAhead.lastKeyPressed; }
    int32_t lastKeyPressedAt() const { return mTypeAhead.lastKeyPressedAt; }
    fw::Ref<DragPic> LastClicked() const { return LastClickedDp; }

    // The header edge the last press grabbed (0 to 5), -1 when none.
    int32_t CurrentColumn = -1;
    int32_t OldColumnWidth = 0;
    // Columns were resized without Aqua: the release repaints.
    bool HeadersResized = false;
    // A drop onto the view began since its last press: the release that ends the drop records no
    // click. That release seldom comes here (the drag's loop takes it), so the next press clears it.
    bool JustDropped = false;
    // The press under way began a drag: its release, the one that ends the drag, is no click.
    bool pressDragged_ = false;
    // The release of the last single click, the reference of a double click.
    int32_t mLastClickX = 0;
    int32_t mLastClickY = 0;
    // The last press on an item, the reference of the drag threshold.
    int32_t mLastX = 0;
    int32_t mLastY = 0;

private:
    // Adds the Shift range from the anchor to `target` with drawing off, then repaints once.
    void AddShiftRange(const fw::Ref<DragPic>& target);
    // A key the view takes itself (Event_KeyDown takes it in order with those waiting).
    bool TakeKey(const std::string& key);
    // The common ending of a navigation key: select T (or drop it when its file is gone), alone
    // unless `extend` (Shift held with a navigation key) adds it to the selection.
    bool SelectKeyTarget(int32_t target, char key, bool extend);
    void ScrollToKeyTarget(const DragPic& target, char key);
    // Copy (False) or Cut (True) through the browser window that takes them.
    bool PutOnClipboard(bool cut);
    // Focus marks every selected item and repaints the selection.
    void MarkFocus(bool focused);
    // The framework's input events of the canvas, bound as the view is made (before the
    // item list exists; the handlers run only later).
    bool BindInput();
    bool mInputBound = BindInput();
    TypeAhead mTypeAhead;

public:
    // ==== end of input: focus, mouse, keys ====

    // ==== tree rows and opening items (DragCanvasTree.cpp, DragCanvasOpen.cpp) ====
    // Inserts below row `index` one row at `depth` for each sub-folder of `folder` that is
    // shown (not a package, visible unless invisibles are shown), in name order, and moves
    // the rows behind them down; nothing at all when `insert` is 0. The folder is read to
    // its end; a read that fails beeps, shows its status and inserts nothing. NoUpdate
    // gets back its value on every path.
    void InsertFolderContents(int32_t index, int32_t depth, const fw::Ref<fw::FolderItem>& folder, int32_t insert);
    // The rows of the sub-folders a folder shows (as InsertFolderContents shows them), in
    // the order the file system gives them, read to the folder's end: nothing `read` when
    // the folder is gone or its read failed (`error`, the File Manager status), and the
    // records of the sub-folders it does not show. Reads no program state, so a worker can
    // read them for MergeFolderRows.
    struct FolderRows {
        bool read = false;
        int32_t error = 0;
        Items rows;
        std::vector<fw::Ref<FastFolderItem>> unshown;
    };
    static FolderRows ReadFolderRows(const fw::Ref<fw::FolderItem>& folder, bool showInvisibles);
    // A folder's (device, inode).
    using Identity = std::pair<uint64_t, uint64_t>;
    // An open folder renamed: the rows that were below its row, which named their folders by
    // the old path, are gone; what of them was open and what selected, for ListOpenFolders to
    // bring back once its folder was read again under the new name.
    struct RenamedRow {
        fw::Ref<DragPic> row;
        std::vector<Identity> open, selected;
    };
    // Brings the rows below the open row `index` in line with the sub-folders its folder
    // showed when `fresh` was read: a folder gone loses its row and the rows below it, a new
    // one gets a closed row at its place, a renamed one keeps its row and its selection, and
    // when it is open, answers for it; the row under the name of a selected folder that went
    // (found under no other name) is selected. A folder that could not be read changes nothing.
    // The open rows that go are told in `gone`, when given, with what was open and selected
    // below them. NoUpdate gets back its value.
    std::vector<RenamedRow> MergeFolderRows(int32_t index, FolderRows fresh, std::vector<RenamedRow>* gone = nullptr);
    // The row and what of the rows below it (deeper, up to the next row as high) is open and selected.
    RenamedRow RowAndBelow(int32_t index);
    // A folder's sub-folders as ReadFolderRows reads them and, the same way, those of each of
    // them whose identity is in `open`, and so on down; by the identity of the folder read
    // (`key` for `folder`). A folder that went away meanwhile is not `read` and has no error
    // to tell. Reads no program state, so a worker can read them for ListOpenFolders.
    using OpenFolderRows = std::map<Identity, FolderRows>;
    static OpenFolderRows ReadOpenFolders(const fw::Ref<fw::FolderItem>& folder, const Identity& key,
                                          const std::vector<Identity>& open, bool showInvisibles);
    // Puts below the open row `index`, when no rows are below it, its folder's sub-folders as
    // `read` has them, in name order, each one read there open with its own rows below it, and
    // selects the rows of `selected`; a read that failed shows its status. NoUpdate gets back
    // its value.
    void ListOpenFolders(int32_t index, OpenFolderRows read, const std::vector<Identity>& selected);
    // The (device, inode) of the row's file as its record read it; zeros when unknown.
    static Identity IdentityOf(DragPic& row);
    // Whether a merge leaves out a row for the item of that identity at that path: the cut
    // waiting for its paste (MGlobals::CutOutOfView) took it out of the views. Made once for
    // many questions.
    static std::function<bool(const std::string& path, const Identity& identity)> KeptOutByCut();
    // The row that shows this record now (`hint` is tried first), -1 when none does: what a
    // caller that let events run looks its row up by. A row added or removed above moves the
    // files from cell to cell, so a cell kept from before may show another file by then.
    int32_t RowOf(const fw::Ref<FastFolderItem>& record, int32_t hint = -1) const;
    // The row's expansion flag; False outside the rows.
    bool Expanded(int32_t index) const;
    // Expands or collapses a row: nothing in a plain view; the folder tree overrides it.
    virtual void Expanded(int32_t index, bool value) {}
    // The folders that were open below a collapsed row: their inode numbers in row order,
    // each followed by ",". Outside the rows both raise OutOfBoundsException.
    std::string GetSubDirs(int32_t index) const;
    void SetSubDirs(int32_t index, const std::string& text);

    // Opens an item as a double click does: a folder (or a package while
    // MGlobals::HidePackageContents) is listed here and FileDoubleClicked raised, anything
    // else is launched; a link is followed first, and one that leads nowhere only beeps.
    // An item that is gone removes the row showing it.
    void mFileDoubleClicked(const fw::Ref<fw::FolderItem>& item);
    // Raises EditCell with the window position of the item's name and the rename field's
    // width; nothing for a nil item or one whose file is gone.
    void MakeEditbaleCell(const fw::Ref<DragPic>& item, bool atOnce);
    void mShowEditAbleCell() { StartEditableCell(); }
    int32_t lastClickTicks = 0;

    // Raises NoUpdate for a scope and gives it back the value it had, on every path (the view's
    // owner uses it too, for batch changes it makes to the view).
    class NoUpdateRaised {
    public:
        explicit NoUpdateRaised(DragCanvas& view) : view_(view), was_(view.NoUpdate) { view.NoUpdate = true; }
        ~NoUpdateRaised() { view_.NoUpdate = was_; }
        NoUpdateRaised(const NoUpdateRaised&) = delete;
        NoUpdateRaised& operator=(const NoUpdateRaised&) = delete;

    private:
        DragCanvas& view_;
        bool was_;
    };

protected:
    // An expanded row that is removed collapses first, quietly, so its sub-folders go with it;
    // `going` runs before that, while the rows below it are still there.
    void CollapseRowsWhenRemoved(std::function<void(int32_t row)> going = {});
    // ==== end of tree rows and opening items ====

public:
    // ==== Input: drags, drops, spring loading, contextual menu (input/Drag*.cpp, input/Drop*.cpp,
    //      input/Spring*.cpp, input/Contextual*.cpp) ====
    // Without Aqua, successive drag-overs on the same target.
    int32_t SameIndex = 0;
    int32_t RowsRemoved = 0;
    // Opens the folder under a resting drag; made with the view.
    fw::Ref<SpringLoadingTimer> MyTimer;

    // The canvas's drag, drop and contextual-menu events.
    void Event_MouseDrag(int32_t x, int32_t y);
    void Event_DragEnter(const fw::Ref<fw::DragItem>& obj);
    bool Event_DragOver(int32_t x, int32_t y, const fw::Ref<fw::DragItem>& obj, int32_t action);
    void Event_DragExit(const fw::Ref<fw::DragItem>& obj, int32_t action);
    void Event_DropObject(const fw::Ref<fw::DragItem>& obj, int32_t action);
    bool Event_ConstructContextualMenu(const fw::Ref<fw::MenuItem>& base, int32_t x, int32_t y);
    bool Event_ContextualMenuAction(const fw::Ref<fw::MenuItem>& hitItem);

    // Whether a drag may rest on the item: a folder, an alias to a folder, an application
    // or a package.
    static bool IsDropTarget(const fw::Ref<DragPic>& item);
    // The folder the view shows: the spring-loaded one while SpringLoaded, else its own.
    fw::Ref<fw::FolderItem> ShownFolder() const;
    // A drop taken by the view has not ended yet: it runs after the drag's event, looking at
    // its files on workers.
    bool DropUnderWay() const { return dropsUnderWay_ > 0; }
    struct Drop;
    // Lists the view's own folder again after a spring-loaded opening; nothing otherwise.
    void ReturnFromSpringLoading();
    // The timer opened a folder of the pane in place of the view's own.
    void SpringLoadedInto(const fw::Ref<fw::FolderItem>& folder);

private:
    // Binds the canvas events above when the view is made.
    struct InputBinding {
        explicit InputBinding(DragCanvas& view);
    };
    void DragOutItems(int32_t x, int32_t y);
    void DropHighlight(const fw::Ref<DragPic>& item, bool on);
    // What a drop needs, taken as it arrives without reading the disk (the target row's or
    // the shown folder's whereabouts, the selection, the dragged files, the keys' action).
    std::shared_ptr<Drop> TakeDrop(const fw::Ref<fw::DragItem>& obj);
    // Moves, copies or aliases the dropped files into the target, or opens them with it: the
    // target and each file are looked at on workers first.
    void DropFiles(const Drop& drop);
    // Every end of a drop, a refused one too: the timer stopped, the pane showing its own folder.
    void EndDrop();
    int32_t dropsUnderWay_ = 0;
    // The contextual command on one file; answers False when it ends the walk.
    bool ContextualCommand(const std::string& command, const fw::Ref<fw::FolderItem>& file, bool& changed);
    fw::Ref<fw::FolderItem> springFolder_;
    // The selection's files when the contextual menu was built, highest index first, and the
    // last-selected one: the commands act on these, whatever the view lists meanwhile.
    std::vector<fw::Ref<fw::FolderItem>> menuFiles_;
    fw::Ref<fw::FolderItem> menuLastSelected_;
    InputBinding inputBinding_{*this};

public:
    // ==== end of input: drags, drops, spring loading, contextual menu ====

protected:
    // Moves the item selected last to the end of mPics, so it is drawn over the others; it
    // keeps its SortOrder.
    void BringToFront();

    void Opened() override { Event_Open(); }
    void Closing() override
    {
        closed_ = true;
        Event_Close();
    }
    // The view's window closed: work that waited on a worker meanwhile leaves the view alone.
    bool closed_ = false;

    // The file a click or a key acts on: the item's file where it is now; with `checked`, nil
    // when it is not there (the item then goes), looked at on a worker while the window's
    // events, input included, go on. A view whose reads tell it when its files go answers
    // without looking at the disk.
    virtual fw::Ref<fw::FolderItem> InputFileOf(DragPic& item, bool checked);
    // The keys that chose a target, counted: a key whose target's look ends after a newer key's
    // leaves the selection to that one.
    uint64_t keyTargets_ = 0;
    // A key's target is being looked at: the view's keys typed meanwhile wait for it, in order,
    // with the modifiers they were typed with, and then walk on from the row it chose.
    bool keyLookPending_ = false;
    struct WaitingKey {
        std::string key;
        Qt::KeyboardModifiers modifiers;
    };
    std::deque<WaitingKey> keysWaiting_;

    fw::Ref<DragPic> LastDraggedOverDp;
    // The file of the row a drag rests on, as the latest drag-over found it; nil off the rows.
    // The drop lands there, whichever cell shows it by then: the spring-loading timer forgets
    // LastDraggedOverDp once a row sprang open, and rows come and go while the drag rests.
    fw::Ref<FastFolderItem> restingOn_;
    // The drag that came over the view last and the files selected when it first came: a drop
    // on one of those does nothing, while a row selected since (a folder the drag sprang open)
    // takes it.
    fw::Ref<fw::DragItem> enteredWith_;
    std::vector<Identity> selectedWhenEntered_;
    fw::Ref<DragPic> LastClickedDp;
    int32_t OldIconSize = 0;

    // Switches the automatic wait cursor off for a scope (the calls nest).
    struct WaitCursorOff {
        WaitCursorOff();
        ~WaitCursorOff();
        WaitCursorOff(const WaitCursorOff&) = delete;
        WaitCursorOff& operator=(const WaitCursorOff&) = delete;
    };

private:
    // Moves every item to its cell of the current layout.
    void PlaceAll();
    // Puts `rows` in place of the rows [first, end) and moves the rows behind to their cells.
    void SpliceRows(int32_t first, int32_t end, const std::vector<fw::Ref<DragPic>>& rows);
    void PlaceItem(DragPic& item, int32_t index);
    void SyncLayout();
    void DrawHeader(fw::Graphics& g, int32_t w);
    // Draws the visible items into the backing image now.
    void DrawView(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawItem(const fw::Ref<fw::Graphics>& g, const fw::Ref<DragPic>& item, const fw::Ref<fw::Picture>& pic,
                  int32_t mode, int32_t sx, int32_t sy);
    bool ViewUpdates() const;
    void RepaintAtNextFrame();
    // Reads the looks of the items just drawn on a worker; one that comes in changed is drawn again.
    void ReadLooks(const std::vector<DragPic*>& drawn);

    class SizeRows;

    int64_t updateCalls_ = 0;
    // The colours the whole view was last drawn with; none once a part was drawn with others.
    std::vector<fw::Color> drawnColours_;
    void NoteColours(bool wholeView);
    std::unique_ptr<fw::Timer> frameTimer_;
    std::chrono::steady_clock::time_point frameDue_;   // when the frame asked for is to come

    ItemList mItems;
    FileViewLayout mLayout;
    // The listing started a size thread: a sort starts a fresh one, whether or not the
    // first has finished and let go of itself.
    bool mSizesStarted = false;
    bool mClickedName = false;
    int32_t OldWidth = 0;
    int32_t OldHeight = 0;
};
