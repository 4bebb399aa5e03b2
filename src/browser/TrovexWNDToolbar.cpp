// The window's system toolbar: its identifiers, the default set of items, how each item is
// dressed (label and picture) when the toolbar makes it, what a click on each does, and its
// errors.

#include "browser/TrovexWND.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bars/HIToolbar.h"
#include "bars/HIToolbarItem.h"
#include "cf/CGImage.h"
#include "cf/Resources.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/model/FileColumns.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "prefs/Preferences.h"
#include "strings/Localization.h"

namespace {

// The system's own item identifiers carry no application prefix, so ToolbarIdentifiers lists them
// as they stand while the window's own items get ItemPrefix in front.
constexpr const char* kSpaceIdentifier = "com.apple.hitoolbox.toolbar.space";
constexpr const char* kCustomizeIdentifier = "com.apple.hitoolbox.toolbar.customize";

// The application identifier and ".", in front of each of the window's own items.
std::string ItemPrefix() { return Preferences::ApplicationIdentifier() + "."; }

// The item's name: its identifier without the first application identifier and ".".
std::string ItemName(const std::string& identifier)
{
    // With the application identifier "a.b", "a.b.mainbar.cut" gives "mainbar.cut". An identifier
    // that does not contain the prefix comes back whole, so callers can pass one of any kind.
    std::string name = identifier;
    const std::string p = ItemPrefix();
    if (const auto at = name.find(p); at != std::string::npos) name.erase(at, p.size());
    return name;
}

// A picture of the application's resources with the next number as its mask; nil when the
// picture is missing.
fw::Ref<fw::Picture> MaskedResourcePicture(int32_t id)
{
    // Each failed step gives nil, which LookImage takes as no image yet; the item then still gets
    // its label.
    if (!fw::AppExists()) return nullptr;
    auto resources = fw::App().ResourceFork();
    if (!resources) return nullptr;
    auto picture = resources->GetPicture(id);
    if (!picture) return nullptr;
    // Picture 130, for example, takes its mask from 131, so a picture's number and the one after
    // it must be kept as a pair. Without a mask picture the picture is returned as loaded.
    if (auto mask = resources->GetPicture(id + 1)) picture->Mask(true)->Graphics()->DrawPicture(mask, 0, 0);
    return picture;
}

// One row per item that ItemCreated dresses. A resource other than 0 wins over png; a row with
// resource 0 must name a png, because LookImage passes it on without a check for nullptr.
struct ToolbarItemLook {
    const char* name;
    // Kept as a function, not a text, so the label is fetched when an item is made and not while
    // this table is being initialised.
    std::string (*label)();
    int32_t resource;   // picture and mask of the application's resources, or 0
    const char* png;    // a picture of the bundle, or nullptr
};

std::string ViewsLabel() { return "Views"; }

// Rows are found by name, so their order does not matter, but the names must be unique because the
// first match is used. The array size has to follow the number of rows: a larger one would leave
// rows whose name is nullptr. A new item also needs its name in ToolbarIdentifiers and a branch in
// HIToolbar1_ItemClicked.
const std::array<ToolbarItemLook, 11> kItemLooks = {{
    {"mainbar.goback", Localization::kBack, 130, nullptr},
    {"mainbar.goup", Localization::kParent, 150, nullptr},
    {"mainbar.forward", Localization::kForward, 138, nullptr},
    {"mainbar.home", Localization::kHome, 136, nullptr},
    {"mainbar.reload", Localization::kReload, 0, "Reload.png"},
    {"mainbar.cut", Localization::kEditCut, 0, "Cut.png"},
    {"mainbar.copy", kCommonStrings::kCopy, 0, "Copy.png"},
    {"mainbar.paste", Localization::kEditPaste, 0, "Paste.png"},
    {"mainbar.info", Localization::kFileGetInfo, 0, "Info.png"},
    {"mainbar.prefs", kCommonStrings::kPreferences, 0, "Preferences.png"},
    {"mainbar.views", ViewsLabel, 0, "trovex_views.png"},
}};

// The item's image, made once per process: every window's toolbar shows the same pictures,
// which do not change while the program runs. Kept to the end (never destroyed at exit).
std::shared_ptr<CGImage> LookImage(const ToolbarItemLook& look)
{
    static auto* made = new std::map<std::string, std::shared_ptr<CGImage>>();
    // The lookup adds an empty entry for a name not seen before. If loading fails the entry stays
    // empty, so the next item of that name tries again; only a success is kept.
    auto& image = (*made)[look.name];
    if (!image) {
        auto picture = look.resource ? MaskedResourcePicture(look.resource) : Resources::GetPNGPicture(look.png);
        if (picture) image = HIToolbarItem::ImageOf(picture);
    }
    return image;
}

}   // namespace

