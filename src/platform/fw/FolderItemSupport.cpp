/*
 * Gives the folder-item layer its POSIX and Linux groundwork: error translation, path and name
 * handling, status lookups, directory listing, extended attributes, invisibility, mounted volumes,
 * numeric folder ids, saved item references and file copying. Most of it rests on the status
 * lookup, whose device and inode pair decides whether a path still leads to the same object.
 * Failures travel as a returned errno value, as the err field of a failed Stat, or as false or
 * nullopt, and the two translators turn an errno into the codes callers expect. Two process-wide
 * tables, one for volumes and one for remembered folders, each sit behind their own mutex. Ids for
 * remembered folders depend on mount detection, which in turn takes the volume mutex.
 */
#include "platform/fw/FolderItemSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "platform/fw/FolderItem.h"

namespace fw::fsys {

// ---- errors -------------------------------------------------------------------------------

int32_t ErrnoToItemError(int err)
{
    // Several errno values share one result, so the mapping cannot be reversed. Anything unlisted
    // becomes the general I/O error, so an unknown failure is never taken for success.
    switch (err) {
    case 0: return FileError::kNone;
    case ENOENT: return FileError::kFileNotFound;
    case EACCES:
    case EPERM: return FileError::kAccessDenied;
    case ENOMEM: return FileError::kNotEnoughMemory;
    case EBUSY:
    case ETXTBSY: return FileError::kFileInUse;
    case EEXIST: return FileError::kDuplicateName;
    case ENOTEMPTY: return FileError::kBusy;
    case EROFS: return FileError::kWriteProtected;
    case ENOSPC:
    case EDQUOT: return FileError::kDiskFull;
    case EXDEV: return FileError::kDifferentVolume;
    case EINVAL: return FileError::kParamError;
    case ENAMETOOLONG:
    case ELOOP: return FileError::kBadName;
    case ENOTDIR: return FileError::kDirNotFound;
    case ENOTSUP: return FileError::kNotSupported;
    default: return FileError::kIOError;
    }
}

// Parallel to ErrnoToItemError but with the classic numeric codes. The groupings differ in one
// place: a non-empty directory shares the file-busy code here, while the other table gives it a
// value apart from file-in-use. A newly handled errno has to be added to both switches to keep
// them in step.
int16_t ErrnoToOSErr(int err)
{
    switch (err) {
    case 0: return 0;
    case ENOENT: return -43;          // fnfErr
    case EACCES:
    case EPERM: return -54;           // permErr
    case ENOMEM: return -108;         // memFullErr
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY: return -47;       // fBsyErr
    case EEXIST: return -48;          // dupFNErr
    case EROFS: return -44;           // wPrErr
    case ENOSPC:
    case EDQUOT: return -34;          // dskFulErr
    case EXDEV: return -1303;         // diffVolErr
    case EINVAL: return -50;          // paramErr
    case ENAMETOOLONG:
    case ELOOP: return -37;           // bdNamErr
    case ENOTDIR: return -120;        // dirNFErr
    case ENOTSUP: return -1426;       // errFSOperationNotSupported
    default: return -36;              // ioErr
    }
}

// ---- names and paths ---------------------------------------------------------------------

bool IsValidName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // The limit counts bytes, not characters, so a name made of three-byte UTF-8 characters
    // reaches it after 85 of them.
    if (name.size() > 255) return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// Makes the path absolute, collapses repeated slashes, and drops "." components and any trailing
// slash: "/a//./b/" becomes "/a/b". A ".." component is kept, because removing it together with
// the name before it would give a different place when that name is a symbolic link. Links are not
// resolved.
std::string CleanPath(const std::string& path)
{
    std::string in = path;
    if (in.empty() || in[0] != '/') {
        std::string cwd;
        std::vector<char> buf(4096);
        if (::getcwd(buf.data(), buf.size())) cwd = buf.data();
        in = cwd + "/" + in;
    }
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        while (i < in.size() && in[i] == '/') ++i;
        size_t j = in.find('/', i);
        if (j == std::string::npos) j = in.size();
        std::string comp = in.substr(i, j - i);
        i = j;
        // An empty component appears when the path ends in slashes, since the skip loop then runs
        // to the end of the string.
        if (comp.empty() || comp == ".") continue;
        out += '/';
        out += comp;
    }
    // Input made up of nothing but slashes and dots leaves no components, which means the root.
    return out.empty() ? "/" : out;
}

