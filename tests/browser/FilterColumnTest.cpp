// The filter column in a real browser window: the drawer the program's opener makes, docked at
// the window's right, following the pane's selection, taking a search's hits, opening found
// folders in the browser, scrolling, its popup and its narrowing away.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "Access.h"
#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "PaneFixture.h"
#include "bars/Tabs.h"
#include "browser/TrovexWND.h"
#include "controls/NotifyingEditField.h"
#include "controls/SearchFieldCanvas.h"
#include "fs/FastFolderItem.h"
#include "platform/fw/controls/ProgressWheel.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/ModalKeys.h"
#include "support/TestHarness.h"
#include "tools/filters/FilterFolderDRW.h"
#include "tools/filters/NewFilterWND.h"
#include "tools/search/SearchTask.h"

namespace {

// A search whose walk the test drives: Run puts the first `firstPart` hits into the list and
// leaves the rest for Finish, as a walk held half-way.
class ScriptedSearch : public SearchTask {
public:
    // Rows left by an earlier listing go first, so what the column shows afterwards came from this
    // search alone. The counters are not reset here: the opener set in SetUp makes a new object
    // for each search, so next_ starts at 0.
    void Run() override
    {
        if (auto list = theList.Get()) list->DeleteAllFiles();
        AddUpTo(firstPart);
    }
    // Goes on from next_, so hits that Run listed are not added twice. After Stop it adds nothing,
    // which is how the tests show that a stopped walk stays stopped.
    void Finish() { AddUpTo(hits.size()); }
    // Counts its calls for the tests and sets the flag that turns a later Finish into a no-op.
    // Rows already listed stay.
    void Stop() override
    {
        ++stops;
        stopped_ = true;
        if (auto wheel = Arrows.Get()) wheel->Visible = false;
    }

    std::vector<std::string> hits;   // paths
    size_t firstPart = 0;
    int32_t stops = 0;

private:
    // The argument is a total, not an increment. With four hits and firstPart 2, Run adds hits 0
    // and 1 and leaves next_ at 2; Finish then passes 4 and adds hits 2 and 3. A total beyond the
    // number of hits ends at the last one.
    void AddUpTo(size_t n)
    {
        auto list = theList.Get();
        if (stopped_ || !list) return;
        for (; next_ < n && next_ < hits.size(); ++next_)
            list->AddFile(fw::New<FastFolderItem>(fw::FolderItem::FromPath(hits[next_])), 0);
        list->Update();
    }
    size_t next_ = 0;
    bool stopped_ = false;
};

class FilterColumnTest : public PaneTestBase<TrovexWND> {
protected:
    // The tests count on these numbers: beta holds two rows, inner and one.txt, so its last index
    // is 1, and inner holds deep.txt alone.
    void MakeFiles() override
    {
        testfs::MakeDir(FixturePath() + "/beta/inner");
        testfs::WriteFile(FixturePath() + "/beta/inner/deep.txt", "deep");
        testfs::WriteFile(FixturePath() + "/beta/one.txt", "one");
    }
    void SetUp() override
    {
        PaneTestBase::SetUp();
        // The recording host would otherwise note the call in place of opening a tool window;
        // these tests need the real drawer.
        host.openers().filterDrawer = [](fw::Window& window) { return FilterFolderDRW::OpenFor(window); };
        // Reads hits and firstPart at the moment the search is made and copies them, so a test
        // must set both before it calls Search. The fixture keeps a shared reference to the newest
        // search, through which the test calls Finish and reads stops.
        host.openers().searchTask = [this] {
            search = std::make_shared<ScriptedSearch>();
            search->hits = hits;
            search->firstPart = firstPart;
            return fw::Ref<SearchTask>(search);
        };
        w->Show();
        // Tests press on rows of the pane right after setup, so the listing has to be in first.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return IndexOf("gamma.txt") >= 0; }));
    }
    void TearDown() override
    {
        search = nullptr;
        PaneTestBase::TearDown();
    }

