#include "platform/fw/fsys/Copying.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fw/fsys/Attributes.h"
#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

int CopyBytes(int inFd, int outFd, const std::function<bool(int64_t)>& progress, int64_t size)
{
    // Chunks small enough that a stop request is seen within a fraction of a second.
    constexpr size_t kChunk = 32u << 20;
    int64_t done = 0;
    for (;;) {
        ssize_t n = ::copy_file_range(inFd, nullptr, outFd, nullptr, kChunk, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Nothing copied yet: this pair of files (another file system, a pipe, an old
            // kernel) cannot use the call; the plain loop below copies them.
            if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                              errno == ETXTBSY || errno == EBADF))
                break;
            return errno;
        }
        if (n == 0) return 0;
        done += n;
        if (progress && !progress(n)) return ECANCELED;
        if (size > 0 && done >= size) return 0;
    }
    std::vector<char> buf(1u << 20);
    for (;;) {
        ssize_t n = ::read(inFd, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        for (ssize_t off = 0; off < n;) {
            ssize_t w = ::write(outFd, buf.data() + off, static_cast<size_t>(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            off += w;
        }
        done += n;
        if (progress && !progress(n)) return ECANCELED;
        if (size > 0 && done >= size) return 0;
    }
}

int CopyRegularFile(const std::string& from, const std::string& to)
{
    Stat src = StatPath(from, false);
    if (!src.ok) return src.err;
    if (!src.IsReg()) return EINVAL;   // FIFOs, devices and sockets are never opened
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    Stat opened = StatFd(in);
    if (!opened.IsReg() || opened.ino != src.ino || opened.dev != src.dev) {
        ::close(in);
        return EINVAL;
    }
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        int e = errno;
        ::close(in);
        return e;
    }
    int err = CopyBytes(in, out);
    if (!err) {
        // Finder information and resource fork travel with the file where both sides can
        // hold attributes; a destination without attribute support still gets the data.
        for (const char* attr : {kFinderInfoAttr, kResourceForkAttr, kCommentAttr}) {
            char probe;
            ssize_t sz = ::fgetxattr(in, attr, &probe, 0);
            if (sz < 0) continue;
            std::string v(static_cast<size_t>(sz), '\0');
            sz = ::fgetxattr(in, attr, v.data(), v.size());
            if (sz >= 0) ::fsetxattr(out, attr, v.data(), static_cast<size_t>(sz), 0);
        }
        ::fchmod(out, src.mode & 07777);
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = src.mtimeSec;
        times[1].tv_nsec = src.mtimeNsec;
        ::futimens(out, times);
    }
    if (::close(out) != 0 && !err) err = errno;
    ::close(in);
    if (err) ::unlink(to.c_str());
    return err;
}

}   // namespace fw::fsys
