#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "bars/PathField.h"
#include "bars/windowSplitter.h"
#include "BrowserWorld.h"
#include "tools/search/SearchTask.h"
#include "browser/TrovexWND.h"
#include "controls/NotifyingEditField.h"
#include "controls/SearchFieldCanvas.h"
#include "fileview/listers/cFileLister.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/EventLoop.h"
#include "fs/FileCommands.h"
#include "platform/pluginkit/MacAliasMBS.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"
#include "tools/filters/FilterFolderDRW.h"
#include "tools/search/SearchThread.h"

namespace {

// A search that only records what the window asked of it, in one log shared by all. The log
// outlives the test's engine: the window still stops its search when it closes.
class FakeSearch : public SearchTask {
public:
    FakeSearch(std::shared_ptr<std::vector<std::string>> log, int number)
        : log_(std::move(log)), name_(std::to_string(number))
    {}
    void Run() override { log_->push_back("run " + name_); }
    void Stop() override { log_->push_back("stop " + name_); }

private:
    std::shared_ptr<std::vector<std::string>> log_;
    std::string name_;
};

// Installs a maker of fake searches, and the filter drawer, for one test.
class FakeEngine {
public:
    FakeEngine()
    {
        host.openers().searchTask = [this] {
            auto search = std::make_shared<FakeSearch>(logged, static_cast<int>(made.size()));
            made.push_back(search);
            return fw::Ref<SearchTask>(search);
        };
    }

    testsupport::RecordingOpeners<BrowserHostImpl> host;
    std::shared_ptr<std::vector<std::string>> logged = std::make_shared<std::vector<std::string>>();
    std::vector<std::string>& log = *logged;
    std::vector<fw::Ref<SearchTask>> made;
};

class BrowserSearchFieldTest : public OneWindowTest {
protected:
    // Types the text into the search field, picks the scope and presses the key there.
    void Search(const std::string& text, int32_t scope, const std::string& key)
    {
        win->CNVRoundField()->ListIndex(scope);
        win->EdiRoundField()->SetFocus();
        win->EdiRoundField()->Text = text;
        fw::test::KeyPress(*win, key);
    }
};

}   // namespace

TEST_F(BrowserSearchFieldTest, ScopeMenuHasAHeaderAndFourIndentedScopes)
{
    struct Row {
        std::string text;
        bool enabled;
        int32_t indent;
    } rows[] = {
        {"Search", false, 0},   {"Local Disks", true, 1}, {"Home", true, 1},
        {"Selection", true, 1}, {"Everywhere", true, 1},
    };
    auto field = win->CNVRoundField();
    ASSERT_EQ(field->ListCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(field->ListText(i), rows[i].text) << i;
        EXPECT_EQ(field->ListItemEnabled(i), rows[i].enabled) << i;
        EXPECT_EQ(field->ListItemIndent(i), rows[i].indent) << i;
    }
    EXPECT_EQ(field->ListIndex(), 1);
    EXPECT_TRUE(field->Visible());
}

TEST_F(BrowserSearchFieldTest, ReturnAndEnterHandTheSearchItsTextScopeAndWheel)
{
    FakeEngine engine;
    struct Case {
        std::string key;
        int32_t scope;
        std::string text;
    } cases[] = {
        {"\r", 1, "report"},
        {"\x03", 2, "caf\xC3\xA9"},
        {"\r", 4, "a b"},
        {"\x03", 1, "\xFFraw"},
    };
    for (const auto& c : cases) {
        const size_t before = engine.made.size();
        Search(c.text, c.scope, c.key);
        ASSERT_EQ(engine.made.size(), before + 1) << c.text;
        const auto& search = engine.made.back();
        EXPECT_EQ(search->FileName, c.text);
        EXPECT_EQ(search->searchMode, c.scope);
        EXPECT_EQ(search->Arrows.Get().get(), win->ArrowsSearch().get());
        EXPECT_EQ(search->searchFolders.Count(), 0);
        EXPECT_EQ(engine.log.back(), "run " + std::to_string(before));
        EXPECT_EQ(win->EdiRoundField()->Text(), c.text) << "the typed text stays";
        EXPECT_TRUE(win->FilterWindowVisible);
    }
}

TEST_F(BrowserSearchFieldTest, OtherKeysAndAnEmptyFieldStartNothing)
{
    FakeEngine engine;
    struct Case {
        std::string key;
        std::string text;
    } cases[] = {
        {"a", "report"}, {"\t", "report"}, {" ", "report"}, {"\r", ""}, {"\x03", ""},
    };
    for (const auto& c : cases) Search(c.text, 1, c.key);
    EXPECT_TRUE(engine.made.empty());
    EXPECT_FALSE(win->FilterWindowVisible);
}

TEST_F(BrowserSearchFieldTest, WithoutASearchEngineReturnBeepsAndKeepsTheText)
{
    const int32_t beeps = fw::BeepCount();
    Search("report", 1, "\r");
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(win->EdiRoundField()->Text(), "report");
    EXPECT_FALSE(win->FilterWindowVisible) << "nothing to show results of";
}