    // The drawer the window holds, as the program made it.
    fw::Ref<FilterFolderDRW> Drawer() const
    {
        // The drawer is recognised by the list it shares with the window's pFilterFolder, so a
        // drawer of another window or one that has been replaced is passed over. The result is
        // null when the window holds none.
        if (!w->pFilterFolder) return nullptr;
        const auto list = w->pFilterFolder->FilterFileLst();
        for (int32_t i = 0; i < fw::WindowCount(); ++i)
            if (auto d = fw::WindowAt(i).As<FilterFolderDRW>(); d && d->FilterFileLst() == list) return d;
        return nullptr;
    }
    // Needs a drawer: the result of Drawer() is used without a check, so show the column or run a
    // search first.
    fw::Ref<cFileLister> Column() const { return Drawer()->FilterFileLst(); }
    std::vector<std::string> ColumnRows() const { return PaneRows(*Column()); }
    void ShowColumn()
    {
        // The menu command toggles the column, so with the column already showing it would close
        // it.
        ASSERT_FALSE(w->FilterWindowVisible);
        w->RunMenuHandler("ViewShowFilterColumn", -1);
        ASSERT_TRUE(w->FilterWindowVisible);
        ASSERT_TRUE(Drawer());
    }
    // Lists the folder in the column and waits for the listing.
    void ListInColumn(const std::string& path, int32_t rows)
    {
        Drawer()->FilterFiles(fw::FolderItem::FromPath(path));
        // ListCount of a file list is the index of its last row, -1 when empty. Two rows give 1,
        // hence the added 1.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Column()->ListCount() + 1 == rows; })) << path;
    }
    void Search(const std::string& text)
    {
        w->EdiRoundField()->SetFocus();
        w->EdiRoundField()->Text = text;
        fw::test::KeyPress(*w, "\r");
    }
    // A point on the column's row, in the drawer's coordinates.
    Point OnColumnRow(int32_t index) const
    {
        // An item's x and y count from the start of the list's content. Adding the list's place in
        // the drawer and taking off the scroll position gives the point to press, 30 pixels into
        // the row and at half its height.
        const auto list = Column();
        const auto item = list->Item(index);
        return {list->Left + item->x + 30 - list->ScrollPositionX,
                list->Top + item->y + item->Height / 2 - list->ScrollPositionY};
    }
    void DoubleClickColumnRow(int32_t index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Point p = OnColumnRow(index);
        // Looked up once and held, so both clicks go to the same drawer whatever the first one
        // sets off.
        auto drawer = Drawer();
        for (int i = 0; i < 2; ++i) {
            fw::test::MouseDown(*drawer, p.x, p.y, Qt::LeftButton, modifiers);
            fw::test::MouseUp(*drawer, p.x, p.y);
        }
        // The clock moves only after the second click, so the two fall on the same tick and a
        // later press starts a new click.
        now_ += 100;
    }

    testsupport::RecordingOpeners<BrowserHostImpl> host;
    std::shared_ptr<ScriptedSearch> search;
    std::vector<std::string> hits;
    size_t firstPart = 0;
};

}   // namespace

TEST_F(FilterColumnTest, TheDrawerIsDockedAtTheWindowsRightWithItsPopupRows)
{
    ShowColumn();
    const auto drawer = Drawer();
    EXPECT_EQ(drawer->DrawerParent(), w.get());
    const auto docks = w->host()->findChildren<QDockWidget*>();
    ASSERT_EQ(docks.size(), 1);
    EXPECT_EQ(w->host()->dockWidgetArea(docks[0]), Qt::RightDockWidgetArea);
    const auto popup = drawer->PopupMenu1();
    // The popup's ListCount is a true count, 3 for rows 0 to 2, unlike that of the file lists,
    // which gives the last index.
    ASSERT_EQ(popup->ListCount(), 3);
    EXPECT_EQ(popup->List(0), "None");
    EXPECT_EQ(popup->List(2), "New Filter...");
    EXPECT_EQ(popup->ListIndex(), FilterFolderDRW::kNoneRow);
    // With "None" chosen there is no filter to edit or remove, so both buttons are off.
    EXPECT_FALSE(drawer->btnEdit()->Enabled());
    EXPECT_FALSE(drawer->BTNAddRemove()->RemoveEnabled());
    EXPECT_EQ(drawer->txtFilter()->Text(), "Filter");
}

