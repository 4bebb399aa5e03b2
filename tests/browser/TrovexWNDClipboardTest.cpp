#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "SlowFolderWindow.h"
#include "ViewRows.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "platform/fw/runtime/Time.h"
#include "support/EventWait.h"
#include "support/NoticesHeld.h"
#include "support/StatWatch.h"
#include "support/TestHarness.h"

namespace {

using Names = std::vector<std::string>;

std::string BaseName(const fw::Ref<fw::FolderItem>& item)
{
    return item ? fw::fsys::BaseName(item->NativePath()) : std::string("<gone>");
}

Names NamesOf(const fw::Array<fw::Ref<pluginkit::MacAliasMBS>>& records)
{
    Names names;
    for (int64_t i = 0; i <= records.Ubound(); ++i) names.push_back(BaseName(FileCommands::ResolveAlias(records[i])));
    return names;
}

// A window whose file pane shows "src" (f0 .. f9, in that order) with empty folders "one" and
// "two" beside it, the clipboard empty and every dialog answered by `answer` and counted.
class Clipboard : public OneWindowTest {
protected:
    void SetUp() override
    {
        OneWindowTest::SetUp();
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        MGlobals::CutOutOfView.Clear();
        src = temp / "src";
        testfs::MakeDir(src);
        for (int i = 0; i < 10; ++i) testfs::WriteFile(src + "/f" + std::to_string(i), std::to_string(i));
        testfs::MakeDir(temp / "one");
        testfs::MakeDir(temp / "two");
        previous_ = fw::SetDialogAnswererForTesting([this](const fw::DialogRequest& r) {
            asked.push_back(r.text);
            fw::DialogAnswer a;
            a.button = answer;
            if (during) during();
            return a;
        });
        pane = win->CanvFileList();
        tree = win->List1();
        Show(src);
    }
    void TearDown() override
    {
        fw::SetDialogAnswererForTesting(previous_);
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        MGlobals::CutOutOfView.Clear();
        pane = nullptr;
        tree = nullptr;
        OneWindowTest::TearDown();
    }

    void Show(const std::string& folder)
    {
        pane->ListFolderContents(Item(folder));
        ASSERT_TRUE(
            testsupport::WaitUntil([&] { return pane->FindFileInList(0, Item(src + "/f9")) >= 0 || folder != src; }));
        pane->RemoveAllSelections();
    }
    // Selects the pane's rows of these names.
    void Select(const Names& names)
    {
        // The user picks files in the pane: the pane has the focus, not the tree (which shows
        // its current folder selected); a test that sets the focus itself does so afterwards.
        if (!focusSetByTest) {
            win->List1()->HasFocus = false;
            pane->HasFocus = true;
        }
        for (const auto& n : names) {
            const int32_t row = pane->FindFileInList(0, Item(src + "/" + n));
            ASSERT_GE(row, 0) << n;
            pane->Selected(row, true);
        }
    }
    bool focusSetByTest = false;
    Names Rows() const
    {
        Names names;
        for (int32_t i = 0; i <= pane->ListCount(); ++i) names.push_back(BaseName(pane->GetFileRef(i)));
        return names;
    }
    static Names Listing(const std::string& folder)
    {
        Names names;
        for (const auto& [path, node] : testfs::Snap(folder))
            if (!path.empty()) names.push_back(path);
        return names;
    }

    std::string src;
    fw::Ref<cFileLister> pane;
    fw::Ref<cFolderLister> tree;
    std::vector<std::string> asked;
    int32_t answer = 2;
    std::function<void()> during;

private:
    fw::DialogAnswerer previous_;
};

// Which view the snapshot comes from: the focused tree with a selection, else the pane, which
// beeps when nothing is selected there. Highest view index first; vanished items left out.
TEST_F(Clipboard, SelectionSourceAndOrder)
{
    testfs::MakeDir(temp / "tA");
    testfs::MakeDir(temp / "tB");
    struct Case {
        const char* name;
        bool treeFocus;
        bool treeSelected;
        Names paneSelected;
        Names expected;
        int beeps;
    };
    const Case cases[] = {
        {"nothing anywhere", false, false, {}, {}, 1},
        {"tree selected, not focused", false, true, {}, {}, 1},
        {"tree selected, not focused, pane", false, true, {"f1", "f3"}, {"f3", "f1"}, 0},
        {"tree focused and selected wins", true, true, {"f2"}, {"tB", "tA"}, 0},
        {"tree focused, nothing selected there", true, false, {"f2", "f7", "f4"}, {"f7", "f4", "f2"}, 0},
        {"tree focused, nothing selected anywhere", true, false, {}, {}, 1},
        {"a vanished item is left out", false, false, {"f4", "f5"}, {"f5"}, 0},
    };
    focusSetByTest = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testfs::WriteFile(src + "/f4", "4");
        tree->DeleteAllFiles();
        tree->InsertFile(Item(temp / "tA"), 0, 0);
        tree->InsertFile(Item(temp / "tB"), 1, 0);
        tree->RemoveAllSelections();
        if (c.treeSelected) tree->SelectAll();
        tree->HasFocus = c.treeFocus;
        pane->HasFocus = !c.treeFocus;
        pane->RemoveAllSelections();
        Select(c.paneSelected);
        if (std::string(c.name) == "a vanished item is left out") ::unlink((src + "/f4").c_str());
        const int32_t beeps = fw::BeepCount();
        TrovexWNDTestAccess::GetSelectedFiles(*win);
        EXPECT_EQ(NamesOf(win->SelectedFiles), c.expected);
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
    }
}

