#pragma once

// Directory reading: the one getdents64 loop of the program. Every folder listing, walk,
// copy, delete and size goes through ForEachEntry or ReadEntryBatch, so names that are not
// UTF-8 are never skipped and a read error is never mistaken for the end of a folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

// One entry as the kernel gave it. `name` points into the read buffer: it is valid only
// during the callback.
struct RawEntry {
    std::string_view name;
    uint64_t ino = 0;
    uint8_t type = 0;   // DT_* (DT_UNKNOWN on some file systems)
};

// A buffer for ReadEntryBatch; 64 KiB holds about a thousand short names.
struct EntryBuffer {
    alignas(8) char bytes[64 * 1024];
};

// The raw system call: bytes read, 0 at the end of the folder, or -errno.
long ReadDirectoryChunk(int dirfd, EntryBuffer& buffer);

// One read from the folder open at `dirfd`, from its position: `each(const RawEntry&)` for
// every entry in it except "." and "..". Answers the bytes read (> 0), 0 at the end of the
// folder, or -errno. A batch can hold only "." and ".."; call again until 0.
template <typename Each>
long ReadEntryBatch(int dirfd, EntryBuffer& buffer, Each&& each)
{
    const long n = ReadDirectoryChunk(dirfd, buffer);
    if (n <= 0) return n;
    for (long off = 0; off < n;) {
        struct Header {   // the fixed part of struct linux_dirent64
            uint64_t ino;
            int64_t off;
            unsigned short reclen;
            unsigned char type;
        };
        const auto* d = reinterpret_cast<const Header*>(buffer.bytes + off);
        const char* nm = buffer.bytes + off + offsetof(Header, type) + 1;
        off += d->reclen;
        if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
        each(RawEntry{std::string_view(nm), ReportedInode(d->ino), d->type});
    }
    return n;
}

// Every entry of the folder open at `dirfd`, from its position to the end. 0 when the
// folder was read to its end, else the errno of the read that failed (entries before it
// have been given). `each` may answer False to stop after the current read.
template <typename Each>
int ForEachEntry(int dirfd, Each&& each)
{
    // On the heap: walks nest one call per level, and cooperative threads run on small stacks.
    // Not cleared: the read fills what it hands on.
    const auto buffer = std::make_unique_for_overwrite<EntryBuffer>();
    bool stop = false;
    for (;;) {
        long n = ReadEntryBatch(dirfd, *buffer, [&](const RawEntry& e) {
            if (stop) return;
            if constexpr (std::is_same_v<decltype(each(e)), bool>) {
                if (!each(e)) stop = true;
            } else {
                each(e);
            }
        });
        if (n < 0) return static_cast<int>(-n);
        if (n == 0 || stop) return 0;
    }
}

// Makes the pages of [p, p + bytes) ready for writing in one call, so that memory a long
// listing fills is not faulted in page by page. Only whole pages inside the range are
// touched; where the system cannot, nothing happens and the pages come as they are written.
void PrepareForWriting(void* p, size_t bytes);

// Pages being readied by PrepareForWritingAhead.
class PagesReadied {
public:
    // Returns once every page is ready, readying here what the other thread has not begun.
    void Finish();

    struct Job;

private:
    friend PagesReadied PrepareForWritingAhead(void* p, size_t bytes);
    std::shared_ptr<Job> job_;
};

// The same on another thread, returning at once, and each page touched there too: the caller
// goes on with other work while the system clears fresh memory and maps it into this process
// (on the virtual machines we run on, about 10 us a page, 1.5 ms a fresh huge page). Nothing
// may use the range, or unmap it, until Finish returned; its contents are kept.
PagesReadied PrepareForWritingAhead(void* p, size_t bytes);

struct DirEntry {
    std::string name;
    uint64_t ino = 0;
    uint8_t type = 0;   // DT_* (DT_UNKNOWN on some file systems)
};
// Every entry except "." and "..", in the order getdents64 gives them. False with errno
// set when the folder cannot be read.
bool ReadDirectory(const std::string& path, std::vector<DirEntry>& out);
bool ReadDirectoryFd(int dirfd, std::vector<DirEntry>& out);   // reads from the fd's position
int OpenDirectory(const std::string& path);                    // O_DIRECTORY|O_NOFOLLOW|O_CLOEXEC
// A folder `name` inside the folder open at `parentfd`, never through a symbolic link.
int OpenDirectoryAt(int parentfd, const char* name);

}   // namespace fw::fsys
