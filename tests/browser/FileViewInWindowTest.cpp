// The file pane of a real browser window driven as a user drives it: presses, keys, the Edit
// menu, drops, spring loading, the contextual menu and the slow-click rename field, all through
// the harness over a fixture folder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bars/PathField.h"
#include "bars/ShelfLink.h"
#include "BrowserWorld.h"
#include "controls/RenameCell.h"
#include "core/MGlobals.h"
#include "fs/FileCommands.h"
#include "fileview/listers/cFileLister.h"
#include "fileview/listers/cFolderLister.h"
#include "fileview/model/DragPic.h"
#include "platform/fw/files/FolderItem.h"
#include "platform/fw/gui/DragItem.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/gui/Application.h"
#include "platform/fw/runtime/Time.h"
#include "platform/fw/runtime/Timer.h"
#include "platform/fw/values/Text.h"
#include "strings/Localization.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"
#include "ViewRows.h"

namespace {

using fw::FolderItem;
using fw::Ref;
using Names = std::vector<std::string>;
namespace ft = fw::test;
namespace Keys = fw::Keys;

std::string K(char c) { return std::string(1, c); }

struct Point {
    int32_t x, y;
};

class FileViewInWindowTest : public BrowserWorld {
protected:
    void SetUp() override
    {
        BrowserWorld::SetUp();
        testfs::MakeDir(FixturePath() + "/beta/inner");
        testfs::WriteFile(FixturePath() + "/delta.txt", "delta");
        testfs::MakeDir(HomePath() + "/elsewhere");
        testfs::WriteFile(HomePath() + "/elsewhere/moved.txt", "moved");
        // Ticks stand still unless a test moves them: two presses are a double click only
        // when the test says so.
        dblTime_ = MGlobals::DblTime;
        MGlobals::DblTime = 30;
        fw::SetTicksForTesting([this] { return now_; });
        fw::SetPopUpAnswerForTesting([](fw::MenuItem&) { return Ref<fw::MenuItem>(); });
        w = NewWindow();
        // As a path typed into the path field goes there.
        w->PathField_GoToFolder(FolderItem::FromPath(FixturePath()));
        Pane()->SetView(0);
    }
    void TearDown() override
    {
        ft::DragLeave();
        fw::SetModifiersForTesting(std::nullopt);
        fw::SetPopUpAnswerForTesting(nullptr);
        fw::SetTicksForTesting(nullptr);
        MGlobals::DblTime = dblTime_;
        w = nullptr;
        BrowserWorld::TearDown();
    }

    Ref<cFileLister> Pane() const { return w->CanvFileList(); }
    Names Rows() const { return PaneRows(*Pane()); }
    int32_t IndexOf(const std::string& name) const { return PaneIndexOf(*Pane(), name); }
    // The selection's names in row order.
    Names Selection() const
    {
        Names out;
        for (int32_t i = 0; i <= Pane()->ListCount(); ++i)
            if (Pane()->Selected(i)) out.push_back(Pane()->List(i));
        return out;
    }
    void Select(const Names& names)
    {
        Pane()->RemoveAllSelections();
        for (const auto& n : names) Pane()->Selected(IndexOf(n), true);
    }
    // Where the name of a row starts, in window coordinates, as the pane reports it.
    Point NameOrigin(const std::string& name) const
    {
        const auto pane = Pane();
        const auto item = pane->Item(IndexOf(name));
        const cRect r = item->GetTextRect();
        return {pane->Left + item->x + r.Left - pane->ScrollPositionX,
                pane->Top + item->y + r.Top - pane->ScrollPositionY};
    }
    Point OnName(const std::string& name) const
    {
        const auto item = Pane()->Item(IndexOf(name));
        const Point o = NameOrigin(name);
        return {o.x + 3, o.y + item->GetTextRect().Height / 2};
    }
    // The row past its name (clear of the path row's buttons above the pane's right part).
    Point OffName(const std::string& name) const
    {
        const auto pane = Pane();
        const auto item = pane->Item(IndexOf(name));
        return {pane->Left + item->x + 150 - pane->ScrollPositionX,
                pane->Top + item->y + item->Height / 2 - pane->ScrollPositionY};
    }
    // The rename field's line shows over the row's name, 3 pixels down as the pane places it, with
    // the focus and the whole name selected; no delay is pending.
    void ExpectFieldOverName(const std::string& name) const
    {
        const auto cell = w->EditableCell1();
        ASSERT_TRUE(cell->Visible());
        const Point o = NameOrigin(name);
        EXPECT_EQ(cell->Left(), o.x);
        // Its box reaches above the name's line as far as accents over capitals do.
        EXPECT_EQ(cell->Top(), o.y + 3 - cell->TextInset());
        EXPECT_EQ(cell->Text(), name);
        EXPECT_EQ(cell->SelStart(), 0);
        EXPECT_EQ(cell->SelLength(), static_cast<int32_t>(fw::Len(name)));
        EXPECT_TRUE(cell->HasFocus());
        EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeOff);
    }
    Point EmptySpace() const { return {Pane()->Left + 30, Pane()->Top + Pane()->Height() - 10}; }