// The clipboard holds the selection in view order and survives a paste; a copy or cut of
// nothing empties it.
TEST_F(Clipboard, CopyKeepsViewOrderAndEmptySelectionEmptiesIt)
{
    Select({"f9", "f2", "f5"});
    win->ToPasteFiles(false);
    EXPECT_EQ(NamesOf(win->SelectedFiles), (Names{"f9", "f5", "f2"}));
    EXPECT_EQ(NamesOf(MGlobals::ToPaste), (Names{"f2", "f5", "f9"}));
    EXPECT_FALSE(MGlobals::FilesCut);
    EXPECT_EQ(pane->ListCount(), 9) << "a copy leaves the view alone";

    win->PasteFiles(Item(temp / "one"));
    EXPECT_EQ(Listing(temp / "one"), (Names{"f2", "f5", "f9"}));
    EXPECT_EQ(MGlobals::ToPaste.Count(), 3);
    EXPECT_EQ(testfs::ReadFile(src + "/f5"), "5");

    pane->RemoveAllSelections();
    MGlobals::FilesCut = true;
    const int32_t beeps = fw::BeepCount();
    win->ToPasteFiles(false);
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    EXPECT_TRUE(MGlobals::ToPaste.Empty());
    EXPECT_FALSE(MGlobals::FilesCut);
}

// A cut takes the rows out at once; the files move at the paste, and a second paste moves
// them on from where the first put them.
TEST_F(Clipboard, CutThenPasteTwiceEndsInTheSecondFolder)
{
    Select({"f1", "f8"});
    win->ToPasteFiles(true);
    EXPECT_TRUE(MGlobals::FilesCut);
    EXPECT_EQ(Rows(), (Names{"f0", "f2", "f3", "f4", "f5", "f6", "f7", "f9"}));
    EXPECT_TRUE(testfs::Exists(src + "/f1"));

    win->PasteFiles(Item(temp / "one"));
    EXPECT_EQ(Listing(temp / "one"), (Names{"f1", "f8"}));
    win->PasteFiles(Item(temp / "two"));
    EXPECT_EQ(Listing(temp / "one"), Names{});
    EXPECT_EQ(Listing(temp / "two"), (Names{"f1", "f8"}));
    EXPECT_EQ(testfs::ReadFile(temp / "two/f8"), "8");
    EXPECT_FALSE(testfs::Exists(src + "/f1"));
}

TEST_F(Clipboard, CopyIntoItsOwnFolderMakesANewName)
{
    Select({"f3"});
    win->ToPasteFiles(false);
    win->PasteFiles(Item(src));
    const Names after = Listing(src);
    ASSERT_EQ(after.size(), 11u);
    EXPECT_EQ(testfs::ReadFile(src + "/f3"), "3");
    EXPECT_EQ(testfs::CountContent({src}, "3"), 2);
}

// Nothing to paste, or nowhere to paste it: one beep and nothing moves.
TEST_F(Clipboard, PasteWithoutClipboardOrDestinationBeeps)
{
    Select({"f1"});
    struct Case {
        const char* name;
        bool fill;
        std::string destination;
    };
    const Case cases[] = {
        {"empty clipboard", false, temp / "one"},
        {"nil destination", true, ""},
        {"vanished destination", true, temp / "gone"},
        {"a file as destination", true, src + "/f2"},
    };
    for (const bool cut : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cut ? " (cut)" : " (copy)"));
            MGlobals::ToPaste.Clear();
            if (c.fill) MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item(src + "/f1")));
            MGlobals::FilesCut = cut;
            const auto before = testfs::Snap(temp.path());
            const int32_t beeps = fw::BeepCount();
            win->PasteFiles(c.destination.empty() ? nullptr : Item(c.destination));
            EXPECT_EQ(fw::BeepCount() - beeps, 1);
            EXPECT_EQ(testfs::Diff(before, testfs::Snap(temp.path())), "");
        }
    }
}

TEST_F(Clipboard, AVolumeRootIsNeverMoved)
{
    MGlobals::ToPaste.Append(FileCommands::CreateAliasRecord(Item("/")));
    MGlobals::FilesCut = true;
    const int32_t beeps = fw::BeepCount();
    win->PasteFiles(Item(temp / "one"));
    EXPECT_EQ(fw::BeepCount() - beeps, 1);
    EXPECT_TRUE(asked.empty()) << "refused before the move was tried";
    EXPECT_EQ(Listing(temp / "one"), Names{});
}

