#include "platform/fw/fsys/Attributes.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace fw::fsys {

namespace {

// listxattrat(2) and getxattrat(2) (Linux 6.13) reach an entry relative to its open folder,
// without walking the folder's path again.
#if defined(__x86_64__) || defined(__aarch64__) || defined(__riscv) || defined(__powerpc64__) || defined(__s390x__)
constexpr long kSysGetxattrat = 464;
constexpr long kSysListxattrat = 465;
#else
constexpr long kSysGetxattrat = -1;
constexpr long kSysListxattrat = -1;
#endif
std::atomic<bool> gNoAtCalls{kSysListxattrat < 0};

// Runs the relative form while the kernel has it, else the path form. ENOSYS (an older
// kernel) and EPERM (maybe a system-call filter) fall back to the path form; once that
// answers, or the kernel plainly lacks the call, the relative form is not tried again.
template <typename AtCall, typename PathCall>
long WithFallback(AtCall at, PathCall byPath)
{
    if (!gNoAtCalls.load(std::memory_order_relaxed)) {
        long n = at();
        if (n >= 0 || (errno != ENOSYS && errno != EPERM)) return n;
        const bool noSyscall = errno == ENOSYS;
        long m = byPath();
        if (noSyscall || m >= 0) gNoAtCalls.store(true, std::memory_order_relaxed);
        return m;
    }
    return byPath();
}

}   // namespace

long ListAttrNamesAt(int dirfd, const char* name, const std::string& path, char* buf, size_t size)
{
    return WithFallback([&] { return ::syscall(kSysListxattrat, dirfd, name, AT_SYMLINK_NOFOLLOW, buf, size); },
                        [&] { return static_cast<long>(::llistxattr(path.c_str(), buf, size)); });
}

long AttrSizeAt(int dirfd, const char* name, const std::string& folderPath, const char* attr)
{
    struct {
        uint64_t value = 0;   // no buffer: the size is asked for
        uint32_t size = 0;
        uint32_t flags = 0;
    } args;
    return WithFallback(
        [&] { return ::syscall(kSysGetxattrat, dirfd, name, AT_SYMLINK_NOFOLLOW, attr, &args, sizeof args); },
        [&] { return static_cast<long>(::lgetxattr((folderPath + "/" + name).c_str(), attr, nullptr, 0)); });
}

std::optional<std::string> GetAttr(const std::string& path, const char* name)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t n = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (n < 0) return std::nullopt;
        std::string v(static_cast<size_t>(n), '\0');
        ssize_t m = ::lgetxattr(path.c_str(), name, v.data(), v.size());
        if (m >= 0) {
            v.resize(static_cast<size_t>(m));
            return v;
        }
        if (errno != ERANGE) return std::nullopt;
    }
    errno = EIO;
    return std::nullopt;
}

int SetAttr(const std::string& path, const char* name, const std::string& value)
{
    return ::lsetxattr(path.c_str(), name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int RemoveAttr(const std::string& path, const char* name)
{
    if (::lremovexattr(path.c_str(), name) == 0) return 0;
    return errno == ENODATA ? 0 : errno;
}

std::string ReadFinderInfo(const std::string& path)
{
    std::string info(32, '\0');
    if (auto v = GetAttr(path, kFinderInfoAttr)) info.replace(0, std::min<size_t>(32, v->size()), v->substr(0, 32));
    return info;
}

int WriteFinderInfo(const std::string& path, const std::string& info)
{
    std::string v = info;
    v.resize(32, '\0');
    if (v == std::string(32, '\0')) {
        // An all-zero block is the same as none; remove it so "no attribute" stays the
        // common case, but still report a file system that cannot hold attributes.
        auto old = GetAttr(path, kFinderInfoAttr);
        if (!old) {
            if (errno == ENODATA) return 0;
            return errno;
        }
        return RemoveAttr(path, kFinderInfoAttr);
    }
    return SetAttr(path, kFinderInfoAttr, v);
}

}   // namespace fw::fsys
