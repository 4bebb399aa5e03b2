// The filter column's list once a search or an emptying has taken it over: the folder it
// listed before, a listing of it still being read and the new-filter row leave it alone.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fs/FileCommands.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/runtime/Thread.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ToolWorld.h"
#include "tools/filters/FilterFolderDRW.h"
#include "tools/search/SearchThread.h"

using testsupport::WaitUntil;

namespace {

using Names = std::vector<std::string>;

class FilterDrawer : public tooltest::ToolWorld {
protected:
    void SetUp() override
    {
        ToolWorld::SetUp();
        shown = *home / "shown";
        testfs::MakeDir(shown);
        for (const char* n : {"a", "b"}) testfs::WriteFile(shown + "/" + n, n);
        found = *home / "found";
        testfs::MakeDir(found);
        for (const char* n : {"hit1", "hit2"}) testfs::WriteFile(found + "/" + n, n);
        browser = host.AddWindow();
        browser->Show();
        column = FilterFolderDRW::OpenFor(*browser);
        // A second column on the same folder tells when a change of it has been handed out.
        auto other = host.AddWindow();
        other->Show();
        witness = FilterFolderDRW::OpenFor(*other);
    }
    void TearDown() override
    {
        fw::ReleaseWorker();
        column = nullptr;
        witness = nullptr;
        ToolWorld::TearDown();
    }

    static Names Rows(const FilterColumn& c)
    {
        Names names;
        const auto list = c.FilterFileLst();
        for (int32_t i = 0; i <= list->ListCount(); ++i) names.push_back(list->GetFileRef(i)->Name());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void ListIn(FilterColumn& c, const std::string& path, size_t rows)
    {
        c.FilterFiles(fw::FolderItem::FromPath(path));
        ASSERT_TRUE(WaitUntil([&] { return Rows(c).size() == rows; })) << path;
    }
    // The drawer behind `c`, as the program made it.
    static fw::Ref<FilterFolderDRW> Drawer(const FilterColumn& c)
    {
        for (int32_t i = 0; i < fw::WindowCount(); ++i)
            if (auto d = fw::WindowAt(i).As<FilterFolderDRW>(); d && d->FilterFileLst() == c.FilterFileLst()) return d;
        return nullptr;
    }
    // Adds an item to the shown folder and waits until the witness, which lists it, has it.
    void ChangeShownFolder()
    {
        ListIn(*witness, shown, 2);
        testfs::WriteFile(shown + "/c", "c");
        FileCommands::NotifyFolderChange(fw::FolderItem::FromPath(shown));
        ASSERT_TRUE(WaitUntil([&] { return Rows(*witness) == Names{"a", "b", "c"}; }));
    }

    std::string shown, found;
    fw::Ref<fw::Window> browser;
    fw::Ref<FilterColumn> column;
    fw::Ref<FilterColumn> witness;
};

// After a search has filled the column, or the browser has emptied it, a change in the folder
// it listed before does not come back into it, nor does choosing the new-filter row.
TEST_F(FilterDrawer, ASearchOrAnEmptyingLetsGoOfTheListedFolder)
{
    struct Case {
        const char* name;
        bool search;
        Names rows;
    };
    const Case kCases[] = {{"search", true, {"hit1", "hit2"}}, {"emptying", false, {}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ::unlink((shown + "/c").c_str());
        ListIn(*column, shown, 2);
        if (c.search) {
            auto search = fw::New<SearchThread>();
            search->FileName = "hit";
            search->theList = column->FilterFileLst();
            search->searchMode = SearchTask::kSelection;
            search->Arrows = fw::New<fw::ProgressWheel>();
            search->searchFolders.Append(fw::FolderItem::FromPath(found));
            search->Run();
            ASSERT_TRUE(WaitUntil([&] { return search->State() == fw::Thread::NotRunning; }));
            Drawer(*column)->PopupMenu1()->ListIndex = FilterFolderDRW::kNewFilterRow;
        } else {
            column->Clear();
        }
        EXPECT_EQ(Rows(*column), c.rows);
        EXPECT_FALSE(column->FilterFileLst()->Folder);
        ChangeShownFolder();
        EXPECT_EQ(Rows(*column), c.rows);
    }
}

// A listing whose folder is still being read when the column is emptied adds nothing, and the
// column draws again.
TEST_F(FilterDrawer, AListingStillBeingReadWhenEmptiedAddsNothing)
{
    fw::HoldWorkerAt(1);
    bool emptied = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (emptied || !fw::WorkerHeld()) return;
        emptied = true;
        column->Clear();
        fw::ReleaseWorker();
    });
    poll.start(1);
    column->FilterFiles(fw::FolderItem::FromPath(shown));
    poll.stop();
    ASSERT_TRUE(emptied) << "the read was never held";
    ASSERT_TRUE(WaitUntil([&] { return !column->FilterFileLst()->NoUpdate; }));
    EXPECT_EQ(Rows(*column), Names{});
    ChangeShownFolder();
    EXPECT_EQ(Rows(*column), Names{});
}

// The drawer's title is what the desktop and screen readers name it by: its purpose, in the
// user's words, on the window and on the dock that holds it.
TEST_F(FilterDrawer, TheDrawerIsTitledByItsPurpose)
{
    const auto drawer = Drawer(*column);
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->Title(), "Filter Column");
    const auto docks = browser->host()->findChildren<QDockWidget*>();
    ASSERT_EQ(docks.size(), 1);
    EXPECT_EQ(docks[0]->windowTitle().toStdString(), "Filter Column");
}

}   // namespace
