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
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/fsys/KnownMoves.h"
#include "platform/fw/fsys/Paths.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/pluginkit/RemoteVolumeMBS.h"

namespace pluginkit {

using Clock = std::chrono::steady_clock;

namespace {

using Key = std::pair<uint64_t, uint64_t>;

// What a poll compares: a folder's entries changing changes its modification or status time.
struct Status {
    int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0, size = 0, links = 0;
    bool operator==(const Status&) const = default;
};

// What the worker setting up a watch found.
struct Found {
    bool there = false;    // the folder is there, a folder
    Key key;               // its device and inode
    int wd = -1;           // its inotify watch, -1 when none could be had
    int err = 0;           // why not, when the kernel refused
    bool polled = false;   // to be polled from `status` on
    Status status;
};

// One watch being set up: shared by the GUI thread and the worker that sets it up.
struct SetUp {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;   // under m: the worker's part is over and `found` is written
    Found found;
    // The GUI thread's only: what became of the answer once it was taken.
    enum class Outcome { Waiting, Dropped, NotThere, In } outcome = Outcome::Waiting;
    uint64_t overflows = 0;   // the kernel's queue overflows counted when it began
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return done; });
    }
};

}   // namespace

struct FolderChangedNotificationMBS::Impl {
    FolderChangedNotificationMBS* owner = nullptr;
    fw::Ref<fw::FolderItem> folder;
    uint64_t dev = 0, ino = 0;
    bool subscribed = false;        // asked for (its watch may still be being set up)
    std::shared_ptr<SetUp> setUp;   // the watch being set up; nil once it is in
    bool live = false;
    bool polled = false;
    int32_t pending = 0;
    bool overflow = false;
    Clock::time_point due{};
    ChangedEntries heard;       // the entries the pending changes named
    ChangedEntries delivered;   // those of the delivery being raised

    // Raises the owner's event; the owner may be gone when its own handler returns.
    static void Raise(const std::shared_ptr<Impl>& s, int32_t count, int32_t overflow)
    {
        s->delivered = std::exchange(s->heard, {});
        s->owner->Event_DirectoryChanged(count, overflow);
        if (s->owner) {
            auto handler = s->owner->DirectoryChanged;
            handler(count, overflow);
        }
        s->delivered = {};
    }
};

namespace {

int gCoalesceMs = 150;
int gPollMs = 2000;
// Beyond this many names gathered for one delivery, every entry counts as changed.
constexpr size_t kMostNamesHeard = 65536;

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The folder's identity, read through the platform's status seam; False when it is no folder.
bool KeyOfPath(const std::string& path, Key& key)
{
    const fw::fsys::Stat st = fw::fsys::StatPath(path, true);
    if (!st.IsDir()) return false;
    key = Key{st.dev, st.ino};
    return true;
}

bool ReadStatus(const std::string& path, const Key& key, Status& out)
{
    const fw::fsys::Stat st = fw::fsys::StatPath(path, true);
    if (!st.IsDir()) return false;
    if (Key{st.dev, st.ino} != key) return false;   // another folder took the name
    out = Status{st.mtimeSec,
                 st.mtimeNsec,
                 st.ctimeSec,
                 st.ctimeNsec,
                 static_cast<int64_t>(st.size),
                 static_cast<int64_t>(st.nlink)};
    return true;
}

// The worker's part of setting up a watch of `folder` on the inotify instance `fd`.
Found SetUpWatch(int fd, const fw::Ref<fw::FolderItem>& folder)
{
    Found f;
    const std::string path = folder->NativePath();
    if (!KeyOfPath(path, f.key)) return f;
    f.there = true;
    // Network and FUSE mounts report no change made elsewhere; where no watch can be had the
    // folder is polled too, so its view still follows other programs.
    if (fd >= 0 && !IsOnRemoteVolumeMBS(folder)) {
        f.wd = ::inotify_add_watch(fd, path.c_str(), kWatchMask);
        if (f.wd < 0) f.err = errno;
        // The watch is on whatever folder has the name now.
        else if (Key now; KeyOfPath(path, now)) f.key = now;
    }
    if (f.wd < 0) f.polled = ReadStatus(path, f.key, f.status);
    return f;
}

// One inotify instance for the whole program, watched from the GUI thread's event loop.
class Hub {
public:
    static Hub& Instance()
    {
        static Hub* hub = new Hub;   // lives as long as the program
        return *hub;
    }

