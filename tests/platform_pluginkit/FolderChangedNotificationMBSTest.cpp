#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatWatch.h"
#include "platform/fw/fsys/KnownMoves.h"
#include "platform/pluginkit/FolderChangedNotificationMBS.h"

using pluginkit::FolderChangedNotificationMBS;
using testfs::TempDir;
using testfs::WriteFile;

namespace {

struct Counter {
    int calls = 0;
    int lastChanges = 0;
    int overflows = 0;
    void Bind(FolderChangedNotificationMBS& w)
    {
        w.DirectoryChanged = [this](int32_t changes, int32_t overflow) {
            ++calls;
            lastChanges = changes;
            overflows += overflow;
        };
    }
};

}   // namespace

TEST(FolderChangedNotificationMBS, AnotherThreadsWriteArrivesOnceAfterGathering)
{
    TempDir t;
    FolderChangedNotificationMBS watcher;
    Counter c;
    c.Bind(watcher);
    ASSERT_TRUE(watcher.Subscribe(t.Item()));
    EXPECT_TRUE(watcher.IsLive());
    EXPECT_EQ(watcher.Directory()->NativePath(), t.path());

    std::thread writer([&] {
        WriteFile(t / "a", "one");
        WriteFile(t / "b", "two");
        std::rename((t / "b").c_str(), (t / "c").c_str());
    });
    writer.join();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0; }));
    testsupport::RunEventsFor(400);   // nothing more may come for the same burst
    EXPECT_EQ(c.calls, 1);
    EXPECT_GT(c.lastChanges, 1);   // several events gathered into the one call
}

TEST(FolderChangedNotificationMBS, ChildProcessChangeArrives)
{
    TempDir t;
    FolderChangedNotificationMBS watcher;
    Counter c;
    c.Bind(watcher);
    ASSERT_TRUE(watcher.Subscribe(t.Item()));
    // Started with posix_spawn, not QProcess, whose child the thread sanitizer does not follow.
    ASSERT_EQ(testfs::RunProgram({"touch", t / "made-by-child"}), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0; }));
    testsupport::RunEventsFor(300);
    EXPECT_EQ(c.calls, 1);
}

TEST(FolderChangedNotificationMBS, NotifyReachesEverySubscriberOfThatFolderOnly)
{
    TempDir t;
    testfs::MakeDir(t / "x");
    testfs::MakeDir(t / "y");
    FolderChangedNotificationMBS a, b, other;
    Counter ca, cb, co;
    ca.Bind(a);
    cb.Bind(b);
    co.Bind(other);
    ASSERT_TRUE(a.Subscribe(t.Item("x")));
    ASSERT_TRUE(b.Subscribe(fw::FolderItem::FromPath(t / "x/.")));   // same folder, other spelling
    ASSERT_TRUE(other.Subscribe(t.Item("y")));

    FolderChangedNotificationMBS announcer;
    announcer.Notify(t.Item("x"));
    announcer.Notify(t.Item("x"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ca.calls > 0 && cb.calls > 0; }));
    testsupport::RunEventsFor(300);
    EXPECT_EQ(ca.calls, 1);
    EXPECT_EQ(cb.calls, 1);
    EXPECT_EQ(co.calls, 0);
    announcer.Notify(nullptr);   // nothing happens
}

// An announcement reads its folder's identity on a worker: while the folder's disk does not
// answer the window goes on, and the folder's watchers hear the change once the read is in.
TEST(FolderChangedNotificationMBS, AnAnnouncementReadsItsFolderOnAWorker)
{
    TempDir t;
    FolderChangedNotificationMBS watcher;
    Counter c;
    c.Bind(watcher);
    ASSERT_TRUE(watcher.Subscribe(t.Item()));
    const auto folder = t.Item();
    testsupport::StatWatch held(t.path());
    FolderChangedNotificationMBS::NotifyFolder(folder);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return held.Holding(); }));
    EXPECT_EQ(c.calls, 0);
    held.LetGo();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return c.calls == 1; }));
}

TEST(FolderChangedNotificationMBS, UnsubscribedOrDestroyedWatcherHearsNothing)
{
    TempDir t;
    Counter c;
    {
        auto w = std::make_unique<FolderChangedNotificationMBS>();
        c.Bind(*w);
        ASSERT_TRUE(w->Subscribe(t.Item()));
        FolderChangedNotificationMBS::NotifyFolder(t.Item());
    }   // dropped before the gathering delay ends
    FolderChangedNotificationMBS w2;
    Counter c2;
    c2.Bind(w2);
    ASSERT_TRUE(w2.Subscribe(t.Item()));
    w2.Unsubscribe();
    EXPECT_FALSE(w2.Directory());
    WriteFile(t / "f", "x");
    FolderChangedNotificationMBS::NotifyFolder(t.Item());
    testsupport::RunEventsFor(400);
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(c2.calls, 0);
}

