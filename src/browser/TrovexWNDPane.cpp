// The window's answers to its file pane: the pane's settings, the preview of the chosen item, the empty
// area's menu, and the folder tree and the tab kept in step with what the pane shows.

#include "browser/TrovexWND.h"

#include <memory>
#include <string>
#include <vector>

#include "bars/TabData.h"
#include "bars/Tabs.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fs/AppleEventMaster.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "fs/FolderLook.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/values/Base64.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/values/Variant.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"

namespace {

// The empty-area menu tells its items by tag: an ancestor folder may bear any command's name.
constexpr const char* kNewFolderTag = "new-folder";
constexpr const char* kNewTextFileTag = "new-text-file";
constexpr const char* kGetInfoTag = "get-info";
constexpr const char* kRevealTag = "reveal";
constexpr const char* kPasteTag = "paste";
constexpr const char* kFolderTagPrefix = "folder:";

fw::Ref<fw::MenuItem> MenuEntry(const std::string& text, const std::string& tag, const std::string& shortcut = "")
{
    auto item = fw::New<fw::MenuItem>(text, tag);
    item->KeyboardShortcut = shortcut;
    return item;
}

// An ancestor's tag holds the folder's reference record as text, the form the history keeps.
std::string FolderTag(const fw::Ref<fw::FolderItem>& folder)
{
    const auto record = FileCommands::CreateAliasRecord(folder);
    return record ? kFolderTagPrefix + fw::EncodeBase64(record->GetRecord(), 0) : std::string();
}

fw::Ref<fw::FolderItem> FolderOfTag(const std::string& tag)
{
    const std::string prefix = kFolderTagPrefix;
    if (!tag.starts_with(prefix)) return nullptr;
    auto record = fw::New<pluginkit::MacAliasMBS>();
    if (!record->SetRecord(fw::DecodeBase64(tag.substr(prefix.size())))) return nullptr;
    return FileCommands::ResolveAlias(record);
}

}   // namespace

void TrovexWND::CanvFileList_Open()
{
    const fw::Ref<cFileLister> pane = CanvFileList();
    pane->ScrollBarV = ScrollBar1();
    pane->ScrollBarH = ScrollBar2();
    pane->IconSize = PreferenceKeys::FileIconSize();
    pane->SetView(PreferenceKeys::FileView());
    pane->SetColumnWidths(0);
}

void TrovexWND::CanvFileList_ViewDataChanged()
{
    const auto bar = TabBar();
    const auto tab = bar ? bar->ActiveTab() : nullptr;
    if (!tab) return;
    const fw::Ref<cFileLister> pane = CanvFileList();
    tab->AddTabOption("View", fw::Variant(pane->View));
    tab->AddTabOption("Size", fw::Variant(pane->IconSize));
}

void TrovexWND::CanvFileList_OpenTab(fw::Ref<fw::FolderItem> folder) { CreateNewTab(folder, true); }

bool TrovexWND::CanvFileList_MouseDown(int32_t, fw::Ref<DragPic>, int32_t, int32_t)
{
    // True lets the pane report the newly clicked item through Change.
    return true;
}

void TrovexWND::CanvFileList_Change(fw::Ref<fw::FolderItem> file)
{
    try {
        const auto pane = CanvFileList();
        if (!pane || pane->SelCount() == 0) return;
        if (FilterWindowVisible) {
            StopSearch();
            if (file && file->Alias()) {
                auto parent = file->Parent();
                file = parent ? parent->Child(file->Name()) : nullptr;
            }
            // The filter column lists only a folder that is still there.
            if (pFilterFolder) {
                if (FileCommands::FileIsOK(file) && file->Directory()) pFilterFolder->FilterFiles(file);
                else pFilterFolder->Clear();
            }
        }
        PreviewFile(file);
    } catch (fw::RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "CanvFileList.Change");
    }
}

