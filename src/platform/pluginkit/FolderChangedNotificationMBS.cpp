#include "platform/pluginkit/FolderChangedNotificationMBS.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/pluginkit/RemoteVolumeMBS.h"

namespace pluginkit {

using Clock = std::chrono::steady_clock;

struct FolderChangedNotificationMBS::Impl {
    FolderChangedNotificationMBS* owner = nullptr;
    fw::Ref<fw::FolderItem> folder;
    uint64_t dev = 0, ino = 0;
    bool subscribed = false;
    bool live = false;
    bool polled = false;
    int32_t pending = 0;
    bool overflow = false;
    Clock::time_point due{};

    // Raises the owner's event; the owner may be gone when its own handler returns.
    static void Raise(const std::shared_ptr<Impl>& s, int32_t count, int32_t overflow)
    {
        s->owner->Event_DirectoryChanged(count, overflow);
        if (s->owner) {
            auto handler = s->owner->DirectoryChanged;
            handler(count, overflow);
        }
    }
};

namespace {

int gCoalesceMs = 150;
int gPollMs = 2000;

using Key = std::pair<uint64_t, uint64_t>;

// One inotify instance for the whole program, watched from the GUI thread's event loop.
class Hub {
public:
    static Hub& Instance()
    {
        static Hub* hub = new Hub;   // lives as long as the program
        return *hub;
    }

    void Add(const std::shared_ptr<FolderChangedNotificationMBS::Impl>& s)
    {
        Key key{s->dev, s->ino};
        Watch& w = watches_[key];
        w.subscribers.push_back(s);
        if (w.wd < 0 && !w.polled) {
            // Network and FUSE mounts report no change made elsewhere; where no watch can be
            // had the folder is polled too, so its view still follows other programs.
            if (!IsOnRemoteVolumeMBS(s->folder)) w.wd = AddWatch(s->folder->NativePath());
            if (w.wd < 0) StartPolling(w, s->folder->NativePath(), key);
        }
        s->live = w.wd >= 0;
        s->polled = w.polled;
    }

    void Remove(FolderChangedNotificationMBS::Impl* s)
    {
        auto it = watches_.find(Key{s->dev, s->ino});
        if (it == watches_.end()) return;
        auto& subs = it->second.subscribers;
        subs.erase(std::remove_if(subs.begin(), subs.end(),
                                  [s](const std::weak_ptr<FolderChangedNotificationMBS::Impl>& w) {
                                      auto p = w.lock();
                                      return !p || p.get() == s;
                                  }),
                   subs.end());
        if (subs.empty()) {
            if (it->second.wd >= 0) {
                byWd_.erase(it->second.wd);
                ::inotify_rm_watch(fd_, it->second.wd);
            }
            watches_.erase(it);
        }
    }

    // A polled folder is looked at by its path: the new one from now on.
    void Relocate(const Key& key, const std::string& path)
    {
        auto it = watches_.find(key);
        if (it != watches_.end() && it->second.polled) it->second.path = path;
    }

    void Touch(const Key& key, bool overflow)
    {
        auto it = watches_.find(key);
        if (it == watches_.end()) return;
        for (auto& w : it->second.subscribers) {
            if (auto s = w.lock()) Mark(*s, overflow);
        }
        Schedule();
    }

    void Forget(FolderChangedNotificationMBS::Impl& s)
    {
        if (fd_ >= 0) ReadEvents();
        s.pending = 0;
        s.overflow = false;
    }

    bool Quiet(const FolderChangedNotificationMBS::Impl& s)
    {
        if (fd_ >= 0) ReadEvents();
        return s.live && s.pending == 0;
    }

private:
    // What a poll compares: a folder's entries changing changes its modification or status time.
    struct Status {
        int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0, size = 0, links = 0;
        bool operator==(const Status&) const = default;
    };

    struct Watch {
        int wd = -1;
        bool polled = false;
        std::string path;
        Status last;
        std::vector<std::weak_ptr<FolderChangedNotificationMBS::Impl>> subscribers;
    };

    static bool ReadStatus(const std::string& path, const Key& key, Status& out)
    {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (Key{st.st_dev, st.st_ino} != key) return false;   // another folder took the name
        out = Status{st.st_mtim.tv_sec,
                     st.st_mtim.tv_nsec,
                     st.st_ctim.tv_sec,
                     st.st_ctim.tv_nsec,
                     static_cast<int64_t>(st.st_size),
                     static_cast<int64_t>(st.st_nlink)};
        return true;
    }

