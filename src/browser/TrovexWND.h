#pragma once

// The browser window: folder tree, file view, path and search fields, shelf, tab bar, preview
// pane, splitters, scroll bars and toolbar. One class whose members are split over several
// files by responsibility (TrovexWND*.cpp, each says which part it holds). The application
// makes and restores windows through the two constructors and reaches the front one through
// AppShell::MainWin; the preferences store writes each through TransportableItem.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/gui/Window.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"
#include "browser/FolderHistory.h"
#include "browser/RecordLooks.h"
#include "fileview/input/FileViewOwner.h"
#include "fs/FolderLook.h"
#include "host/BrowserHost.h"
#include "prefs/TransportableItem.h"

namespace fw {
class Canvas;
class DragItem;
class FolderItem;
class Graphics;
class MoviePlayer;
class PagePanel;
class Picture;
class ProgressWheel;
class ScrollBar;
class XmlElement;
class XmlNode;
}   // namespace fw
namespace pluginkit {
class MacAliasMBS;
}
class cFileLister;
class cFolderLister;
class DragCanvas;
class dragRect;
class DragPic;
class EditableCell;
class FastFolderItem;
class HIToolbar;
class HIToolbarItem;
class LinksMenuTimer;
class MyCarbonAppevents;
class NavLink;
class NotifyingEditField;
class SearchFieldCanvas;
class SearchTask;
class ShownFolderWatch;
struct SavedTab;
struct SavedWindow;
class TabData;
class TabPicture;
class Tabs;
class ToolbarButton;
class cPathField;
class windowSplitter;

// The declaration reads in two halves: first what the rest of the program may use (the
// constructors, properties, controls, methods, the handlers the controls and menus call), then
// one private block per part, named after the files that hold it.
class TrovexWND : public fw::Window, public TransportableItem, public FileViewOwner {
    friend class BrowserHostImpl;   // the tool windows' way into the window
    // The tests' ways into the private parts (tests/browser).
    friend struct TrovexWNDTestAccess;            // the history and the private tab steps
    friend struct TrovexWNDClipboardTestAccess;   // take the selection and run the commands
    friend struct TrovexWNDShelfTestAccess;       // DeleteMe, OldLW, the hold timer, the first toolbar set
    friend struct TrovexWNDMenusTestAccess;       // set the drawers' shown state

public:
    // A new window showing the start folder of the preferences; True also applies the
    // preferred theme, shelf size and first tab. Make windows with fw::New.
    explicit TrovexWND(bool newWindow);
    // A window restored from a saved "TrovexWindow" element (runs the constructor above with
    // False first).
    explicit TrovexWND(const fw::Ref<fw::XmlNode>& node);
    ~TrovexWND() override;

    // ---- Properties (initial values as a new window has them) ----
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder;                 // the folder shown
    fw::Array<fw::Ref<pluginkit::MacAliasMBS>> SelectedFiles;   // never nil
    int32_t LinksSize = 0;                                      // shelf height: 0 hidden, 20/48/63 small/medium/large
    bool FilterWindowVisible = false;
    fw::Ref<FilterColumn> pFilterFolder;   // the filter drawer shown last; nil before the first
    bool DontRemoveFilterColumnFiles = false;
    int32_t cFlavor = -1;   // colour theme applied, -1 the built-in one

    // ---- Controls (looked up by name on every call; nil when absent) ----
    // The window's toolbar above the content (kept by the window, not a control).
    fw::Ref<HIToolbar> HIToolbar1() const;
    // The folder tree on the left, with its scroll bar.
    fw::Ref<cFolderLister> List1() const;
    fw::Ref<fw::ScrollBar> FolderListvScroll() const;
    // The file pane on the right, with its vertical (1) and horizontal (2) scroll bars.
    fw::Ref<cFileLister> CanvFileList() const;
    fw::Ref<fw::ScrollBar> ScrollBar1() const;
    fw::Ref<fw::ScrollBar> ScrollBar2() const;
    // The path row: the path field; the snap-back button; the search field (its rounded frame,
    // the text field inside it and the wheel turning while a search runs).
    fw::Ref<cPathField> PathField() const;
    fw::Ref<ToolbarButton> btnSnapBAck() const;
    fw::Ref<SearchFieldCanvas> CNVRoundField() const;
    fw::Ref<NotifyingEditField> EdiRoundField() const;
    fw::Ref<fw::ProgressWheel> ArrowsSearch() const;
    // The shelf's link buttons (a control array, index 0 first) and the tab bar.
    fw::Ref<NavLink> FileLink(int32_t index) const;
    fw::Ref<Tabs> TabBar() const;
    // The splitters: RBar between tree and pane, HorizontalResize above the preview,
    // Splitter1 between path field and search field; cDragger is the outline they move.
    fw::Ref<windowSplitter> RBar() const;
    fw::Ref<windowSplitter> HorizontalResize() const;
    fw::Ref<windowSplitter> Splitter1() const;
    fw::Ref<dragRect> cDragger() const;
    // The preview under the tree: its page panel, the picture page and the movie page.
    fw::Ref<fw::PagePanel> PagePanel1() const;
    fw::Ref<fw::Canvas> CnvsPreview() const;
    fw::Ref<fw::MoviePlayer> MoviePlayer1() const;
    // Renaming in place: the text field over a name and the delay before it shows.
    fw::Ref<EditableCell> EditableCell1() const;
    fw::Ref<fw::Timer> EditCellTimer() const;
    // Timer1 lists the tree's choice in the pane once the choosing stops. UpdateFiles is the
    // third timer (off, 500 ms); nothing starts it and its Action does nothing.
    fw::Ref<fw::Timer> Timer1() const;
    fw::Ref<fw::Timer> UpdateFiles() const { return updateFiles_; }

