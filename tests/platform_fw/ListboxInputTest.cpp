/*
 * Drives a Listbox with synthetic keys and mouse events sent to its window, and checks selection,
 * cell editing, heading clicks, the disclosure triangle and dragging. The fixture builds the
 * window, the list and a text field, and its Change handler appends ListIndex to a shared vector;
 * the tests add handlers of their own and compare the logs after each action. From KeyDown,
 * CellKeyDown, MouseDown and HeaderPressed, true means that the owner has dealt with the event,
 * and the list then leaves out its own response.
 */
#include "support/GuiFixture.h"

#include <QApplication>
#include <QLineEdit>

#include <string>
#include <vector>

#include "platform/fw/controls/Listbox.h"
#include "platform/fw/controls/TextField.h"
#include "platform/fw/gui/Keyboard.h"
#include "support/TestHarness.h"

using namespace fw;

namespace {

// The list stands at (10, 10) of the window, 300 x 200, rows 20 high under an 18-pixel
// heading and a one-pixel border: row r's middle is at window y 10 + 1 + 18 + 20 r + 10.
constexpr int32_t kLeft = 10, kTop = 10;
// Row 2 gives 10 + 1 + 18 + 40 + 10 = 79. This holds while the list is unscrolled and its heading
// is shown, and it works for rows past the end too, which the test for clicks below the rows uses.
int32_t RowY(int32_t row) { return kTop + 1 + Listbox::kHeadingHeight + 20 * row + 10; }

// Each test starts with four rows, none of them selected, and two columns of 150 pixels. The
// handlers capture the fixture or locals of the test by reference, so they are meant for use
// within that one test.
class ListboxInputTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        win = fw::New<EmptyWindow>(400, 300);
        list = Put<Listbox>(*win, kLeft, kTop, 300, 200);
        // Gives the focus somewhere else to go, which ends an edit in the list.
        other = Put<TextField>(*win, 10, 250, 100, 22);
        list->HasHeading = true;
        list->DefaultRowHeight = 20;
        list->ColumnCount = 2;
        list->ColumnWidths = "150,150";
        for (const char* n : {"zero", "one", "two", "three"}) list->AddRow(n);
        // Stores the index as it stands during the event, so the vector's length counts the Change
        // events and its values show their order.
        list->Change = [this] { changes.push_back(list->ListIndex()); };
    }
    // The open editor (an ended one may still wait for its deletion, hidden).
    QLineEdit* EditorWidget() const
    {
        // isHidden() asks about the widget itself and not its ancestors, so an open editor is
        // found even if the window is not on screen. Null means that no editor is open.
        for (QLineEdit* e : list->widget()->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    }
    std::string Key(char c) const { return std::string(1, c); }

    Ref<EmptyWindow> win;
    Ref<Listbox> list;
    Ref<TextField> other;
    std::vector<int32_t> changes;
};

}   // namespace

TEST_F(ListboxInputTest, ArrowsMoveTheSelectionWhenKeyDownDeclinesThem)
{
    // Keys are sent to the window, so the list needs the focus to receive them.
    list->SetFocus();
    bool ownerTakes = false;
    std::vector<std::string> keys;
    // ownerTakes is captured by reference, so each step below can change the answer without a new
    // handler.
    list->KeyDown = [&](std::string k) {
        keys.push_back(k);
        return ownerTakes;
    };
    struct Step {
        char key;
        bool taken;
        int32_t expected;
    } steps[] = {
        {Keys::Down, false, 0},                          // from no selection to the first row
        {Keys::Down, false, 1}, {Keys::Down, true, 1},   // the owner used it up
        {Keys::Up, false, 0},   {Keys::Up, false, 0},    // the top row stays
        {Keys::Down, false, 1}, {Keys::Down, false, 2},
        {Keys::Down, false, 3}, {Keys::Down, false, 3},   // the last row stays
    };
    for (const Step& s : steps) {
        ownerTakes = s.taken;
        test::KeyPress(*win, Key(s.key));
        EXPECT_EQ(list->ListIndex(), s.expected) << static_cast<int>(s.key) << (s.taken ? " taken" : "");
    }
    // All nine presses reach KeyDown, but six raise Change: the taken Down, the Up at row 0 and
    // the Down at row 3 move nothing.
    EXPECT_EQ(keys.size(), std::size(steps));
    EXPECT_EQ(changes, (std::vector<int32_t>{0, 1, 0, 1, 2, 3}));
}

