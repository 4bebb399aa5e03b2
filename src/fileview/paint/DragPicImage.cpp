// DragPic's drawing: the liveness check before a draw, and the cell in each view mode.

#include <algorithm>
#include <cmath>

#include "core/Appearance.h"
#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/layout/NameLayout.h"
#include "fileview/model/DragPic.h"
#include "fileview/model/FileColumns.h"
#include "fileview/paint/ItemBuffers.h"
#include "fs/MacIcon.h"
#include "platform/fw/fsys/Volumes.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/runtime/SystemLog.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/pluginkit/FolderItemMBS.h"

using namespace fw;

namespace {

// The icon square is centred in this width rather than in Width: an iconSize of 65 gives a left
// edge of (165 - 65) / 2 = 50.
constexpr int32_t kIconCellWidth = 165;
constexpr int32_t kIconTextWidth = 162;
constexpr Color kIconBehindSelection = Color::FromValue(0xC4C4C4);
constexpr Color kInactiveSelection = Color::FromValue(0x7D7D7D);
constexpr Color kInvisibleText = Color::FromValue(0x636363);

// Drops the fraction of a width, so 164.9 counts as 164. The returned function refers to g and
// must not outlive it.
NameLayout::Measure WholePixels(const Graphics& g)
{
    return [&g](const std::string& s) { return std::trunc(g.StringWidthF(s)); };
}

// Keeps the fraction, so a name of 100.4 pixels is seen not to fit a room of 100, which whole
// pixels would let pass. It refers to g in the same way.
NameLayout::Measure Fractions(const Graphics& g)
{
    return [&g](const std::string& s) { return g.StringWidthF(s); };
}

enum class InVolumeList { No, Same, Other };

// Where a volume's root stands in the volume list, which answers from what it read of the mount
// points: drawing never waits on one whose server went away. No when the list has no volume at
// the record's place (the record is no root's, or the volume went), Other when the volume
// mounted there is not the one the record was read from.
InVolumeList Listed(const FastFolderItem& record)
{
    if (!record.IsVolume) return InVolumeList::No;
    const auto volume = fw::fsys::MountedVolumeAt(record.RecordedPath());
    if (!volume) return InVolumeList::No;
    const auto key = record.NodeKey();
    // Both numbers are compared because an inode number is unique only within its own file system.
    return volume->dev == key.dev && volume->ino == key.ino ? InVolumeList::Same : InVolumeList::Other;
}

}   // namespace

