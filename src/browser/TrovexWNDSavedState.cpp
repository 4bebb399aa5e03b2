// The window's saved state: the "TrovexWindow" element written at quit, and the values
// SavedWindow reads from it applied at start.

#include "browser/TrovexWND.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bars/ShelfLink.h"
#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "bars/windowSplitter.h"
#include "browser/SavedWindow.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/HeapPages.h"
#include "platform/fw/values/Xml.h"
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

// A list of references ("Tabs", "Links"): one child per item that can still be recorded,
// named by the prefix and the item's place.
template <class ItemAt>
fw::Ref<fw::XmlElement> ReferenceList(const std::string& name, const std::string& prefix, int32_t count, ItemAt itemAt)
{
    auto list = TransportManager::NewXMLElement(name);
    for (int32_t i = 0; i < count; ++i) {
        const std::string text = SavedReferenceText(itemAt(i));
        if (!text.empty()) {
            auto child = TransportManager::NewXMLElement(prefix + std::to_string(i));
            child->AppendChild(TransportManager::NewXMLText(text));
            list->AppendChild(child);
        }
        fw::YieldToEventLoop();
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
    if (bar && bar->ActiveTab()) AppendNumber(e, "ActiveTab", bar->Visible ? bar->ActiveTabIndex() : -1);
    e->AppendChild(ReferenceList("Tabs", "tab", bar ? bar->TabCount() : 0,
                                 [&bar](int32_t i) { return bar->TData[i]->GetFile(); }));
    AppendNumber(e, "Selected_Flavor", cFlavor);
    // The links the user put on the shelf; last, so the children before keep their places.
    int32_t links = 0;
    while (FileLink(links + 1)) ++links;
    e->AppendChild(ReferenceList("Links", "link", links, [this](int32_t i) {
        auto link = FileLink(i + 1);
        return link ? FileCommands::ResolveAlias(link->TheFile) : nullptr;
    }));
    return e;
}

void TrovexWND::RestoreFrom(const fw::Ref<fw::XmlNode>& node)
{
    // A start makes many windows in a row: the heap they grew is put on huge pages as it grows.
    fw::HeapPages::FollowGrowth();
    try {
        const SavedWindow saved = SavedWindow::Read(node);
        RestoreBounds(saved);
        if (saved.flavor) cFlavor = *saved.flavor;
        for (const auto& item : saved.links) ShelveItem(item, -1);

        auto bar = TabBar();
        if (MGlobals::pUseTabs) RestoreTabs(saved.tabs);
        else if (bar && bar->Visible) ShowHideTabBar(false);
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "TrovexWND.Constructor");
    }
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

void TrovexWND::RestoreTabs(const std::vector<SavedTab>& tabs)
{
    auto bar = TabBar();
    if (!bar) return;
    // A tab on the folder the window already shows is selected without being listed again.
    auto addTab = [&](const fw::Ref<fw::FolderItem>& folder, bool selected) {
        const bool shown = selected && FileCommands::EqualMBS(folder, ResolvedCurrFolder());
        CreateNewTab(folder, selected && !shown);
        if (shown && bar->TabCount() > 0) bar->SelectTab(bar->TData[bar->TabCount() - 1], false, true);
    };
    for (const SavedTab& tab : tabs) {
        addTab(tab.folder, tab.selected);
        fw::YieldToEventLoop();
    }
    // A shown bar always has a tab and one selected: a window whose saved tabs are all
    // gone gets one on the folder it shows, and one saved without a selection selects
    // its first tab.
    if (bar->TabCount() == 0) addTab(ResolvedCurrFolder(), true);
    else if (!bar->ActiveTab()) bar->SelectTab(bar->TData[0], true, true);
}
