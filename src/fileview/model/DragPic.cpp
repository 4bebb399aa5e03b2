#include "fileview/model/DragPic.h"

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "core/MGlobals.h"
#include "core/RuntimeExceptionPlus.h"
#include "fileview/layout/NameLayout.h"
#include "fileview/model/FileColumns.h"
#include "fs/FileCommands.h"
#include "platform/fw/fsys/Attributes.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/ItemRecords.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/files/FileTypes.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/values/Text.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"
#include "platform/pluginkit/FolderItemMBS.h"

using namespace fw;

namespace {

// Icon and thumbnail cells are this wide whatever the view's width.
constexpr int32_t kIconCellWidth = 165;

// A 1 x 1 picture whose graphics measure text in the list font.
Graphics& Scratch()
{
    static Ref<Picture> pic = New<Picture>(1, 1, 32);
    Graphics& g = *pic->Graphics();
    g.TextFont = MGlobals::ListTextFont;
    g.TextSize = MGlobals::ListTextSize;
    return g;
}

}   // namespace

DragPic::Whereabouts DragPic::WhereaboutsOf(const FastFolderItem& record)
{
    return Whereabouts{record.RecordedPath(), record.Identity(), record.VolumeID, record.FileID, record.ParentID};
}

namespace {

// Whether the item at `path` is the one with that identity; True when none is known.
bool IsRecordedItem(const fsys::ItemIdentity& id, const std::string& path, bool foundElsewhere)
{
    if (id.dev == 0 && id.ino == 0) return true;
    return fsys::IsSameItem(id, fsys::StatPath(path, false), foundElsewhere);
}

}   // namespace

Ref<FolderItem> DragPic::Refind(const Whereabouts& rec)
{
    auto same = [&rec](const Ref<FolderItem>& item) {
        if (!item || !IsRecordedItem(rec.identity, item->NativePath(), true)) return false;
        const FastFolderItem found(item);
        return found.VolumeID == rec.volumeID && found.ParentID == rec.parentID;
    };
    // Only an item still in the record's folder counts, so that folder alone is read: the kit,
    // asked for an ID it has not seen at its path, reads every folder it knows of, on every disk
    // (a row gone from a folder that changes often would read them all each time).
    if (rec.path.empty()) {
        auto found = pluginkit::VolResolveIDMBS(rec.volumeID, rec.fileID);
        return same(found) ? found : nullptr;
    }
    const std::string folder = fsys::ParentPath(rec.path);
    std::vector<fsys::DirEntry> entries;
    if (!fsys::ReadDirectory(folder, entries)) return nullptr;
    for (const auto& e : entries) {
        fsys::Stat byInode;
        byInode.ok = true;
        byInode.ino = e.ino;
        if (fsys::FoldID(fsys::NodeID64(byInode, false)) != rec.fileID) continue;
        if (auto item = FolderItem::FromPath(fsys::JoinPath(folder, e.name)); same(item)) return item;
    }
    return nullptr;
}

Ref<FolderItem> DragPic::Locate(const Whereabouts& where)
{
    const bool known = where.identity.dev != 0 || where.identity.ino != 0;
    if (!where.path.empty() &&
        (known ? IsRecordedItem(where.identity, where.path, false) : fsys::StatPath(where.path, true).ok))
        return FolderItem::FromPath(where.path);
    auto found = Refind(where);
    return found ? New<FastFolderItem>(found)->myFile() : nullptr;
}

bool DragPic::LookWanted() const { return look_ && look_->Wanted(); }

bool DragPic::Goes(const Look& look) const
{
    switch (look.where) {
    case Look::Where::Here:
        return false;
    case Look::Where::Gone:
        return true;
    case Look::Where::Replaced:
        return !Selected;
    case Look::Where::Renamed:
        // To a name the view hides (a dot name): the item leaves the view as it would by a merge.
        return look.renamed && !MGlobals::ShowInvisibles && FileCommands::IsInvisibleFile(look.renamed, std::string());
    }
    return false;
}