TEST_F(ListboxInputTest, TheEditorsEndingsKeepOrRestoreTheText)
{
    // The first four endings store the typed text and raise CellAction; Escape puts back the old
    // text and raises none.
    struct Case {
        const char* what;
        std::function<void()> end;
        std::string expected;
        bool action;
    } cases[] = {
        {"Return", [&] { test::KeyPress(*win, Key(Keys::Return)); }, "renamed", true},
        {"Enter", [&] { test::KeyPress(*win, Key(Keys::Enter)); }, "renamed", true},
        {"Tab", [&] { test::KeyPress(*win, Key(Keys::Tab)); }, "renamed", true},
        {"focus loss", [&] { other->SetFocus(); }, "renamed", true},
        {"Escape", [&] { test::KeyPress(*win, Key(Keys::Escape)); }, "one", false},
    };
    for (const Case& c : cases) {
        // The case before may have left "renamed" here.
        list->SetCell(1, 0, "one");
        std::vector<std::string> log;
        // The handlers write to this pass's log by reference, so they are set anew on every pass.
        list->CellGotFocus = [&](int32_t r, int32_t col) {
            log.push_back("got " + std::to_string(r) + "," + std::to_string(col));
        };
        list->CellAction = [&](int32_t r, int32_t) { log.push_back("action " + list->Cell(r, 0)); };
        // The typed text is already in the cell when the editing is reported ended.
        list->CellLostFocus = [&](int32_t r, int32_t col) {
            log.push_back("lost " + std::to_string(r) + "," + std::to_string(col) + " " + list->Cell(r, 0));
        };
        list->EditCell(1, 0);
        ASSERT_TRUE(list->IsEditing()) << c.what;
        QLineEdit* edit = EditorWidget();
        // Stops here on null, because the next line dereferences the pointer.
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "one");
        test::TypeText(*win, "renamed");   // replaces the selected text
        EXPECT_EQ(list->Cell(1, 0), "one") << "the cell changes only when the editing ends";
        c.end();
        EXPECT_FALSE(list->IsEditing()) << c.what;
        EXPECT_EQ(list->Cell(1, 0), c.expected) << c.what;
        // For Return the log is "got 1,0", "action renamed", "lost 1,0 renamed"; for Escape it is
        // "got 1,0", "lost 1,0 one". CellAction therefore comes before CellLostFocus, and both
        // already read the final text.
        std::vector<std::string> expected = {"got 1,0"};
        if (c.action) expected.push_back("action " + c.expected);
        expected.push_back("lost 1,0 " + c.expected);
        EXPECT_EQ(log, expected) << c.what;
        // The focus-loss case leaves the focus in the text field, so it is brought back before the
        // next edit.
        list->SetFocus();
    }
}

TEST_F(ListboxInputTest, AnUntouchedEditKeepsBytesThatAreNotUtf8)
{
    // 0xFF and 0xFE never occur in UTF-8, so a trip through the editor's QString would replace
    // them. An edit that changed nothing must therefore not write its text back to the cell.
    const std::string raw = "bad\xFF\xFEname";
    list->SetCell(2, 0, raw);
    int32_t actions = 0;
    list->CellAction = [&](int32_t, int32_t) { ++actions; };
    list->EditCell(2, 0);
    test::KeyPress(*win, Key(Keys::Return));
    EXPECT_EQ(list->Cell(2, 0), raw);
    // Return on unchanged text does not count as an action.
    EXPECT_EQ(actions, 0);
}

