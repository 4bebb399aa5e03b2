/*
 * Answers questions about one file, folder or volume and changes its name, flags, dates and Finder
 * data, holding little more than its path. Queries ask the file system at the time of the call, so
 * two calls can disagree when the disk changes between them. Only the folder listing is kept:
 * Count checks it against the folder's status, and TrueItem and Item index into it. Setters report
 * through lastError_, which the next setter overwrites, while the queries leave it alone. A
 * successful rename moves path_ through Rebind, which drops the listing too.
 */
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/FolderItemInternal.h"
#include "platform/fw/files/FolderItemRename.h"
#include "platform/fw/files/StandardFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fw/values/Date.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/ResourceFork.h"

namespace fw {

using namespace fsys;
using namespace folderitem;

namespace {

// The whole seconds go through FromUnixTime and the fraction is added afterwards: nsec 250000000
// adds 0.25 to TotalSeconds.
Ref<Date> DateFromUnix(int64_t sec, uint32_t nsec)
{
    auto d = New<Date>(Date::FromUnixTime(sec));
    d->SetTotalSeconds(d->TotalSeconds() + nsec / 1e9);
    return d;
}

// Fits a code to exactly four bytes, the width of a type or creator field: "abc" becomes "abc "
// and "TEXTX" becomes "TEXT".
std::string FourCharCode(const std::string& code)
{
    std::string c = code.substr(0, 4);
    while (c.size() < 4) c += ' ';
    return c;
}

// strchr also matches the terminating NUL of its list, so the test for 0 keeps a NUL byte from
// counting as special.
bool IsShellSpecial(unsigned char c) { return std::strchr(" \t!\"#$&'()*,;<=>?[\\]^`{|}~", c) != nullptr && c != 0; }

}   // namespace

FolderItem::FolderItem(const std::string& posixPath) : path_(CleanPath(posixPath)) {}

// The shared_from_this base starts fresh, so the copy never shares the other item's ownership. The
// listing is not copied either; the copy reads its own on the first Count.
FolderItem::FolderItem(const FolderItem& other)
    : std::enable_shared_from_this<FolderItem>(), path_(other.path_), lastError_(other.lastError_)
{}

FolderItem::~FolderItem() = default;

Ref<FolderItem> FolderItem::FromPath(const std::string& posixPath) { return New<FolderItem>(posixPath); }

// The listing describes the folder at the old path, so it must go whenever path_ changes. The
// fields are mutable, which is why a const method can do this.
void FolderItem::Rebind(const std::string& newPath) const
{
    path_ = newPath;
    listing_.reset();
}

// ---- paths -----------------------------------------------------------------------------------

std::string FolderItem::ShellPath() const
{
    std::string out;
    for (unsigned char c : path_) {
        if (c == '\n') {
            out += "'\n'";   // a backslash would join lines instead
            continue;
        }
        if (IsShellSpecial(c)) out += '\\';
        out += static_cast<char>(c);
    }
    return out;
}

std::string FolderItem::AbsolutePath() const
{
    std::vector<std::string> names;
    std::string p = path_;
    // Climbs to the nearest mount point, or to "/", collecting names from the last to the first.
    // With a volume at /media/disk, the path /media/disk/a:b/c collects "c" and "a:b" and stops at
    // the volume.
    while (!IsMountPoint(p) && p != "/") {
        names.push_back(BaseName(p));
        p = ParentPath(p);
    }
    std::string out = BaseName(p);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        std::string n = *it;
        // The colon separates names in this form, so one inside a name is written as "/", which no
        // POSIX name can hold. The example above ends as "disk:a/b:c".
        for (char& c : n)
            if (c == ':') c = '/';
        out += ":" + n;
    }
    // Directory does not follow links, so a link to a folder gets no closing colon, whereas
    // URLPath does give it a closing slash.
    if (Directory() || IsVolume()) out += ":";
    return out;
}