// The clipboard finds what was cut by identity first: renamed in its folder, the cut file is
// pasted, not another one put under its name; moved where nothing watches (no move of it is seen
// that the paste could follow), the file now under its name is the one cut, as for any record.
TEST_F(Clipboard, ACutFileReplacedUnderItsNameIsFoundByIdentityFirst)
{
    testfs::MakeDir(temp / "aside");
    const struct {
        const char* what;
        const char* movedTo;   // where the cut file goes, below temp
        const char* arrives;   // the name the paste gives it in "one"
        const char* pasted;    // what arrives: "1" the cut file, "new" the other one
    } cases[] = {
        {"renamed in its folder", "src/away", "away", "1"},
        {"moved where nothing watches", "aside/away", "f1", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfs::WriteFile(src + "/f1", "1");
        Show(src);
        Select({"f1"});
        win->ToPasteFiles(true);
        ASSERT_EQ(::rename((src + "/f1").c_str(), (temp / c.movedTo).c_str()), 0);
        testfs::WriteFile(src + "/f1", "new");
        win->PasteFiles(Item(temp / "one"));
        const std::string arrived = temp / "one" + std::string("/") + c.arrives;
        EXPECT_EQ(Listing(temp / "one"), Names{c.arrives});
        EXPECT_EQ(testfs::ReadFile(arrived), c.pasted);
        // The other one stays where it is.
        if (std::string(c.pasted) == "1") EXPECT_EQ(testfs::ReadFile(src + "/f1"), "new");
        else EXPECT_EQ(testfs::ReadFile(temp / c.movedTo), "1");
        ::unlink(arrived.c_str());
        ::unlink((temp / c.movedTo).c_str());
    }
}

// A folder never goes into itself; a name that is not UTF-8 arrives with the same bytes.
TEST_F(Clipboard, FolderIntoItsDescendantIsRefusedAndRawNamesRoundTrip)
{
    testfs::MakeDir(src + "/sub");
    testfs::MakeDir(src + "/sub/inner");
    testfs::WriteFile(src + "/caf\xE9", "raw");
    Show(src);
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        Show(src);
        Select({"sub"});
        win->ToPasteFiles(cut);
        const auto before = testfs::Snap(src);
        win->PasteFiles(Item(src + "/sub/inner"));
        EXPECT_EQ(testfs::Diff(before, testfs::Snap(src)), "");
    }
    Show(src);
    Select({"caf\xE9"});
    win->ToPasteFiles(false);
    win->PasteFiles(Item(temp / "one"));
    EXPECT_EQ(Listing(temp / "one"), Names{"caf\xE9"});
    EXPECT_EQ(testfs::ReadFile(temp / "one/caf\xE9"), "raw");
}

// A destination that refuses an item reports it and the paste goes on with the next one.
TEST_F(Clipboard, FullOrReadOnlyDestinationReportsEachItem)
{
    if (!testfs::InChild()) return testfs::RunInChild({"unshare", "-m"});
    const std::string big = testfs::RandomBytes(40000);
    for (const char* name : {"b1", "b2", "b3"}) testfs::WriteFile(src + "/" + name, big);
    struct Case {
        const char* name;
        bool readOnly;
        size_t reports;
        size_t kept;
    };
    for (const auto& c : {Case{"full", false, 2, 1}, Case{"read-only", true, 3, 0}}) {
        SCOPED_TRACE(c.name);
        const std::string dest = temp / c.name;
        testfs::MakeDir(dest);
        if (!testfs::MountTmpfs(dest, "size=64k") || (c.readOnly && !testfs::RemountReadOnly(dest)))
            return testfs::SkipInChild("no tmpfs");
        Show(src);
        Select({"b1", "b2", "b3"});
        win->ToPasteFiles(false);
        asked.clear();
        win->PasteFiles(Item(dest));
        EXPECT_EQ(asked.size(), c.reports);
        EXPECT_EQ(Listing(dest).size(), c.kept);
        EXPECT_EQ(testfs::CountContent({src}, big), 3);
    }
}

// One item: asked first; OK deletes it for good and takes its own row out, even when the
// rows moved while the question was open or while the item was being deleted (a new first row
// moves every file one cell down).
TEST_F(Clipboard, DeleteOneAsksAndRemovesItsOwnRow)
{
    struct Case {
        int32_t button;
        bool deleted;
        bool movedDuringDelete;
    };
    // The rows move only as the test moves them: the folder's own notices would merge it again.
    testsupport::NoticesHeld notices;
    for (const auto& c : {Case{2, false, false}, Case{1, true, false}, Case{1, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.button << (c.movedDuringDelete ? " moved during the delete" : ""));
        testfs::WriteFile(temp / "newcomer", "n");
        testfs::WriteFile(src + "/f3", "3");
        Show(src);
        Select({"f3"});
        pane->HasFocus = true;
        answer = c.button;
        asked.clear();
        // The view changes under the question: a new first row, which is now the selected one;
        // or once the question is answered, at the delete's first look at the event loop.
        auto newFirstRow = [this] {
            pane->InsertFile(Item(temp / "newcomer"), 0, 0);
            pane->ListIndex(0);
        };
        during = [&] {
            if (c.movedDuringDelete) fw::PostToMainThread(newFirstRow);
            else newFirstRow();
        };
        Names expected = Rows();
        win->DeleteSelectedFiles();
        during = nullptr;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("'f3'"), std::string::npos) << asked[0];
        EXPECT_EQ(testfs::Exists(src + "/f3"), !c.deleted);
        expected.insert(expected.begin(), "newcomer");
        if (c.deleted) expected.erase(std::find(expected.begin(), expected.end(), "f3"));
        EXPECT_EQ(Rows(), expected);
    }
}