TEST_F(FilterColumnTest, ReturnShowsTheColumnAndRowsAppearBeforeTheWalkEnds)
{
    hits = {FixturePath() + "/alpha.txt", FixturePath() + "/beta", FixturePath() + "/beta/one.txt",
            FixturePath() + "/gamma.txt"};
    firstPart = 2;
    Search("a");
    ASSERT_TRUE(w->FilterWindowVisible);
    ASSERT_TRUE(search);
    ASSERT_TRUE(Drawer());
    // The search writes straight into the drawer's own list; the same object is expected here, not
    // a list with equal rows.
    EXPECT_EQ(search->theList.Get().get(), Column().get());
    EXPECT_EQ(ColumnRows(), (std::vector<std::string>{"alpha.txt", "beta"})) << "held half-way";
    search->Finish();
    // The rows keep the order in which the hits came: one.txt stands before gamma.txt because it
    // was found first.
    EXPECT_EQ(ColumnRows(), (std::vector<std::string>{"alpha.txt", "beta", "one.txt", "gamma.txt"}));
}

TEST_F(FilterColumnTest, TheClearButtonStopsTheSearchFillingTheColumn)
{
    hits = {FixturePath() + "/alpha.txt", FixturePath() + "/gamma.txt"};
    firstPart = 1;
    Search("a");
    ASSERT_TRUE(search);
    w->CNVRoundField()->ClearClicked();
    EXPECT_EQ(search->stops, 1);
    // One hit of two was listed before the stop, so without the stopped flag this call would add
    // gamma.txt.
    search->Finish();
    EXPECT_EQ(ColumnRows(), (std::vector<std::string>{"alpha.txt"}));
}

// Closing the column by its command, or the window, stops the search that fills it.
TEST_F(FilterColumnTest, ClosingTheColumnOrTheWindowStopsTheSearch)
{
    for (const bool closeWindow : {false, true}) {
        // The first pass ends with the column closed. This opens it again, so the second search
        // starts with the column already showing.
        if (closeWindow) w->RunMenuHandler("ViewShowFilterColumn", -1);
        // firstPart is still 0, so Run lists nothing and the hit is still to come when the column
        // or window closes.
        hits = {FixturePath() + "/alpha.txt"};
        Search("a");
        ASSERT_TRUE(search);
        const auto running = search;
        // Taken before closing, while the window still holds the drawer, so that its state can be
        // asked for afterwards.
        const auto drawer = Drawer();
        if (closeWindow) w->Close();
        else w->RunMenuHandler("ViewShowFilterColumn", -1);
        // At least one stop is enough, since closing may ask for it by more than one path.
        EXPECT_GE(running->stops, 1) << closeWindow;
        EXPECT_FALSE(drawer->IsOpen()) << closeWindow;
    }
}

TEST_F(FilterColumnTest, SelectingAFolderListsItAndAFileEmptiesTheList)
{
    ShowColumn();
    Press(OffName("beta"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Column()->ListCount() == 1; }));
    EXPECT_EQ(ColumnRows(), (std::vector<std::string>{"inner", "one.txt"}));
    Press(OffName("alpha.txt"));
    // No wait here: the list has to be empty as soon as the press is over.
    EXPECT_EQ(Column()->ListCount(), -1);
}

TEST_F(FilterColumnTest, MovingTheWindowEmptiesTheListUnlessTheFlagKeepsIt)
{
    ShowColumn();
    struct Case {
        bool keep;
        int32_t lastIndex;
    } cases[] = {{false, -1}, {true, 1}};
    for (const auto& c : cases) {
        // Listed afresh for each case, because the first case empties the column.
        ListInColumn(FixturePath() + "/beta", 2);
        w->DontRemoveFilterColumnFiles = c.keep;
        w->SetCurrFolder(fw::FolderItem::FromPath(FixturePath() + "/beta"));
        // Put back at once, so that the flag covers this one move and not the listing of a later
        // case.
        w->DontRemoveFilterColumnFiles = false;
        EXPECT_EQ(Column()->ListCount(), c.lastIndex) << c.keep;
    }
}

