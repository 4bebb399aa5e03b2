// The window's saved state: the "TrovexWindow" element written at quit, and the values
// SavedWindow reads from it applied at start.

#include "browser/TrovexWND.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bars/ShelfLink.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "bars/windowSplitter.h"
#include "browser/SavedWindow.h"
#include "browser/WindowStart.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/HeapPages.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/TransportManager.h"

namespace {

constexpr int32_t kMinWidth = 400;
constexpr int32_t kMinHeight = 200;

void AppendNumber(const fw::Ref<fw::XmlElement>& parent, const std::string& name, int32_t value)
{
    auto e = TransportManager::NewXMLElement(name);
    e->AppendChild(TransportManager::NewXMLText(std::to_string(value)));
    parent->AppendChild(e);
}

// A list of references ("Tabs", "Links"): one child per text that is not empty, named by the
// prefix and the item's place.
fw::Ref<fw::XmlElement> ReferenceList(const std::string& name, const std::string& prefix,
                                      const std::vector<std::string>& texts)
{
    auto list = TransportManager::NewXMLElement(name);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        auto child = TransportManager::NewXMLElement(prefix + std::to_string(i));
        child->AppendChild(TransportManager::NewXMLText(texts[i]));
        list->AppendChild(child);
    }
    return list;
}

// The size code of a shelf height in pixels, as the shelf-size menu reads it.
int32_t ShelfSizeCode(int32_t pixels)
{
    if (pixels <= 0) return 0;
    if (pixels <= 32) return 1;
    if (pixels <= 48) return 2;
    return 3;
}

}   // namespace

fw::Ref<fw::XmlElement> TrovexWND::AsXMLElement()
{
    auto e = TransportManager::NewXMLElement("TrovexWindow");
    // A drawer is not saved, nor the room the window gave it.
    const Bounds bounds = BoundsWithoutDrawers();
    AppendNumber(e, "left", bounds.left);
    AppendNumber(e, "top", bounds.top);
    AppendNumber(e, "width", bounds.width);
    AppendNumber(e, "height", bounds.height);
    auto divider = RBar();
    AppendNumber(e, "FolderWidth", divider ? static_cast<int32_t>(divider->Left) : 0);
    AppendNumber(e, "Links_Size", LinksSize);

    auto bar = TabBar();
    // A window that does not show its saved tabs keeps them as they were saved until the start's
    // look comes in; one that shows them is saved as the user left it.
    if (KeepsSavedTabs()) {
        if (start_->savedActive) AppendNumber(e, "ActiveTab", *start_->savedActive);
    } else if (bar && bar->ActiveTab()) {
        AppendNumber(e, "ActiveTab", bar->Visible ? bar->ActiveTabIndex() : -1);
    }
    const ReferenceTexts references = SavedReferences();
    e->AppendChild(ReferenceList("Tabs", "tab", references.tabs));
    AppendNumber(e, "Selected_Flavor", cFlavor);
    // The links the user put on the shelf; last, so the children before keep their places.
    e->AppendChild(ReferenceList("Links", "link", references.links));
    return e;
}

bool TrovexWND::KeepsSavedTabs() const { return start_ && !start_->tabsShown; }

