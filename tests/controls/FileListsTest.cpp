// The flat file list: listing a folder, Ctrl+Delete, opening items, stopping a long listing,
// and a property test of the rows against their files under a random mix of operations.
#include "FileListFixture.h"

#include <QKeyEvent>
#include <QWidget>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/MGlobals.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/runtime/EventLoop.h"
#include "platform/fw/values/Text.h"
#include "support/TestHarness.h"

using namespace listtest;
using fw::Ref;
using Names = std::vector<std::string>;

namespace {

// Runs the flat file list against real files in a temporary folder, checking its rows, file
// references and size cells after each kind of operation. Keys are sent through the window, so
// tests that use them give the list focus first. Opening is observed through two hooks, a launch
// handler and ListFiles::MainWin, with RecordingBrowser noting the calls it gets. The last test
// keeps a plain vector of names beside the list and compares both after each step. TearDown resets
// the globals and hooks before the base fixture closes the windows.
class FileListsTest : public ListFixture {
protected:
    void TearDown() override
    {
        MGlobals::ShowInvisibles = false;
        ListFiles::MainWin = nullptr;
        // The handler and the MainWin function set by the opening test refer to locals of its
        // body, which are gone by now, so both are dropped before the windows close.
        fw::SetLaunchHandler(nullptr);
        ListFixture::TearDown();
    }
    static Names Sorted(Names n)
    {
        // The order in which a folder yields its entries is not fixed, so both sides are compared
        // in byte order, where ".dot" comes before "alias".
        std::sort(n.begin(), n.end());
        return n;
    }
};

// A main browser window that records what it was asked.
class RecordingBrowser : public ListFilesBrowser {
public:
    // Calls in the order they arrive, each as "current " or "tree " plus the folder's name, so one
    // comparison checks both the calls and their order.
    std::vector<std::string> calls;
    void SetCurrFolder(const Ref<fw::FolderItem>& folder) override { calls.push_back("current " + folder->Name()); }
    void ExpandParents(const Ref<fw::FolderItem>& folder) override { calls.push_back("tree " + folder->Name()); }
};

std::string Key(char c) { return std::string(1, c); }

}   // namespace

TEST_F(FileListsTest, ListingAFolderShowsItsItemsAsPlainRowsAndHidesInvisibleOnes)
{
    dir.File("doc.txt", "x");
    dir.Dir("sub");
    dir.Dir("pkg.app");
    dir.Dir("pkg.app/Contents");
    dir.Link(dir / "doc.txt", "alias");
    dir.File(".dot");
    dir.File("named");
    // The .hidden file lists "named", so that ordinary looking file must drop out together with
    // the dot files. With invisibles off, 4 of the 7 items are left.
    dir.File(".hidden", "named\n");
    struct Case {
        bool showInvisibles;
        Names expected;
    } cases[] = {
        {false, {"alias", "doc.txt", "pkg.app", "sub"}},
        {true, {".dot", ".hidden", "alias", "doc.txt", "named", "pkg.app", "sub"}},
    };
    for (const auto& c : cases) {
        MGlobals::ShowInvisibles = c.showInvisibles;
        auto list = DeleteStyleList();
        list->ListFolderContents(dir.Item());
        EXPECT_EQ(Sorted(RowNames(*list)), c.expected);
        // Even "sub" and "pkg.app" must be plain rows, since a flat list has nothing to expand.
        for (int32_t row = 0; row < list->ListCount(); ++row) EXPECT_FALSE(list->RowIsFolder(row));
        EXPECT_EQ(list->FileCount(), list->ListCount());
        EXPECT_FALSE(list->NoUpdate);
        EXPECT_TRUE(FileCommands::EqualMBS(FileCommands::ResolveAlias(list->Folder), dir.Item()));
        // The next case adds its own list at the same place, so this one leaves the window first.
        window->RemoveControl(list);
    }
}

