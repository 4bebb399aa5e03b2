// The file list box's rows: making a row from a file, the two arrays parallel to the rows,
// adding, inserting, removing and finding rows, and the tracking of a drag over the rows.
#include "controls/FileListBox.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "controls/FolderList.h"
#include "controls/ListFiles.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/carbon/IconRefs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/FolderItemMBS.h"
#include "platform/pluginkit/IconMBS.h"

using namespace fw;

namespace {

// Empty where the file system keeps no such date (birth times on many Linux file systems).
std::string DateText(const Ref<Date>& date) { return date ? date->AbbreviatedDate() : std::string(); }

}   // namespace

Ref<Picture> ABetterListbox::RowIcon(const std::string& path, bool folder, int32_t label)
{
    Ref<Picture> icon = NewPicture(16, 16, 32);
    icon->Transparent = 1;
    // Label 0 draws the plain icon. Any higher label multiplies the first label's transform, so
    // label 3 passes 3 * kTransformLabel1.
    pluginkit::IconMBS(path, folder)
        .DrawIcon(icon->Graphics(), 0, 0, 16, 16, carbon::kAlignNone,
                  label > 0 ? label * carbon::kTransformLabel1 : carbon::kTransformNone);
    return icon;
}

// Asks the list which columns show, so it belongs before the hand-over to a worker: ReadRow is
// static and sees only these flags. Column numbers start at 1 and the array at 0, hence c - 1
// (size, column 3, is flag 2).
ABetterListbox::RowFacts ABetterListbox::ColumnsToRead()
{
    RowFacts facts;
    for (int32_t c = kColumnCreated; c <= kColumnKind; ++c) facts.columns[c - 1] = IsColumnVisible(c);
    return facts;
}

// For a vanished file only `exists` is set and the rest keeps its defaults, so callers test
// `exists` before using anything else. A nil file raises.
void ABetterListbox::ReadRow(const Ref<FolderItem>& file, RowFacts& facts)
{
    if (!file) throw NilObjectException();
    facts.exists = file->Exists();
    if (!facts.exists) return;
    facts.directory = file->Directory();
    facts.alias = file->Alias();
    if (facts.columns[kColumnCreated - 1]) facts.cells[0] = DateText(file->CreationDate());
    if (facts.columns[kColumnModified - 1]) facts.cells[1] = DateText(file->ModificationDate());
    if (facts.columns[kColumnSize - 1])
        facts.cells[2] =
            facts.directory
                ? "-"
                : FileCommands::FormatFileSize(static_cast<double>(pluginkit::LogicalFileTotalLengthMBS(file)));
    if (facts.columns[kColumnKind - 1]) facts.cells[3] = FileCommands::GetFileKind(file);
    facts.saveInfo = file->GetSaveInfo(nullptr, 0);
}

// Reads and writes in one go. If the file has vanished, the row's cells stay as they were.
void ABetterListbox::WriteInfoColumns(int32_t row, const Ref<FolderItem>& file)
{
    RowFacts facts = ColumnsToRead();
    ReadRow(file, facts);
    if (facts.exists) WriteInfoColumns(row, facts);
}

void ABetterListbox::WriteInfoColumns(int32_t row, const RowFacts& facts)
{
    // Columns that were not asked for are left alone rather than blanked, which keeps a folder
    // tree's depth in column 2 while that column is not visible.
    for (int32_t c = kColumnCreated; c <= kColumnKind; ++c)
        if (facts.columns[c - 1]) SetCell(row, c, facts.cells[c - 1]);
}

void ABetterListbox::AddFile(const Ref<FolderItem>& file) { AddFile(file, false); }

void ABetterListbox::AddFile(const Ref<FolderItem>& file, bool asFolder)
{
    if (!file) throw NilObjectException();
    RowFacts facts = ColumnsToRead();
    ReadRow(file, facts);
    // A file that is gone by now would leave a row without its dates, or arrays out of step.
    if (!facts.exists) return;
    // Only a directory asked for as a folder gets a folder row; a plain file with asFolder set
    // falls through to the ordinary row below.
    if (facts.directory && asFolder) {
        AddFolder("");
        FileRecords.Append(facts.saveInfo);
        FolderItems.Append(file);
        return;
    }
    AddReadFile(file, facts);
}

void ABetterListbox::AddReadFile(const Ref<FolderItem>& file, const RowFacts& facts)
{
    if (!file) throw NilObjectException();
    if (!facts.exists) return;
    // The row goes in first because LastIndex must mean the new row in the next steps. Its name
    // cell starts empty, whereas InsertFile stores the display name.
    AddRow("");
    if (facts.alias) SetCellItalic(LastIndex(), kColumnName, true);
    WriteInfoColumns(LastIndex(), facts);
    FileRecords.Append(facts.saveInfo);
    FolderItems.Append(file);
}

