/*
 * Reads the status of items through statx and turns it into Stat, with failures kept as an errno
 * in the result. Before each system call the path goes to an optional hook, and inode numbers pass
 * through ReportedInode on the way out. The hook and the inode map are shared by the whole
 * process: each is held by a shared pointer under its own mutex, beside an atomic flag that says
 * whether one is set. StampOf reduces a Stat to what tells whether an item has changed.
 */
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/fsys/NameMax.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <utility>

namespace fw::fsys {

bool Stat::IsDir() const { return ok && S_ISDIR(mode); }
bool Stat::IsLink() const { return ok && S_ISLNK(mode); }
bool Stat::IsReg() const { return ok && S_ISREG(mode); }

namespace {
using Hook = std::function<void(const std::string&)>;
std::atomic<bool> gHooked{false};
std::mutex gHookMutex;
std::shared_ptr<const Hook> gHook;

// The flag spares the mutex while no hook is set. The hook runs on a copy of the pointer after the
// lock is released, so it may itself call SetStatHook without a deadlock, and it stays alive if
// another thread replaces it meanwhile.
void CallHook(const std::string& path)
{
    if (!gHooked.load(std::memory_order_relaxed)) return;
    std::shared_ptr<const Hook> hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gHook;
    }
    if (hook) (*hook)(path);
}

constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID;

Stat FromStatx(const struct statx& sx)
{
    Stat s;
    s.ok = true;
    // Major 8 and minor 1 give 0x800000001. This is not the encoding of st_dev in struct stat, so
    // the two must not be compared.
    s.dev = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    s.ino = ReportedInode(sx.stx_ino);
    if (sx.stx_mask & STATX_MNT_ID) s.mntId = sx.stx_mnt_id;
    s.mode = sx.stx_mode;
    s.nlink = sx.stx_nlink;
    s.uid = sx.stx_uid;
    s.gid = sx.stx_gid;
    s.size = sx.stx_size;
    s.blocks = sx.stx_blocks;
    s.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    s.birthSec = sx.stx_btime.tv_sec;
    s.birthNsec = sx.stx_btime.tv_nsec;
    s.mtimeSec = sx.stx_mtime.tv_sec;
    s.mtimeNsec = sx.stx_mtime.tv_nsec;
    s.ctimeSec = sx.stx_ctime.tv_sec;
    s.ctimeNsec = sx.stx_ctime.tv_nsec;
    return s;
}
}   // namespace

void SetStatHook(std::function<void(const std::string& path)> hook)
{
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
    gHooked.store(gHook != nullptr);
}

namespace detail {
std::atomic<bool> gInodesMapped{false};
}   // namespace detail

namespace {
std::mutex gInodeMapMutex;
std::shared_ptr<const std::function<uint64_t(uint64_t)>> gInodeMap;
}   // namespace

void SetInodeMap(std::function<uint64_t(uint64_t ino)> map)
{
    std::lock_guard<std::mutex> lock(gInodeMapMutex);
    gInodeMap = map ? std::make_shared<const std::function<uint64_t(uint64_t)>>(std::move(map)) : nullptr;
    detail::gInodesMapped.store(gInodeMap != nullptr);
}

uint64_t detail::MapInode(uint64_t ino)
{
    std::shared_ptr<const std::function<uint64_t(uint64_t)>> map;
    {
        std::lock_guard<std::mutex> lock(gInodeMapMutex);
        map = gInodeMap;
    }
    // The map may have been removed before the lock was taken; the number then passes unchanged.
    return map ? (*map)(ino) : ino;
}

namespace {
Stat StatAt(int dirfd, const std::string& path, int flags)
{
    CallHook(path);
    struct statx sx {};
    if (::statx(dirfd, path.c_str(), flags, kMask, &sx) != 0) {
        Stat s;
        s.err = errno;
        return s;
    }
    return FromStatx(sx);
}
}   // namespace

Stat StatPath(const std::string& path, bool follow, int dirfd)
{
    return StatAt(dirfd, path, follow ? 0 : AT_SYMLINK_NOFOLLOW);
}

Stat StatPathCached(const std::string& path, bool follow, int dirfd)
{
    // The flags let a network file system answer from attributes it has cached, which may be out
    // of date, and keep the lookup from mounting an automount point.
    return StatAt(dirfd, path, (follow ? 0 : AT_SYMLINK_NOFOLLOW) | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT);
}

Stat StatShown(const std::string& path)
{
    // A link whose target cannot be read is shown as the link itself.
    const Stat target = StatPath(path, true);
    return target.ok ? target : StatPath(path, false);
}

long NameMax(const std::string& folder)
{
    CallHook(folder);
    // pathconf gives -1 both for an error and for no limit, and both come out as 0.
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : 0;
}

Stat StatFd(int fd)
{
    CallHook(std::string());
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, kMask, &sx) != 0) {
        Stat s;
        s.err = errno;
        return s;
    }
    return FromStatx(sx);
}

bool ChangeStamp::operator==(const ChangeStamp& o) const
{
    // An unsettled stamp equals nothing, not even itself, so a doubtful item counts as changed.
    // Two settled stamps of a missing item are equal.
    return settled && o.settled && exists == o.exists &&
           (!exists || (dev == o.dev && ino == o.ino && size == o.size && mtimeSec == o.mtimeSec &&
                        mtimeNsec == o.mtimeNsec && ctimeSec == o.ctimeSec && ctimeNsec == o.ctimeNsec));
}

ChangeStamp StampOf(const Stat& st)
{
    ChangeStamp s;
    if (!st.ok) {
        // ENOENT is a definite answer; after another error, such as EACCES, nothing is known about
        // the item.
        s.settled = st.err == ENOENT;
        return s;
    }
    s.exists = true;
    s.dev = st.dev;
    s.ino = st.ino;
    s.size = st.size;
    s.mtimeSec = st.mtimeSec;
    s.mtimeNsec = st.mtimeNsec;
    s.ctimeSec = st.ctimeSec;
    s.ctimeNsec = st.ctimeNsec;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const auto before = [&](int64_t sec, uint32_t nsec) {
        return sec < now.tv_sec || (sec == now.tv_sec && static_cast<long>(nsec) < now.tv_nsec);
    };
    // Both times must lie before the current clock tick, as a further write within the same tick
    // could leave the same time. With the clock at 100 s and 4000000 ns, a file changed at exactly
    // that time is unsettled; one tick later it is settled.
    s.settled = before(st.mtimeSec, st.mtimeNsec) && before(st.ctimeSec, st.ctimeNsec);
    return s;
}

ChangeStamp StampOfPath(const std::string& path) { return StampOf(StatPath(path, true)); }

}   // namespace fw::fsys
