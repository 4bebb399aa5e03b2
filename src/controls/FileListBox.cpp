// The file list box as a control: its opening, cell painting, focus, Select All and the
// look-up of a row's file.
#include "controls/FileListBox.h"

#include <algorithm>
#include <utility>

#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/fw/values/Text.h"
#include "prefs/PreferenceKeys.h"

using namespace fw;

ABetterListbox::ABetterListbox()
{
    Listbox::Open = [this] { Event_Open(); };
    Listbox::MouseUp = [this](int32_t x, int32_t y) { Event_MouseUp(x, y); };
    Listbox::MouseMove = [this](int32_t x, int32_t y) { Event_MouseMove(x, y); };
    Listbox::MouseEnter = [this] { Event_MouseEnter(); };
    Listbox::KeyDown = [this](std::string key) { return Event_KeyDown(key); };
    Listbox::GotFocus = [this] { Event_GotFocus(); };
    Listbox::LostFocus = [this] { Event_LostFocus(); };
    Listbox::EnableMenuItems = [this] { Event_EnableMenuItems(); };
    Listbox::DropObject = [this](Ref<DragItem> drag, int32_t action) { Event_DropObject(drag, action); };
    Listbox::DragRow = [this](Ref<DragItem> drag, int32_t row) { return Event_DragRow(drag, row); };
    Listbox::SortColumn = [this](int32_t column) { return Event_SortColumn(column); };
    Listbox::CellBackgroundPaint = [this](Ref<Graphics> g, int32_t row, int32_t column) {
        return Event_CellBackgroundPaint(g, row, column);
    };
    Listbox::CellTextPaint = [this](Ref<Graphics> g, int32_t row, int32_t column, int32_t x, int32_t y) {
        return Event_CellTextPaint(g, row, column, x, y);
    };
    Listbox::CellClick = [this](int32_t row, int32_t column, int32_t x, int32_t y) {
        return Event_CellClick(row, column, x, y);
    };
    Listbox::CellKeyDown = [this](int32_t row, int32_t column, std::string key) {
        return Event_CellKeyDown(row, column, key);
    };
    Listbox::CellLostFocus = [this](int32_t row, int32_t column) { Event_CellLostFocus(row, column); };
    AddMenuHandler("EditSelectAll", [this] { return _EditSelectAll_Action(); });
}

ABetterListbox::~ABetterListbox() = default;

ABetterListbox::WaitCursorOff::WaitCursorOff() { DisableAutoWaitCursor(); }
ABetterListbox::WaitCursorOff::~WaitCursorOff() { EnableAutoWaitCursor(); }

void ABetterListbox::Event_Open()
{
    // "any" stands for every file and folder; the other three add nothing to it but are the
    // types the list has always named.
    for (const char* type : {"any", "APPL", "PrefsFile", "TextFile"}) AcceptFileDrop(type);
    DroppedIndex = -1;
    UpdateProperties();
    InitProps();
}

void ABetterListbox::UpdateProperties()
{
    TextFont = PreferenceKeys::ListFont();
    TextSize = static_cast<int32_t>(Val(PreferenceKeys::ListSize()));
    SColumnWidths = ColumnWidths;
}

bool ABetterListbox::Event_CellBackgroundPaint(const Ref<Graphics>& g, int32_t row, int32_t column)
{
    Color colour(255, 255, 255);
    if (CarbonModule::IsAquaPresent()) colour = row % 2 == 0 ? Appearance::EvenRowsColor : Appearance::OddRowsColor;
    if (row == DroppedIndex) colour = HighlightColor();
    g->ForeColor = colour;
    g->FillRect(0, 0, g->Width(), g->Height());
    if (column != kColumnName || row >= ListCount()) return false;
    // While a collapse has dropped the hidden rows' entries and the rows still stand (the
    // events it discards may paint), a row's entry is another row's: leave the row alone.
    if (FileCount() != ListCount()) return false;

    // Painted from the row's latest look; a fresh one is read on a worker. Icons are made for
    // the rows that show: a large folder lists without making one each.
    WantLook(row);
    const auto known = looks_.find(FileRecords[row]);
    // The file has gone: the row keeps its last name, without icon or highlight.
    return known != looks_.end() && known->second.look && !known->second.look->there;
}

void ABetterListbox::WantLook(int32_t row)
{
    LookState& state = looks_[FileRecords[row]];
    if (state.reading) {
        state.drawn = true;
        return;
    }
    state.reading = true;
    state.drawn = false;
    const Ref<FolderItem>& kept = FolderItems[row];
    wanted_.emplace_back(FileRecords[row], kept ? kept->NativePath() : std::string());
    if (lookReadPosted_) return;
    // The rows painted in this pass are read together.
    lookReadPosted_ = true;
    std::weak_ptr<RectControl> weak = weak_from_this();
    PostToMainThread([weak] {
        if (const auto self = std::static_pointer_cast<ABetterListbox>(weak.lock())) self->ReadWantedLooks();
    });
}