    void StartPolling(Watch& w, const std::string& path, const Key& key)
    {
        w.path = path;
        if (!ReadStatus(path, key, w.last)) return;
        w.polled = true;
        if (!pollTimer_) {
            if (!QCoreApplication::instance()) return;
            pollTimer_ = new QTimer(QCoreApplication::instance());
            QObject::connect(pollTimer_, &QTimer::timeout, [this] { Poll(); });
        }
        if (!pollTimer_->isActive()) pollTimer_->start(gPollMs);
    }

    struct PollResult {
        Key key;
        bool there;
        Status status;
    };

    // The folders' status is read on a worker: a stat on a network mount whose server does
    // not answer blocks, and the GUI thread must not. One poll at a time.
    void Poll()
    {
        if (pollInFlight_) return;
        std::vector<std::pair<Key, std::string>> targets;
        for (auto& [key, w] : watches_)
            if (w.polled) targets.emplace_back(key, w.path);
        if (targets.empty()) {
            if (pollTimer_) pollTimer_->stop();
            return;
        }
        if (!QCoreApplication::instance()) return;
        pollInFlight_ = true;
        fw::StartOnWorkerThread([this, targets = std::move(targets)] {
            std::vector<PollResult> results;
            for (const auto& [key, path] : targets) {
                PollResult r{key, false, {}};
                r.there = ReadStatus(path, key, r.status);
                results.push_back(r);
            }
            fw::PostToMainThread([this, results = std::move(results)] { ApplyPoll(results); });
        });
    }

    void ApplyPoll(const std::vector<PollResult>& results)
    {
        pollInFlight_ = false;
        for (const auto& r : results) {
            auto it = watches_.find(r.key);
            if (it == watches_.end() || !it->second.polled) continue;
            Watch& w = it->second;
            if (r.there && r.status == w.last) continue;
            // Changed, or gone: a folder that went is reported once and no longer polled.
            w.last = r.status;
            w.polled = r.there;
            for (auto& sw : w.subscribers)
                if (auto s = sw.lock()) {
                    s->polled = r.there;
                    Mark(*s, false);
                }
        }
        Schedule();
    }

    Hub()
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            qWarning("Folder watching unavailable (%s); only this program's own changes are seen.",
                     std::strerror(errno));
            return;
        }
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier_, &QSocketNotifier::activated, [this] { ReadEvents(); });
        timer_ = new QTimer(QCoreApplication::instance());
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, [this] { Deliver(); });
    }

    int AddWatch(const std::string& path)
    {
        if (fd_ < 0) return -1;
        constexpr uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        int wd = ::inotify_add_watch(fd_, path.c_str(), mask);
        if (wd < 0) {
            if (!warned_) {
                warned_ = true;
                qWarning("A folder cannot be watched (%s); its view shows only this program's own changes.",
                         std::strerror(errno));
            }
            return -1;
        }
        struct stat st;
        if (::stat(path.c_str(), &st) == 0) byWd_[wd] = Key{st.st_dev, st.st_ino};
        return wd;
    }

    static void Mark(FolderChangedNotificationMBS::Impl& s, bool overflow)
    {
        if (s.pending == 0) s.due = Clock::now() + std::chrono::milliseconds(gCoalesceMs);
        if (s.pending < INT32_MAX) ++s.pending;
        s.overflow = s.overflow || overflow;
    }

    void ReadEvents()
    {
        alignas(struct inotify_event) char buf[64 * 1024];
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t off = 0; off < n;) {
                auto* ev = reinterpret_cast<struct inotify_event*>(buf + off);
                off += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
                if (ev->mask & IN_Q_OVERFLOW) {
                    // Events were lost: every watched folder may have changed.
                    for (auto& [key, w] : watches_)
                        for (auto& sw : w.subscribers)
                            if (auto s = sw.lock()) Mark(*s, true);
                    continue;
                }
                auto it = byWd_.find(ev->wd);
                if (it == byWd_.end()) continue;
                const Key key = it->second;
                if (ev->mask & IN_IGNORED) {
                    // The folder is gone (or unmounted): the watch number may be reused.
                    byWd_.erase(it);
                    auto w = watches_.find(key);
                    if (w != watches_.end()) {
                        w->second.wd = -1;
                        for (auto& sw : w->second.subscribers)
                            if (auto s = sw.lock()) {
                                s->live = false;
                                Mark(*s, false);
                            }
                    }
                    continue;
                }
                auto w = watches_.find(key);
                if (w == watches_.end()) continue;
                for (auto& sw : w->second.subscribers)
                    if (auto s = sw.lock()) Mark(*s, false);
            }
        }
        Schedule();
    }

    // Arms the timer for the earliest pending delivery.
    void Schedule()
    {
        if (!timer_) {
            if (!QCoreApplication::instance()) return;
            timer_ = new QTimer(QCoreApplication::instance());
            timer_->setSingleShot(true);
            QObject::connect(timer_, &QTimer::timeout, [this] { Deliver(); });
        }
        bool any = false;
        Clock::time_point first = Clock::time_point::max();
        for (auto& [key, w] : watches_)
            for (auto& sw : w.subscribers)
                if (auto s = sw.lock(); s && s->pending > 0) {
                    any = true;
                    first = std::min(first, s->due);
                }
        if (!any) return;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
        timer_->start(static_cast<int>(std::max<int64_t>(0, wait)));
    }

    void Deliver()
    {
        // What the kernel queued before now goes with this delivery rather than causing
        // another one right after it.
        if (fd_ >= 0) ReadEvents();
        const auto now = Clock::now();
        std::vector<std::shared_ptr<FolderChangedNotificationMBS::Impl>> due;
        for (auto& [key, w] : watches_)
            for (auto& sw : w.subscribers)
                if (auto s = sw.lock(); s && s->pending > 0 && s->due <= now) due.push_back(s);
        for (auto& s : due) {
            // A handler may drop its own or another watcher; each one is checked as it comes.
            if (!s->owner || !s->subscribed || s->pending == 0) continue;
            const int32_t count = s->pending;
            const int32_t overflow = s->overflow ? 1 : 0;
            s->pending = 0;
            s->overflow = false;
            FolderChangedNotificationMBS::Impl::Raise(s, count, overflow);
        }
        Schedule();
    }

    int fd_ = -1;
    bool warned_ = false;
    // Owned by the application object, so they go with it.
    QPointer<QSocketNotifier> notifier_;
    QPointer<QTimer> timer_;
    QPointer<QTimer> pollTimer_;
    bool pollInFlight_ = false;
    std::map<Key, Watch> watches_;
    std::map<int, Key> byWd_;
};