TEST(FolderChangedNotificationMBS, HandlerMayDropItsOwnWatcher)
{
    TempDir t;
    auto w = std::make_unique<FolderChangedNotificationMBS>();
    int calls = 0;
    w->DirectoryChanged = [&](int32_t, int32_t) {
        ++calls;
        w.reset();   // a view replacing its watcher from inside the event
    };
    ASSERT_TRUE(w->Subscribe(t.Item()));
    FolderChangedNotificationMBS::NotifyFolder(t.Item());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return calls > 0; }));
    EXPECT_FALSE(w);
}

TEST(FolderChangedNotificationMBS, MissingFolderCannotBeSubscribed)
{
    TempDir t;
    FolderChangedNotificationMBS w;
    EXPECT_FALSE(w.Subscribe(t.Item("missing")));
    EXPECT_FALSE(w.Subscribe(nullptr));
    EXPECT_FALSE(w.IsLive());
}

// A burst larger than the kernel's event queue: the subscriber is told a handful of
// times (not once per file), is told that events were lost, and the folder then holds
// every file.
TEST(FolderChangedNotificationMBS, BurstIsDebounced)
{
    TempDir t;
    FolderChangedNotificationMBS watcher;
    Counter c;
    c.Bind(watcher);
    ASSERT_TRUE(watcher.Subscribe(t.Item()));

    int queued = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
    const int files = std::min(queued + 3000, 40000);
    // The GUI thread is busy writing, so nothing is read until the burst is over.
    for (int i = 0; i < files; ++i) WriteFile(t / ("f" + std::to_string(i)), "");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0; }));
    testsupport::RunEventsFor(500);
    EXPECT_GE(c.calls, 1);
    EXPECT_LE(c.calls, 5);
    EXPECT_GE(c.overflows, 1);
}

// A change is delivered however busy the window's thread is: a drawing that asks for the folder's
// change mark at every turn of the loop, each turn slower than the loop's own timer, still lets the
// gathered change through. Beside it, the same change with the loop idle.
TEST(FolderChangedNotificationMBS, AChangeArrivesWhileDrawingsAskForMarksAtEveryTurn)
{
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "a drawing at every turn" : "an idle loop");
        TempDir t;
        FolderChangedNotificationMBS watcher;
        Counter c;
        c.Bind(watcher);
        ASSERT_TRUE(watcher.Subscribe(t.Item()));
        QTimer drawing;
        drawing.setTimerType(Qt::PreciseTimer);
        drawing.setInterval(1);
        QObject::connect(&drawing, &QTimer::timeout, [&] {
            // Longer than the interval, so the drawing's timer is due again at every turn; the
            // mark is asked for as the drawing ends.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3);
            while (std::chrono::steady_clock::now() < until) {}
            FolderChangedNotificationMBS::ChangeMark(t.path());
        });
        if (busy) drawing.start();
        WriteFile(t / "new.txt", "x");
        EXPECT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0; }));
    }
}

// The per-user watch limit, lowered inside a user namespace: watchers beyond it still get
// this program's own announcements, and nothing crashes.
TEST(FolderChangedNotificationMBS, WatchLimitLeavesInProcessNotifications)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-U", "-r"}, {}, false);
    {
        std::ofstream limit("/proc/sys/user/max_inotify_watches");
        limit << 3;
        limit.close();
        if (!limit) return testfs::SkipInChild("cannot lower the watch limit here");
        TempDir t;
        std::vector<std::unique_ptr<FolderChangedNotificationMBS>> watchers;
        std::vector<Counter> counters(5);
        int live = 0;
        for (int i = 0; i < 5; ++i) {
            testfs::MakeDir(t / ("d" + std::to_string(i)));
            watchers.push_back(std::make_unique<FolderChangedNotificationMBS>());
            counters[i].Bind(*watchers.back());
            ASSERT_TRUE(watchers.back()->Subscribe(t.Item("d" + std::to_string(i))));
            live += watchers.back()->IsLive() ? 1 : 0;
        }
        EXPECT_EQ(live, 3);
        for (int i = 0; i < 5; ++i) FolderChangedNotificationMBS::NotifyFolder(t.Item("d" + std::to_string(i)));
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            for (auto& c : counters)
                if (c.calls == 0) return false;
            return true;
        }));
        // A live one still sees an outside change.
        WriteFile(t / "d0/outside", "x");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return counters[0].calls == 2; }));
    }
}