fw::Array<std::string> TrovexWND::ToolbarIdentifiers()
{
    const std::string p = ItemPrefix();
    fw::Array<std::string> ids;
    for (const char* id : {kCustomizeIdentifier, HIToolbarItem::kSeparatorIdentifier, kSpaceIdentifier,
                           HIToolbarItem::kFlexibleSpaceIdentifier})
        ids.Append(id);
    for (const char* name :
         {"mainbar.goback", "mainbar.goup", "mainbar.forward", "mainbar.home", "mainbar.reload", "mainbar.cut",
          "mainbar.copy", "mainbar.paste", "mainbar.info", "mainbar.prefs", "mainbar.views"})
        ids.Append(p + name);
    return ids;
}

// This order is held apart from that of HIToolbar1_DefaultItems: here the info item closes the
// cut, copy and paste group, there it opens the last one. A change to one list does not reach the
// other.
fw::Array<std::string> TrovexWND::FirstToolbarItems()
{
    const std::string p = ItemPrefix();
    fw::Array<std::string> ids;
    for (const char* name : {"mainbar.goback", "mainbar.goup", "mainbar.forward", "mainbar.home", "mainbar.reload"})
        ids.Append(p + name);
    ids.Append(HIToolbarItem::kSeparatorIdentifier);
    for (const char* name : {"mainbar.cut", "mainbar.copy", "mainbar.paste", "mainbar.info"}) ids.Append(p + name);
    ids.Append(HIToolbarItem::kSeparatorIdentifier);
    for (const char* name : {"mainbar.prefs", "mainbar.views"}) ids.Append(p + name);
    ids.Append(HIToolbarItem::kFlexibleSpaceIdentifier);
    return ids;
}

// Appends to the caller's array without clearing it, so whatever it already holds stays in front.
void TrovexWND::HIToolbar1_DefaultItems(fw::Array<std::string>& identifiers)
{
    const std::string p = ItemPrefix();
    for (const char* name : {"mainbar.goback", "mainbar.goup", "mainbar.forward", "mainbar.home", "mainbar.reload"})
        identifiers.Append(p + name);
    identifiers.Append(HIToolbarItem::kSeparatorIdentifier);
    for (const char* name : {"mainbar.cut", "mainbar.copy", "mainbar.paste"}) identifiers.Append(p + name);
    identifiers.Append(HIToolbarItem::kSeparatorIdentifier);
    for (const char* name : {"mainbar.info", "mainbar.prefs", "mainbar.views"}) identifiers.Append(p + name);
    identifiers.Append(HIToolbarItem::kFlexibleSpaceIdentifier);
}

// True means the item is accepted. A name with a row in kItemLooks is dressed from that row,
// another "mainbar" name is accepted as it came, and anything else beeps and is refused.
bool TrovexWND::HIToolbar1_ItemCreated(fw::Ref<HIToolbarItem> item)
{
    if (!item) return false;
    const std::string name = ItemName(item->Identifier());
    for (const auto& look : kItemLooks) {
        if (!fw::EqualsCI(name, look.name)) continue;
        item->Enabled(true);
        // Must follow the general enabling above, which would otherwise switch back, forward and
        // parent on even when there is nowhere to go.
        EnableGoItem(*item);
        item->Caption(look.label());
        if (const auto image = LookImage(look)) item->SetImage(*image);
        return true;
    }
    // "mainbar" has seven letters; a shorter name is simply compared whole. This accepts a name
    // such as "mainbar.filterwindow", which has a click action but no row.
    if (fw::EqualsCI(name.substr(0, 7), "mainbar")) return true;
    fw::Beep();
    return false;
}