// Purely textual, and expects a path without a trailing slash. "/a/b" gives "/a", while "/a", "/"
// and a bare name all give "/", so climbing upwards stops at the root instead of reaching an empty
// string.
std::string ParentPath(const std::string& path)
{
    size_t p = path.rfind('/');
    if (p == std::string::npos || p == 0) return "/";
    return path.substr(0, p);
}

// The root is its own base name. A path with a trailing slash would yield an empty string, so
// clean it first.
std::string BaseName(const std::string& path)
{
    if (path == "/") return "/";
    size_t p = path.rfind('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // Built in one allocation: listings join a path for every entry.
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    // The root already ends in a slash; leaving it out here gives "/x" rather than "//x".
    if (folder != "/") out += folder;
    out += '/';
    out += name;
    return out;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte starts none.
size_t Utf8Sequence(const std::string& s, size_t i, char32_t& cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t n;
    char32_t v, min;
    // The lead byte fixes the length, the payload bits and the smallest value that length may
    // encode. C0, C1 and F5 upwards are refused at once, as no valid sequence begins with them.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; v = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; v = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; v = c & 0x07; min = 0x10000; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC, v goes from 0x2 to 0x82 to 0x20AC.
        v = (v << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, values past the Unicode range and encoded surrogates. Refusing
    // surrogates matters to NameToUTF16: their bytes are then escaped one by one and so come back
    // unchanged.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    cp = v;
    return n;
}

// Encodes without checking for surrogates or out-of-range values; callers must pass a valid code
// point.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Converts a file name, which on Linux may be any bytes, without losing information. A byte that
// starts no valid sequence becomes a lone low surrogate, DC00 plus the byte, so 0xFF turns into
// DCFF. UTF16ToName reverses this.
std::u16string NameToUTF16(const std::string& name)
{
    std::u16string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        size_t n = Utf8Sequence(name, i, cp);
        if (n == 0) {
            // Bytes below 0x80 always decode, so the escapes fall in DC80 to DCFF, exactly the
            // range UTF16ToName turns back into raw bytes.
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(name[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the value into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
            // ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

std::string UTF16ToName(const std::u16string& units)
{
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        // Real pairs have to be tested before escapes, because the low half of a pair can itself
        // lie in DC80 to DCFF and would otherwise be taken for a raw byte.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);   // an escaped raw byte
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A lone surrogate outside the escape range stands for no byte, so it becomes the
            // replacement character and cannot be converted back.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// Produces valid UTF-8 for showing to a user, with one replacement character per undecodable byte.
// Different names can end up looking alike, so the result must not be used to open or compare
// files.
std::string DisplayText(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        size_t n = Utf8Sequence(bytes, i, cp);
        if (n == 0) {
            AppendUtf8(out, 0xFFFD);
            ++i;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}

// ---- status -------------------------------------------------------------------------------

bool Stat::IsDir() const { return ok && S_ISDIR(mode); }
// These tests require ok, so a failed lookup answers false to each of them and callers need no
// separate error check.
bool Stat::IsLink() const { return ok && S_ISLNK(mode); }
bool Stat::IsReg() const { return ok && S_ISREG(mode); }

namespace {
// Copies the kernel's answer into the portable struct and marks it ok.
Stat FromStatx(const struct statx& sx)
{
    Stat s;
    s.ok = true;
    // Packs major and minor into separate 32-bit halves, so device 8:1 becomes 0x800000001. This
    // is not the packing used by st_dev, so compare it only with values built the same way.
    s.dev = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    s.ino = sx.stx_ino;
    s.mode = sx.stx_mode;
    s.nlink = sx.stx_nlink;
    s.uid = sx.stx_uid;
    s.gid = sx.stx_gid;
    s.size = sx.stx_size;
    s.blocks = sx.stx_blocks;
    // Some file systems record no creation time. The mask tells whether the two birth fields below
    // hold a real value.
    s.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    s.birthSec = sx.stx_btime.tv_sec;
    s.birthNsec = sx.stx_btime.tv_nsec;
    s.mtimeSec = sx.stx_mtime.tv_sec;
    s.mtimeNsec = sx.stx_mtime.tv_nsec;
    s.ctimeSec = sx.stx_ctime.tv_sec;
    s.ctimeNsec = sx.stx_ctime.tv_nsec;
    return s;
}
}  // namespace

// On failure the returned Stat has its err field set from errno, so callers need not read errno
// themselves. The dirfd argument matters only for a relative path; with an absolute one the kernel
// ignores it.
Stat StatPath(const std::string& path, bool follow, int dirfd)
{
    struct statx sx {};
    int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(dirfd, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        Stat s;
        s.err = errno;
        return s;
    }
    return FromStatx(sx);
}

Stat StatFd(int fd)
{
    struct statx sx {};
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so the answer concerns
    // the opened object even if its name has since been moved or reused.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        Stat s;
        s.err = errno;
        return s;
    }
    return FromStatx(sx);
}

// ---- directories --------------------------------------------------------------------------

int OpenDirectory(const std::string& path)
{
    // Refuses a final component that is a symbolic link, though links earlier in the path are
    // still followed. The caller owns the descriptor.
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Appends entries to out without clearing it, leaving out "." and "..". Reading starts at the
// descriptor's current position, so a second call on the same descriptor continues from the end.
// When it returns false, errno holds the cause and entries gathered earlier remain in out.
bool ReadDirectoryFd(int dirfd, std::vector<DirEntry>& out)
{
    alignas(8) char buf[64 * 1024];
    for (;;) {
        long n = ::syscall(SYS_getdents64, dirfd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        for (long off = 0; off < n;) {
            auto* d = reinterpret_cast<struct dirent64*>(buf + off);
            // Records vary in length, so the step comes from the record itself. It is taken before
            // the skip below, which would otherwise loop on the same entry for ever.
            off += d->d_reclen;
            const char* nm = d->d_name;
            if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
            out.push_back(DirEntry{nm, d->d_ino, d->d_type});
        }
    }
}

bool ReadDirectory(const std::string& path, std::vector<DirEntry>& out)
{
    int fd = OpenDirectory(path);
    if (fd < 0) return false;
    bool ok = ReadDirectoryFd(fd, out);
    // Closing may overwrite errno, so the listing's own error is kept and put back for the caller.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// ---- extended attributes ------------------------------------------------------------------

std::optional<std::string> GetAttr(const std::string& path, const char* name)
{
    // The size is asked for first and the value read second, so another process may enlarge the
    // attribute in between. That shows up as ERANGE and starts a new round, at most four in total.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t n = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (n < 0) return std::nullopt;
        std::string v(static_cast<size_t>(n), '\0');
        ssize_t m = ::lgetxattr(path.c_str(), name, v.data(), v.size());
        if (m >= 0) {
            // The value may also have shrunk between the two calls, so the string is cut to what
            // was really read.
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

// An attribute that is already absent counts as removed, so repeating the call does no harm.
int RemoveAttr(const std::string& path, const char* name)
{
    if (::lremovexattr(path.c_str(), name) == 0) return 0;
    return errno == ENODATA ? 0 : errno;
}

// Returns 32 bytes in every case: a missing or unreadable attribute gives zeros, a short one is
// padded with zeros and a long one is cut. Callers can index the block without checking its
// length.
std::string ReadFinderInfo(const std::string& path)
{
    std::string info(32, '\0');
    if (auto v = GetAttr(path, kFinderInfoAttr)) info.replace(0, std::min<size_t>(32, v->size()), v->substr(0, 32));
    return info;
}

int WriteFinderInfo(const std::string& path, const std::string& info)
{
    std::string v = info;
    // Pads or cuts to the fixed block size before the comparison, so a short run of zeros is
    // recognised as an empty block too.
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

// ---- invisibility ----------------------------------------------------------------------------

namespace {
// Reads at most limit bytes; a longer file still returns true with only its beginning. On failure
// the cause goes to err, not errno.
bool ReadSmallRegularFile(const std::string& path, size_t limit, std::string& out, int& err)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type is then
    // checked on the open descriptor, so the file tested is the file read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    Stat st = StatFd(fd);
    if (!st.IsReg()) {
        ::close(fd);
        err = st.ok ? EINVAL : st.err;
        return false;
    }
    out.clear();
    char buf[8192];
    while (out.size() < limit) {
        ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// Empty lines are dropped, and the last line counts even without a newline: "a", a blank line and
// "b" give two entries.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl > start) lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}
}  // namespace

// A missing or unreadable list, or one that is not a regular file, reads as no names at all.
std::vector<std::string> ReadHiddenList(const std::string& folder, size_t limit)
{
    std::string text;
    int err = 0;
    if (!ReadSmallRegularFile(JoinPath(folder, ".hidden"), limit, text, err)) return {};
    return SplitLines(text);
}

// Names are compared byte for byte against whole lines. The list holds one name per line, so a
// name containing a newline can never be in it.
bool IsListedHidden(const std::string& folder, const std::string& name)
{
    if (name.find('\n') != std::string::npos) return false;
    auto lines = ReadHiddenList(folder);
    return std::find(lines.begin(), lines.end(), name) != lines.end();
}

// Adds a name to the folder's list or takes it out, returning 0 or an errno value. The new text
// goes into a temporary file that replaces the old list by rename. Blank lines are not carried
// over, and removing the last name leaves an empty list file behind.
int SetListedHidden(const std::string& folder, const std::string& name, bool hidden)
{
    // Such a name cannot be stored, so hiding fails, whereas unhiding is already fulfilled.
    if (name.find('\n') != std::string::npos) return hidden ? EINVAL : 0;
    const std::string target = JoinPath(folder, ".hidden");
    std::string text;
    int err = 0;
    Stat existing = StatPath(target, false);
    if (existing.ok) {
        if (!existing.IsReg()) return EINVAL;   // a link or special file is never rewritten
        if (!ReadSmallRegularFile(target, 16 << 20, text, err)) return err;
    } else if (existing.err != ENOENT) {
        return existing.err;
    }
    std::vector<std::string> lines = SplitLines(text);
    bool listed = std::find(lines.begin(), lines.end(), name) != lines.end();
    // Nothing to change, so the file is not rewritten and its modification time stays as it was.
    if (listed == hidden) return 0;
    if (hidden) {
        lines.push_back(name);
    } else {
        lines.erase(std::remove(lines.begin(), lines.end(), name), lines.end());
    }
    std::string out;
    for (const auto& l : lines) out += l + "\n";

    std::random_device rd;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = JoinPath(folder, ".hidden.tmp" + std::to_string(rd() % 1000000));
        // O_EXCL ensures that an existing file is never taken over. A clash moves on to another
        // random number, while any other error ends the attempt at once.
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return err;
    }
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // swaps the list in one step. A reader sees either the old list or the new one, never a
    // half-written one.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return err;
    }
    return 0;
}

// Tests run from cheapest to dearest: the leading dot needs no file access, the Finder flag needs
// one attribute, and the list has to be read and searched. The root is never invisible.
bool IsInvisible(const std::string& path)
{
    if (path == "/") return false;
    std::string name = BaseName(path);
    if (!name.empty() && name[0] == '.') return true;
    std::string info = ReadFinderInfo(path);
    // The flags are stored big-endian in bytes 8 and 9: 0x40 followed by 0x00 reads as 0x4000 on
    // any host.
    uint16_t flags = static_cast<uint16_t>((static_cast<unsigned char>(info[8]) << 8) | static_cast<unsigned char>(info[9]));
    if (flags & kFinderFlagInvisible) return true;
    return IsListedHidden(ParentPath(path), name);
}

// ---- volumes ----------------------------------------------------------------------------------

namespace {
// Undoes the escaping of the mount table, where blanks inside a field are written as a backslash
// and three octal digits: \040 becomes 0, 4, 0, which is 32, a space. A first digit above 3 would
// exceed one byte, so such text is copied unchanged.
std::string DecodeOctal(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0'));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<std::string> SplitSpaces(const std::string& line)
{
    std::vector<std::string> f;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        if (j > i) f.push_back(line.substr(i, j - i));
        i = j;
    }
    return f;
}
}  // namespace

// Fields are split on spaces before decoding, so an escaped space cannot break a path apart. In
// "40 1 8:2 / /mnt/a rw shared:5 - ext4 /dev/x rw", field 2 is the device, field 4 the mount
// point, and the type and source follow the dash. Malformed lines are skipped.
std::vector<MountEntry> ParseMountInfo(const std::string& text)
{
    std::vector<MountEntry> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::vector<std::string> f = SplitSpaces(text.substr(start, nl - start));
        start = nl + 1;
        if (f.size() < 7) continue;
        // A varying number of optional fields precedes the dash, so it has to be searched for. The
        // search starts at field 6, which the size check above guarantees to exist.
        auto dash = std::find(f.begin() + 6, f.end(), std::string("-"));
        if (dash == f.end() || std::distance(dash, f.end()) < 3) continue;
        MountEntry m;
        unsigned ma = 0, mi = 0;
        if (std::sscanf(f[2].c_str(), "%u:%u", &ma, &mi) != 2) continue;
        m.major = ma;
        m.minor = mi;
        m.mountPoint = DecodeOctal(f[4]);
        m.fsType = DecodeOctal(*(dash + 1));
        m.source = DecodeOctal(*(dash + 2));
        if (m.mountPoint.empty() || m.mountPoint[0] != '/') continue;
        out.push_back(std::move(m));
    }
    return out;
}

bool IsRealFileSystem(const MountEntry& m)
{
    static const char* const pseudo[] = {
        "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "debugfs", "tracefs", "securityfs",
        "pstore", "bpf", "mqueue", "hugetlbfs", "configfs", "fusectl", "binfmt_misc", "autofs",
        "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "nfsd"};
    for (const char* p : pseudo)
        if (m.fsType == p) return false;
    const std::string& mp = m.mountPoint;
    auto under = [&](const char* prefix) {
        size_t n = std::strlen(prefix);
        // Requires a slash after the prefix, so "/dev" covers "/dev/shm" but not "/device".
        return mp == prefix || (mp.size() > n && mp.compare(0, n, prefix) == 0 && mp[n] == '/');
    };
    if (under("/proc") || under("/sys") || under("/dev") || under("/snap")) return false;
    // Removable media are mounted below /run/media, so that branch is kept while the rest of /run
    // is left out.
    if (under("/run") && !under("/run/media")) return false;
    return true;
}

namespace {
// One mutex guards both the cached mount table and the two device-number maps. The maps mirror
// each other, so both must be updated under the same lock.
struct VolumeCache {
    std::mutex mu;
    int fd = -1;
    uint64_t nsIno = 0;
    bool loaded = false;
    std::vector<std::string> roots;
    std::map<uint64_t, int16_t> devToRef;
    std::map<int16_t, uint64_t> refToDev;
    int16_t next = -1;
};
VolumeCache& Vols()
{
    static VolumeCache c;
    return c;
}

// Rewinds and reads the table to its end. The root always comes first, and a mount point listed
// several times is kept once.
std::vector<std::string> LoadRoots(int fd)
{
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    std::vector<std::string> roots{"/"};
    for (const auto& m : ParseMountInfo(text)) {
        if (m.mountPoint == "/" || !IsRealFileSystem(m)) continue;
        if (!StatPath(m.mountPoint, false).IsDir()) continue;   // file bind mounts are no volumes
        if (std::find(roots.begin(), roots.end(), m.mountPoint) == roots.end()) roots.push_back(m.mountPoint);
    }
    return roots;
}
}  // namespace

// Returns a copy of the cached roots, so callers use it without holding the lock. The table is
// read again only on first use, after a namespace change, or when poll reports a change. The mutex
// is not recursive, so this must not be called with it held.
std::vector<std::string> VolumeRoots()
{
    VolumeCache& c = Vols();
    std::lock_guard<std::mutex> lock(c.mu);
    // The table belongs to the mount namespace the file was opened in; a process that
    // moved to another namespace opens it afresh.
    Stat ns = StatPath("/proc/self/ns/mnt", true);
    if (c.fd >= 0 && ns.ok && ns.ino != c.nsIno) {
        ::close(c.fd);
        c.fd = -1;
        c.loaded = false;
    }
    if (c.fd < 0) {
        c.fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        c.nsIno = ns.ok ? ns.ino : 0;
    }
    if (c.fd < 0) return {"/"};
    bool changed = !c.loaded;
    if (!changed) {
        // The mount table signals a change with POLLERR|POLLPRI until it is read again.
        pollfd p{c.fd, POLLPRI, 0};
        // The zero timeout makes this a plain query that never waits.
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI))) changed = true;
    }
    if (changed) {
        c.roots = LoadRoots(c.fd);
        c.loaded = true;
    }
    return c.roots;
}

// A device differing from the parent's settles it quickly. A bind mount within one file system
// keeps the same device, so the mount table is consulted as well. That comparison is textual, so
// pass a cleaned path.
bool IsMountPoint(const std::string& path)
{
    if (path == "/") return true;
    Stat self = StatPath(path, false);
    if (!self.IsDir()) return false;
    Stat parent = StatPath(ParentPath(path), false);
    if (parent.ok && parent.dev != self.dev) return true;
    auto roots = VolumeRoots();
    return std::find(roots.begin(), roots.end(), path) != roots.end();
}

// Hands out negative numbers in order of first use, -1 and then -2, and gives a known device the
// same number again. The numbers live only as long as the process, so they must not be stored.
int16_t VRefNumForDevice(uint64_t dev)
{
    VolumeCache& c = Vols();
    std::lock_guard<std::mutex> lock(c.mu);
    auto it = c.devToRef.find(dev);
    if (it != c.devToRef.end()) return it->second;
    int16_t ref = c.next;
    if (c.next > -32767) --c.next;
    c.devToRef[dev] = ref;
    c.refToDev[ref] = dev;
    return ref;
}

// Knows only numbers that VRefNumForDevice has handed out; for others it returns false and leaves
// dev untouched.
bool DeviceForVRefNum(int16_t vRefNum, uint64_t& dev)
{
    VolumeCache& c = Vols();
    std::lock_guard<std::mutex> lock(c.mu);
    auto it = c.refToDev.find(vRefNum);
    if (it == c.refToDev.end()) return false;
    dev = it->second;
    return true;
}

// ---- catalogue identifiers ------------------------------------------------------------------

int64_t NodeID64(const Stat& st, bool isVolumeRoot)
{
    // A volume root has the fixed id 2, whatever its inode, so this test comes before the check
    // for a failed Stat.
    if (isVolumeRoot) return 2;
    if (!st.ok) return 0;
    // Clearing the top bit keeps the signed result from turning negative.
    const uint64_t ino = st.ino & 0x7FFFFFFFFFFFFFFFULL;
    // Low halves of 0 to 2 are moved away from the reserved small ids, so inode 2 of an ordinary
    // folder becomes 0xFFFFFFF2 and cannot pass for a volume root.
    if ((ino & 0xFFFFFFFFULL) <= 2) return static_cast<int64_t>(0xFFFFFFF0ULL + (ino & 0xFFFFFFFFULL));
    return static_cast<int64_t>(ino);
}

// Narrows an id to 32 bits while keeping 0, 1 and 2 reserved. Id 0x100000001 has the low half 1
// and becomes 0xFFFFFFF1, whereas a true 2 stays 2. Different large ids can fold to the same
// value.
uint32_t FoldID(int64_t id)
{
    uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(id) & 0xFFFFFFFFULL);
    if (id > 2 && low <= 2) low += 0xFFFFFFF0U;
    return low;
}

namespace {
// Maps a device and folded id to the path last seen for that folder. Entries are hints that
// LookupFolder checks before use.
struct FolderTable {
    std::mutex mu;
    std::map<std::pair<uint64_t, uint32_t>, std::string> paths;
};
FolderTable& Folders()
{
    static FolderTable t;
    return t;
}
}  // namespace

// The key uses the folded id, so a folder can be found by its 64-bit or its 32-bit form. A later
// path under the same key replaces the earlier one.
void RememberFolder(uint64_t dev, int64_t id, const std::string& path)
{
    FolderTable& t = Folders();
    std::lock_guard<std::mutex> lock(t.mu);
    t.paths[{dev, FoldID(id)}] = path;
}

// Finds the remembered path, then confirms that it is still a directory on that device with the
// same folded id. A folder since moved or replaced gives false, and path is left unchanged.
bool LookupFolder(uint64_t dev, int64_t id, std::string& path)
{
    std::string candidate;
    {
        FolderTable& t = Folders();
        std::lock_guard<std::mutex> lock(t.mu);
        auto it = t.paths.find({dev, FoldID(id)});
        if (it == t.paths.end()) return false;
        candidate = it->second;
    }
    // The table's lock is already released here, so slow file access does not hold up other
    // threads.
    Stat st = StatPath(candidate, false);
    if (!st.IsDir() || st.dev != dev || FoldID(NodeID64(st, IsMountPoint(candidate))) != FoldID(id)) return false;
    path = candidate;
    return true;
}

// ---- persistent references -----------------------------------------------------------------

bool MakeItemRecord(const std::string& path, ItemRecord& out)
{
    Stat self = StatPath(path, false);
    if (!self.ok) return false;
    out.path = path;
    out.dev = self.dev;
    out.ino = self.ino;
    // The parent's identity is recorded so that ResolveItemRecord can search the folder if the
    // item is later renamed. An unreadable parent is stored as zeros and does not make the call
    // fail.
    Stat parent = StatPath(ParentPath(path), false);
    out.parentDev = parent.ok ? parent.dev : 0;
    out.parentIno = parent.ok ? parent.ino : 0;
    return true;
}

namespace {
// Writes the highest byte first, so the stored form does not depend on the host's byte order.
// GetU64 reads it back the same way.
void PutU64(std::string& s, uint64_t v)
{
    for (int i = 7; i >= 0; --i) s += static_cast<char>((v >> (i * 8)) & 0xFF);
}
uint64_t GetU64(const std::string& s, size_t at)
{
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
}  // namespace

// Layout: four magic bytes, five 8-byte numbers, then the path. The path length sits at offset 36
// and the path at 44, so "/a" gives 46 bytes. Exactly four magic bytes are read, with no
// terminator needed. ParseItemRecord uses the same offsets, so change both together.
std::string SerializeItemRecord(const ItemRecord& r, const char magic[4])
{
    std::string s(magic, 4);
    PutU64(s, r.dev);
    PutU64(s, r.ino);
    PutU64(s, r.parentDev);
    PutU64(s, r.parentIno);
    PutU64(s, r.path.size());
    s += r.path;
    return s;
}

bool ParseItemRecord(const std::string& bytes, const char magic[4], ItemRecord& out)
{
    if (bytes.size() < 44 || bytes.compare(0, 4, magic, 4) != 0) return false;
    uint64_t len = GetU64(bytes, 36);
    // The size check above keeps this subtraction from wrapping. The length must match the
    // remaining bytes exactly, and zero is refused before byte 44 is looked at.
    if (len != bytes.size() - 44 || len == 0 || bytes[44] != '/') return false;
    out.dev = GetU64(bytes, 4);
    out.ino = GetU64(bytes, 12);
    out.parentDev = GetU64(bytes, 20);
    out.parentIno = GetU64(bytes, 28);
    out.path = bytes.substr(44);
    // The fields of out are already filled when an embedded NUL makes this false, so callers must
    // go by the result, not by the contents.
    return out.path.find('\0') == std::string::npos;
}

// Tries the recorded path first, then looks for the same inode under another name in the original
// folder. It finds an item renamed in place, with changed set to true, but not one moved to
// another folder. On false, outPath is untouched.
bool ResolveItemRecord(const ItemRecord& r, std::string& outPath, bool& changed)
{
    changed = false;
    Stat self = StatPath(r.path, false);
    if (self.ok && self.dev == r.dev && self.ino == r.ino) {
        outPath = r.path;
        return true;
    }
    const std::string folder = ParentPath(r.path);
    Stat parent = StatPath(folder, false);
    if (r.path != "/" && parent.ok && parent.dev == r.parentDev && parent.ino == r.parentIno) {
        std::vector<DirEntry> entries;
        ReadDirectory(folder, entries);
        for (const auto& e : entries) {
            if (e.ino != r.ino) continue;
            std::string candidate = JoinPath(folder, e.name);
            // Directory entries carry an inode but no device, so the match is confirmed by a full
            // lookup before it is accepted.
            Stat st = StatPath(candidate, false);
            if (st.ok && st.dev == r.dev && st.ino == r.ino) {
                outPath = candidate;
                changed = true;
                return true;
            }
        }
    }
    return false;
}

// ---- copying ------------------------------------------------------------------------------------

int CopyRegularFile(const std::string& from, const std::string& to)
{
    Stat src = StatPath(from, false);
    if (!src.ok) return src.err;
    if (!src.IsReg()) return EINVAL;   // FIFOs, devices and sockets are never opened
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    Stat opened = StatFd(in);
    // The name could have been given to another file between the lookup and the open, so the open
    // descriptor must show the same inode and device.
    if (!opened.IsReg() || opened.ino != src.ino || opened.dev != src.dev) {
        ::close(in);
        return EINVAL;
    }
    // O_EXCL makes an existing destination an error, so the unlink at the end can only concern a
    // file created here. The mode stays private to the owner until the content is complete.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        int e = errno;
        ::close(in);
        return e;
    }
    int err = 0;
    bool useRead = false;
    for (;;) {
        if (!useRead) {
            // With null offsets the call advances both file positions. If it stops being usable
            // part way, the read and write loop simply carries on from there.
            ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0) continue;
            if (n == 0) break;
            if (errno == EINTR) continue;
            // These errors mean the kernel or file system cannot copy this pair directly, so the
            // plain loop takes over. Others, such as a full disk, end the copy.
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
                useRead = true;
                continue;
            }
            err = errno;
            break;
        }
        char buf[1 << 16];
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        if (n == 0) break;
        // A write may accept fewer bytes than offered, so the rest is offered again until the
        // buffer is used up.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            done += w;
        }
        if (err) break;
    }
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
        // The access time is left alone and only the modification time is copied. This comes after
        // all writing, since a later write would set the time anew.
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = src.mtimeSec;
        times[1].tv_nsec = src.mtimeNsec;
        ::futimens(out, times);
    }
    // Some file systems report a failed write only on close, so its result counts too. An earlier
    // error keeps precedence, as it is closer to the cause.
    if (::close(out) != 0 && !err) err = errno;
    ::close(in);
    // A failed copy leaves no partial file behind.
    if (err) ::unlink(to.c_str());
    return err;
}

}  // namespace fw::fsys
