// The shelf's link buttons: a click shows a link's folder (or opens its file and shows where
// it lies), a press held for a second on a folder pops up the folder's items, a press on a
// file or a contextual click pops up the link's commands, and a drop replaces the link.

#include "browser/TrovexWND.h"

#include <functional>
#include <utility>

#include "bars/LinksMenuTimer.h"
#include "bars/ShelfLink.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/AppleEventMaster.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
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

// What a press on a link needs to know of its item, read on a worker: nil when it is gone.
struct PressLook {
    fw::Ref<fw::FolderItem> item;
    bool folderLike = false;
};

// Runs `read` on a worker while input waits: what the user does meanwhile comes after it, in
// order.
template <class T>
T ReadHoldingInput(std::function<T()> read)
{
    return ReadOnWorker<T>(std::move(read), fw::WorkerWait::HoldInput);
}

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
    // Taken from the press itself, before the wait.
    const bool contextual = fw::IsContextualClick();
    // The item is looked at on a worker, a copy of its record: the release and whatever else
    // the user does meanwhile wait for the press to be decided.
    const PressLook press = ReadHoldingInput<PressLook>([record = RecordCopy(link->TheFile)] {
        PressLook answer;
        const fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(record);
        if (!FileCommands::FileIsOK(item)) return answer;
        answer.item = item;
        answer.folderLike = IsFolderLike(item);
        return answer;
    });
    if (Destroying() || FileLink(index) != link) {
        shelfPressSpent_ = true;
        return;
    }
    // A link whose item is gone leaves every shelf at the first press.
    if (!press.item) {
        shelfPressSpent_ = true;
        DeleteMe(index, true);
        return;
    }
    if (press.folderLike && !contextual) {
        stoppedMenuTimer_ = nullptr;
        MenuTimer = fw::New<LinksMenuTimer>();
        MenuTimer->Link = link;
        MenuTimer->Period = 1000;
        MenuTimer->Mode = fw::Timer::ModeSingle;
        return;
    }
    shelfPressSpent_ = true;
    ShelfLinkMenu(index, press.item, press.folderLike);
}

void TrovexWND::ShelfLinkMenu(int32_t index, const fw::Ref<fw::FolderItem>& item, bool folderLike)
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

    // What a command reads of the item is read on a worker, of a copy, as the press read it.
    const fw::Ref<fw::FolderItem> copy = fw::FolderItem::FromPath(item->NativePath());
    const auto there = [&copy] { return ReadHoldingInput<bool>([copy] { return FileCommands::FileIsOK(copy); }); };
    switch (static_cast<int32_t>(fw::Val(chosen->Tag()))) {
    case kOpen:
        if (folderLike) MGlobals::CheckAESent(AppleEventMaster::AE_DoOpenFolder(item, there()));
        else FileCommands::LaunchApp(item);
        break;
    case kReveal:
        MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(item, there()));
        break;
    case kDisplayInList: {
        const ShowLook show = ReadHoldingInput<ShowLook>([copy] {
            fw::Ref<fw::FolderItem> folder = OriginalOf(copy);
            if (folder && !folder->Directory()) folder = folder->Parent();
            return ReadShowLook(folder);
        });
        if (Destroying()) return;
        if (show.look.exists) ShowFolder(show.look, show.listed, true);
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
    // Taken from the click itself, before the wait.
    const bool expandTree = !fw::Keyboard::OptionKey();
    // What the click leads to is looked at on a worker, a copy of the link's record: the disk
    // may not answer, and what the user does meanwhile comes after the click.
    struct Click {
        bool there = false;      // the link's item is there
        bool original = false;   // and, an alias, the item it leads to
        fw::Ref<fw::FolderItem> launch;
        ShowLook show;
    };
    const Click click = ReadHoldingInput<Click>([record = RecordCopy(link->TheFile)] {
        Click answer;
        fw::Ref<fw::FolderItem> item = FileCommands::ResolveAlias(record);
        if (!FileCommands::FileIsOK(item)) return answer;
        answer.there = true;
        item = OriginalOf(item);
        if (!FileCommands::FileIsOK(item)) return answer;
        answer.original = true;
        if (!item->Directory() || FileCommands::IsPackage(item)) {
            answer.launch = item;
            // A file at the top of its volume is only opened.
            const fw::Ref<fw::FolderItem> parent = item->Parent();
            if (!parent || parent->IsVolume()) return answer;
            item = parent;
        }
        answer.show = ReadShowLook(item);
        return answer;
    });
    if (Destroying()) return;
    if (!click.there) {
        link->Visible = false;
        return;
    }
    if (!click.original) {
        fw::Beep();
        return;
    }
    if (click.launch) FileCommands::LaunchApp(click.launch);
    if (click.show.look.exists) ShowFolder(click.show.look, click.show.listed, expandTree);
}

void TrovexWND::FileLink_DropObject(int32_t index, fw::Ref<fw::DragItem> drag, int32_t)
{
    // Only the first item of a drag takes the button's place.
    if (drag && drag->FolderItemAvailable()) AddLink(drag->FolderItem(), true, index);
}