std::string FolderItem::URLPath() const
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path_) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Encodes byte by byte, so a name that is not valid UTF-8 survives too: a space gives
            // %20 and the byte 0xC3 gives %C3.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (path_ != "/" && StatPath(path_, true).IsDir()) out += '/';
    return out;
}

// ---- names ----------------------------------------------------------------------------------------

std::string FolderItem::Name() const { return BaseName(path_); }

namespace {

// The rename of FolderItem::Name from the item's status `self`: the error code, and in `target`
// the item's path afterwards.
int32_t RenameInPlace(const std::string& path, const std::string& newName, const Stat& self, std::string& target)
{
    // Set to the old path first, so each early return reads as "not moved". Both callers compare
    // target with the old path to learn whether the item moved.
    target = path;
    if (!IsValidName(newName)) return FileError::kBadName;
    if (!self.ok) return ErrnoToItemError(self.err);
    // Comes before the volume and lock checks, so giving an item the name it already has succeeds
    // even when it is locked.
    if (newName == BaseName(path)) return 0;
    // Only a folder can be a volume's root; the owner-write bit is the lock.
    if (self.IsDir() && IsMountPoint(path)) return FileError::kAccessDenied;
    // A link is exempt because its own mode bits do not express a lock; Locked follows the same
    // rule.
    if (!self.IsLink() && (self.mode & S_IWUSR) == 0) return FileError::kLocked;
    const std::string to = JoinPath(ParentPath(path), newName);
    // A change of letter case only, on a file system that ignores case, finds the new name
    // taken by this very item; the plain rename cannot lose anything there.
    const fsys::SameItem same = EqualsCI(newName, BaseName(path)) ? fsys::SameItem::Renamed : fsys::SameItem::Refused;
    // The refusal to overwrite is left to the rename call, and no separate existence check is made
    // beforehand.
    if (const int err = fsys::RenameNoReplace(path, to, same)) return ErrnoToItemError(err);
    // Noted only once the rename has succeeded, so a failed one leaves no record of a move.
    fsys::NoteMove(path, to);
    target = to;
    return 0;
}

}   // namespace

void FolderItem::Name(const std::string& newName)
{
    // Tested ahead of StatPath, so a bad name is refused without a status read. RenameInPlace
    // repeats the test for its other caller.
    if (!IsValidName(newName)) {
        lastError_ = FileError::kBadName;
        return;
    }
    std::string target;
    lastError_ = RenameInPlace(path_, newName, StatPath(path_, false), target);
    if (target != path_) Rebind(target);
}

// Renames with a status the caller already holds instead of reading it again. Unlike the Name
// setter it does not rebind item, which keeps its old path; renamed receives a new item at the new
// path, or item itself when nothing moved.
int32_t RenameKnownItem(const Ref<FolderItem>& item, const std::string& newName, const fsys::Stat& self,
                        Ref<FolderItem>& renamed)
{
    if (!item) throw NilObjectException();
    std::string target;
    const int32_t code = RenameInPlace(item->NativePath(), newName, self, target);
    item->SetLastErrorCode(code);
    renamed = target != item->NativePath() ? FolderItem::FromPath(target) : item;
    return code;
}

// The Trash shows under the name users know it by, not as its folder "files".
std::string FolderItem::DisplayName() const { return SpecialFolder::IsTrash(*this) ? "Trash" : DisplayText(Name()); }

std::string FolderItem::Extension() const
{
    std::string n = Name();
    size_t dot = n.rfind('.');
    // A dot at the very end counts as no extension. "a.tar.gz" gives "gz", "name." gives nothing,
    // and ".profile" gives "profile" because a leading dot is not special here.
    if (dot == std::string::npos || dot + 1 >= n.size()) return {};
    return n.substr(dot + 1);
}

// ---- kind and state -----------------------------------------------------------------------------