    // ---- Methods ----
    // Shows `show` in a tree rooted at `root`; nil (or a folder that is not there) for either
    // stands for the Desktop, whose place home takes. Read on a worker.
    void GoHome(fw::Ref<fw::FolderItem> show, fw::Ref<fw::FolderItem> root);
    void Reload();
    void SetCurrFolder(fw::Ref<fw::FolderItem> folder);
    void AddLink(fw::Ref<fw::FolderItem> item, bool allWindows, int32_t index) override;
    void DeleteSelectedFiles();
    void ToPasteFiles(bool cut) override;
    void PasteFiles(fw::Ref<fw::FolderItem> destination) override;
    void PasteIntoCurrentFolder() override;
    void InitWindow();
    void StopSearch();
    void SetTheme(int32_t theme, bool allWindows);
    void CreateNewTab(fw::Ref<fw::FolderItem> folder, bool select);
    void CreateNewTextFile();
    // Whether the window still looks for the folder it was made on (its saved tab's or its start
    // folder), whose disk has not answered yet: meanwhile the window says so. A restored window
    // shows its saved tabs meanwhile, each named as being looked for until its own look comes in.
    bool StartLookedFor() const { return start_ != nullptr; }
    // Lists a folder one level deep for the file view, which keeps the items it shows.
    virtual void ListFolder(int32_t index, fw::Ref<fw::FolderItem> folder, bool collectSubfolders);
    // The selection's items, highest view index first, refilled as GetSelectedFiles does; an
    // item that is gone is left out, or given as nil with `keepGone`.
    fw::Array<fw::Ref<fw::FolderItem>> SelectedItems(bool keepGone = false);
    // The settings a closing window leaves behind: "Default_Folder" while windows open at the last
    // place, and "Folder_List_Width". The quit stores them before it saves, in closing order.
    void StoreClosingSettings();
    // A shelf button with member 0's settings and the shared FileLink handlers, registered
    // under "FileLink" with that index (member 0 at construction, the shelf adds the rest).
    fw::Ref<NavLink> NewFileLink(int32_t index);
    // The shelf's own step of adding: the item goes on this window's button at `index`, or on
    // a new last button for -1; answers the button (public for the shelf's callers and tests).
    fw::Ref<NavLink> ShelveItem(const fw::Ref<fw::FolderItem>& item, int32_t index);
    // Shows the items in Get Info windows through the host's opener; beeps without one.
    static void ShowGetInfo(const fw::Array<fw::Ref<fw::FolderItem>>& items, BrowserHost::GetInfoMode mode);
    // Opens the preferences window on the page (0 the first) through the host's opener; beeps
    // without one.
    static void ShowPreferences(int32_t page);
    // The Tag a recent-folder or favourite menu item carries: its folder's alias record in the
    // text form of the saved tabs (Base64 of the record's bytes, one line); "" for nil or an
    // empty record. The item's handler turns it back with MenuTagRecord, so an entry skipped
    // while the list was made moves no other item's target.
    static std::string MenuTag(const fw::Ref<pluginkit::MacAliasMBS>& record);
    // The record a menu item's Tag holds; nil for "" or a text that is no record.
    static fw::Ref<pluginkit::MacAliasMBS> MenuTagRecord(const std::string& tag);

    // TransportableItem: the kind of a composite value (0) and the "TrovexWindow" element.
    int32_t Type() const override { return 0; }
    fw::Ref<fw::XmlElement> AsXMLElement() override;

    // ---- Test seams (nil for none) ----
    // Called with each new window once its controls are made, before its own construction
    // moves any of them.
    static void SetControlsMadeHookForTesting(std::function<void(TrovexWND&)> hook);
    // Runs with each new folder or text file after its name was found free and before it is made.
    static void SetNewItemHookForTesting(std::function<void(const fw::Ref<fw::FolderItem>& item)> hook);