DragPic::Look DragPic::ReadLook(const Whereabouts& where)
{
    Look look;
    // The item's own status tells whether it is still the recorded one and what it is: on a
    // disk that answers slowly every read counts, so only a link gets a second, of its target.
    Ref<FolderItem> f;
    fsys::Stat own;
    if (!where.path.empty()) {
        own = fsys::StatPath(where.path, false);
        const bool known = where.identity.dev != 0 || where.identity.ino != 0;
        // Another item may have the name now.
        if (own.ok && (!known || fsys::IsSameItem(where.identity, own, false))) f = FolderItem::FromPath(where.path);
    }
    if (!f) {
        // A file renamed in its folder is taken over; one found under no name, with an item of
        // its kind under its name now, is replaced by that one; anything else is gone.
        const fsys::Stat atName = own;
        f = Refind(where);
        own = f ? fsys::StatPath(f->NativePath(), false) : fsys::Stat{};
        auto fresh = own.ok ? New<FastFolderItem>(f) : nullptr;
        if (fresh && fresh->ParentID == where.parentID) {
            look.where = Look::Where::Renamed;
        } else if (atName.ok && fsys::KindOf(atName) == where.identity.kind) {
            f = FolderItem::FromPath(where.path);
            own = atName;
            fresh = New<FastFolderItem>(f);
            look.where = Look::Where::Replaced;
        } else {
            look.where = Look::Where::Gone;
            return look;
        }
        look.renamed = fresh;
    }
    const std::string path = f->NativePath();
    look.label = (f->FinderFlags() >> 1) & 7;
    const fsys::Stat shown = own.IsLink() ? fsys::StatShown(path) : own;
    look.icon.emplace(MacIcon::OfStatus(path, own, shown));
    // A link takes drops as a folder when it leads to one, or when its own Finder type says so.
    look.takesDrops = own.IsLink() ? shown.IsDir() || fw::EqualsCI(fsys::ReadFinderInfo(path).substr(0, 4), "fold")
                                   : FileTypes::IsApplication(path, shown);
    return look;
}

namespace {

using LookSlot = fw::LookSlot<DragPic::Look>;
using Changed = std::shared_ptr<const std::function<void()>>;

// Takes `in` as the slot's look; `changed` when it differs from the one the slot had.
void TakeLook(LookSlot& s, std::optional<DragPic::Look> in, const Changed& changed)
{
    // Nothing learnt: the item keeps the look it has.
    if (!in) return;
    const bool differs = !s.look || in->where != DragPic::Look::Where::Here || s.look->where != in->where ||
                         s.look->label != in->label || s.look->icon.has_value() != in->icon.has_value() ||
                         (in->icon && s.look->icon->IconName() != in->icon->IconName());
    s.look = std::move(in);
    if (differs && *changed) (*changed)();
}

// One read of a file's look, shared by the items of every view that draw the file meanwhile.
struct SharedLook {
    uint64_t mark = 0;     // the folder's watch mark when the read was asked for; 0 none
    bool pending = true;   // its look is not in yet
    std::shared_ptr<LookSlot> reader = std::make_shared<LookSlot>();
    std::vector<std::pair<std::weak_ptr<LookSlot>, Changed>> waiting;
};
struct LookJob {
    DragPic::Whereabouts where;
    std::shared_ptr<SharedLook> shared;   // kept by the read until its look is taken in
};
using LookKey = std::tuple<std::string, uint64_t, uint64_t, int32_t, uint32_t, uint32_t>;

// The latest look read of each file whose folder a live watch holds; the window's thread's.
std::map<LookKey, std::shared_ptr<SharedLook>>& SharedLooks()
{
    static std::map<LookKey, std::shared_ptr<SharedLook>> looks;
    return looks;
}
// Files drawn at once by the views, and then some: beyond it the kept looks are let go.
constexpr size_t kSharedLooksKept = 4096;

void Wait(SharedLook& shared, const std::shared_ptr<LookSlot>& slot, const Changed& changed)
{
    slot->reading = true;
    slot->drawn = false;
    shared.waiting.emplace_back(slot, changed);
}

// The read's look goes to every item that waits for it. A file found renamed or gone goes with
// its look to the first of them; the others draw again and read for themselves.
void Hand(SharedLook& shared, std::optional<DragPic::Look> in)
{
    shared.pending = false;
    const bool keep = in && in->where == DragPic::Look::Where::Here;
    bool handed = false;
    for (auto& [weak, changed] : std::exchange(shared.waiting, {})) {
        const auto slot = weak.lock();
        if (!slot) continue;
        slot->reading = false;
        // Nothing learnt: the items keep the looks they have.
        if (!in) continue;
        if (keep || !handed) {
            handed = true;
            TakeLook(*slot, in, changed);
        } else {
            slot->drawn = true;
            if (*changed) (*changed)();
        }
    }
    if (keep) shared.reader->look = std::move(in);
}

}   // namespace

