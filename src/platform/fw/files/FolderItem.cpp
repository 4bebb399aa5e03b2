#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/FolderItemRename.h"
#include "platform/fw/files/DesktopApplications.h"
#include "platform/fw/files/StandardFolders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/fw/files/BinaryStream.h"
#include "platform/fw/values/Date.h"
#include "platform/fw/values/Text.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/files/TextStreams.h"

extern char** environ;

namespace fw {

using namespace fsys;

namespace {

constexpr char kSaveInfoMagic[4] = {'T', 'V', 'S', 'I'};

constexpr uint64_t kWorkerCopyBytes = 8u << 20;

std::mutex gLaunchMu;
LaunchHandler gLaunchHandler;

int32_t SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty()) return FileError::kParamError;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return ErrnoToItemError(rc);
    // Reap the child whenever it ends, so no zombie is left behind.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
    return 0;
}

int32_t RunLaunch(const std::vector<std::string>& argv)
{
    LaunchHandler h;
    {
        std::lock_guard<std::mutex> lock(gLaunchMu);
        h = gLaunchHandler;
    }
    return h ? h(argv) : SpawnDetached(argv);
}

// Whether a test stands in for the desktop (and so for what its applications open).
bool DesktopReplaced()
{
    std::lock_guard<std::mutex> lock(gLaunchMu);
    return static_cast<bool>(gLaunchHandler);
}

std::string ReadLinkTarget(const std::string& path)
{
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

// The path with every link followed, or "" when it cannot be followed to an existing item.
std::string RealPath(const std::string& path)
{
    char* r = ::realpath(path.c_str(), nullptr);
    if (!r) return {};
    std::string s(r);
    std::free(r);
    return s;
}

Ref<Date> DateFromUnix(int64_t sec, uint32_t nsec)
{
    auto d = New<Date>(Date::FromUnixTime(sec));
    d->SetTotalSeconds(d->TotalSeconds() + nsec / 1e9);
    return d;
}

std::string FourCharCode(const std::string& code)
{
    std::string c = code.substr(0, 4);
    while (c.size() < 4) c += ' ';
    return c;
}

// Opens `path` for `flags` without ever blocking on a FIFO or opening a device: only
// regular files are accepted. -1 with errno set otherwise.
int OpenRegular(const std::string& path, int flags, bool noFollow)
{
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0), 0666);
    if (fd < 0) return -1;
    Stat st = StatFd(fd);
    if (!st.IsReg()) {
        ::close(fd);
        errno = st.ok ? (st.IsDir() ? EISDIR : EINVAL) : st.err;
        return -1;
    }
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

bool IsShellSpecial(unsigned char c) { return std::strchr(" \t!\"#$&'()*,;<=>?[\\]^`{|}~", c) != nullptr && c != 0; }

}   // namespace

int32_t LaunchArgv(const std::vector<std::string>& argv) { return RunLaunch(argv); }

void SetLaunchHandler(LaunchHandler handler)
{
    std::lock_guard<std::mutex> lock(gLaunchMu);
    gLaunchHandler = std::move(handler);
}

struct FolderItem::ListingCache {
    uint64_t dev = 0, ino = 0, size = 0;
    uint32_t nlink = 0;
    int64_t mtimeSec = 0, ctimeSec = 0;
    uint32_t mtimeNsec = 0, ctimeNsec = 0;
    std::vector<std::string> names;

    bool Matches(const Stat& st) const
    {
        return st.dev == dev && st.ino == ino && st.size == size && st.nlink == nlink && st.mtimeSec == mtimeSec &&
               st.mtimeNsec == mtimeNsec && st.ctimeSec == ctimeSec && st.ctimeNsec == ctimeNsec;
    }
};

FolderItem::FolderItem(const std::string& posixPath) : path_(CleanPath(posixPath)) {}

FolderItem::FolderItem(const FolderItem& other)
    : std::enable_shared_from_this<FolderItem>(), path_(other.path_), lastError_(other.lastError_)
{}

FolderItem::~FolderItem() = default;

