// The file list box as a control: its opening, cell painting, focus, Select All and the
// look-up of a row's file.
#include "controls/FileListBox.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/Appearance.h"
#include "core/CarbonModule.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/LookSlots.h"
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

    // Painted from the row's latest look, which a worker reads afresh for each painting. Icons
    // are made for the rows that show: a large folder lists without making one each.
    const LookSlot& slot = WantLook(row);
    if (!slot.look) return false;
    const RowLook& look = *slot.look;
    // Only a change is written: every write asks the list to paint again.
    if (!look.there) {
        // The file has gone: the row keeps its last name, without icon or highlight.
        if (RowPicture(row)) SetRowPicture(row, nullptr);
        return true;
    }
    if (Cell(row, kColumnName) != look.name) SetCell(row, kColumnName, look.name);
    if (RowPicture(row) != look.icon) SetRowPicture(row, look.icon);
    // Renamed in its folder: the row keeps the item where it stands now.
    if (Ref<FolderItem>& kept = FolderItems[row]; !kept || kept->NativePath() != look.path)
        kept = FolderItem::FromPath(look.path);
    return false;
}

const ABetterListbox::LookSlot& ABetterListbox::WantLook(int32_t row)
{
    std::shared_ptr<LookSlot>& slot = looks_[FileRecords[row]];
    if (!slot) slot = std::make_shared<LookSlot>();
    slot->drawn = true;
    if (!slot->Wanted()) return *slot;
    const Ref<FolderItem>& kept = FolderItems[row];
    wanted_.emplace_back(slot, LookPlace{FileRecords[row], kept ? kept->NativePath() : std::string()});
    if (!lookReadPosted_) {
        // The rows painted in this pass are read together.
        lookReadPosted_ = true;
        std::weak_ptr<RectControl> weak = weak_from_this();
        PostToMainThread([weak] {
            if (const auto self = std::static_pointer_cast<ABetterListbox>(weak.lock())) self->ReadWantedLooks();
        });
    }
    return *slot;
}

bool ABetterListbox::LooksPending() const
{
    if (lookReadPosted_) return true;
    for (const auto& [record, slot] : looks_)
        if (slot->reading) return true;
    return false;
}

ABetterListbox::RowLook ABetterListbox::ReadRowLook(const LookPlace& place)
{
    RowLook look;
    fsys::ItemRecord listed;
    const Ref<FolderItem> file = ParseSaveInfo(place.record, listed) ? FindListed(listed, place.kept) : nullptr;
    if (!FileCommands::FileIsOK(file)) return look;
    look.there = true;
    look.name = file->DisplayName();
    look.path = file->NativePath();
    // An alias shows its target's icon; a link to nothing, its own.
    look.folder = fsys::StatShown(look.path).IsDir();
    look.label = std::max(0, pluginkit::FinderLabelMBS(file));
    return look;
}

void ABetterListbox::ReadWantedLooks()
{
    lookReadPosted_ = false;
    // Records no row holds any more let their looks go.
    if (looks_.size() > 2 * static_cast<size_t>(FileCount()) + 64) {
        std::set<std::string> held(FileRecords.begin(), FileRecords.end());
        std::erase_if(looks_, [&held](const auto& entry) { return held.count(entry.first) == 0; });
    }
    ReadLooks(std::exchange(wanted_, {}));
}

void ABetterListbox::ReadLooks(std::vector<std::pair<std::shared_ptr<LookSlot>, LookPlace>> jobs)
{
    std::weak_ptr<RectControl> weak = weak_from_this();
    fw::ReadLooks<RowLook, LookPlace>(
        std::move(jobs), ReadRowLook, [weak](LookSlot& slot, std::optional<RowLook> in, const LookPlace& place) {
            // A read that failed learnt that the file cannot be had: it counts as gone.
            if (!in) in.emplace();
            const bool differs = !slot.look || !slot.look->Same(*in);
            if (differs) {
                if (in->there) in->icon = RowIcon(in->path, in->folder, in->label);
                slot.look = std::move(in);
            }
            const auto self = std::static_pointer_cast<ABetterListbox>(weak.lock());
            if (!self) return;
            const auto held = self->looks_.find(place.record);
            if (slot.Wanted() && held != self->looks_.end() && held->second.get() == &slot) {
                // Painted while it was read: that painting wants a newer look, looked for where
                // this one found the file.
                const std::string kept = slot.look && slot.look->there ? slot.look->path : place.kept;
                self->ReadLooks({{held->second, LookPlace{place.record, kept}}});
            }
            if (differs) self->RefreshRowsOf(slot);
        });
}

void ABetterListbox::RefreshRowsOf(const LookSlot& slot)
{
    const int32_t h = RowHeight();
    const int32_t first = std::max(ScrollPosition(), 0);
    const int32_t last = std::min(ListCount() - 1, first + (h > 0 ? static_cast<int32_t>(Height) / h : 0) + 1);
    // Out of step while a collapse is half done, the rows cannot tell whose they are: all of
    // those that show are painted again.
    const bool inStep = FileCount() == ListCount();
    for (int32_t row = first; row <= last; ++row) {
        const auto known = inStep ? looks_.find(FileRecords[row]) : looks_.end();
        if (!inStep || (known != looks_.end() && known->second.get() == &slot)) RefreshRow(row);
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
