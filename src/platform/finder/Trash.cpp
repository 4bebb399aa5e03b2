/*
 * Moves items to a Trash on their own file system with a record of where each came from, and
 * empties and counts those Trashes. TrashDirFor chooses the directory; MoveToTrash then claims a
 * name by writing the info file, moves the item by a rename and, for a folder, has
 * UpdateDirectorySizes refresh the size cache. The order matters: the info file exists before the
 * item arrives and is removed again when the move fails. EmptyTrash and TrashItemCount walk their
 * directories through ForEachTrashDir, which applies the same ownership and link checks as
 * trashing does.
 */
#include "platform/finder/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/finder/FileOps.h"
#include "platform/fw/fsys/Directory.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Renaming.h"
#include "platform/fw/fsys/Stat.h"

namespace finder {

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A Trash directory we may use: a real directory (not a link) owned by us, mode 0700.
bool UsableOwnDir(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// An entry that exists already is accepted only after the lstat check in UsableOwnDir, so a link
// or another user's folder of that name is refused.
bool EnsureOwnDir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return UsableOwnDir(path);
}

// The shared `.Trash` at a volume's top may hold a Trash for us only when it is a real folder
// (never a link) with the sticky bit; answers the folder that would be ours in it, else "".
std::string SharedTrashDir(const std::string& top, const std::string& uid)
{
    const std::string shared = fw::fsys::JoinPath(top, ".Trash");
    struct stat st {};
    if (::lstat(shared.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_ISVTX)) return {};
    return shared + "/" + uid;
}

// The names in a folder open at fd; 0 or errno.
int ListNames(int fd, std::vector<std::string>& names)
{
    return fw::fsys::ForEachEntry(fd, [&](const fw::fsys::RawEntry& e) { names.emplace_back(e.name); });
}

bool EnsureTrashLayout(const std::string& dir)
{
    return EnsureOwnDir(dir) && EnsureOwnDir(dir + "/files") && EnsureOwnDir(dir + "/info");
}

std::string LocalTimeNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

// Cuts a name to at most `max` bytes without splitting a UTF-8 sequence.
std::string CutName(const std::string& name, size_t max)
{
    if (name.size() <= max) return name;
    // name[n] is the first byte cut off; while it is a continuation byte the cut moves left. With
    // max 4, "abcé" (5 bytes) would be cut inside the é, so n goes back to 3 and "abc" remains.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n);
}

// Goes up to the nearest existing ancestor, then makes the folders on the way back down. Failures
// are not reported; the caller learns of them from its own stat.
void MakeDirs(const std::string& path)
{
    if (path.empty() || path == "/" || PathExistsNoFollow(path)) return;
    MakeDirs(fw::fsys::ParentPath(path));
    ::mkdir(path.c_str(), 0700);
}

}   // namespace