    // ---- Control-event handlers ----
    void HIToolbar1_Error(int32_t error);
    void HIToolbar1_ItemClicked(const std::string& identifier);
    void HIToolbar1_DefaultItems(fw::Array<std::string>& identifiers);
    bool HIToolbar1_ItemCreated(fw::Ref<HIToolbarItem> item);
    void CnvsPreview_Paint(fw::Ref<fw::Graphics> g);
    void List1_FileDroppingDone();
    void List1_GoUpDir(fw::Ref<fw::FolderItem> folder);
    void List1_OpenTab(fw::Ref<fw::FolderItem> folder);
    void List1_RowBackGroundPaint(fw::Ref<fw::Graphics> g, fw::Ref<DragPic> item, int32_t x, int32_t y);
    void List1_DropFile(fw::Ref<fw::FolderItem> file, int32_t index, fw::Ref<fw::FolderItem> dest, int32_t unused);
    bool List1_MouseDown(int32_t index, fw::Ref<DragPic> item, int32_t x, int32_t y);
    void List1_Change(fw::Ref<fw::FolderItem> folder);
    void List1_EditCell(fw::Ref<DragPic> item, int32_t left, int32_t top, int32_t width, bool flag);
    void List1_StartEditableCell();
    void List1_HideEditableCell();
    void List1_FileDoubleClicked(fw::Ref<fw::FolderItem> folder);
    void List1_ExpandRow(int32_t row);
    void List1_Open();
    bool List1_FileClicked(fw::Ref<fw::FolderItem> folder);
    void CanvFileList_NewDirectoryAdded(fw::Ref<fw::FolderItem> folder, fw::Ref<fw::FolderItem> added);
    void CanvFileList_DirectoryRemoved(fw::Ref<fw::FolderItem> folder);
    void CanvFileList_ViewDataChanged();
    void CanvFileList_OpenTab(fw::Ref<fw::FolderItem> folder);
    bool CanvFileList_MouseDown(int32_t index, fw::Ref<DragPic> item, int32_t x, int32_t y);
    void CanvFileList_Open();
    void CanvFileList_HideEditableCell();
    void CanvFileList_NoFileCMMClick(fw::Ref<fw::FolderItem> folder);
    void CanvFileList_Change(fw::Ref<fw::FolderItem> file);
    void CanvFileList_StartEditableCell();
    void CanvFileList_EditCell(fw::Ref<DragPic> item, int32_t left, int32_t top, int32_t width, bool flag);
    void CanvFileList_FileDoubleClicked(fw::Ref<fw::FolderItem> folder);
    bool CNVRoundField_ClearClicked();
    void CNVRoundField_ToolboxError(const std::string& message, int32_t code);
    void CNVRoundField_Open();
    bool EdiRoundField_KeyDown(const std::string& key);
    void FileLink_MouseExit(int32_t index);
    void FileLink_MouseDown(int32_t index);
    void FileLink_MouseMove(int32_t index, int32_t x, int32_t y);
    void FileLink_Open(int32_t index);
    void FileLink_DropObject(int32_t index, fw::Ref<fw::DragItem> drag, int32_t action);
    void FileLink_MouseUp(int32_t index, int32_t x, int32_t y);
    void FileLink_Action(int32_t index);
    void PathField_GoToFolder(fw::Ref<fw::FolderItem> folder);
    void PathField_Open();
    void Timer1_Action();
    void EditCellTimer_Action();
    void UpdateFiles_Action() {}
    bool ScrollBar1_MouseDown(int32_t x, int32_t y);
    void ScrollBar1_Open();
    void ScrollBar1_ValueChanged();
    bool ScrollBar2_MouseDown(int32_t x, int32_t y);
    void ScrollBar2_Open();
    void ScrollBar2_ValueChanged();
    void HorizontalResize_startSplit(bool byCall);
    void HorizontalResize_windowSplit(int32_t dx, int32_t dy, bool final);
    void HorizontalResize_Open();
    void HorizontalResize_MouseExit();
    void HorizontalResize_MouseEnter();
    bool FolderListvScroll_MouseDown(int32_t x, int32_t y);
    void FolderListvScroll_Open();
    void FolderListvScroll_ValueChanged();
    void EditableCell1_LostFocus();
    bool EditableCell1_KeyDown(const std::string& key);
    void Splitter1_startSplit(bool byCall);
    void Splitter1_MouseEnter();
    void Splitter1_MouseExit();
    void Splitter1_Open();
    void Splitter1_windowSplit(int32_t dx, int32_t dy, bool final);
    void TabBar_HideTabs();
    void TabBar_CreateNewTab();
    void TabBar_PictureAction(int32_t tabIndex, fw::Ref<TabPicture> badge);
    void TabBar_TabAction(fw::Ref<TabData> tab);
    void TabBar_Open();
    void btnSnapBAck_Open();
    void btnSnapBAck_Action();
    void RBar_startSplit(bool byCall);
    void RBar_Open();
    void RBar_MouseExit();
    void RBar_MouseEnter();
    void RBar_windowSplit(int32_t dx, int32_t dy, bool final);

    // ---- Window events ----
    void Event_Minimize() override;
    void Event_Maximize() override;
    bool Event_KeyDown(const std::string& key) override;
    void Event_Paint(fw::Ref<fw::Graphics> g) override;
    void Event_Close() override;
    void Event_Deactivate() override;
    void Event_EnableMenuItems() override;
    bool Event_MouseDown(int32_t x, int32_t y) override;
    void Event_Activate() override;
    void Event_Moved() override;
    void Event_DropObject(fw::Ref<fw::DragItem> drag, int32_t action) override;
    void Event_Resizing() override;
    void Event_Resized() override;
    void Event_Open() override;
    bool Event_CancelClose(bool appQuitting) override { return false; }