Ref<FolderItem> FolderItem::FromPath(const std::string& posixPath) { return New<FolderItem>(posixPath); }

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
    while (!IsMountPoint(p) && p != "/") {
        names.push_back(BaseName(p));
        p = ParentPath(p);
    }
    std::string out = BaseName(p);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        std::string n = *it;
        for (char& c : n)
            if (c == ':') c = '/';
        out += ":" + n;
    }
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
    target = path;
    if (!IsValidName(newName)) return FileError::kBadName;
    if (!self.ok) return ErrnoToItemError(self.err);
    if (newName == BaseName(path)) return 0;
    // Only a folder can be a volume's root; the owner-write bit is the lock.
    if (self.IsDir() && IsMountPoint(path)) return FileError::kAccessDenied;
    if (!self.IsLink() && (self.mode & S_IWUSR) == 0) return FileError::kLocked;
    const std::string to = JoinPath(ParentPath(path), newName);
    // A change of letter case only, on a file system that ignores case, finds the new name
    // taken by this very item; the plain rename cannot lose anything there.
    const fsys::SameItem same = EqualsCI(newName, BaseName(path)) ? fsys::SameItem::Renamed : fsys::SameItem::Refused;
    if (const int err = fsys::RenameNoReplace(path, to, same)) return ErrnoToItemError(err);
    target = to;
    return 0;
}

}   // namespace

void FolderItem::Name(const std::string& newName)
{
    if (!IsValidName(newName)) {
        lastError_ = FileError::kBadName;
        return;
    }
    std::string target;
    lastError_ = RenameInPlace(path_, newName, StatPath(path_, false), target);
    if (target != path_) Rebind(target);
}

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
    if (dot == std::string::npos || dot + 1 >= n.size()) return {};
    return n.substr(dot + 1);
}

// ---- kind and state -----------------------------------------------------------------------------

bool FolderItem::Exists() const { return StatPath(path_, false).ok; }
bool FolderItem::Directory() const { return StatPath(path_, false).IsDir(); }
bool FolderItem::Alias() const { return StatPath(path_, false).IsLink(); }
bool FolderItem::IsVolume() const { return IsMountPoint(path_); }

bool FolderItem::Visible() const
{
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
    if (path_ == "/") {
        lastError_ = 0;
        return;
    }
    int err = st.IsLink() ? 0 : SetInvisibleFlag(path_, !visible);
    // The folder's .hidden list is what other file managers read; it is kept in step even
    // where the file system holds no attributes.
    int listErr = SetListedHidden(ParentPath(path_), Name(), !visible);
    if (!err) err = listErr;
    lastError_ = ErrnoToItemError(err);
}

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
    if (st.IsLink()) {
        lastError_ = FileError::kNotSupported;
        return;
    }
    mode_t mode = st.mode & 07777;
    mode = locked ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    lastError_ = ::chmod(path_.c_str(), mode) == 0 ? 0 : ErrnoToItemError(errno);
}

bool FolderItem::IsReadable() const { return ::access(path_.c_str(), R_OK) == 0; }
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
    for (;;) {
        Stat st = StatPath(p, false);
        if (st.ok) return VRefNumForDevice(st.dev);
        if (p == "/") return 0;
        p = ParentPath(p);
    }
}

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
    if (StatPath(path_, true).IsDir()) return "fold";
    std::string info = ReadFinderInfo(path_);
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
    return static_cast<uint16_t>((static_cast<unsigned char>(info[offset]) << 8) |
                                 static_cast<unsigned char>(info[offset + 1]));
}

int32_t WriteInfoField(const std::string& path, size_t offset, const std::string& value)
{
    Stat st = StatPath(path, false);
    if (!st.ok) return ErrnoToItemError(st.err);
    if (st.IsLink()) return FileError::kNotSupported;   // links hold no user attributes
    std::string info = ReadFinderInfo(path);
    info.replace(offset, value.size(), value);
    int err = WriteFinderInfo(path, info);
    return ErrnoToItemError(err);
}
}   // namespace

void FolderItem::MacType(const std::string& code)
{
    lastError_ = WriteInfoField(path_, 0, code.empty() ? std::string(4, '\0') : FourCharCode(code));
}

