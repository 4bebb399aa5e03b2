// The floor a folder-size walk with resource forks is measured against: the same traversal
// and the same calls, written plainly with no Qt and none of our libraries, so its process
// starts as lightly as a command-line tool. Depth first, one folder at a time on one thread:
// getdents64 to the end of the folder, one statx per entry (the walk's mask, the link itself),
// one getxattrat of the resource-fork attribute per regular file with `forks`, then each
// subfolder opened relative to its parent and checked with one statx of the open folder.
// Other mounts are not entered, a file with several links counts once. Prints the wall-clock
// and CPU seconds of the walk and the physical total, as bench_size_walk does.
//
//     bench_size_floor <forks 0|1> <folder>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "DriverClock.h"

namespace {

constexpr long kGetxattrat = 464;
constexpr unsigned kMask = STATX_BASIC_STATS | STATX_BTIME | STATX_MNT_ID;
constexpr const char* kForkAttr = "user.com.apple.ResourceFork";

struct XattrArgs {
    uint64_t value = 0;
    uint32_t size = 0;
    uint32_t flags = 0;
};

struct Floor {
    bool forks = false;
    bool byPath = false;   // a kernel without getxattrat: the attribute by path, as the walk falls back
    uint64_t devMajor = 0, devMinor = 0, mnt = 0;
    std::unordered_set<uint64_t> linked;
    double physical = 0, logical = 0;
    alignas(8) char buf[64 * 1024];

    bool SameMount(const struct statx& sx) const
    {
        return sx.stx_dev_major == devMajor && sx.stx_dev_minor == devMinor && sx.stx_mnt_id == mnt;
    }

    void Add(const struct statx& sx)
    {
        if (!S_ISDIR(sx.stx_mode) && sx.stx_nlink > 1 && !linked.insert(sx.stx_ino).second) return;
        physical += static_cast<double>(sx.stx_blocks) * 512.0;
        if (S_ISREG(sx.stx_mode)) logical += static_cast<double>(sx.stx_size);
    }

    long ForkSize(int fd, const char* name, const std::string& path)
    {
        if (!byPath) {
            XattrArgs args;
            const long n = ::syscall(kGetxattrat, fd, name, AT_SYMLINK_NOFOLLOW, kForkAttr, &args, sizeof args);
            if (n >= 0 || errno != ENOSYS) return n;
            byPath = true;
        }
        return ::lgetxattr((path + "/" + name).c_str(), kForkAttr, nullptr, 0);
    }

    // Reads the folder open at `fd` to its end, then walks its subfolders; closes `fd`.
    bool Walk(int fd, const std::string& path)
    {
        std::vector<std::pair<std::string, uint64_t>> subfolders;
        bool ok = true;
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n < 0) ok = false;
            if (n <= 0) break;
            for (long off = 0; off < n;) {
                struct Header {
                    uint64_t ino;
                    int64_t off;
                    unsigned short reclen;
                    unsigned char type;
                };
                const auto* d = reinterpret_cast<const Header*>(buf + off);
                const char* name = buf + off + offsetof(Header, type) + 1;
                off += d->reclen;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                struct statx sx;
                if (::statx(fd, name, AT_SYMLINK_NOFOLLOW, kMask, &sx) != 0) {
                    if (errno == ENOENT) continue;
                    ok = false;
                    continue;
                }
                if (!SameMount(sx)) continue;
                Add(sx);
                if (S_ISDIR(sx.stx_mode)) subfolders.emplace_back(name, sx.stx_ino);
                else if (forks && S_ISREG(sx.stx_mode)) {
                    const long fork = ForkSize(fd, name, path);
                    if (fork > 0) logical += static_cast<double>(fork);
                }
            }
        }
        for (const auto& [name, ino] : subfolders) {
            if (!ok) break;
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ok = errno == ENOENT;
                continue;
            }
            struct statx sx;
            if (::statx(sub, "", AT_EMPTY_PATH, kMask, &sx) != 0 || !SameMount(sx) || sx.stx_ino != ino) {
                ::close(sub);
                ok = false;
                break;
            }
            ok = Walk(sub, path + "/" + name);
        }
        ::close(fd);
        return ok;
    }
};

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <forks 0|1> <folder>\n", argv[0]);
        return 2;
    }
    const double t0 = Now(), c0 = CpuNow();
    static Floor f;
    f.forks = std::atoi(argv[1]) != 0;
    const int fd = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct statx sx;
    if (fd < 0 || ::statx(fd, "", AT_EMPTY_PATH, kMask, &sx) != 0) return 1;
    f.devMajor = sx.stx_dev_major;
    f.devMinor = sx.stx_dev_minor;
    f.mnt = sx.stx_mnt_id;
    f.Add(sx);
    if (!f.Walk(fd, argv[2])) return 1;
    std::printf("%.9f %.9f %.0f\n", Now() - t0, CpuNow() - c0, f.physical);
    return 0;
}
