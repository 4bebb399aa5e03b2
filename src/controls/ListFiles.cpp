/*
 * Fills the file view with a folder's contents and acts on its rows: opening, removing and
 * dragging. Both listing methods clear the list, store the folder's alias record, add the entries
 * through AddVisibleItems and then set the heading again to sort them. OpenInList2 decides whether
 * an item is shown here, with the browser window brought along, or launched.
 */
#include "controls/ListFiles.h"

#include <string>
#include <vector>

#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/ToolBoxRoutines.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"

using namespace fw;

// May be unset or return null; OpenInList2 checks for both.
std::function<Ref<ListFilesBrowser>()> ListFiles::MainWin;

namespace {

// A special folder that cannot be found matches nothing.
bool IsSpecialFolder(const Ref<FolderItem>& folder, const Ref<FolderItem>& special)
{
    return FileCommands::FileIsOK(special) && FileCommands::EqualMBS(folder, special);
}

}   // namespace

ListFiles::ListFiles()
{
    ABetterListbox::DeleteKey = [this] { Event_DeleteKey(); };
    Listbox::MouseDown = [this](int32_t x, int32_t y) { return Event_MouseDown(x, y); };
    RectControl::MouseExit = [this] { Event_MouseExit(); };
}

ListFiles::~ListFiles() = default;

// Columns count from 0 and fields from 1: with widths "200,0,80", column 1 reads the second field,
// 0, and is not visible.
bool ListFiles::IsColumnVisible(int32_t column) { return Val(NthField(SColumnWidths, ",", column + 1)) > 0; }

void ListFiles::GetFileInfo(const Ref<FolderItem>& item, int32_t row) { WriteInfoColumns(row, item); }

// Returns false only when the user cancelled; the rows added up to then remain. The caller clears
// the list, so several folders can be added one after another.
bool ListFiles::AddVisibleItems(const Ref<FolderItem>& folder, const std::string& hiddenNames, bool cancellable)
{
    // One read of the folder, then one item per name: never a second listing per entry.
    const std::string path = folder->NativePath();
    for (const std::string& name : folder->EntryNames()) {
        if (cancellable && UserCancelled()) return false;
        Ref<FolderItem> item = New<FolderItem>(fsys::JoinPath(path, name));
        // An entry can vanish between the reading of the names and this check.
        if (!item->Exists()) continue;
        if (MGlobals::ShowInvisibles || !FileCommands::IsInvisibleFile(item, hiddenNames)) AddFile(item);
    }
    return true;
}

void ListFiles::ListFolderContents(const Ref<FolderItem>& folder)
{
    // A folder that is not there leaves the present rows as they are.
    if (!FileCommands::FileIsOK(folder)) return;
    if (!CarbonModule::IsAquaPresent() &&
        (IsSpecialFolder(folder, SpecialFolder::Trash()) || IsSpecialFolder(folder, SpecialFolder::Desktop()))) {
        ListSpecialFolder(folder);
        return;
    }
    const std::string hiddenNames = FileCommands::GetInvisibleFileNames(folder);
    {
        NoUpdateScope busy(*this);
        DeleteAllFiles();
        // Ctrl+. ends the listing early; the rows so far stay and are sorted like a full one.
        AddVisibleItems(folder, hiddenNames, true);
        Folder = FileCommands::CreateAliasRecord(folder);
        ToolBoxRoutines::TBFlushEvents();
    }
    // Writing the heading index back unchanged is what has the new rows sorted. It stands outside
    // the block, so the NoUpdateScope has ended by then.
    HeadingIndex = HeadingIndex();
}

// Merges the folders of the same name on all volumes into one list; volumes without one are
// skipped. The folder is used unchecked, so the caller must pass one that exists.
void ListFiles::ListSpecialFolder(const Ref<FolderItem>& folder)
{
    {
        NoUpdateScope busy(*this);
        const std::string hiddenNames = FileCommands::GetInvisibleFileNames(folder);
        DeleteAllFiles();
        Folder = FileCommands::CreateAliasRecord(folder);
        const std::string name = folder->Name();
        for (int32_t i = 0; i < VolumeCount(); ++i) {
            Ref<FolderItem> volume = Volume(i);
            Ref<FolderItem> same = volume ? volume->Child(name) : nullptr;
            if (FileCommands::FileIsOK(same) && same->Directory()) AddVisibleItems(same, hiddenNames, false);
        }
    }
    HeadingIndex = HeadingIndex();
    ToolBoxRoutines::TBFlushEvents();
}

void ListFiles::OpenInList2(const Ref<FolderItem>& item)
{
    Ref<FolderItem> target = item;
    // An alias is followed by asking its parent for the same name; with no parent there is no
    // target, and the user hears a beep.
    if (FileCommands::FileIsOK(target) && target->Alias()) {
        Ref<FolderItem> parent = target->Parent();
        target = parent ? parent->Child(target->Name()) : nullptr;
        // A link whose target is gone comes back as the link itself.
        if (target && target->Alias()) target = nullptr;
    }
    if (!FileCommands::FileIsOK(target)) {
        Beep();
        return;
    }
    const bool whole = FileCommands::IsPackage(target) && !MGlobals::HidePackageContents;
    if (target->Directory() && !whole) {
        if (!WithinTrovexWin) return;
        // The window is fetched before anything is listed, so a missing one leaves the list
        // untouched.
        Ref<ListFilesBrowser> window = MainWin ? MainWin() : nullptr;
        if (!window) {
            Beep();
            return;
        }
        window->SetCurrFolder(target);
        ListFolderContents(target);
        window->ExpandParents(target);
        return;
    }
    FileCommands::LaunchApp(target);
}

void ListFiles::Event_DeleteKey()
{
    // The key does nothing unless Command is held as well.
    if (SelCount() < 1 || !Keyboard::CommandKey()) return;
    // Runs from the bottom up, so removing a row does not shift the rows still to be visited.
    for (int32_t row = ListCount() - 1; row >= 0; --row) {
        // The count is tested again on each pass, because the collapse and the events let in below
        // can shorten the list.
        if (row < ListCount() && Selected(row)) {
            SetSelected(row, false);
            // Closed first, so that the row's descendants are gone before the row itself is
            // removed.
            if (Expanded(row)) SetExpanded(row, false);
            RemoveFile(row);
        }
        YieldToEventLoop();
    }
}

bool ListFiles::Event_MouseDown(int32_t x, int32_t y)
{
    // Rows are dragged only by a press inside the name column as wide as it opened.
    EnableDrag = x < Val(NthField(SColumnWidths, ",", 1));
    return false;
}

void ListFiles::Event_MouseExit() { App().MouseCursor = MouseCursor(); }
