#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileview/DragCanvas.h"
#include "fs/FileList.h"
#include "fileview/model/DragPic.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "platform/fw/fsys/Stat.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/Thread.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/FileViewHarness.h"
#include "support/ScopedEnv.h"
#include "support/StatWatch.h"
#include "tools/search/SearchThread.h"

using testsupport::WaitUntil;

namespace {

constexpr int32_t kNothingYet = 1;
constexpr int32_t kEnd = -39;
constexpr int32_t kForever = -1000;   // a script step: positive answers until the test stops it
constexpr int32_t kHold = -1001;      // a script step: waits in SearchNext until the test lets go

// One step of a volume's script: a hit (a file of the fixture), or a code.
struct Step {
    std::string hit;   // relative to the fixture; "" for a code
    int32_t code = 0;
};
Step Hit(const std::string& rel) { return Step{rel, 0}; }
Step Code(int32_t code) { return Step{"", code}; }

// A kit whose volumes and catalogue answers are scripted per searched folder, and which
// records what the thread asked and what the list looked like at each call.
class ScriptedKit : public SearchKit {
public:
    explicit ScriptedKit(const testfs::TempDir& t) : t_(t) {}

    struct Volume {
        fw::Ref<fw::FolderItem> folder;
        bool remote = false;
    };
    std::vector<Volume> volumes;
    fw::Ref<fw::FolderItem> users;
    std::map<std::string, std::vector<Step>> scripts;   // by the searched folder's path
    std::map<std::string, bool> searchFails;
    std::vector<std::string> searched;   // folders given to Search, in order
    std::vector<std::string> namesSet;
    fw::Ref<DragCanvas> list;
    std::vector<int32_t> redrawnAtRows;   // rows shown when a new Update was seen
    std::vector<int64_t> loopTurns;       // main-loop turns seen by each SearchNext
    int64_t turns = 0;
    std::function<void()> atEnd;   // runs when a script gives its end code
    bool holding = false;          // a SearchNext waits at a kHold step
    bool letGo = false;            // ends that wait

    class Cat : public CatSearch {
    public:
        explicit Cat(ScriptedKit& kit) : kit_(kit) {}
        void ResponseTimeout(int32_t ms) override { timeout_ = ms; }
        bool Search(const fw::Ref<fw::FolderItem>& volume, bool) override
        {
            // As the kit does: a link stands for its item, and one whose item is gone for none.
            path_ = volume->NativePath();
            if (char* real = ::realpath(path_.c_str(), nullptr)) {
                path_ = real;
                std::free(real);
            } else {
                notFound_ = true;
                return false;
            }
            kit_.searched.push_back(path_);
            return !kit_.searchFails[path_];
        }
        bool NotFound() override { return notFound_; }
        void Name(const std::string& text) override { kit_.namesSet.push_back(text); }
        void PartialName(bool) override {}
        int32_t SearchNext() override
        {
            EXPECT_EQ(timeout_, 1000);
            kit_.Observe();
            auto& script = kit_.scripts[path_];
            if (next_ >= script.size()) {
                if (kit_.atEnd) kit_.atEnd();
                return kEnd;
            }
            const Step& s = script[next_];
            if (s.code == kForever) return kNothingYet;
            ++next_;
            if (s.code == kHold) {
                kit_.holding = true;
                while (!kit_.letGo) fw::Thread::YieldToNextThread();
                kit_.holding = false;
                return kNothingYet;
            }
            if (!s.hit.empty()) {
                // The record as a listing of the hit's folder reads it; none once it is gone.
                const auto item = fw::FolderItem::FromPath(kit_.t_ / s.hit);
                std::vector<fw::Ref<FastFolderItem>> records;
                FileList::ReadEntries(item->Parent(), {item->Name()}, records);
                result_ = records.empty() ? nullptr : records.front();
                return 0;
            }
            if (s.code < 0 && kit_.atEnd) kit_.atEnd();
            return s.code;
        }
        fw::Ref<FastFolderItem> Result() override { return result_; }