// The delete walk removes a link inside the folder, never what it points to.
TEST_F(Clipboard, DeleteOneFolderKeepsTheTargetsOfItsLinks)
{
    testfs::MakeDir(temp / "outside");
    testfs::WriteFile(temp / "outside/keep", "k");
    testfs::MakeDir(src + "/dir");
    testfs::MakeLink(temp / "outside", src + "/dir/to-folder");
    testfs::MakeLink(temp / "outside/keep", src + "/dir/to-file");
    Show(src);
    Select({"dir"});
    answer = 1;
    win->DeleteSelectedFiles();
    EXPECT_FALSE(testfs::Exists(src + "/dir"));
    EXPECT_EQ(testfs::ReadFile(temp / "outside/keep"), "k");
    EXPECT_EQ(pane->FindFileInList(0, Item(src + "/f0")), 0);
}

// Several items go to the delete window without a question here; Get Info gets every item.
// A volume root is handed to neither delete form: a message names it.
TEST_F(Clipboard, SeveralItemsAreHandedOn)
{
    using testsupport::OpenerCall;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const int32_t perItem = static_cast<int32_t>(BrowserHost::GetInfoMode::NewWindowPerItem);
    Select({"f6", "f2"});
    win->DeleteSelectedFiles();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(testfs::Exists(src + "/f6"));
    TrovexWNDClipboardTestAccess::Info(*win);
    EXPECT_EQ(host.calls, (std::vector<OpenerCall>{{"deleteWindow", {"f6", "f2"}, 0, win.get()},
                                                   {"getInfo", {"f6", "f2"}, perItem}}));

    pane->InsertFile(Item("/"), 0, 0);
    pane->RemoveAllSelections();
    pane->Selected(0, true);
    host.calls.clear();
    const std::string refusal = "'/' is a volume. A volume can not be deleted or moved to the Trash.";
    win->DeleteSelectedFiles();
    EXPECT_EQ(asked, std::vector<std::string>{refusal});
    EXPECT_TRUE(host.calls.empty());
    asked.clear();
    pane->Selected(pane->FindFileInList(0, Item(src + "/f1")), true);
    win->DeleteSelectedFiles();
    EXPECT_EQ(asked, std::vector<std::string>{refusal});
    EXPECT_EQ(host.calls, (std::vector<OpenerCall>{{"deleteWindow", {"f1"}, 0, win.get()}}));
}

