#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>
#include <string>

#include "fileview/DragCanvas.h"
#include "fileview/ListingTestSupport.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/runtime/EventLoop.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"

using fw::New;
using fw::Ref;
using testfs::TempDir;

namespace {

int64_t DuBytes(const std::string& path)
{
    std::string out;
    testfs::RunProgram({"du", "-s", "-B1", path}, &out);
    return std::stoll(out);
}

// Folders of different sizes in a details view; rows move (inserts, removals, reversal)
// while the size thread walks. Every size shown is its own folder's, as du counts it. (A move
// gives the moved rows' sizes up, so the sizes checked are those taken during the last move
// and after it.)
TEST(FolderSizeMoves, SizesLandOnTheRowsOfTheirOwnFolders)
{
    TempDir dir;
    std::map<std::string, int64_t> du;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "d" + std::to_string(10 + i);
        dir.Dir(name);
        for (int k = 0; k < 500 + 50 * i; ++k)
            dir.File(name + "/f" + std::to_string(k), std::string(100 + i * 700, 'x'));
    }
    dir.Dir("aa");
    dir.File("aa/big", testfs::RandomBytes(300000));
    dir.File("plain", "a file between the folders");

    auto view = New<DragCanvas>();
    listingtest::Prepare(*view, 2, 600, 300);
    for (int i = 0; i < 20; ++i) {
        view->AddFile(New<FastFolderItem>(dir.Item("d" + std::to_string(10 + i))), 0);
        if (i == 5) view->AddFile(New<FastFolderItem>(dir.Item("plain")), 0);
    }

    // Each move comes while a folder is being walked, and every one shifts the walked row;
    // the last leaves the rows as they end.
    const std::vector<std::function<void()>> moves = {
        [&] { view->InsertFile(dir.Item("aa"), 0, 0); },
        [&] { view->ReverseSortOrder(); },
        [&] { view->RemoveFile(0); },
    };
    constexpr size_t kMoves = 4;
    size_t made = 0;
    // Each walk is held where it has begun, so every move falls inside a walk however the
    // machine schedules the walker and this loop.
    struct Released {
        ~Released() { fw::ReleaseWorker(); }
    } released;
    view->StartFolderSizes();
    auto thread = view->FolderCalc;
    while (made < kMoves) {
        fw::HoldWorkerAt(1);
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return fw::WorkerHeld() || thread->State() == fw::Thread::NotRunning; }, 60000));
        if (!fw::WorkerHeld()) break;
        moves[made++ % moves.size()]();
        fw::ReleaseWorker();
    }
    ASSERT_EQ(made, kMoves) << "the walks ended before every move was made";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return thread->State() == fw::Thread::NotRunning; }, 60000));

    int sized = 0;
    for (int32_t i = 0; i <= view->ListCount(); ++i) {
        auto rec = view->Item(i)->GetNativeFileRecord();
        const double size = view->Item(i)->FileSize;
        if (!rec->Directory || size == -1) continue;
        ++sized;
        const std::string path = dir / rec->Name;
        if (!du.count(path)) du[path] = DuBytes(path);
        EXPECT_EQ(size, static_cast<double>(du[path])) << rec->Name << " at " << i;
    }
    EXPECT_GT(sized, 0);
    view->KillFolderSizeCounter();
}

}   // namespace