TrovexWND::ReferenceTexts TrovexWND::SavedReferences() const
{
    // What the window knows is taken before the wait: its buttons and tabs may change while
    // the window's events go on (a restored link that comes in, say). The workers get copies.
    struct Tab {
        std::string path;
        bool shown = false;                 // the selected tab, showing the folder the window found
        std::optional<std::string> saved;   // a tab still looked for: its saved reference
    };
    std::vector<Tab> tabs;
    const auto bar = TabBar();
    for (int32_t i = 0; bar && !KeepsSavedTabs() && i < bar->TabCount(); ++i) {
        Tab tab;
        if (const LookedForTab* lookedFor = LookedFor(bar->TData[i])) {
            tab.saved = lookedFor->text;
        } else {
            const fw::Ref<fw::FolderItem> folder = bar->TData[i]->GetFile();
            tab.path = folder ? folder->NativePath() : std::string();
            tab.shown = bar->TData[i]->Selected && CurrFolder && !shownGone_ && tab.path == shownPath_;
        }
        tabs.push_back(std::move(tab));
    }
    const std::string shownText = CurrFolder ? SavedReferenceText(CurrFolder) : std::string();
    struct Link {
        fw::Ref<pluginkit::MacAliasMBS> copy;
        std::string known;   // the button's record as saved; "" for one a worker found gone
    };
    std::vector<Link> links;
    for (int32_t i = 1; const auto link = FileLink(i); ++i) {
        const RecordLooks::Look* look = recordLooks_.Of(link->TheFile);
        links.push_back(
            {RecordCopy(link->TheFile), look && !look->found ? std::string() : SavedReferenceText(link->TheFile)});
    }
    // Saved links still being looked at since the start stay as they were saved.
    std::vector<std::string> stillRead;
    if (savedLinks_)
        for (const auto& record : savedLinks_->left) stillRead.push_back(SavedReferenceText(record));

    // Each read on a worker of its own, as it is on the disk now ("" for an item that is gone):
    // one whose disk does not answer holds up no other.
    std::vector<std::function<std::string()>> reads;
    for (const Tab& tab : tabs)
        reads.emplace_back([path = tab.path] {
            return path.empty() ? std::string() : SavedReferenceText(fw::FolderItem::FromPath(path));
        });
    for (const Link& link : links)
        reads.emplace_back([record = link.copy] { return SavedReferenceText(FileCommands::ResolveAlias(record)); });
    const std::vector<std::optional<std::string>> texts = ReadOnWorkersFor(std::move(reads), kClosingPatienceMs);

    // What the disk did not tell is what the window knows: the shown folder's tab by the
    // window's record of it, the shelf's items by their buttons' records; another tab is left out.
    ReferenceTexts references;
    if (KeepsSavedTabs()) references.tabs = start_->savedTabs;
    for (size_t i = 0; i < tabs.size(); ++i)
        references.tabs.push_back(tabs[i].saved   ? *tabs[i].saved
                                  : texts[i]      ? *texts[i]
                                  : tabs[i].shown ? shownText
                                                  : std::string());
    for (size_t i = 0; i < links.size(); ++i) {
        const auto& text = texts[tabs.size() + i];
        references.links.push_back(text ? *text : links[i].known);
    }
    references.links.insert(references.links.end(), stillRead.begin(), stillRead.end());
    return references;
}

void TrovexWND::RestoreFrom(const SavedWindow& saved)
{
    // A start makes many windows in a row: the heap they grew is put on huge pages as it grows.
    fw::HeapPages::FollowGrowth();
    try {
        RestoreBounds(saved);
        if (saved.flavor) cFlavor = *saved.flavor;
        ShelveSavedLinks(saved.links);

        // The tabs come with the start's look.
        auto bar = TabBar();
        if (!MGlobals::pUseTabs && bar && bar->Visible) ShowHideTabBar(false);
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "TrovexWND.Constructor");
    }
}

void TrovexWND::ShelveSavedLinks(const std::vector<fw::Ref<pluginkit::MacAliasMBS>>& records)
{
    if (records.empty()) return;
    savedLinks_ = std::make_shared<SavedLinksRead>();
    savedLinks_->window = this;
    savedLinks_->left.assign(records.begin(), records.end());
    // One worker looks at them in their order, so the buttons come in that order; a disk that
    // does not answer holds up its link and those after it, not the window or the start.
    std::vector<fw::Ref<pluginkit::MacAliasMBS>> copies;
    for (const auto& record : records) copies.push_back(RecordCopy(record));
    fw::StartOnWorkerThread([weak = std::weak_ptr<SavedLinksRead>(savedLinks_), copies = std::move(copies)] {
        for (const auto& record : copies) {
            ShelfCandidate candidate;
            try {
                candidate = ReadShelfCandidate(SavedItemOf(*record));
            } catch (...) {
                // Nothing was learnt: the link is left out, as one whose item is gone.
            }
            fw::PostToMainThread([weak, candidate = std::move(candidate)] {
                const auto read = weak.lock();
                if (!read || read->left.empty()) return;
                read->left.pop_front();
                TrovexWND& w = *read->window;
                if (!w.Destroying()) w.ShelveItem(candidate, -1, {});
            });
        }
    });
}

void TrovexWND::RestoreBounds(const SavedWindow& saved)
{
    std::vector<SavedWindow::Area> screens;
    for (int32_t i = 0; i < fw::ScreenCount(); ++i)
        if (auto s = fw::Screen(i))
            screens.push_back({s->AvailableLeft(), s->AvailableTop(), s->AvailableWidth(), s->AvailableHeight()});
    // Fitted before anything is sized: the controls and their pictures follow the window's size.
    const SavedWindow::Bounds b = saved.FittedBounds({Left, Top, Width, Height}, screens, kMinWidth, kMinHeight);
    Width = b.width;
    Height = b.height;
    Left = b.left;
    Top = b.top;

    if (saved.linksSize) ShowLinksBar(ShelfSizeCode(*saved.linksSize));
    auto divider = RBar();
    if (divider && saved.folderWidth) {
        int32_t value = *saved.folderWidth;
        if (value > Width - 20) value = 220;
        divider->Left = std::max(value, 1);
        RBar_windowSplit(0, 0, true);
    }
}
