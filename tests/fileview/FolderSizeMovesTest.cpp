#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fileview/DragCanvas.h"
#include "fs/FastFolderItem.h"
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
// while the size thread walks. Every size shown is its own folder's, as du counts it.
TEST(FolderSizeMoves, SizesLandOnTheRowsOfTheirOwnFolders)
{
    TempDir dir;
    std::map<std::string, int64_t> du;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "d" + std::to_string(10 + i);
        dir.Dir(name);
        for (int k = 0; k < 150 + 40 * i; ++k) dir.File(name + "/f" + std::to_string(k), std::string(100 + i * 700, 'x'));
    }
    dir.Dir("aa");
    dir.File("aa/big", testfs::RandomBytes(300000));
    dir.File("plain", "a file between the folders");

    auto view = New<DragCanvas>();
    view->Width = 600;
    view->Height = 300;
    view->IconSize = 16;
    view->SetListColumns();
    view->SetView(2);
    for (int i = 0; i < 12; ++i) {
        view->AddFile(New<FastFolderItem>(dir.Item("d" + std::to_string(10 + i))), 0);
        if (i == 5) view->AddFile(New<FastFolderItem>(dir.Item("plain")), 0);
    }

    struct Move {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Move> moves = {
        {"insert at the top", [&] { view->InsertFile(dir.Item("aa"), 0, 0); }},
        {"reverse", [&] { view->ReverseSortOrder(); }},
        {"remove the top", [&] { view->RemoveFile(0); }},
        {"insert in the middle", [&] { view->InsertFile(dir.Item("aa"), 6, 0); }},
        {"remove the middle", [&] { view->RemoveFile(6); }},
    };
    size_t step = 0;
    view->StartFolderSizes();
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            if (!view->FolderCalc || view->FolderCalc->State() == fw::Thread::NotRunning) return true;
            moves[step++ % moves.size()].apply();
            return false;
        },
        60000));
    ASSERT_GT(step, moves.size());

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

}  // namespace