TEST_F(FileListsTest, ListingAppliesTheSortColumnAndAGoneFolderKeepsTheRows)
{
    for (const char* n : {"c", "A", "b"}) dir.File(n, std::string(10, 'x'));
    auto list = DeleteStyleList();
    list->SetColumnSortDirection(0, fw::Listbox::kSortDescending);
    list->HeadingIndex = 0;
    // Names are written by painting; the sort reads them, so paint first.
    list->ListFolderContents(dir.Item());
    // Nothing is painted in this test, so the name cells the sort reads are filled by hand.
    // HeadingIndex is then assigned again to sort by the names now present: descending gives c, b,
    // A.
    for (int32_t row = 0; row < list->ListCount(); ++row) list->SetCell(row, 0, list->GetFileRef(row)->Name());
    list->HeadingIndex = 0;
    EXPECT_EQ(RowNames(*list), (Names{"c", "b", "A"}));

    // Listing a folder that does not exist must leave the three earlier rows in place rather than
    // empty the list.
    list->ListFolderContents(dir.Item("gone"));
    EXPECT_EQ(list->ListCount(), 3);
}

TEST_F(FileListsTest, CtrlDeleteTakesTheSelectedRowsOffAndPlainDeleteDoesNothing)
{
    auto list = DeleteStyleList();
    for (const char* n : {"r0", "r1", "r2", "r3", "r4"}) {
        // Each file holds its own name, two bytes, which is where the "2 bytes" in the size check
        // below comes from.
        dir.File(n, n);
        list->AddFile(dir.Item(n));
    }
    list->SetFocus();
    fw::test::KeyPress(*window, Key(fw::Keys::Backspace), Qt::ControlModifier);   // nothing selected
    EXPECT_EQ(list->ListCount(), 5);
    list->SetSelected(1, true);
    list->SetSelected(3, true);
    // Rows 1 and 3 are selected now, so this shows that the missing Ctrl, and not an empty
    // selection, is what keeps the rows.
    fw::test::KeyPress(*window, Key(fw::Keys::Backspace));
    EXPECT_EQ(list->ListCount(), 5);
    fw::test::KeyPress(*window, Key(fw::Keys::Backspace), Qt::ControlModifier);
    // The two rows are not adjacent: once one is gone the numbers after it shift, and r2 and r4
    // must still survive.
    EXPECT_EQ(RowNames(*list), (Names{"r0", "r2", "r4"}));
    EXPECT_EQ(list->FileCount(), 3);
    for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(list->Cell(row, 3), "2 bytes") << row;
    EXPECT_EQ(list->SelCount(), 0);
    // Files are only taken off the list, never touched.
    for (const char* n : {"r1", "r3"}) EXPECT_TRUE(dir.Exists(n));
}

TEST_F(FileListsTest, OpeningItemsLaunchesFilesAndShowsFoldersInTheMainWindow)
{
    dir.File("doc.txt", "x");
    dir.Dir("folder");
    dir.File("folder/inside");
    dir.Link(dir / "folder", "folder alias");
    // "nowhere" is never created, so this link has no target to open.
    dir.Link(dir / "nowhere", "dangling");
    dir.Dir("tool.app");
    dir.Dir("tool.app/Contents");
    std::vector<std::string> launched;
    // Takes the place of a real launch: it records the last argument and reports 0, so no program
    // is started.
    fw::SetLaunchHandler([&](const std::vector<std::string>& argv) {
        launched.push_back(argv.empty() ? "" : argv.back());
        return 0;
    });
    auto browser = fw::New<RecordingBrowser>();
    struct Case {
        std::string item;
        bool inBrowser;
        bool mainWindow;
        std::vector<std::string> calls;
        bool launches;
        bool beeps;
        // Defaults to false, so only the case that needs it gives a seventh value.
        bool packageContents = false;
    } cases[] = {
        {"tool.app", true, true, {}, true, false},   // a package opens as a whole
        {"tool.app", true, true, {"current tool.app", "tree tool.app"}, false, false, true},
        {"doc.txt", false, false, {}, true, false},
        {"folder", false, true, {}, false, false},   // outside a browser window: nothing
        {"folder alias", true, true, {"current folder", "tree folder"}, false, false},
        {"folder", true, false, {}, false, true},    // no main window
        {"dangling", true, true, {}, false, true},   // no target
        {"gone", true, true, {}, false, true},
    };
    for (const auto& c : cases) {
        auto list = DeleteStyleList();
        list->WithinTrovexWin = c.inBrowser;
        // The case is captured by copy because the function is kept in a static and outlives this
        // pass of the loop. The browser is captured by reference and lives until the test body
        // ends.
        ListFiles::MainWin = [&, c]() -> Ref<ListFilesBrowser> { return c.mainWindow ? browser : nullptr; };
        browser->calls.clear();
        launched.clear();
        // The beep count keeps growing, so each case compares the difference from here.
        const int32_t beeps = fw::BeepCount();
        // With this set to true, tool.app is expected to open like a folder and list "Contents".
        // With false it is launched as a whole.
        MGlobals::HidePackageContents = c.packageContents;
        list->OpenInList2(dir.Item(c.item));
        MGlobals::HidePackageContents = false;
        EXPECT_EQ(browser->calls, c.calls) << c.item;
        EXPECT_EQ(launched.size(), c.launches ? 1u : 0u) << c.item;
        EXPECT_EQ(fw::BeepCount() - beeps, c.beeps ? 1 : 0) << c.item;
        // Where the browser was called, the list itself must also show the opened folder: "inside"
        // when reached through the alias, "Contents" for the package.
        if (!c.calls.empty()) {
            EXPECT_EQ(RowNames(*list), c.packageContents ? Names{"Contents"} : Names{"inside"});
        }
        window->RemoveControl(list);
    }
}