// Brings the record up to date from the latest look, then draws the cell into a pooled buffer. A
// null result is explained by state_: Gone when the file is no longer there to show, NoPicture
// when the cell has no size or no buffer could be made.
Ref<Picture> DragPic::Image()
{
    try {
        // Set first, so an early return or an exception that says nothing else leaves NoPicture
        // behind.
        state_ = ImageState::NoPicture;
        if (!fFileRecord) throw NilObjectException();
        const InVolumeList listed = Listed(*fFileRecord);
        if (listed == InVolumeList::Other) {
            state_ = ImageState::Gone;
            return nullptr;
        }
        // A volume's root is drawn from the volume list alone: a look would wait on its mount point.
        const bool volumeRoot = listed == InVolumeList::Same;
        int32_t label = 0;
        if (!volumeRoot) {
            // While the slot holds no look, the item is drawn from its record alone, with label 0.
            if (!look_) look_ = std::make_shared<LookSlot>();
            if (look_->look) {
                Look& look = *look_->look;
                if (Goes(look)) {
                    state_ = ImageState::Gone;
                    return nullptr;
                }
                // A selected open row whose folder was made again waits for the merge of the
                // folder holding it, which closes it: the rows below it show the folder that went.
                const bool waitsForMerge = look.where == Look::Where::Replaced && Expanded;
                if (look.where != Look::Where::Here && !waitsForMerge) {
                    // Taken over with its look: the record is the same file's, under its new
                    // name, or that of the item that took the selected file's name (the
                    // thumbnail showed the file that went).
                    if (look.where == Look::Where::Replaced) ThumbnailPic = nullptr;
                    fFileRecord = look.renamed;
                    // The takeover must happen once: if `where` did not go back to Here, the next
                    // draw would replace the record with the null left in `renamed`.
                    look.renamed = nullptr;
                    look.where = Look::Where::Here;
                    ResetProps();
                }
                label = look.label;
            }
        }
        // Tested after the look was applied, so an item without a size still gets its new record
        // or its Gone state.
        if (Width <= 0 || Height <= 0) return nullptr;
        Ref<Picture> p;
        // A failure to get a buffer is only logged and gives null, while an exception from the
        // drawing further down goes to Cascade.
        try {
            p = ItemBuffers::Acquire(Width, Height);
        } catch (RuntimeException&) {
            SystemLog(LogLevel::Debug, "Unable to create picture object in DragPic.Image");
            return nullptr;
        }
        // A volume's root may have no slot, since it skips the block that makes one.
        if (look_) look_->drawn = true;
        Graphics& g = *p->Graphics();
        // The buffer may have served another item before, so font, size and weight are set on
        // every draw.
        g.TextFont = MGlobals::ListTextFont;
        g.TextSize = MGlobals::ListTextSize;
        g.Bold = false;
        // The label starts at bit 8, so label 2 gives 512; the disabled transform of an invisible
        // file is added to the same number later.
        int32_t transform = label * 256;
        const std::string name = ShownName();
        const int32_t mode = Mode();
        if (FileColumns::IsIconMode(mode)) {
            // The cell goes first because it fills the whole buffer and would paint over an icon
            // or thumbnail drawn earlier. In thumbnail view an item without a picture yet falls
            // back to its icon.
            DrawIconCell(g, name, transform);
            if (mode == FileColumns::kThumbnailView && ThumbnailPic) {
                const int32_t left = (kIconCellWidth - iconSize) / 2;
                g.DrawPicture(ThumbnailPic, left, 0);
                g.ForeColor = (Selected || DropTarget)
                                  ? Appearance::cHighlightColor
                                  : (fFileRecord->Visible ? Appearance::cTextColor : kInvisibleText);
                g.DrawRect(left, 0, iconSize, iconSize);
            } else {
                DrawIcon(g, IconToDraw(volumeRoot), transform, 0);
            }
        } else {
            // Must run before DrawIcon: it takes transform by reference and adds the disabled
            // transform for an invisible file that is not selected, and DrawIcon then uses the
            // result.
            DrawListRow(g, name, transform);
            DrawIcon(g, IconToDraw(volumeRoot), transform, (Height - iconSize) / 2);
        }
        state_ = ImageState::Drawn;
        return p;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragPic.Image");
    }
}

// Picks a fixed icon for a volume's root, else the icon the look brought, else one worked out from
// the record's name and flags, which serves until a look has an icon.
MacIcon DragPic::IconToDraw(bool volumeRoot) const
{
    if (volumeRoot) return MacIcon(std::string("hdsk"));
    if (look_ && look_->look && look_->look->icon) return *look_->look->icon;
    return MacIcon::OfName(fFileRecord->Name, fFileRecord->Directory, fFileRecord->Package);
}

// Fills the cell and draws the name below the icon square: on one centred line when it is narrower
// than 165 pixels, otherwise wrapped into two lines. The icon itself is left to the caller.
void DragPic::DrawIconCell(Graphics& g, const std::string& name, int32_t transform)
{
    g.ForeColor = Appearance::EvenRowsColor;
    g.FillRect(0, 0, Width, Height);
    const int32_t left = (kIconCellWidth - iconSize) / 2;
    const int32_t ascent = g.TextAscent();
    const int32_t lineHeight = g.TextHeight();
    const Color textColor = (Selected || DropTarget) ? Appearance::cTextColorSelected
                                                     : (fFileRecord->Visible ? Appearance::cTextColor : kInvisibleText);
    const auto whole = WholePixels(g);
    const int32_t w = static_cast<int32_t>(whole(name));
    if (w < kIconCellWidth) {
        const int32_t hs = g.StringHeight(name, kIconCellWidth);
        const int32_t textLeft = std::max(0, (Width - w) / 2);
        if (Selected || DropTarget) {
            g.ForeColor = kIconBehindSelection;
            g.FillRoundRect(left, 0, iconSize, iconSize, iconSize / 5, iconSize / 5);
            g.ForeColor = Appearance::cHighlightColor;
            // The highlight reaches 15 pixels past the name on both sides, held within the cell.
            // With Width 165 and w 65, textLeft is 50 and the shape runs from 35 for 95 pixels;
            // with w 150 it starts at 0 and is cut to 165.
            g.FillRoundRect(std::max(textLeft - 15, 0), iconSize + 3, std::min(kIconCellWidth, w + 30), hs + 1, hs, hs);
        }
        g.ForeColor = textColor;
        g.DrawString(name, textLeft, iconSize + ascent + 3);
        return;
    }
    const auto lines = NameLayout::WrapTwo(name, kIconTextWidth, whole);
    if (Selected || DropTarget) {
        g.ForeColor = kIconBehindSelection;
        g.FillRoundRect(left, 0, iconSize, iconSize, 5, 5);
        g.ForeColor = Appearance::cHighlightColor;
        const int32_t arc = (Height - iconSize) / 2;
        g.FillRoundRect(0, iconSize + 3, 159, Height - iconSize - 3, arc, arc);
    }
    g.ForeColor = textColor;
    g.DrawString(lines.first, (kIconTextWidth - static_cast<int32_t>(whole(lines.first))) / 2, iconSize + ascent + 3);
    // The second line is drawn only if the cell is tall enough: with lineHeight 14, iconSize 64
    // and ascent 11, Height must be at least 90.
    if (lineHeight + iconSize + ascent < Height && !lines.second.empty()) {
        std::string second = lines.second;
        // The rest of a long name can still be too wide after the wrap, so its middle is
        // shortened.
        if (whole(second) > kIconTextWidth) second = NameLayout::ShortenMiddle(second, kIconTextWidth, whole);
        g.DrawString(second, (kIconTextWidth - static_cast<int32_t>(whole(second))) / 2,
                     lineHeight + iconSize + ascent + 3);
    }
}