// Deleting items whose disk does not answer: while the status read of one hangs (a server
// that went away), the window reads nothing of it on its own thread and its timers run; once
// the read is done, one item is asked about and deleted with its row gone, several go to the
// delete window.
TEST_F(Clipboard, DeleteReadsTheSelectedItemsOnWorkers)
{
    using testsupport::OpenerCall;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    struct Case {
        Names selected;
        bool deleted;
        std::vector<OpenerCall> handedOn;
    };
    const Case cases[] = {
        {{"f3"}, true, {}},
        {{"f3", "f5"}, false, {{"deleteWindow", {"f5", "f3"}, 0, win.get()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.size());
        testfs::WriteFile(src + "/f3", "3");
        Show(src);
        Select(c.selected);
        answer = 1;
        asked.clear();
        host.calls.clear();
        Names expected = Rows();
        if (c.deleted) expected.erase(std::find(expected.begin(), expected.end(), "f3"));
        const std::string held = src + "/f3";
        {
            testsupport::StatWatch watch(held);
            EXPECT_TRUE(watch.ActWhileHeld([&] { win->RunMenuHandler("ToolsPermanentlyDelete", 0); }))
                << "not read on a worker";
            for (const std::string& path : watch.OnWindowThread())
                EXPECT_NE(path.rfind(held, 0), 0u) << "the window's thread read " << path;
        }
        EXPECT_EQ(asked.size(), c.deleted ? 1u : 0u);
        EXPECT_EQ(testfs::Exists(held), !c.deleted);
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(host.calls, c.handedOn);
    }
}

// A selected row whose item is gone from the disk still goes to Get Info, as nil, so that Get
// Info can say it was not found; the items that are there go as they are.
TEST_F(Clipboard, GetInfoIsGivenASelectedItemThatIsGone)
{
    using testsupport::OpenerCall;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const int32_t perItem = static_cast<int32_t>(BrowserHost::GetInfoMode::NewWindowPerItem);
    // Row 0 shows an item deleted since it was listed (from a folder no one watches, so the
    // row stays).
    testfs::TempDir elsewhere;
    testfs::WriteFile(elsewhere / "gone", "g");
    pane->InsertFile(Item(elsewhere / "gone"), 0, 0);
    ASSERT_EQ(Rows()[0], "gone");
    ASSERT_EQ(::unlink((elsewhere / "gone").c_str()), 0);
    Select({"f3"});
    pane->Selected(0, true);
    TrovexWNDClipboardTestAccess::Info(*win);
    EXPECT_EQ(host.calls, (std::vector<OpenerCall>{{"getInfo", {"f3", "<nil>"}, perItem}}));
}

// Get Info and Paste look at the items they are given on workers, as the delete does: a disk
// that does not answer holds up the command, not the window. A paste into a shown folder that
// is gone pastes nothing.
TEST_F(Clipboard, GetInfoAndPasteLookAtTheirItemsOnWorkers)
{
    using testsupport::OpenerCall;
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    const int32_t perItem = static_cast<int32_t>(BrowserHost::GetInfoMode::NewWindowPerItem);
    const auto paste = [this] { EXPECT_TRUE(pane->RunMenuHandler("EditPaste", 0)); };
    struct Case {
        const char* name;
        std::string held;    // the path whose read waits; "" none
        std::string shown;   // the window's current folder
        std::function<void()> act;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Get Info on a selected file", src + "/f3", src, [&] { TrovexWNDClipboardTestAccess::Info(*win); },
         [&] {
             EXPECT_EQ(host.calls, (std::vector<OpenerCall>{{"getInfo", {"f3"}, perItem}}));
         }},
        {"a copied file pasted into a folder", src + "/f3", src, [&] { win->PasteFiles(Item(temp / "one")); },
         [&] { EXPECT_EQ(Listing(temp / "one"), Names{"f3"}); }},
        {"a paste into the shown folder", temp / "two", temp / "two", paste,
         [&] { EXPECT_EQ(Listing(temp / "two"), Names{"f3"}); }},
        {"a paste into a shown folder that is gone", "", temp / "gone", paste,
         [&] { EXPECT_FALSE(testfs::Exists(temp / "gone")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({"f3"});
        win->ToPasteFiles(false);
        host.calls.clear();
        testfs::MakeDir(temp / "gone");
        win->SetCurrFolder(Item(c.shown));
        ASSERT_EQ(::rmdir((temp / "gone").c_str()), 0);
        const int32_t beeps = fw::BeepCount();
        {
            testsupport::StatWatch watch(c.held);
            if (c.held.empty()) c.act();
            else EXPECT_TRUE(watch.ActWhileHeld(c.act)) << "not read on a worker";
        }
        c.check();
        EXPECT_EQ(fw::BeepCount() - beeps, c.held.empty() ? 1 : 0);
        pane->RemoveAllSelections();
    }
}

// Cut and paste as the user does them, the mouse and the keys going through Qt's delivery: a
// shown window whose tree has the one root P, open, and whose pane shows P
//   P/a/, P/b/, P/f0 .. P/f4.
class CutAndPaste : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        MGlobals::CutOutOfView.Clear();
        // The clock moves only between the user's clicks, a second each time: two clicks on one
        // place are never a double click, however fast the machine runs them.
        fw::SetTicksForTesting([this] { return now_; });
        p = temp / "P";
        for (const std::string& d : {p, p + "/a", p + "/b"}) testfs::MakeDir(d);
        for (int i = 0; i < 5; ++i) testfs::WriteFile(p + "/f" + std::to_string(i), std::to_string(i));
        w = WindowShowing(p, p);
        pane = w->CanvFileList();
        tree = w->List1();
        w->host()->activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return QGuiApplication::focusWindow() == Win(); }));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel() && PaneRows(*pane) == kAll; }))
            << testing::PrintToString(PaneRows(*pane));
        ASSERT_EQ(TreeRows(*tree), "P .a .b");
    }
    void TearDown() override
    {
        if (w) w->Close();
        w = nullptr;
        pane = nullptr;
        tree = nullptr;
        MGlobals::ToPaste.Clear();
        MGlobals::FilesCut = false;
        MGlobals::CutOutOfView.Clear();
        fw::SetTicksForTesting(nullptr);
        BrowserWorld::TearDown();
    }

    QWindow* Win() const { return w->host()->windowHandle(); }
    // On the name of the view's row, in the coordinates of the window the view is in.
    QPoint OnName(DragCanvas& view, int32_t row) const { return OnNameIn(*w, view, row); }
    static QPoint OnNameIn(TrovexWND& in, DragCanvas& view, int32_t row)
    {
        return in.content()->mapTo(in.host(), OnRowName(view, row));
    }
    void ClickPaneRow(const std::string& name, Qt::KeyboardModifiers mods = {}) { ClickPaneRowIn(*w, name, mods); }
    void ClickPaneRowIn(TrovexWND& in, const std::string& name, Qt::KeyboardModifiers mods = {})
    {
        const auto view = in.CanvFileList();
        const int32_t row = PaneIndexOf(*view, name);
        ASSERT_GE(row, 0) << name;
        now_ += 60;
        QTest::mouseClick(in.host()->windowHandle(), Qt::LeftButton, mods, OnNameIn(in, *view, row));
    }
    void ClickTreeRow(const std::string& path)
    {
        const int32_t row = TreeRowOf(*tree, path);
        ASSERT_GE(row, 0) << path;
        now_ += 60;
        QTest::mouseClick(Win(), Qt::LeftButton, {}, OnName(*tree, row));
    }
    void Press(Qt::Key key) { fw::test::KeyPress(*w, key, Qt::ControlModifier); }
    Names PaneSelection() const
    {
        Names out;
        for (int32_t i = 0; i <= pane->ListCount(); ++i)
            if (pane->Selected(i)) out.push_back(pane->List(i));
        return out;
    }
    bool TreeSettled() const { return !tree->ReadingUpTo(tree->ReadsAskedFor()); }

    const Names kAll{"a", "b", "f0", "f1", "f2", "f3", "f4"};
    int32_t now_ = 1000;
    std::string p;
    fw::Ref<TrovexWND> w;
    fw::Ref<cFileLister> pane;
    fw::Ref<cFolderLister> tree;
};