TEST(FolderChangedNotificationMBS, DeletedFolderIsReportedAndItsWatchDropped)
{
    TempDir t;
    testfs::MakeDir(t / "shown");
    FolderChangedNotificationMBS watcher;
    Counter c;
    c.Bind(watcher);
    ASSERT_TRUE(watcher.Subscribe(t.Item("shown")));
    ASSERT_TRUE(watcher.IsLive());
    ASSERT_EQ(::rmdir((t / "shown").c_str()), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0 && !watcher.IsLive(); }));

    // A new folder in its place is watched afresh by a new subscription.
    testfs::MakeDir(t / "shown");
    FolderChangedNotificationMBS again;
    Counter c2;
    c2.Bind(again);
    ASSERT_TRUE(again.Subscribe(t.Item("shown")));
    EXPECT_TRUE(again.IsLive());
    WriteFile(t / "shown/x", "");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return c2.calls > 0; }));
}

// A move seen between two watched folders is noted from where the folder it left is now to where
// the folder it went to is now, so records of what moved find it there. A folder renamed since a
// watch of it was set up keeps that watch, which names it as it was: the move is noted by the
// name a later watch knows it by, or where the renames noted since took it.
TEST(FolderChangedNotificationMBS, AMoveSeenBetweenWatchedFoldersIsNotedWhereTheFoldersAreNow)
{
    enum class Watched {
        Now,           // watched under its name alone
        AlsoBefore,    // renamed since a first watch; watched under its new name too
        BeforeNoted,   // watched under its former name alone; the rename is a move noted
    };
    const struct Case {
        const char* what;
        Watched from, to;
    } cases[] = {
        {"neither folder renamed", Watched::Now, Watched::Now},
        {"the folder it left renamed since its first watch", Watched::AlsoBefore, Watched::Now},
        {"the folder it went to renamed since its first watch", Watched::Now, Watched::AlsoBefore},
        {"both renamed", Watched::AlsoBefore, Watched::AlsoBefore},
        {"the folder it left watched by its former name", Watched::BeforeNoted, Watched::Now},
        {"the folder it went to watched by its former name", Watched::Now, Watched::BeforeNoted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        testfs::MakeDir(t / "x");
        testfs::MakeDir(t / "x/k");
        testfs::MakeDir(t / "y");
        std::string folders[2] = {t / "x", t / "y"};
        FolderChangedNotificationMBS before[2], now[2];
        Counter arrived;
        for (int i = 0; i < 2; ++i) {
            const Watched watched = i == 0 ? c.from : c.to;
            std::string& folder = folders[i];
            if (watched != Watched::Now) {
                ASSERT_TRUE(before[i].Subscribe(fw::FolderItem::FromPath(folder)));
                ASSERT_EQ(std::rename(folder.c_str(), (folder + "2").c_str()), 0);
                if (watched == Watched::BeforeNoted) fw::fsys::NoteMove(folder, folder + "2");
                folder += "2";
            }
            if (watched != Watched::BeforeNoted) {
                ASSERT_TRUE(now[i].Subscribe(fw::FolderItem::FromPath(folder)));
            }
        }
        arrived.Bind(c.to == Watched::BeforeNoted ? before[1] : now[1]);

        ASSERT_EQ(std::rename((folders[0] + "/k").c_str(), (folders[1] + "/k").c_str()), 0);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return arrived.calls > 0; }));
        const auto places = fw::fsys::PlacesAfterMoves(folders[0] + "/k");
        EXPECT_NE(std::find(places.begin(), places.end(), folders[1] + "/k"), places.end())
            << "noted: " << testing::PrintToString(places);
    }
}

// A watch set up while the folder's disk does not answer: the calling thread reads nothing of
// the folder and its timers run; once the read is done the watch is in, and a change is told.
// The subscription asked for synchronously waits the same way and answers as before.
TEST(FolderChangedNotificationMBS, AWatchIsSetUpOnAWorker)
{
    TempDir t;
    testfs::MakeDir(t / "shown");
    for (const bool later : {true, false}) {
        SCOPED_TRACE(later ? "later" : "waited for");
        FolderChangedNotificationMBS watcher;
        Counter c;
        c.Bind(watcher);
        int subscribed = 0;
        watcher.Subscribed = [&](bool there) { subscribed += there ? 1 : 100; };
        {
            testsupport::StatWatch watch(t / "shown");
            EXPECT_TRUE(watch.ActWhileHeld([&] {
                if (!later) {
                    EXPECT_TRUE(watcher.Subscribe(t.Item("shown")));
                    return;
                }
                watcher.SubscribeLater(t.Item("shown"));
                EXPECT_FALSE(watcher.IsLive());
                ASSERT_TRUE(testsupport::WaitUntil([&] { return subscribed > 0; }));
            })) << "not set up on a worker";
        }
        EXPECT_EQ(subscribed, 1);
        EXPECT_TRUE(watcher.IsLive());
        WriteFile(t / (later ? "shown/a" : "shown/b"), "x");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0; }));
    }
}