bool FolderItem::Exists() const { return StatPath(path_, false).ok; }
// The status is that of the entry itself, so for a link to a folder this is false and Alias is
// true.
bool FolderItem::Directory() const { return StatPath(path_, false).IsDir(); }
bool FolderItem::Alias() const { return StatPath(path_, false).IsLink(); }
bool FolderItem::IsVolume() const { return IsMountPoint(path_); }

bool FolderItem::Visible() const
{
    // A missing item counts as visible.
    if (!Exists()) return true;
    return !IsInvisible(path_);
}

void FolderItem::Visible(bool visible)
{
    Stat st = StatPath(path_, false);
    if (!st.ok) {
        lastError_ = ErrnoToItemError(st.err);
        return;
    }
    // The root has no parent folder whose list could name it, so the request is accepted without
    // changing anything.
    if (path_ == "/") {
        lastError_ = 0;
        return;
    }
    // A link holds no user attributes, so it is hidden through the parent's list alone.
    int err = st.IsLink() ? 0 : SetInvisibleFlag(path_, !visible);
    // The folder's .hidden list is what other file managers read; it is kept in step even
    // where the file system holds no attributes.
    int listErr = SetListedHidden(ParentPath(path_), Name(), !visible);
    // Both steps are always tried; if both fail, the attribute's error is the one reported.
    if (!err) err = listErr;
    lastError_ = ErrnoToItemError(err);
}

// Locked means that the owner-write bit is off. Missing items and links are never locked.
bool FolderItem::Locked() const
{
    Stat st = StatPath(path_, false);
    return st.ok && !st.IsLink() && (st.mode & S_IWUSR) == 0;
}

void FolderItem::Locked(bool locked)
{
    Stat st = StatPath(path_, false);
    if (!st.ok) {
        lastError_ = ErrnoToItemError(st.err);
        return;
    }
    // chmod follows links, so without this test the lock would land on the link's target.
    if (st.IsLink()) {
        lastError_ = FileError::kNotSupported;
        return;
    }
    // The mask keeps the permission, set-id and sticky bits and drops the file type. Only the
    // owner's bit then changes: locking turns 0664 into 0464.
    mode_t mode = st.mode & 07777;
    mode = locked ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    lastError_ = ::chmod(path_.c_str(), mode) == 0 ? 0 : ErrnoToItemError(errno);
}

bool FolderItem::IsReadable() const { return ::access(path_.c_str(), R_OK) == 0; }
// access grants writing to the superuser whatever the mode bits say, so the lock is tested
// separately.
bool FolderItem::IsWriteable() const { return ::access(path_.c_str(), W_OK) == 0 && !Locked(); }

// ---- identity ----------------------------------------------------------------------------------------

Ref<FolderItem> FolderItem::Parent() const
{
    if (path_ == "/" || IsMountPoint(path_)) return nullptr;
    return New<FolderItem>(ParentPath(path_));
}

int32_t FolderItem::MacVRefNum() const
{
    // A missing item belongs to the volume of its nearest existing folder.
    std::string p = path_;
    // Ends at the latest at "/", which is its own last stop; 0 is returned only if even that has
    // no status.
    for (;;) {
        Stat st = StatPath(p, false);
        if (st.ok) return VRefNumForDevice(st.dev);
        if (p == "/") return 0;
        p = ParentPath(p);
    }
}

// The id is that of the holding folder as NodeID would give it. Reading it has a side effect: an
// existing parent is passed to RememberFolder with its device, id and path.
int64_t FolderItem::MacDirID() const
{
    if (path_ == "/" || IsMountPoint(path_)) return 1;
    std::string parent = ParentPath(path_);
    Stat st = StatPath(parent, false);
    int64_t id = NodeID64(st, IsMountPoint(parent));
    if (st.ok) RememberFolder(st.dev, id, parent);
    return id;
}

int64_t FolderItem::NodeID() const
{
    Stat st = StatPath(path_, false);
    if (!st.ok) return 0;
    int64_t id = NodeID64(st, IsMountPoint(path_));
    // Only folders are remembered; the id of a plain file is returned without being recorded.
    if (st.IsDir()) RememberFolder(st.dev, id, path_);
    return id;
}