void DragPic::ReadLooks(const std::vector<DragPic*>& items, std::function<void()> changed)
{
    const auto told = std::make_shared<const std::function<void()>>(std::move(changed));
    auto& kept = SharedLooks();
    std::vector<std::pair<std::shared_ptr<LookSlot>, LookJob>> jobs;
    // The rows drawn at once are mostly of one folder: its watch is asked once.
    std::string markedFolder;
    uint64_t folderMark = 0;
    for (DragPic* item : items) {
        if (!item || !item->fFileRecord || !item->LookWanted()) continue;
        Whereabouts where = WhereaboutsOf(*item->fFileRecord);
        uint64_t mark = 0;
        if (!where.path.empty()) {
            std::string folder = fsys::ParentPath(where.path);
            if (folder != markedFolder) {
                folderMark = pluginkit::FolderChangedNotificationMBS::ChangeMark(folder);
                markedFolder = std::move(folder);
            }
            mark = folderMark;
        }
        const LookKey key{where.path,     where.identity.dev, where.identity.ino,
                          where.volumeID, where.fileID,       where.parentID};
        if (mark != 0) {
            const auto it = kept.find(key);
            if (it != kept.end() && it->second->mark == mark) {
                SharedLook& shared = *it->second;
                if (shared.reader->look) {
                    item->look_->drawn = false;
                    TakeLook(*item->look_, shared.reader->look, told);
                    continue;
                }
                if (shared.pending) {
                    Wait(shared, item->look_, told);
                    continue;
                }
            }
        }
        auto shared = std::make_shared<SharedLook>();
        shared->mark = mark;
        shared->reader->drawn = true;
        Wait(*shared, item->look_, told);
        if (mark != 0) {
            if (kept.size() >= kSharedLooksKept) kept.clear();
            kept[key] = shared;
        }
        jobs.emplace_back(shared->reader, LookJob{std::move(where), shared});
    }
    fw::ReadLooks<Look, LookJob>(
        std::move(jobs), [](const LookJob& job) { return ReadLook(job.where); },
        [](LookSlot&, std::optional<Look> in, const LookJob& job) { Hand(*job.shared, std::move(in)); });
}

DragPic::DragPic(const Ref<FastFolderItem>& record)
{
    FileRecord(record);
    ResetProps();
}

DragPic::~DragPic() { FileRecord(nullptr); }

void DragPic::SelectSelf(bool b) { Selected = b; }

int32_t DragPic::Mode() const { return FileColumns::ValidMode(View); }

int32_t DragPic::ColumnEdge(int32_t c) const { return cWidths->ColumnWidths[c]; }

Ref<FastFolderItem> DragPic::FileRecord()
{
    if (!fFileRecord) throw NilObjectException();
    if (fFileRecord->Exists()) return fFileRecord;
    return New<FastFolderItem>(Refind(WhereaboutsOf(*fFileRecord)));
}

void DragPic::FileRecord(const Ref<FastFolderItem>& record)
{
    fFileRecord = record;
    look_ = nullptr;
}

Ref<FastFolderItem> DragPic::GetNativeFileRecord() { return fFileRecord; }

void DragPic::ResetProps()
{
    try {
        if (!fFileRecord) throw NilObjectException();
        FileSize = fFileRecord->Directory ? -1 : fFileRecord->FileSize;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragPic.ResetProps");
    }
}