// A change made once the watch is in the kernel is told, also when the kernel's report of it is
// read before the watch's answer is taken in; a folder that is not there is answered so, and its
// subscription ends.
TEST(FolderChangedNotificationMBS, NothingIsLostWhileTheWatchIsSetUp)
{
    TempDir t;
    testfs::MakeDir(t / "shown");
    testfs::MakeDir(t / "other");
    FolderChangedNotificationMBS watcher, other;
    ASSERT_TRUE(other.Subscribe(t.Item("other")));
    Counter c;
    c.Bind(watcher);
    std::vector<bool> subscribed;
    watcher.Subscribed = [&](bool there) { subscribed.push_back(there); };

    // The worker's second look at the folder comes after its watch went into the kernel: a file
    // is made there then, and the worker waits until the window's thread has read the kernel's
    // reports (as it does for any watch) before it hands the watch over.
    struct Step {
        std::mutex m;
        std::condition_variable cv;
        int reads = 0;
        bool made = false, read = false;
    };
    auto step = std::make_shared<Step>();
    const std::string shown = t / "shown", made = t / "shown/a";
    const auto window = std::this_thread::get_id();
    fw::fsys::SetStatHook([step, shown, made, window](const std::string& path) {
        if (std::this_thread::get_id() == window || path != shown) return;
        std::unique_lock<std::mutex> lock(step->m);
        if (++step->reads != 2) return;
        WriteFile(made, "x");
        step->made = true;
        step->cv.wait(lock, [&] { return step->read; });
    });
    watcher.SubscribeLater(t.Item("shown"));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(step->m);
        return step->made;
    }));
    other.Forget();   // reads what the kernel reported so far
    {
        std::lock_guard<std::mutex> lock(step->m);
        step->read = true;
    }
    step->cv.notify_all();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0; }));
    fw::fsys::SetStatHook(nullptr);
    EXPECT_EQ(subscribed, std::vector<bool>{true});
    EXPECT_TRUE(watcher.IsLive());

    // A worker reading the folder waits for the watch: a change after its read is told.
    c.calls = 0;
    watcher.SubscribeLater(t.Item("shown"));
    watcher.SetUpWaiter()();
    WriteFile(t / "shown/b", "x");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return c.calls > 0; }));

    // Once that wait is over the watch is taken in at once, before its posted job comes, and
    // that job raises nothing more.
    subscribed.clear();
    watcher.SubscribeLater(t.Item("shown"));
    watcher.SetUpWaiter()();
    watcher.TakeSetUp();
    EXPECT_TRUE(watcher.IsLive());
    EXPECT_EQ(subscribed, std::vector<bool>{true});

    subscribed.clear();
    watcher.SubscribeLater(t.Item("missing"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !subscribed.empty(); }));
    EXPECT_EQ(subscribed, std::vector<bool>{false});
    EXPECT_FALSE(watcher.Directory());
    EXPECT_FALSE(watcher.IsLive() || watcher.IsPolled());
}

// A watcher let go of by a handler run while its Subscribe waits for the worker's look is left
// alone once the look is in: Subscribe answers False and nothing reaches the watcher.
TEST(FolderChangedNotificationMBS, AWatcherLetGoWhileItsSubscribeWaitsIsLeftAlone)
{
    TempDir t;
    testfs::MakeDir(t / "shown");
    auto watcher = std::make_unique<FolderChangedNotificationMBS>();
    int subscribed = 0;
    watcher->Subscribed = [&](bool) { ++subscribed; };
    FolderChangedNotificationMBS* const subscribing = watcher.get();
    testsupport::StatWatch watch(t / "shown");
    bool gone = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (gone || !watch.Holding()) return;
        gone = true;
        poll.stop();
        watcher.reset();
        watch.LetGo();
    });
    poll.start(1);
    EXPECT_FALSE(subscribing->Subscribe(t.Item("shown")));
    EXPECT_TRUE(gone) << "the look was not held";
    EXPECT_EQ(subscribed, 0);
}