    private:
        ScriptedKit& kit_;
        std::string path_;
        size_t next_ = 0;
        int32_t timeout_ = 0;
        bool notFound_ = false;
        fw::Ref<FastFolderItem> result_;
    };

    std::unique_ptr<CatSearch> NewCatSearch() override { return std::make_unique<Cat>(*this); }
    int32_t VolumeCount() override { return static_cast<int32_t>(volumes.size()); }
    fw::Ref<fw::FolderItem> Volume(int32_t i) override { return volumes.at(static_cast<size_t>(i)).folder; }
    bool IsOnRemoteVolumeMBS(const fw::Ref<fw::FolderItem>& item) override
    {
        for (const auto& v : volumes)
            if (v.folder == item) return v.remote;
        return false;
    }
    std::string VolumeTree(const fw::Ref<fw::FolderItem>& volume) override { return volume->NativePath(); }
    fw::Ref<fw::FolderItem> UsersFolderMBS(int32_t domain) override
    {
        EXPECT_EQ(domain, -32768);
        return users;
    }

    void Observe()
    {
        loopTurns.push_back(turns);
        if (list && list->UpdateCalls() > seenUpdates_) {
            seenUpdates_ = list->UpdateCalls();
            redrawnAtRows.push_back(list->ListCount() + 1);
        }
    }

private:
    const testfs::TempDir& t_;
    int64_t seenUpdates_ = 0;
};

// The status reads of the search on the window's thread; the list drawing its rows between
// the search's steps is not the search.
class StatWatch : public testsupport::StatWatch {
public:
    explicit StatWatch(std::string hold = {}) : testsupport::StatWatch(std::move(hold), true) {}
};

class SearchThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"vol1", "vol2", "net", "home", "sel1", "sel2"}) t.Dir(v);
        for (int i = 0; i < 12; ++i) {
            t.File("vol1/hit" + std::to_string(i));
            t.File("vol2/hit" + std::to_string(i));
        }
        t.File("home/found");
        kit = std::make_shared<ScriptedKit>(t);
        window = fw::New<fw::test::FileViewHarness>(0, 320, 300);
        kit->list = window->View;
        wheel = fw::New<fw::ProgressWheel>();
        wheel->Visible = false;
        turnTimer.setInterval(0);
        QObject::connect(&turnTimer, &QTimer::timeout, [this] { ++kit->turns; });
        turnTimer.start();
    }
    void TearDown() override
    {
        if (window) window->Close();
    }

    fw::Ref<SearchThread> Start(int32_t mode, const std::string& text = "hit")
    {
        auto s = fw::New<SearchThread>(kit);
        s->FileName = text;
        s->theList = window->View;
        s->searchMode = mode;
        s->Arrows = wheel;
        s->Run();
        return s;
    }
    static bool Ended(const fw::Ref<SearchThread>& s) { return s->State() == fw::Thread::NotRunning; }
    void RunToEnd(const fw::Ref<SearchThread>& s)
    {
        ASSERT_TRUE(WaitUntil([&] { return Ended(s); }));
    }
    // A search of the real kit for `text` in the items at `paths` (nil for ""), or in the
    // scope of `mode`.
    fw::Ref<SearchThread> StartRealSearch(const std::string& text, const std::vector<std::string>& paths,
                                          int32_t mode = SearchThread::kSelection)
    {
        auto s = fw::New<SearchThread>();
        s->FileName = text;
        s->theList = window->View;
        s->searchMode = mode;
        s->Arrows = wheel;
        for (const auto& p : paths) s->searchFolders.Append(p.empty() ? nullptr : t.Item(p));
        s->Run();
        return s;
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i <= window->View->ListCount(); ++i) names.push_back(window->View->GetFileRef(i)->Name());
        return names;
    }
    std::vector<Step> Hits(const std::string& volume, int n) const
    {
        std::vector<Step> steps;
        for (int i = 0; i < n; ++i) steps.push_back(Hit(volume + "/hit" + std::to_string(i)));
        return steps;
    }
    void Volumes(std::vector<std::string> names)
    {
        for (const auto& n : names) kit->volumes.push_back({t.Item(n), n == "net"});
    }

    testfs::TempDir t;
    std::shared_ptr<ScriptedKit> kit;
    fw::Ref<fw::test::FileViewHarness> window;
    fw::Ref<fw::ProgressWheel> wheel;
    QTimer turnTimer;
};