TEST_F(ListboxInputTest, CellKeyDownCanTakeKeysFromTheEditor)
{
    // Opening from code works here although no column type has been set.
    list->EditCell(0, 1);
    std::vector<std::string> keys;
    // The handler sees each key before the editor does. It takes "x", so typing "axb" leaves "ab"
    // in the editor while the log still holds all three letters.
    list->CellKeyDown = [&](int32_t r, int32_t c, std::string k) {
        keys.push_back(std::to_string(r) + "," + std::to_string(c) + ":" + k);
        return k == "x" || k == Key(Keys::Return);
    };
    test::TypeText(*win, "axb");
    test::KeyPress(*win, Key(Keys::Return));   // taken: the editor stays open
    EXPECT_TRUE(list->IsEditing());
    EXPECT_EQ(EditorWidget()->text(), "ab");
    EXPECT_EQ(keys, (std::vector<std::string>{"0,1:a", "0,1:x", "0,1:b", "0,1:" + Key(Keys::Return)}));
    // With the handler gone, Tab reaches the editor, which stores "ab" and closes.
    list->CellKeyDown = nullptr;
    test::KeyPress(*win, Key(Keys::Tab));
    EXPECT_EQ(list->Cell(0, 1), "ab");
}

TEST_F(ListboxInputTest, ClicksSelectAndAnEditableColumnOpensTheEditorOnASelectedRow)
{
    // Column 1 alone becomes editable. It starts 151 pixels into the list, so the clicks at 40
    // fall in column 0 and those at 200 in column 1.
    list->SetColumnType(1, Listbox::kTypeEditable);
    test::Click(*win, kLeft + 40, RowY(2));
    EXPECT_EQ(changes, std::vector<int32_t>{2});
    EXPECT_FALSE(list->IsEditing()) << "column 0 is not editable";
    test::Click(*win, kLeft + 200, RowY(3));
    EXPECT_FALSE(list->IsEditing()) << "the row was not selected before";
    // Wait out the double-click time so that the next click is a single one.
    list->DoubleClick = [] { ADD_FAILURE() << "not a double click"; };
    // An interval of 0 keeps the two clicks on row 3 from pairing, with no real waiting. The
    // setting belongs to the whole application, so it is put back straight after the click.
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    test::Click(*win, kLeft + 200, RowY(3));
    QApplication::setDoubleClickInterval(interval);
    EXPECT_TRUE(list->IsEditing());
    EXPECT_EQ(list->EditRow(), 3);
    EXPECT_EQ(list->EditColumn(), 1);
    // The click that opened the editor landed on the selected row and raised no further Change.
    EXPECT_EQ(changes, (std::vector<int32_t>{2, 3}));
}

TEST_F(ListboxInputTest, ClickingBelowTheRowsClearsTheSelectionUnlessItIsRequired)
{
    // The rows end at window y 109 and this is y 159, still inside the list, which reaches to 210.
    const int32_t below = RowY(6);
    for (bool required : {true, false}) {
        list->RequiresSelection = required;
        list->ListIndex = 1;
        // Assigning ListIndex can raise Change itself, so the log is emptied before the click.
        changes.clear();
        test::Click(*win, kLeft + 40, below);
        EXPECT_EQ(list->ListIndex(), required ? 1 : -1) << required;
        EXPECT_EQ(changes, required ? std::vector<int32_t>{} : std::vector<int32_t>{-1}) << required;
    }
}