// The hits have nowhere to go without the filter column: the search is not started and the
// running one goes on.
TEST_F(BrowserSearchFieldTest, WithoutAFilterDrawerReturnBeepsAndStartsNothing)
{
    FakeEngine engine;
    Search("first", 1, "\r");
    engine.host.Remove("filterDrawer");
    win->FilterWindowVisible = false;
    const int32_t beeps = fw::BeepCount();
    Search("second", 1, "\r");
    EXPECT_EQ(fw::BeepCount(), beeps + 1);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"run 0"}));
    EXPECT_FALSE(win->FilterWindowVisible);
}

TEST_F(BrowserSearchFieldTest, ANewSearchStopsTheRunningOneFirst)
{
    FakeEngine engine;
    Search("first", 1, "\r");
    Search("second", 4, "\x03");
    EXPECT_EQ(engine.log, (std::vector<std::string>{"run 0", "stop 0", "run 1"}));
}

TEST_F(BrowserSearchFieldTest, ClearButtonStopsTheSearchAndLetsTheFieldEmptyItself)
{
    FakeEngine engine;
    EXPECT_FALSE(win->CNVRoundField()->ClearClicked()) << "no search yet: nothing to stop";
    Search("report", 1, "\r");
    EXPECT_FALSE(win->CNVRoundField()->ClearClicked());
    EXPECT_EQ(engine.log, (std::vector<std::string>{"run 0", "stop 0"}));
    EXPECT_TRUE(win->FilterWindowVisible) << "the drawer with the hits stays";
}

// The selection is taken from the pane and, as the window's snapshot of it, from SelectedFiles;
// an item gone before the window takes the selection is left out, and one whose record no
// longer resolves when the search is made is handed on as nil, for the search to report.
TEST_F(BrowserSearchFieldTest, SelectionScopeHandsTheSelectedFoldersInOrder)
{
    FakeEngine engine;
    testfs::TempDir dir;
    for (const char* name : {"alpha", "beta", "gamma", "gone"}) dir.Dir(name);
    auto pane = win->CanvFileList();
    pane->ListFolderContents(dir.Item());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() == 3; }));   // the last index
    for (const char* name : {"gamma", "gone", "alpha"}) pane->Selected(pane->FindFileInList(0, dir.Item(name)), true);
    ASSERT_EQ(rmdir((dir / "gone").c_str()), 0);
    // The selection is read on a worker; alpha goes once that is done, when the window's
    // thread first looks at it to resolve its record for the search.
    const std::string alpha = dir / "alpha";
    const auto window = std::this_thread::get_id();
    bool removed = false;
    fw::fsys::SetStatHook([&](const std::string& path) {
        if (std::this_thread::get_id() != window || removed || path != alpha) return;
        removed = true;
        rmdir(alpha.c_str());
    });
    Search("report", SearchTask::kSelection, "\r");
    fw::fsys::SetStatHook(nullptr);
    EXPECT_TRUE(removed);
    ASSERT_EQ(engine.made.size(), 1u);
    const auto& folders = engine.made[0]->searchFolders;
    ASSERT_EQ(folders.Count(), 2);
    EXPECT_EQ(folders[0]->NativePath(), dir / "gamma");
    EXPECT_FALSE(folders[1]);
    EXPECT_EQ(engine.made[0]->searchMode, SearchTask::kSelection);
}

TEST_F(BrowserSearchFieldTest, AFailedCallInTheFieldIsShownWithItsCode)
{
    testfs::DialogRecorder dialogs;
    win->CNVRoundField()->ToolboxError("PopUpMenuSelect", -5620);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0].substr(0, dialogs.texts[0].find('\n')),
              "A toolbox error occurred.\r\rPopUpMenuSelect: -5620");
}

// While a search runs its wheel turns in the gap right of the search box: wholly inside the
// window and beside the box, at any window width and wherever the path row is divided.
TEST_F(BrowserSearchFieldTest, TheBusyWheelStandsInsideTheWindowBesideTheSearchBox)
{
    for (const int32_t width : {694, 1000, 400}) {
        for (const int32_t divide : {0, 200}) {
            auto w = NewWindow();
            w->Width = width;
            auto bar = w->Splitter1();
            if (divide > 0) {
                bar->DoMouseDown(4, 4);
                bar->DoMouseDrag(4 + divide - bar->Left(), 4);
                bar->DoMouseUp(4 + divide - bar->Left(), 4);
            }
            SCOPED_TRACE(std::to_string(width) + " wide, divided at " + std::to_string(bar->Left()));
            auto wheel = w->ArrowsSearch();
            auto box = w->CNVRoundField();
            EXPECT_GE(wheel->Left(), box->Left() + box->Width());
            EXPECT_LE(wheel->Left() + wheel->Width(), w->Width());
            const auto path = w->PathField();
            EXPECT_LT(std::abs(wheel->Top() + wheel->Height() / 2 - (path->Top() + path->Height() / 2)), 3);
            w->Close();
        }
    }
}