// The list is redrawn emptied at the start, after every fifth row of a volume and once at a
// volume's normal end with rows added; the count starts again on each volume.
TEST_F(SearchThreadTest, RedrawsAfterEveryFifthRowAndAtTheEnd)
{
    struct Case {
        const char* name;
        int first, second;                // hits per volume (-1: one volume only)
        std::vector<int32_t> redrawnAt;   // rows shown when the redraws are seen
        int64_t updates;
    };
    const Case kCases[] = {
        {"twelve", 12, -1, {0, 5, 10, 12}, 4},
        {"five", 5, -1, {0, 5, 5}, 3},   // the fifth row and the end: both
        {"none", 0, -1, {0}, 1},
        {"three and three", 3, 3, {0, 3, 6}, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        kit->volumes.clear();
        kit->redrawnAtRows.clear();
        kit->searched.clear();
        window->View->AddFile(fw::New<FastFolderItem>(t.Item("home/found")), 0);   // emptied first
        Volumes(c.second < 0 ? std::vector<std::string>{"vol1"} : std::vector<std::string>{"vol1", "vol2"});
        kit->scripts[t / "vol1"] = Hits("vol1", c.first);
        if (c.second >= 0) kit->scripts[t / "vol2"] = Hits("vol2", c.second);
        const int64_t before = window->View->UpdateCalls();
        auto s = Start(SearchThread::kLocalDisks);
        RunToEnd(s);
        kit->Observe();   // the last redraw, seen after the end
        EXPECT_EQ(window->View->UpdateCalls() - before, c.updates);
        EXPECT_EQ(kit->redrawnAtRows, c.redrawnAt);
        EXPECT_EQ(window->View->ListCount() + 1, c.first + std::max(c.second, 0));
        EXPECT_FALSE(wheel->Visible());
        EXPECT_EQ(kit->namesSet.back(), "hit");
    }
}

// The four messages, each followed by the next volume; a hit whose file is gone is dropped.
TEST_F(SearchThreadTest, MessagesAndTheSearchGoesOn)
{
    testfs::DialogRecorder boxes;
    t.Dir("gone");
    t.File("gone/ghost");
    Volumes({"vol1", "vol2", "sel1", "sel2"});
    kit->searchFails[t / "vol1"] = true;
    kit->scripts[t / "vol1"] = {Code(kEnd)};
    kit->scripts[t / "vol2"] = {Hit("vol2/hit0"), Hit("gone/ghost"), Code(-50)};
    kit->scripts[t / "sel1"] = {Code(-36)};
    kit->scripts[t / "sel2"] = {Hit("vol2/hit1")};
    ::unlink((t / "gone/ghost").c_str());
    auto s = Start(SearchThread::kEverywhere);
    RunToEnd(s);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Failed to Search Volume\n",
                                                     "This volume does not support the CatSearch function\n",
                                                     "Oops - CatSearchNext error: -36\n"}));
    EXPECT_EQ(kit->searched, (std::vector<std::string>{t / "vol1", t / "vol2", t / "sel1", t / "sel2"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"hit0", "hit1"}));
}

// Local Disks leaves out remote volumes and a second mount of a volume already walked;
// Everywhere takes the remote one too; Home searches the users folder.
TEST_F(SearchThreadTest, Scopes)
{
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<std::string> searched;
    };
    Volumes({"vol1", "net", "vol1", "vol2"});
    kit->users = t.Item("home");
    const Case kCases[] = {
        {"local", SearchThread::kLocalDisks, {"vol1", "vol2"}},
        {"everywhere", SearchThread::kEverywhere, {"vol1", "net", "vol2"}},
        {"home", SearchThread::kHome, {"home"}},
        {"no such mode", 7, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        kit->searched.clear();
        RunToEnd(Start(c.mode));
        std::vector<std::string> expected;
        for (const auto& v : c.searched) expected.push_back(t / v);
        EXPECT_EQ(kit->searched, expected);
    }
}

