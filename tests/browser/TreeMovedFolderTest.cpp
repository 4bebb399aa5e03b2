// An open folder of the tree moved into another folder, by a drag of its row onto that folder's
// row with the mouse as the window system delivers it, by a cut and a paste with the keys, or
// from a shell: where the folder it went into is open, its row shows there open, with the
// folders that were open below it open again and the folder chosen below it chosen again,
// whichever of the two folders' reads comes in first; where that folder is closed nothing shows
// below it, and opening it shows the folder as it was.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Access.h"
#include "BrowserWorld.h"
#include "SlowFolderWindow.h"
#include "SystemDragLoop.h"
#include "ViewRows.h"
#include "core/MGlobals.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Time.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ReadsDone.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

// Holds on the workers, until let go, every listing of the folder: a piece of work that first
// looks at the folder by its path and then at its entries, each by its name within the folder.
// The folder's disk is slow to answer a listing; looks at the folder alone go on.
class HeldListing {
public:
    explicit HeldListing(std::string folder) : gate_(std::make_shared<testsupport::ReadGate>())
    {
        fw::fsys::SetStatHook(
            [gate = gate_, folder = std::move(folder), window = std::this_thread::get_id()](const std::string& path) {
                if (std::this_thread::get_id() == window) return;
                // Per piece of work, not per thread: a worker runs one piece after another.
                static thread_local uint64_t work = 0;
                static thread_local bool listing = false;
                if (work != fw::WorkerWorkNumber()) {
                    work = fw::WorkerWorkNumber();
                    listing = path == folder;
                }
                if (listing && path.find('/') == std::string::npos) gate->Wait();
            });
    }
    ~HeldListing()
    {
        LetGo();
        fw::fsys::SetStatHook(nullptr);
    }
    HeldListing(const HeldListing&) = delete;
    HeldListing& operator=(const HeldListing&) = delete;

    bool Holding() const { return gate_->Holding(); }
    void LetGo() { gate_->LetGo(); }

private:
    std::shared_ptr<testsupport::ReadGate> gate_;
};

// The ways the user moves the folder.
enum class Way { Dragged, CutAndPasted, Shell };

