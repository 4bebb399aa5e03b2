/*
 * Fills one record per file-system entry from a catalogue read, a listing entry, a volume's status
 * or a file object, and derives paths, identity, kind and date texts from it later. Two pieces of
 * state steer the rest: FileIsParent tells whether pmyFile is the containing folder or the item
 * itself, and the item's identity sits either in listed_ or in the reference held by the extras.
 * NodeKey hides that second difference, and Identity, IsSameItem and Exists build on it.
 * Constructors must store the reference before they call GetFileInfo or UpdateFastFolderItem,
 * because both read it from the record.
 */
#include "fs/FastFolderItem.h"

#include <sys/stat.h>

#include <cmath>

#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "platform/carbon/FileManager.h"
#include "platform/carbon/LaunchServices.h"
#include "platform/fw/values/Exceptions.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/pluginkit/FolderItemMBS.h"

namespace {

// Reads an 8-byte date: 16 high bits of the seconds, 32 low bits, then a 16-bit fraction. High 1,
// low 10 and fraction 32768 give 4294967296 + 10 + 0.5 = 4294967306.5.
double UTCSeconds(const fw::MemoryBlock& block, int64_t offset)
{
    const double high = block.UInt16Value(offset);
    const double low = block.UInt32Value(offset + 2);
    const double fraction = block.UInt16Value(offset + 6);
    return high * 4294967296.0 + low + fraction / 65536.0;
}

// Must compute exactly as the block form does, so that a record is the same whichever way its
// catalogue data arrived. Widening to double first keeps the product from overflowing an integer.
double UTCSeconds(const carbon::UTCDateTime& d)
{
    const double high = d.highSeconds;
    const double low = d.lowSeconds;
    const double fraction = d.fraction;
    return high * 4294967296.0 + low + fraction / 65536.0;
}

// Seconds since 1904 in the catalogue's steps of 1/65536 s; 0 for a date not known.
double UTCSeconds(int64_t unixSec, uint32_t nsec, bool known)
{
    // Dates before 1904 would be negative here and count as not known.
    const int64_t s = unixSec + fw::fsys::kUnixTo1904;
    if (!known || s < 0) return 0;
    // The 64-bit product is needed, since nsec times 65536 soon exceeds 32 bits. The division
    // drops the remainder: 500000000 ns gives 32768 steps, which is 0.5 s.
    return static_cast<double>(s) +
           static_cast<double>((static_cast<uint64_t>(nsec) * 65536ULL) / 1000000000ULL) / 65536.0;
}

}   // namespace

FastFolderItem::FastFolderItem(const fw::Ref<fw::MemoryBlock>& catalogInfo, const fw::Ref<fw::MemoryBlock>& ref,
                               const std::string& name, const fw::Ref<fw::FolderItem>& parent)
{
    pmyFile = parent;
    if (ref) extras().mRef = ref;
    FileIsParent = true;
    Name = name;
    // Asks for the item flags through the reference stored above; without a usable one the entry
    // is simply visible.
    UpdateFastFolderItem(catalogInfo, Name);
}

FastFolderItem::FastFolderItem(const fw::Ref<fw::MemoryBlock>& catalogInfo, const fw::Ref<fw::MemoryBlock>& ref,
                               const std::string& name, const fw::Ref<fw::FolderItem>& parent, uint32_t itemFlags,
                               bool flagsKnown)
{
    pmyFile = parent;
    if (ref) extras().mRef = ref;
    FileIsParent = true;
    Name = name;
    if (flagsKnown) {
        // Known flags spare the query that UpdateFastFolderItem would make; when they are unknown,
        // Package and Alias keep their default of false.
        ApplyItemFlags(itemFlags);
    } else {
        Visible = true;
    }
    Decode(catalogInfo);
}

FastFolderItem::FastFolderItem(const carbon::FSCatalogInfo& catalogInfo, const carbon::FSBulkEntry::Identity& identity,
                               std::string&& name, const fw::Ref<fw::FolderItem>& parent, uint32_t itemFlags)
{
    pmyFile = parent;
    // Holding the identity instead of a reference leaves the extras unallocated, which keeps a
    // large listing small.
    listed_ = identity;
    FileIsParent = true;
    Name = std::move(name);
    ApplyItemFlags(itemFlags);
    Decode(catalogInfo);
}

