#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/cColumnWidths.h"
#include "core/cRect.h"
#include "fs/FastFolderItem.h"
#include "fs/MacIcon.h"
#include "platform/fw/gui/Picture.h"
#include "platform/fw/runtime/LookSlots.h"
#include "platform/fw/values/Color.h"
#include "platform/fw/values/Ref.h"

namespace fw {
class Graphics;
}

// One item of a file view: a file record standing at one cell of the view, which it lays
// out, draws and hit-tests in each view mode (0 list, 1 icons, 2 details, 3 thumbnails,
// 4 compact list; any other mode is drawn as 0). The view fills in the cell fields and
// paints the picture Image gives; the sorter moves what stands in cells with
// ExchangeContents and AssignContents. Items keep no picture or icon of their own: they
// draw through the shared buffers and icons of ItemBuffers.
class DragPic {
public:
    // What the latest Image call found. A view drops the item only for Gone.
    enum class ImageState : uint8_t {
        Drawn,       // the picture was returned
        NoPicture,   // no picture this time (empty cell, no memory): skip the item in this paint
        Gone,        // the file was deleted or moved into another folder
    };

    explicit DragPic(const fw::Ref<FastFolderItem>& record);
    virtual ~DragPic();
    DragPic(const DragPic&) = delete;
    DragPic& operator=(const DragPic&) = delete;

    // --- the cell, set by the view --- (grouped by size: a view holds one item per row)
    int32_t x = 0;   // content coordinates of the cell's top-left corner
    int32_t y = 0;
    int32_t iconSize = 32;
    int32_t View = 0;
    int32_t SortOrder = 0;   // index in the view; odd indexes get the odd-row stripe
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Depth = 0;                // 0 in the folder pane; tree roots 1
    double FileSize = 0;              // shown in the Size column; -1 for a folder not yet sized
    fw::Ref<cColumnWidths> cWidths;   // the view's own record, shared
    std::string SubDirs;              // node IDs of sub-folders expanded when the row was collapsed, each + ","
    bool Selected = false;
    // A drag rests on the item: drawn like a selection, but no part of it.
    bool DropTarget = false;
    bool Expanded = false;
    bool NotHasFocus = false;

private:
    ImageState state_ = ImageState::NoPicture;   // beside the flags: they share one word

public:
    virtual void SelectSelf(bool b);
    // Draws the item and returns its picture, valid until the next item is drawn of the
    // same cell size; nil when there is nothing to paint now, and LastImageState tells why.
    // Reads nothing from the disk: it draws what the record and the item's latest look hold.
    virtual fw::Ref<fw::Picture> Image();
    ImageState LastImageState() const { return state_; }