void ABetterListbox::InsertFile(int32_t row, const Ref<FolderItem>& file)
{
    if (!file) throw NilObjectException();
    if (!file->Exists()) return;
    // Read before any row is touched, so a failure here leaves rows and arrays in step.
    const std::string saveInfo = file->GetSaveInfo(nullptr, 0);
    const bool flat = dynamic_cast<ListFiles*>(this) != nullptr;

    // The index the row really gets. With 5 rows, row 2 stays 2 and the entries are inserted
    // there; row 9 is out of range, so the row is added as 5, past the arrays' last index 4, and
    // the entries are appended.
    int32_t at = row;
    if (flat) {
        if (row >= 0 && row <= ListCount() - 1) {
            InsertRow(row, file->DisplayName(), 0);
        } else {
            AddRow(file->DisplayName());
            at = LastIndex();
        }
        GetFileInfo(file, at);
    } else {
        // Outside a ListFiles the requested row is not used: the folder goes to the end, with its
        // depth kept in the modified column.
        AddFolder(file->DisplayName());
        at = LastIndex();
        SetCell(at, kColumnModified, Str(CurrentDepth));
    }
    // The entries go where the row went, so the arrays follow the rows whatever row asked.
    if (at <= FileRecords.Ubound()) {
        FileRecords.Insert(at, saveInfo);
        FolderItems.Insert(at, file);
    } else {
        FileRecords.Append(saveInfo);
        FolderItems.Append(file);
    }
    if (file->Alias()) SetCellItalic(at, kColumnName, true);
}

void ABetterListbox::RemoveFile(int32_t row)
{
    if (row < 0 || row >= ListCount()) return;
    // Collapsing comes first so that the child rows and their entries go while this row is still
    // there. They lie below it, so `row` keeps its meaning.
    if (Expanded(row)) SetExpanded(row, false);
    SetSelected(row, false);
    if (row <= FileRecords.Ubound()) {
        FileRecords.Remove(row);
        FolderItems.Remove(row);
    }
    RemoveRow(row);
}

// Touches the arrays only. Calling it for a row that RemoveFile also removes would drop the entry
// of the row that follows.
void ABetterListbox::RemoveFileRef(int32_t row)
{
    if (row < 0 || row > FileRecords.Ubound()) return;
    FileRecords.Remove(row);
    FolderItems.Remove(row);
}

void ABetterListbox::DeleteAllFiles()
{
    DeleteAllRows();
    FileRecords.Clear();
    FolderItems.Clear();
    // The looks are keyed by saved record, not by row. A read under way shares ownership of its
    // slot, so clearing the map does not destroy it.
    looks_.clear();
}

// Each row is looked up through GetFileRef, so an item renamed in its folder can still match and a
// vanished one is skipped. An exception at one row ends the whole search with -1.
int32_t ABetterListbox::FindFileInList(int32_t start, const Ref<FolderItem>& file)
{
    WaitCursorOff quick;
    try {
        const int64_t last = FileRecords.Ubound();
        for (int64_t row = std::max<int64_t>(start, 0); row <= last; ++row) {
            Ref<FolderItem> item = GetFileRef(static_cast<int32_t>(row));
            if (FileCommands::FileIsOK(item) && FileCommands::EqualMBS(file, item)) return static_cast<int32_t>(row);
        }
    } catch (const std::exception&) {
        // A search that fails has found nothing.
    }
    return -1;
}

int32_t ABetterListbox::FindItem(int32_t start, const std::string& text, int32_t column)
{
    WaitCursorOff quick;
    for (int32_t row = std::max(start, 0); row < ListCount(); ++row)
        if (EqualsCI(Cell(row, column), text)) return row;
    return -1;
}

int32_t ABetterListbox::FindRevItem(int32_t start, const std::string& text, int32_t column)
{
    WaitCursorOff quick;
    // A start past the end is pulled back to the last row. An empty list gives -1 here, so the
    // loop never runs.
    for (int32_t row = std::min(start, ListCount() - 1); row >= 0; --row)
        if (EqualsCI(Cell(row, column), text)) return row;
    return -1;
}

int32_t ABetterListbox::ListRowHeight() { return RowHeight(); }

bool ABetterListbox::IsColumnVisible(int32_t column) { return false; }

void ABetterListbox::GetFileInfo(const Ref<FolderItem>& file, int32_t row) {}

void ABetterListbox::OpenInList2(const Ref<FolderItem>& folder) {}

bool ABetterListbox::UpdateFileInfo(int32_t row)
{
    if (row >= 0 && row < ListCount()) GetFileRef(row);
    return false;
}

