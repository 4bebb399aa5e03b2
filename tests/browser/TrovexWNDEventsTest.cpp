/*
 * Drives browser windows with events, keys, clicks, drops, menu commands and scroll bar values,
 * then checks what changed in the window, its controls, the preferences and the clipboard globals.
 * Tests take their windows from the fixture and reach non-public members through
 * TrovexWNDTestAccess. Modifiers, the pointer position, the contextual-click state and the answer
 * to a pop-up menu come from process-wide overrides, so a test sets one just before the event and
 * it has to be cleared afterwards. Preferences, the completion list and MGlobals are shared
 * between windows too, which is why several tests put them into a known state first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bars/AutoCompleteWindow.h"
#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "bars/Tabs.h"
#include "bars/windowSplitter.h"
#include "Access.h"
#include "BrowserWorld.h"
#include "browser/BrowserHostImpl.h"
#include "support/RecordingHost.h"
#include "tools/search/SearchTask.h"
#include "controls/NotifyingEditField.h"
#include "controls/RenameCell.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/files/StandardFolders.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Graphics.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Picture.h"
#include "prefs/PreferenceKeys.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/TestHarness.h"

namespace {

using fw::FolderItem;
using fw::Ref;

// Adds two path helpers to the shared browser fixture and clears the input overrides that its
// tests set.
class TrovexWNDEventsTest : public BrowserWorld {
protected:
    // The overrides go first, so that the windows the base class still has to close do not run
    // under a test's modifiers or menu answer. That holds also when a failed ASSERT leaves a test
    // before its own reset.
    void TearDown() override
    {
        fw::SetModifiersForTesting(std::nullopt);
        fw::SetPopUpAnswerForTesting(nullptr);
        BrowserWorld::TearDown();
    }
    static std::string Shown(const TrovexWND& w)
    {
        auto f = FileCommands::ResolveAlias(w.CurrFolder);
        return f ? f->NativePath() : std::string("<none>");
    }
    // The argument is appended as it stands, so it needs its own leading slash; an empty one gives
    // the fixture folder itself.
    Ref<FolderItem> Item(const std::string& rel) const { return FolderItem::FromPath(FixturePath() + rel); }
};

// ---- The application's main window ----

TEST_F(TrovexWNDEventsTest, ActivationMakesTheMainWindowAndOnlyItsOwnCloseClearsIt)
{
    auto a = NewWindow();
    auto b = NewWindow();
    a->Event_Activate();
    // MainWin follows the latest activation. When a closes below, b is the main window, so a must
    // not clear the reference; only b's own close does.
    EXPECT_EQ(app->MainWin.get(), a.get());
    b->Event_Activate();
    EXPECT_EQ(app->MainWin.get(), b.get());

    // A background window closing leaves the front one in place.
    a->Close();
    EXPECT_EQ(app->MainWin.get(), b.get());
    b->Close();
    EXPECT_FALSE(app->MainWin);
}

TEST_F(TrovexWNDEventsTest, CloseLeavesTheWindowListAndStoresTheSettings)
{
    // One combination of start preference and current folder, with the default folder expected
    // after closing. With startAtLoc 0 the current folder is stored, or the Desktop if that folder
    // has vanished; with 1 and 2 nothing is stored.
    struct Row {
        int32_t startAtLoc;
        bool currentGone;
        std::string defaultFolder;   // "" for none stored
    };
    // The second row expects this folder as the fallback, so it has to exist in the test's home.
    testfs::MakeDir(HomePath() + "/Desktop");
    const Row rows[] = {
        {0, false, FixturePath() + "/beta"},
        {0, true, HomePath() + "/Desktop"},
        {1, false, ""},
        {2, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.startAtLoc) + (row.currentGone ? " gone" : ""));
        // Cleared for each row, otherwise the folder stored by an earlier row would still be there
        // when the last two rows expect none.
        PreferenceKeys::DefaultFolder.Set(nullptr);
        PreferenceKeys::StartAtLoc.Set(row.startAtLoc);
        ::mkdir((FixturePath() + "/shown").c_str(), 0755);
        auto w = NewWindow();
        TrovexWNDTestAccess::SetCurrFolder(*w, Item(row.currentGone ? "/shown" : "/beta"), true, true);
        // Removed only after the window has moved into it, so the window closes while its current
        // folder points at a path that no longer exists.
        if (row.currentGone) {
            ASSERT_EQ(::rmdir((FixturePath() + "/shown").c_str()), 0);
        }
        // Closing is expected to save this position as the folder list's width, which is read back
        // as 240 below.
        w->RBar()->Left = 240;
        // Compares by identity, so other windows that happen to be open do not affect the answer.
        const auto listed = [&] {
            for (const auto& entry : WindowManager::WindowList())
                if (entry.get() == w.get()) return true;
            return false;
        };
        ASSERT_TRUE(listed());
        w->Close();
        EXPECT_FALSE(listed());
        EXPECT_EQ(PreferenceKeys::FolderListWidth(), 240);
        const Ref<FolderItem> stored = PreferenceKeys::DefaultFolder();
        EXPECT_EQ(stored ? stored->NativePath() : std::string(), row.defaultFolder);
    }
}

TEST_F(TrovexWNDEventsTest, TheCompletionListClosesWithTheWindowAndWhenItMovesOn)
{
    // Four events that must each dismiss the list. They run against a fresh window every time,
    // since the last one closes it.
    const std::function<void(TrovexWND&)> events[] = {
        [](TrovexWND& w) { w.Event_Deactivate(); },
        [](TrovexWND& w) { w.Event_Minimize(); },
        [](TrovexWND& w) { w.Event_Moved(); },
        [](TrovexWND& w) { w.Close(); },
    };
    for (const auto& event : events) {
        auto w = NewWindow();
        auto list = WNDAutoComplete::Instance();
        list->Show();
        // The list is one shared instance, and this flag marks which window's field has it open.
        // Both are set by hand here, so no typing or completion lookup is needed.
        w->PathField()->pAutoCompleteVisible = true;
        ASSERT_TRUE(WNDAutoComplete::OpenInstance());
        event(*w);
        EXPECT_FALSE(w->PathField()->pAutoCompleteVisible);
        EXPECT_FALSE(WNDAutoComplete::OpenInstance());
    }
    // A window whose field has no list open leaves another window's list alone.
    auto w = NewWindow();
    // Only the shared list is shown; this window's field is not flagged as having it open, so
    // deactivating the window must not close it.
    WNDAutoComplete::Instance()->Show();
    w->Event_Deactivate();
    EXPECT_TRUE(WNDAutoComplete::OpenInstance());
}

// ---- Keys ----

TEST_F(TrovexWNDEventsTest, WindowKeysForTabsAndHistory)
{
    testfs::MakeDir(FixturePath() + "/beta/inner");
    testfs::MakeDir(FixturePath() + "/delta");
    // The effect expected of a key. Up, Back, Forward and Nothing each end in a different folder,
    // and the tab cases in a different tab, so no outcome can pass for another.
    enum class Then { NextTab, PreviousTab, Forward, Back, Up, Nothing };
    struct Row {
        const char* label;
        Qt::KeyboardModifiers modifiers;
        char key;
        bool handled;
        Then then;
    };
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // so the names here are those of the physical keys.
    const Qt::KeyboardModifiers command = Qt::ControlModifier, control = Qt::MetaModifier, shift = Qt::ShiftModifier;
    const Row rows[] = {
        {"Control-Tab", control, fw::Keys::Tab, true, Then::NextTab},
        {"Command-Shift-Right", command | shift, fw::Keys::Right, true, Then::NextTab},
        {"Command-Right", command, fw::Keys::Right, true, Then::Forward},
        {"Command-Shift-Left", command | shift, fw::Keys::Left, true, Then::PreviousTab},
        {"Command-Left", command, fw::Keys::Left, true, Then::Back},
        {"Command-Up", command, fw::Keys::Up, true, Then::Up},
        {"Command-Shift-Up", command | shift, fw::Keys::Up, true, Then::Up},
        {"Control-Command-Right", control | command, fw::Keys::Right, true, Then::Forward},
        {"Command-Down", command, fw::Keys::Down, false, Then::Nothing},
        {"Control-Right", control, fw::Keys::Right, false, Then::Nothing},
        {"Right", Qt::NoModifier, fw::Keys::Right, false, Then::Nothing},
        {"Tab", Qt::NoModifier, fw::Keys::Tab, false, Then::Nothing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto w = NewWindow();
        const auto tabs = w->TabBar();
        while (tabs->TabCount() < 3) tabs->mCreateNewTab();
        // The middle of three tabs leaves a neighbour on both sides: next gives 2 and previous
        // gives 0, without touching the ends.
        tabs->SelectTab(1, true);
        // History: fixture, beta/inner, delta; back at beta/inner.
        TrovexWNDTestAccess::SetCurrFolder(*w, Item(""), true, true);
        TrovexWNDTestAccess::SetCurrFolder(*w, Item("/beta/inner"), true, true);
        TrovexWNDTestAccess::SetCurrFolder(*w, Item("/delta"), true, true);
        // Stepping back once leaves an entry on either side: Forward leads to /delta, Back to the
        // fixture folder. Up gives /beta, which is not in the history, so it cannot be mistaken
        // for Back.
        TrovexWNDTestAccess::GoBack(*w);
        ASSERT_EQ(Shown(*w), FixturePath() + "/beta/inner");
        ASSERT_EQ(tabs->ActiveTabIndex(), 1);

        fw::SetModifiersForTesting(row.modifiers);
        EXPECT_EQ(w->Event_KeyDown(std::string(1, row.key)), row.handled);
        // Cleared before the checks and the close, so that only the key event sees the modifiers.
        fw::SetModifiersForTesting(std::nullopt);
        switch (row.then) {
        case Then::NextTab:
            EXPECT_EQ(tabs->ActiveTabIndex(), 2);
            break;
        case Then::PreviousTab:
            EXPECT_EQ(tabs->ActiveTabIndex(), 0);
            break;
        case Then::Forward:
            EXPECT_EQ(Shown(*w), FixturePath() + "/delta");
            break;
        case Then::Back:
            EXPECT_EQ(Shown(*w), FixturePath());
            break;
        case Then::Up:
            EXPECT_EQ(Shown(*w), FixturePath() + "/beta");
            break;
        // An unhandled key must also leave both the tab and the folder where they were.
        case Then::Nothing:
            EXPECT_EQ(tabs->ActiveTabIndex(), 1);
            EXPECT_EQ(Shown(*w), FixturePath() + "/beta/inner");
            break;
        }
        w->Close();
    }
}

// ---- The shelf row ----

// Dark pixels in the band of the hint's line, on a white picture of the window's size.
int32_t InkInHintBand(TrovexWND& w)
{
    // The window's paint handler draws into a picture prepared here, so the result does not depend
    // on what is on screen.
    auto pic = fw::NewPicture(w.Width(), w.Height());
    auto g = pic->Graphics();
    g->ForeColor = fw::Color(255, 255, 255);
    g->FillRect(0, 0, w.Width(), w.Height());
    // The pen goes back to black after the white fill; drawing that relied on the colour left in
    // the graphics would otherwise be invisible.
    g->ForeColor = fw::Color(0, 0, 0);
    w.Event_Paint(g);
    const QImage image = pic->Image();
    // The band is one text ascent high and ends at the baseline, 4 pixels plus an ascent below the
    // path field. With a field at 30, 20 high, and an ascent of 12, the baseline is 66 and rows 54
    // to 66 are counted.
    const int32_t baseline = w.PathField()->Top() + w.PathField()->Height() + g->TextAscent() + 4;
    int32_t ink = 0;
    for (int32_t y = std::max(0, baseline - g->TextAscent()); y <= baseline && y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++ink;
    return ink;
}

TEST_F(TrovexWNDEventsTest, EmptyShelfHintShowsOnlyOnAShownEmptyShelf)
{
    auto w = NewWindow();
    TrovexWNDTestAccess::ShowLinksBar(*w, 0);
    EXPECT_EQ(InkInHintBand(*w), 0) << "hidden shelf";
    TrovexWNDTestAccess::ShowLinksBar(*w, 2);
    EXPECT_GT(InkInHintBand(*w), 0) << "shown, empty shelf";
    // The link exists but has no caption yet, so the shelf still counts as empty and the hint
    // stays.
    const Ref<NavLink> first = w->NewFileLink(1);
    EXPECT_GT(InkInHintBand(*w), 0) << "a first button without caption still counts as empty";
    first->Caption = "beta";
    first->Visible = false;   // keep the button itself out of the picture
    EXPECT_EQ(InkInHintBand(*w), 0) << "a shelved item";
}

TEST_F(TrovexWNDEventsTest, ContextualClickInTheShelfRowOffersTheFourSizes)
{
    auto w = NewWindow();
    TrovexWNDTestAccess::ShowLinksBar(*w, 1);
    QCoreApplication::processEvents();
    const int32_t rowY = w->PathField()->Top() + w->PathField()->Height() + 8;
    // Makes sure the chosen height really lies between the path field and the file list, or the
    // click would test another area.
    ASSERT_LT(rowY, w->CanvFileList()->Top());
    const int32_t x = w->Width() / 2;

    std::vector<std::string> offered;
    // The answer below captures this by reference, so changing it later changes which item gets
    // picked.
    std::string choose = Localization::kShelfSizeLarge();
    // Stands in for the user: it records the texts in menu order and returns the matching item, or
    // null, which acts as a dismissed menu.
    fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> Ref<fw::MenuItem> {
        offered.clear();
        Ref<fw::MenuItem> chosen;
        for (int32_t i = 0; i < menu.Count(); ++i) {
            offered.push_back(menu.Item(i)->Text());
            if (menu.Item(i)->Text() == choose) chosen = menu.Item(i);
        }
        return chosen;
    });

    fw::test::Click(*w, x, rowY, Qt::RightButton);
    EXPECT_EQ(offered, (std::vector<std::string>{Localization::kShelfSizeHide(), Localization::kShelfSizeSmall(),
                                                 Localization::kShelfSizeMedium(), Localization::kShelfSizeLarge()}));
    // The shelf started at size 1, so 63 can only come from the chosen large entry being applied.
    EXPECT_EQ(w->LinksSize, 63);

    // A plain click there, or a dismissed menu, changes nothing.
    offered.clear();
    fw::test::Click(*w, x, w->PathField()->Top() + w->PathField()->Height() + 8);
    EXPECT_TRUE(offered.empty());
    choose = "";
    fw::test::Click(*w, x, w->PathField()->Top() + w->PathField()->Height() + 8, Qt::RightButton);
    // Shows that the menu did open, so the unchanged size below comes from the dismissal and not
    // from a missed click.
    EXPECT_FALSE(offered.empty());
    EXPECT_EQ(w->LinksSize, 63);
    // Outside the row nothing is offered.
    offered.clear();
    // Event_MouseDown receives only coordinates, so the button state has to be supplied through
    // the override.
    fw::SetContextualClick(true);
    // Both edges lie outside the row: the list's first line, and the line at the path field's top
    // plus height. The handler returns false and offers no menu.
    EXPECT_FALSE(w->Event_MouseDown(x, w->CanvFileList()->Top()));
    EXPECT_FALSE(w->Event_MouseDown(x, w->PathField()->Top() + w->PathField()->Height()));
    fw::SetContextualClick(false);
    EXPECT_TRUE(offered.empty());
}

// The names of the items on the window's shelf, in order.
std::vector<std::string> Shelved(const TrovexWND& w)
{
    std::vector<std::string> out;
    // Links count from 1 and the first missing one ends the loop. A link whose item does not
    // resolve is skipped without ending it.
    for (int32_t i = 1; auto link = w.FileLink(i); ++i)
        if (auto item = FileCommands::ResolveAlias(link->TheFile)) out.push_back(item->Name());
    return out;
}

TEST_F(TrovexWNDEventsTest, FilesDroppedInTheShelfRowAreShelved)
{
    auto w = NewWindow();
    TrovexWNDTestAccess::ShowLinksBar(*w, 2);
    QCoreApplication::processEvents();
    const int32_t x = w->Width() / 2;
    const int32_t rowY = w->PathField()->Top() + w->PathField()->Height() + 10;
    ASSERT_LT(rowY, w->List1()->Top());
    auto drag = w->NewDragItem(0, 0, 10, 10);
    drag->FolderItem = Item("/alpha.txt");
    // Adds a second entry to the same drag. The FolderItem set next belongs to it, so the drop
    // carries alpha.txt and beta in that order.
    drag->AddItem(0, 0, 10, 10);
    drag->FolderItem = Item("/beta");

    // The pointer's height decides: in the row every item is shelved.
    const QPoint inRow = w->content()->mapToGlobal(QPoint(x, rowY));
    // The override takes screen coordinates, hence the mapping from the window's content. It must
    // agree with the drop point, because the handler goes by the pointer.
    fw::SetMousePositionForTesting(std::make_pair(inRow.x(), inRow.y()));
    fw::test::DropAt(*w, x, rowY, drag);
    EXPECT_EQ(Shelved(*w), (std::vector<std::string>{"alpha.txt", "beta"}));
    auto one = w->NewDragItem(0, 0, 10, 10);
    one->FolderItem = Item("/gamma.txt");

    // On the path field's bottom edge or the tree's top edge nothing is.
    for (const int32_t y : {w->PathField()->Top() + w->PathField()->Height(), w->List1()->Top()}) {
        const QPoint at = w->content()->mapToGlobal(QPoint(x, y));
        fw::SetMousePositionForTesting(std::make_pair(at.x(), at.y()));
        w->Event_DropObject(one, fw::kDragActionCopy);
        EXPECT_EQ(Shelved(*w).size(), 2u) << y;
    }
    // This class's TearDown does not clear the pointer override, so the test does it itself.
    fw::SetMousePositionForTesting(std::nullopt);
}

// ---- Search and Select All ----

// The count outlives the test's body: the window still stops its search when the fixture
// closes it.
class CountingSearch : public SearchTask {
public:
    // Shares the counter with the test, so a Stop that arrives after the test's locals are gone
    // still writes to live memory.
    explicit CountingSearch(std::shared_ptr<int> stops) : stops_(std::move(stops)) {}
    // Does no work, so the counter changes through Stop calls alone.
    void Run() override {}
    void Stop() override { ++*stops_; }

private:
    std::shared_ptr<int> stops_;
};

TEST_F(TrovexWNDEventsTest, StopSearchStopsTheRunningSearch)
{
    const auto stops = std::make_shared<int>(0);
    testsupport::RecordingOpeners<BrowserHostImpl> host;
    host.search = fw::New<CountingSearch>(stops);
    auto w = NewWindow();
    // With no search started, this must be harmless and leave the counter at 0.
    w->StopSearch();   // none running
    EXPECT_EQ(*stops, 0);
    w->EdiRoundField()->SetFocus();
    w->EdiRoundField()->Text = "alpha";
    w->EdiRoundField()->KeyDown(std::string(1, fw::Keys::Return));
    // Starting a search may itself stop one, so the check below is relative to the count at this
    // point.
    const int afterStart = *stops;
    w->StopSearch();
    EXPECT_EQ(*stops, afterStart + 1);
}

// Edit commands go to the control with the focus: each text field selects its own text, a
// file view selects its items; Copy and Cut in a view go on to the window.
TEST_F(TrovexWNDEventsTest, EditCommandsGoToTheFocusedFieldOrView)
{
    auto w = NewWindow();
    const auto pane = w->CanvFileList();
    pane->ListFolderContents(FolderItem::FromPath(FixturePath()));
    // Rows arrive while events are processed, so the test waits until there are at least three
    // before it counts them.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pane->ListCount() >= 2; }));
    const int32_t items = pane->ListCount() + 1;   // ListCount is the last index
    pane->RemoveAllSelections();

    const auto cell = w->EditableCell1();
    cell->Left = 240;
    cell->Top = 60;
    cell->Visible = true;
    // The loop gives each of these the focus in turn and checks the other two as well, so a
    // command that reached the wrong field would show.
    const std::vector<Ref<fw::TextEdit>> fields = {w->EdiRoundField(), w->PathField(), cell};
    // Gives each field three characters and no selection, so a length of 3 afterwards means that
    // everything was selected and 0 that the field was left alone.
    const auto clearFields = [&] {
        for (const auto& f : fields) {
            f->Text = "abc";
            f->SelStart = 0;
            f->SelLength = 0;
        }
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field->Name());
        field->SetFocus();
        clearFields();
        fw::test::ChooseMenu("EditSelectAll");
        for (const auto& f : fields) EXPECT_EQ(f->SelLength(), f.get() == field.get() ? 3 : 0) << f->Name();
        EXPECT_EQ(pane->SelCount(), 0);
    }

    pane->SetFocus();
    // Needed again because the last pass of the loop left the rename cell fully selected.
    clearFields();
    EXPECT_TRUE(fw::test::ChooseMenu("EditSelectAll"));
    EXPECT_EQ(pane->SelCount(), items);
    for (const auto& f : fields) EXPECT_EQ(f->SelLength(), 0) << f->Name();

    EXPECT_TRUE(fw::test::ChooseMenu("EditCopy"));
    EXPECT_EQ(MGlobals::ToPaste.Count(), items);
    EXPECT_FALSE(MGlobals::FilesCut);
    EXPECT_TRUE(fw::test::ChooseMenu("EditCut"));
    // The same count as after the copy: the cut replaces the earlier contents instead of adding to
    // them. FilesCut is what tells the two apart.
    EXPECT_EQ(MGlobals::ToPaste.Count(), items);
    EXPECT_TRUE(MGlobals::FilesCut);

    // The tree serves them the same way (nothing is selected now: an empty copy); a field
    // leaves them alone.
    w->List1()->SetFocus();
    w->List1()->RemoveAllSelections();
    EXPECT_TRUE(fw::test::ChooseMenu("EditCopy"));
    EXPECT_TRUE(MGlobals::ToPaste.Empty());
    EXPECT_FALSE(MGlobals::FilesCut);
    w->PathField()->SetFocus();
    // Used as a marker: a copy from a view resets this flag, as seen above, so finding it still
    // true shows that the field's copy never reached the window.
    MGlobals::FilesCut = true;
    fw::test::ChooseMenu("EditCopy");
    EXPECT_TRUE(MGlobals::FilesCut);
    // The flag is global and would carry over into later tests.
    MGlobals::FilesCut = false;
}

// ---- Scroll bars ----

TEST_F(TrovexWNDEventsTest, BarValuesBecomeTheViewsOffsets)
{
    auto w = NewWindow();
    const auto pane = w->CanvFileList();
    const auto tree = w->List1();
    // Widens the range so that the values set below fit into it.
    for (const auto& bar : {w->ScrollBar1(), w->ScrollBar2(), w->FolderListvScroll()}) bar->Maximum = 10;

    // One step of this bar is 16 pixels, so 5 gives 80. The tree's bar moves 20 per step, which
    // gives 100 for the same value.
    w->ScrollBar1()->Value = 5;
    EXPECT_EQ(pane->ScrollPositionY, 80);
    w->FolderListvScroll()->Value = 5;
    EXPECT_EQ(tree->ScrollPositionY, 100);

    // A pane view and the horizontal offset expected for bar value 2. Views 1 and 3 move 165 per
    // step, giving 330; the others move 16, giving 32.
    struct Row {
        int32_t view;
        int32_t offset;
    };
    for (const Row row : {Row{0, 32}, Row{1, 330}, Row{2, 32}, Row{3, 330}, Row{4, 32}}) {
        SCOPED_TRACE(row.view);
        pane->View = row.view;
        // The previous row left the bar at 2. Going through 0 makes the next assignment a real
        // change, so the offset is worked out anew for the current view.
        w->ScrollBar2()->Value = 0;
        w->ScrollBar2()->Value = 2;
        EXPECT_EQ(pane->ScrollPositionX, row.offset);
    }
}

// Values that come one after another (a live drag, bars fitted as rows come in) draw the view
// they scroll once, at its next paint, at the last value.
TEST_F(TrovexWNDEventsTest, BarValuesDrawTheirViewOnceAtTheNextPaint)
{
    auto w = NewWindow();
    const auto tree = w->List1();
    const auto pane = w->CanvFileList();
    ASSERT_GE(tree->ListCount(), 1);
    // A view's drawing paints its rows from the top down: a row no lower than the last one
    // drawn begins another drawing of the view.
    struct Drawings {
        int count = 0;
        int32_t lastY = 0;
        void Row(int32_t y)
        {
            // Rows at 0, 20, 40 count as one drawing; a following row at 0 is not below 40 and
            // starts the second.
            if (count == 0 || y <= lastY) ++count;
            lastY = y;
        }
    };
    Drawings treeDrawn;
    tree->RowBackGroundPaint = [&](fw::Ref<fw::Graphics>, fw::Ref<DragPic>, int32_t, int32_t y) { treeDrawn.Row(y); };
    for (const auto& bar : {w->ScrollBar1(), w->ScrollBar2(), w->FolderListvScroll()}) bar->Maximum = 10;
    // Uses up the paints left over from opening the window and setting the maxima, so they are not
    // counted below.
    fw::test::Render(*w);

    treeDrawn = {};
    // The values end at 0, where the bars started, so the offsets must come back to 0 as well and
    // not stay at an intermediate value.
    for (int32_t v : {1, 2, 3, 0}) {
        w->FolderListvScroll()->Value = v;
        w->ScrollBar1()->Value = v;
        w->ScrollBar2()->Value = v;
    }
    // Setting a value must not paint at once; the single drawing comes with the Render that
    // follows.
    EXPECT_EQ(treeDrawn.count, 0);
    fw::test::Render(*w);
    EXPECT_EQ(treeDrawn.count, 1);
    EXPECT_EQ(tree->ScrollPositionY, 0);
    EXPECT_EQ(pane->ScrollPositionX, 0);
    EXPECT_EQ(pane->ScrollPositionY, 0);
}

TEST_F(TrovexWNDEventsTest, BarsKeepTheFocusWithTheViewTheyScroll)
{
    auto w = NewWindow();
    const auto pane = w->CanvFileList();
    const auto tree = w->List1();
    // The qualified name calls RectControl's own HasFocus and bypasses any version the view's
    // class defines.
    auto focused = [](const auto& view) { return view->fw::RectControl::HasFocus(); };
    for (const auto& bar : {w->ScrollBar1(), w->ScrollBar2(), w->FolderListvScroll()}) bar->Maximum = 10;

    tree->SetFocus();
    // MouseDown returns false, yet the focus has already moved to the view that the bar scrolls.
    EXPECT_FALSE(w->ScrollBar1()->MouseDown(1, 1));
    EXPECT_TRUE(focused(pane));
    EXPECT_FALSE(w->FolderListvScroll()->MouseDown(1, 1));
    EXPECT_TRUE(focused(tree));
    // Puts the focus on the other view, so the next check can pass only if the horizontal bar
    // really moves it.
    tree->SetFocus();
    EXPECT_FALSE(w->ScrollBar2()->MouseDown(1, 1));
    EXPECT_TRUE(focused(pane));

    // Vertical changes leave the focus; any horizontal change takes it to the pane.
    tree->SetFocus();
    w->ScrollBar1()->Value = 3;
    EXPECT_TRUE(focused(tree));
    w->ScrollBar2()->Value = 1;
    EXPECT_TRUE(focused(pane));
    tree->SetFocus();
    // Going back to 0 counts as a change like any other, so it takes the focus too.
    w->ScrollBar2()->Value = 0;
    EXPECT_TRUE(focused(pane));
}

}   // namespace
