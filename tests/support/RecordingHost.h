#pragma once

// The one stand-in for BrowserHost in tests. RecordingOpeners, over any host (the program's own
// among them), records every opener's call in place of a tool window and registers the host
// while it lives. RecordingHost adds browser windows of the test's making: each is a plain
// window whose pane is a list of items plus a log of what was asked of it; the host records
// what it is asked to do to its windows (refresh, theme, closing settings) and makes and
// restores windows as the program asks. Header only, like NullBrowserHost: the host interface
// lives in a layer its library does not link.

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/BrowserHost.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/TransportManager.h"
#include "support/GuiFixture.h"
#include "support/NullBrowserHost.h"

namespace testsupport {

// One call of an opener, or of the filter drawer it made.
struct OpenerCall {
    std::string opener;               // the Openers member, or "filterFiles"/"clear"/"close"
    std::vector<std::string> items;   // the names of the items given, in order
    int32_t value = 0;                // the Get Info mode, the page, or 1 for show and 0 for hide
    const fw::Window* window = nullptr;
    friend bool operator==(const OpenerCall&, const OpenerCall&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const OpenerCall& c)
{
    out << c.opener << "(";
    for (const std::string& item : c.items) out << item << " ";
    return out << "value " << c.value << ", window " << c.window << ")";
}

// `Host` with every opener recording into `calls`; searchTask answers nil unless `search` is set.
// It is the registered host while it lives, and then puts back the one registered before.
template <class Host>
class RecordingOpeners : public Host {
public:
    using Items = BrowserHost::Items;

    // With `install` False the openers start empty, as the host it stands in for has them.
    explicit RecordingOpeners(bool install = true) : before_(BrowserHost::Register(this))
    {
        if (install) InstallAll();
    }
    ~RecordingOpeners() override { BrowserHost::Register(before_); }
    RecordingOpeners(const RecordingOpeners&) = delete;
    RecordingOpeners& operator=(const RecordingOpeners&) = delete;

    void InstallAll()
    {
        BrowserHost::Openers& o = this->openers();
        o.getInfo = [this](const Items& items, BrowserHost::GetInfoMode mode) {
            Note({"getInfo", Names(items), static_cast<int32_t>(mode)});
        };
        o.batchInfoChanger = [this] { Note({"batchInfoChanger", {}}); };
        o.preferences = [this](int32_t page) { Note({"preferences", {}, page}); };
        o.deleteWindow = [this](const Items& items, fw::Window& w) { Note({"deleteWindow", Names(items), 0, &w}); };
        o.saveFileList = [this](fw::Window& w) { Note({"saveFileList", {}, 0, &w}); };
        o.stacksDrawer = [this](fw::Window& w, bool show) { Note({"stacksDrawer", {}, show ? 1 : 0, &w}); };
        o.filterDrawer = [this](fw::Window& w) -> fw::Ref<FilterColumn> {
            Note({"filterDrawer", {}, 1, &w});
            return fw::New<Column>(*this, w);
        };
        o.searchTask = [this] {
            Note({"searchTask", {}});
            return search;
        };
        o.puzzle = [this] { Note({"puzzle", {}}); };
    }

    // Takes out one opener by its member name, as a program built without that window.
    void Remove(const std::string& opener)
    {
        BrowserHost::Openers& o = this->openers();
        if (opener == "getInfo") o.getInfo = nullptr;
        else if (opener == "batchInfoChanger") o.batchInfoChanger = nullptr;
        else if (opener == "preferences") o.preferences = nullptr;
        else if (opener == "deleteWindow") o.deleteWindow = nullptr;
        else if (opener == "saveFileList") o.saveFileList = nullptr;
        else if (opener == "stacksDrawer") o.stacksDrawer = nullptr;
        else if (opener == "filterDrawer") o.filterDrawer = nullptr;
        else if (opener == "searchTask") o.searchTask = nullptr;
        else if (opener == "puzzle") o.puzzle = nullptr;
        else throw std::invalid_argument("no opener " + opener);
    }
    void RemoveAll() { this->openers() = BrowserHost::Openers{}; }

    static std::vector<std::string> Names(const Items& items)
    {
        std::vector<std::string> names;
        for (int64_t i = 0; i <= items.Ubound(); ++i) names.push_back(items[i] ? items[i]->Name() : "<nil>");
        return names;
    }

    std::vector<OpenerCall> calls;
    fw::Ref<SearchTask> search;

private:
    // A filter drawer that records what its window asks of it.
    class Column : public FilterColumn {
    public:
        Column(RecordingOpeners& host, const fw::Window& window) : host_(host), window_(&window) {}
        fw::Ref<cFileLister> FilterFileLst() const override { return nullptr; }
        void FilterFiles(const fw::Ref<fw::FolderItem>& folder) override
        {
            host_.Note({"filterFiles", {folder ? folder->Name() : "<nil>"}, 0, window_});
        }
        void Clear() override { host_.Note({"clear", {}, 0, window_}); }
        void Close() override { host_.Note({"close", {}, 0, window_}); }

    private:
        RecordingOpeners& host_;
        const fw::Window* window_;
    };

