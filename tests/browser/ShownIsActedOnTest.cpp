// What the pane shows is what commands act on: a folder being read shows no rows of the folder
// left behind, and a batch change shows its new information at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BrowserWorld.h"
#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "bars/PathField.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "fs/FastFolderItem.h"
#include "info/batch/BatchInfoWND.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/FileFixture.h"

namespace {

class ShownIsActedOnTest : public BrowserWorld {
protected:
    void TearDown() override
    {
        fw::ReleaseWorker();
        BrowserWorld::TearDown();
    }

    static QImage PaneImage(cFileLister& pane) { return pane.widget()->grab().toImage(); }

    // Whether two pictures of the pane agree outside the square (l, t, side).
    static bool SameOutside(const QImage& a, const QImage& b, int l, int t, int side)
    {
        if (a.size() != b.size()) return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (x >= l && x < l + side && y >= t && y < t + side) continue;
                if (a.pixel(x, y) != b.pixel(x, y)) return false;
            }
        return true;
    }
};

}   // namespace

// However the user navigates, while the new folder is read the pane shows none of the old
// folder's rows, on screen or to a command, and shows that it is at work.
TEST_F(ShownIsActedOnTest, WhileANewFolderIsReadNoRowOfTheOldOneIsShownOrTaken)
{
    const std::string empty = temp / "Empty", old = temp / "Old", next = temp / "Next";
    testfs::MakeDir(empty);
    testfs::MakeDir(old);
    testfs::MakeDir(next);
    std::vector<std::string> oldFiles;
    for (int i = 0; i < 8; ++i) {
        oldFiles.push_back(old + "/old" + std::to_string(i));
        testfs::WriteFile(oldFiles.back(), "x");
    }
    for (const char* n : {"n1", "n2"}) testfs::WriteFile(next + "/" + n, "y");

    using Step = std::function<void(TrovexWND&)>;
    const std::map<std::string, Step> navigations = {
        {"path field", [&](TrovexWND& w) { w.PathField()->mGoToFolder(Item(next)); }},
        {"tree click", [&](TrovexWND& w) { w.List1_FileClicked(Item(next)); }},
        {"double-click", [&](TrovexWND& w) { w.CanvFileList()->mFileDoubleClicked(Item(next)); }},
    };
    for (const auto& [name, navigate] : navigations) {
        SCOPED_TRACE(name);
        testsupport::RecordingOpeners<BrowserHostImpl> host;
        auto w = NewWindow();
        w->Show();
        auto pane = w->CanvFileList();
        pane->HasFocus = true;
        w->List1()->HasFocus = false;
        pane->ListFolderContents(Item(empty));
        const QImage emptyPane = PaneImage(*pane);
        w->PathField()->mGoToFolder(Item(old));
        ASSERT_EQ(pane->ListCount(), 7);
        ASSERT_NE(PaneImage(*pane), emptyPane);
        pane->SelectAll();

        struct Seen {
            bool held = false;
            int32_t rows = 0;
            bool wheel = false;
            bool oldRowsOnScreen = true;
            size_t selectedTaken = 0, paneItems = 0;
            bool oldFolderListed = true;
        } seen;
        fw::HoldWorkerAt(1);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (seen.held || !fw::WorkerHeld()) return;
            seen.held = true;
            poll.stop();
            seen.rows = pane->ListCount() + 1;
            seen.wheel = pane->ShowsBusyWheel();
            int32_t l = 0, t = 0, side = 0;
            pane->BusyWheelArea(l, t, side);
            seen.oldRowsOnScreen = !SameOutside(PaneImage(*pane), emptyPane, l, t, side);
            // What commands take now: the selection, the items, the listed folder, a trashing.
            pane->SelectAll();
            seen.selectedTaken = static_cast<size_t>(host.SelectedItems(*w).Count());
            seen.paneItems = host.PaneItems(*w).size();
            const auto listed = FileCommands::ResolveAlias(host.ListedFolder(*w));
            seen.oldFolderListed = listed && listed->NativePath() == old;
            w->_FileMoveToTrash_Action();
            fw::ReleaseWorker();
        });
        poll.start(1);
        navigate(*w);
        fw::ReleaseWorker();
        ASSERT_TRUE(seen.held) << "the read was never held";

        EXPECT_EQ(seen.rows, 0);
        EXPECT_TRUE(seen.wheel);
        EXPECT_FALSE(seen.oldRowsOnScreen);
        EXPECT_EQ(seen.selectedTaken, 0u);
        EXPECT_EQ(seen.paneItems, 0u);
        EXPECT_FALSE(seen.oldFolderListed);
        for (const auto& f : oldFiles) EXPECT_TRUE(testfs::Exists(f)) << f;
        // The read then ends as usual: the new folder's rows, no wheel.
        EXPECT_EQ(PaneRows(*pane), (std::vector<std::string>{"n1", "n2"}));
        EXPECT_FALSE(pane->ShowsBusyWheel());
        w->Close();
    }
}

// A batch change of the modification date: once the run is over the pane's rows carry the
// dates the files have now, without a new listing.
TEST_F(ShownIsActedOnTest, ABatchChangeShowsTheNewDatesInThePaneAtOnce)
{
    const std::string d = temp / "Dated";
    testfs::MakeDir(d);
    const std::vector<std::string> names = {"f1", "f2", "f3"};
    for (const auto& n : names) {
        testfs::WriteFile(d + "/" + n, n);
        const struct timeval old[2] = {{978307200, 0}, {978307200, 0}};   // 2001-01-01
        ASSERT_EQ(::utimes((d + "/" + n).c_str(), old), 0);
    }
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    auto w = NewWindow();
    w->Show();
    auto pane = w->CanvFileList();
    w->PathField()->mGoToFolder(Item(d));
    ASSERT_EQ(PaneRows(*pane), names);
    auto modified = [&](int32_t row) { return pane->Item(row)->GetNativeFileRecord()->ModificationSeconds; };
    const double before = modified(0);
    const uint64_t listings = pane->ListingNumber();

    fw::Ref<BatchInfoWND> batch = BatchInfoWND::Instance();
    batch->mpop()->ListIndex = 2;   // today's date
    batch->p1()->Push();
    ASSERT_FALSE(batch->IsOpen());

    EXPECT_EQ(pane->ListingNumber(), listings);
    ASSERT_EQ(PaneRows(*pane), names);
    for (int32_t row = 0; row <= pane->ListCount(); ++row) {
        SCOPED_TRACE(names[static_cast<size_t>(row)]);
        const double onDisk = FastFolderItem(Item(d + "/" + names[static_cast<size_t>(row)])).ModificationSeconds;
        EXPECT_NE(onDisk, before);
        EXPECT_EQ(modified(row), onDisk);
    }
    EXPECT_TRUE(pane->IsConsistent());
    w->Close();
}