void FolderItem::MacCreator(const std::string& code)
{
    lastError_ = WriteInfoField(path_, 4, code.empty() ? std::string(4, '\0') : FourCharCode(code));
}

int32_t FolderItem::FinderFlags() const { return InfoWord(ReadFinderInfo(path_), 8); }

int32_t FolderItem::SetFinderFlags(int32_t flags)
{
    std::string v(2, '\0');
    v[0] = static_cast<char>((flags >> 8) & 0xFF);
    v[1] = static_cast<char>(flags & 0xFF);
    lastError_ = WriteInfoField(path_, 8, v);
    return lastError_;
}

bool FolderItem::ExtensionVisible() const
{
    return (InfoWord(ReadFinderInfo(path_), kExtendedFlagsOffset) & kExtendedFlagHiddenExtension) == 0;
}

void FolderItem::ExtensionVisible(bool visible)
{
    uint16_t flags = InfoWord(ReadFinderInfo(path_), kExtendedFlagsOffset);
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
        listing_.reset();
        return 0;
    }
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
    double whole = std::floor(d->TotalSeconds());
    double frac = d->TotalSeconds() - whole;
    Date w(whole);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = w.UnixTime();
    times[1].tv_nsec = static_cast<long>(frac * 1e9);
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
    Stat st = StatPath(path_, false);
    if (!st.ok || st.IsDir()) return 0;
    return static_cast<int64_t>(st.size);
}

int64_t FolderItem::PhysicalLength() const
{
    Stat st = StatPath(path_, false);
    if (!st.ok || st.IsDir()) return 0;
    return static_cast<int64_t>(st.blocks * 512);
}

int64_t FolderItem::ResourceForkLength() const
{
    auto v = GetAttr(path_, kResourceForkAttr);
    return v ? static_cast<int64_t>(v->size()) : 0;
}

// ---- changes -------------------------------------------------------------------------------------------

namespace {
// Where a copy or move of `item` to `destination` lands: inside it when it is a folder,
// else at its own path (whose folder must exist). "" with `code` set when there is none.
std::string TargetPath(const FolderItem& item, const Ref<FolderItem>& destination, int32_t& code)
{
    code = 0;
    if (!destination) {
        code = FileError::kDestDoesNotExist;
        return {};
    }
    const std::string& d = destination->NativePath();
    if (StatPath(d, true).IsDir()) return JoinPath(d, item.Name());
    if (!StatPath(ParentPath(d), true).IsDir()) {
        code = FileError::kDestDoesNotExist;
        return {};
    }
    return d;
}
}   // namespace