    // ---- Menu handlers ----
    bool _FileNewFolder_Action();
    bool _FileOpen_Action();
    bool _FileMoveToTrash_Action();
    bool _FileGetInfo_Action();
    bool _FileDuplicate_Action();
    bool _FileMakeAlias_Action();
    bool _ToolsBatchInfoChanger_Action();
    bool _ToolsPermanentlyDelete_Action();
    bool _FileOpenIn_Action();
    bool _links_Action(int32_t index);
    bool _FileRevealInFinder_Action();
    bool _ToolsSaveFileList_Action();
    bool _ToolsPreviewFile_Action();
    bool _GoParentDirectory_Action();
    bool _MGoBack_Action();
    bool _MGoForward_Action();
    bool _ViewAsList_Action();
    bool _ViewDetails_Action();
    bool _subRecentFiles_Action(int32_t index);
    bool _iconsize16_Action();
    bool _iconsize24_Action();
    bool _iconsize32_Action();
    bool _iconsize48_Action();
    bool _iconsize64_Action();
    bool _iconsize128_Action();
    bool _ViewShowFolderBanks_Action();
    bool _ViewShowFilterColumn_Action();
    bool _GoRefreshList_Action();
    bool _GoHome_Action();
    bool _ArrangeByName_Action();
    bool _ArrangeByDateModified_Action();
    bool _ArrangeByDateCreated_Action();
    bool _ArrangeBySize_Action();
    bool _ArrangeByReverse_Action();
    bool _ViewAsicons_Action();
    bool _ArrangeByKind_Action();
    bool _FileAddToShelf_Action();
    bool _FileShowOriginal_Action();
    bool _FolderIconSize16_Action();
    bool _FolderIconSize24_Action();
    bool _FolderIconSize48_Action();
    bool _FolderIconSize64_Action();
    bool _FolderIconSize128_Action();
    bool _FolderIconSize32_Action();
    bool _ViewShowInvisibleFiles_Action();
    bool _IconViewColumnsBestFit_Action();
    bool _IconViewColumns10_Action();
    bool _iconViewColumns2_Action();
    bool _IconViewColumns3_Action();
    bool _IconViewColumns4_Action();
    bool _IconViewColumns5_Action();
    bool _FileNewTab_Action();
    bool _FileCLoseTab_Action();
    bool _ThemesDefault_Action();
    bool _MenuThemes_Action(int32_t index);
    bool _ShelfSizeHide_Action();
    bool _ShelfSizeLarge_Action();
    bool _ShelfSizeMedium_Action();
    bool _ShelfSizeSmall_Action();
    bool _FindFindFile_Action();
    bool _ViewShowTabBar_Action();
    bool _FlavorsAddTheme_Action();
    bool _GoGoToSnapBack_Action();
    bool _GoMarkFolderAsSnapBack_Action();
    bool _GoApplications_Action();
    bool _GoComputer_Action();
    bool _GoDocuments_Action();
    bool _ViewAsThumbnails_Action();
    bool _WindowNextTab_Action();
    bool _WIndowPreviousTab_Action();
    bool _ViewAsCompactList_Action();
    // The File menu's Find item does nothing in a browser window.
    bool _FileFind_Action();

protected:
    // Build steps run by fw::Window::Construct.
    void Layout() override;
    void CreateControls() override;
    void BindEvents() override;
    void AddMenuHandlers() override;
    void _CreateControls0();

    // Navigation and history (TrovexWNDNavigation.cpp).
    void SetCurrFolder(fw::Ref<fw::FolderItem> folder, bool updateWindow, bool addToHistory);
    // The same with the folder as a worker looked at it: nothing of it is read here.
    void SetCurrFolder(const FolderLook& look, bool updateWindow, bool addToHistory);
    void GoBack(int32_t steps);
    void GoUp();
    void GoForward(int32_t steps);
    void OpenItem(fw::Ref<fw::FolderItem> application, bool unused);
    void AddFileToHistory(fw::Ref<fw::FolderItem> folder);
    void AddFileToHistory(const FolderLook& look);
    fw::Array<fw::Ref<pluginkit::MacAliasMBS>> HistoryList;
    // Whether the history holds an entry before or after the current one: Go's Back and
    // Forward and the toolbar's items of the same names follow these.
    bool CanGoBack() const;
    bool CanGoForward() const;
    // Whether going up goes somewhere, from what the window knows of the folder it shows (reads
    // nothing): Go's Enclosing Folder and the toolbar's Parent item follow it.
    bool CanGoUp() const;
    // The toolbar's Back, Forward and Parent items take up the state Go's items are enabled
    // from (TrovexWNDToolbar.cpp).
    void SyncGoItems();
    void EnableGoItem(HIToolbarItem& item);

    // The selection (TrovexWNDClipboard.cpp). `taken`, when given, takes the records of the
    // selected rows too, for a cut to take them out of the view.
    void GetSelectedFiles(std::vector<fw::Ref<FastFolderItem>>* taken);
    void GetSelectedFiles();
    void GetSelectedInfo();

    // The shelf (TrovexWNDShelf.cpp).
    void DeleteMe(int32_t index, bool allWindows);
    int32_t OldLW = 0;

    // New items (TrovexWNDNewItems.cpp).
    void CreateNewFolder();

    // The preview (TrovexWNDPreview.cpp).
    void PreviewFile(fw::Ref<fw::FolderItem> file);
    void ResetPreview();
    // A pie chart of "label,value;label,value..." drawn into g at (left, top), width x height;
    // nothing when the values sum to 0.
    void DrawGraph(fw::Ref<fw::Graphics> g, int32_t left, int32_t top, int32_t width, int32_t height,
                   const std::string& data);
    // The preview group (its splitter and page panel) is designed left of the window; this brings
    // it under the folder tree, at the tree's left edge.
    void PlacePreviewGroup();
    fw::Ref<fw::Picture> ThePicture;