// Selection: the folders in their order; a link that no longer resolves beeps and says so, and
// the next one is searched; a link to a folder searches the folder; nothing selected searches
// nothing and leaves the list empty.
TEST_F(SearchThreadTest, SelectionInOrderWithADeadLink)
{
    testfs::DialogRecorder boxes;
    t.Link(t / "missing", "dead");
    t.Link(t / "sel1", "to-sel1");
    kit->scripts[t / "sel2"] = {};
    const int32_t beeps = fw::BeepCount();
    auto s = fw::New<SearchThread>(kit);
    s->FileName = "x";
    s->theList = window->View;
    s->searchMode = SearchThread::kSelection;
    s->Arrows = wheel;
    s->searchFolders.Append(t.Item("sel2"));
    s->searchFolders.Append(t.Item("dead"));
    s->searchFolders.Append(t.Item("to-sel1"));
    s->searchFolders.Append(nullptr);
    s->Run();
    RunToEnd(s);
    EXPECT_EQ(kit->searched, (std::vector<std::string>{t / "sel2", t / "sel1"}));
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{"Destination Folder Does Not Exist\n", "Destination Folder Does Not Exist\n"}));
    EXPECT_EQ(fw::BeepCount() - beeps, 2);

    kit->searched.clear();
    window->View->AddFile(fw::New<FastFolderItem>(t.Item("home/found")), 0);
    RunToEnd(Start(SearchThread::kSelection));
    EXPECT_TRUE(kit->searched.empty());
    EXPECT_EQ(window->View->ListCount(), -1);
}

// Stop while a volume's results come in: the wheel goes at once, no row is added afterwards,
// the next volume is not searched and the list is not redrawn again.
TEST_F(SearchThreadTest, StopDuringAVolume)
{
    Volumes({"vol1", "vol2"});
    kit->scripts[t / "vol1"] = {Hit("vol1/hit0"), Hit("vol1/hit1"), Code(kForever)};
    auto s = Start(SearchThread::kEverywhere);
    ASSERT_TRUE(WaitUntil([&] { return window->View->ListCount() == 1; }));
    EXPECT_TRUE(wheel->Visible());
    const int64_t updates = window->View->UpdateCalls();
    s->Stop();
    EXPECT_FALSE(wheel->Visible());
    RunToEnd(s);
    EXPECT_EQ(window->View->ListCount(), 1);
    EXPECT_EQ(kit->searched, std::vector<std::string>{t / "vol1"});
    EXPECT_EQ(window->View->UpdateCalls(), updates);
    EXPECT_FALSE(wheel->Visible());
}

// Stop as a volume ends: the next volume is not begun and the wheel stays hidden.
TEST_F(SearchThreadTest, StopBetweenTwoVolumes)
{
    Volumes({"vol1", "vol2"});
    kit->scripts[t / "vol1"] = {Hit("vol1/hit0")};
    fw::Ref<SearchThread> s;
    kit->atEnd = [&] { s->Stop(); };
    s = Start(SearchThread::kEverywhere);
    RunToEnd(s);
    EXPECT_EQ(kit->searched, std::vector<std::string>{t / "vol1"});
    EXPECT_FALSE(wheel->Visible());
}

