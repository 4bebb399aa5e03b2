/*
 * Keeps a tree of folders in step with the list box's expand, collapse and change events, which
 * the constructor routes to the handlers here. Expanding sets CurrentDepth, has ListFolder insert
 * the subfolders and then reopens the rows whose ids a collapse left in a column of the row.
 * Collapsing takes the descendants' entries out of the file arrays while their rows still stand.
 * `Folder` is shared by all of this: listing or selecting a folder stores its alias record there,
 * and a collapse compares against it to see whether that folder is going out of view.
 */
#include "controls/FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "core/ToolBoxRoutines.h"
#include "fs/FileCommands.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"

using namespace fw;

namespace {

// Dereferences the item at once, so it must not be null.
bool IsFolderLike(const Ref<FolderItem>& item) { return item->Directory() || FileCommands::IsAliasDir(item); }

}   // namespace

ListFolders::ListFolders()
{
    Hierarchical = true;
    ColumnCount = 3;
    // The two columns of zero width are storage and not display: they hold each row's remembered
    // ids and its depth as text.
    ColumnWidths = "*,0,0";
    Listbox::ExpandRow = [this](int32_t row) { Event_ExpandRow(row); };
    Listbox::CollapseRow = [this](int32_t row) { Event_CollapseRow(row); };
    // The base's event has to be named in full, because this class declares a Change of its own
    // that hides it.
    Listbox::Change = [this] { Event_Change(); };
}

ListFolders::~ListFolders() = default;

int32_t ListFolders::Depth(int32_t row) { return static_cast<int32_t>(Val(Cell(row, kColumnDepth))); }

void ListFolders::Event_ExpandRow(int32_t r)
{
    WaitCursorOff quick;
    const int32_t before = ListCount();
    // Set before any row is added: the children of a row at depth 2 are listed with CurrentDepth
    // 3.
    CurrentDepth = Depth(r) + 1;
    Ref<FolderItem> item = GetFileRef(r);
    if (FileCommands::FileIsOK(item)) {
        if (PreferenceKeys::SelectExpanded()) {
            // The old selection is dropped first, since Event_Change acts only when exactly one
            // row is selected.
            ListIndex = -1;
            SetSelected(r, true);
        }
        // An alias is exchanged for what its parent returns under the same name, so that the
        // folder behind it is listed. If that gives nothing, item is null, and both the listing
        // and the reopening are skipped.
        if (item->Alias()) {
            Ref<FolderItem> parent = item->Parent();
            item = parent ? parent->Child(item->Name()) : nullptr;
        }
        if (item) ListFolder(item, r);
        // A folder that added no rows, be it empty, unreadable or without subfolders, does not
        // stay open.
        if (ListCount() == before) SetExpanded(r, false);

        const std::string remembered = Cell(r, kColumnRemembered);
        if (!remembered.empty() && item) {
            const int64_t fields = CountFields(remembered, ",");
            // The text ends in a comma, so the last field is empty and the loop stops before it:
            // "12,57," has three fields, of which 1 and 2 are read. The ids were stored in row
            // order, parents before children, so a parent is opened before its children are looked
            // for.
            for (int64_t i = 1; i < fields; ++i) {
                const int64_t id = static_cast<int64_t>(Val(NthField(remembered, ",", i)));
                Ref<FolderItem> folder = pluginkit::NewFolderItemMBS(item->MacVRefNum(), id, "");
                // A remembered folder that is gone by now is passed over and the rest are still
                // opened.
                if (!FileCommands::FileIsOK(folder)) continue;
                const int32_t found = FindFileInList(r + 1, folder);
                if (found >= 0 && !Expanded(found)) SetExpanded(found, true);
            }
            // A collapse appends to whatever this cell holds, so ids left here would be stored a
            // second time.
            SetCell(r, kColumnRemembered, "");
        }
    }
    ToolBoxRoutines::TBFlushEvents();
}

void ListFolders::ListFolder(const Ref<FolderItem>& folder, int32_t row)
{
    WaitCursorOff quick;
    if (FileCommands::FileIsOK(folder)) {
        Ref<FolderItem> trash = SpecialFolder::Trash();
        // Without Aqua the trash is gathered from all volumes instead of being read as one folder.
        if (!CarbonModule::IsAquaPresent() && FileCommands::FileIsOK(trash) && FileCommands::EqualMBS(folder, trash)) {
            ListSpecialFolder(trash);
            return;
        }
        NoUpdateScope busy(*this);
        const std::string hiddenNames = FileCommands::GetInvisibleFileNames(folder);
        const std::string path = folder->NativePath();
        int32_t k = 0;
        // One read of the folder; an unreadable one gives no names and so no rows. The rows
        // come in name order, as the file view sorts names (the catalogue order this stands in for).
        // Only entries that can be folders are looked at further: the directory read's type
        // rules out files without asking each of them, which in a folder of many files is
        // most of the work.
        std::vector<fsys::DirEntry> entries;
        if (const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
            fsys::ReadDirectoryFd(fd, entries);
            ::close(fd);
        }
        std::vector<std::string> names;
        // Links are kept because they may lead to a folder, and unknown types because some file
        // systems do not report one. IsFolderLike settles both below.
        for (fsys::DirEntry& e : entries)
            if (e.type == DT_DIR || e.type == DT_LNK || e.type == DT_UNKNOWN) names.push_back(std::move(e.name));
        SortNames(names);
        for (const std::string& name : names) {
            Ref<FolderItem> item = New<FolderItem>(fsys::JoinPath(path, name));
            if (!item->Exists() || !IsFolderLike(item) || FileCommands::IsPackage(item)) continue;
            if (!MGlobals::ShowInvisibles && FileCommands::IsInvisibleFile(item, hiddenNames)) continue;
            // k counts only the entries that were kept, so the new rows follow the parent without
            // gaps: below row 4 they become 5, 6 and so on.
            InsertFile(row + ++k, item);
        }
        Folder = FileCommands::CreateAliasRecord(folder);
    }
    ToolBoxRoutines::TBFlushEvents();
}