// Each case has a folder P of its own, holding k (s with deep in it, and t) and n (m in it), and
// a window that shows P/k/s: in its tree P, k and s are open and s is chosen, and n is open too
// unless the case closes it.
class TreeMovedFolderTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        // The clock moves only between the user's clicks: two clicks are never a double click.
        fw::SetTicksForTesting([this] { return now_; });
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
    }
    void TearDown() override
    {
        Close();
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        fw::SetTicksForTesting(nullptr);
        BrowserWorld::TearDown();
    }

    // A new P and a window on it, as the fixture says; False when it is not so.
    bool Open(bool nOpen)
    {
        Close();
        p = temp / ("P" + std::to_string(places_++));
        for (const std::string& d : {p, p + "/k", p + "/k/s", p + "/k/s/deep", p + "/k/t", p + "/n", p + "/n/m"})
            testfs::MakeDir(d);
        w = WindowShowing(p, p + "/k/s");
        tree = w->List1();
        w->host()->activateWindow();
        if (!testsupport::WaitUntil([&] { return QGuiApplication::focusWindow() == Win(); })) return false;
        if (nOpen) tree->Expanded(TreeRowOf(*tree, p + "/n"), true);
        if (!testsupport::WaitUntil([&] { return Settled(); })) return false;
        return OpenRows() ==
               std::string("P") + std::to_string(places_ - 1) + "+ .k+ ..s+* ...deep ..t .n" + (nOpen ? "+ ..m" : "");
    }
    void Close()
    {
        if (w) w->Close();
        w = nullptr;
        tree = nullptr;
    }

    // The tree's rows as TreeRows writes them, an open one marked "+", a chosen one "*".
    std::string OpenRows() const
    {
        std::string out;
        for (int32_t i = 0; i <= tree->ListCount(); ++i) {
            const auto record = tree->Item(i)->GetNativeFileRecord();
            out += (out.empty() ? "" : " ") + std::string(tree->GetItemDepth(i) - 1, '.') +
                   (record ? record->Name : "?") + (tree->Expanded(i) ? "+" : "") + (tree->Selected(i) ? "*" : "");
        }
        return out;
    }
    // The rows below P.
    std::string RowsBelowP() const
    {
        const std::string rows = OpenRows();
        const size_t first = rows.find(' ');
        return first == std::string::npos ? "" : rows.substr(first + 1);
    }
    QWindow* Win() const { return w->host()->windowHandle(); }
    // On the name of the tree's row of that folder, in the window's coordinates.
    QPoint OnTreeRow(const std::string& path) const
    {
        const int32_t row = TreeRowOf(*tree, path);
        EXPECT_GE(row, 0) << path;
        const auto item = tree->Item(std::max(row, 0));
        const cRect text = item->GetTextRect();
        const QPoint inContent(tree->Left + item->x + text.Left + 3 - tree->ScrollPositionX,
                               tree->Top + item->y + item->Height / 2 - tree->ScrollPositionY);
        return w->content()->mapTo(w->host(), inContent);
    }
    void ClickTreeRow(const std::string& path)
    {
        now_ += 60;
        QTest::mouseClick(Win(), Qt::LeftButton, {}, OnTreeRow(path));
    }
    // The tree has the focus, with this folder chosen in it and shown by the window.
    bool TreeChose(const std::string& path) const
    {
        const int32_t row = TreeRowOf(*tree, path);
        return row >= 0 && tree->HasFocus && tree->SelCount() == 1 && tree->Selected(row) && Shown(*w) == path &&
               Settled();
    }
    void Press(Qt::Key key) { fw::test::KeyPress(*w, key, Qt::ControlModifier); }
    // No drop runs and every read of the tree asked for so far is in.
    bool Settled() const
    {
        return !tree->DropUnderWay() && !w->CanvFileList()->DropUnderWay() && !tree->ReadingUpTo(tree->ReadsAskedFor());
    }

    // What comes before the move: the cut, and the choice of the folder to paste into.
    void Prepare(Way way)
    {
        if (way != Way::CutAndPasted) return;
        ClickTreeRow(p + "/k");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeChose(p + "/k"); })) << OpenRows();
        Press(Qt::Key_X);
        ASSERT_EQ(TreeRowOf(*tree, p + "/k"), -1) << "a cut takes the row out";
        ClickTreeRow(p + "/n");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeChose(p + "/n"); })) << OpenRows();
    }
    // Moves P/k into P/n the way given, as the user does it.
    void Move(Way way)
    {
        switch (way) {
        case Way::Dragged: {
            const QPoint press = OnTreeRow(p + "/k"), onN = OnTreeRow(p + "/n");
            SystemDragLoop system(*w, [&] {
                QTest::mouseMove(Win(), onN);
                QTest::mouseRelease(Win(), Qt::LeftButton, {}, onN);
            });
            now_ += 60;
            QTest::mousePress(Win(), Qt::LeftButton, {}, press);
            QTest::mouseMove(Win(), press + QPoint(0, 12));
            ASSERT_TRUE(system.started);
            EXPECT_EQ(system.dropped, fw::kDragActionMove);
            break;
        }
        case Way::CutAndPasted:
            Press(Qt::Key_V);
            break;
        case Way::Shell:
            ASSERT_EQ(testfs::RunProgram({"mv", p + "/k", p + "/n/"}), 0);
            break;
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return testfs::Exists(p + "/n/k/s/deep"); }));
        EXPECT_FALSE(testfs::Exists(p + "/k"));
    }

    int32_t now_ = 1000;
    int places_ = 0;
    std::string p;
    fw::Ref<TrovexWND> w;
    fw::Ref<cFolderLister> tree;
};