// Selection and drop target win over the stripes, and the compact list has none. Elsewhere the
// stripe follows the parity of SortOrder, so a row that moves from 3 to 4 changes colour and needs
// a new draw.
Color DragPic::RowColor() const
{
    if (Selected || DropTarget) return NotHasFocus ? kInactiveSelection : Appearance::cHighlightColor;
    if (Mode() == FileColumns::kCompactListView) return Appearance::EvenRowsColor;
    return (SortOrder & 1) ? Appearance::OddRowsColor : Appearance::EvenRowsColor;
}

void DragPic::DrawListRow(Graphics& g, const std::string& name, int32_t& transform)
{
    const int32_t mode = Mode();
    const int32_t left = Depth * 15 + 5;
    // What the name column leaves for text. Depth 2 gives a left of 35; with the column's edge at
    // 250 and an iconSize of 16, the room is 250 - 16 - 35 - 2 = 197. DrawIcon computes the same
    // left, and the two must agree.
    const int32_t room = ColumnEdge(0) - iconSize - left - 2;
    g.ForeColor = RowColor();
    g.FillRect(0, 0, Width, Height);
    // Selection wins over invisibility: a selected invisible file gets the selected text colour
    // and its icon is not dimmed.
    if (Selected || DropTarget) {
        g.ForeColor = Appearance::cTextColorSelected;
    } else if (!fFileRecord->Visible) {
        g.ForeColor = kInvisibleText;
        transform += MacIcon::kTransformDisabled;
    } else {
        g.ForeColor = Appearance::cTextColor;
    }
    const auto measure = Fractions(g);
    const std::string shown = room < measure(name) ? NameLayout::ShortenMiddle(name, room, measure) : name;
    const int32_t ascent = g.TextAscent();
    const int32_t lineHeight = g.TextHeight();
    // The maximum keeps the text from being cut off at the top in a low row: Height 12, lineHeight
    // 16 and ascent 12 would give a baseline of 10, so 12 is used.
    g.DrawString(shown, iconSize + left + 2, std::max(ascent, (Height - lineHeight) / 2 + ascent));
    if (mode != FileColumns::kDetailsView) return;
    const int32_t baseline = (Height - lineHeight) / 2 + ascent;
    for (const auto& column : FileColumns::Columns()) {
        if (!column.Cell) continue;
        const int32_t c = column.id;
        // A column lies between the edge before it and its own, so column 1 starts where the name
        // column ends. One without a Cell function or without width is skipped.
        const int32_t width = ColumnEdge(c) - ColumnEdge(c - 1);
        if (width <= 0) continue;
        g.DrawString(column.Cell(*this, *fFileRecord, width), ColumnEdge(c - 1) + 5, baseline, width);
    }
}

void DragPic::DrawIcon(Graphics& g, MacIcon icon, int32_t transform, int32_t top)
{
    // Transform and size are part of the key IconPicture looks up, so both must be set before that
    // call.
    icon.Transform(transform);
    icon.Size(iconSize);
    auto pic = ItemBuffers::IconPicture(icon);
    // Without a picture the cell simply stays without an icon, and Image still reports Drawn.
    if (!pic) return;
    const int32_t mode = Mode();
    const int32_t left = FileColumns::IsIconMode(mode) ? (kIconCellWidth - iconSize) / 2 : Depth * 15 + 5;
    g.DrawPicture(pic, left, top);
}