    // The drawers (TrovexWNDViewCommands.cpp, TrovexWNDSplitters.cpp).
    void PositionDrawers();
    // Makes and shows a new filter drawer into pFilterFolder; beeps and answers False when
    // none can be made.
    bool ShowFilterWindow();
    // The View menu item and the toolbar item: closes the filter column when it is shown,
    // else shows a new one.
    void ToggleFilterColumn();
    bool StacksVisible = false;

    // Tabs (TrovexWNDTabs.cpp).
    void GoToNextTab();

    // Volume events (TrovexWNDConstruction.cpp).
    fw::Ref<MyCarbonAppevents> aevents;

private:
    // Pastes into `destination`, or into the folder `recorded` resolves to when it is given.
    void PasteInto(fw::Ref<fw::FolderItem> destination, const fw::Ref<pluginkit::MacAliasMBS>& recorded);

    // ---- Construction and saved state (TrovexWNDConstruction.cpp, TrovexWNDSavedState.cpp) ----
    // The body both constructors share (the Boolean constructor's own work); `saved`, when
    // given, names the saved tabs whose selected one is shown in place of the start-up rule's
    // folder. It begins the start's look (TrovexWNDStart.cpp); the pane is not listed yet.
    void ConstructNew(bool newWindow, const SavedWindow* saved = nullptr);
    // Lists the start folder in the pane, unless another navigation came first.
    void ListStartFolder();
    uint64_t startStep_ = 0;
    fw::Ref<fw::FolderItem> startFolder_;

    // ---- The start (TrovexWNDStart.cpp) ----
    // What a window opens on, read on a worker: home's tree opened down to the start folder,
    // the saved tabs whose folders are still there, and the folders their tabs show.
    struct StartLook;
    // The start's look shared with its worker, and what the window knows until it comes.
    struct StartRead;
    std::shared_ptr<StartRead> start_;
    // Has a worker look for the start folder and the saved tabs (`saved` nil for a new window).
    void BeginStart(bool newWindow, const SavedWindow* saved);
    // Waits for the start's look at most MGlobals::StartPatienceMs, with no event handled meanwhile. When
    // it came, opens the window on it and answers True; otherwise the window shows its folder as
    // being looked for and opens on the look when it comes (TakeLateStart).
    bool AwaitStart();
    void TakeLateStart();
    // The tree, the current folder and the tabs from the look; `late` once the window was shown.
    void OpenStart(const StartLook& look, bool late);
    // A window whose user went elsewhere before its look came in: a tree that a navigation of the
    // user's filled takes the look's heading and stays where it is; one still empty gets the tree
    // it would have had there.
    void FillEmptyTree(const StartLook& look);
    // A restored window's saved tabs take their looks: the selected one the window's, unless the
    // user went elsewhere meanwhile, and the others those that came.
    void OpenSavedTabs(const StartLook& look, bool superseded);
    void ShowStartLookedFor();
    // The saved tabs a restored window shows while they are looked for (tabs on): each holds the
    // item it was made on, named by its saved path and read nothing of, until its look comes in
    // or the user sends it elsewhere; a save writes it as it was saved.
    struct LookedForTab {
        fw::Ref<TabData> tab;
        fw::Ref<fw::FolderItem> placeholder;
        std::string text;   // its saved reference
        size_t slot = 0;    // its place among the saved tabs
    };
    std::vector<LookedForTab> lookedForTabs_;
    // The start's looks, kept while the window lives: the saved tabs' come in after the start's.
    std::shared_ptr<StartRead> tabsRead_;
    // The navigation that showed the selected tab as being looked for: its look coming in, the
    // tab opens unless another navigation came since.
    uint64_t lookedForStep_ = 0;
    // Adds a saved tab, named as being looked for, at `slot` among the saved tabs; reads nothing.
    void ShowSavedTab(const SavedTab& saved, size_t slot);
    // The tab's entry while it is looked for, nil otherwise.
    const LookedForTab* LookedFor(const fw::Ref<TabData>& tab) const;
    // The saved tabs whose looks came in become tabs on their folders, or go when gone.
    void TakeTabLooks();
    void TakeTabLook(size_t slot, const fw::Ref<fw::FolderItem>& folder);
    // The window shows the tab, or the folder at `path`, as being looked for: its title and path
    // field say so and its pane is empty; nothing of it is read.
    void ShowTabLookedFor(const fw::Ref<TabData>& tab);
    void ShowFolderLookedFor(const std::string& path);
    // The folder a tab on `folder` shows (an alias stands for the item it leads to, looked up
    // again in its own folder; a folder that no longer resolves gives home), nil when neither is
    // there. Reads the disk: any thread.
    static fw::Ref<fw::FolderItem> TabFolder(fw::Ref<fw::FolderItem> folder);
    // Adds a tab on a folder checked already; reads nothing.
    void AddTab(const fw::Ref<fw::FolderItem>& folder, bool select);
    // A tab on the folder, with the pane's view settings and (after the first) its close box,
    // not added yet; reads nothing.
    fw::Ref<TabData> NewTab(const fw::Ref<fw::FolderItem>& folder);
    // The saved state of a "TrovexWindow" element, applied after ConstructNew(false).
    void RestoreFrom(const SavedWindow& saved);
    // Applies the saved bounds (fitted to the screens first), divider and shelf.
    void RestoreBounds(const SavedWindow& saved);

