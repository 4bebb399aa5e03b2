#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/EventWait.h"
#include "support/FileFixture.h"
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
    QProcess touch;
    touch.start("touch", {QString::fromStdString(t / "made-by-child")});
    ASSERT_TRUE(touch.waitForFinished(10000));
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