void ABetterListbox::ReadWantedLooks()
{
    lookReadPosted_ = false;
    if (wanted_.empty()) return;
    std::weak_ptr<RectControl> weak = weak_from_this();
    StartOnWorkerThread([weak, wanted = std::exchange(wanted_, {})] {
        for (const auto& [record, kept] : wanted) {
            RowLook look;
            fsys::ItemRecord listed;
            try {
                const Ref<FolderItem> file = ParseSaveInfo(record, listed) ? FindListed(listed, kept) : nullptr;
                if (FileCommands::FileIsOK(file)) {
                    look.there = true;
                    look.name = file->DisplayName();
                    look.path = file->NativePath();
                    // An alias shows its target's icon; a link to nothing, its own.
                    fsys::Stat st = fsys::StatPath(look.path, true);
                    if (!st.ok) st = fsys::StatPath(look.path, false);
                    look.folder = st.IsDir();
                    look.label = std::max(0, pluginkit::FinderLabelMBS(file));
                }
            } catch (RuntimeException&) {
                // Nothing was learnt: the row counts its file as gone.
            }
            PostToMainThread([weak, record, look] {
                if (const auto self = std::static_pointer_cast<ABetterListbox>(weak.lock()))
                    self->TakeLook(record, look);
            });
        }
    });
}

void ABetterListbox::TakeLook(const std::string& record, const RowLook& look)
{
    const auto known = looks_.find(record);
    if (known == looks_.end()) return;   // its rows went
    LookState& state = known->second;
    state.reading = false;
    const bool differs = !state.look || !(*state.look == look);
    state.look = look;
    // Only a change is written: every write asks the list to paint again.
    for (int64_t row = 0; row <= FileRecords.Ubound() && row < ListCount(); ++row) {
        if (FileRecords[row] != record) continue;
        const int32_t r = static_cast<int32_t>(row);
        if (!look.there) {
            if (RowPicture(r)) SetRowPicture(r, nullptr);
            if (differs) RefreshRow(r);
            continue;
        }
        if (Cell(r, kColumnName) != look.name) SetCell(r, kColumnName, look.name);
        if (differs || !RowPicture(r)) SetRowIcon(r, look.path, look.folder, look.label);
        if (look.path != (FolderItems[r] ? FolderItems[r]->NativePath() : std::string()))
            FolderItems[r] = FolderItem::FromPath(look.path);
    }
    if (state.drawn) {
        // Painted while it was read: that painting wants a newer look.
        state.drawn = false;
        for (int64_t row = 0; row <= FileRecords.Ubound() && row < ListCount(); ++row)
            if (FileRecords[row] == record) {
                WantLook(static_cast<int32_t>(row));
                break;
            }
    }
}

bool ABetterListbox::Event_CellTextPaint(const Ref<Graphics>& g, int32_t row, int32_t column, int32_t x, int32_t y)
{
    g->ForeColor = Selected(row) ? Appearance::cTextColorSelected : Appearance::cTextColor;
    return false;
}

void ABetterListbox::Event_GotFocus()
{
    HasFocus = true;
    GotFocus();
}

void ABetterListbox::Event_LostFocus()
{
    HasFocus = false;
    LostFocus();
}

void ABetterListbox::Event_EnableMenuItems()
{
    if (Ref<MenuItem> item = FindMenuItem("EditSelectAll")) item->Enabled = true;
}

bool ABetterListbox::_EditSelectAll_Action()
{
    selectall();
    return false;
}

void ABetterListbox::selectall()
{
    MGlobals::DontChange = true;
    for (int32_t row = 0; row < ListCount(); ++row) SetSelected(row, true);
    MGlobals::DontChange = false;
}

namespace {

// Whether the item at `path` is the one the record was made of, in the folder it was listed
// in (looked at without following a link in the folder's place).
bool IsListedItemAt(const fsys::ItemRecord& listed, const std::string& path)
{
    const fsys::Stat folder = fsys::StatPath(fsys::ParentPath(path), false);
    if (!folder.ok || folder.dev != listed.parentDev || folder.ino != listed.parentIno) return false;
    return fsys::IsSameItem(listed.Identity(), fsys::StatPath(path, false), path != listed.path);
}

}   // namespace

bool ABetterListbox::GetFileRecord(int32_t row, fsys::ItemRecord& out) const
{
    if (row < 0 || row > FileRecords.Ubound()) return false;
    return ParseSaveInfo(FileRecords[row], out);
}

Ref<FolderItem> ABetterListbox::FindListed(const fsys::ItemRecord& listed, const std::string& kept)
{
    if (!kept.empty() && IsListedItemAt(listed, kept)) return FolderItem::FromPath(kept);
    // Renamed in its folder: the record finds it by its inode there.
    std::string path;
    bool renamed = false;
    if (!IsListedItemAt(listed, listed.path) &&
        !(fsys::ResolveItemRecord(listed, path, renamed) && IsListedItemAt(listed, path)))
        return nullptr;
    return FolderItem::FromPath(renamed ? path : listed.path);
}

Ref<FolderItem> ABetterListbox::GetFileRef(int32_t row)
{
    fsys::ItemRecord listed;
    if (!GetFileRecord(row, listed)) return nullptr;
    Ref<FolderItem>& kept = FolderItems[row];
    if (kept && IsListedItemAt(listed, kept->NativePath())) return kept;
    // The row keeps the item found again.
    Ref<FolderItem> found = FindListed(listed);
    if (found) kept = found;
    return found;
}
