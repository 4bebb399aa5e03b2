/*
 * Opens and creates the file behind an item as a text stream, a binary stream or a resource fork.
 * The stream functions that open a path themselves go through OpenRegular, so a folder, FIFO or
 * device gives an error instead of a stream; those that create also refuse a link at that name.
 * Success or failure is recorded as the item's last error, and failure returns null. Each stream
 * or fork handed out gets a reference to its item.
 */
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/files/FolderItemInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/fw/files/BinaryStream.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/files/ResourceFork.h"
#include "platform/fw/files/TextStreams.h"

namespace fw {

using namespace fsys;

namespace {

// Opens `path` for `flags` without ever blocking on a FIFO or opening a device: only
// regular files are accepted. -1 with errno set otherwise.
int OpenRegular(const std::string& path, int flags, bool noFollow)
{
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO. O_NOFOLLOW refuses a
    // link only as the last part of the path; links among the folders before it are still
    // followed.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0), 0666);
    if (fd < 0) return -1;
    // The check is made on the descriptor, not the path, so the file tested is the file opened
    // even if the name is given to another one meanwhile.
    Stat st = StatFd(fd);
    if (!st.IsReg()) {
        ::close(fd);
        // Set after the close, which may change errno itself.
        errno = st.ok ? (st.IsDir() ? EISDIR : EINVAL) : st.err;
        return -1;
    }
    // Non-blocking mode was wanted for the open alone; the streams get an ordinary blocking
    // descriptor.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

}   // namespace

// ---- streams and forks ------------------------------------------------------------------------------

Ref<TextInputStream> FolderItem::OpenAsTextFile()
{
    // Reading follows a link to its target, unlike the creating members below.
    int fd = OpenRegular(path_, O_RDONLY, false);
    if (fd < 0) {
        lastError_ = ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    // Makes a shared reference out of `this`; it would be null for an item that no shared pointer
    // owns.
    return New<TextInputStream>(fd, Ref<FolderItem>(weak_from_this().lock()));
}

namespace {
// Creating replaces only a regular file (or makes a new one); a link, folder or special
// file at that name is an error.
int OpenForReplace(const std::string& path, int extra)
{
    // Gives a precise error before anything is opened. Should the name change hands after this,
    // O_NOFOLLOW and the descriptor check in OpenRegular still apply.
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
        // With O_CREAT, ENOENT means that a folder on the way is missing, not the file, hence the
        // separate code.
        lastError_ = errno == ENOENT ? FileError::kDestDoesNotExist : ErrnoToItemError(errno);
        return nullptr;
    }
    lastError_ = 0;
    // What stands at this path may have changed, so the listing cached for the item is dropped.
    listing_.reset();
    return New<TextOutputStream>(fd, Ref<FolderItem>(weak_from_this().lock()));
}

// The stream is built on an fsys::Replacement, which is moved into it, and not on a descriptor for
// the item's path. `item` must not be null. OpenReplacement returns its error code directly, so
// errno is not consulted here.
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
    // O_EXCL makes the existence test and the creation one step: whatever already has the name,
    // even a broken link, makes this fail, and two callers cannot both succeed.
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
    // Without O_TRUNC the old content stays, and O_APPEND sends each write to the current end of
    // the file. A missing file is created.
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
    // No descriptor here means one of three things. Something other than a regular file has the
    // name, and errno is set by hand; nothing was found, and a file is created, with O_EXCL so
    // that one appearing meanwhile is not overwritten; or the truncating open failed, and its
    // errno is reported as it is.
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
    // The attribute wins over a sidecar: once it exists, even empty, the sidecar is not looked at.
    if (auto v = GetAttr(path_, kResourceForkAttr)) {
        bytes = *v;
    } else {
        // An AppleDouble sidecar, as copies from other systems leave them.
        ResourceFork::ReadAppleDouble(JoinPath(ParentPath(path_), "._" + Name()), bytes);
    }
    // ReadAppleDouble leaves `bytes` empty when it fails, so its result need not be checked: no
    // fork and an empty fork are the same error. A fork that is present but damaged is an I/O
    // error instead.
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
    // Serialize({}) gives a well-formed fork without types, so resources the file already had in
    // this attribute are replaced by none.
    int err = SetAttr(path_, kResourceForkAttr, ResourceFork::Serialize({}));
    if (err) {
        // Undoes only a file made by this call; one that was there before is left in place.
        if (created) ::unlink(path_.c_str());
        lastError_ = ErrnoToItemError(err);
        return nullptr;
    }
    lastError_ = 0;
    return New<ResourceFork>(Ref<FolderItem>(weak_from_this().lock()), std::vector<ResourceFork::Resource>{});
}

}   // namespace fw