void FolderItem::CopyFileTo(const Ref<FolderItem>& destination)
{
    Stat src = StatPath(path_, false);
    if (!src.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    int32_t code = 0;
    std::string target = TargetPath(*this, destination, code);
    if (code) {
        lastError_ = code;
        return;
    }
    if (StatPath(target, false).ok) {
        lastError_ = FileError::kDuplicateName;   // never overwritten
        return;
    }
    int err = 0;
    if (src.IsLink()) {
        std::string link = ReadLinkTarget(path_);
        err = ::symlink(link.c_str(), target.c_str()) == 0 ? 0 : errno;
    } else if (src.IsReg()) {
        if (src.size >= kWorkerCopyBytes) {
            // A big copy runs on a worker so the event loop keeps turning meanwhile.
            const std::string from = path_;
            RunOnWorkerThread([&err, from, target] { err = CopyRegularFile(from, target); });
        } else {
            err = CopyRegularFile(path_, target);
        }
    } else {
        lastError_ = FileError::kParamError;   // folders, FIFOs, devices and sockets
        return;
    }
    lastError_ = ErrnoToItemError(err);
}

void FolderItem::MoveFileTo(const Ref<FolderItem>& destination)
{
    Stat src = StatPath(path_, false);
    if (!src.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    if (Locked()) {
        lastError_ = FileError::kLocked;
        return;
    }
    if (IsVolume()) {
        lastError_ = FileError::kAccessDenied;
        return;
    }
    int32_t code = 0;
    std::string target = TargetPath(*this, destination, code);
    if (code) {
        lastError_ = code;
        return;
    }
    if (target == path_) {
        lastError_ = 0;
        return;
    }
    if (src.IsDir()) {
        // Never into itself or a descendant: compare identities up the target's ancestors.
        for (std::string p = ParentPath(target);; p = ParentPath(p)) {
            Stat st = StatPath(p, false);
            if (st.ok && st.dev == src.dev && st.ino == src.ino) {
                lastError_ = FileError::kBadMove;
                return;
            }
            if (p == "/") break;
        }
    }
    if (const int err = fsys::RenameNoReplace(path_, target)) {
        lastError_ = ErrnoToItemError(err);
        return;
    }
    Rebind(target);
    lastError_ = 0;
}

void FolderItem::CreateAsFolder()
{
    if (::mkdir(path_.c_str(), 0777) == 0) {
        lastError_ = 0;
        listing_.reset();
        return;
    }
    int err = errno;
    lastError_ = err == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(err);
}

void FolderItem::Delete()
{
    Stat st = StatPath(path_, false);
    if (!st.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    if (Locked()) {
        lastError_ = FileError::kLocked;
        return;
    }
    int rc = st.IsDir() ? ::rmdir(path_.c_str()) : ::unlink(path_.c_str());
    lastError_ = rc == 0 ? 0 : ErrnoToItemError(errno);
}

void FolderItem::Launch(const std::string& arguments, bool)
{
    Stat st = StatPath(path_, true);
    if (!st.ok) {
        lastError_ = FileError::kFileNotFound;
        return;
    }
    std::vector<std::string> argv;
    if (st.IsReg() && (st.mode & 0111) && ::access(path_.c_str(), X_OK) == 0) {
        argv = {path_};
        if (!arguments.empty()) argv.push_back(arguments);
    } else {
        // The desktop's opener succeeds as it starts, whatever happens later: a document that
        // no application opens is told here, or the user would see nothing at all.
        if (!st.IsDir() && !DesktopReplaced() && !HasApplicationFor(path_)) {
            lastError_ = FileError::kNoApplication;
            return;
        }
        argv = {"xdg-open", path_};
    }
    lastError_ = RunLaunch(argv);
}

// ---- persistence ------------------------------------------------------------------------------------

std::string FolderItem::GetSaveInfo(const Ref<FolderItem>&, int32_t) const
{
    ItemRecord r;
    if (!MakeItemRecord(path_, r)) {
        r = ItemRecord{};
        r.path = path_;   // a missing item is found again by its path alone
    }
    return SerializeItemRecord(r, kSaveInfoMagic);
}

Ref<FolderItem> FolderItem::GetRelative(const std::string& saveInfo) const { return GetFolderItem(saveInfo); }

bool ParseSaveInfo(const std::string& saveInfo, ItemRecord& out)
{
    return ParseItemRecord(saveInfo, kSaveInfoMagic, out);
}

namespace {

Ref<FolderItem> ResolveSaveInfo(const std::string& bytes, bool& handled)
{
    ItemRecord r;
    handled = ParseItemRecord(bytes, kSaveInfoMagic, r);
    if (!handled) return nullptr;
    std::string path;
    bool changed = false;
    if (ResolveItemRecord(r, path, changed)) return New<FolderItem>(path);
    // Information saved while the item was missing names a path alone. Otherwise it names an
    // item: another one now under its name is not it.
    if (r.dev == 0 && r.ino == 0) return New<FolderItem>(r.path);
    return nullptr;
}

std::string UnescapeShell(const std::string& s)
{
    std::string out;
    bool inQuote = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\'') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && c == '\\' && i + 1 < s.size()) {
            out += s[++i];
            continue;
        }
        out += c;
    }
    return out;
}

std::string DecodeURL(const std::string& url, bool& ok)
{
    ok = false;
    const std::string prefix = "file://";
    if (url.compare(0, prefix.size(), prefix) != 0) return {};
    std::string rest = url.substr(prefix.size());
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') return {};
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            out += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += rest[i];
        }
    }
    if (out.find('\0') != std::string::npos) return {};
    ok = true;
    return out;
}

