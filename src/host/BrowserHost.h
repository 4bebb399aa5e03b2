#pragma once

// The one way between the browser windows and the tool windows (Get Info, the batch changer,
// preferences, the drawers, the save list, the delete window, search, the puzzle). The
// browser layer implements it over its windows, the application registers that
// implementation at start-up, and tests replace it once with a fake. Tool windows include
// this header, never the browser's; the browser reaches the tool windows only through the
// openers it holds.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Array.h"
#include "platform/fw/values/Ref.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/TransportableItem.h"

class SearchTask;
class cFileLister;

// A browser window's filter drawer as the window holds it: made anew each time the window shows
// its filter column, kept until the window closes the column again.
class FilterColumn {
public:
    virtual ~FilterColumn() = default;
    // The drawer's file list: it shows the folder selected in the window, and a search started
    // from the window puts its hits there.
    virtual fw::Ref<cFileLister> FilterFileLst() const = 0;
    // Lists the folder in the drawer under its chosen filter.
    virtual void FilterFiles(const fw::Ref<fw::FolderItem>& folder) = 0;
    // Empties the drawer's list (the window selected a file or moved to another folder).
    virtual void Clear() = 0;
    virtual void Close() = 0;
};

class BrowserHost {
public:
    virtual ~BrowserHost() = default;

    // The registered host, or nil before start-up registers one.
    static BrowserHost* Get();
    // Registers `host` (nil removes it); answers the one it replaces.
    static BrowserHost* Register(BrowserHost* host);

    // ---- Browser windows ----