// The pane has listed the folder already; the tree, the path field, the tab and the history follow,
// so that the current folder is the one the user sees.
void TrovexWND::CanvFileList_FileDoubleClicked(fw::Ref<fw::FolderItem> folder)
{
    if (auto timer = EditCellTimer()) timer->Mode = fw::Timer::ModeOff;
    // Looked at on a worker, as the pane's read was; a navigation begun meanwhile is newer.
    const uint64_t before = navigationStep_;
    const auto look = ReadOnWorker<FolderLook>([folder] { return FolderLook::Read(folder); });
    if (Destroying() || navigationStep_ != before || !look.exists) return;
    BeginNavigation();
    OpenTreeTo(folder);
    SetCurrFolder(look, true, true);
}

void TrovexWND::CanvFileList_NoFileCMMClick(fw::Ref<fw::FolderItem> folder)
{
    // The folder and those above it are looked at on a worker, a copy of it: the folder shown
    // may be on a disk that does not answer.
    struct Above {
        std::string name, tag;
    };
    struct Look {
        bool there = false;
        std::vector<Above> above;
    };
    auto look = std::make_shared<Look>();
    fw::RunOnWorkerThread([look, folder = folder ? fw::FolderItem::FromPath(folder->NativePath()) : nullptr] {
        if (!FileCommands::FileIsOK(folder)) return;
        look->there = true;
        for (auto ancestor = folder->Parent(); ancestor; ancestor = ancestor->Parent())
            look->above.push_back({ancestor->DisplayName(), FolderTag(ancestor)});
    });
    if (Destroying() || !look->there) return;
    auto menu = fw::New<fw::MenuItem>();
    menu->Append(MenuEntry(Localization::kFileNewFolder(), kNewFolderTag, "Cmd+Shift+N"));
    menu->Append(MenuEntry(Localization::kNewTextFile(), kNewTextFileTag));
    auto info = MenuEntry(Localization::kFileGetInfo(), kGetInfoTag, "Cmd+I");
    info->Enabled = static_cast<bool>(BrowserHost::Installed().getInfo);
    menu->Append(info);
    menu->Append(MenuEntry(Localization::kFileRevealInFinder(), kRevealTag));
    auto paste = MenuEntry(Localization::kEditPaste(), kPasteTag, "Cmd+V");
    paste->Enabled = MGlobals::ToPaste.Count() > 0;
    menu->Append(paste);
    menu->Append(fw::New<fw::MenuItem>("-"));
    for (const Above& ancestor : look->above) menu->Append(MenuEntry(ancestor.name, ancestor.tag));
    if (const auto chosen = menu->PopUp()) DoEmptyAreaChoice(chosen->Tag(), folder);
}

void TrovexWND::DoEmptyAreaChoice(const std::string& tag, const fw::Ref<fw::FolderItem>& folder)
{
    if (tag == kNewFolderTag) {
        CreateNewFolder();
    } else if (tag == kNewTextFileTag) {
        CreateNewTextFile();
    } else if (tag == kGetInfoTag) {
        ShowGetInfo(fw::Array<fw::Ref<fw::FolderItem>>{folder}, BrowserHost::GetInfoMode::SharedWindow);
    } else if (tag == kRevealTag) {
        MGlobals::CheckAESent(AppleEventMaster::AE_DoRevealFile(folder));
    } else if (tag == kPasteTag) {
        PasteIntoCurrentFolder();
    } else if (const auto ancestor = FolderOfTag(tag); FileCommands::FileIsOK(ancestor)) {
        CanvFileList()->mFileDoubleClicked(ancestor);
    }
}