    int Fd() const { return fd_; }

    // A watch begins to be set up.
    std::shared_ptr<SetUp> Begin()
    {
        ++settingUp_;
        auto setUp = std::make_shared<SetUp>();
        setUp->overflows = overflows_;
        return setUp;
    }

    // Takes in what the worker found for `setUp`, once: for `s` while it still waits for that
    // one, else it is dropped. A folder that is not there ends the subscription. False when it
    // was taken before.
    bool Take(const std::shared_ptr<FolderChangedNotificationMBS::Impl>& s, const std::shared_ptr<SetUp>& setUp)
    {
        using Outcome = SetUp::Outcome;
        if (setUp->outcome != Outcome::Waiting) return false;
        --settingUp_;
        const Found& f = setUp->found;
        const bool wanted = s && s->subscribed && s->setUp == setUp;
        setUp->outcome = !wanted ? Outcome::Dropped : f.there ? Outcome::In : Outcome::NotThere;
        if (setUp->outcome != Outcome::In) {
            if (wanted) {
                s->setUp = nullptr;
                s->subscribed = false;
                s->folder = nullptr;
            }
            if (f.wd >= 0) dropLater_.insert(f.wd);
            DropUnused();
            return true;
        }
        s->setUp = nullptr;
        s->dev = f.key.first;
        s->ino = f.key.second;
        Watch& w = watches_[f.key];
        w.subscribers.push_back(s);
        bool changed = false;
        if (f.wd >= 0) {
            // What the kernel reported before the watch was known here is this subscriber's too.
            if (const auto early = early_.find(f.wd); early != early_.end()) {
                changed = early->second.count > 0;
                s->heard.Add(early->second.names);
                if (early->second.ignored) {
                    early_.erase(early);
                    dropLater_.insert(f.wd);
                    changed = true;
                } else if (w.wd < 0) {
                    w.wd = f.wd;
                    byWd_[f.wd] = f.key;
                }
            } else if (w.wd < 0) {
                w.wd = f.wd;
                byWd_[f.wd] = f.key;
            }
            w.mark = ++marks_;
        } else if (f.err != 0 && !warned_) {
            warned_ = true;
            qWarning("A folder cannot be watched (%s); its view shows only this program's own changes.",
                     std::strerror(f.err));
        }
        if (w.wd < 0 && !w.polled && f.polled) StartPolling(w, s->folder->NativePath(), f.status);
        s->live = w.wd >= 0;
        s->polled = w.polled;
        if (overflows_ != setUp->overflows) Mark(*s, true);
        else if (changed) Mark(*s, false);
        DropUnused();
        Schedule();
        return true;
    }

    void Remove(FolderChangedNotificationMBS::Impl* s)
    {
        // The halves of renames the kernel queued for the watch are paired before it goes.
        if (fd_ >= 0) ReadEvents();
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
                // A watch being set up meanwhile may have been handed the same watch number.
                dropLater_.insert(it->second.wd);
            }
            watches_.erase(it);
            DropUnused();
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
        it->second.mark = ++marks_;
        for (auto& w : it->second.subscribers) {
            if (auto s = w.lock()) Mark(*s, overflow);
        }
        Schedule();
    }

    ChangedEntries Forget(FolderChangedNotificationMBS::Impl& s)
    {
        if (fd_ >= 0) ReadEvents();
        s.pending = 0;
        s.overflow = false;
        return std::exchange(s.heard, {});
    }

    bool Quiet(const FolderChangedNotificationMBS::Impl& s)
    {
        if (fd_ >= 0) ReadEvents();
        return s.live && s.pending == 0;
    }

    uint64_t ChangeMark(const std::string& path)
    {
        if (fd_ < 0) return 0;
        ReadEvents();
        for (const auto& [key, w] : watches_) {
            if (w.wd < 0) continue;
            for (const auto& sw : w.subscribers)
                if (auto s = sw.lock(); s && s->folder && s->folder->NativePath() == path) return w.mark;
        }
        return 0;
    }

private:
    struct Watch {
        int wd = -1;
        uint64_t mark = 0;   // moved by every change heard of, and when the watch goes live
        bool polled = false;
        std::string path;
        Status last;
        std::vector<std::weak_ptr<FolderChangedNotificationMBS::Impl>> subscribers;
    };

