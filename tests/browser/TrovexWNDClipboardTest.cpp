#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/fsys/Fsys.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/PostToMainThread.h"
#include "support/EventWait.h"
#include "support/NoticesHeld.h"
#include "support/StatWatch.h"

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

// The clipboard names the object that was cut, not whatever is later found under its name.
TEST_F(Clipboard, AFileSwappedInUnderACutNameStays)
{
    Select({"f1"});
    win->ToPasteFiles(true);
    ASSERT_EQ(::rename((src + "/f1").c_str(), (temp / "away").c_str()), 0);
    testfs::WriteFile(src + "/f1", "new");
    win->PasteFiles(Item(temp / "one"));
    EXPECT_EQ(Listing(temp / "one"), Names{});
    EXPECT_EQ(testfs::ReadFile(src + "/f1"), "new");
    EXPECT_EQ(testfs::ReadFile(temp / "away"), "1");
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

}   // namespace
