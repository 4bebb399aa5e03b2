#include "platform/fw/fsys/Volumes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"

namespace fw::fsys {

namespace {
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
}   // namespace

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
        auto dash = std::find(f.begin() + 6, f.end(), std::string("-"));
        if (dash == f.end() || std::distance(dash, f.end()) < 3) continue;
        MountEntry m;
        unsigned ma = 0, mi = 0;
        if (std::sscanf(f[2].c_str(), "%u:%u", &ma, &mi) != 2) continue;
        m.major = ma;
        m.minor = mi;
        m.root = DecodeOctal(f[3]);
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
        "proc",       "sysfs",    "cgroup",     "cgroup2", "devpts",    "devtmpfs",        "debugfs",     "tracefs",
        "securityfs", "pstore",   "bpf",        "mqueue",  "hugetlbfs", "configfs",        "fusectl",     "binfmt_misc",
        "autofs",     "efivarfs", "rpc_pipefs", "nsfs",    "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "nfsd"};
    for (const char* p : pseudo)
        if (m.fsType == p) return false;
    const std::string& mp = m.mountPoint;
    auto under = [&](const char* prefix) {
        size_t n = std::strlen(prefix);
        return mp == prefix || (mp.size() > n && mp.compare(0, n, prefix) == 0 && mp[n] == '/');
    };
    if (under("/proc") || under("/sys") || under("/dev") || under("/snap")) return false;
    if (under("/run") && !under("/run/media")) return false;
    return true;
}

namespace {
// How often at most a caller looks whether the process moved to another mount namespace while
// the table says nothing changed: the look costs more than the rest of a call, which drawing
// makes for many rows.
constexpr std::chrono::seconds kNamespaceLook{1};

// One reading's volumes.
using Roots = std::vector<VolumeRoot>;

struct VolumeCache {
    std::mutex mu;
    int fd = -1;
    uint64_t nsIno = 0;
    std::chrono::steady_clock::time_point nsLooked;
    bool loaded = false;
    std::shared_ptr<const Roots> roots;
    std::string table;   // the text the kept list was read from
    // Each reading of the table takes the next number; a list is kept only when it comes from
    // a later reading than the kept one's, so a reload that took long never undoes a newer one.
    uint64_t readings = 0, kept = 0;
    std::map<uint64_t, int16_t> devToRef;
    std::map<int16_t, uint64_t> refToDev;
    int16_t next = -1;
};
VolumeCache& Vols()
{
    static VolumeCache c;
    return c;
}

// The mount table's text from its start. Reading it waits on no file system; it leaves the
// table's change signal as it is.
std::string ReadTable(int fd)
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
    return text;
}

// The kernel's cache answers, so that a server that went away holds up no list.
std::shared_ptr<const Roots> RootsOf(const std::string& table)
{
    auto read = std::make_shared<Roots>();
    Roots& roots = *read;
    roots.push_back({"/", StatPathCached("/", false)});
    for (const auto& m : ParseMountInfo(table)) {
        if (m.mountPoint == "/" || !IsRealFileSystem(m)) continue;
        if (std::any_of(roots.begin(), roots.end(), [&](const VolumeRoot& r) { return r.path == m.mountPoint; }))
            continue;
        // File bind mounts are no volumes.
        Stat st = StatPathCached(m.mountPoint, false);
        if (!st.IsDir()) continue;
        roots.push_back({m.mountPoint, st});
    }
    return read;
}

// Whether the mount table changed since this was last asked: it signals POLLERR|POLLPRI once
// for any number of changes, and this takes the signal.
bool TableChanged(int fd)
{
    pollfd p{fd, POLLPRI, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI));
}

std::shared_ptr<const Roots> CurrentRoots()
{
    VolumeCache& c = Vols();
    std::string table;
    uint64_t reading = 0;
    {
        std::lock_guard<std::mutex> lock(c.mu);
        const bool changed = c.fd >= 0 && c.loaded && TableChanged(c.fd);
        // The table belongs to the mount namespace the file was opened in, and says nothing when
        // the process moves to another: a process that did opens it afresh.
        const auto now = std::chrono::steady_clock::now();
        if (c.fd < 0 || !c.loaded || changed || now - c.nsLooked >= kNamespaceLook) {
            c.nsLooked = now;
            const Stat ns = StatPath("/proc/self/ns/mnt", true);
            if (c.fd >= 0 && ns.ok && ns.ino != c.nsIno) {
                ::close(c.fd);
                c.fd = -1;
                c.loaded = false;
                c.kept = c.readings;   // a reload of the old namespace's table keeps nothing
            }
            if (c.fd < 0) {
                c.fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
                c.nsIno = ns.ok ? ns.ino : 0;
            }
        }
        if (c.fd < 0) return RootsOf({});
        if (c.loaded && !changed) {
            // The signal of any change before this call went to a caller that read the table
            // right after it; while such a reading is still on its mount points, only the
            // table tells whether the last list is as new as this call. When it is, this
            // caller gets it without waiting for one held on a mount point that does not answer.
            if (c.kept == c.readings) return c.roots;
            table = ReadTable(c.fd);
            if (table == c.table) return c.roots;
        } else {
            table = ReadTable(c.fd);
        }
        reading = ++c.readings;
    }
    // The mount points are looked at outside the lock: one that does not answer holds up
    // only this caller.
    std::shared_ptr<const Roots> roots = RootsOf(table);
    std::lock_guard<std::mutex> lock(c.mu);
    if (reading <= c.kept) return c.loaded ? c.roots : roots;
    c.roots = std::move(roots);
    c.table = std::move(table);
    c.kept = reading;
    c.loaded = true;
    return c.roots;
}
}   // namespace

std::vector<VolumeRoot> MountedVolumes() { return *CurrentRoots(); }

std::vector<std::string> VolumeRoots()
{
    const auto roots = CurrentRoots();
    std::vector<std::string> paths;
    paths.reserve(roots->size());
    for (const auto& r : *roots) paths.push_back(r.path);
    return paths;
}

std::optional<Stat> MountedVolumeAt(const std::string& path)
{
    const auto roots = CurrentRoots();
    for (const auto& r : *roots)
        if (r.path == path) return r.st;
    return std::nullopt;
}

bool IsMountPoint(const std::string& path)
{
    if (path == "/") return true;
    return IsMountPoint(path, StatPath(path, false));
}

bool IsMountPoint(const std::string& path, const Stat& self)
{
    if (path == "/") return true;
    if (!self.IsDir()) return false;
    Stat parent = StatPath(ParentPath(path), false);
    if (parent.ok && parent.dev != self.dev) return true;
    return MountedVolumeAt(path).has_value();
}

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

bool DeviceForVRefNum(int16_t vRefNum, uint64_t& dev)
{
    VolumeCache& c = Vols();
    std::lock_guard<std::mutex> lock(c.mu);
    auto it = c.refToDev.find(vRefNum);
    if (it == c.refToDev.end()) return false;
    dev = it->second;
    return true;
}

}   // namespace fw::fsys