namespace {

// Whether the list, as the user sees it, draws its own rows and nothing more: each row's band
// shows its icon and name, and every other line inside the frame is one colour (a stripe).
bool DrawsJustItsRows(const DragCanvas& list)
{
    const QImage shown = list.widget()->grab().toImage();
    const int w = shown.width(), h = shown.height();
    std::vector<bool> inked(h, false), inRow(h, false);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 2; x < w - 1 && !inked[y]; ++x) inked[y] = shown.pixel(x, y) != shown.pixel(1, y);
    for (int32_t i = 0; i <= list.ListCount(); ++i) {
        const auto item = list.Item(i);
        const int top = std::max(0, item->y - list.ScrollPositionY);
        const int bottom = std::min(h, item->y - list.ScrollPositionY + item->Height);
        bool drawn = false;
        for (int y = top; y < bottom; ++y) {
            inRow[y] = true;
            drawn = drawn || inked[y];
        }
        if (!drawn) return false;
    }
    for (int y = 0; y < h; ++y)
        if (inked[y] && !inRow[y]) return false;
    return true;
}

// The program's search by name over home, typed into the search field of a shown window, its
// hits in the filter column. Home holds Notes with three zeta files and a folder whose status
// read a test can hold, so that a search's walk is still running.
class SearchHitsShownTest : public OneWindowTest {
protected:
    static constexpr const char* kHeld = "walk-waits-here";

    void SetUp() override
    {
        OneWindowTest::SetUp();
        const std::string notes = HomePath() + "/Notes";
        testfs::MakeDir(notes);
        testfs::MakeDir(notes + "/" + kHeld);
        for (const char* name : {"zeta_one.txt", "zeta_two.txt", "zeta_three.txt"})
            testfs::WriteFile(notes + "/" + name, "z");
        host.openers().filterDrawer = [](fw::Window& window) { return FilterFolderDRW::OpenFor(window); };
        host.openers().searchTask = [this] {
            searches.push_back(fw::New<SearchThread>());
            return fw::Ref<SearchTask>(searches.back());
        };
        win->Show();
        win->CNVRoundField()->ListIndex(SearchTask::kHome);
    }
    void TearDown() override
    {
        for (const auto& s : searches) s->Stop();
        searches.clear();
        OneWindowTest::TearDown();
    }

    void Search(const std::string& text)
    {
        win->EdiRoundField()->SetFocus();
        win->EdiRoundField()->Text = "";
        fw::test::TypeText(*win, text);
        fw::test::KeyPress(*win, "\r");
    }
    fw::Ref<cFileLister> Column() const { return win->pFilterFolder->FilterFileLst(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names = PaneRows(*Column());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every search has ended, and the column owes no drawing: none asked for, no look of a
    // drawn row still to come in and be drawn.
    bool AllDone() const
    {
        for (const auto& s : searches)
            if (s->State() != fw::Thread::NotRunning) return false;
        const auto list = Column();
        for (int32_t i = 0; i <= list->ListCount(); ++i)
            if (list->Item(i)->LookPending()) return false;
        return !list->UpdatePending();
    }

    testsupport::RecordingOpeners<BrowserHostImpl> host;
    std::vector<fw::Ref<SearchThread>> searches;
};

}   // namespace

// After a search for zeta that showed its three hits, a new search empties the column at once,
// while its walk still runs, and at its end the column shows just the new hits, or nothing: the
// earlier search, ended or stopped while its walk was held, shows none of its own.
TEST_F(SearchHitsShownTest, ANewSearchShowsAnEmptyColumnAtOnceAndThenJustItsOwnHits)
{
    struct Case {
        std::string text;
        bool earlierRunning;
        std::vector<std::string> hits;
    } cases[] = {
        {"nomatchxyz", false, {}},
        {"nomatchxyz", true, {}},
        {std::string(70, 'q'), false, {}},
        {"zeta_t", false, {"zeta_three.txt", "zeta_two.txt"}},
        {"zeta_t", true, {"zeta_three.txt", "zeta_two.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + (c.earlierRunning ? ", the earlier search still running" : ""));
        Search("zeta");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return AllDone(); }));
        ASSERT_EQ(Names(), (std::vector<std::string>{"zeta_one.txt", "zeta_three.txt", "zeta_two.txt"}));
        ASSERT_TRUE(DrawsJustItsRows(*Column()));
        {
            testsupport::StatWatch walks(kHeld);
            if (c.earlierRunning) {
                Search("zeta");
                ASSERT_TRUE(testsupport::WaitUntil([&] { return walks.Holding(); }));
            }
            Search(c.text);
            const auto search = searches.back();
            EXPECT_TRUE(
                testsupport::WaitUntil([&] { return Column()->ListCount() == -1 && DrawsJustItsRows(*Column()); }));
            EXPECT_NE(search->State(), fw::Thread::NotRunning) << "its walk is held";
        }
        ASSERT_TRUE(testsupport::WaitUntil([&] { return AllDone(); }));
        EXPECT_EQ(Names(), c.hits);
        EXPECT_TRUE(DrawsJustItsRows(*Column()));
    }
}