uint64_t FolderItem::DeviceNumber() const
{
    Stat st = StatPath(path_, false);
    return st.ok ? st.dev : 0;
}

uint64_t FolderItem::InodeNumber() const
{
    Stat st = StatPath(path_, false);
    return st.ok ? st.ino : 0;
}

// ---- Finder information --------------------------------------------------------------------------

std::string FolderItem::MacType() const
{
    // This check follows links, so a link to a folder is "fold" as well, and it wins over any
    // stored type.
    if (StatPath(path_, true).IsDir()) return "fold";
    std::string info = ReadFinderInfo(path_);
    // Four NUL bytes mean that no type is set. The length is given explicitly because a plain
    // literal would end at its first NUL.
    if (info.compare(0, 4, std::string(4, '\0')) == 0) return {};
    return info.substr(0, 4);
}

std::string FolderItem::MacCreator() const
{
    std::string info = ReadFinderInfo(path_);
    if (info.compare(4, 4, std::string(4, '\0')) == 0) return {};
    return info.substr(4, 4);
}

namespace {
// The big-endian word at `offset` of a FinderInfo block.
uint16_t InfoWord(const std::string& info, size_t offset)
{
    // The casts to unsigned char stop bytes from 0x80 up from being sign-extended into the high
    // byte. Bytes 0x40 0x00 give 0x4000.
    return static_cast<uint16_t>((static_cast<unsigned char>(info[offset]) << 8) |
                                 static_cast<unsigned char>(info[offset + 1]));
}

// Reads the whole block, replaces one field and writes the block back, so the other fields keep
// their values. Returns an item error code, 0 for success.
int32_t WriteInfoField(const std::string& path, size_t offset, const std::string& value)
{
    Stat st = StatPath(path, false);
    if (!st.ok) return ErrnoToItemError(st.err);
    if (st.IsLink()) return FileError::kNotSupported;   // links hold no user attributes
    std::string info = ReadFinderInfo(path);
    // As many bytes are replaced as are put in, so the block keeps its length; callers must pass
    // the field's full width.
    info.replace(offset, value.size(), value);
    int err = WriteFinderInfo(path, info);
    return ErrnoToItemError(err);
}
}   // namespace

void FolderItem::MacType(const std::string& code)
{
    // An empty code clears the field to NUL bytes, which the getter reads back as unset.
    lastError_ = WriteInfoField(path_, 0, code.empty() ? std::string(4, '\0') : FourCharCode(code));
}

void FolderItem::MacCreator(const std::string& code)
{
    lastError_ = WriteInfoField(path_, 4, code.empty() ? std::string(4, '\0') : FourCharCode(code));
}

int32_t FolderItem::FinderFlags() const { return InfoWord(ReadFinderInfo(path_), 8); }

int32_t FolderItem::SetFinderFlags(int32_t flags)
{
    // Stored high byte first to match InfoWord. Bits above the low sixteen are dropped: 0x14000 is
    // written as 0x40 0x00.
    std::string v(2, '\0');
    v[0] = static_cast<char>((flags >> 8) & 0xFF);
    v[1] = static_cast<char>(flags & 0xFF);
    lastError_ = WriteInfoField(path_, 8, v);
    return lastError_;
}

bool FolderItem::ExtensionVisible() const
{
    // The stored bit means hidden, so the sense is inverted here and a clear bit reads as visible.
    return (InfoWord(ReadFinderInfo(path_), kExtendedFlagsOffset) & kExtendedFlagHiddenExtension) == 0;
}