FastFolderItem::FastFolderItem(const fw::Ref<fw::FolderItem>& item)
{
    if (!item) return;
    // FileIsParent stays false, as pmyFile is the item itself. If no reference can be made, the
    // other fields keep their defaults.
    pmyFile = item;
    if (auto made = FileCommands::FSMakeFSRef(item)) {
        extras().mRef = made;
        GetFileInfo(made);
    }
}

FastFolderItem::FastFolderItem(const fw::fsys::VolumeRoot& volume)
{
    const fw::fsys::Stat& st = volume.st;
    pmyFile = fw::New<fw::FolderItem>(volume.path);
    listed_ = {st.dev, st.ino};
    Name = fw::fsys::BaseName(volume.path);
    // The emptiness test guards the index, as a path may have no base name.
    ApplyItemFlags(!Name.empty() && Name[0] == '.' ? kIsInvisible : 0);
    Directory = true;
    IsVolume = true;
    VolumeID = fw::fsys::VRefNumForDevice(st.dev);
    // The same parent id by which Decode recognises a volume root.
    ParentID = carbon::fsRtParID;
    FileID = fw::fsys::FoldID(fw::fsys::NodeID64(st, true));
    // A birth time of zero seconds and zero nanoseconds is taken as not recorded.
    CreationSeconds = UTCSeconds(st.birthSec, st.birthNsec, st.hasBirth && (st.birthSec || st.birthNsec));
    ModificationSeconds = UTCSeconds(st.mtimeSec, st.mtimeNsec, true);
}

FastFolderItem::FastFolderItem(const fw::Ref<fw::MemoryBlock>& parentRef, const std::string& name,
                               const fw::Ref<fw::FolderItem>& parent)
{
    FileIsParent = true;
    pmyFile = parent;
    Name = name;
    const fw::Ref<fw::MemoryBlock> made = extras().mRef = fw::NewMemoryBlock(80);
    // The size test comes before the cast, since the call reads a whole reference from that
    // memory.
    if (parentRef && parentRef->Size() >= 80) {
        const std::u16string units = carbon::NameToUniChars(name);
        carbon::FSMakeFSRefUnicode(reinterpret_cast<const carbon::FSRef*>(parentRef->Data()),
                                   static_cast<carbon::UniCharCount>(units.size()), units.data(), 0,
                                   reinterpret_cast<carbon::FSRef*>(made->Data()));
    }
    // If the catalogue cannot be read through this block, the record keeps the given name and
    // folder, and its other fields stay at their defaults.
    GetFileInfo(made);
}

// Makes the reference on first demand and then keeps it; the mutable members allow this in a const
// method. A record with neither a reference nor a listed identity, or without a file object,
// returns nil.
fw::Ref<fw::MemoryBlock> FastFolderItem::GetFSRef() const
{
    if (const auto& made = ref(); made || (listed_.dev == 0 && listed_.ino == 0) || !pmyFile) return made;
    const std::string path = RecordedPath();
    auto block = fw::NewMemoryBlock(sizeof(carbon::FSRef));
    // The identity goes along with the path, so it has to be taken while listed_ still holds it.
    // On failure listed_ is untouched and a later call tries again.
    if (carbon::FSMakeRefForEntry(path, Identity(), reinterpret_cast<carbon::FSRef*>(block->Data())) != carbon::noErr)
        return nullptr;
    extras().mRef = block;
    // From here NodeKey reads the identity from the reference, so that must be stored before this
    // is cleared.
    listed_ = {};
    return block;
}

carbon::FSBulkEntry::Identity FastFolderItem::NodeKey() const
{
    if (listed_.dev != 0 || listed_.ino != 0) return listed_;
    carbon::FSBulkEntry::Identity key;
    const auto& mRef = ref();
    // A block shorter than a reference is not read, and the key stays zero.
    if (mRef && mRef->Size() >= static_cast<int64_t>(sizeof(carbon::FSRef)))
        carbon::FSRefGetNodeKey(reinterpret_cast<const carbon::FSRef*>(mRef->Data()), key.dev, key.ino);
    return key;
}