// Fields count from 1, columns from 0. With widths "50%,120" and a Width of 500, column 0 gives
// 440 whatever its percentage, and column 1 gives 120.
int32_t ABetterListbox::GetColumnSize(int32_t column)
{
    const std::string field = NthField(SColumnWidths, ",", column + 1);
    if (!field.empty() && field.back() == '%') return Width - 60;
    return static_cast<int32_t>(Val(field));
}

bool ABetterListbox::IsSelected(int32_t row) { return Selected(row); }

void ABetterListbox::SelectItem(int32_t row, bool selected)
{
    if (row >= 0 && row < ListCount()) SetSelected(row, selected);
}

int32_t ABetterListbox::BinarySearch(const Ref<FolderItem>& file)
{
    std::string key;
    switch (HeadingIndex) {
    case -1:
    case 0:
        key = file->Name();
        break;
    case 1:
        if (Ref<Date> d = file->CreationDate()) key = d->ShortDate();
        break;
    case 2:
        if (Ref<Date> d = file->ModificationDate()) key = d->ShortDate();
        break;
    case 3:
        key = FileCommands::FormatFileSize(static_cast<double>(pluginkit::LogicalFileTotalLengthMBS(file)));
        break;
    case 4:
        key = FileCommands::GetFileKind(file);
        break;
    default:
        break;
    }
    int32_t hi = ListCount() - 1;
    // An empty list gives -1, which InsertFileInCorrectLoc turns into row 0.
    if (hi < 0) return -1;
    int32_t lo = 0;
    for (;;) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t order = CompareCI(Cell(mid, kColumnName), key);
        if (order == 0 || lo >= hi) return mid;
        if (order > 0) hi = mid - 1;
        else lo = mid + 1;
        YieldToEventLoop();
    }
}

// Does nothing in a folder tree, or when the file's directory is not the listed folder. The place
// comes from `reference`, not from `file`: if the search ends on row 4, the file goes in at 5.
void ABetterListbox::InsertFileInCorrectLoc(const Ref<FolderItem>& file, const Ref<FolderItem>& reference)
{
    if (dynamic_cast<ListFolders*>(this)) return;
    Ref<FolderItem> listed = FileCommands::ResolveAlias(Folder);
    if (!listed || !file || FileCommands::FSGetFolderitemID(listed, false) != file->MacDirID()) return;
    InsertFile(BinarySearch(reference) + 1, file);
}

void ABetterListbox::RefreshRow(int32_t row)
{
    if (row < 0 || row >= ListCount()) return;
    WaitCursorOff quick;
    InvalidateCell(row, -1);
    const int32_t h = RowHeight();
    // With 20-pixel rows, an 18-pixel header and a scroll position of 5, row 7 starts at 140 + 18
    // - 100 = 58. The redrawn strip runs from 56 to 78.
    const int32_t top = row * h + HeaderHeight() - ScrollPosition * h;
    RefreshRect(0, top - 2, Width - 16, h + 2, true);
}

void ABetterListbox::ClearDropTarget()
{
    const int32_t marked = DroppedIndex;
    // Cleared before the redraw so that painting no longer finds the row marked. With nothing
    // marked, RefreshRow ignores the -1.
    DroppedIndex = -1;
    RefreshRow(marked);
}

void ABetterListbox::DragOver(int32_t x, int32_t y)
{
    WaitCursorOff quick;
    if (!(Left < x && x < Left + Width && Top < y && y < Top + Height)) {
        ClearDropTarget();
        return;
    }
    const int32_t h = RowHeight();
    // With 20-pixel rows, a point 81 below Top gives 60 / 20 = 3, plus the scroll position. The
    // result can lie past the last row; it is still stored as the drop target, and
    // Event_DropObject passes it on.
    const int32_t row = (h == 0 ? 0 : (y - Top - 21) / h) + ScrollPosition;
    DroppedIndex = row;
    if (row != LastDraggedIndex) RefreshRow(LastDraggedIndex);
    if (row >= 0 && row < ListCount()) {
        RefreshRow(row);
        if (row == LastDraggedIndex) {
            // Counts calls, not time. The call that enters a row sets 0; with a limit of 3, the
            // third further call on that row expands it.
            if (++COunter >= MGlobals::HowLongTillSpring) {
                SetExpanded(row, true);
                COunter = 0;
            }
        } else {
            COunter = 0;
        }
    }
    LastDraggedIndex = row;
    // Within one row height of the bottom or top edge each call scrolls by one row. That changes
    // the row under a still pointer, so the next call starts the expand count again.
    if (y > Top + Height - h) ScrollPosition = ScrollPosition + 1;
    else if (y < Top + h) ScrollPosition = ScrollPosition - 1;
}