    void Press(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        ft::MouseDown(*w, p.x, p.y, button, mods);
        ft::MouseUp(*w, p.x, p.y);
        now_ += 100;   // the next press is a new click
    }
    static Ref<fw::DragItem> FileDrag(const std::string& path)
    {
        auto drag = fw::New<fw::DragItem>(0, 0, 10, 10);
        drag->FolderItem = FolderItem::FromPath(path);
        return drag;
    }
    std::string Shown() const { return CurrentFolderPath(*w); }

    const Names own{"alpha.txt", "beta", "delta.txt", "gamma.txt"};
    Ref<TrovexWND> w;
    int32_t now_ = 100000;

private:
    int32_t dblTime_ = 0;
};

TEST_F(FileViewInWindowTest, ThePaneListsTheFixtureFolder)
{
    EXPECT_EQ(Rows(), own);
    EXPECT_EQ(Shown(), FixturePath());
}

// Presses on the pane's rows and its empty space: the selection after each, and whether the
// rename field (shown before each press) was hidden.
TEST_F(FileViewInWindowTest, PressesSelectAndHideTheRenameField)
{
    enum class At { OffName, Empty };
    struct Case {
        const char* what;
        Names before;
        At at;
        const char* target;
        Qt::KeyboardModifiers mods;
        Names after;
    } cases[] = {
        {"plain press", {"alpha.txt"}, At::OffName, "gamma.txt", Qt::NoModifier, {"gamma.txt"}},
        {"plain press on a selected row keeps the rest",
         {"alpha.txt", "delta.txt"},
         At::OffName,
         "delta.txt",
         Qt::NoModifier,
         {"alpha.txt", "delta.txt"}},
        {"Shift range", {"alpha.txt"}, At::OffName, "gamma.txt", Qt::ShiftModifier, own},
        {"Shift range upwards", {"delta.txt"}, At::OffName, "beta", Qt::ShiftModifier, {"beta", "delta.txt"}},
        {"Ctrl adds",
         {"alpha.txt", "gamma.txt"},
         At::OffName,
         "beta",
         Qt::ControlModifier,
         {"alpha.txt", "beta", "gamma.txt"}},
        {"Ctrl removes", {"alpha.txt", "gamma.txt"}, At::OffName, "alpha.txt", Qt::ControlModifier, {"gamma.txt"}},
        {"empty space clears", {"alpha.txt", "beta"}, At::Empty, "", Qt::NoModifier, {}},
        {"Shift on empty space keeps", {"alpha.txt", "beta"}, At::Empty, "", Qt::ShiftModifier, {"alpha.txt", "beta"}},
    };
    ASSERT_EQ(Rows(), own);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.before);
        Pane()->SetFocus();
        const auto cell = w->EditableCell1();
        cell->Visible = true;
        cell->Left = 10;
        cell->Top = 10;
        Press(c.at == At::Empty ? EmptySpace() : OffName(c.target), c.mods);
        EXPECT_EQ(Selection(), c.after);
        EXPECT_FALSE(cell->Visible());
        EXPECT_EQ(cell->Left(), -50);
        EXPECT_EQ(cell->Top(), -50);
        if (c.at == At::Empty) EXPECT_EQ(Pane()->LastClicked(), nullptr);
        else EXPECT_EQ(Pane()->LastClicked(), Pane()->Item(IndexOf(c.target)));
        EXPECT_TRUE(Pane()->IsConsistent());
    }
}

TEST_F(FileViewInWindowTest, ADoubleClickOnAFolderListsItInThePane)
{
    const Point p = OffName("beta");
    ft::Click(*w, p.x, p.y);
    ft::Click(*w, p.x, p.y);
    EXPECT_EQ(Rows(), Names{"inner"});
    // The window follows the pane: the folder it shows is the current one.
    auto current = FileCommands::ResolveAlias(w->CurrFolder);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Name(), "beta");
    EXPECT_EQ(w->PathField()->Text(), current->NativePath());
}