// "Volume:folder:name" to a POSIX path; "" when no volume has that name.
std::string ColonPathToPosix(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t c = text.find(':', start);
        parts.push_back(text.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (c == std::string::npos) break;
        start = c + 1;
    }
    while (!parts.empty() && parts.back().empty()) parts.pop_back();
    if (parts.empty()) return {};
    std::string root;
    for (const auto& v : VolumeRoots()) {
        if (BaseName(v) == parts[0]) {
            root = v;
            break;
        }
    }
    if (root.empty()) return {};
    std::string p = root;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string n = parts[i];
        for (char& ch : n)
            if (ch == '/') ch = ':';
        if (!IsValidName(n)) return {};
        p = JoinPath(p, n);
    }
    return p;
}

Ref<FolderItem> ItemFromText(const std::string& text, int32_t mode, bool& isSaveInfo)
{
    Ref<FolderItem> saved = ResolveSaveInfo(text, isSaveInfo);
    if (isSaveInfo) return saved;
    if (text.empty() || text.find('\0') != std::string::npos) return nullptr;
    std::string path;
    switch (mode) {
    case PathTypeAbsolute:
        // The root volume is named "/", so "/:tmp:x" is a colon path; any other text
        // starting with "/" is taken as the POSIX path it plainly is.
        if (text[0] == '/' && text != "/" && text.compare(0, 2, "/:") != 0) path = text;
        else path = ColonPathToPosix(text);
        break;
    case PathTypeShell:
        path = UnescapeShell(text);
        break;
    case PathTypeURL: {
        bool ok = false;
        path = DecodeURL(text, ok);
        break;
    }
    default:
        path = text;
        break;
    }
    if (path.empty() || path[0] != '/') return nullptr;
    return New<FolderItem>(path);
}

}   // namespace

Ref<FolderItem> GetFolderItem(const std::string& pathOrSaveInfo, int32_t pathMode)
{
    bool isSaveInfo = false;
    Ref<FolderItem> item = ItemFromText(pathOrSaveInfo, pathMode, isSaveInfo);
    if (!item || !item->Alias()) return item;
    std::string real = RealPath(item->NativePath());
    return real.empty() ? item : New<FolderItem>(real);
}

Ref<FolderItem> GetTrueFolderItem(const std::string& pathOrSaveInfo, int32_t pathMode)
{
    bool isSaveInfo = false;
    return ItemFromText(pathOrSaveInfo, pathMode, isSaveInfo);
}

// ---- streams and forks ------------------------------------------------------------------------------

