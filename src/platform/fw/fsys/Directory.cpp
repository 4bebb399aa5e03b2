#include "platform/fw/fsys/Directory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace fw::fsys {

long ReadDirectoryChunk(int dirfd, EntryBuffer& buffer)
{
    for (;;) {
        long n = ::syscall(SYS_getdents64, dirfd, buffer.bytes, sizeof buffer.bytes);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -errno : n;
    }
}

void PrepareForWriting(void* p, size_t bytes)
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23;   // Linux 5.14; older kernels answer EINVAL
#endif
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
    if (end > begin) (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

int OpenDirectory(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int OpenDirectoryAt(int parentfd, const char* name)
{
    return ::openat(parentfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool ReadDirectoryFd(int dirfd, std::vector<DirEntry>& out)
{
    int err = ForEachEntry(dirfd, [&](const RawEntry& e) {
        out.push_back(DirEntry{std::string(e.name), e.ino, e.type});
    });
    if (err) errno = err;
    return err == 0;
}

bool ReadDirectory(const std::string& path, std::vector<DirEntry>& out)
{
    int fd = OpenDirectory(path);
    if (fd < 0) return false;
    bool ok = ReadDirectoryFd(fd, out);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

}   // namespace fw::fsys