    // A browser window made by its constructor for a new window, not shown yet.
    virtual fw::Ref<fw::Window> NewBrowserWindow() = 0;
    // A browser window restored from a saved "TrovexWindow" element, not shown yet.
    virtual fw::Ref<fw::Window> RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node) = 0;
    virtual bool IsBrowserWindow(const fw::Window& window) const = 0;
    // The browser window a tool acts on: the one activated last (AppShell::MainWin) while it
    // is open, else the front-most open browser window; nil when none is open.
    virtual fw::Ref<fw::Window> FrontBrowserWindow() const = 0;
    // Every open browser window, front first.
    virtual fw::Array<fw::Ref<fw::Window>> BrowserWindows() const = 0;
    // The window's current folder as its alias record (nil when it has none).
    virtual fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& window) const = 0;
    // The browser window as the value the saved window set writes (its "TrovexWindow").
    virtual fw::Ref<TransportableItem> SavedState(const fw::Ref<fw::Window>& window) const = 0;
    // Stores the settings the browser window leaves behind when it closes.
    virtual void StoreClosingSettings(fw::Window& window) = 0;

    // ---- The window's file pane ----

    // One item of a pane, as the pane shows it.
    struct PaneItem {
        fw::Ref<fw::FolderItem> file;   // nil where the item has no file record
        uint64_t device = 0;            // the identity the listing saw
        uint64_t inode = 0;
        bool selected = false;
    };
    // The folder the pane listed last (DragCanvas.Folder); nil before its first listing.
    virtual fw::Ref<pluginkit::MacAliasMBS> ListedFolder(const fw::Window& window) const = 0;
    // The pane's items in the order it shows them.
    virtual std::vector<PaneItem> PaneItems(const fw::Window& window) const = 0;
    // The pane's selected items, highest view index first, as the browser's file commands
    // take them; an item whose file is gone is left out.
    virtual fw::Array<fw::Ref<fw::FolderItem>> SelectedItems(fw::Window& window) = 0;
    // Holds back (True) or allows the pane's redrawing (DragCanvas.NoUpdate).
    virtual void SetPaneNoUpdate(fw::Window& window, bool noUpdate) = 0;
    // Announces a change of the pane's own folder through its folder watcher; a pane not
    // held back merges it at once, before it draws again.
    virtual void NotifyPaneOfChange(fw::Window& window) = 0;
    // The same for a change of the entries the pane shows (their dates, sizes or flags): the
    // pane reads those entries again when it merges.
    virtual void NotifyPaneOfChangedEntries(fw::Window& window) { NotifyPaneOfChange(window); }
    // Redraws the visible part of the pane unless it is held back.
    virtual void UpdatePane(fw::Window& window) = 0;
    // Whether the window's folder tree still reads a folder it asked for, or the window still
    // looks for the folder it was made on.
    virtual bool TreeReading(const fw::Window&) const { return false; }

    // Holds a window's pane back (SetPaneNoUpdate) while it lives, so that a run of changes
    // is neither merged nor drawn one by one, and lets it go however the scope ends: the pane
    // redraws again, and with kAnnounceChange it is told its folder changed and redraws at
    // once. A window closed meanwhile is left alone; without a host or window nothing is held.
    class PaneHold {
    public:
        enum Release { kLetGo, kAnnounceChange };
        PaneHold(BrowserHost* host, fw::Ref<fw::Window> window, Release release = kLetGo);
        ~PaneHold();
        PaneHold(const PaneHold&) = delete;
        PaneHold& operator=(const PaneHold&) = delete;

    private:
        BrowserHost* host_;
        fw::Ref<fw::Window> window_;
        Release release_;
    };

    // ---- Every browser window ----

    // After the preferences change: the window reads its list font again, rebuilds the
    // details columns, lists its folder afresh, lays its views out and redraws them.
    virtual void RefreshWindow(fw::Window& window) = 0;
    // RefreshWindow for every open browser window, each once, the front-most last, yielding
    // after each; a window that closes meanwhile is passed over.
    void RefreshAllWindows();
    // The colour theme the window shows (-1 the built-in one).
    virtual int32_t Theme(const fw::Window& window) const = 0;
    // Applies colour theme `theme`; with `allWindows` it becomes the program's theme and every
    // open browser window takes it.
    virtual void SetTheme(fw::Window& window, int32_t theme, bool allWindows) = 0;
    // Opens the folder in a new tab of the window (selected when `select`).
    virtual void NewTab(fw::Window& window, const fw::Ref<fw::FolderItem>& folder, bool select) = 0;
    // Shows the folder in the window as one navigation step.
    virtual void ShowFolder(fw::Window& window, const fw::Ref<fw::FolderItem>& folder) = 0;
    // Stops the window's running search, if any.
    virtual void StopSearch(fw::Window& window) = 0;
    // A folder double-clicked in the window's filter drawer: the search stops and the window
    // shows the folder's parent as a double click in its file pane would, leaving the drawer's
    // list as it is.
    virtual void ShowParentFromFilterColumn(fw::Window& window, const fw::Ref<fw::FolderItem>& folder) = 0;
    // The filter drawer was narrowed away: the window counts its column as hidden, so that the
    // next command makes a new drawer.
    virtual void FilterColumnHidden(fw::Window& window) = 0;

    // ---- What the browser needs of the tool windows ----
    //
    // The application installs the opener of each tool window it has. An opener left empty
    // means "not available": the browser disables the menu items that would reach it, and a
    // command that reaches it all the same beeps and changes no state.
    // Openers are called on the main thread; none is called while another one runs.

    using Items = fw::Array<fw::Ref<fw::FolderItem>>;
    enum class GetInfoMode { NewWindowPerItem, SharedWindow };

    struct Openers {
        // Get Info for the items (highest view index first): one new window per item, or the
        // one shared window that the empty-area and shelf menus reuse.
        std::function<void(const Items& items, GetInfoMode mode)> getInfo;
        std::function<void()> batchInfoChanger;
        // Preferences on a page (0 the first, kAppearancePage; kKeepPage keeps the page the
        // window shows).
        std::function<void(int32_t page)> preferences;
        // The delete window for the items, asked for from `window`.
        std::function<void(const Items& items, fw::Window& window)> deleteWindow;
        std::function<void(fw::Window& window)> saveFileList;
        // The one stacks drawer: shown within the window (True) or closed (False).
        std::function<void(fw::Window& window, bool show)> stacksDrawer;
        // A new filter drawer for the window, shown; nil when none could be made. The window
        // closes it through the drawer itself.
        std::function<fw::Ref<FilterColumn>(fw::Window& window)> filterDrawer;
        // A new search (nil while no engine can make one).
        std::function<fw::Ref<SearchTask>()> searchTask;
        std::function<void()> puzzle;
    };
    static constexpr int32_t kKeepPage = -1;
    static constexpr int32_t kAppearancePage = 2;

    Openers& openers() { return openers_; }
    const Openers& openers() const { return openers_; }
    // The registered host's openers; all empty while no host is registered.
    static const Openers& Installed();
    // Calls the opener with the arguments; without one it beeps and answers False.
    template <class R, class... P, class... A>
    static bool Call(const std::function<R(P...)>& opener, A&&... args)
    {
        if (!opener) {
            NotAvailable();
            return false;
        }
        opener(std::forward<A>(args)...);
        return true;
    }
    // What a command whose window is not installed does: beep.
    static void NotAvailable();

private:
    Openers openers_;
};