uint32_t FastFolderItem::ListingFlags(const carbon::FSBulkEntry& e, const std::string& folderPath,
                                      const std::unordered_set<std::string>& hidden)
{
    uint32_t flags = 0;
    if ((e.info.permissions.mode & S_IFMT) == S_IFLNK) flags |= kIsAliasFile;
    // The tests run from cheap to costly: only a directory with a package-like extension has its
    // full path built and checked.
    if ((e.info.nodeFlags & carbon::kFSNodeIsDirectoryMask) && fw::fsys::HasPackageExtension(e.name) &&
        fw::fsys::IsPackage(fw::fsys::JoinPath(folderPath, e.name)))
        flags |= kIsPackage;
    // The Finder flags are stored high byte first: bytes 0x40 and 0x00 make 0x4000, whatever the
    // byte order of the machine.
    const uint16_t finderFlags = static_cast<uint16_t>((e.info.finderInfo[8] << 8) | e.info.finderInfo[9]);
    if ((!e.name.empty() && e.name[0] == '.') || (finderFlags & fw::fsys::kFinderFlagInvisible) ||
        (!hidden.empty() && hidden.count(e.name)))
        flags |= kIsInvisible;
    return flags;
}

// The argument is ignored; the stored reference is read. When a constructor calls this, C++ runs
// this class's version, so an override in a derived class does not take part.
void FastFolderItem::GetFileInfo(const fw::Ref<fw::MemoryBlock>&)
{
    const fw::Ref<fw::MemoryBlock> mRef = ref();
    if (!mRef || mRef->Size() < 80) return;
    auto info = fw::NewMemoryBlock(sizeof(carbon::FSCatalogInfo));
    carbon::HFSUniStr255 name{};
    carbon::OSErr err =
        carbon::FSGetCatalogInfo(reinterpret_cast<const carbon::FSRef*>(mRef->Data()), kCatalogBitmap,
                                 reinterpret_cast<carbon::FSCatalogInfo*>(info->Data()), &name, nullptr, nullptr);
    // Returning before the first assignment leaves the record as it was.
    if (err != carbon::noErr) return;
    Name = carbon::HFSUniStrToName(name);
    UpdateFastFolderItem(info, mRef->StringValue());
}

// The text argument has no effect. Flags come first, then Decode, which throws on a nil catalogue
// block after the flags have already been set.
void FastFolderItem::UpdateFastFolderItem(const fw::Ref<fw::MemoryBlock>& catalogInfo, const std::string&)
{
    carbon::LSItemInfoRecord ls{};
    const auto& mRef = ref();
    if (mRef && mRef->Size() >= 80 &&
        carbon::LSCopyItemInfoForRef(reinterpret_cast<const carbon::FSRef*>(mRef->Data()),
                                     carbon::kLSRequestBasicFlagsOnly, &ls) == carbon::noErr) {
        ApplyItemFlags(ls.flags);
    } else {
        // Flags that cannot be read must not hide the entry.
        Visible = true;
    }
    Decode(catalogInfo);
}

// Sets all three fields at once, so no old flag survives. Flags of 0x50 give Alias true, Visible
// false and Package false.
void FastFolderItem::ApplyItemFlags(uint32_t flags)
{
    Package = (flags & kIsPackage) != 0;
    Visible = (flags & kIsInvisible) == 0;
    Alias = (flags & kIsAliasFile) != 0;
}

// The offsets follow the layout of carbon::FSCatalogInfo and must name the same fields as the
// overload below.
void FastFolderItem::Decode(const fw::Ref<fw::MemoryBlock>& catalogInfo)
{
    if (!catalogInfo) throw fw::NilObjectException();
    const fw::MemoryBlock& c = *catalogInfo;
    Directory = (c.UInt16Value(0) & carbon::kFSNodeIsDirectoryMask) != 0;
    VolumeID = c.Int16Value(2);
    ParentID = c.UInt32Value(4);
    FileID = c.UInt32Value(8);
    IsVolume = ParentID == carbon::fsRtParID;
    // Adds the physical sizes of the data and resource forks, so FileSize is space allocated, not
    // the length of the contents.
    const uint64_t bytes = c.UInt64Value(112) + c.UInt64Value(128);
    FileSize = static_cast<double>(bytes);
    CreationSeconds = UTCSeconds(c, 16);
    ModificationSeconds = UTCSeconds(c, 24);
    ForgetDates();
}