// Sets only the three items that depend on where the window can go and leaves the rest alone, so
// it can be called on any item.
void TrovexWND::EnableGoItem(HIToolbarItem& item)
{
    const std::string name = ItemName(item.Identifier());
    if (fw::EqualsCI(name, "mainbar.goback")) item.Enabled(CanGoBack());
    else if (fw::EqualsCI(name, "mainbar.forward")) item.Enabled(CanGoForward());
    else if (fw::EqualsCI(name, "mainbar.goup")) item.Enabled(CanGoUp());
}

// Brings the items already in the toolbar up to date; ones made later get their state in
// HIToolbar1_ItemCreated.
void TrovexWND::SyncGoItems()
{
    if (const fw::Ref<HIToolbar> bar = HIToolbar1())
        for (const auto& item : bar->Items())
            if (item) EnableGoItem(*item);
}

// The identifier is reduced to its name as in HIToolbar1_ItemCreated, then the first matching
// branch runs. An unknown name does nothing.
void TrovexWND::HIToolbar1_ItemClicked(const std::string& identifier)
{
    const std::string name = ItemName(identifier);
    const auto is = [&name](const char* item) { return fw::EqualsCI(name, item); };
    if (is("mainbar.goback")) GoBack(0);
    else if (is("mainbar.home")) GoHome(nullptr, nullptr);
    else if (is("mainbar.goup")) GoUp();
    else if (is("mainbar.forward")) GoForward(0);
    else if (is("mainbar.reload")) Reload();
    else if (is("mainbar.cut")) ToPasteFiles(true);
    else if (is("mainbar.copy")) ToPasteFiles(false);
    else if (is("mainbar.paste")) PasteIntoCurrentFolder();
    else if (is("mainbar.info")) GetSelectedInfo();
    else if (is("mainbar.prefs")) ShowPreferences(BrowserHost::kKeepPage);
    else if (is("mainbar.views")) ShowViewsMenu();
    else if (is("mainbar.filterwindow")) ToggleFilterColumn();
}

void TrovexWND::ShowViewsMenu()
{
    // The View menu's own commands, chosen here by their texts; the pane's mode is ticked.
    const struct {
        // Serves both as the menu caption and as the key that finds the command afterwards, so the
        // five texts must differ: with two alike, the first would run for both.
        std::string text;
        int32_t mode;
        bool (TrovexWND::*command)();
    } views[] = {
        {Localization::kViewAsList(), FileColumns::kListView, &TrovexWND::_ViewAsList_Action},
        {Localization::kViewAsDetailed(), FileColumns::kDetailsView, &TrovexWND::_ViewDetails_Action},
        {Localization::kViewAsCompactList(), FileColumns::kCompactListView, &TrovexWND::_ViewAsCompactList_Action},
        {Localization::kViewAsIcons(), FileColumns::kIconView, &TrovexWND::_ViewAsicons_Action},
        {Localization::kViewAsThumbnail(), FileColumns::kThumbnailView, &TrovexWND::_ViewAsThumbnails_Action},
    };
    const fw::Ref<cFileLister> pane = CanvFileList();
    auto menu = fw::New<fw::MenuItem>();
    for (const auto& view : views) {
        auto item = fw::New<fw::MenuItem>(view.text);
        // Without a file pane no item is ticked, but the menu is still shown.
        item->Checked = pane && pane->View == view.mode;
        menu->Append(item);
    }
    const fw::Ref<fw::MenuItem> chosen = menu->PopUp();
    // No item comes back when the menu is closed without a choice, and the view stays as it is.
    if (!chosen) return;
    for (const auto& view : views)
        if (chosen->Text() == view.text) {
            (this->*view.command)();
            return;
        }
}

void TrovexWND::HIToolbar1_Error(int32_t error)
{
    // Zero counts as no error and shows nothing; any other code is shown as its bare number, so
    // -50 reads "-50".
    if (error != 0) fw::MsgBox(fw::Str(static_cast<int64_t>(error)));
}