// The loop takes unsigned bytes, so the shift gives 0 to 15 for bytes above 127 too: 0xE9 becomes
// %E9, a space %20. Newlines are encoded as well, which keeps a name from breaking the line
// formats it is written into.
std::string EncodeTrashPath(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string HomeTrashDir()
{
    std::string data = Env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one. Without HOME as well the answer is
    // empty, and callers go on without a home Trash.
    if (data.empty() || data[0] != '/') {
        std::string home = Env("HOME");
        if (home.empty()) return {};
        data = home + "/.local/share";
    }
    return data + "/Trash";
}

// Climbs while the parent lies on the same device. With a volume mounted at /mnt/usb, /mnt/usb/a/b
// goes up to /mnt/usb and stops there because /mnt has another device. A missing path gives an
// empty string.
std::string MountTopDir(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    std::string p = path;
    for (;;) {
        if (p == "/") return p;
        std::string up = fw::fsys::ParentPath(p);
        struct stat pst {};
        if (::stat(up.c_str(), &pst) != 0 || pst.st_dev != st.st_dev) return p;
        p = up;
    }
}

std::string TrashDirFor(const std::string& path, std::string* why)
{
    struct stat item {};
    if (::lstat(path.c_str(), &item) != 0) {
        if (why) *why = std::strerror(errno);
        return {};
    }
    const std::string home = HomeTrashDir();
    if (!home.empty()) {
        // The home Trash serves every item on the file system that holds the user's data folder.
        std::string dataDir = fw::fsys::ParentPath(home);
        MakeDirs(dataDir);
        struct stat hs {};
        if (::stat(dataDir.c_str(), &hs) == 0 && hs.st_dev == item.st_dev) {
            // On the home device an unusable home Trash ends the search; the Trashes at volume
            // tops are tried only when the devices differ or no data folder can be found.
            if (EnsureTrashLayout(home)) return home;
            if (why) *why = "The Trash folder " + home + " cannot be used.";
            return {};
        }
    }
    // The holding folder is asked, not the item: an item that is itself a mount point would be
    // taken as its own top.
    const std::string top = MountTopDir(fw::fsys::ParentPath(path));
    if (top.empty()) {
        if (why) *why = "The volume of the item cannot be found.";
        return {};
    }
    const std::string uid = std::to_string(::geteuid());
    if (const std::string mine = SharedTrashDir(top, uid); !mine.empty() && EnsureTrashLayout(mine)) return mine;
    const std::string own = fw::fsys::JoinPath(top, ".Trash-" + uid);
    if (EnsureTrashLayout(own)) return own;
    if (why) *why = "This volume has no Trash that can be used.";
    return {};
}

TrashOutcome MoveToTrash(const std::string& given, const ExpectedItem* expected)
{
    TrashOutcome r;
    std::string path = fw::fsys::CleanPath(given);
    const std::string itemName = fw::fsys::BaseName(path);
    // The listed item's folder stays open, so the move takes the item from there.
    struct Holder {
        int fd = -1;
        ~Holder()
        {
            if (fd >= 0) ::close(fd);
        }
    } holder;
    auto notListed = [&r](int err) {
        r.error = err;
        r.notListed = err == ESTALE;
        r.message = std::strerror(err);
        return r;
    };
    if (expected) {
        holder.fd = OpenHolderOf(path, expected);
        if (holder.fd < 0) return notListed(-holder.fd);
    }
    // Path= must name the item as the desktop will find it again: the real holding folder.
    if (char* real = ::realpath(fw::fsys::ParentPath(path).c_str(), nullptr)) {
        // Only the parent is resolved and the item's own name is kept, so a link is recorded under
        // its own path and not its target's.
        path = fw::fsys::JoinPath(real, fw::fsys::BaseName(path));
        std::free(real);
    }
    std::string why;
    const std::string dir = TrashDirFor(path, &why);
    if (dir.empty()) {
        r.error = ENOENT;
        r.message = why;
        return r;
    }
    r.trashDir = dir;
    const bool home = dir == HomeTrashDir();
    std::string original = path;
    if (!home) {
        // A Trash on another volume keeps the path relative to that volume's top.
        std::string top = fw::fsys::ParentPath(fw::fsys::ParentPath(dir));
        if (fw::fsys::BaseName(fw::fsys::ParentPath(dir)) != ".Trash") top = fw::fsys::ParentPath(dir);
        original = path.substr(top == "/" ? 1 : top.size() + 1);
    }
    const std::string info =
        "[Trash Info]\nPath=" + EncodeTrashPath(original) + "\nDeletionDate=" + LocalTimeNow() + "\n";

    // "<name>.trashinfo" must fit 255 bytes; both names are claimed together.
    const std::string base = CutName(fw::fsys::BaseName(path), 255 - 10 - 8);
    std::string name;
    int err = EEXIST;
    // A name taken in either folder leaves err at EEXIST and the next is tried: report, report.2,
    // report.3. Any other error ends the loop, as does success, which leaves the new info file as
    // the claim on the name.
    for (int n = 1; n < 100000 && err == EEXIST; ++n) {
        name = n == 1 ? base : base + "." + std::to_string(n);
        if (PathExistsNoFollow(dir + "/files/" + name)) continue;
        err = fw::fsys::WriteNewFile(dir + "/info/" + name + ".trashinfo", info, 0600);
    }
    if (err) {
        r.error = err;
        r.message = err == EEXIST ? "No free name in the Trash." : std::strerror(err);
        return r;
    }
    r.infoPath = dir + "/info/" + name + ".trashinfo";
    r.filesPath = dir + "/files/" + name;
    // Checked again right before the rename, as the entry may have been replaced since its folder
    // was opened; the claimed info file is then taken back.
    if (expected && !HoldsExpected(holder.fd, itemName, *expected)) {
        ::unlink(r.infoPath.c_str());
        return notListed(ESTALE);
    }
    // With a held folder the rename goes by descriptor and name, so another folder put in its
    // place meanwhile cannot redirect the move.
    const int renamed = holder.fd >= 0 ? fw::fsys::RenameNoReplaceAt(holder.fd, itemName, AT_FDCWD, r.filesPath)
                                       : fw::fsys::RenameNoReplace(path, r.filesPath);
    if (renamed != 0) {
        r.error = renamed;
        r.message = renamed == EXDEV ? "The item cannot be moved to the Trash across file system boundaries."
                                     : std::string(std::strerror(renamed));
        ::unlink(r.infoPath.c_str());
        return r;
    }
    r.ok = true;
    // Only a cache: a failure to update it leaves the trashing as done.
    struct stat moved {};
    if (::lstat(r.filesPath.c_str(), &moved) == 0 && S_ISDIR(moved.st_mode)) UpdateDirectorySizes(dir, name);
    return r;
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Any byte may come percent-encoded; a '%' without two hex digits spoils the name.
bool DecodeTrashName(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie within the text: "%4" at the end fails, while "%41" gives 4 * 16 +
        // 1 = 65, the letter A.
        int hi = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        int lo = hi >= 0 ? HexValue(text[i + 2]) : -1;
        if (lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// A name that can stand under files/.
bool IsEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool ParseNumber(const std::string& text, bool allowMinus, int64_t& out)
{
    size_t i = allowMinus && !text.empty() && text[0] == '-' ? 1 : 0;
    // Eighteen digits stay below 10^18 and fit an int64_t, so the sum cannot overflow. Longer
    // text, an empty one and a lone minus are refused.
    if (i == text.size() || text.size() - i > 18) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    out = text[0] == '-' ? -v : v;
    return true;
}

// 0, or errno (ENOENT when the file is missing).
int ReadWholeFile(const std::string& path, std::string& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    char buf[16 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

}   // namespace

std::vector<DirectorySizeEntry> ParseDirectorySizes(const std::string& text)
{
    std::vector<DirectorySizeEntry> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first two spaces divide the line. In "4096 50 My%20Docs" they stand at 4 and 7,
        // which gives size 4096, mtime 50 and the name "My Docs".
        const size_t a = line.find(' ');
        const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos) continue;
        DirectorySizeEntry e;
        // Decoding comes before the name check, so a slash or dots written as %2F or %2E are
        // caught too.
        if (!ParseNumber(line.substr(0, a), false, e.size) ||
            !ParseNumber(line.substr(a + 1, b - a - 1), true, e.mtime) ||
            !DecodeTrashName(line.substr(b + 1), e.name) || !IsEntryName(e.name))
            continue;
        out.push_back(std::move(e));
    }
    return out;
}

std::string FormatDirectorySizes(const std::vector<DirectorySizeEntry>& entries)
{
    std::string out;
    for (const DirectorySizeEntry& e : entries) {
        if (!IsEntryName(e.name) || e.size < 0) continue;
        out += std::to_string(e.size) + " " + std::to_string(e.mtime) + " " + EncodeTrashPath(e.name) + "\n";
    }
    return out;
}

std::vector<DirectorySizeEntry> ReadDirectorySizes(const std::string& trashDir)
{
    std::string text;
    if (ReadWholeFile(trashDir + "/directorysizes", text) != 0) return {};
    return ParseDirectorySizes(text);
}

int64_t AllocatedTreeSize(const std::string& root)
{
    const fw::fsys::Stat st = fw::fsys::StatPath(root, false);
    if (!st.ok) return -1;
    int64_t total = static_cast<int64_t>(st.blocks) * 512;
    if (!st.IsDir()) return total;
    // The same mount only: a bind mount of this file system has the same device but another
    // mount ID, and would otherwise be counted twice.
    auto sameMount = [&](const fw::fsys::Stat& s) { return s.dev == st.dev && s.mntId == st.mntId; };
    std::unordered_set<uint64_t> linked;   // files with several links, counted once

    // Depth first; a folder's descriptor stays open only while its subfolders are walked.
    struct Frame {
        int fd = -1;
        std::vector<std::string> folders;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    bool failed = false;
    // enter takes over fd: it closes it when the listing fails, otherwise the pushed frame owns
    // it. It adds the blocks of the folder's entries, subfolders' own blocks included, and notes
    // the subfolders to be walked later.
    auto enter = [&](int fd) {
        Frame f;
        f.fd = fd;
        std::vector<std::string> names;
        if (fd < 0 || ListNames(fd, names) != 0) {
            failed = true;
            if (fd >= 0) ::close(fd);
            return;
        }
        for (const std::string& n : names) {
            const fw::fsys::Stat s = fw::fsys::StatPath(n, false, fd);
            if (!s.ok) {
                if (s.err == ENOENT) continue;   // gone meanwhile
                // The frame is still pushed below, so the final loop closes its descriptor.
                failed = true;
                break;
            }
            if (!sameMount(s)) continue;
            // insert answers false for an inode seen before, so a file with two links inside the
            // tree adds its blocks once. The inode number is enough as a key because entries on
            // other devices were passed over just above.
            if (!s.IsDir() && s.nlink > 1 && !linked.insert(s.ino).second) continue;
            total += static_cast<int64_t>(s.blocks) * 512;
            if (s.IsDir()) f.folders.push_back(n);
        }
        stack.push_back(std::move(f));
    };
    enter(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    while (!stack.empty() && !failed) {
        Frame& top = stack.back();
        if (top.next == top.folders.size()) {
            ::close(top.fd);
            stack.pop_back();
            continue;
        }
        const std::string& n = top.folders[top.next++];
        // openat has used top and n before enter runs. The push_back in enter may move the frames,
        // so neither reference may be used after this call.
        enter(::openat(top.fd, n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    for (Frame& f : stack) ::close(f.fd);
    return failed ? -1 : total;
}

bool UpdateDirectorySizes(const std::string& trashDir, const std::string& name)
{
    if (!IsEntryName(name)) return false;
    const std::string path = trashDir + "/directorysizes";
    std::string old;
    // A missing cache counts as empty; another read error stops here, so lines that could not be
    // read are not overwritten.
    if (int err = ReadWholeFile(path, old); err != 0 && err != ENOENT) return false;

    DirectorySizeEntry added;
    added.name = name;
    added.size = AllocatedTreeSize(trashDir + "/files/" + name);
    struct stat info {};
    if (added.size < 0 || ::lstat((trashDir + "/info/" + name + ".trashinfo").c_str(), &info) != 0) return false;
    added.mtime = static_cast<int64_t>(info.st_mtime);

    // Of lines naming the same entry the last one written counts; lines of entries that are
    // no longer folders under files/ go.
    std::vector<DirectorySizeEntry> entries = ParseDirectorySizes(old);
    std::vector<DirectorySizeEntry> kept;
    // Holding the new name from the start drops its old lines; the fresh one is added at the end.
    std::unordered_set<std::string> seen{name};
    // Read backwards, the first line met for a name is the last one written: of a, b, a the first
    // a goes. The reverse below then restores the file order, b, a.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (!seen.insert(it->name).second) continue;
        struct stat st {};
        if (::lstat((trashDir + "/files/" + it->name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        kept.push_back(std::move(*it));
    }
    std::reverse(kept.begin(), kept.end());
    kept.push_back(std::move(added));
    return fw::fsys::ReplaceFileAtomically(path, FormatDirectorySizes(kept), 0600) == 0;
}

bool EmptyTrashDir(const std::string& trashDir, std::string* message)
{
    bool ok = true;
    for (const char* sub : {"files", "info"}) {
        const std::string folder = trashDir + "/" + sub;
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        std::vector<std::string> names;
        // The names are gathered and the descriptor closed before the first deletion, so the
        // folder does not change while it is being listed.
        int err = ListNames(fd, names);
        ::close(fd);
        if (err) {
            ok = false;
            if (message) *message = folder + ": " + std::strerror(err);
        }
        // One entry that fails does not stop the rest; message keeps the last failure.
        for (auto& n : names) {
            OpFailure f;
            if (!DeleteTree(folder + "/" + n, nullptr, &f)) {
                ok = false;
                if (message) *message = f.path + ": " + std::strerror(f.error);
            }
        }
    }
    const std::string sizes = trashDir + "/directorysizes";
    if (::unlink(sizes.c_str()) != 0 && errno != ENOENT) ok = false;
    return ok;
}

namespace {
std::function<std::vector<std::string>()>& Lister()
{
    static std::function<std::vector<std::string>()> lister;
    return lister;
}
}   // namespace

void SetMountListerForTesting(std::function<std::vector<std::string>()> lister) { Lister() = std::move(lister); }

std::vector<std::string> MountPoints()
{
    if (Lister()) return Lister()();
    std::vector<std::string> out;
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        // id parent major:minor root mountpoint ...; the mount point has octal escapes.
        size_t pos = 0;
        // Each turn finds the next space: in "36 35 98:0 / /mnt rw" they stand at 2, 5, 10 and 12,
        // so the mount point starts at 13. A line with fewer fields is skipped.
        for (int i = 0; i < 4 && pos != std::string::npos; ++i) pos = line.find(' ', pos + 1);
        if (pos == std::string::npos) continue;
        size_t end = line.find(' ', pos + 1);
        std::string mp = line.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
        std::string decoded;
        for (size_t i = 0; i < mp.size(); ++i) {
            // "\040" is octal for 32, a space. The bound asks for three characters after the
            // backslash; a shorter tail is copied as it is.
            if (mp[i] == '\\' && i + 3 < mp.size()) {
                decoded += static_cast<char>(std::strtol(mp.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                decoded += mp[i];
            }
        }
        out.push_back(decoded);
    }
    return out;
}

namespace {
// The home Trash and the Trash directories at the tops of the other mounted file systems.
void ForEachTrashDir(const std::function<void(const std::string&)>& visit)
{
    const std::string home = HomeTrashDir();
    if (!home.empty() && UsableOwnDir(home)) visit(home);
    const std::string uid = std::to_string(::geteuid());
    for (const std::string& top : MountPoints()) {
        // The same checks as when trashing: a `.Trash` that is a link, or not sticky, is
        // never entered, and our folder in it must be ours and no link either.
        for (const std::string& cand : {fw::fsys::JoinPath(top, ".Trash-" + uid), SharedTrashDir(top, uid)}) {
            // The home Trash was visited above; leaving it out here keeps its items from being
            // counted twice.
            if (!cand.empty() && cand != home && UsableOwnDir(cand)) visit(cand);
        }
    }
}
}   // namespace

bool EmptyTrash(std::string* message)
{
    bool ok = true;
    // The call stands before "&& ok", so a directory that failed does not keep the later ones from
    // being emptied.
    ForEachTrashDir([&](const std::string& dir) { ok = EmptyTrashDir(dir, message) && ok; });
    return ok;
}

int64_t TrashItemCount()
{
    int64_t count = 0;
    ForEachTrashDir([&](const std::string& dir) {
        int fd = ::open((dir + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
        std::vector<std::string> names;
        (void)ListNames(fd, names);
        ::close(fd);
        count += static_cast<int64_t>(names.size());
    });
    return count;
}

}   // namespace finder