// A double-click as the window system delivers it (press, release, press, Qt's double-click,
// release) opens the folder wherever it lands on the row, on its name too, where the second press
// readies a rename: the folder is listed and no rename field comes. Two clicks apart on the chosen
// name are a slow click, which readies the rename and opens nothing.
TEST_F(FileViewInWindowTest, ADoubleClickOnAFolderOpensItAndASlowClickOnItsNameRenames)
{
    QWindow* const win = w->host()->windowHandle();
    const auto inWindow = [&](Point p) { return w->content()->mapTo(w->host(), QPoint(p.x, p.y)); };
    const auto cell = w->EditableCell1();
    struct Case {
        const char* what;
        bool onName;
        bool chosenBefore;
        bool slow;
    } cases[] = {
        {"double-click past the name", false, false, false},
        {"double-click on the name", true, false, false},
        {"double-click on the chosen row's name", true, true, false},
        {"slow click on the chosen name", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->PathField_GoToFolder(FolderItem::FromPath(FixturePath()));
        ASSERT_EQ(Rows(), own);
        Select({});
        if (c.chosenBefore) Press(OffName("beta"));
        const QPoint at = inWindow(c.onName ? OnName("beta") : OffName("beta"));
        if (c.slow) {
            QTest::mouseClick(win, Qt::LeftButton, {}, at);
            EXPECT_EQ(Rows(), own);
            EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeSingle);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return cell->Visible(); }, 10000));
            ExpectFieldOverName("beta");
            Press(EmptySpace());
            continue;
        }
        QTest::mouseDClick(win, Qt::LeftButton, {}, at);
        EXPECT_EQ(Rows(), Names{"inner"});
        EXPECT_EQ(Shown(), FixturePath() + "/beta");
        EXPECT_FALSE(cell->Visible());
        EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeOff);
    }
}

TEST_F(FileViewInWindowTest, TwoClicksApartAreNoDoubleClick)
{
    const Point p = OffName("beta");
    ft::Click(*w, p.x, p.y);
    now_ += 31;
    ft::Click(*w, p.x, p.y);
    EXPECT_EQ(Rows(), own);
    EXPECT_EQ(Selection(), Names{"beta"});
}