    void Note(OpenerCall call) { calls.push_back(std::move(call)); }
    BrowserHost* before_;
};

// A browser window as a test's saved window set holds it: <TrovexWindow><Label>label</Label>
// </TrovexWindow>. One labelled "!" cannot describe itself, as a window whose state cannot be read.
class SavedLabel : public TransportableItem {
public:
    explicit SavedLabel(std::string label) : label_(std::move(label)) {}
    int32_t Type() const override { return 0; }
    fw::Ref<fw::XmlElement> AsXMLElement() override
    {
        if (label_ == "!") throw fw::IOException("cannot describe the window");
        fw::Ref<fw::XmlElement> e = TransportManager::NewXMLElement("TrovexWindow");
        e->AppendChild(TransportManager::NewTextElement("Label", label_));
        return e;
    }
    // The label of a saved window ("<none>" for none).
    static std::string Of(const fw::Ref<fw::XmlNode>& node)
    {
        return node && node->FirstChild() ? TransportManager::ElementText(node->FirstChild()) : "<none>";
    }

private:
    std::string label_;
};

// A host whose browser windows are the test's: plain windows, each with a pane that is a list
// of items plus a log of what was asked of it. What it is asked to do to a window beyond that
// it records, or leaves undone as NullBrowserHost does.
class RecordingHost : public RecordingOpeners<NullBrowserHost> {
public:
    // Its openers start empty unless `install`: a test installs those it drives.
    explicit RecordingHost(bool install = false) : RecordingOpeners(install) {}

    struct Browser {
        fw::Ref<fw::Window> window;
        std::string name;                         // tells the windows apart in the logs
        std::vector<PaneItem> items;              // the pane, in the order it shows them
        std::string listing;                      // a folder the pane lists again at each notice
        std::set<std::string> selectedNames;      // selected when the pane lists `listing`
        fw::Ref<pluginkit::MacAliasMBS> folder;   // the current folder, nil for none
        fw::Ref<pluginkit::MacAliasMBS> listed;   // the folder the pane listed, nil for none
        int32_t theme = -1;
        std::vector<std::string> paneCalls;   // "noUpdate 1", "noUpdate 0", "notify", "update"
        mutable int itemReads = 0;            // how often the pane's items were asked for
    };

    // Opens a browser window in front of the others: an empty window of that size, titled and
    // named `name` ("Browser <count>" when empty).
    fw::Ref<fw::Window> AddWindow(int32_t width = 694, int32_t height = 300, std::string name = "")
    {
        if (name.empty()) name = "Browser " + std::to_string(browsers.size() + 1);
        auto w = fw::New<EmptyWindow>(width, height);
        w->Title = name;
        return Adopt(w, name);
    }
    // Counts `window` as a browser window named `name`, in front of the others.
    fw::Ref<fw::Window> Adopt(const fw::Ref<fw::Window>& window, const std::string& name)
    {
        Browser b;
        b.window = window;
        b.name = name;
        browsers.insert(browsers.begin(), std::move(b));
        return window;
    }
    Browser* Find(const fw::Window& w)
    {
        for (Browser& b : browsers)
            if (b.window.get() == &w) return &b;
        return nullptr;
    }
    const Browser* Find(const fw::Window& w) const { return const_cast<RecordingHost*>(this)->Find(w); }
    std::string NameOf(const fw::Window& w) const
    {
        const Browser* b = Find(w);
        return b ? b->name : "?";
    }

    // The pane of `w` shows these paths, in this order.
    void ShowItems(const fw::Window& w, const std::vector<std::string>& paths)
    {
        Browser* b = Find(w);
        b->items.clear();
        for (const std::string& p : paths) b->items.push_back(Item(p, false));
    }
    // The window shows `folder`, its current and listed folder: the pane lists it (dot-files
    // left out, by name as bytes, the names in `selectedNames` selected) and lists it again at
    // each change notice.
    void ListFolder(const fw::Window& w, const std::string& folder)
    {
        Browser* b = Find(w);
        b->listing = folder;
        b->folder = b->listed = Record(folder);
        Reread(w);
    }
    // Lists the window's folder again, as the pane does after a change notice.
    void Reread(const fw::Window& w)
    {
        Browser* b = Find(w);
        std::vector<std::string> names;
        if (DIR* d = ::opendir(b->listing.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (!n.empty() && n[0] != '.') names.push_back(n);
            }
            ::closedir(d);
        }
        std::sort(names.begin(), names.end());
        b->items.clear();
        for (const std::string& n : names)
            b->items.push_back(Item(b->listing + "/" + n, b->selectedNames.count(n) > 0));
    }
    // A new browser window in front whose pane lists `folder`, those of `selected` selected.
    fw::Ref<fw::Window> OpenFolder(const std::string& folder, std::set<std::string> selected = {})
    {
        fw::Ref<fw::Window> w = AddWindow();
        Find(*w)->selectedNames = std::move(selected);
        ListFolder(*w, folder);
        return w;
    }
    // The window's current folder is `path` ("" for none), and its name is what the window gives
    // the desktop, as a browser window gives it; its pane lists on as before.
    void SetFolder(fw::Window& w, const std::string& path)
    {
        Find(w)->folder = path.empty() ? nullptr : Record(path);
        if (!path.empty()) w.DesktopTitle = fw::FolderItem::FromPath(path)->DisplayName();
    }