void ListFolders::Event_CollapseRow(int32_t r)
{
    WaitCursorOff quick;
    Ref<FolderItem> listed = FileCommands::ResolveAlias(Folder);
    Ref<FolderItem> own = GetFileRef(r);
    const int32_t volume = FileCommands::FileIsOK(own) ? own->MacVRefNum() : 0;
    std::string remembered = Cell(r, kColumnRemembered);
    bool listedWentAway = false;
    // The list box removes every row indented below r after this handler: every one of
    // them gives up its entries here, also below a mount point, so the arrays stay in step.
    const int32_t indent = RowIndent(r);
    for (int32_t i = r + 1; i < ListCount() && RowIndent(i) > indent; ++i) {
        // Always r + 1, not i: removing an entry moves the next one up into its place, while the
        // list's own rows stay until the handler returns. With r = 2 and children in rows 3 to 5,
        // the entry of row 4 is at 3 by the time i is 4.
        Ref<FolderItem> item = GetFileRef(r + 1);
        if (FileCommands::FileIsOK(item) && FileCommands::FileIsOK(listed) && FileCommands::EqualMBS(item, listed))
            listedWentAway = true;
        // `item` holds its own reference, so it can still be examined after its entry is gone.
        RemoveFileRef(r + 1);
        // Only folders of r's own volume can be found again by their id.
        if (Expanded(i) && FileCommands::FileIsOK(item) && !item->IsVolume() && item->MacVRefNum() == volume)
            remembered += Str(FileCommands::FSGetFolderitemID(item, false)) + ",";
    }
    SetCell(r, kColumnRemembered, remembered);
    // The folder last listed or selected was inside the closed subtree, so the selection moves to
    // the row that is still there.
    if (listedWentAway) ListIndex = r;
    ToolBoxRoutines::TBFlushEvents();
}

void ListFolders::Event_Change()
{
    WaitCursorOff quick;
    // Nothing is reported while Shift is held, with no row or several rows selected, or while
    // DontChange is set.
    if (Keyboard::ShiftKey() || SelCount() != 1 || MGlobals::DontChange) return;
    const int32_t s = ListIndex;
    Ref<FolderItem> item = GetFileRef(s);
    if (FileCommands::FileIsOK(item)) {
        Folder = FileCommands::CreateAliasRecord(item);
        Change(item);
        return;
    }
    // Closed before the row is removed, so that Event_CollapseRow clears the entries of its
    // descendants first.
    if (Expanded(s)) SetExpanded(s, false);
    MsgBox(Localization::kItemNoLongerFoundRemove());
    RemoveFile(s);
}

void ListFolders::ListSpecialFolder(const Ref<FolderItem>& folder)
{
    WaitCursorOff quick;
    {
        NoUpdateScope busy(*this);
        const std::string name = folder->Name();
        Folder = FileCommands::CreateAliasRecord(folder);
        Ref<FolderItem> trash = SpecialFolder::Trash();
        const bool trashExists = FileCommands::FileIsOK(trash);
        const bool isTrash = trashExists && FileCommands::EqualMBS(folder, trash);
        // The trash is added to the list as it stands, because ListFolder calls this while a row
        // expands. Any other folder starts the list afresh with the volumes at the top level.
        if (!isTrash) {
            CurrentDepth = 0;
            DeleteAllFiles();
            for (int32_t i = 0; i < VolumeCount(); ++i)
                if (Ref<FolderItem> v = Volume(i)) InsertFile(i, v);
        }
        for (int32_t i = 0; i < VolumeCount(); ++i) {
            Ref<FolderItem> v = Volume(i);
            Ref<FolderItem> same = v ? v->Child(name) : nullptr;
            // A volume without a folder of this name adds nothing.
            if (!FileCommands::FileIsOK(same)) continue;
            const std::string path = same->NativePath();
            for (const std::string& entry : same->EntryNames()) {
                Ref<FolderItem> item = New<FolderItem>(fsys::JoinPath(path, entry));
                if (item->Exists() && IsFolderLike(item)) AddFile(item, true);
            }
        }
        if (trashExists && !isTrash) AddFile(trash, true);
    }
    ToolBoxRoutines::TBFlushEvents();
}

void ListFolders::ExpandParents(const Ref<FolderItem>& folder)
{
    WaitCursorOff quick;
    if (!FileCommands::FileIsOK(folder)) {
        ListIndex = -1;
        return;
    }
    // Collected from the folder upward and walked backward, so the outermost ancestor is opened
    // first and the next one down can then be found among its children. For /a/b the visits are /,
    // a, b.
    std::vector<Ref<FolderItem>> chain;
    for (Ref<FolderItem> f = folder; FileCommands::FileIsOK(f); f = f->Parent()) chain.push_back(f);

    int32_t start = 0;
    int32_t own = -1;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int32_t b = FindFileInList(start, *it);
        // An ancestor without a row is skipped and the search goes on from the last one found, so
        // the tree need not begin at the root.
        if (b < 0) continue;
        if (!Expanded(b)) SetExpanded(b, true);
        start = b;
        // Only the folder itself, the last one visited, may be selected; if just its ancestors
        // were found, own stays -1 and the selection is cleared.
        if (it + 1 == chain.rend()) own = b;
    }
    ListIndex = own;
}