Ref<TextInputStream> FolderItem::OpenAsTextFile()
{
    int fd = OpenRegular(path_, O_RDONLY, false);
    if (fd < 0) {
        lastError_ = ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    return New<TextInputStream>(fd, Ref<FolderItem>(weak_from_this().lock()));
}

namespace {
// Creating replaces only a regular file (or makes a new one); a link, folder or special
// file at that name is an error.
int OpenForReplace(const std::string& path, int extra)
{
    Stat st = StatPath(path, false);
    if (st.ok && !st.IsReg()) {
        errno = st.IsDir() ? EISDIR : EINVAL;
        return -1;
    }
    return OpenRegular(path, O_WRONLY | O_CREAT | extra, true);
}
}   // namespace

Ref<TextOutputStream> FolderItem::CreateTextFile()
{
    int fd = OpenForReplace(path_, O_TRUNC);
    if (fd < 0) {
        lastError_ = errno == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    listing_.reset();
    return New<TextOutputStream>(fd, Ref<FolderItem>(weak_from_this().lock()));
}

Ref<TextOutputStream> CreateTextFileAtomically(const Ref<FolderItem>& item)
{
    const std::string& path = item->NativePath();
    auto fail = [&](int32_t code) {
        item->SetLastErrorCode(code);
        return Ref<TextOutputStream>();
    };
    Stat st = StatPath(path, false);
    if (st.ok && !st.IsReg()) return fail(ErrnoToItemError(st.IsDir() ? EISDIR : EINVAL));
    fsys::Replacement r;
    if (const int err = fsys::OpenReplacement(path, r))
        return fail(err == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(err));
    item->SetLastErrorCode(0);
    return New<TextOutputStream>(std::move(r), item);
}

Ref<TextOutputStream> FolderItem::CreateTextFileExclusive()
{
    int fd = OpenRegular(path_, O_WRONLY | O_CREAT | O_EXCL, true);
    if (fd < 0) {
        lastError_ = errno == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    listing_.reset();
    return New<TextOutputStream>(fd, Ref<FolderItem>(weak_from_this().lock()));
}

Ref<TextOutputStream> FolderItem::AppendToTextFile()
{
    int fd = OpenForReplace(path_, O_APPEND);
    if (fd < 0) {
        lastError_ = errno == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    return New<TextOutputStream>(fd, Ref<FolderItem>(weak_from_this().lock()));
}

Ref<BinaryStream> FolderItem::OpenAsBinaryFile(bool readWrite)
{
    int fd = OpenRegular(path_, readWrite ? O_RDWR : O_RDONLY, false);
    if (fd < 0) {
        lastError_ = ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    return New<BinaryStream>(fd, readWrite, Ref<FolderItem>(weak_from_this().lock()));
}

Ref<BinaryStream> FolderItem::CreateBinaryFile(const std::string&)
{
    Stat st = StatPath(path_, false);
    int fd = st.ok && st.IsReg() ? OpenRegular(path_, O_RDWR | O_TRUNC, true) : -1;
    if (fd < 0) {
        if (st.ok && !st.IsReg()) errno = st.IsDir() ? EISDIR : EINVAL;
        else if (!st.ok) fd = OpenRegular(path_, O_RDWR | O_CREAT | O_EXCL, true);
    }
    if (fd < 0) {
        lastError_ = errno == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    return New<BinaryStream>(fd, true, Ref<FolderItem>(weak_from_this().lock()));
}

Ref<ResourceFork> FolderItem::OpenResourceFork()
{
    Stat st = StatPath(path_, false);
    if (!st.ok) {
        lastError_ = FileError::kFileNotFound;
        return nullptr;
    }
    std::string bytes;
    if (auto v = GetAttr(path_, kResourceForkAttr)) {
        bytes = *v;
    } else {
        // An AppleDouble sidecar, as copies from other systems leave them.
        ResourceFork::ReadAppleDouble(JoinPath(ParentPath(path_), "._" + Name()), bytes);
    }
    if (bytes.empty()) {
        lastError_ = FileError::kResourceNotFound;
        return nullptr;
    }
    std::vector<ResourceFork::Resource> resources;
    if (!ResourceFork::Parse(bytes, resources)) {
        lastError_ = FileError::kIOError;
        return nullptr;
    }
    lastError_ = 0;
    return New<ResourceFork>(Ref<FolderItem>(weak_from_this().lock()), std::move(resources));
}

Ref<ResourceFork> FolderItem::CreateResourceFork(const std::string&)
{
    Stat st = StatPath(path_, false);
    bool created = false;
    if (!st.ok) {
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            lastError_ = errno == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(errno);
            return nullptr;
        }
        ::close(fd);
        created = true;
        listing_.reset();
    } else if (!st.IsReg()) {
        lastError_ = FileError::kParamError;
        return nullptr;
    }
    int err = SetAttr(path_, kResourceForkAttr, ResourceFork::Serialize({}));
    if (err) {
        if (created) ::unlink(path_.c_str());
        lastError_ = ErrnoToItemError(err);
        return nullptr;
    }
    lastError_ = 0;
    return New<ResourceFork>(Ref<FolderItem>(weak_from_this().lock()), std::vector<ResourceFork::Resource>{});
}

// ---- volumes ------------------------------------------------------------------------------------------

int32_t VolumeCount() { return static_cast<int32_t>(VolumeRoots().size()); }

Ref<FolderItem> Volume(int32_t index)
{
    auto roots = VolumeRoots();
    if (index < 0 || static_cast<size_t>(index) >= roots.size()) return nullptr;
    return New<FolderItem>(roots[static_cast<size_t>(index)]);
}

}   // namespace fw