// A second search after stopping the first: only its own rows; the first adds nothing more.
// A list that goes away (its drawer closed) ends the search without a row anywhere.
TEST_F(SearchThreadTest, ASecondSearchAndAClosedDrawer)
{
    Volumes({"vol1"});
    kit->scripts[t / "vol1"] = {Hit("vol1/hit0"), Code(kForever)};
    auto first = Start(SearchThread::kEverywhere);
    ASSERT_TRUE(WaitUntil([&] { return window->View->ListCount() == 0; }));
    first->Stop();
    kit->volumes = {{t.Item("vol2"), false}};
    kit->scripts[t / "vol2"] = Hits("vol2", 2);
    auto second = Start(SearchThread::kEverywhere);
    RunToEnd(second);
    RunToEnd(first);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"hit0", "hit1"}));
    EXPECT_EQ(window->View->GetFileRef(0)->NativePath(), t / "vol2/hit0");

    kit->scripts[t / "vol2"] = {Code(kForever)};
    auto third = Start(SearchThread::kEverywhere);
    ASSERT_TRUE(WaitUntil([&] { return wheel->Visible(); }));
    fw::WeakRef<DragCanvas> list = window->View;
    window->Close();
    window = nullptr;
    kit->list = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return !list.Get(); }));
    kit->scripts[t / "vol2"] = Hits("vol2", 3);   // the walk goes on; nothing can be added
    RunToEnd(third);
    EXPECT_FALSE(wheel->Visible());
}

// A stopped search that ends only after the next one began leaves that one's wheel shown.
TEST_F(SearchThreadTest, AStoppedSearchEndingLateLeavesTheNextWheelAlone)
{
    Volumes({"vol1"});
    kit->scripts[t / "vol1"] = {Hit("vol1/hit0"), Code(kHold)};
    auto first = Start(SearchThread::kEverywhere);
    ASSERT_TRUE(WaitUntil([&] { return kit->holding; }));
    first->Stop();
    kit->volumes = {{t.Item("vol2"), false}};
    kit->scripts[t / "vol2"] = {Code(kForever)};
    auto second = Start(SearchThread::kEverywhere);
    ASSERT_TRUE(WaitUntil([&] { return kit->searched.size() == 2 && wheel->Visible(); }));
    kit->letGo = true;
    RunToEnd(first);
    EXPECT_TRUE(wheel->Visible());
    second->Stop();
    RunToEnd(second);
    EXPECT_FALSE(wheel->Visible());
}

// Positive answers never make the thread spin: the main loop has a turn between any two.
TEST_F(SearchThreadTest, NothingYetGivesTheMainLoopATurn)
{
    Volumes({"vol1"});
    std::vector<Step> steps(30, Code(kNothingYet));
    steps.push_back(Hit("vol1/hit0"));
    kit->scripts[t / "vol1"] = steps;
    RunToEnd(Start(SearchThread::kEverywhere));
    ASSERT_GE(kit->loopTurns.size(), 31u);
    for (size_t i = 1; i < 31; ++i) EXPECT_LT(kit->loopTurns[i - 1], kit->loopTurns[i]) << i;
    EXPECT_EQ(Rows(), std::vector<std::string>{"hit0"});
}

// The window's thread reads the status of nothing during a search: the volumes and the home
// folder of a scope are looked up, the selected link is followed and each hit read where the
// walk runs, so a volume that stops answering stops only the search. A link whose item is
// gone still says so.
TEST_F(SearchThreadTest, NothingIsReadOnTheWindowsThread)
{
    testfs::ScopedEnv home("HOME", t / "home");
    struct Scope {
        const char* name;
        int32_t mode;
    };
    for (const Scope& c : {Scope{"home", SearchThread::kHome}, Scope{"local disks", SearchThread::kLocalDisks},
                           Scope{"everywhere", SearchThread::kEverywhere}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> read;
        {
            StatWatch watch;
            auto s = StartRealSearch(c.mode == SearchThread::kHome ? "found" : "no such name here", {}, c.mode);
            if (c.mode != SearchThread::kHome) {
                // Every volume of the machine is more than a test walks: the search stops as
                // the walk of its first volume begins.
                ASSERT_TRUE(WaitUntil([&] { return wheel->Visible() || Ended(s); }));
                s->Stop();
            }
            RunToEnd(s);
            read = watch.OnWindowThread();
        }
        EXPECT_EQ(read, std::vector<std::string>{});
        if (c.mode == SearchThread::kHome) {
            EXPECT_EQ(Rows(), std::vector<std::string>{"found"});
        }
    }

    testfs::DialogRecorder boxes;
    t.Dir("tree");
    t.Dir("tree/sub");
    t.Dir("tree/Reports");
    t.File("tree/Report a.txt");
    t.File("tree/sub/report b");
    t.File("tree/other");
    t.Link(t / "tree", "to-tree");
    t.Link(t / "missing", "dead");
    const int32_t beeps = fw::BeepCount();
    std::vector<std::string> read;
    {
        StatWatch watch;
        auto s = StartRealSearch("report", {"to-tree", "dead"});
        RunToEnd(s);
        read = watch.OnWindowThread();
    }
    EXPECT_EQ(read, std::vector<std::string>{});
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Destination Folder Does Not Exist\n"});
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    std::vector<std::string> paths;
    for (int32_t i = 0; i <= window->View->ListCount(); ++i) {
        const auto record = window->View->Item(i)->GetNativeFileRecord();
        paths.push_back(record->RecordedPath());
        EXPECT_EQ(record->Directory, record->Name == "Reports") << record->Name;
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{t / "tree/Report a.txt", t / "tree/Reports", t / "tree/sub/report b"}));
}

