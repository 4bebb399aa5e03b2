/*
 * Opens, reads, writes, measures, closes and deletes the two forks of a regular file: the data
 * fork through a file descriptor, the resource fork as an extended attribute held in memory while
 * open. Opening puts an entry in one process-wide table and returns its number, which the read,
 * write, size and close calls look up under the table's mutex. Reads and writes turn a position
 * mode and offset into an absolute position, then leave the fork's mark after the bytes moved.
 * Deleting works on the file itself and does not consult the table.
 */
#include "platform/carbon/FileManager.h"
#include "platform/carbon/FileManagerInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/fw/fsys/Fsys.h"

namespace carbon {

using namespace fw::fsys;
using namespace filemanager;

// ---- forks ----------------------------------------------------------------------------------------------

namespace {

const std::u16string kResourceForkName = u"RESOURCE_FORK";

struct OpenFork {
    std::string path;
    bool resource = false;
    bool writable = false;
    int fd = -1;         // data fork
    // Loaded once at open; reads and sizes are served from here without going back to the file.
    std::string bytes;   // resource fork, written back on every write
    int64_t mark = 0;
};

// `mu` guards the map, `next` and the contents of each open fork. Callers hold it across the I/O
// too, so a fork cannot be closed, nor its mark moved, halfway through a read or write.
struct ForkTable {
    std::mutex mu;
    std::map<int16_t, OpenFork> forks;
    int16_t next = 1;
};
ForkTable& Forks()
{
    static ForkTable t;
    return t;
}

// Which fork a name means: 0 data, 1 resource, -1 none.
int ForkKind(UniCharCount len, const UniChar* name)
{
    // Tested before the pointer, so a null name of length 0 means the data fork.
    if (len == 0) return 0;
    if (!name) return -1;
    return std::u16string(name, len) == kResourceForkName ? 1 : -1;
}

int64_t ForkSize(const OpenFork& f)
{
    if (f.resource) return static_cast<int64_t>(f.bytes.size());
    struct stat st {};
    return ::fstat(f.fd, &st) == 0 ? st.st_size : 0;
}

// Turns mode and offset into an absolute position without moving the mark. Only the low two bits
// of `mode` choose the base, and fsAtMark ignores the offset. With a 100-byte fork, fsFromLEOF and
// -10 give 90, while -101 gives -1 and posErr. A position past the end is accepted here.
OSErr Position(const OpenFork& f, uint16_t mode, int64_t offset, int64_t& pos)
{
    switch (mode & 3) {
    case fsAtMark:
        pos = f.mark;
        break;
    case fsFromStart:
        pos = offset;
        break;
    case fsFromLEOF:
        pos = ForkSize(f) + offset;
        break;
    case fsFromMark:
        pos = f.mark + offset;
        break;
    default:
        return errFSBadPosMode;
    }
    return pos < 0 ? posErr : noErr;
}

}   // namespace

OSErr FSGetResourceForkName(HFSUniStr255* forkName)
{
    if (!forkName) return paramErr;
    std::memset(forkName, 0, sizeof *forkName);
    forkName->length = static_cast<uint16_t>(kResourceForkName.size());
    std::memcpy(forkName->unicode, kResourceForkName.data(), kResourceForkName.size() * sizeof(UniChar));
    return noErr;
}

// The data fork's name is the empty one: length 0, which ForkKind maps back to the data fork.
OSErr FSGetDataForkName(HFSUniStr255* forkName)
{
    if (!forkName) return paramErr;
    std::memset(forkName, 0, sizeof *forkName);
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, int8_t permissions,
                 int16_t* forkRefNum)
{
    if (!forkRefNum) return paramErr;
    *forkRefNum = 0;
    const int kind = ForkKind(forkNameLength, forkName);
    if (kind < 0) return errFSForkNotFound;
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    if (!st.IsReg()) return st.IsDir() ? errFSNotAFolder : errFSForkNotFound;
    OpenFork f;
    f.path = path;
    f.resource = kind == 1;
    f.writable = (permissions & fsWrPerm) != 0;
    if (f.writable && IsLockedMode(st)) return permErr;
    if (f.resource) {
        auto v = GetAttr(path, kResourceForkAttr);
        if (v) {
            // A file without the attribute (ENODATA) still opens, as an empty resource fork; the
            // first write creates the attribute.
            f.bytes = *v;
        } else if (errno != ENODATA) {
            return ErrnoToOSErr(errno == ENOTSUP ? ENOTSUP : errno);
        }
    } else {
        int flags = (f.writable ? ((permissions & fsRdPerm) ? O_RDWR : O_WRONLY) : O_RDONLY);
        // O_NOFOLLOW refuses a symbolic link put at the path since it was resolved, and O_NONBLOCK
        // keeps the open from hanging on a FIFO put there.
        f.fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (f.fd < 0) return ErrnoToOSErr(errno);
        Stat ost = StatFd(f.fd);
        // The path was looked up twice, so the opened file's inode is compared with the resolved
        // one before the descriptor is kept.
        if (!ost.IsReg() || ost.ino != st.ino) {
            ::close(f.fd);
            return errFSForkNotFound;
        }
    }
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    int16_t num = t.next;
    while (t.forks.count(num) || num <= 0) num = static_cast<int16_t>(num <= 0 ? 1 : num + 1);
    // After 32767 the cast wraps to a negative number, which the search above turns back into 1 at
    // the next open. Numbers handed out are therefore positive and not in use.
    t.next = static_cast<int16_t>(num + 1);
    t.forks[num] = std::move(f);
    *forkRefNum = num;
    return noErr;
}

OSErr FSGetForkSize(int16_t forkRefNum, int64_t* forkSize)
{
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    if (forkSize) *forkSize = ForkSize(it->second);
    return noErr;
}

OSErr FSReadFork(int16_t forkRefNum, uint16_t positionMode, int64_t positionOffset, uint32_t requestCount, void* buffer,
                 uint32_t* actualCount)
{
    if (actualCount) *actualCount = 0;
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    OpenFork& f = it->second;
    int64_t pos = 0;
    OSErr err = Position(f, positionMode, positionOffset, pos);
    if (err) return err;
    if (requestCount > 0 && !buffer) return paramErr;
    uint32_t got = 0;
    if (f.resource) {
        if (pos < static_cast<int64_t>(f.bytes.size())) {
            // With 10 bytes in the fork, a request for 8 at position 6 gets 4, leaves the mark at
            // 10 and returns eofErr.
            got = static_cast<uint32_t>(std::min<int64_t>(requestCount, static_cast<int64_t>(f.bytes.size()) - pos));
            std::memcpy(buffer, f.bytes.data() + pos, got);
        }
    } else {
        while (got < requestCount) {
            ssize_t n = ::pread(f.fd, static_cast<char*>(buffer) + got, requestCount - got, pos + got);
            if (n < 0) {
                if (errno == EINTR) continue;
                return ErrnoToOSErr(errno);
            }
            // End of file: the loop stops short, and the count decides between eofErr and noErr
            // below.
            if (n == 0) break;
            got += static_cast<uint32_t>(n);
        }
    }
    f.mark = pos + got;
    if (actualCount) *actualCount = got;
    return got < requestCount ? eofErr : noErr;
}

OSErr FSWriteFork(int16_t forkRefNum, uint16_t positionMode, int64_t positionOffset, uint32_t requestCount,
                  const void* buffer, uint32_t* actualCount)
{
    if (actualCount) *actualCount = 0;
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    OpenFork& f = it->second;
    if (!f.writable) return wrPermErr;
    int64_t pos = 0;
    OSErr err = Position(f, positionMode, positionOffset, pos);
    if (err) return err;
    if (requestCount > 0 && !buffer) return paramErr;
    if (f.resource) {
        // Changed in a copy, so that if storing the attribute fails, the bytes in memory and the
        // mark stay as they were.
        std::string updated = f.bytes;
        // A write past the end fills the gap with zeros: 4 bytes at position 12 of a 10-byte fork
        // make it 16 long, with bytes 10 and 11 zero.
        if (static_cast<int64_t>(updated.size()) < pos + requestCount)
            updated.resize(static_cast<size_t>(pos + requestCount), '\0');
        std::memcpy(updated.data() + pos, buffer, requestCount);
        int e = SetAttr(f.path, kResourceForkAttr, updated);
        if (e) return ErrnoToOSErr(e);
        f.bytes = std::move(updated);
    } else {
        uint32_t done = 0;
        while (done < requestCount) {
            ssize_t n = ::pwrite(f.fd, static_cast<const char*>(buffer) + done, requestCount - done, pos + done);
            if (n < 0) {
                if (errno == EINTR) continue;
                // Bytes written before the failure are in the file, so the mark and the count take
                // them in.
                f.mark = pos + done;
                if (actualCount) *actualCount = done;
                return ErrnoToOSErr(errno);
            }
            done += static_cast<uint32_t>(n);
        }
    }
    f.mark = pos + requestCount;
    if (actualCount) *actualCount = requestCount;
    return noErr;
}

OSErr FSCloseFork(int16_t forkRefNum)
{
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.forks.find(forkRefNum);
    if (it == t.forks.end()) return rfNumErr;
    OSErr err = noErr;
    // A resource fork has no descriptor and nothing left to flush, since each write stored it. The
    // entry goes even when close fails, so the number cannot be used again for this fork.
    if (it->second.fd >= 0 && ::close(it->second.fd) != 0) err = ErrnoToOSErr(errno);
    t.forks.erase(it);
    return err;
}

OSErr FSDeleteFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName)
{
    const int kind = ForkKind(forkNameLength, forkName);
    if (kind < 0) return errFSForkNotFound;
    std::string path;
    Stat st;
    OSErr err = ResolveRef(ref, path, st);
    if (err) return err;
    if (!st.IsReg()) return errFSForkNotFound;
    if (IsLockedMode(st)) return fLckdErr;
    // The data fork cannot be removed apart from its file, so deleting it empties the file
    // instead.
    if (kind == 0) return ::truncate(path.c_str(), 0) == 0 ? OSErr(noErr) : ErrnoToOSErr(errno);
    if (::lremovexattr(path.c_str(), kResourceForkAttr) == 0) return noErr;
    return errno == ENODATA ? OSErr(errFSForkNotFound) : ErrnoToOSErr(errno);
}

}   // namespace carbon