// Cut rows leave the pane at once. Once pasted, an item left where it was (its own folder, a
// move refused or failed, nowhere to paste) shows its row there again, in its place in the
// order, and a click on the row chooses that file; an item that moved stays out of its old
// folder and shows in the new one. Every dialog is answered with its first button (OK, Don't
// Replace).
TEST_F(CutAndPaste, PastedRowsShowWhereTheirItemsAre)
{
    struct Case {
        const char* name;
        Names cut;           // chosen with the mouse (Ctrl adds), then Ctrl+X
        const char* into;    // "" Ctrl+V; else Paste In Folder: "b" (a cut folder), "one" or "gone"
        const char* taken;   // a name "one" holds already
        Names rowsAfter;     // the source folder's rows once the paste is done
        Names oneAfter;      // the rows of "one" afterwards
        size_t dialogs;
        int32_t beeps;
    };
    const Names withoutF2{"a", "b", "f0", "f1", "f3", "f4"};
    const Case cases[] = {
        {"back into its own folder", {"f2"}, "", "", kAll, {}, 0, 0},
        {"two back into their own folder", {"f1", "f3"}, "", "", kAll, {}, 0, 0},
        {"a folder into itself is refused", {"b"}, "b", "", kAll, {}, 1, 1},
        {"the destination keeps the name it has", {"f2"}, "one", "f2", kAll, {"f2"}, 1, 0},
        {"the destination is gone", {"f2"}, "gone", "", kAll, {}, 0, 1},
        {"into another folder", {"f2"}, "one", "", withoutF2, {"f2"}, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfs::DialogRecorder alerts;
        // Each case has folders of its own, made before the pane shows them: no change of
        // theirs is still to be told when the cut comes.
        const std::string src = temp / ("src" + std::to_string(n)), one = temp / ("one" + std::to_string(n));
        ++n;
        for (const std::string& d : {src, src + "/a", src + "/b", one}) testfs::MakeDir(d);
        for (int i = 0; i < 5; ++i) testfs::WriteFile(src + "/f" + std::to_string(i), std::to_string(i));
        if (*c.taken) testfs::WriteFile(one + "/" + c.taken, "taken");
        TrovexWNDTestAccess::ShowFolder(*w, Item(src));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == src && PaneRows(*pane) == kAll; }))
            << testing::PrintToString(PaneRows(*pane));
        const auto before = testfs::Snap(src);

        ClickPaneRow(c.cut[0]);
        for (size_t i = 1; i < c.cut.size(); ++i) ClickPaneRow(c.cut[i], Qt::ControlModifier);
        ASSERT_EQ(PaneSelection(), c.cut);
        Press(Qt::Key_X);
        Names left = kAll;
        for (const auto& name : c.cut) left.erase(std::find(left.begin(), left.end(), name));
        ASSERT_EQ(PaneRows(*pane), left) << "a cut takes the rows out";

        const int32_t beeps = fw::BeepCount();
        const std::string into = std::string(c.into) == "one" ? one : src + "/" + c.into;
        if (!*c.into) Press(Qt::Key_V);
        else w->PasteFiles(Item(into));
        EXPECT_EQ(alerts.texts.size(), c.dialogs) << alerts.All();
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps);
        if (c.rowsAfter == kAll) {
            EXPECT_EQ(testfs::Diff(before, testfs::Snap(src)), "") << "nothing moved";
        }
        EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneRows(*pane) == c.rowsAfter; }))
            << testing::PrintToString(PaneRows(*pane));
        EXPECT_EQ(PaneSelection(), Names{});
        EXPECT_EQ(pane->SelCount(), 0);

        // A click on a row shown again chooses its file, and what is chosen is that file.
        if (PaneIndexOf(*pane, c.cut[0]) >= 0) {
            ClickPaneRow(c.cut[0]);
            EXPECT_EQ(PaneSelection(), Names{c.cut[0]});
            Press(Qt::Key_C);
            ASSERT_EQ(MGlobals::ToPaste.Count(), 1);
            EXPECT_EQ(FileCommands::ResolveAlias(MGlobals::ToPaste[0])->NativePath(), src + "/" + c.cut[0]);
        }
        // Merged again for a change of its own, the folder shows the same.
        testfs::WriteFile(src + "/zz", "z");
        Names withZz = c.rowsAfter;
        withZz.push_back("zz");
        EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneRows(*pane) == withZz; }))
            << testing::PrintToString(PaneRows(*pane));

        TrovexWNDTestAccess::ShowFolder(*w, Item(one));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == one && PaneRows(*pane) == c.oneAfter; }))
            << testing::PrintToString(PaneRows(*pane));
        MGlobals::ToPaste.Clear();
    }
}