// A found folder double-clicked: the column lists it and keeps it, the search stops, and the
// browser shows the folder holding it, as one step of its history.
TEST_F(FilterColumnTest, AFoundFolderDoubleClickedStaysListedWhileTheBrowserShowsItsParent)
{
    hits = {FixturePath() + "/beta/inner", FixturePath() + "/gamma.txt"};
    // Only the folder is listed and gamma.txt is still to come, so the double-click meets a search
    // that has not finished.
    firstPart = 1;
    Search("inner");
    ASSERT_EQ(ColumnRows(), (std::vector<std::string>{"inner"}));
    const int64_t historyBefore = TrovexWNDTestAccess::Entries(*w);

    DoubleClickColumnRow(0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Shown() == FixturePath() + "/beta"; })) << Shown();
    EXPECT_EQ(search->stops, 1);
    // These are the contents of inner, not the search's hit. A move of the browser would normally
    // empty the column, so this also shows that the list was kept across the move.
    EXPECT_EQ(ColumnRows(), (std::vector<std::string>{"deep.txt"}));
    EXPECT_EQ(TrovexWNDTestAccess::Entries(*w), historyBefore + 1);
    // Left set, the flag would keep old rows in the column on the window's next move.
    EXPECT_FALSE(w->DontRemoveFilterColumnFiles);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return IndexOf("one.txt") >= 0; }));
}

// The drawer acts on its own window, whichever browser window was activated last.
TEST_F(FilterColumnTest, CtrlDoubleClickOpensTheFolderInANewSelectedTabOfItsOwnWindow)
{
    ShowColumn();
    ListInColumn(FixturePath() + "/beta", 2);
    const auto other = fw::New<TrovexWND>(false);
    // Makes the other window the application's main one, so a drawer that went by MainWin would
    // add its tab there and fail the two counts below.
    app->MainWin = other;
    const int32_t tabs = w->TabBar()->TabCount();
    const int32_t otherTabs = other->TabBar()->TabCount();
    DoubleClickColumnRow(PaneIndexOf(*Column(), "inner"), Qt::ControlModifier);
    ASSERT_EQ(w->TabBar()->TabCount(), tabs + 1) << tabs;
    EXPECT_EQ(other->TabBar()->TabCount(), otherTabs);
    EXPECT_EQ(w->TabBar()->ActiveTab()->GetFile()->NativePath(), FixturePath() + "/beta/inner");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Shown() == FixturePath() + "/beta/inner"; })) << Shown();
    EXPECT_EQ(Column()->ListCount(), -1) << "the window moved to another folder";
}

// The list answers a press with True, so the clicked row is reported through Change.
TEST_F(FilterColumnTest, APressOnAColumnRowSelectsItAndReportsIt)
{
    ShowColumn();
    ListInColumn(FixturePath() + "/beta", 2);
    std::vector<std::string> changed;
    // A null file is recorded as well, so a report of an emptied selection would show up as an
    // extra entry. The comparison below therefore also checks that one press gives one report.
    Column()->Change = [&](fw::Ref<fw::FolderItem> file) { changed.push_back(file ? file->Name() : "<nil>"); };
    const Point p = OnColumnRow(PaneIndexOf(*Column(), "one.txt"));
    fw::test::MouseDown(*Drawer(), p.x, p.y);
    fw::test::MouseUp(*Drawer(), p.x, p.y);
    EXPECT_EQ(changed, (std::vector<std::string>{"one.txt"}));
    EXPECT_TRUE(Column()->IsSelected(PaneIndexOf(*Column(), "one.txt")));
}