TEST_F(ListboxInputTest, ShiftAndCommandClicksInAMultipleList)
{
    list->SelectionType = Listbox::kSelectionMultiple;
    test::Click(*win, kLeft + 40, RowY(1));
    // Shift extends from the row clicked before: rows 1 to 3, three in all. The Control click then
    // takes row 2 out and leaves 1 and 3.
    test::Click(*win, kLeft + 40, RowY(3), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(list->SelCount(), 3);
    test::Click(*win, kLeft + 40, RowY(2), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(list->Selected(2));
    EXPECT_EQ(list->SelCount(), 2);
    // A plain click on one of several selected rows leaves it alone selected on release.
    list->DoubleClick = nullptr;
    // Five pixels below the middle is still row 3. The press keeps both rows selected, and the
    // count falls to 1 at the release.
    test::MouseDown(*win, kLeft + 40, RowY(3) + 5);
    EXPECT_EQ(list->SelCount(), 2);
    test::MouseUp(*win, kLeft + 40, RowY(3) + 5);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->Selected(3));
}

TEST_F(ListboxInputTest, HeadingClicksSortAndTheSecondReverses)
{
    list->SetCell(0, 1, "b");
    list->SetCell(1, 1, "d");
    list->SetCell(2, 1, "a");
    list->SetCell(3, 1, "c");
    std::vector<int32_t> asked;
    // False leaves the sorting to the list; the log shows when the owner was asked.
    list->SortColumn = [&](int32_t c) {
        asked.push_back(c);
        return false;
    };
    bool ignoreHeading = false;
    list->HeaderPressed = [&](int32_t) { return ignoreHeading; };
    auto column1 = [&] {
        std::string s;
        for (int32_t i = 0; i < list->ListCount(); ++i) s += list->Cell(i, 1);
        return s;
    };
    // Five pixels down falls in the heading, which covers the 18 pixels under the border.
    const int32_t headingY = kTop + 5;
    // The column starts as "bdac". The ignored click changes neither order nor direction, so the
    // fourth click turns the descending order of the second back to ascending.
    struct Step {
        bool ignored;
        std::string order;
        int32_t direction;
    } steps[] = {
        {false, "abcd", Listbox::kSortAscending},
        {false, "dcba", Listbox::kSortDescending},
        {true, "dcba", Listbox::kSortDescending},
        {false, "abcd", Listbox::kSortAscending},
    };
    for (const Step& s : steps) {
        ignoreHeading = s.ignored;
        test::Click(*win, kLeft + 200, headingY);
        EXPECT_EQ(column1(), s.order);
        EXPECT_EQ(list->ColumnSortDirection(1), s.direction);
        EXPECT_EQ(list->HeadingIndex(), 1);
    }
    // Four clicks, three questions: the one taken by HeaderPressed never got as far as SortColumn.
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(ListboxInputTest, TheDisclosureTriangleExpandsAndCollapses)
{
    list->DeleteAllRows();
    list->Hierarchical = true;
    list->AddFolder("folder");
    list->AddRow("leaf");
    // The children are made on demand; a row added inside this handler goes under the row being
    // expanded.
    list->ExpandRow = [&](int32_t) { list->AddRow("child"); };
    // Eight pixels in hits the triangle of a top-level row, while the other tests click at 40 to
    // select.
    test::Click(*win, kLeft + 8, RowY(0));
    EXPECT_TRUE(list->Expanded(0));
    EXPECT_EQ(list->Cell(1, 0), "child");
    EXPECT_TRUE(changes.empty()) << "the triangle does not select";
    test::Click(*win, kLeft + 8, RowY(0));
    EXPECT_FALSE(list->Expanded(0));
    // Collapsing deletes the child, so the folder and the leaf remain.
    EXPECT_EQ(list->ListCount(), 2);
}

TEST_F(ListboxInputTest, DoubleClickFollowsTwoQuickClicksOnOneRow)
{
    int32_t doubles = 0;
    list->DoubleClick = [&] { ++doubles; };
    test::Click(*win, kLeft + 40, RowY(1));
    test::Click(*win, kLeft + 40, RowY(1));
    EXPECT_EQ(doubles, 1);
    // This click breaks the pair: the next one, on row 1, follows a click on another row and is no
    // double click.
    test::Click(*win, kLeft + 40, RowY(2));
    test::Click(*win, kLeft + 40, RowY(1));
    EXPECT_EQ(doubles, 1);
}

TEST_F(ListboxInputTest, DraggingSelectedRowsAsksDragRowOnlyWhenEnabled)
{
    std::vector<int32_t> asked;
    list->DragRow = [&](Ref<DragItem> drag, int32_t row) {
        asked.push_back(row);
        drag->Text = "dragged";
        return false;
    };
    // Thirty pixels with dragging disabled asks nothing, three with it enabled is too short, and
    // thirty with it enabled asks once, for row 2.
    struct Case {
        bool enabled;
        int32_t moveBy;
        std::vector<int32_t> expected;
    } cases[] = {
        {false, 30, {}},
        {true, 3, {}},   // within the slop: still a click
        {true, 30, {2}},
    };
    for (const Case& c : cases) {
        asked.clear();
        list->EnableDrag = c.enabled;
        test::MouseDown(*win, kLeft + 40, RowY(2));
        test::MouseDrag(*win, kLeft + 40 + c.moveBy, RowY(2));
        // A second move within the same press must not ask again: the log stays {2}, not {2, 2}.
        test::MouseDrag(*win, kLeft + 40 + c.moveBy, RowY(2) + 1);
        test::MouseUp(*win, kLeft + 40 + c.moveBy, RowY(2) + 1);
        EXPECT_EQ(asked, c.expected) << c.enabled << " " << c.moveBy;
        // Clears the selection and lets queued events run, so that each case starts alike.
        list->ListIndex = -1;
        QApplication::processEvents();
    }
}

TEST_F(ListboxInputTest, OwnerMouseDownTakesThePressAndMouseUpAlwaysFollows)
{
    std::vector<std::string> log;
    bool take = false;
    // The handler gets coordinates relative to the list: the press at window (50, 59) arrives as
    // "down 40,49".
    list->MouseDown = [&](int32_t x, int32_t y) {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return take;
    };
    list->MouseDrag = [&](int32_t, int32_t) { log.push_back("drag"); };
    list->MouseUp = [&](int32_t x, int32_t y) { log.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };
    for (bool t : {false, true}) {
        take = t;
        log.clear();
        list->ListIndex = -1;
        changes.clear();
        test::MouseDown(*win, kLeft + 40, RowY(1));
        test::MouseDrag(*win, kLeft + 45, RowY(1));
        test::MouseUp(*win, kLeft + 45, RowY(1));
        const std::string up = "up 45," + std::to_string(RowY(1) - kTop);
        const std::string down = "down 40," + std::to_string(RowY(1) - kTop);
        // Drag events go to the owner when it took the press; the release is reported in both
        // cases.
        if (t) EXPECT_EQ(log, (std::vector<std::string>{down, "drag", up}));
        else EXPECT_EQ(log, (std::vector<std::string>{down, up}));
        // A taken press selects nothing, while a declined one selects row 1 as usual.
        EXPECT_EQ(list->ListIndex(), t ? -1 : 1) << t;
    }
}

TEST_F(ListboxInputTest, DraggingAHeadingEdgeResizesItsColumnWhenAllowed)
{
    // The border between the columns lies at 10 + 1 + 150 = 161. Moving it 40 to the right makes
    // column 0 190 wide and leaves column 1 at 150, although the two then exceed the list's width.
    const int32_t edge = kLeft + 1 + 150, y = kTop + 5;
    for (bool resizable : {false, true}) {
        list->ColumnsResizable = resizable;
        list->ColumnWidths = "150,150";
        test::MouseDown(*win, edge, y);
        test::MouseDrag(*win, edge + 40, y);
        test::MouseUp(*win, edge + 40, y);
        EXPECT_EQ(list->ColumnWidthActual(0), resizable ? 190 : 150) << resizable;
        EXPECT_EQ(list->ColumnWidthActual(1), 150) << resizable;
    }
}