    // ---- Layout, events and scroll bars (TrovexWNDLayout.cpp, TrovexWNDEvents.cpp,
    // TrovexWNDScroll.cpp, TrovexWNDSplitters.cpp) ----
    void BindFileLink(NavLink& link);
    // Whether the controls are all made: size events come already while Layout runs.
    bool HasControls() const;
    // Closes the path field's completion list when it is open.
    void CloseCompletionList();
    // The two views recompute their scroll bars' ranges.
    void AdjustViewBars();
    // A shelf-row drop or contextual click reaches the shelf only between the path field's
    // bottom and the view's top (window coordinates).
    bool InShelfRow(int32_t y, int32_t viewTop) const;
    void ResizeWindow();
    fw::Ref<fw::Timer> timer1_;
    fw::Ref<fw::Timer> editCellTimer_;
    // The user's action count when a slow click readied the rename field: the field opens when
    // the delay runs out only if it is still the same (fw::UserActionCount).
    uint64_t renameReadiedAt_ = 0;
    // Shows the rename field, `drop` lower than the name's line; the tree scrolls sideways first
    // when the name leaves the field hardly any room.
    void ShowEditableCell(int32_t drop);
    // The tree back where it was before it scrolled sideways for the rename field.
    void ScrollTreeBack();
    std::optional<int32_t> treeScrolledFrom_;
    fw::Ref<fw::Timer> updateFiles_;

    // ---- Navigation and history (TrovexWNDNavigation.cpp) ----
    // The folder "the Desktop" stands for when it is shown: the home folder, else "/".
    static fw::Ref<fw::FolderItem> HomeOrRoot();
    // Whether the folder is the Desktop (the tree's special top level); an invalid one is.
    static bool IsDesktopFolder(const fw::Ref<fw::FolderItem>& folder);
    // Home's tree (`show` opened under `root`) and its current folder, made before the pane
    // reads: answers the folder the pane is to list.
    fw::Ref<fw::FolderItem> OpenHome(fw::Ref<fw::FolderItem> show, fw::Ref<fw::FolderItem> root);
    // What going home reads of the disk (any thread), and the opening made from it.
    struct HomeLook {
        bool desktopRoot = false;
        bool headed = false;   // the tree's heading names `heading`
        std::string heading;
        FolderLook target;
    };
    static HomeLook LookAtHome(const fw::Ref<fw::FolderItem>& show, const fw::Ref<fw::FolderItem>& root);
    fw::Ref<fw::FolderItem> OpenHome(const HomeLook& look, const fw::Ref<fw::FolderItem>& root);
    // The tree's top level as the look found it, in place of its rows, opened down to `target`
    // (nil: left closed), and drawn. Reads on workers.
    void FillTree(const HomeLook& look, const fw::Ref<fw::FolderItem>& root, const fw::Ref<fw::FolderItem>& target);
    // The tree opened down to a folder the user went to, with its row selected. A tree not yet
    // given its top level (the start's look is still to come) gets it first. Reads on workers.
    void OpenTreeTo(const fw::Ref<fw::FolderItem>& folder);
    bool treeFilled_ = false;   // the tree was given its top level
    // The start's late look leaves alone the path field the user types in.
    bool keepTypedPath_ = false;
    fw::Ref<fw::FolderItem> ResolvedCurrFolder() const;
    // Whether the current folder is the one of that identity, as its record was made: reads nothing.
    bool IsCurrentFolder(uint64_t device, uint64_t inode) const;
    // Each navigation takes the next step number. The pane's read lets the user start another
    // navigation; a step that finds a newer one begun when its read ends leaves the tree, the
    // path field, the tab and the history to that one.
    uint64_t navigationStep_ = 0;
    // The step whose tree choice the list timer (timer1_) is to list; a newer one drops it.
    uint64_t timerStep_ = 0;
    uint64_t BeginNavigation() { return ++navigationStep_; }
    // The latest folder chosen in the tree, counted: its look on a worker ends in nothing once
    // another is chosen.
    uint64_t treeChoice_ = 0;
    // Makes the folder of that alias record, named so, the current folder (`volume`: a volume's
    // root); nothing else follows.
    void TakeCurrFolder(fw::Ref<pluginkit::MacAliasMBS> record, const std::string& name, bool volume);
    bool Superseded(uint64_t step) const { return step != navigationStep_; }
    // The pane lists the folder for navigation `step`; False when a newer navigation or
    // listing began during the read.
    bool ListInPane(uint64_t step, const fw::Ref<fw::FolderItem>& folder);
    // Shows the folder in both views and the tree as one navigation step.
    void ShowHistoryFolder(int32_t position);
    // Shows a folder as one navigation step: the tree opened down to it (unless `expandTree`
    // is False), the pane listing it, and it made current with the history updated. The folder
    // is looked at on a worker, input held; nothing is shown when it is not there.
    void ShowFolder(const fw::Ref<fw::FolderItem>& folder, bool expandTree);
    // A folder to show as looked at on a worker, and whether the pane lists it (a folder or an
    // alias of one); not there when it is gone.
    struct ShowLook {
        FolderLook look;
        bool listed = false;
    };
    // Reads it on the calling thread; reads no program state.
    static ShowLook ReadShowLook(const fw::Ref<fw::FolderItem>& folder);
    // The same for a folder looked at already (on a worker), listed in the pane when `listed`:
    // reads nothing of it.
    void ShowFolder(const FolderLook& look, bool listed, bool expandTree);
    int32_t HistoryListPos = 0;
    FolderHistory history_;   // the identities beside HistoryList