// Keys at the window's focus, with the focus in the pane.
TEST_F(FileViewInWindowTest, KeysMoveTheSelectionInThePane)
{
    struct Case {
        const char* what;
        const char* from;
        std::string key;
        Qt::KeyboardModifiers mods;
        Names after;
    } cases[] = {
        {"Down", "alpha.txt", K(Keys::Down), Qt::NoModifier, {"beta"}},
        {"Up", "beta", K(Keys::Up), Qt::NoModifier, {"alpha.txt"}},
        {"Up at the top stays", "alpha.txt", K(Keys::Up), Qt::NoModifier, {"alpha.txt"}},
        {"End", "alpha.txt", K(Keys::End), Qt::NoModifier, {"gamma.txt"}},
        {"Home", "gamma.txt", K(Keys::Home), Qt::NoModifier, {"alpha.txt"}},
        {"Shift+Down adds", "alpha.txt", K(Keys::Down), Qt::ShiftModifier, {"alpha.txt", "beta"}},
        {"typing selects by name", "alpha.txt", "g", Qt::NoModifier, {"gamma.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        now_ += 1000;   // type-to-select starts afresh
        Select({c.from});
        Pane()->SetFocus();
        ft::KeyPress(*w, c.key, c.mods);
        EXPECT_EQ(Selection(), c.after);
        EXPECT_EQ(Rows(), own);
    }
}

TEST_F(FileViewInWindowTest, CommandDownOnAFolderListsIt)
{
    Select({"beta"});
    Pane()->SetFocus();
    ft::KeyPress(*w, K(Keys::Down), Qt::ControlModifier);
    EXPECT_EQ(Rows(), Names{"inner"});
}

// Return renames at once: the field shows over the name, level with it, the whole name selected.
TEST_F(FileViewInWindowTest, ReturnOnAFolderShowsTheRenameFieldAtOnce)
{
    Select({"beta"});
    Pane()->SetFocus();
    ft::KeyPress(*w, K(Keys::Return));
    ExpectFieldOverName("beta");
}

// The whole name is selected, also one with characters of more than one byte.
TEST_F(FileViewInWindowTest, TheRenameFieldSelectsEveryCharacterOfTheName)
{
    const std::string name =
        "\xC3\x9C"
        "bersicht.txt";   // 13 characters, 14 bytes
    testfs::WriteFile(FixturePath() + "/beta/" + name, "");
    w->PathField_GoToFolder(FolderItem::FromPath(FixturePath() + "/beta"));
    ASSERT_EQ(IndexOf(name), 1);
    Select({name});
    Pane()->SetFocus();
    ft::KeyPress(*w, K(Keys::Return));
    const auto cell = w->EditableCell1();
    ASSERT_TRUE(cell->Visible());
    EXPECT_EQ(cell->Text(), name);
    EXPECT_EQ(cell->SelLength(), 13);
    EXPECT_EQ(cell->SelText(), name);
}

// Edit items go to the control with the focus: the pane's files, or the path field's text.
TEST_F(FileViewInWindowTest, EditItemsFollowTheFocus)
{
    Select({"beta"});
    Pane()->SetFocus();
    ft::ChooseMenu("EditSelectAll");
    EXPECT_EQ(Selection(), own);
    MGlobals::ToPaste.Clear();
    ft::ChooseMenu("EditCopy");
    EXPECT_EQ(MGlobals::ToPaste.Count(), static_cast<int32_t>(own.size()));
    EXPECT_FALSE(MGlobals::FilesCut);

    Select({"beta"});
    const auto field = w->PathField();
    field->SetFocus();
    ASSERT_TRUE(field->fw::RectControl::HasFocus());
    ASSERT_FALSE(field->Text().empty());
    field->SelStart = 0;
    field->SelLength = 0;
    ft::ChooseMenu("EditSelectAll");
    EXPECT_EQ(Selection(), Names{"beta"});
    EXPECT_EQ(field->SelLength(), static_cast<int32_t>(fw::Len(field->Text())));
    ft::ChooseMenu("EditCopy");
}

TEST_F(FileViewInWindowTest, AFileDroppedOnAFolderRowMovesThere)
{
    const Point p = OffName("beta");
    ft::DropAt(*w, p.x, p.y, FileDrag(HomePath() + "/elsewhere/moved.txt"), fw::kDragActionDefault);
    // The drop goes on after the drag's events.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !Pane()->DropUnderWay(); }));
    EXPECT_EQ(testfs::ReadFile(FixturePath() + "/beta/moved.txt"), "moved");
    EXPECT_FALSE(testfs::Exists(HomePath() + "/elsewhere/moved.txt"));
    EXPECT_EQ(Rows(), own);
}

TEST_F(FileViewInWindowTest, RestingOnAFolderRowSpringsItOpenAndLeavingBringsThePaneBack)
{
    auto drag = FileDrag(HomePath() + "/elsewhere/moved.txt");
    const Point p = OffName("beta");
    ASSERT_TRUE(ft::DragOverAt(*w, p.x, p.y, drag));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Rows() == Names{"inner"}; }, 5000));
    EXPECT_TRUE(Pane()->SpringLoaded);
    EXPECT_EQ(Shown(), FixturePath());
    ft::DragLeave();
    EXPECT_EQ(Rows(), own);
    EXPECT_FALSE(Pane()->SpringLoaded);
    EXPECT_TRUE(testfs::Exists(HomePath() + "/elsewhere/moved.txt"));
}

// Add To Shelf and Copy of the contextual menu go to the application's main window; without
// one they beep and nothing is asked of any window.
TEST_F(FileViewInWindowTest, ContextualCommandsGoToTheMainWindowOrBeep)
{
    struct Case {
        bool copy;
        const char* call;
    } cases[] = {{false, "AddLink"}, {true, nullptr}};
    for (bool withMain : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.copy ? "Copy" : c.call) + (withMain ? " with" : " without") + " a main window");
            MGlobals::ToPaste.Clear();
            app->MainWin = withMain ? Ref<fw::Window>(w) : nullptr;
            Select({"gamma.txt"});
            bool shown = false;
            fw::SetPopUpAnswerForTesting([&](fw::MenuItem& menu) -> Ref<fw::MenuItem> {
                shown = true;
                const std::string want = c.copy ? menu.Item(6)->Text() : Localization::kFileAddToShelf();
                for (int32_t i = 0; i < menu.Count(); ++i)
                    if (menu.Item(i)->Text() == want) return menu.Item(i);
                return nullptr;
            });
            const int32_t beeps = fw::BeepCount();
            Press(OffName("gamma.txt"), Qt::NoModifier, Qt::RightButton);
            EXPECT_TRUE(shown);
            if (withMain && c.copy) {
                EXPECT_EQ(MGlobals::ToPaste.Count(), 1);   // the window's selection, gamma.txt
            } else if (withMain) {
                const Ref<NavLink> first = w->FileLink(1);
                ASSERT_TRUE(first) << "the item is on the main window's shelf";
                EXPECT_EQ(FileCommands::ResolveAlias(first->TheFile)->NativePath(), FixturePath() + "/gamma.txt");
            } else {
                EXPECT_FALSE(w->FileLink(1));
                EXPECT_EQ(MGlobals::ToPaste.Count(), 0);
                EXPECT_EQ(fw::BeepCount(), beeps + 1);
            }
        }
    }
    app->MainWin = nullptr;
}