void FolderItem::ExtensionVisible(bool visible)
{
    uint16_t flags = InfoWord(ReadFinderInfo(path_), kExtendedFlagsOffset);
    // Works on the word just read, so the other extended flags are kept.
    flags = visible ? (flags & ~kExtendedFlagHiddenExtension) : (flags | kExtendedFlagHiddenExtension);
    const std::string v{static_cast<char>(flags >> 8), static_cast<char>(flags & 0xFF)};
    lastError_ = WriteInfoField(path_, kExtendedFlagsOffset, v);
}

std::string FolderItem::Comment() const
{
    auto v = GetAttr(path_, kCommentAttr);
    return v ? *v : std::string();
}

int32_t FolderItem::SetComment(const std::string& text)
{
    // Empty text removes the attribute instead of storing an empty one; Comment returns an empty
    // string either way.
    int err = text.empty() ? RemoveAttr(path_, kCommentAttr) : SetAttr(path_, kCommentAttr, text);
    lastError_ = ErrnoToItemError(err);
    return lastError_;
}

// ---- folder contents -------------------------------------------------------------------------------

Ref<FolderItem> FolderItem::Resolved() const
{
    std::string real = RealPath(path_);
    if (real.empty()) return nullptr;
    return New<FolderItem>(real);
}

Ref<FolderItem> FolderItem::TrueChild(const std::string& name) const
{
    if (!IsValidName(name)) return nullptr;
    // Follows links, so children can be reached through a link to a folder. The child itself need
    // not exist.
    if (!StatPath(path_, true).IsDir()) return nullptr;
    return New<FolderItem>(JoinPath(path_, name));
}

Ref<FolderItem> FolderItem::Child(const std::string& name) const
{
    Ref<FolderItem> child = TrueChild(name);
    if (!child || !child->Alias()) return child;
    Ref<FolderItem> target = child->Resolved();
    return target ? target : child;   // a dangling link is handed back as itself
}

// Always reads the folder and never uses the listing cache. A folder that cannot be opened gives
// an empty list, just like an empty one.
std::vector<std::string> FolderItem::EntryNames() const
{
    std::vector<DirEntry> entries;
    int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    ReadDirectoryFd(fd, entries);
    ::close(fd);
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (auto& e : entries) names.push_back(std::move(e.name));
    return names;
}

int32_t FolderItem::Count() const
{
    // A walk asks for the count at every step: one status read answers while the folder
    // is unchanged.
    if (listing_) {
        Stat now = StatPath(path_, true);
        if (now.IsDir() && listing_->Matches(now))
            return static_cast<int32_t>(std::min<size_t>(listing_->names.size(), INT32_MAX));
    }
    int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Dropped so that a listing of a folder that has gone or become unreadable is not used
        // again.
        listing_.reset();
        return 0;
    }
    // Status and entries come through one descriptor, so they describe the same folder even if the
    // path is replaced meanwhile. The status is taken first: a change during the reading then
    // leaves the older times in the cache, and a later Count can notice it.
    Stat st = StatFd(fd);
    if (!listing_ || !listing_->Matches(st)) {
        auto cache = std::make_unique<ListingCache>();
        std::vector<DirEntry> entries;
        ReadDirectoryFd(fd, entries);
        cache->dev = st.dev;
        cache->ino = st.ino;
        cache->size = st.size;
        cache->nlink = st.nlink;
        cache->mtimeSec = st.mtimeSec;
        cache->mtimeNsec = st.mtimeNsec;
        cache->ctimeSec = st.ctimeSec;
        cache->ctimeNsec = st.ctimeNsec;
        cache->names.reserve(entries.size());
        for (auto& e : entries) cache->names.push_back(std::move(e.name));
        listing_ = std::move(cache);
    }
    ::close(fd);
    return static_cast<int32_t>(std::min<size_t>(listing_->names.size(), INT32_MAX));
}

Ref<FolderItem> FolderItem::TrueItem(int32_t index) const
{
    int32_t n = Count();
    // Count has just refreshed listing_, which the next line relies on. When the folder cannot be
    // opened, listing_ is null and n is 0, so every index is refused here before it is
    // dereferenced.
    if (index < 1 || index > n) return nullptr;
    return New<FolderItem>(JoinPath(path_, listing_->names[static_cast<size_t>(index - 1)]));
}