void FastFolderItem::Decode(const carbon::FSCatalogInfo& c)
{
    Directory = (c.nodeFlags & carbon::kFSNodeIsDirectoryMask) != 0;
    VolumeID = c.volume;
    ParentID = c.parentDirID;
    FileID = c.nodeID;
    IsVolume = ParentID == carbon::fsRtParID;
    FileSize = static_cast<double>(c.dataPhysicalSize + c.rsrcPhysicalSize);
    CreationSeconds = UTCSeconds(c.createDate);
    ModificationSeconds = UTCSeconds(c.contentModDate);
    ForgetDates();
}

// Called after the seconds change, so that the getters make new date objects. The texts need no
// clearing, because DateText rebuilds them at each call.
void FastFolderItem::ForgetDates()
{
    if (!extras_) return;
    extras_->CreationDate = nullptr;
    extras_->ModificationDate = nullptr;
}

fw::fsys::ItemIdentity FastFolderItem::Identity() const
{
    fw::fsys::ItemIdentity id;
    const carbon::FSBulkEntry::Identity key = NodeKey();
    if (key.dev == 0 && key.ino == 0) return id;
    id.dev = key.dev;
    id.ino = key.ino;
    // Alias is tested first, so a record flagged as an alias counts as a link even if Directory is
    // also set.
    id.kind = Alias ? fw::fsys::ItemKind::Link : Directory ? fw::fsys::ItemKind::Folder : fw::fsys::ItemKind::File;
    // Catalogue dates count 1/65536 s from 1904; 0 is a date the file system does not keep.
    auto ticks = [](double seconds) -> int64_t {
        if (seconds <= 0) return 0;
        // Moves the origin from 1904 to 1970 but keeps the 1/65536 s steps: a time 10.5 s after
        // the 1970 origin becomes 688128. Rounding after scaling recovers the whole step from the
        // double.
        return static_cast<int64_t>(std::llround(seconds * 65536.0)) - fw::fsys::kUnixTo1904 * 65536;
    };
    id.birth = ticks(CreationSeconds);
    id.modified = ticks(ModificationSeconds);
    return id;
}

bool FastFolderItem::IsSameItem(const std::string& path, bool foundElsewhere) const
{
    const fw::fsys::ItemIdentity id = Identity();
    // With nothing to compare, the name alone decides and the path is accepted.
    if (id.dev == 0 && id.ino == 0) return true;
    return fw::fsys::IsSameItem(id, fw::fsys::StatPath(path, false), foundElsewhere);
}

std::string FastFolderItem::RecordedPath() const
{
    if (!pmyFile) return {};
    // For a folder "/a" and the name "b" this gives "/a/b"; once pmyFile is the item, its own path
    // is used.
    return FileIsParent ? fw::fsys::JoinPath(pmyFile->NativePath(), Name) : pmyFile->NativePath();
}

fw::Ref<FastFolderItem> FastFolderItem::InFolder(const fw::Ref<fw::FolderItem>& folder) const
{
    // The extras stay behind, so kind, dates and icon are made afresh when the new record is asked
    // for them.
    auto moved = fw::New<FastFolderItem>();
    moved->Name = Name;
    moved->FileSize = FileSize;
    moved->ModificationSeconds = ModificationSeconds;
    moved->CreationSeconds = CreationSeconds;
    moved->FileID = FileID;
    moved->ParentID = ParentID;
    moved->VolumeID = VolumeID;
    moved->Directory = Directory;
    moved->IsVolume = IsVolume;
    moved->Package = Package;
    moved->Visible = Visible;
    moved->Alias = Alias;
    moved->FileIsParent = true;
    moved->pmyFile = folder;
    // The reference names the old path; the identity is kept without it.
    moved->listed_ = NodeKey();
    return moved;
}

// The first call swaps the folder for the child object, and later calls reuse it. The identity is
// compared on every call, so a result can turn nil after an earlier success.
fw::Ref<fw::FolderItem> FastFolderItem::myFile()
{
    if (FileIsParent) {
        if (!pmyFile) throw fw::NilObjectException();
        pmyFile = pmyFile->TrueChild(Name);
        // Must change together with pmyFile; otherwise the name would be appended to the item's
        // own path.
        FileIsParent = false;
    }
    if (pmyFile && !IsSameItem(pmyFile->NativePath(), false)) return nullptr;
    return pmyFile;
}