    // ---- The current folder followed (TrovexWNDFollow.cpp) ----
    // Follows the folder just made current: renamed (or a folder above it), the window names it
    // by its new name and path; gone, the window says so and its pane is emptied.
    void FollowCurrFolder(const fw::Ref<fw::FolderItem>& folder);
    void CurrFolderMoved(const std::string& path, const fw::Ref<pluginkit::MacAliasMBS>& record, bool remade);
    void CurrFolderGone();
    // A tab chosen whose folder is found neither where it was nor by its record: the window shows
    // that folder as gone (its pane empty) and goes on looking for it by the tab's record.
    void ShowTabFolderGone(const fw::Ref<TabData>& tab, const std::string& path);
    // The window says that the current folder (at `shownPath_`) is gone.
    void SayCurrFolderGone();
    // The title, the path field and the tabs showing the current folder (at `shownPath_`)
    // name it by `name` and `path` from now on.
    void NameCurrFolder(const std::string& name, const std::string& path, const fw::Ref<fw::FolderItem>& folder);
    std::unique_ptr<ShownFolderWatch> followed_;   // made by the first navigation
    std::string shownPath_;                        // the current folder's path as last found
    bool shownGone_ = false;                       // the current folder was found gone

    // ---- Saved state (TrovexWNDSavedState.cpp) ----
    // The saved references of the tabs' folders and of the shelf's items, "" for one left out.
    struct ReferenceTexts {
        std::vector<std::string> tabs, links;
    };
    // As the disk has them now, read on a worker; when the disk does not answer soon, what the
    // window knows of them.
    ReferenceTexts SavedReferences() const;
    // Whether a save writes the saved tabs back as they were: while the start is looked for in a
    // window that does not show them (tabs off).
    bool KeepsSavedTabs() const;
    // The saved links of a restored window that a worker is still looking at, in order: each
    // goes on the shelf when its look comes in, and is saved as it was until then.
    struct SavedLinksRead {
        TrovexWND* window = nullptr;
        std::deque<fw::Ref<pluginkit::MacAliasMBS>> left;
    };
    std::shared_ptr<SavedLinksRead> savedLinks_;
    // Has a worker look at the saved links' items in turn, the window going on meanwhile.
    void ShelveSavedLinks(const std::vector<fw::Ref<pluginkit::MacAliasMBS>>& records);

    // ---- Tabs and the path row (TrovexWNDTabs.cpp) ----
    void ShowHideTabBar(bool show);
    void GoToPreviousTab();
    // Puts the search group (snap-back button, splitter, search field, wheel) on the path
    // field's row and shares the row out at the splitter.
    void AlignPathRow();

    // ---- Themes (TrovexWNDThemes.cpp) ----
    // The five colour globals of the built-in theme.
    static void ApplyBuiltInTheme();
    // Path field colours of a theme refresh; the background is the even or odd rows colour.
    void RefreshThemeColours(bool evenRowsBackground);

    // ---- Search field (TrovexWNDSearch.cpp) ----
    fw::Ref<SearchTask> Searcher;

    // ---- Clipboard (TrovexWNDClipboard.cpp) ----
    // The view the last GetSelectedFiles took its selection from; nil when none.
    fw::Ref<DragCanvas> selectionSource_;
    // Selected rows whose items were gone when the last GetSelectedFiles ran.
    int32_t selectedGone_ = 0;

    // ---- Pane (TrovexWNDPane.cpp) ----
    // Gives the folder, its record read already (on a worker), a row among the children of the
    // open tree row `parentRow`, in name order after any open child's rows; a closed row gets
    // none. The tree reads nothing.
    void InsertTreeChild(const fw::Ref<FastFolderItem>& record, int32_t parentRow);
    // What the tree needs of a folder new to it, read on a worker, of a copy of `added` (it may be
    // on a disk that does not answer), while the window takes input.
    struct NewChildLook {
        fw::Ref<FastFolderItem> record;   // nil when it is not there
        bool realDirectory = false;       // a folder to walk into: no package, no alias
        uint64_t device = 0, inode = 0;   // of its parent
        bool intoListed = false;          // `into` is the folder the pane lists
    };
    NewChildLook LookAtNewChild(const fw::Ref<fw::FolderItem>& added, const fw::Ref<fw::FolderItem>& into = nullptr);
    // The tree row InsertTreeChild made last, known again by its folder's identity.
    struct InsertedChild {
        int32_t row = -1;
        uint64_t dev = 0, ino = 0;
    };
    InsertedChild lastInsertedChild_;
    // The empty-area menu's choice carried out: a command's tag, or an ancestor folder's.
    void DoEmptyAreaChoice(const std::string& tag, const fw::Ref<fw::FolderItem>& folder);