TEST_F(FileListsTest, CtrlPeriodStopsALongListingAndKeepsTheRowsSoFar)
{
    constexpr int kEntries = 100000;
    testfs::MakeDir(dir / "big");
    for (int i = 0; i < kEntries; ++i) {
        const std::string p = dir / ("big/f" + std::to_string(i));
        const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    auto list = DeleteStyleList();
    list->SetFocus();
    // The timer and the posted keys can only be delivered if the listing returns to the event loop
    // while it runs, so the yield interval is lowered to 0 for the call.
    fw::SetYieldInterval(0);
    // Ctrl+. arrives while the listing runs.
    QTimer::singleShot(20, [&] {
        // The event queue takes ownership of posted events and deletes them after delivery, so
        // they must be allocated with new.
        QCoreApplication::postEvent(list->widget(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, "."));
        QCoreApplication::postEvent(list->widget(),
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Period, Qt::ControlModifier, "."));
    });
    list->ListFolderContents(dir.Item("big"));
    // The interval is set outside the fixture and would carry over to later tests, so it goes to
    // 10 before the checks.
    fw::SetYieldInterval(10);
    const int32_t listed = list->ListCount();
    // Both bounds matter: no rows would mean the stop threw the work away or came too early, and
    // all 100000 would mean the key had no effect.
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, kEntries);
    EXPECT_EQ(list->FileCount(), listed);
    EXPECT_FALSE(list->NoUpdate);
    EXPECT_TRUE(FileCommands::EqualMBS(FileCommands::ResolveAlias(list->Folder), dir.Item("big")));
    // A set drops repeats, so equal counts prove that no file was listed twice before the stop.
    std::set<std::string> names;
    for (const auto& n : RowNames(*list)) names.insert(n);
    EXPECT_EQ(static_cast<int32_t>(names.size()), listed);
}