fw::Ref<fw::FolderItem> FastFolderItem::TransientFile() const
{
    // While pmyFile is the folder, each call builds a new child object and leaves the record
    // unchanged.
    if (!FileIsParent) return pmyFile;
    if (!pmyFile) throw fw::NilObjectException();
    return pmyFile->TrueChild(Name);
}

bool FastFolderItem::Exists()
{
    fw::Ref<fw::FolderItem> f = myFile();
    if (!f) return false;
    const carbon::FSBulkEntry::Identity key = NodeKey();
    // A record without identity passes myFile's comparison unchecked, so the file object itself
    // has to be asked.
    return key.dev != 0 || key.ino != 0 || f->Exists();   // myFile found the item already
}

FastFolderItem::Extras& FastFolderItem::extras() const
{
    if (!extras_) extras_ = std::make_unique<Extras>();
    return *extras_;
}

// Hands out a shared nil when there are no extras, so that merely asking for the reference
// allocates nothing.
const fw::Ref<fw::MemoryBlock>& FastFolderItem::ref() const
{
    static const fw::Ref<fw::MemoryBlock> none;
    return extras_ ? extras_->mRef : none;
}

// A kind is worked out once and kept; an empty result is not kept and is looked up again next
// time.
std::string FastFolderItem::FileKind()
{
    if (extras_ && !extras_->Kind.empty()) return extras_->Kind;
    std::string kind;
    if (Alias) {
        kind = "Alias";
    } else if (Directory && !Package) {
        kind = "Folder";
    } else {
        // A package reaches this branch although it is a directory, and gets its kind by name as
        // files do.
        if (!pmyFile) return {};   // a record made from nil has no kind
        // From the record, as a row is drawn: the item is read no more.
        kind = pluginkit::KindOfName(Name, Directory);
        if (kind.empty()) return kind;
    }
    return extras().Kind = std::move(kind);
}

std::string FastFolderItem::DateText(double seconds, fw::Ref<fw::Date>& slot, int32_t width, std::string& cache)
{
    // The slot is replaced on every call, so the text follows the current time zone offset and
    // GetCreationDate or GetModDate then returns this same object.
    slot = fw::New<fw::Date>(seconds + MGlobals::TimeZoneOffset);
    // A width of 149 gives the abbreviated date, 150 the long one.
    cache = width < 150 ? slot->AbbreviatedDate() : slot->LongDate();
    return cache;
}

std::string FastFolderItem::GetCreationDateString(int32_t width)
{
    Extras& e = extras();
    return DateText(CreationSeconds, e.CreationDate, width, e.AbbreviatedCreationDate);
}

std::string FastFolderItem::GetModificationString(int32_t width)
{
    Extras& e = extras();
    return DateText(ModificationSeconds, e.ModificationDate, width, e.AbbreviatedModificationDate);
}

fw::Ref<fw::Date> FastFolderItem::GetCreationDate()
{
    fw::Ref<fw::Date>& date = extras().CreationDate;
    // The offset is applied when the object is made; a later change of it shows only after the
    // object is dropped or replaced.
    if (!date) date = fw::New<fw::Date>(CreationSeconds + MGlobals::TimeZoneOffset);
    return date;
}

fw::Ref<fw::Date> FastFolderItem::GetModDate()
{
    fw::Ref<fw::Date>& date = extras().ModificationDate;
    if (!date) date = fw::New<fw::Date>(ModificationSeconds + MGlobals::TimeZoneOffset);
    return date;
}

fw::Ref<fw::Picture> FastFolderItem::GetIcon(int32_t size, int32_t transform)
{
    // The file views draw icons with MacIcon; this record only keeps a blank picture.
    fw::Ref<fw::Picture>& icon = extras().Icon;
    // Icons are square, so comparing the width is enough; asking for another size replaces the
    // kept picture.
    if (!icon || icon->Width() != size) icon = fw::NewPicture(size, size, 32);
    return icon;
}

// The display name is the catalogue name, which every fill of the record sets together.
std::string FastFolderItem::GetDisplayName() const { return fw::fsys::DisplayText(Name); }