// While a worker hangs in a status read, of the walk or of the home folder the scope names,
// Stop, closing the list's window and quitting (every thread ended) each end the search at once,
// and say nothing.
TEST_F(SearchThreadTest, StopCloseAndQuitWhileTheWalkHangs)
{
    testfs::DialogRecorder boxes;
    t.Dir("tree");
    t.File("tree/stuck-hit");
    testfs::ScopedEnv home("HOME", t / "home");
    for (const char* how : {"stop", "close", "quit", "stop home", "close home", "quit home"}) {
        SCOPED_TRACE(how);
        const bool homeScope = std::string(how).find(" home") != std::string::npos;
        if (!window) window = fw::New<fw::test::FileViewHarness>(0, 320, 300);
        wheel->Visible = false;   // a search ended by quitting leaves it as it was
        boxes.texts.clear();
        StatWatch watch(homeScope ? t / "home" : "stuck-hit");
        auto s = homeScope ? StartRealSearch("found", {}, SearchThread::kHome) : StartRealSearch("hit", {"tree"});
        ASSERT_TRUE(WaitUntil([&] { return watch.Holding(); }));
        EXPECT_EQ(wheel->Visible(), !homeScope);   // shown once a folder's walk begins
        if (std::string(how).rfind("stop", 0) == 0) {
            s->Stop();
            EXPECT_FALSE(wheel->Visible());
        } else if (std::string(how).rfind("close", 0) == 0) {
            window->Close();
            window = nullptr;
            kit->list = nullptr;
        } else {
            fw::KillAllThreads();
        }
        RunToEnd(s);
        EXPECT_TRUE(watch.Holding());
        EXPECT_EQ(boxes.texts, std::vector<std::string>{});
        if (window) {
            EXPECT_EQ(window->View->ListCount(), -1);
        }
    }
}

// The real kit over a real folder, into a list a person can look at.
TEST_F(SearchThreadTest, RealKitFillsTheListForALook)
{
    t.Dir("tree");
    t.Dir("tree/Reports");
    for (const char* f : {"Report 2023.txt", "old report.pdf", "report \xff.bin", "notes.txt"})
        t.File(std::string("tree/") + f);
    t.File("tree/Reports/final REPORT.doc");
    auto s = fw::New<SearchThread>();
    s->FileName = "report";
    s->theList = window->View;
    s->searchMode = SearchThread::kSelection;
    s->Arrows = wheel;
    s->searchFolders.Append(t.Item("tree"));
    s->Run();
    RunToEnd(s);
    ASSERT_TRUE(WaitUntil([&] { return !window->View->UpdatePending(); }));
    std::vector<std::string> rows = Rows();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"Report 2023.txt", "Reports", "final REPORT.doc", "old report.pdf",
                                              "report \xff.bin"}));
    window->PaintView();
    const std::string path = QCoreApplication::applicationDirPath().toStdString() + "/../search-hits.png";
    EXPECT_TRUE(window->View->BackingImage().save(QString::fromStdString(path))) << path;
}

}   // namespace