Ref<FolderItem> FolderItem::Item(int32_t index) const
{
    Ref<FolderItem> item = TrueItem(index);
    if (!item || !item->Alias()) return item;
    Ref<FolderItem> target = item->Resolved();
    return target ? target : item;
}

// ---- dates and sizes ---------------------------------------------------------------------------------

Ref<Date> FolderItem::CreationDate() const
{
    Stat st = StatPath(path_, false);
    // A birth time of exactly zero is taken as unknown, as CreationSeconds does too.
    if (!st.ok || !st.hasBirth || (st.birthSec == 0 && st.birthNsec == 0)) return nullptr;
    return DateFromUnix(st.birthSec, st.birthNsec);
}

void FolderItem::CreationDate(const Ref<Date>&)
{
    lastError_ = Exists() ? FileError::kNotSupported : FileError::kFileNotFound;
}

Ref<Date> FolderItem::ModificationDate() const
{
    Stat st = StatPath(path_, false);
    if (!st.ok) return nullptr;
    return DateFromUnix(st.mtimeSec, st.mtimeNsec);
}

void FolderItem::ModificationDate(const Ref<Date>& d)
{
    if (!d) {
        lastError_ = FileError::kParamError;
        return;
    }
    // floor, not truncation, keeps the fraction from 0 up to 1 for negative values too: 10.25
    // splits into 10 and 250000000 ns, and -1.5 into -2 and 500000000 ns.
    double whole = std::floor(d->TotalSeconds());
    double frac = d->TotalSeconds() - whole;
    Date w(whole);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; the second entry is the modification time.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = w.UnixTime();
    times[1].tv_nsec = static_cast<long>(frac * 1e9);
    // Stamps a link itself and not its target, matching what ModificationDate reads.
    lastError_ = ::utimensat(AT_FDCWD, path_.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : ErrnoToItemError(errno);
}

double FolderItem::CreationSeconds() const
{
    Stat st = StatPath(path_, false);
    if (!st.ok || !st.hasBirth || (st.birthSec == 0 && st.birthNsec == 0)) return 0;
    return static_cast<double>(st.birthSec + kUnixTo1904) + st.birthNsec / 1e9;
}

double FolderItem::ModificationSeconds() const
{
    Stat st = StatPath(path_, false);
    if (!st.ok) return 0;
    return static_cast<double>(st.mtimeSec + kUnixTo1904) + st.mtimeNsec / 1e9;
}

int64_t FolderItem::Length() const
{
    // Not followed, so a link reports the length of its target's path text and not of the file it
    // points to.
    Stat st = StatPath(path_, false);
    if (!st.ok || st.IsDir()) return 0;
    return static_cast<int64_t>(st.size);
}

int64_t FolderItem::PhysicalLength() const
{
    Stat st = StatPath(path_, false);
    if (!st.ok || st.IsDir()) return 0;
    // st_blocks counts units of 512 bytes whatever the file system's block size, so a sparse file
    // can come out smaller than Length.
    return static_cast<int64_t>(st.blocks * 512);
}

int64_t FolderItem::ResourceForkLength() const
{
    auto v = GetAttr(path_, kResourceForkAttr);
    return v ? static_cast<int64_t>(v->size()) : 0;
}

// ---- volumes ------------------------------------------------------------------------------------------

int32_t VolumeCount() { return static_cast<int32_t>(VolumeRoots().size()); }

Ref<FolderItem> Volume(int32_t index)
{
    // The roots are listed anew on each call, so an index can name another volume after a mount or
    // unmount. The check and the access use the same list.
    auto roots = VolumeRoots();
    if (index < 0 || static_cast<size_t>(index) >= roots.size()) return nullptr;
    return New<FolderItem>(roots[static_cast<size_t>(index)]);
}

}   // namespace fw