    bool IsBrowserWindow(const fw::Window& w) const override { return Find(w) != nullptr; }
    fw::Ref<fw::Window> FrontBrowserWindow() const override
    {
        for (const Browser& b : browsers)
            if (b.window->IsOpen()) return b.window;
        return nullptr;
    }
    fw::Array<fw::Ref<fw::Window>> BrowserWindows() const override
    {
        fw::Array<fw::Ref<fw::Window>> open;
        for (const Browser& b : browsers)
            if (b.window->IsOpen()) open.Append(b.window);
        return open;
    }
    fw::Ref<pluginkit::MacAliasMBS> CurrFolder(const fw::Window& w) const override
    {
        const Browser* b = Find(w);
        return b ? b->folder : nullptr;
    }
    fw::Ref<pluginkit::MacAliasMBS> ListedFolder(const fw::Window& w) const override
    {
        const Browser* b = Find(w);
        return b ? b->listed : nullptr;
    }
    std::vector<PaneItem> PaneItems(const fw::Window& w) const override
    {
        const Browser* b = Find(w);
        if (!b) return {};
        ++b->itemReads;
        return b->items;
    }
    void SetPaneNoUpdate(fw::Window& w, bool noUpdate) override
    {
        if (Browser* b = Find(w)) b->paneCalls.push_back(noUpdate ? "noUpdate 1" : "noUpdate 0");
    }
    void NotifyPaneOfChange(fw::Window& w) override
    {
        Browser* b = Find(w);
        if (!b) return;
        b->paneCalls.push_back("notify");
        if (!b->listing.empty()) Reread(w);
    }
    void UpdatePane(fw::Window& w) override
    {
        if (Browser* b = Find(w)) b->paneCalls.push_back("update");
    }

    void RefreshWindow(fw::Window& w) override
    {
        refreshed.push_back(NameOf(w));
        if (duringRefresh) duringRefresh(w);
    }
    int32_t Theme(const fw::Window& w) const override
    {
        const Browser* b = Find(w);
        return b ? b->theme : -1;
    }
    void SetTheme(fw::Window& w, int32_t theme, bool allWindows) override
    {
        if (Browser* b = Find(w)) b->theme = theme;
        themesSet.push_back(NameOf(w) + "=" + std::to_string(theme) + (allWindows ? " all" : ""));
    }

    // The program's own ways to a browser window: each makes one by `makeWindow` (an empty
    // window when unset), named "new" or by the saved label, and counts it in front.
    fw::Ref<fw::Window> NewBrowserWindow() override
    {
        fw::Ref<fw::Window> w = Make("new");
        made.push_back(w);
        return w;
    }
    // Restores a window saved as a SavedLabel, named by its label; restoring the one labelled
    // `failOn` raises, as a constructor that cannot restore it.
    fw::Ref<fw::Window> RestoreBrowserWindow(const fw::Ref<fw::XmlNode>& node) override
    {
        const std::string label = SavedLabel::Of(node);
        restored.push_back(label);
        if (onRestore) onRestore(label);
        if (label == failOn) throw fw::OutOfBoundsException("cannot restore " + label);
        return Make(label);
    }
    // The window as the saved set writes it, labelled with its name.
    fw::Ref<TransportableItem> SavedState(const fw::Ref<fw::Window>& w) const override
    {
        return fw::New<SavedLabel>(w ? NameOf(*w) : "?");
    }
    void StoreClosingSettings(fw::Window& w) override { closingStored.push_back(NameOf(w)); }

    std::vector<Browser> browsers;                    // front first, closed ones too
    std::vector<std::string> refreshed;               // the names of the windows refreshed, in order
    std::vector<std::string> themesSet;               // "name=theme", " all" added for every window
    std::function<void(fw::Window&)> duringRefresh;   // runs as each window is refreshed
    std::function<fw::Ref<fw::Window>(const std::string& name)> makeWindow;
    std::vector<fw::Ref<fw::Window>> made;   // by NewBrowserWindow
    std::vector<std::string> restored;       // the labels restored, in order
    std::string failOn;
    std::function<void(const std::string& label)> onRestore;   // runs as each restore begins
    std::vector<std::string> closingStored;                    // the windows whose closing settings were stored

private:
    fw::Ref<fw::Window> Make(const std::string& name)
    {
        if (!makeWindow) return AddWindow(694, 300, name);
        return Adopt(makeWindow(name), name);
    }
    static fw::Ref<pluginkit::MacAliasMBS> Record(const std::string& path)
    {
        auto record = fw::New<pluginkit::MacAliasMBS>();
        record->Create(nullptr, fw::FolderItem::FromPath(path));
        return record;
    }
    static PaneItem Item(const std::string& path, bool selected)
    {
        PaneItem item;
        item.file = fw::FolderItem::FromPath(path);
        item.device = item.file->DeviceNumber();
        item.inode = item.file->InodeNumber();
        item.selected = selected;
        return item;
    }
};

}   // namespace testsupport