// A cut or a copy that takes the place of an earlier cut shows the earlier cut's rows again
// where its items are, in every view the cut took them out of, while the rows of the new cut
// stay out, a change of their folder merged meanwhile; a row shown again is chosen by a click
// and is that file. An item cut again stays out, one gone meanwhile shows nowhere, and a cut
// pasted elsewhere has nothing to show again. Each case has a window of its own over
//   <case>/P/a/, P/b/, P/f0 .. P/f4,
// with a second one over P where a case works in it.
TEST_F(CutAndPaste, ReplacedCutShowsItsRowsAgain)
{
    struct Case {
        const char* name;
        // "x f1 f2": the pane rows clicked (Ctrl adds), then Ctrl+X; "c f1" the same with
        // Ctrl+C; "2x f2" a cut in the second window's pane; "tx a" a cut in the tree of the
        // folder's row; "rm f1" the file deleted from the shell; "v a" Ctrl+V into P/a shown
        // from the tree, then P shown again.
        std::vector<std::string> steps;
        Names rowsAfter;         // the pane's rows of P once the last step is done
        const char* treeAfter;   // the tree's rows then
        Names secondAfter;       // the second window's, when there is one
        const char* again;       // a pane row the replacing shows again, "" none
        const char* treeAgain;   // a tree row it shows again, "" none
    };
    const auto without = [&](const Names& gone) {
        Names left = kAll;
        for (const auto& name : gone) left.erase(std::find(left.begin(), left.end(), name));
        return left;
    };
    const Case cases[] = {
        {"a pane cut replaced by a cut", {"x f1", "x f3"}, without({"f3"}), "P .a .b", {}, "f1", ""},
        {"two rows cut, replaced by a copy", {"x f1 f2", "c f3"}, kAll, "P .a .b", {}, "f1", ""},
        {"replaced by a cut in another window, one item cut again",
         {"x f1 f2", "2x f2"},
         without({"f2"}),
         "P .a .b",
         without({"f2"}),
         "f1",
         ""},
        {"a tree cut replaced by a pane cut", {"tx a", "x f1"}, without({"f1"}), "P .a .b", {}, "", "a"},
        {"a tree cut, the folder cut again in the pane", {"tx a", "x a"}, without({"a"}), "P .b", {}, "", ""},
        {"the earlier cut's item gone meanwhile",
         {"x f1", "rm f1", "x f3"},
         without({"f1", "f3"}),
         "P .a .b",
         {},
         "",
         ""},
        {"a cut pasted elsewhere, then another", {"x f1", "v a", "x f3"}, without({"f1", "f3"}), "P .a .b", {}, "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testfs::DialogRecorder alerts;
        const int32_t beeps = fw::BeepCount();
        const std::string root = temp / ("case" + std::to_string(n++));
        testfs::MakeDir(root);
        p = root + "/P";
        for (const std::string& d : {p, p + "/a", p + "/b"}) testfs::MakeDir(d);
        for (int i = 0; i < 5; ++i) testfs::WriteFile(p + "/f" + std::to_string(i), std::to_string(i));
        w->Close();
        fw::Ref<TrovexWND> second = c.secondAfter.empty() ? nullptr : WindowShowing(p, p);
        w = WindowShowing(p, p);
        pane = w->CanvFileList();
        tree = w->List1();
        const auto front = [&](TrovexWND& in) {
            in.host()->activateWindow();
            return testsupport::WaitUntil([&] { return QGuiApplication::focusWindow() == in.host()->windowHandle(); });
        };
        for (TrovexWND* in : {second.get(), w.get()}) {
            if (!in) continue;
            ASSERT_TRUE(testsupport::WaitUntil([&] {
                return !in->CanvFileList()->ShowsBusyWheel() && PaneRows(*in->CanvFileList()) == kAll;
            })) << testing::PrintToString(PaneRows(*in->CanvFileList()));
        }
        ASSERT_TRUE(front(*w));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeRows(*tree) == "P .a .b" && TreeSettled(); }))
            << TreeRows(*tree);

        const auto showFromTree = [&](const std::string& folder) {
            ClickTreeRow(folder);
            return testsupport::WaitUntil([&] { return Shown(*w) == folder && TreeSettled(); });
        };
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            std::istringstream words(step);
            std::string what;
            Names names;
            words >> what;
            for (std::string name; words >> name;) names.push_back(name);
            if (what == "x" || what == "c" || what == "2x") {
                TrovexWND& in = what == "2x" ? *second : *w;
                ASSERT_TRUE(front(in));
                for (size_t i = 0; i < names.size(); ++i)
                    ClickPaneRowIn(in, names[i], i ? Qt::ControlModifier : Qt::NoModifier);
                fw::test::KeyPress(in, what == "c" ? Qt::Key_C : Qt::Key_X, Qt::ControlModifier);
                for (const auto& name : names)
                    EXPECT_EQ(PaneIndexOf(*in.CanvFileList(), name) >= 0, what == "c") << name;
            } else if (what == "tx") {
                ASSERT_TRUE(front(*w));
                ASSERT_TRUE(showFromTree(p + "/" + names[0]));
                ASSERT_TRUE(testsupport::WaitUntil([&] {
                    return tree->HasFocus && tree->SelCount() == 1 &&
                           tree->Selected(TreeRowOf(*tree, p + "/" + names[0]));
                }));
                Press(Qt::Key_X);
                EXPECT_EQ(TreeRowOf(*tree, p + "/" + names[0]), -1) << "a cut takes the row out";
                ASSERT_TRUE(showFromTree(p));
                ASSERT_TRUE(testsupport::WaitUntil([&] { return !pane->ShowsBusyWheel() && pane->ListCount() >= 0; }));
            } else if (what == "rm") {
                ASSERT_TRUE(std::filesystem::remove(p + "/" + names[0]));
            } else if (what == "v") {
                ASSERT_TRUE(showFromTree(p + "/" + names[0]));
                Press(Qt::Key_V);
                ASSERT_TRUE(showFromTree(p));
            }
        }

        const auto settled = [&](const Names& rows, const std::string& treeRows, const Names& secondRows) {
            return testsupport::WaitUntil([&] {
                return PaneRows(*pane) == rows && TreeRows(*tree) == treeRows && TreeSettled() &&
                       (!second || PaneRows(*second->CanvFileList()) == secondRows);
            });
        };
        EXPECT_TRUE(settled(c.rowsAfter, c.treeAfter, c.secondAfter))
            << testing::PrintToString(PaneRows(*pane)) << " " << TreeRows(*tree) << " "
            << (second ? testing::PrintToString(PaneRows(*second->CanvFileList())) : "");
        // Merged again for a change of its own, the folder shows the same.
        testfs::WriteFile(p + "/zz", "z");
        const auto withZz = [](Names rows) {
            if (!rows.empty()) rows.push_back("zz");
            return rows;
        };
        EXPECT_TRUE(settled(withZz(c.rowsAfter), c.treeAfter, withZz(c.secondAfter)))
            << testing::PrintToString(PaneRows(*pane)) << " " << TreeRows(*tree) << " "
            << (second ? testing::PrintToString(PaneRows(*second->CanvFileList())) : "");
        EXPECT_EQ(alerts.texts.size(), 0u) << alerts.All();
        EXPECT_EQ(fw::BeepCount() - beeps, 0);

        // A tree row shown again shows its folder when clicked.
        if (*c.treeAgain) {
            ASSERT_TRUE(front(*w));
            EXPECT_TRUE(showFromTree(p + "/" + c.treeAgain)) << Shown(*w);
            ASSERT_TRUE(showFromTree(p));
        }
        // A click on a row shown again chooses its file, and Ctrl+C takes that very file; the
        // copy takes the place of the cut, so every item of the folder shows in every view.
        const std::string chosen = *c.again ? c.again : "f0";
        ASSERT_TRUE(front(*w));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return PaneIndexOf(*pane, chosen) >= 0; }));
        ClickPaneRow(chosen);
        EXPECT_EQ(PaneSelection(), Names{chosen});
        Press(Qt::Key_C);
        ASSERT_EQ(MGlobals::ToPaste.Count(), 1);
        EXPECT_EQ(FileCommands::ResolveAlias(MGlobals::ToPaste[0])->NativePath(), p + "/" + chosen);
        Names onDisk;
        std::string folders = "P";
        for (const auto& [path, node] : testfs::Snap(p)) {
            if (path.empty() || path.find('/') != std::string::npos) continue;
            onDisk.push_back(path);
            if (node.type == 'd') folders += " ." + path;
        }
        EXPECT_TRUE(settled(onDisk, folders, second ? onDisk : Names{}))
            << testing::PrintToString(PaneRows(*pane)) << " " << TreeRows(*tree) << " "
            << (second ? testing::PrintToString(PaneRows(*second->CanvFileList())) : "");
        if (second) second->Close();
        MGlobals::ToPaste.Clear();
    }
}

