// The Get Info window's commands on its item: the icon (reveal on a click, the file on a
// drag) and the toolbar (information window, reveal, enclosing folder, alias on the Desktop,
// Move To Trash).

#include "core/MGlobals.h"
#include "core/StdAlert.h"
#include "fs/AppleEventLibrary.h"
#include "fs/AppleEventMaster.h"
#include "fs/FileCommands.h"
#include "fs/FileCommandsMove.h"
#include "info/GetInfoWND.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"

namespace {

// Missing, or not to be shown: a "." name, the invisible flag or a line of the folder's
// ".hidden" (an item without a parent has no such list).
bool IsHiddenOrGone(const fw::Ref<fw::FolderItem>& item)
{
    if (!FileCommands::FileIsOK(item)) return true;
    fw::Ref<fw::FolderItem> parent = item->Parent();
    const std::string hidden = parent ? FileCommands::GetInvisibleFileNames(parent) : std::string();
    return FileCommands::IsInvisibleFile(item, hidden);
}

}   // namespace

// ---- the icon -------------------------------------------------------------------------------

void GetInfoWND::ficon_MouseDown() {}

void GetInfoWND::ficon_MouseDrag()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (IsHiddenOrGone(item)) return;
    fw::Ref<CIconButton> icon = ficon();
    fw::Ref<fw::DragItem> drag = NewDragItem(icon->Left, icon->Top, 32, 32);
    drag->FolderItem = item;
    drag->Drag();
}

void GetInfoWND::ficon_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (IsHiddenOrGone(item)) {
        fw::Beep();
        return;
    }
    MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(item));
}

// ---- the toolbar images ------------------------------------------------------------------------

void GetInfoWND::ToolbarItem8_Open()
{
    fw::Ref<fw::ResourceFork> art = fw::App().ResourceFork();
    fw::Ref<fw::Picture> picture = art ? art->GetPicture(161) : nullptr;
    fw::Ref<fw::Picture> mask = art ? art->GetPicture(162) : nullptr;
    if (!picture) return;
    if (mask) {
        fw::Ref<fw::Picture> m = picture->Mask(true);
        m->Graphics()->DrawPicture(mask, 0, 0, picture->Width(), picture->Height(), 0, 0, mask->Width(),
                                   mask->Height());
    }
    ToolbarItem8()->Image = picture;
}

void GetInfoWND::ToolbarItem1_Open() { ToolbarItem1()->SetImageFromIcon("macs", "FNDR"); }
void GetInfoWND::ToolbarItem2_Open() { ToolbarItem2()->SetImageFromIcon("macs", "ofld"); }
void GetInfoWND::ToolbarItem4_Open() { ToolbarItem4()->SetImageFromIcon("macs", "desk"); }
void GetInfoWND::ToolbarItem6_Open() { ToolbarItem6()->SetImageFromIcon("macs", "ftrh"); }

// ---- the toolbar commands --------------------------------------------------------------------

fw::AppleEvent GetInfoWND::FinderInfoEvent(const fw::Ref<fw::FolderItem>& item)
{
    fw::AppleEvent e = AppleEventMaster::NewFinderEvent("aevt", "odoc");
    AppleEventLibrary::BuildAE_FolderItem(e, item);
    e.Params["want"] = item && item->Directory() ? "cfol" : "file";
    e.Params["prop"] = "iwnd";
    return e;
}

void GetInfoWND::ToolbarItem8_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (!FileCommands::FileIsOK(item)) return;
    AppleEventMaster::ActivateFinder();
    // A request that reached no file manager is reported like the other ones.
    MGlobals::CheckAESent(AppleEventMaster::Send(FinderInfoEvent(item)));
}

void GetInfoWND::ToolbarItem1_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (FileCommands::FileIsOK(item)) MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(item));
}

void GetInfoWND::ToolbarItem2_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (!FileCommands::FileIsOK(item)) return;
    fw::Ref<fw::FolderItem> parent = item->Parent();
    if (FileCommands::FileIsOK(parent)) MGlobals::CheckAESent(AppleEventMaster::AE_DoOpenFolder(parent));
}

void GetInfoWND::ToolbarItem4_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (!FileCommands::FileIsOK(item)) return;
    fw::Ref<fw::FolderItem> alias;
    // MakeAlias takes the next free name; a failure is told, never hidden.
    const int32_t err = FileCommands::MakeAlias(item, fw::SpecialFolder::Desktop(), alias);
    if (err != 0) FileCommands::DisplayFSError(err);
}

void GetInfoWND::ToolbarItem6_Action()
{
    fw::Ref<fw::FolderItem> item = Item();
    if (!FileCommands::FileIsOK(item)) return;
    if (FileCommands::IsVolume(item)) {
        fw::Beep();
        StdAlert::STDMsg(fw::ReplaceAll(Localization::kCantTrashVolume(), "^0", item->DisplayName()));
        return;
    }
    fw::Ref<fw::FolderItem> parent = item->Parent();
    fw::Ref<fw::FolderItem> trashed;
    if (!FileCommands::TrashInto(item, &trashed)) return;
    if (parent) FileCommands::NotifyFolderChange(parent);
    UpdateInfo = true;
    GetFileInfo(trashed);
    UpdateInfo = false;
}
