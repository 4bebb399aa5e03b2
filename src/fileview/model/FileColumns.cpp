/*
 * Keeps the columns in one constant table that ties each heading and width setting to the function
 * producing its cell text. A caller takes a row from the span or by id, then hands it back for its
 * widths or calls its Cell pointer.
 */
#include "fileview/model/FileColumns.h"

#include <algorithm>
#include <array>

#include "fileview/layout/NameLayout.h"
#include "fileview/model/DragPic.h"
#include "fs/FastFolderItem.h"
#include "fs/FileCommands.h"
#include "strings/Localization.h"

namespace FileColumns {

namespace {

std::string ModifiedCell(DragPic&, FastFolderItem& record, int32_t width)
{
    return record.GetModificationString(width);
}

std::string CreatedCell(DragPic&, FastFolderItem& record, int32_t width)
{
    // A file system that keeps no birth time gives a zero date, which would read as 1904.
    if (record.CreationSeconds == 0) return kNoDate;
    return record.GetCreationDateString(width);
}

// The size comes from the item, not the record, so a folder not yet sized passes -1 to the
// formatter.
std::string SizeCell(DragPic& item, FastFolderItem&, int32_t) { return FileCommands::FormatFileSize(item.FileSize); }

std::string KindCell(DragPic&, FastFolderItem& record, int32_t) { return NameLayout::Printable(record.FileKind()); }

// Rows must stay in id order, since Find indexes by id without comparing it.
const std::array<Column, kColumnCount> kColumns = {{
    {kName, &kCommonStrings::kName, nullptr, 205, 50, kSortText, false, "ArrangeByName", &Localization::kArrangeName,
     false, nullptr},
    {kDateModified, &Localization::kDateModified, &PreferenceKeys::ShowModified, 0, 100, kSortDate, false,
     "ArrangeByDateModified", &Localization::kArrangeDateModified, false, &ModifiedCell},
    {kDateCreated, &Localization::kDateCreated, &PreferenceKeys::ShowCreated, 0, 100, kSortDate, false,
     "ArrangeByDateCreated", &Localization::kArrangeDateCreated, false, &CreatedCell},
    {kSize, &Localization::kSize, &PreferenceKeys::ShowSize, 0, 50, kSortNumber, false, "ArrangeBySize",
     &Localization::kArrangeSize, false, &SizeCell},
    {kKind, &Localization::kKind, &PreferenceKeys::ShowKind, 0, 75, kSortText, true, "ArrangeByKind",
     &Localization::kArrangeKind, true, &KindCell},
}};

}   // namespace

std::span<const Column> Columns() { return kColumns; }

const Column* Find(int32_t id) { return id >= 0 && id < kColumnCount ? &kColumns[id] : nullptr; }

int32_t Width(const Column& column, int32_t iconSize)
{
    // At icon size 32, Name is 32 + 205 = 237 wide.
    if (!column.widthKey) return iconSize + column.nameWidth;
    // A negative setting counts as 0, so -20 hides the column.
    return std::max((*column.widthKey)(), 0);
}

int32_t MinWidth(const Column& column, int32_t iconSize)
{
    // Width does not apply this limit: a Kind setting of 30 yields 30, though its least width is
    // 75.
    return column.widthKey ? column.minWidth : iconSize + column.minWidth;
}

}   // namespace FileColumns