void DragPic::SetThumbnailPic(const Ref<Picture>& pic)
{
    try {
        if (!pic || iconSize <= 0) {
            ThumbnailPic = nullptr;
            return;
        }
        const auto at = NameLayout::FitThumbnail(pic->Width(), pic->Height(), iconSize);
        auto thumb = New<Picture>(iconSize, iconSize, 32);
        if (at.width > 0 && at.height > 0) thumb->Graphics()->DrawPicture(*pic, at.left, at.top, at.width, at.height);
        ThumbnailPic = thumb;
    } catch (RuntimeException& e) {
        RuntimeExceptionPlus::Cascade(e, "DragPic.ThumbnailPic");
    }
}

Ref<Picture> DragPic::GetThumbnailPic() { return ThumbnailPic; }

void DragPic::ExchangeContents(DragPic& other)
{
    std::swap(fFileRecord, other.fFileRecord);
    std::swap(look_, other.look_);
    std::swap(Selected, other.Selected);
    std::swap(ThumbnailPic, other.ThumbnailPic);
    ResetProps();
    if (&other != this) other.ResetProps();
}

void DragPic::AssignContents(const DragPic& src)
{
    if (&src == this) return;
    fFileRecord = src.fFileRecord;
    look_ = src.look_;
    Selected = src.Selected;
    ThumbnailPic = src.ThumbnailPic;
    ResetProps();
}

std::string DragPic::ShownName()
{
    if (!fFileRecord) throw NilObjectException();
    const std::string path = fFileRecord->RecordedPath();
    return path.empty() ? NameLayout::Printable(fFileRecord->Name) : ShownName(*FolderItem::FromPath(path));
}

std::string DragPic::ShownName(const fw::FolderItem& file)
{
    return fw::SpecialFolder::IsTrash(file) ? file.DisplayName() : NameLayout::Printable(file.Name());
}

cRect DragPic::GetTextRect()
{
    cRect r;
    // From what the record and its latest look hold: a click on a row reads nothing from the disk.
    if (!fFileRecord) throw NilObjectException();
    if (LookedGone()) return r;
    const auto& rec = look_ && look_->look && look_->look->renamed ? look_->look->renamed : fFileRecord;
    Graphics& g = Scratch();
    const int32_t e = static_cast<int32_t>(g.StringWidthF(NameLayout::Printable(rec->Name))) + 2;
    const int32_t mode = Mode();
    if (FileColumns::IsIconMode(mode)) {
        r.Top = iconSize + 1;
        r.Height = iconSize + g.TextAscent();
        if (e >= kIconCellWidth) {
            r.Left = 0;
            r.Width = kIconCellWidth;
        } else {
            r.Left = std::max(0, (Width - e) / 2);
            r.Width = e;
        }
    } else {
        const int32_t lineHeight = g.TextHeight();
        r.Left = iconSize + Depth * 15 + 7;
        r.Top = (Height - lineHeight) / 2;
        r.Width = std::min(ColumnEdge(0) - iconSize - Depth * 15 - 7, e);
        r.Height = lineHeight;
    }
    return r;
}

bool DragPic::InIcon(int32_t px, int32_t py)
{
    px -= x;
    py -= y;
    switch (Mode()) {
    case FileColumns::kIconView:
    case FileColumns::kThumbnailView:
        return MGlobals::PointInRect(px, py,
                                     MGlobals::MakeRect((kIconCellWidth - iconSize) / 2, 0, iconSize, iconSize));
    case FileColumns::kCompactListView:
        return false;
    default:
        return MGlobals::PointInRect(px, py, MGlobals::MakeRect(Depth * 15 + 5, 0, iconSize, iconSize));
    }
}

bool DragPic::InText(int32_t px, int32_t py)
{
    cRect r = GetTextRect();
    return r.InRect(px - x, py - y);
}

bool DragPic::InEjectVolume(int32_t px, int32_t py)
{
    if (!fFileRecord) throw NilObjectException();
    if (Depth != 1 || !fFileRecord->IsVolume) return false;
    const Ref<Picture>& badge = MGlobals::pEjectVolume;
    const int32_t bw = badge->Width();
    const int32_t bh = badge->Height();
    return MGlobals::PointInRect(px - x, py - y, MGlobals::MakeRect(Width - bw - 5, (Height - bh) / 2, bw, bh));
}
