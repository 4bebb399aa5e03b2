// The folder pane stays responsive while a large folder is read: input given during the
// read is handled before the listing ends, a listing that input starts wins, and closing the
// window during the read is safe. The read is held half-way through the worker seam, so the
// input is sure to come while the read is running.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fileview/ListingTestSupport.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

using fw::New;
using fw::Ref;
using listingtest::ListsFolder;
using listingtest::PaneWindow;
using listingtest::Rows;
using testfs::TempDir;
using Names = std::vector<std::string>;

namespace {

constexpr int kBig = 100000;

class ListingInputTest : public listingtest::ListingGlobals {
protected:
    // One folder of kBig empty files for the whole suite: making it takes a while.
    static void SetUpTestSuite()
    {
        big_ = new TempDir;
        for (int i = 0; i < kBig; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s/e%06d", big_->path().c_str(), i);
            const int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ::close(fd);
        }
    }
    static void TearDownTestSuite()
    {
        delete big_;
        big_ = nullptr;
    }

    void SetUp() override
    {
        small.File("one");
        small.File("two");
        window = New<PaneWindow>();
        window->Show();
    }
    void TearDown() override
    {
        fw::ReleaseWorker();
        if (window) window->Close();
        listingtest::ListingGlobals::TearDown();
    }

    // Runs `whileHeld` once the read of the big folder is held half-way, then lets the read
    // go on when `releaseWhen` holds (checked as events run).
    void ListBigFolder(cFileLister& pane, const std::function<void()>& whileHeld,
                       const std::function<bool()>& releaseWhen)
    {
        fw::HoldWorkerAt(kBig / 2);
        bool posted = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!posted && fw::WorkerHeld()) {
                posted = true;
                whileHeld();
            }
            if (posted && releaseWhen()) {
                poll.stop();
                fw::ReleaseWorker();
            }
        });
        poll.start(1);
        pane.ListFolderContents(big_->Item());
        fw::ReleaseWorker();
        EXPECT_TRUE(posted) << "the read was never held";
    }

    static TempDir* big_;
    TempDir small;
    Ref<PaneWindow> window;
};

TempDir* ListingInputTest::big_ = nullptr;

TEST_F(ListingInputTest, ABigListingHandlesAPostedClickAndKeyBeforeItEnds)
{
    auto& pane = *window->Pane;
    struct Seen {
        bool click = false, key = false;
        bool clickDuringRead = false, keyDuringRead = false;
    } seen;
    pane.fw::RectControl::MouseDown = [&](int32_t, int32_t) {
        seen.click = true;
        seen.clickDuringRead = fw::WorkerHeld();
        return true;
    };
    const auto onKey = [&](const std::string&) {
        seen.key = true;
        seen.keyDuringRead = fw::WorkerHeld();
        return true;
    };
    pane.fw::RectControl::KeyDown = onKey;
    window->KeyDownHook = onKey;

    ListBigFolder(
        pane,
        [&] {
            fw::test::PostClick(*window, 20, 20);
            fw::test::PostKey(*window, "a");
        },
        [&] { return seen.click && seen.key; });

    EXPECT_TRUE(seen.click);
    EXPECT_TRUE(seen.key);
    EXPECT_TRUE(seen.clickDuringRead);
    EXPECT_TRUE(seen.keyDuringRead);
    EXPECT_EQ(pane.ListCount(), kBig - 1);
    EXPECT_EQ(pane.TotalFiles(), kBig - 1);
    EXPECT_FALSE(pane.NoUpdate);
    EXPECT_TRUE(pane.IsConsistent());
}

TEST_F(ListingInputTest, AListingStartedByTheClickWins)
{
    auto& pane = *window->Pane;
    bool clicked = false;
    pane.fw::RectControl::MouseDown = [&](int32_t, int32_t) {
        clicked = true;
        pane.ListFolderContents(small.Item());
        return true;
    };
    ListBigFolder(
        pane, [&] { fw::test::PostClick(*window, 20, 20); }, [&] { return clicked; });

    ASSERT_TRUE(clicked);
    EXPECT_EQ(Rows(pane), (Names{"one", "two"}));
    EXPECT_EQ(pane.TotalFiles(), 1);
    EXPECT_TRUE(ListsFolder(pane, small.Item()));
    EXPECT_FALSE(pane.NoUpdate);
    EXPECT_TRUE(pane.IsConsistent());

    // The pane watches the folder it shows, not the big one.
    small.File("three");
    pane.NotifyOfChange();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return pane.ListCount() == 2; }));
    EXPECT_EQ(Rows(pane), (Names{"one", "three", "two"}));
}

// The sort order changes while the read runs (a header click): the listing comes out in
// the new order.
TEST_F(ListingInputTest, AnOrderChangedDuringTheReadIsTheOneShown)
{
    auto& pane = *window->Pane;
    pane.HeadingIndex = 0;
    bool clicked = false;
    pane.fw::RectControl::MouseDown = [&](int32_t, int32_t) {
        clicked = true;
        pane.DescendingSort = true;
        return true;
    };
    ListBigFolder(
        pane, [&] { fw::test::PostClick(*window, 20, 20); }, [&] { return clicked; });
    ASSERT_EQ(pane.ListCount(), kBig - 1);
    EXPECT_EQ(pane.List(0), "e099999");
    EXPECT_EQ(pane.List(kBig - 1), "e000000");
}

// The window closes during the read and goes away before the read ends; the listing then
// adds nothing and the pane goes with its last holder.
TEST_F(ListingInputTest, ClosingTheWindowMidReadIsSafe)
{
    cFileLister* pane = window->Pane.get();
    std::weak_ptr<fw::RectControl> weakPane = window->Pane.shared();
    std::weak_ptr<fw::Window> weakWindow = window.shared();
    pane->fw::RectControl::MouseDown = [&](int32_t, int32_t) {
        if (auto w = weakWindow.lock()) w->Close();
        return true;
    };
    window = nullptr;
    ListBigFolder(
        *pane,
        [&] {
            if (auto w = weakWindow.lock()) fw::test::PostClick(*w, 20, 20);
        },
        [&] { return weakWindow.expired(); });

    EXPECT_TRUE(weakWindow.expired());
    EXPECT_TRUE(weakPane.expired());
}

}   // namespace
