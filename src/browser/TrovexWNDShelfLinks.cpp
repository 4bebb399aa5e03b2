// The shelf's link buttons: a click shows a link's folder (or opens its file and shows where
// it lies), a press held for a second on a folder pops up the folder's items, a press on a
// file or a contextual click pops up the link's commands, and a drop replaces the link.

#include "browser/TrovexWND.h"

#include <utility>

#include "bars/LinksMenuTimer.h"
#include "bars/ShelfLink.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/AppleEventMaster.h"
#include "fs/FileCommands.h"
#include "platform/fw/gui/Cursor.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace {

// The item an alias file leads to (nil when it leads nowhere); any other item itself.
fw::Ref<fw::FolderItem> OriginalOf(const fw::Ref<fw::FolderItem>& item)
{
    if (!item || !item->Alias()) return item;
    const fw::Ref<fw::FolderItem> parent = item->Parent();
    return parent ? parent->Child(item->Name()) : nullptr;
}

bool IsFolderLike(const fw::Ref<fw::FolderItem>& item) { return item->Directory() || FileCommands::IsAliasDir(item); }

// The command menu's entries, told apart by tag.
enum LinkCommand { kOpen = 1, kReveal, kDisplayInList, kGetInfo, kRemove };

}   // namespace

void TrovexWND::FileLink_Open(int32_t index)
{
    const fw::Ref<NavLink> link = FileLink(index);
    if (!link) return;
    link->Parent(nullptr);
    for (const char* type : {"any", "APPL", "PrefsFile", "TextFile"}) link->AcceptFileDrop(type);
}

void TrovexWND::FileLink_MouseDown(int32_t index)
{
    shelfPressSpent_ = false;
    const fw::Ref<NavLink> link = FileLink(index);
    if (!link) return;
    // A link whose item is gone leaves every shelf at the first press.
    const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(link->TheFile);
    if (!FileCommands::FileIsOK(item)) {
        shelfPressSpent_ = true;
        DeleteMe(index, true);
        return;
    }
    if (IsFolderLike(item) && !fw::IsContextualClick()) {
        stoppedMenuTimer_ = nullptr;
        MenuTimer = fw::New<LinksMenuTimer>();
        MenuTimer->Link = link;
        MenuTimer->Period = 1000;
        MenuTimer->Mode = fw::Timer::ModeSingle;
        return;
    }
    shelfPressSpent_ = true;
    ShelfLinkMenu(index, item);
}

void TrovexWND::ShelfLinkMenu(int32_t index, const fw::Ref<fw::FolderItem>& item)
{
    auto menu = fw::New<fw::MenuItem>();
    const auto add = [&menu](const std::string& text, LinkCommand command) {
        auto entry = fw::New<fw::MenuItem>(text, fw::Str(static_cast<int64_t>(command)));
        menu->Append(entry);
        return entry;
    };
    add(Localization::kFileOpen(), kOpen);
    add(Localization::kFileRevealInFinder(), kReveal);
    add(Localization::kDisplayInList(), kDisplayInList);
    add(Localization::kFileGetInfo(), kGetInfo)->Enabled = static_cast<bool>(BrowserHost::Installed().getInfo);
    menu->Append(fw::New<fw::MenuItem>("-"));
    add(Localization::kRemove(), kRemove);
    const fw::Ref<fw::MenuItem> chosen = menu->PopUp();
    if (!chosen) return;

    switch (static_cast<int32_t>(fw::Val(chosen->Tag()))) {
    case kOpen:
        if (IsFolderLike(item)) MGlobals::CheckAESent(AppleEventMaster::AE_DoOpenFolder(item));
        else FileCommands::LaunchApp(item);
        break;
    case kReveal:
        MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(item));
        break;
    case kDisplayInList: {
        fw::Ref<fw::FolderItem> folder = OriginalOf(item);
        if (folder && !folder->Directory()) folder = folder->Parent();
        if (FileCommands::FileIsOK(folder)) ShowFolder(folder, true);
        else fw::Beep();
        break;
    }
    case kGetInfo:
        ShowGetInfo(fw::Array<fw::Ref<fw::FolderItem>>{item}, BrowserHost::GetInfoMode::SharedWindow);
        break;
    case kRemove:
        if (const fw::Ref<NavLink> link = FileLink(index)) link->selected = false;
        DeleteMe(index, true);
        break;
    default:
        break;
    }
}

void TrovexWND::StopMenuTimer()
{
    if (!MenuTimer) return;
    MenuTimer->Reset();
    MenuTimer->Mode = fw::Timer::ModeOff;
    stoppedMenuTimer_ = std::exchange(MenuTimer, nullptr);
}

void TrovexWND::FileLink_MouseUp(int32_t index, int32_t x, int32_t y)
{
    StopMenuTimer();
    // The button raises its Action right after this when the release is a click.
    const fw::Ref<NavLink> link = FileLink(index);
    shelfClickSpent_ =
        std::exchange(shelfPressSpent_, false) && link && link->PointInIcon(x, y) && link->MouseNotMoved(x, y);
}

void TrovexWND::FileLink_MouseExit(int32_t)
{
    if (fw::AppExists()) fw::App().MouseCursor = MouseCursor();
    StopMenuTimer();
}

void TrovexWND::FileLink_MouseMove(int32_t, int32_t, int32_t)
{
    if (!fw::AppExists()) return;
    // The contextual-menu cursor while Control is held, as a Control-click pops the menu.
    fw::Ref<fw::Cursor> cursor = fw::Keyboard::ControlKey() ? fw::Cursors::FromResource(300) : nullptr;
    fw::App().MouseCursor = cursor ? cursor : MouseCursor();
}

void TrovexWND::FileLink_Action(int32_t index)
{
    if (std::exchange(shelfClickSpent_, false)) return;
    // A Control-click was the contextual click, handled when the mouse went down.
    if (fw::Keyboard::ControlKey()) return;
    const fw::Ref<NavLink> link = FileLink(index);
    if (!link) return;
    fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(link->TheFile);
    if (!FileCommands::FileIsOK(item)) {
        link->Visible = false;
        return;
    }
    item = OriginalOf(item);
    if (!FileCommands::FileIsOK(item)) {
        fw::Beep();
        return;
    }
    if (!item->Directory() || FileCommands::IsPackage(item)) {
        FileCommands::LaunchApp(item);
        // A file at the top of its volume is only opened.
        const fw::Ref<fw::FolderItem> parent = item->Parent();
        if (!parent || parent->IsVolume()) return;
        item = parent;
    }
    ShowFolder(item, !fw::Keyboard::OptionKey());
}

void TrovexWND::FileLink_DropObject(int32_t index, fw::Ref<fw::DragItem> drag, int32_t)
{
    // Only the first item of a drag takes the button's place.
    if (drag && drag->FolderItemAvailable()) AddLink(drag->FolderItem(), true, index);
}