// The rows below P once k went into the open n: s still chosen after a move from a shell; the drag
// and the cut chose k, and the paste n before it.
constexpr const char* kMovedDragged = ".n+ ..k+ ...s+ ....deep ...t ..m";
constexpr const char* kMovedPasted = ".n+* ..k+ ...s+ ....deep ...t ..m";
constexpr const char* kMovedShell = ".n+ ..k+ ...s+* ....deep ...t ..m";

const struct WayCase {
    const char* what;
    Way way;
    const char* rows;
} kWays[] = {
    {"its row dragged onto the folder's row", Way::Dragged, kMovedDragged},
    {"cut and pasted into the folder", Way::CutAndPasted, kMovedPasted},
    {"moved from a shell", Way::Shell, kMovedShell},
};

}   // namespace

// Into the open n, whichever of the two sides comes first: k shows below n open, s open below
// it with deep, t closed, and s chosen again where it was chosen. A drop inserts k's row in n at
// once, before P is read; a cut takes k's row out of P before n is read; a move from a shell is
// read in either order, the listing of the other folder waiting on its disk meanwhile.
TEST_F(TreeMovedFolderTest, AnOpenFolderMovedIntoAnOpenOneShowsThereAsItWas)
{
    enum class Pace { AsItComes, FromFirst, IntoFirst };
    const struct Case {
        const char* what;
        Way way;
        Pace pace;
        const char* rows;   // below P once moved: the drag and the cut choose k, the paste n first
    } cases[] = {
        {"its row dragged onto the folder's row", Way::Dragged, Pace::AsItComes, kMovedDragged},
        {"cut and pasted into the folder", Way::CutAndPasted, Pace::AsItComes, kMovedPasted},
        {"moved from a shell, the read of P first", Way::Shell, Pace::FromFirst, kMovedShell},
        {"moved from a shell, the read of n first", Way::Shell, Pace::IntoFirst, kMovedShell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(true)) << OpenRows();
        Prepare(c.way);
        {
            std::optional<HeldListing> held;
            if (c.pace != Pace::AsItComes) held.emplace(c.pace == Pace::FromFirst ? p + "/n" : p);
            // Not drawn while P's read waits: a drawing would find k gone from P and take its row
            // out before n's read brings it.
            if (c.pace == Pace::IntoFirst) tree->NoUpdate = true;
            Move(c.way);
            if (c.pace == Pace::FromFirst) {
                EXPECT_TRUE(testsupport::WaitUntil([&] { return held->Holding() && RowsBelowP() == ".n+ ..m"; }))
                    << OpenRows();
            } else if (c.pace == Pace::IntoFirst) {
                // k shows in n, closed, while its row in P is still there as it was.
                EXPECT_TRUE(testsupport::WaitUntil([&] {
                    return held->Holding() && RowsBelowP() == ".k+ ..s+* ...deep ..t .n+ ..k ..m";
                })) << OpenRows();
            }
        }
        tree->NoUpdate = false;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            tree->Update();
            return Settled() && RowsBelowP() == c.rows;
        })) << OpenRows();
        EXPECT_TRUE(tree->IsConsistent());
    }
}

// Into the closed n: nothing shows below it, and k is gone from P. Opened afterwards, n shows k as
// it was, open with s and deep below it.
TEST_F(TreeMovedFolderTest, AnOpenFolderMovedIntoAClosedOneShowsAsItWasOnceThatOpens)
{
    for (const WayCase& c : kWays) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(false)) << OpenRows();
        Prepare(c.way);
        Move(c.way);
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            tree->Update();
            return Settled() && TreeRowOf(*tree, p + "/k") < 0;
        })) << OpenRows();
        EXPECT_EQ(RowsBelowP(), c.way == Way::CutAndPasted ? ".n*" : ".n");

        tree->Expanded(TreeRowOf(*tree, p + "/n"), true);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Settled(); }));
        EXPECT_EQ(RowsBelowP(), c.rows);
        EXPECT_TRUE(tree->IsConsistent());
    }
}