    virtual bool InIcon(int32_t px, int32_t py);
    virtual bool InText(int32_t px, int32_t py);
    // The stored record while its file exists, else a record (not stored) for the file that
    // now has its volume and file ID, empty when none has.
    virtual fw::Ref<FastFolderItem> FileRecord();
    // What finding a record's file again needs, copied from the record, so that a worker can
    // look for the file while the record stays the view's.
    struct Whereabouts {
        std::string path;   // where the record was read
        fw::fsys::ItemIdentity identity;
        int32_t volumeID = 0;
        uint32_t fileID = 0, parentID = 0;
    };
    static Whereabouts WhereaboutsOf(const FastFolderItem& record);
    // The record's file where it is now, as FileRecord finds it: at the recorded place while
    // that is still it, else found again by its volume and file ID; nil when it is gone.
    // Reads no program state: any thread may call it.
    static fw::Ref<fw::FolderItem> Locate(const Whereabouts& where);
    // What a worker read of the item's file for drawing it: whether it is still where the
    // record says, was renamed in its folder, is gone with another item of its kind under its
    // name (Replaced) or is gone; its label; its icon. Until a look is in, an item draws from
    // its record alone (a folder, a package or a document by its name, without label). Each
    // drawing wants a fresh look, so a file that went or was renamed behind the view's back
    // shows so at the drawing after the look that found it; a selected item takes over the
    // item that replaced it, as a merge of the folder does (a selected open row waits for that
    // merge, the rows below it showing the folder that went), and one not selected goes. Where
    // a live watch holds the file's folder, one look read serves every drawing of the file, in
    // every view, until the watch hears of a change there.
    struct Look {
        enum class Where : uint8_t { Here, Renamed, Replaced, Gone };
        Where where = Where::Here;
        int32_t label = 0;
        std::optional<MacIcon> icon;
        // Renamed: the record of the file under its new name; Replaced: of the item now under
        // its name.
        fw::Ref<FastFolderItem> renamed;
        // A link to a folder, or an application: a drag may rest on it, though its record
        // tells neither.
        bool takesDrops = false;
    };
    // The item was drawn since its latest look was asked for, and no look is being read.
    bool LookWanted() const;
    // The item's latest look found its file gone, and the item goes.
    bool LookedGone() const { return look_ && look_->look && Goes(*look_->look); }
    // The item's latest look found another item of its kind under its name, its own found under
    // none.
    bool LookedReplaced() const { return look_ && look_->look && look_->look->where == Look::Where::Replaced; }
    // The item was drawn and no look of its file is in yet: one coming in draws it again.
    bool LookPending() const { return look_ && !look_->look; }
    // The item's latest look found a link to a folder or an application.
    bool LookTakesDrops() const { return look_ && look_->look && look_->look->takesDrops; }
    // Reads the look of each of `items` that wants one, in turn on one worker; each is taken
    // in on the window's thread as it comes, and `changed` is called there when it differs
    // from the look the item had. A look read of the same file since its folder's watch last
    // heard of a change there is taken instead, or waited for while it is being read.
    static void ReadLooks(const std::vector<DragPic*>& items, std::function<void()> changed);
    // The look of the file `where` names, as ReadLooks reads it. Reads no program state.
    static Look ReadLook(const Whereabouts& where);
    virtual void FileRecord(const fw::Ref<FastFolderItem>& record);
    virtual void ResetProps();
    virtual bool InEjectVolume(int32_t px, int32_t py);
    // Fits the picture into an iconSize square once; nil removes the thumbnail.
    virtual void SetThumbnailPic(const fw::Ref<fw::Picture>& pic);
    virtual fw::Ref<fw::Picture> GetThumbnailPic();
    // The name's rectangle in the item's own coordinates; all 0 when the file is not usable.
    virtual cRect GetTextRect();
    virtual fw::Ref<FastFolderItem> GetNativeFileRecord();

    // What stands in the cell moves between cells: the record, the selection and the
    // thumbnail (by reference: the cells share one icon size); sizes come afresh from the
    // new records.
    void ExchangeContents(DragPic& other);
    void AssignContents(const DragPic& src);

    // The colour of the item's row in the list views: the selection's, else its stripe's.
    fw::Color RowColor() const;
    // The name as drawn: the display name, with marks for invalid bytes and control characters.
    std::string ShownName();
    // The name a file is shown under: its own bytes made printable; the Trash as "Trash".
    static std::string ShownName(const fw::FolderItem& file);

protected:
    fw::Ref<FastFolderItem> fFileRecord;

private:
    // The record's item found again by its volume and file ID after a rename in its folder:
    // only an item of the record's kind, in the record's folder, with the record's birth time
    // (modification time where there is none) counts, since Linux gives a freed ID to the next
    // new item at once. nil when there is none.
    static fw::Ref<fw::FolderItem> Refind(const Whereabouts& rec);
    // Whether the item goes with the look `look` of its file: gone, replaced while the item is
    // not selected, or renamed to a name the view hides.
    bool Goes(const Look& look) const;
    int32_t Mode() const;
    int32_t ColumnEdge(int32_t c) const;
    fw::Ref<fw::Picture> Draw();
    void DrawIconCell(fw::Graphics& g, const std::string& name, int32_t transform);
    void DrawListRow(fw::Graphics& g, const std::string& name, int32_t& transform);
    // The icon of the item's latest look; a volume's root gets the volume icon and an item
    // without a look one by its record, neither looking at the disk.
    MacIcon IconToDraw(bool volumeRoot) const;
    void DrawIcon(fw::Graphics& g, MacIcon icon, int32_t transform, int32_t top);

    fw::Ref<fw::Picture> ThumbnailPic;
    // Shared with the worker reading a look: it goes with the record when records move.
    using LookSlot = fw::LookSlot<Look>;
    std::shared_ptr<LookSlot> look_;
};
