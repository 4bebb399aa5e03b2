// The window's saved state: the "TrovexWindow" element written at quit and read back at start.
// The reader takes children by name, so files written with or without "ActiveTab" both load.

#include "browser/TrovexWND.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>

#include "bars/Tabs.h"
#include "bars/windowSplitter.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Screen.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Xml.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/TransportManager.h"

namespace {

constexpr int32_t kMinWidth = 400;
constexpr int32_t kMinHeight = 200;
// A folder reference is a path of at most PATH_MAX bytes and a 44-byte header; its Base64
// text (76-character lines) stays well below this.
constexpr size_t kMaxReferenceText = 8192;
constexpr size_t kMaxReferenceBytes = 44 + 4096;

// The leading whole number of a saved text (an optional sign and digits after any blanks),
// saturated to Int32; 0 when the text starts with no number.
int32_t LeadingNumber(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The first child element of each name, in document order.
std::map<std::string, fw::Ref<fw::XmlNode>> ChildrenByName(const fw::Ref<fw::XmlNode>& node)
{
    std::map<std::string, fw::Ref<fw::XmlNode>> children;
    if (!node) return children;
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        auto child = node->Child(i);
        if (child && child->Type() == fw::XmlNodeType::ELEMENT_NODE) children.emplace(child->Name(), child);
    }
    return children;
}

// The number a child holds; false when there is no such child or it holds no text node.
bool SavedNumber(const std::map<std::string, fw::Ref<fw::XmlNode>>& children, const std::string& name,
                 int32_t& value)
{
    auto it = children.find(name);
    if (it == children.end()) return false;
    auto text = it->second->FirstChild();
    if (!text) return false;
    value = LeadingNumber(text->Value());
    return true;
}

void AppendNumber(const fw::Ref<fw::XmlElement>& parent, const std::string& name, int32_t value)
{
    auto e = TransportManager::NewXMLElement(name);
    e->AppendChild(TransportManager::NewXMLText(std::to_string(value)));
    parent->AppendChild(e);
}

// The folder a saved tab names, or nil: a text too long to be a reference, bytes that are no
// folder reference, and anything but a readable real folder (a link is not followed) give nil.
fw::Ref<fw::FolderItem> SavedTabFolder(const fw::Ref<fw::XmlNode>& tab)
{
    auto text = tab->FirstChild();
    if (!text) return nullptr;
    const std::string encoded = text->Value();
    if (encoded.size() > kMaxReferenceText) return nullptr;
    const std::string bytes = fw::DecodeBase64(encoded);
    if (bytes.empty() || bytes.size() > kMaxReferenceBytes) return nullptr;
    pluginkit::MacAliasMBS record;
    if (!record.SetRecord(bytes)) return nullptr;
    auto folder = record.Resolve();
    if (!FileCommands::FileIsOK(folder) || !folder->Directory() || !folder->IsReadable()) return nullptr;
    return folder;
}

// The size code of a shelf height in pixels, as the shelf-size menu reads it.
int32_t ShelfSizeCode(int32_t pixels)
{
    if (pixels <= 0) return 0;
    if (pixels <= 32) return 1;
    if (pixels <= 48) return 2;
    return 3;
}

}  // namespace

fw::Ref<fw::XmlElement> TrovexWND::AsXMLElement()
{
    auto e = TransportManager::NewXMLElement("TrovexWindow");
    AppendNumber(e, "left", Left);
    AppendNumber(e, "top", Top);
    AppendNumber(e, "width", Width);
    AppendNumber(e, "height", Height);
    auto divider = RBar();
    AppendNumber(e, "FolderWidth", divider ? static_cast<int32_t>(divider->Left) : 0);
    AppendNumber(e, "Links_Size", LinksSize);

    auto bar = TabBar();
    if (bar && bar->ActiveTab()) AppendNumber(e, "ActiveTab", bar->Visible ? bar->ActiveTabIndex() : -1);
    auto tabs = TransportManager::NewXMLElement("Tabs");
    for (int32_t i = 0; bar && i < bar->TabCount(); ++i) {
        auto folder = bar->TData[i]->GetFile();
        if (FileCommands::FileIsOK(folder)) {
            auto record = FileCommands::CreateAliasRecord(folder);
            if (record) {
                auto tab = TransportManager::NewXMLElement("tab" + std::to_string(i));
                tab->AppendChild(TransportManager::NewXMLText(fw::EncodeBase64(record->GetRecord(), 76)));
                tabs->AppendChild(tab);
            }
        }
        fw::YieldToEventLoop();
    }
    e->AppendChild(tabs);
    AppendNumber(e, "Selected_Flavor", cFlavor);
    return e;
}