void TrovexWND::CanvFileList_NewDirectoryAdded(fw::Ref<fw::FolderItem>, fw::Ref<fw::FolderItem> added)
{
    // The pane tells of folders in the folder it shows, which may be on a disk that does not answer.
    const NewChildLook look = LookAtNewChild(added);
    if (Destroying()) return;
    const fw::Ref<cFolderLister> tree = List1();
    if (!tree) return;
    if (look.record) {
        // Inode numbers repeat across volumes: the parent's row is known by both numbers.
        for (int32_t row = 0; row <= tree->ListCount(); ++row) {
            const auto item = tree->Item(row);
            const auto record = item ? item->GetNativeFileRecord() : nullptr;
            if (!record) continue;
            const auto key = record->NodeKey();
            if (key.dev != look.device || key.ino != look.inode) continue;
            InsertTreeChild(look.record, row);
            break;
        }
    }
    tree->Update();
}

void TrovexWND::CanvFileList_DirectoryRemoved(fw::Ref<fw::FolderItem>) { List1()->Update(); }

TrovexWND::NewChildLook TrovexWND::LookAtNewChild(const fw::Ref<fw::FolderItem>& added,
                                                  const fw::Ref<fw::FolderItem>& into)
{
    const auto pane = CanvFileList();
    const auto copy = [](const fw::Ref<fw::FolderItem>& f) {
        return f ? fw::FolderItem::FromPath(f->NativePath()) : f;
    };
    return ReadOnWorker<NewChildLook>(
        [added = copy(added), into = copy(into), listed = into && pane ? RecordCopy(pane->Folder) : nullptr] {
            NewChildLook l;
            if (into) {
                const auto folder = FileCommands::ResolveAlias(listed);
                l.intoListed = folder && FileCommands::EqualMBS(into, folder);
            }
            const auto parent = FileCommands::FileIsOK(added) ? added->Parent() : nullptr;
            if (!parent) return l;
            l.device = parent->DeviceNumber();
            l.inode = parent->InodeNumber();
            l.record = fw::New<FastFolderItem>(added);
            l.realDirectory = FileCommands::IsRealDirectory(added);
            return l;
        });
}

void TrovexWND::InsertTreeChild(const fw::Ref<FastFolderItem>& folder, int32_t parentRow)
{
    const fw::Ref<cFolderLister> tree = List1();
    if (!tree->Expanded(parentRow)) return;
    const int32_t depth = tree->GetItemDepth(parentRow) + 1;
    const std::string& name = folder->Name;
    // A pane reports a folder's new subfolders in name order: the walk starts after the row
    // inserted last when that row is still a child here and sorts before this one, so
    // reporting many of them does not walk the block again each time.
    int32_t from = parentRow + 1;
    const InsertedChild& last = lastInsertedChild_;
    if (last.row > parentRow && last.row <= tree->ListCount() && tree->GetItemDepth(last.row) == depth) {
        const auto record = tree->Item(last.row)->GetNativeFileRecord();
        if (record && record->NodeKey().dev == last.dev && record->NodeKey().ino == last.ino &&
            fw::CompareCI(record->Name, name) < 0)
            from = last.row + 1;
    }
    int32_t at = tree->ListCount() + 1;
    const uint64_t device = folder->NodeKey().dev;
    const uint64_t inode = folder->NodeKey().ino;
    for (int32_t i = from; i <= tree->ListCount(); ++i) {
        const int32_t d = tree->GetItemDepth(i);
        if (d > depth) continue;
        // The record the row shows, without looking at the disk for each row.
        const auto record = tree->Item(i)->GetNativeFileRecord();
        // The tree follows its open folders itself and may have the row already.
        if (d == depth && record && record->NodeKey().dev == device && record->NodeKey().ino == inode) return;
        if (d < depth || (record && fw::CompareCI(record->Name, name) > 0)) {
            at = i;
            break;
        }
    }
    // InsertRecord places rows only before an existing one.
    if (at > tree->ListCount()) tree->AddFile(folder, depth);
    else tree->InsertRecord(folder, at, depth);
    lastInsertedChild_ = {at, device, inode};
    tree->RowPutIn(std::min(at, tree->ListCount()));
}
