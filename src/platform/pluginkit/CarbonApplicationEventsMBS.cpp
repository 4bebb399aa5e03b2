/*
 * Reports mounts and unmounts by comparing successive readings of the mount table. Listen opens
 * the table and hands it to a watch, whose first reading is the baseline; at each signal the watch
 * reads again, works out the difference and calls the owner's event methods. Signals arrive
 * through a Qt socket notifier, so the thread that called Listen must run an event loop.
 */
#include "platform/pluginkit/CarbonApplicationEventsMBS.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QSocketNotifier>

#include "platform/fw/fsys/Volumes.h"
#include "platform/fw/gui/Application.h"

namespace pluginkit {

namespace {
struct Mounted {
    std::string mountPoint;
    uint64_t dev = 0;
    // Both fields count, so another device at the same mount point shows up as one volume gone and
    // one come.
    bool operator==(const Mounted&) const = default;
};

// The whole table, read from the start of the open file (the kernel renders it anew).
bool ReadTable(int fd, std::vector<Mounted>& out)
{
    std::string text;
    char buf[8192];
    if (lseek(fd, 0, SEEK_SET) < 0) return false;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    // Cleared only after the whole file was read, so a failed read leaves the caller's list as it
    // was.
    out.clear();
    for (const fw::fsys::MountEntry& m : fw::fsys::ParseMountInfo(text))
        if (fw::fsys::IsRealFileSystem(m)) out.push_back({m.mountPoint, makedev(m.major, m.minor)});
    return true;
}
}   // namespace

// The kernel marks the mountinfo file exceptional (POLLPRI) whenever the table changes.
class CarbonApplicationEventsMBS::Watch {
public:
    Watch(CarbonApplicationEventsMBS& owner, int fd) : owner_(owner), fd_(fd), notifier_(fd, QSocketNotifier::Exception)
    {
        // Volumes already mounted at this point are the baseline and raise no event.
        ReadTable(fd_, known_);
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Changed(); });
    }
    ~Watch()
    {
        *alive_ = false;
        close(fd_);
    }

private:
    void Changed()
    {
        std::vector<Mounted> now;
        if (!ReadTable(fd_, now)) return;
        std::vector<Mounted> gone, came;
        for (const Mounted& m : known_)
            if (std::find(now.begin(), now.end(), m) == now.end()) gone.push_back(m);
        for (const Mounted& m : now)
            if (std::find(known_.begin(), known_.end(), m) == known_.end()) came.push_back(m);
        // Stored before any handler runs, so a signal handled during a handler is compared with
        // the new table and does not report these changes again.
        known_ = std::move(now);
        // A handler may destroy the owner, and this watch with it: then the rest is dropped.
        const std::shared_ptr<bool> alive = alive_;
        // Taken out of the watch beforehand, because owner_ cannot be read once a handler has
        // destroyed it.
        CarbonApplicationEventsMBS& owner = owner_;
        for (const Mounted& m : gone)
            if (*alive) fw::Guarded([&] { owner.Event_VolumeUnmounted(fw::fsys::VRefNumForDevice(m.dev)); });
        for (const Mounted& m : came)
            if (*alive) fw::Guarded([&] { owner.Event_VolumeMounted(fw::fsys::VRefNumForDevice(m.dev)); });
    }

    CarbonApplicationEventsMBS& owner_;
    int fd_;
    QSocketNotifier notifier_;
    std::vector<Mounted> known_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

CarbonApplicationEventsMBS::CarbonApplicationEventsMBS() = default;
CarbonApplicationEventsMBS::~CarbonApplicationEventsMBS() = default;

bool CarbonApplicationEventsMBS::Listen()
{
    if (watch_) return true;
    int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // The watch takes over the descriptor and closes it in its destructor.
    watch_ = std::make_unique<Watch>(*this, fd);
    return true;
}

}   // namespace pluginkit