void TrovexWND::RestoreFrom(const fw::Ref<fw::XmlNode>& node)
{
    try {
        const auto children = ChildrenByName(node);
        RestoreBounds(node);
        int32_t flavor = 0;
        if (SavedNumber(children, "Selected_Flavor", flavor)) cFlavor = flavor;

        auto bar = TabBar();
        if (MGlobals::pUseTabs) {
            int32_t active = 0;
            const bool hasActive = SavedNumber(children, "ActiveTab", active);
            auto tabs = children.find("Tabs");
            RestoreTabs(tabs == children.end() ? nullptr : tabs->second, active, hasActive);
        } else if (bar && bar->Visible) {
            ShowHideTabBar(false);
        }
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "TrovexWND.Constructor");
    }
}

void TrovexWND::RestoreBounds(const fw::Ref<fw::XmlNode>& node)
{
    const auto children = ChildrenByName(node);
    int32_t value = 0;
    if (SavedNumber(children, "left", value)) Left = value;
    if (SavedNumber(children, "top", value)) Top = value;
    if (SavedNumber(children, "width", value)) Width = std::max(value, kMinWidth);
    if (SavedNumber(children, "height", value)) Height = std::max(value, kMinHeight);
    KeepOnScreen();

    if (SavedNumber(children, "Links_Size", value)) ShowLinksBar(ShelfSizeCode(value));
    auto divider = RBar();
    if (divider && SavedNumber(children, "FolderWidth", value)) {
        if (value > Width - 20) value = 220;
        divider->Left = std::max(value, 1);
        RBar_windowSplit(0, 0, true);
    }
}

void TrovexWND::KeepOnScreen()
{
    struct Area {
        int64_t left, top, width, height;
    };
    std::vector<Area> areas;
    int64_t widest = 0, tallest = 0;
    for (int32_t i = 0; i < fw::ScreenCount(); ++i) {
        if (auto s = fw::Screen(i)) {
            areas.push_back({s->AvailableLeft(), s->AvailableTop(), s->AvailableWidth(), s->AvailableHeight()});
            widest = std::max(widest, areas.back().width);
            tallest = std::max(tallest, areas.back().height);
        }
    }
    if (areas.empty()) return;
    // No larger than the largest screen: a saved size of billions of pixels is no window.
    if (Width > widest) Width = static_cast<int32_t>(std::max<int64_t>(widest, kMinWidth));
    if (Height > tallest) Height = static_cast<int32_t>(std::max<int64_t>(tallest, kMinHeight));

    const int64_t l = Left, t = Top, w = Width, h = Height;
    int64_t best = std::numeric_limits<int64_t>::max();
    const Area* nearest = nullptr;
    for (const auto& a : areas) {
        const int64_t dx = std::max<int64_t>({a.left - (l + w), l - (a.left + a.width), 0});
        const int64_t dy = std::max<int64_t>({a.top - (t + h), t - (a.top + a.height), 0});
        if (dx == 0 && dy == 0 && l + w > a.left && t + h > a.top) return;   // meets this screen
        const int64_t d = dx * dx + dy * dy;
        if (d < best) best = d, nearest = &a;
    }
    Left = static_cast<int32_t>(std::clamp(l, nearest->left, std::max(nearest->left, nearest->left + nearest->width - w)));
    Top = static_cast<int32_t>(std::clamp(t, nearest->top, std::max(nearest->top, nearest->top + nearest->height - h)));
}

void TrovexWND::RestoreTabs(const fw::Ref<fw::XmlNode>& tabs, int32_t activeTab, bool hasActiveTab)
{
    auto bar = TabBar();
    if (!bar) return;
    const std::string selectedName = hasActiveTab ? "tab" + std::to_string(activeTab) : std::string();
    for (int32_t i = 0; tabs && i < tabs->ChildCount(); ++i) {
        auto tab = tabs->Child(i);
        if (!tab || tab->Type() != fw::XmlNodeType::ELEMENT_NODE || tab->Name().compare(0, 3, "tab") != 0) continue;
        if (auto folder = SavedTabFolder(tab)) CreateNewTab(folder, tab->Name() == selectedName);
        fw::YieldToEventLoop();
    }
    // A shown bar always has a tab and one selected: a window whose saved tabs are all
    // gone gets one on the folder it shows, and one saved without a selection selects
    // its first tab.
    if (bar->TabCount() == 0) CreateNewTab(ResolvedCurrFolder(), true);
    else if (!bar->ActiveTab()) bar->SelectTab(bar->TData[0], true, true);
}