bool KeyOf(const fw::Ref<fw::FolderItem>& folder, Key& key)
{
    struct stat st;
    if (!folder || ::stat(folder->NativePath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    key = Key{st.st_dev, st.st_ino};
    return true;
}

}   // namespace

FolderChangedNotificationMBS::FolderChangedNotificationMBS() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

FolderChangedNotificationMBS::~FolderChangedNotificationMBS()
{
    Unsubscribe();
    impl_->owner = nullptr;
}

bool FolderChangedNotificationMBS::Subscribe(const fw::Ref<fw::FolderItem>& folder)
{
    Unsubscribe();
    Key key;
    if (!KeyOf(folder, key)) return false;
    impl_->folder = folder;
    impl_->dev = key.first;
    impl_->ino = key.second;
    impl_->subscribed = true;
    impl_->pending = 0;
    impl_->overflow = false;
    Hub::Instance().Add(impl_);
    return true;
}

void FolderChangedNotificationMBS::Unsubscribe()
{
    if (!impl_->subscribed) return;
    Hub::Instance().Remove(impl_.get());
    impl_->subscribed = false;
    impl_->live = false;
    impl_->polled = false;
    impl_->pending = 0;
    impl_->folder = nullptr;
}

void FolderChangedNotificationMBS::Relocate(const fw::Ref<fw::FolderItem>& folder)
{
    if (!impl_->subscribed || !folder) return;
    impl_->folder = folder;
    Hub::Instance().Relocate(Key{impl_->dev, impl_->ino}, folder->NativePath());
}

fw::Ref<fw::FolderItem> FolderChangedNotificationMBS::Directory() const { return impl_->folder; }

bool FolderChangedNotificationMBS::IsLive() const { return impl_->subscribed && impl_->live; }

bool FolderChangedNotificationMBS::IsPolled() const { return impl_->subscribed && impl_->polled; }

void FolderChangedNotificationMBS::Notify(const fw::Ref<fw::FolderItem>& folder) { NotifyFolder(folder); }

void FolderChangedNotificationMBS::NotifyFolder(const fw::Ref<fw::FolderItem>& folder)
{
    Key key;
    if (!KeyOf(folder, key)) return;
    Hub::Instance().Touch(key, false);
}

void FolderChangedNotificationMBS::Forget()
{
    if (impl_->subscribed) Hub::Instance().Forget(*impl_);
}

bool FolderChangedNotificationMBS::Quiet() { return impl_->subscribed && Hub::Instance().Quiet(*impl_); }

void FolderChangedNotificationMBS::SetCoalesceInterval(int32_t milliseconds)
{
    gCoalesceMs = std::max(0, milliseconds);
}

void FolderChangedNotificationMBS::SetPollInterval(int32_t milliseconds) { gPollMs = std::max(10, milliseconds); }

void FolderChangedNotificationMBS::Event_DirectoryChanged(int32_t, int32_t) {}

}   // namespace pluginkit
