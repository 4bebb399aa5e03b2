#include "browser/SavedWindow.h"

#include <algorithm>
#include <limits>
#include <map>

#include "fs/FileCommands.h"
#include "platform/fw/values/Base64.h"
#include "platform/pluginkit/MacAliasMBS.h"

namespace {

// A folder reference is a path of at most PATH_MAX bytes and a 44-byte header; its Base64
// text (76-character lines) stays well below this.
constexpr size_t kMaxReferenceText = 8192;
constexpr size_t kMaxReferenceBytes = 44 + 4096;

using Children = std::map<std::string, fw::Ref<fw::XmlNode>>;

// The first child element of each name, in document order.
Children ChildrenByName(const fw::Ref<fw::XmlNode>& node)
{
    Children children;
    if (!node) return children;
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        auto child = node->Child(i);
        if (child && child->Type() == fw::XmlNodeType::ELEMENT_NODE) children.emplace(child->Name(), child);
    }
    return children;
}

// The number a child holds; nothing when there is no such child or it holds no text.
std::optional<int32_t> SavedNumber(const Children& children, const std::string& name)
{
    auto it = children.find(name);
    if (it == children.end()) return std::nullopt;
    auto text = it->second->FirstChild();
    if (!text) return std::nullopt;
    return LeadingNumber(text->Value());
}

// The record a saved reference holds, or nil: a text too long to be a reference and bytes that
// are no reference give nil. Reads nothing.
fw::Ref<pluginkit::MacAliasMBS> SavedRecord(const fw::Ref<fw::XmlNode>& element)
{
    auto text = element->FirstChild();
    if (!text) return nullptr;
    const std::string encoded = text->Value();
    if (encoded.size() > kMaxReferenceText) return nullptr;
    const std::string bytes = fw::DecodeBase64(encoded);
    if (bytes.empty() || bytes.size() > kMaxReferenceBytes) return nullptr;
    auto record = fw::New<pluginkit::MacAliasMBS>();
    return record->SetRecord(bytes) ? record : nullptr;
}

// The element children whose names start with `prefix`, in document order.
std::vector<fw::Ref<fw::XmlNode>> Numbered(const fw::Ref<fw::XmlNode>& list, const std::string& prefix)
{
    std::vector<fw::Ref<fw::XmlNode>> found;
    for (int32_t i = 0; list && i < list->ChildCount(); ++i) {
        auto child = list->Child(i);
        if (child && child->Type() == fw::XmlNodeType::ELEMENT_NODE &&
            child->Name().compare(0, prefix.size(), prefix) == 0)
            found.push_back(child);
    }
    return found;
}

// The largest window the framework makes, where no screen tells a size.
constexpr int64_t kLargestSide = 32000;

// Whether a window at (l, t) of size w by h can be taken by its title bar on screen `a`: its
// top edge lies on the screen with room below it for the bar, and enough of the bar to grab
// (all of it, for a window narrower than that) lies across the screen.
bool TitleBarReachable(const SavedWindow::Area& a, int64_t l, int64_t t, int64_t w, int64_t h)
{
    constexpr int64_t kGripWidth = 40, kGripHeight = 20;
    const int64_t across = std::min(l + w, a.left + a.width) - std::max(l, a.left);
    return t >= a.top && t + std::min(h, kGripHeight) <= a.top + a.height && across > 0 &&
           across >= std::min(w, kGripWidth);
}

fw::Ref<fw::XmlNode> Child(const Children& children, const std::string& name)
{
    auto it = children.find(name);
    return it == children.end() ? nullptr : it->second;
}

}   // namespace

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
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

fw::Ref<fw::FolderItem> SavedItemOf(pluginkit::MacAliasMBS& record)
{
    auto item = record.Resolve();
    return FileCommands::FileIsOK(item) ? item : nullptr;
}