    // ---- Shelf (TrovexWNDShelf.cpp, TrovexWNDShelfLinks.cpp) ----
    void ShowLinksBar(int32_t size);
    // Lays the tree, the pane, their bars and the divider out below the path row and the shelf,
    // down to the window's bottom.
    void PlacePanes();
    // What adding an item to the shelf needs to know of it, read in one go (on a worker: the
    // disk may not answer), a plain value afterwards.
    struct ShelfCandidate {
        fw::Ref<fw::FolderItem> item;
        bool there = false;
        bool visible = true;
        uint64_t device = 0, inode = 0;
        fw::Ref<pluginkit::MacAliasMBS> record;
        std::string name, path;   // shown by the button and the Favorites menu
    };
    // Reads the candidate on the calling thread; reads no program state.
    static ShelfCandidate ReadShelfCandidate(const fw::Ref<fw::FolderItem>& item);
    // Where one button's item is now: found, and by which identity.
    struct ShelfFind {
        const NavLink* link = nullptr;
        bool found = false;
        uint64_t device = 0, inode = 0;
    };
    // Where this window's buttons lead now, copies of their records resolved on a worker (keys
    // typed meanwhile wait), or with `onWorker` False on the calling thread.
    std::vector<ShelfFind> FindShelfItems(bool onWorker) const;
    // The item read already goes on the shelf of this window (or, `allWindows`, of every one).
    void AddLink(ShelfCandidate candidate, bool allWindows, int32_t index);
    // ShelveItem with the item and the buttons' items read already: reads nothing.
    fw::Ref<NavLink> ShelveItem(const ShelfCandidate& candidate, int32_t index, const std::vector<ShelfFind>& finds);
    // This window's button linking the item that `record` names (by the identity it was
    // recorded with, so a gone item is found too); -1 when none does.
    int32_t ShelfIndexOf(const fw::Ref<pluginkit::MacAliasMBS>& record) const;
    // Removes the link of the button at `index`: the later links move one button left, and
    // the last button is closed.
    void RemoveShelfLink(int32_t index);
    // The command menu of a link (Open, Reveal, Display In List, Get Info, Remove).
    // `folderLike`: the item is a folder or an alias of one, as the press found it.
    void ShelfLinkMenu(int32_t index, const fw::Ref<fw::FolderItem>& item, bool folderLike);
    // A press that popped the command menu or removed its link is no click: its release
    // runs no action (the button under it may show another link by then).
    bool shelfPressSpent_ = false;
    bool shelfClickSpent_ = false;
    // A window stays hidden until it is whole, so its first paint is at its saved size, with
    // its bars and tabs; its pane then reads its folder as a navigation does.
    bool hiddenUntilWhole_ = false;
    // The button closed last: its own mouse handling may still be running.
    fw::Ref<NavLink> closedShelfLink_;
    // Switches the hold timer off. It is kept until the next press: the mouse may leave the
    // button while the timer's own menu is up.
    void StopMenuTimer();
    fw::Ref<LinksMenuTimer> MenuTimer;
    fw::Ref<LinksMenuTimer> stoppedMenuTimer_;

    // ---- Toolbar (TrovexWNDToolbar.cpp, TrovexWNDToolbarMember.cpp) ----
    // The toolbar's allowed identifiers, and the items a toolbar without any is given.
    static fw::Array<std::string> ToolbarIdentifiers();
    static fw::Array<std::string> FirstToolbarItems();
    // The toolbar member, knowing this window as its owner.
    fw::Ref<HIToolbar> NewToolbarMember();
    // The toolbar's views menu: the chosen view mode through the View menu's commands.
    void ShowViewsMenu();
    fw::Ref<HIToolbar> toolbar_;

    // ---- File commands (TrovexWNDFileCommands.cpp, TrovexWNDNewItems.cpp) ----
    // Makes a new empty folder or text file in the current folder under the first free
    // default name; a name taken meanwhile moves on to the next number.
    void CreateNewItem(bool folder);
    // Moves one resolved item of the selection to the Trash, refusing a volume; True when it went.
    bool TrashSelectedItem(const fw::Ref<fw::FolderItem>& item);

    // ---- Menus (TrovexWNDMenus.cpp) ----
    // The three item lists, made again from the history, the shelf and the themes.
    void MakeRecentFolderItems();
    void MakeFavoriteItems();
    void MakeThemeItems();

    // ---- View and Go commands (TrovexWNDViewCommands.cpp, TrovexWNDGoCommands.cpp) ----
    // The 1-based history position a recent-folder menu member names, 0 for none.
    int32_t RecentFolderPosition(int32_t member) const;
    // The shelf button a favourites menu member names, nil for none.
    fw::Ref<NavLink> FavouriteButton(int32_t member) const;
    // Shows the standard place that `place` finds as ShowFolder does; nothing for a missing one.
    void ShowStandardPlace(fw::Ref<fw::FolderItem> (*place)(int32_t));

    // ---- What the menus know of folders, read on workers (TrovexWNDMenus.cpp) ----
    // The shown folder is a volume's root, as its look found when it was shown: there is no
    // enclosing folder to go up to.
    bool shownVolume_ = false;
    // What workers last found of the history entries' and the shelf links' folders.
    RecordLooks recordLooks_;
    // The history entries the Go menu lists (the newest ten), newest first.
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> RecentEntries() const;
};
