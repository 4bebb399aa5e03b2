#pragma once

// The recording stand-in for BrowserHost: every opener records its calls in place of a tool
// window (RecordingOpeners, over any host, the program's own among them), and RecordingHost,
// a host without browser windows, also records each call that asks a window to change.
// Header only, like NullBrowserHost: the host interface lives in a layer its library does
// not link.

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/BrowserHost.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Window.h"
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
template <class Host>
class RecordingOpeners : public Host {
public:
    using Items = BrowserHost::Items;

    // With `install` False the openers start empty, as the host it stands in for has them.
    explicit RecordingOpeners(bool install = true)
    {
        if (install) InstallAll();
    }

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
};

// A host without browser windows of its own that records its openers' calls in `calls`; what it
// is asked to do to a window it leaves undone, as NullBrowserHost does.
class RecordingHost : public RecordingOpeners<NullBrowserHost> {
public:
    using RecordingOpeners::RecordingOpeners;
};

}   // namespace testsupport