// After any mix of operations each row still stands for its own file: the row's size cell
// (every fixture file has its own size) and its file agree, and the rows are those a model
// of the operations expects.
TEST_F(FileListsTest, PropertyRowsKeepTheirFilesThroughARandomMixOfOperations)
{
    constexpr int kFiles = 40;
    // File f0 holds 1 byte and f39 holds 40, so a size names exactly one file.
    for (int i = 0; i < kFiles; ++i) dir.File("f" + std::to_string(i), std::string(static_cast<size_t>(i + 1), 'x'));
    auto list = DeleteStyleList();
    list->SetFocus();
    std::vector<std::string> model;   // the file name of each row
    // Works out the expected size cell from the name alone: f9 gives "10 bytes", and f0 gives "1
    // bytes" with no singular form.
    auto sizeOf = [&](const std::string& name) { return std::to_string(std::stoi(name.substr(1)) + 1) + " bytes"; };
    // The seed is fixed so that a failing step can be repeated.
    std::mt19937 rng(20261213);
    // Gives 0 to n - 1, so n must be at least 1.
    auto pick = [&](int n) { return static_cast<int32_t>(std::uniform_int_distribution<int>(0, n - 1)(rng)); };

    for (int step = 0; step < 400; ++step) {
        const int op = pick(6);
        std::string what;
        // An empty model forces an add, which keeps the remove and select branches from calling
        // pick(0). The same file may be added more than once.
        if (op == 0 || model.empty()) {
            const std::string n = "f" + std::to_string(pick(kFiles));
            list->AddFile(dir.Item(n));
            model.push_back(n);
            what = "add " + n;
        } else if (op == 1) {
            const std::string n = "f" + std::to_string(pick(kFiles));
            // The extra 1 lets the position equal the row count, which inserts after the last row.
            const int32_t at = pick(static_cast<int>(model.size()) + 1);
            list->InsertFile(at, dir.Item(n));
            model.insert(model.begin() + std::min<size_t>(at, model.size()), n);
            what = "insert " + n;
        } else if (op == 2) {
            const int32_t at = pick(static_cast<int>(model.size()));
            list->RemoveFile(at);
            model.erase(model.begin() + at);
            what = "remove";
        } else if (op == 3) {
            const int32_t column = pick(2) == 0 ? ABetterListbox::kColumnSize : ABetterListbox::kColumnName;
            const bool descending = pick(2) == 1;
            // The rows may never have been painted, so the name cells are written here before a
            // sort by name reads them.
            for (int32_t row = 0; row < list->ListCount(); ++row) list->SetCell(row, 0, list->GetFileRef(row)->Name());
            list->SetColumnSortDirection(column,
                                         descending ? fw::Listbox::kSortDescending : fw::Listbox::kSortAscending);
            list->HeadingIndex = column;
            // The model sorts by the same key; equal keys are the same file name.
            auto key = [&](const std::string& n) {
                return column == ABetterListbox::kColumnName ? 0 : std::stoi(n.substr(1));
            };
            // The number in the name orders files just as their sizes do. Ascending, f1 with 2
            // bytes must precede f9 with 10 bytes, although as text "10 bytes" would come first.
            // Descending uses > and not a negated <, because equal elements must compare false
            // both ways.
            std::stable_sort(model.begin(), model.end(), [&](const std::string& a, const std::string& b) {
                if (column == ABetterListbox::kColumnName)
                    return descending ? fw::CompareCI(a, b) > 0 : fw::CompareCI(a, b) < 0;
                return descending ? key(a) > key(b) : key(a) < key(b);
            });
            what = "sort";
        } else if (op == 4) {
            // Clears what is still selected, so that only the rows picked below, about one in
            // three, are removed. If none is picked, kept equals the model and the key must change
            // nothing.
            list->ListIndex = -1;
            std::vector<std::string> kept;
            for (size_t row = 0; row < model.size(); ++row) {
                if (pick(3) == 0) list->SetSelected(static_cast<int32_t>(row), true);
                else kept.push_back(model[row]);
            }
            fw::test::KeyPress(*window, Key(fw::Keys::Backspace), Qt::ControlModifier);
            model = kept;
            what = "ctrl+delete";
        } else {
            // A row whose file went and came back under the same name stays that file's row.
            const int32_t at = pick(static_cast<int>(model.size()));
            // Selecting a row and deselecting it must leave rows and files as they were, so the
            // model is not touched.
            list->SetSelected(at, true);
            list->SetSelected(at, false);
            what = "select";
        }
        // These are ASSERTs because after one mismatch the later steps would use wrong row
        // numbers. The message gives the step and the operation.
        ASSERT_EQ(list->ListCount(), static_cast<int32_t>(model.size())) << step << " " << what;
        ASSERT_EQ(list->FileCount(), list->ListCount()) << step << " " << what;
        ASSERT_EQ(RowNames(*list), model) << step << " " << what;
        for (int32_t row = 0; row < list->ListCount(); ++row)
            ASSERT_EQ(list->Cell(row, ABetterListbox::kColumnSize), sizeOf(model[static_cast<size_t>(row)]))
                << step << " " << what;
    }
}