// At icon size 16 a row is 20 high; the bar counts in its page step of 16.
TEST_F(FilterColumnTest, AHundredRowsScrollSixteenPixelsAStepAndTheEndShowsTheLastRow)
{
    testfs::MakeDir(FixturePath() + "/many");
    // Starting at 1000 gives every name four digits, f1000 to f1099, so sorting by name and by
    // number agree.
    for (int i = 0; i < 100; ++i) testfs::WriteFile(FixturePath() + "/many/f" + std::to_string(1000 + i), "");
    ShowColumn();
    ListInColumn(FixturePath() + "/many", 100);
    const auto list = Column();
    const auto bar = Drawer()->ScrollBar1();
    ASSERT_GT(bar->Maximum(), 0);
    for (int32_t step : {1, 2, 5}) {
        bar->Value = step;
        // Step 5 must give 80 pixels, which is four rows of 20; steps 1 and 2 end inside a row.
        EXPECT_EQ(list->ScrollPositionY, 16 * step);
    }
    bar->Value = bar->Maximum();
    const auto last = list->Item(99);
    // Together the two checks ask for the whole last row in view: its bottom not below the list's
    // edge and its top not above it. The exact position is left open, as steps of 16 need not end
    // on a row's edge.
    EXPECT_LE(last->y + last->Height - list->ScrollPositionY, list->Height());
    EXPECT_GE(last->y - list->ScrollPositionY, 0);
    EXPECT_TRUE(list->HasFocus) << "the bar gives the list the focus";
}

// With the column's list focused, the window's commands take its selection, not the pane's.
TEST_F(FilterColumnTest, TheFocusedColumnGivesTheWindowItsSelection)
{
    ShowColumn();
    ListInColumn(FixturePath() + "/beta", 2);
    Select("gamma.txt");
    const auto list = Column();
    // Both lists hold a selection from here on, so the focus alone decides which one the window
    // takes.
    list->Selected(PaneIndexOf(*list, "one.txt"), true);
    struct Case {
        bool columnFocused;
        std::string taken;
    } cases[] = {{true, "one.txt"}, {false, "gamma.txt"}};
    for (const auto& c : cases) {
        if (c.columnFocused) {
            // Called directly, as if the bar had moved, because that hands the focus to the
            // column's list.
            Drawer()->ScrollBar1()->ValueChanged();
        } else {
            Pane()->SetFocus();
            list->HasFocus = false;
            Pane()->HasFocus = true;
        }
        TrovexWNDTestAccess::GetSelectedFiles(*w);
        ASSERT_EQ(w->SelectedFiles.Count(), 1) << c.taken;
        EXPECT_EQ(FileCommands::ResolveAlias(w->SelectedFiles[0])->Name(), c.taken);
    }
}

// The new-filter row opens the editor and chooses "None" again; the Change that raises lists
// the column's folder once, and nothing loops.
TEST_F(FilterColumnTest, TheNewFilterRowOpensTheEditorAndListsOnce)
{
    ShowColumn();
    ListInColumn(FixturePath() + "/beta", 2);
    const auto drawer = Drawer();
    // The number goes up with each listing, so comparing it before and after shows one listing
    // exactly, where comparing rows could not tell one from several.
    const uint64_t listings = Column()->ListingNumber();
    drawer->PopupMenu1()->ListIndex = FilterFolderDRW::kNewFilterRow;
    EXPECT_EQ(Column()->ListingNumber(), listings + 1);
    EXPECT_EQ(drawer->PopupMenu1()->ListIndex(), FilterFolderDRW::kNoneRow);
    EXPECT_FALSE(drawer->btnEdit()->Enabled());
    const auto editor = NewFilterWND::Instance();
    EXPECT_TRUE(editor->IsOpen());
    EXPECT_EQ(editor->pFilterWindow.lock().get(), drawer.get());
    editor->Close();

    drawer->BTNAddRemove()->PushAdd();
    const auto again = NewFilterWND::Instance();
    // The first editor is still held by the test, so its address cannot have been reused and
    // differing pointers prove a new window.
    EXPECT_NE(again.get(), editor.get());
    EXPECT_EQ(again->pFilterWindow.lock().get(), drawer.get());
    again->Close();
}

