#include "platform/fw/fsys/Directory.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace fw::fsys {

long ReadDirectoryChunk(int dirfd, EntryBuffer& buffer)
{
    for (;;) {
        long n = ::syscall(SYS_getdents64, dirfd, buffer.bytes, sizeof buffer.bytes);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -errno : n;
    }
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
    int err = ForEachEntry(dirfd, [&](const RawEntry& e) { out.push_back(DirEntry{std::string(e.name), e.ino, e.type}); });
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

}  // namespace fw::fsys