std::string SavedReferenceText(const fw::Ref<fw::FolderItem>& item)
{
    if (!FileCommands::FileIsOK(item)) return {};
    return SavedReferenceText(FileCommands::CreateAliasRecord(item));
}

std::string SavedReferenceText(const fw::Ref<pluginkit::MacAliasMBS>& record)
{
    return record && !record->IsEmpty() ? fw::EncodeBase64(record->GetRecord(), 76) : std::string();
}

SavedWindow SavedWindow::Read(const fw::Ref<fw::XmlNode>& node)
{
    const Children children = ChildrenByName(node);
    SavedWindow saved;
    saved.left = SavedNumber(children, "left");
    saved.top = SavedNumber(children, "top");
    saved.width = SavedNumber(children, "width");
    saved.height = SavedNumber(children, "height");
    saved.folderWidth = SavedNumber(children, "FolderWidth");
    saved.linksSize = SavedNumber(children, "Links_Size");
    saved.flavor = SavedNumber(children, "Selected_Flavor");

    // The selected tab is named by its element, not by its place among those that still exist.
    const std::optional<int32_t> active = SavedNumber(children, "ActiveTab");
    const std::string selectedName = active ? "tab" + std::to_string(*active) : std::string();
    for (const auto& tab : Numbered(Child(children, "Tabs"), "tab"))
        if (auto record = SavedRecord(tab))
            saved.tabs.push_back(
                {record, tab->FirstChild()->Value(), !selectedName.empty() && tab->Name() == selectedName});
    for (const auto& link : Numbered(Child(children, "Links"), "link"))
        if (auto record = SavedRecord(link)) saved.links.push_back(record);
    return saved;
}

SavedWindow::Bounds SavedWindow::FittedBounds(Bounds current, const std::vector<Area>& screens, int32_t minWidth,
                                              int32_t minHeight) const
{
    int64_t widest = screens.empty() ? kLargestSide : 0, tallest = screens.empty() ? kLargestSide : 0;
    for (const Area& a : screens) {
        widest = std::max(widest, a.width);
        tallest = std::max(tallest, a.height);
    }
    const int64_t l = left.value_or(current.left), t = top.value_or(current.top);
    // No larger than the largest screen: a saved size of billions of pixels is no window.
    const int64_t w =
        std::clamp<int64_t>(width ? std::max(*width, minWidth) : current.width, 0, std::max<int64_t>(widest, minWidth));
    const int64_t h = std::clamp<int64_t>(height ? std::max(*height, minHeight) : current.height, 0,
                                          std::max<int64_t>(tallest, minHeight));
    Bounds fitted{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(w), static_cast<int32_t>(h)};

    double best = std::numeric_limits<double>::max();
    const Area* nearest = nullptr;
    for (const Area& a : screens) {
        if (TitleBarReachable(a, l, t, w, h)) return fitted;
        const int64_t dx = std::max<int64_t>({a.left - (l + w), l - (a.left + a.width), 0});
        const int64_t dy = std::max<int64_t>({a.top - (t + h), t - (a.top + a.height), 0});
        // In doubles: the distance of a window saved billions of pixels away overflows Int64.
        const double d = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        if (d < best) best = d, nearest = &a;
    }
    if (!nearest) return fitted;
    fitted.left =
        static_cast<int32_t>(std::clamp(l, nearest->left, std::max(nearest->left, nearest->left + nearest->width - w)));
    fitted.top =
        static_cast<int32_t>(std::clamp(t, nearest->top, std::max(nearest->top, nearest->top + nearest->height - h)));
    return fitted;
}

std::vector<FoundTab> SavedWindow::FindTabs(const std::vector<SavedTab>& tabs)
{
    std::vector<FoundTab> found;
    for (const SavedTab& tab : tabs) {
        // A tab shows a readable real folder; a link is not followed.
        auto folder = tab.record ? SavedItemOf(*tab.record) : nullptr;
        if (folder && folder->Directory() && folder->IsReadable()) found.push_back({folder, tab.selected});
    }
    return found;
}