// ---- Starting a rename ----

// A press on the name of the selected row shows the field over the name once the slow-click
// delay has run; a press elsewhere hides it again.
TEST_F(FileViewInWindowTest, ASlowClickShowsTheRenameFieldOverTheNameAfterTheDelay)
{
    const auto cell = w->EditableCell1();
    Press(OffName("gamma.txt"));
    ASSERT_EQ(Selection(), Names{"gamma.txt"});
    Press(OnName("gamma.txt"));
    EXPECT_FALSE(cell->Visible());
    EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeSingle);
    EXPECT_EQ(w->EditCellTimer()->Period(), 500);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return cell->Visible(); }, 3000));
    ExpectFieldOverName("gamma.txt");

    Press(OffName("alpha.txt"));
    EXPECT_FALSE(cell->Visible());
    EXPECT_EQ(cell->Left(), -50);
    EXPECT_EQ(cell->Top(), -50);
    EXPECT_EQ(Selection(), Names{"alpha.txt"});
}

// Any other press before the delay runs out cancels it, on another row's name too: the field
// never opens over a row the user has left, where the keys meant for the new choice would go.
TEST_F(FileViewInWindowTest, APressBeforeTheDelayRunsOutCancelsTheRename)
{
    const auto cell = w->EditableCell1();
    struct Case {
        const char* what;
        std::function<Point()> at;
        Qt::MouseButton button;
        Names selected;
    };
    const Case cases[] = {
        {"past another row's name", [&] { return OffName("alpha.txt"); }, Qt::LeftButton, {"alpha.txt"}},
        {"on another row's name", [&] { return OnName("alpha.txt"); }, Qt::LeftButton, {"alpha.txt"}},
        {"on the empty space", [&] { return EmptySpace(); }, Qt::LeftButton, {}},
        {"the right button on the same name", [&] { return OnName("gamma.txt"); }, Qt::RightButton, {"gamma.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Press(OffName("gamma.txt"));
        Press(OnName("gamma.txt"));
        ASSERT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeSingle);
        Press(c.at(), Qt::NoModifier, c.button);
        EXPECT_EQ(w->EditCellTimer()->Mode(), fw::Timer::ModeOff);
        EXPECT_EQ(Selection(), c.selected);
        EXPECT_FALSE(cell->Visible());
    }
}

// The timer's action shows the field through the pane, wherever the rename was prepared: the
// tree's own start shows it level with the top it gave, the pane's 3 pixels lower.
TEST_F(FileViewInWindowTest, EachViewShowsThePreparedFieldAtItsOwnHeight)
{
    const auto cell = w->EditableCell1();
    const auto item = Pane()->Item(IndexOf("delta.txt"));
    struct Case {
        const char* what;
        std::function<void()> start;
        int32_t top;
    } cases[] = {
        {"tree at once", [&] { w->List1()->EditCell(item, 40, 60, 90, true); }, 60},
        {"pane at once", [&] { w->CanvFileList()->EditCell(item, 40, 60, 90, true); }, 63},
        {"tree after the delay",
         [&] {
             w->List1()->EditCell(item, 40, 60, 90, false);
             EXPECT_FALSE(cell->Visible());
             w->EditCellTimer()->Action();
         },
         63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->List1_HideEditableCell();
        c.start();
        ASSERT_TRUE(cell->Visible());
        EXPECT_EQ(cell->Left(), 40);
        EXPECT_EQ(cell->Top(), c.top - cell->TextInset());
        EXPECT_EQ(cell->Text(), "delta.txt");
        EXPECT_EQ(cell->SelLength(), 9);
    }
}

}   // namespace