// A click on the drawer's add button opens the editor as a movable modal dialog: Qt's modal
// window, with a title bar to move it by, over the drawer it remembers. The user's Escape goes
// to it and cancels it.
TEST_F(FilterColumnTest, TheAddButtonOpensTheEditorAsAMovableModalDialog)
{
    ShowColumn();
    const auto drawer = Drawer();
    const auto add = drawer->BTNAddRemove();
    // Weak, so that the test does not keep the editor alive; the wait at the end takes either a
    // destroyed or a closed editor as done.
    std::weak_ptr<fw::Window> editor;
    bool wasEditor = false, dialogWithTitle = false;
    FilterFolderDRW* remembered = nullptr;
    // Set up before the click, so that it is in place when the modal window comes up.
    testsupport::ModalWatch user([&](QWidget& modal) {
        if (auto* filter = dynamic_cast<NewFilterWND*>(fw::Window::FromWidget(&modal))) {
            editor = filter->shared_from_this();
            wasEditor = true;
            remembered = filter->pFilterWindow.lock().get();
        }
        // Qt's window types share bits: Dialog is 3 and a plain Window is 1, so a bare bit test
        // would accept a plain window too. The type is therefore masked out and compared whole.
        dialogWithTitle =
            (modal.windowFlags() & Qt::WindowType_Mask) == Qt::Dialog && (modal.windowFlags() & Qt::WindowTitleHint);
        // Sent to whatever modal window came up, the editor or not, so that an unexpected one is
        // also asked to close and the check of wasEditor can report it.
        testsupport::KeyToWindow(*modal.windowHandle(), Qt::Key_Escape);
    });

    fw::test::Click(*drawer, add->Left() + 4, add->Top() + add->Height() / 2);

    ASSERT_TRUE(testsupport::WaitUntil([&] { return user.Acted(); }));
    ASSERT_TRUE(wasEditor) << "the modal window is the filter editor";
    EXPECT_TRUE(dialogWithTitle);
    EXPECT_EQ(remembered, drawer.get());
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const auto open = editor.lock();
        return !open || !open->IsOpen();
    }));
    EXPECT_FALSE(user.GaveUp());
}

// A drawer narrowed to its least width counts as hidden: it stays, and the next command
// makes a new drawer in its place.
TEST_F(FilterColumnTest, ADrawerNarrowedToItsLeastWidthCountsAsHidden)
{
    ShowColumn();
    // Held for the whole test, so the replaced drawer can still be asked whether it is open and
    // compared with its successor.
    const auto first = Drawer();
    const auto docks = w->host()->findChildren<QDockWidget*>();
    ASSERT_EQ(docks.size(), 1);
    // Widened first, so the drawer is clearly above its least width and the later change to hidden
    // comes from the narrowing alone.
    w->host()->resizeDocks({docks[0]}, {400}, Qt::Horizontal);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return first->Width() > 150; }));
    EXPECT_TRUE(w->FilterWindowVisible);
    // Asks for less than the drawer allows; it stops at 150, the width that counts as hidden.
    w->host()->resizeDocks({docks[0]}, {100}, Qt::Horizontal);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return first->Width() == 150; })) << first->Width();
    EXPECT_FALSE(w->FilterWindowVisible);
    EXPECT_TRUE(first->IsOpen());

    w->RunMenuHandler("ViewShowFilterColumn", -1);
    EXPECT_TRUE(w->FilterWindowVisible);
    EXPECT_NE(Drawer().get(), first.get());
    EXPECT_FALSE(first->IsOpen());
}

TEST_F(FilterColumnTest, PictureOfTheColumnFullOfHits)
{
    testfs::MakeDir(FixturePath() + "/many");
    for (int i = 0; i < 40; ++i) {
        // Every third name, from 0 to 39, is a folder without an ending: 14 folders among 26 text
        // files, so the picture shows both kinds of row.
        const std::string name = FixturePath() + "/many/report " + std::to_string(i) + (i % 3 ? ".txt" : "");
        if (i % 3) testfs::WriteFile(name, "x");
        else testfs::MakeDir(name);
        hits.push_back(name);
    }
    // All the hits come with Run, so Finish is not needed; the last index is then 39 for 40 rows.
    firstPart = hits.size();
    Search("report");
    ASSERT_EQ(Column()->ListCount(), 39);
    EXPECT_TRUE(fw::test::SavePNG(*w, fw::test::BuildFolderPNG("filter-column-hits")));
}