// A folder cut in the tree leaves it at once; pasted into its own folder its row shows there
// again as it was, open with what was open below it, and a click on it shows the folder; pasted into another it stays out of the tree's
// first folder and shows in the pane, which shows the folder it went to.
TEST_F(CutAndPaste, PastedTreeRowsShowWhereTheirFoldersAre)
{
    struct Case {
        const char* name;
        std::string pasteIn;   // the folder shown when Ctrl+V is pressed
        const char* rowsAfter;
        bool moved;
    };
    const Case cases[] = {
        {"back into its own folder", p, "P .a ..s .b", false},
        {"into another folder", p + "/b", "P .b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Open in the tree: its row goes with what shows below it, and stays out.
        if (!testfs::Exists(p + "/a/s")) testfs::MakeDir(p + "/a/s");
        ClickTreeRow(p);
        ClickTreeRow(p + "/a");
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == p + "/a" && TreeSettled(); }));
        tree->Expanded(TreeRowOf(*tree, p + "/a"), true);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeRows(*tree) == "P .a ..s .b" && TreeSettled(); }))
            << TreeRows(*tree);
        // The cut goes to the tree: it has the focus, with the open folder chosen.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return tree->HasFocus && tree->SelCount() == 1 && tree->Selected(TreeRowOf(*tree, p + "/a"));
        })) << tree->HasFocus
            << " " << tree->SelCount();
        Press(Qt::Key_X);
        ASSERT_EQ(TreeRows(*tree), "P .b") << "a cut takes the row out";
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TreeSettled(); }));
        ASSERT_EQ(TreeRows(*tree), "P .b") << "a cut row stays out until the paste";
        ClickTreeRow(c.pasteIn);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == c.pasteIn && TreeSettled(); }))
            << Shown(*w) << " " << TreeRows(*tree);
        Press(Qt::Key_V);
        EXPECT_EQ(testfs::Exists(p + "/b/a"), c.moved);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return TreeRows(*tree) == c.rowsAfter && TreeSettled(); }))
            << TreeRows(*tree);
        if (c.moved) {
            EXPECT_TRUE(testsupport::WaitUntil([&] { return PaneRows(*pane) == Names{"a"}; }))
                << testing::PrintToString(PaneRows(*pane));
            continue;
        }
        ClickTreeRow(p + "/a");
        EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown(*w) == p + "/a"; })) << Shown(*w);
    }
}

}   // namespace