    void StartPolling(Watch& w, const std::string& path, const Status& status)
    {
        w.path = path;
        w.last = status;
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
            // A poll sees that the folder changed, not which of its entries did.
            for (auto& sw : w.subscribers)
                if (auto s = sw.lock()) {
                    s->polled = r.there;
                    Mark(*s, false);
                    s->heard.Add(ChangedEntries{{}, true});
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

    // Ends the watches that no subscriber holds, once no watch is being set up: until then one
    // of them may be the watch number the kernel hands a worker for the same folder.
    void DropUnused()
    {
        if (settingUp_ > 0) return;
        for (const int wd : dropLater_) {
            const bool held =
                std::any_of(watches_.begin(), watches_.end(), [wd](const auto& w) { return w.second.wd == wd; });
            if (!held && fd_ >= 0) {
                byWd_.erase(wd);
                ::inotify_rm_watch(fd_, wd);
            }
        }
        dropLater_.clear();
        early_.clear();
    }

    static void Mark(FolderChangedNotificationMBS::Impl& s, bool overflow, const std::string* name = nullptr,
                     uint64_t mark = 0)
    {
        if (s.pending == 0) s.due = Clock::now() + std::chrono::milliseconds(gCoalesceMs);
        if (s.pending < INT32_MAX) ++s.pending;
        s.overflow = s.overflow || overflow;
        if (overflow) s.heard.Add(ChangedEntries{{}, true});
        else if (name) s.heard.Add(*name, mark);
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
                    ++overflows_;
                    // Events were lost: every watched folder may have changed.
                    for (auto& [key, w] : watches_) {
                        w.mark = ++marks_;
                        for (auto& sw : w.subscribers)
                            if (auto s = sw.lock()) Mark(*s, true);
                    }
                    for (auto& [wd, early] : early_) early.names.Add(ChangedEntries{{}, true});
                    continue;
                }
                // The entry the event is about; none for the folder itself.
                const std::string name = ev->len > 0 ? std::string(ev->name) : std::string();
                auto it = byWd_.find(ev->wd);
                if (it == byWd_.end()) {
                    // Perhaps the watch a worker is setting up: kept until it is in.
                    if (settingUp_ > 0) {
                        Early& early = early_[ev->wd];
                        ++early.count;
                        early.ignored = early.ignored || (ev->mask & IN_IGNORED) != 0;
                        if (!name.empty()) early.names.Add(name, ++marks_);
                    }
                    continue;
                }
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
                if (ev->mask & (IN_MOVED_FROM | IN_MOVED_TO)) PairMove(*ev, key, w->second);
                w->second.mark = ++marks_;
                for (auto& sw : w->second.subscribers)
                    if (auto s = sw.lock()) Mark(*s, false, name.empty() ? nullptr : &name, w->second.mark);
            }
        }
        Schedule();
    }

    // The paths the watched folder may have now, read from nothing but what is known: a folder
    // renamed since a subscriber subscribed keeps that watch under the name it had, so each
    // subscriber's name comes with the places the moves noted since took it to.
    static std::vector<std::string> NamesOf(const Watch& w)
    {
        constexpr size_t kMostNames = 8;
        std::vector<std::string> names;
        const auto add = [&names](std::string name) {
            if (names.size() < kMostNames && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        };
        for (const auto& sw : w.subscribers)
            if (auto s = sw.lock(); s && s->folder) add(s->folder->NativePath());
        const size_t subscribed = names.size();
        for (size_t i = 0; i < subscribed; ++i)
            for (std::string& place : fw::fsys::PlacesAfterMoves(names[i])) add(std::move(place));
        return names;
    }

    // A rename inside or between watched folders comes as a pair of events with one cookie: the
    // move is noted, before anyone hears of the change, so that records of the item and of what
    // it holds find it where it went. Nothing is read from the disk for it.
    void PairMove(const struct inotify_event& ev, const Key& key, const Watch& w)
    {
        if (ev.len == 0 || ev.cookie == 0) return;
        std::vector<std::string> paths;
        for (const std::string& folder : NamesOf(w)) paths.push_back(fw::fsys::JoinPath(folder, std::string(ev.name)));
        if (paths.empty()) return;
        if (ev.mask & IN_MOVED_FROM) {
            movesFrom_.push_back({ev.cookie, key.first, std::move(paths)});
            if (movesFrom_.size() > kMovesAwaited) movesFrom_.erase(movesFrom_.begin());
            return;
        }
        const auto from = std::find_if(movesFrom_.begin(), movesFrom_.end(),
                                       [&ev](const MoveFrom& m) { return m.cookie == ev.cookie; });
        if (from == movesFrom_.end()) return;
        if (from->dev == key.first)
            for (const std::string& was : from->paths)
                for (const std::string& path : paths) fw::fsys::NoteMove(was, path);
        movesFrom_.erase(from);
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
        // A timer already due by then is left alone: started again at every look at the queue
        // (a drawing asks for each folder's mark), it would never come round on a busy loop.
        if (timer_->isActive() && timerDue_ <= first) return;
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
        wait = std::max<int64_t>(0, wait);
        timerDue_ = Clock::now() + std::chrono::milliseconds(wait);
        timer_->start(static_cast<int>(wait));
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
    Clock::time_point timerDue_{};   // when the running timer fires
    QPointer<QTimer> pollTimer_;
    bool pollInFlight_ = false;
    std::map<Key, Watch> watches_;
    std::map<int, Key> byWd_;
    // Watches being set up on workers, the events of watch numbers not known yet while they
    // are, the watch numbers to end once none is, and the kernel's queue overflows so far.
    int settingUp_ = 0;
    struct Early {
        int count = 0;
        bool ignored = false;
        ChangedEntries names;
    };
    std::map<int, Early> early_;
    std::set<int> dropLater_;
    uint64_t overflows_ = 0;
    uint64_t marks_ = 0;   // the latest watch mark handed out
    // The first halves of renames whose second half is still to come (it comes right after, or
    // never when the item left the watched folders).
    struct MoveFrom {
        uint32_t cookie = 0;
        uint64_t dev = 0;
        std::vector<std::string> paths;
    };
    static constexpr size_t kMovesAwaited = 64;
    std::vector<MoveFrom> movesFrom_;
};

// Tells the owner that the watch it waited for is in, unless it was dropped.
void RaiseSubscribed(const std::shared_ptr<FolderChangedNotificationMBS::Impl>& s, const SetUp& setUp)
{
    if (!s || !s->owner || setUp.outcome == SetUp::Outcome::Dropped) return;
    auto handler = s->owner->Subscribed;
    handler(setUp.outcome == SetUp::Outcome::In);
}

// Takes in the worker's answer now rather than when its posted job comes; once only.
void TakeAnswer(const std::shared_ptr<FolderChangedNotificationMBS::Impl>& s, const std::shared_ptr<SetUp>& setUp)
{
    if (Hub::Instance().Take(s, setUp)) RaiseSubscribed(s, *setUp);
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
    SubscribeLater(folder);
    // Events run while the worker looks: a handler may let go of this watcher meanwhile, so
    // only what is held here is touched after the wait.
    const std::shared_ptr<Impl> impl = impl_;
    const std::shared_ptr<SetUp> setUp = impl->setUp;
    if (!setUp) return false;
    fw::RunOnWorkerThread([setUp] { setUp->Wait(); });
    TakeAnswer(impl, setUp);
    return setUp->outcome == SetUp::Outcome::In;
}

void FolderChangedNotificationMBS::TakeSetUp()
{
    const std::shared_ptr<Impl> impl = impl_;
    const std::shared_ptr<SetUp> setUp = impl->setUp;
    if (!setUp) return;
    {
        std::lock_guard<std::mutex> lock(setUp->m);
        if (!setUp->done) return;
    }
    TakeAnswer(impl, setUp);
}

void FolderChangedNotificationMBS::SubscribeLater(const fw::Ref<fw::FolderItem>& folder)
{
    Unsubscribe();
    if (!folder) return;
    Hub& hub = Hub::Instance();
    impl_->folder = folder;
    impl_->dev = impl_->ino = 0;
    impl_->subscribed = true;
    impl_->pending = 0;
    impl_->overflow = false;
    impl_->heard = {};
    const std::shared_ptr<SetUp> setUp = hub.Begin();
    impl_->setUp = setUp;
    std::weak_ptr<Impl> weak = impl_;
    fw::StartOnWorkerThread([setUp, weak, folder, fd = hub.Fd()] {
        Found found;
        try {
            found = SetUpWatch(fd, folder);
        } catch (...) {
            // Nothing was learnt: the folder counts as not there.
        }
        {
            std::lock_guard<std::mutex> lock(setUp->m);
            setUp->found = found;
            setUp->done = true;
        }
        setUp->cv.notify_all();
        fw::PostToMainThread([setUp, weak] { TakeAnswer(weak.lock(), setUp); });
    });
}

std::function<void()> FolderChangedNotificationMBS::SetUpWaiter() const
{
    const std::shared_ptr<SetUp> setUp = impl_->setUp;
    if (!setUp) return [] {};
    return [setUp] { setUp->Wait(); };
}

void FolderChangedNotificationMBS::Unsubscribe()
{
    if (!impl_->subscribed) return;
    // A watch still being set up is dropped when its answer comes.
    if (!impl_->setUp) Hub::Instance().Remove(impl_.get());
    impl_->setUp = nullptr;
    impl_->subscribed = false;
    impl_->live = false;
    impl_->polled = false;
    impl_->pending = 0;
    impl_->heard = {};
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

namespace {
// Folders announced since the batch was last taken; the window's thread's.
std::vector<std::string> gAnnounced;
}   // namespace

void FolderChangedNotificationMBS::NotifyFolder(const fw::Ref<fw::FolderItem>& folder)
{
    if (!folder) return;
    // A folder is known to its watchers by its identity, read on a worker: an announcement
    // never waits on the disk here. What one turn of the event loop announces goes as one
    // batch, so its watchers still hear it together.
    gAnnounced.push_back(folder->NativePath());
    if (gAnnounced.size() > 1) return;
    fw::PostToMainThread([] {
        fw::StartOnWorkerThread([paths = std::exchange(gAnnounced, {})] {
            std::vector<Key> keys;
            for (const std::string& path : paths)
                if (Key key; KeyOfPath(path, key)) keys.push_back(key);
            if (keys.empty()) return;
            fw::PostToMainThread([keys = std::move(keys)] {
                for (const Key& key : keys) Hub::Instance().Touch(key, false);
            });
        });
    });
}

uint64_t FolderChangedNotificationMBS::ChangeMark(const std::string& path) { return Hub::Instance().ChangeMark(path); }

ChangedEntries FolderChangedNotificationMBS::Forget()
{
    if (!impl_->subscribed) return {};
    return Hub::Instance().Forget(*impl_);
}

const ChangedEntries& FolderChangedNotificationMBS::Changed() const { return impl_->delivered; }

void ChangedEntries::Add(const ChangedEntries& more)
{
    if (more.all) {
        all = true;
        names.clear();
        return;
    }
    for (const auto& [name, mark] : more.names) Add(name, mark);
}

void ChangedEntries::Add(const std::string& name, uint64_t mark)
{
    if (all) return;
    if (const auto known = names.find(name); known != names.end()) {
        known->second = std::max(known->second, mark);
        return;
    }
    if (names.size() >= kMostNamesHeard) {
        all = true;
        names.clear();
        return;
    }
    names.emplace(name, mark);
}

bool ChangedEntries::Names(const std::string& name) const { return all || (!names.empty() && names.count(name) != 0); }

bool FolderChangedNotificationMBS::Quiet() { return impl_->subscribed && Hub::Instance().Quiet(*impl_); }

void FolderChangedNotificationMBS::SetCoalesceInterval(int32_t milliseconds)
{
    gCoalesceMs = std::max(0, milliseconds);
}

void FolderChangedNotificationMBS::SetPollInterval(int32_t milliseconds) { gPollMs = std::max(10, milliseconds); }

void FolderChangedNotificationMBS::Event_DirectoryChanged(int32_t, int32_t) {}

}   // namespace pluginkit
