/*
 * Drives a search box and the edit field inside it through focus changes, typing, presses and
 * program calls, and checks what the user would see and what the owner hears. SearchWindow writes
 * the events it handles to the test's log, and pixels read from the box tell which picture piece
 * was drawn. The pictures are replaced by plain colours in SetUp, but the window is made only when
 * a test calls Open(), which lets a test remove a picture first. Pop-up menus are answered by
 * PopUpChooses, which must be called before the press that opens one.
 */
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/NotifyingEditField.h"
#include "controls/SearchFieldCanvas.h"
#include "platform/carbon/MenuManager.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;
using controlstest::Shown;
using controlstest::Solid;
using Log = std::vector<std::string>;

namespace {

// One colour per picture piece, so a single pixel identifies the piece; two equal values would
// make the checks blind.
enum : uint32_t {
    kLeftCap = 0x2040C0,
    kMiddle = 0xF0F0F0,
    kRightCap = 0x40C020,
    kClear = 0xA00000,
    kClearDown = 0x500000,
};
constexpr uint32_t kGrey = 0x7F7F7F;

// A browser-like window: the search box at (20, 20), 200 wide, with its field inside and a
// second field to move the focus to. Its Open fills the scope menu as the browser window does.
class SearchWindow : public Window {
public:
    // log_ must be bound before Construct(), because opening already writes to it.
    explicit SearchWindow(Log& log) : log_(log) { Construct(); }
    Ref<SearchFieldCanvas> box;
    Ref<NotifyingEditField> field;
    Ref<NotifyingEditField> other;
    // What ClearClicked returns: true keeps the text and stops SearchChanged from being raised.
    bool ownerKeepsText = false;

protected:
    void Layout() override
    {
        Width = 400;
        Height = 100;
    }
    void CreateControls() override
    {
        box = New<SearchFieldCanvas>();
        box->Left = 20;
        box->Top = 20;
        box->Width = 200;
        // Not the final height: the box makes itself 22 high when it opens.
        box->Height = 30;
        box->AcceptFocus = false;
        AddControl(box);
        field = New<NotifyingEditField>();
        field->Left = 46;
        field->Top = 23;
        // Overwritten by the box's own layout, which gives 200 - 44 = 156.
        field->Width = 150;
        field->Height = 16;
        AddControl(field, box.get());
        other = New<NotifyingEditField>();
        other->Left = 20;
        other->Top = 60;
        other->Width = 100;
        other->Height = 22;
        AddControl(other);
    }
    void BindEvents() override
    {
        box->Open = [this] {
            box->AddListItem("Search");
            // Item 0 is a heading: disabled and not indented, so the scopes start at index 1.
            box->ListItemEnabled(0, false);
            for (const char* scope : {"Local Disks", "Home", "Selection", "Everywhere"}) {
                box->AddListItem(scope);
                box->ListItemIndent(box->ListCount() - 1, 1);
            }
            // Raises Change before this handler ends, hence "change 1" ahead of "open" in the log.
            box->ListIndex(1);
            log_.push_back("open");
        };
        box->Change = [this] { log_.push_back("change " + std::to_string(box->ListIndex())); };
        box->SearchChanged = [this] { log_.push_back("search changed"); };
        box->ClearClicked = [this] {
            log_.push_back("clear clicked");
            return ownerKeepsText;
        };
        box->ExceptionRaised = [this](std::exception_ptr, std::string where) { log_.push_back("exception " + where); };
        box->ToolboxError = [this](std::string message, int32_t code) {
            log_.push_back("toolbox " + message + " " + std::to_string(code));
        };
    }

private:
    Log& log_;
};

class SearchFieldTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // In a mask black shows the picture and white leaves it out, so the 3 x 3 white square
        // makes pixel (1, 1) a place where a press opens no menu.
        Ref<Picture> leftMask = Solid(24, 22, 0x000000);
        leftMask->Graphics()->ForeColor = Color::FromValue(0xFFFFFF);
        leftMask->Graphics()->FillRect(0, 0, 3, 3);   // a transparent corner
        pictures = {{"LeftSearchCap.tiff", Solid(24, 22, kLeftCap)},
                    {"LeftSearchCapMask.tiff", leftMask},
                    {"MiddleSearch.tiff", Solid(4, 22, kMiddle)},
                    {"RightSearchCap.tiff", Solid(12, 22, kRightCap)},
                    {"RightSearchCapMask.tiff", Solid(12, 22, 0)},
                    {"clearPressed.tiff", Solid(14, 14, kClearDown)},
                    {"254", Solid(14, 14, kClear)},
                    {"255", Solid(14, 14, 0)}};
        UsePictures();
    }
    void Open() { w = New<SearchWindow>(log); }
    // What the box shows where the clear button goes (x 180..193 of a 200-pixel box).
    uint32_t ClearSpot() { return Shown(*w->box, 186, 10); }
    uint32_t FieldColour() { return w->field->TextColor().Value(); }
    // Takes box coordinates; adding 20 to each turns them into the window's, as the box stands at
    // (20, 20). Moving the box means changing Drag and Release as well.
    void Press(int32_t x, int32_t y) { test::MouseDown(*w, 20 + x, 20 + y); }
    void Drag(int32_t x, int32_t y) { test::MouseDrag(*w, 20 + x, 20 + y); }
    void Release(int32_t x, int32_t y) { test::MouseUp(*w, 20 + x, 20 + y); }
    // The pop-up answers with item `n` of the menu it is shown (-1: nothing) and keeps the menu.
    void PopUpChooses(int32_t n)
    {
        shown.clear();
        // Runs once per menu shown and appends, so two presses after one PopUpChooses leave both
        // menus in shown. An entry is a check mark or blank, a dash if disabled, then the item's
        // text: " -Search" is unchecked and disabled.
        SetPopUpAnswerForTesting([this, n](MenuItem& menu) -> Ref<MenuItem> {
            for (int32_t i = 0; i < menu.Count(); ++i)
                shown.push_back((menu.Item(i)->Checked() ? "*" : " ") +
                                std::string(menu.Item(i)->Enabled() ? "" : "-") + menu.Item(i)->Text());
            return n < 0 ? nullptr : menu.Item(n);
        });
    }

    // Declared before w, so it is destroyed after the window reference that the fixture holds.
    Log log;
    Log shown;
    Ref<SearchWindow> w;
};

}   // namespace

TEST_F(SearchFieldTest, OpensWithTheScopeMenuAndTheChosenScopeInGrey)
{
    Open();
    auto& b = *w->box;
    EXPECT_EQ(log, (Log{"change 1", "open"}));
    EXPECT_EQ(b.Height(), 22);
    EXPECT_EQ(b.ListCount(), 5);
    EXPECT_EQ(b.ListIndex(), 1);
    EXPECT_FALSE(b.ListItemEnabled(0));
    EXPECT_TRUE(b.ListItemEnabled(1));
    // The sixth entry is for index 5, one past the last item, which answers 0 instead of failing.
    const int32_t indents[] = {0, 1, 1, 1, 1, 0};
    for (int32_t i = 0; i <= 5; ++i) EXPECT_EQ(b.ListItemIndent(i), indents[i]) << i;
    EXPECT_EQ(b.ListText(4), "Everywhere");
    EXPECT_EQ(b.ListText(), "Local Disks");
    EXPECT_EQ(w->field->Text(), "Local Disks");
    EXPECT_EQ(FieldColour(), kGrey);
    EXPECT_EQ(b.SearchData(), "");
    EXPECT_EQ(b.ClassName(), "SearchFieldCanvas");
    // The field sits 26 from the left end, 3 below the top, 44 narrower, 16 high.
    EXPECT_EQ(w->field->Left(), 46);
    EXPECT_EQ(w->field->Top(), 23);
    EXPECT_EQ(w->field->Width(), 156);
    EXPECT_EQ(w->field->Height(), 16);
    EXPECT_FALSE(w->field->UseFocusRing());
    EXPECT_EQ(Shown(b, 5, 11), kLeftCap);
    EXPECT_EQ(Shown(b, 100, 11), kMiddle);
    EXPECT_EQ(Shown(b, 196, 11), kRightCap);
    EXPECT_EQ(ClearSpot(), kMiddle) << "no clear button while idle";
}

// Each step from the state the one before left: the field's text and colour, whether the box
// holds a search, what it shows at the clear button, and SearchData.
TEST_F(SearchFieldTest, FieldFollowsTheIdleEditingAndHoldingStates)
{
    Open();
    auto& b = *w->box;
    auto& f = *w->field;
    // The rows form one sequence on one window and cannot be reordered: "come back" expects the
    // "dog" typed just before. Holding a search is not the same as having text: deleting
    // everything ends it, while an empty search set by the program still holds and shows the clear
    // button.
    const struct {
        const char* what;
        std::function<void()> step;
        std::string text;
        uint32_t colour;
        bool holds;
        uint32_t clearSpot;
        std::string searchData;
    } steps[] = {
        {"focus the idle field", [&] { f.SetFocus(); }, "", 0x000000, false, kMiddle, ""},
        {"type a first character", [&] { f.Text = "c"; }, "c", 0x000000, true, kClear, "c"},
        {"type on", [&] { f.Text = "cat"; }, "cat", 0x000000, true, kClear, "cat"},
        {"delete everything", [&] { f.Text = ""; }, "", 0x000000, false, kMiddle, ""},
        {"type again and leave",
         [&] {
             f.Text = "dog";
             w->other->SetFocus();
         },
         "dog", 0x000000, true, kClear, "dog"},
        {"come back", [&] { f.SetFocus(); }, "dog", 0x000000, true, kClear, "dog"},
        {"empty it and leave",
         [&] {
             // Losing the focus while empty is what brings the grey scope name back; with "dog" in
             // the field the text stays.
             f.Text = "";
             w->other->SetFocus();
         },
         "Local Disks", kGrey, false, kMiddle, ""},
        {"another scope while idle", [&] { b.ListIndex(2); }, "Home", kGrey, false, kMiddle, ""},
        {"the program sets a search (shown at the next paint)",
         [&] {
             b.SearchData("report");
             b.Refresh();
         },
         "report", kGrey, true, kClear, "report"},
        {"another scope while holding a search", [&] { b.ListIndex(3); }, "report", kGrey, true, kClear, "report"},
        {"an empty search set by the program",
         [&] {
             b.SearchData("");
             b.Refresh();
         },
         "", kGrey, true, kClear, ""},
    };
    for (const auto& s : steps) {
        s.step();
        EXPECT_EQ(f.Text(), s.text) << s.what;
        EXPECT_EQ(FieldColour(), s.colour) << s.what;
        EXPECT_EQ(b.HoldsSearch(), s.holds) << s.what;
        EXPECT_EQ(ClearSpot(), s.clearSpot) << s.what;
        EXPECT_EQ(b.SearchData(), s.searchData) << s.what;
    }
}

TEST_F(SearchFieldTest, ScopeMenuPopsUpFromTheLeftCap)
{
    Open();
    log.clear();
    PopUpChooses(2);
    Press(5, 11);
    Release(5, 11);
    EXPECT_EQ(shown, (Log{" -Search", "*   Local Disks", "    Home", "    Selection", "    Everywhere"}));
    EXPECT_EQ(w->box->ListIndex(), 2);
    EXPECT_EQ(w->field->Text(), "Home");
    EXPECT_EQ(log, (Log{"change 2"}));

    log.clear();
    Press(5, 11);
    // Both presses are in here, five items each: the second menu starts at index 5, so its "Local
    // Disks" is 6 and its "Home" 7.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[6], "    Local Disks");
    EXPECT_EQ(shown[7], "*   Home") << "the check mark moved";
    EXPECT_TRUE(log.empty()) << "the same scope again raises nothing";

    const struct {
        const char* what;
        int32_t x, y, choose;
    } misses[] = {{"dismissed", 5, 11, -1}, {"the disabled heading", 5, 11, 0}, {"transparent corner", 1, 1, 4}};
    for (const auto& m : misses) {
        PopUpChooses(m.choose);
        Press(m.x, m.y);
        Release(m.x, m.y);
        EXPECT_EQ(w->box->ListIndex(), 2) << m.what;
        EXPECT_TRUE(log.empty()) << m.what;
    }
    // Holds because the corner is the last row: PopUpChooses emptied shown and no menu came after.
    EXPECT_TRUE(shown.empty()) << "a press on the transparent corner opens no menu";
}

TEST_F(SearchFieldTest, ListIndexAcceptsOnlyItemsOrNone)
{
    Open();
    auto& b = *w->box;
    log.clear();
    // The items are 0 to 4, so 5 is just past them; -1 means no scope and -2 is refused.
    b.ListIndex(5);
    b.ListIndex(-2);
    EXPECT_EQ(b.ListIndex(), 1);
    EXPECT_TRUE(log.empty());
    b.ListIndex(-1);
    EXPECT_EQ(b.ListIndex(), -1);
    EXPECT_EQ(b.ListText(), "");
    EXPECT_EQ(w->field->Text(), "");
    EXPECT_EQ(FieldColour(), kGrey);
    EXPECT_EQ(log, (Log{"change -1"})) << "no toolbox error for the empty scope";
    PopUpChooses(-1);
    Press(5, 11);
    // With no scope chosen no item may carry the check mark, the first character of an entry.
    for (const std::string& item : shown) EXPECT_EQ(item[0], ' ') << item;
}

// Gestures on the clear button (x 180..193, y 4..17) while the field holds "cat".
TEST_F(SearchFieldTest, ClearButtonActsOnAReleaseOverIt)
{
    Open();
    struct Move {
        int32_t x, y;
        bool pressed;
    };
    // The points test the button's edges: 193 and 17 are its last column and row and still count,
    // while y 3 and x 194 are one pixel out. heard and text show whether the release cleared the
    // field.
    const struct {
        const char* what;
        bool ownerKeeps;
        std::vector<Move> drags;
        int32_t upX, upY;
        Log heard;
        std::string text;
    } gestures[] = {
        {"click", false, {}, 186, 10, {"clear clicked", "search changed"}, ""},
        {"owner keeps the text", true, {}, 186, 10, {"clear clicked"}, "cat"},
        {"dragged off and released there", false, {{150, 10, false}}, 150, 10, {}, "cat"},
        {"off and back", false, {{186, 3, false}, {193, 17, true}}, 193, 17, {"clear clicked", "search changed"}, ""},
        {"off to the right", false, {{194, 10, false}}, 194, 10, {}, "cat"},
    };
    for (const auto& g : gestures) {
        // Puts the text back, as an earlier row may have cleared it; log is emptied after this so
        // that it holds the gesture alone.
        w->box->SearchData("cat");
        w->ownerKeepsText = g.ownerKeeps;
        log.clear();
        Press(186, 10);
        EXPECT_TRUE(w->box->ClearButtonShownPressed()) << g.what;
        EXPECT_EQ(ClearSpot(), kClearDown) << g.what;
        for (const Move& m : g.drags) {
            Drag(m.x, m.y);
            EXPECT_EQ(w->box->ClearButtonShownPressed(), m.pressed) << g.what;
            // Dragging off shows the normal button again, not the bare middle, since the search is
            // still held.
            EXPECT_EQ(ClearSpot(), m.pressed ? kClearDown : kClear) << g.what;
        }
        Release(g.upX, g.upY);
        EXPECT_FALSE(w->box->ClearButtonShownPressed()) << g.what;
        EXPECT_EQ(log, g.heard) << g.what;
        EXPECT_EQ(w->field->Text(), g.text) << g.what;
    }
}

TEST_F(SearchFieldTest, ClearAreaActsEvenWithoutAButtonAndOtherPressesAreNotFollowed)
{
    Open();
    log.clear();
    Press(100, 10);
    Release(186, 10);
    EXPECT_TRUE(log.empty()) << "a press elsewhere is not followed";
    Press(186, 10);
    Release(186, 10);
    EXPECT_EQ(log, (Log{"clear clicked", "search changed"}));
    EXPECT_EQ(w->field->Text(), "") << "the idle field lost its grey scope until the next focus change";
    w->field->SetFocus();
    w->other->SetFocus();
    EXPECT_EQ(w->field->Text(), "Local Disks");
}

TEST_F(SearchFieldTest, WiderBoxLaysOutItsFieldAtTheNextPaint)
{
    Open();
    w->box->Width = 300;
    w->box->Refresh();
    // The field is placed while painting, so the paint is forced here; the new width is 300 - 44 =
    // 256.
    w->box->UpdateNow();
    EXPECT_EQ(w->field->Left(), 46);
    EXPECT_EQ(w->field->Width(), 256);
    EXPECT_EQ(w->field->Top(), 23);
    EXPECT_EQ(w->field->Height(), 16);
}

TEST_F(SearchFieldTest, ClearListKeepsTheIndexAndClosingDisposesTheMenuOnce)
{
    Open();
    auto box = w->box;
    // Taken before closing, as afterwards the lookup by number gives 0 and there would be nothing
    // left to test with IsValidMenu.
    const carbon::MenuRef menu = carbon::GetMenuHandle(1000);
    ASSERT_NE(menu, 0u);
    box->ClearList();
    EXPECT_EQ(box->ListCount(), 0);
    EXPECT_EQ(box->ListIndex(), 1);
    box->AddListItem("Anywhere");
    EXPECT_EQ(box->ListCount(), 1);
    w->Close();
    EXPECT_FALSE(carbon::IsValidMenu(menu));
    EXPECT_EQ(carbon::GetMenuHandle(1000), 0u);
    // With the menu gone an added item is ignored, and the questions below answer with empty,
    // false or 0.
    box->AddListItem("After closing");
    EXPECT_EQ(box->ListCount(), 0);
    EXPECT_EQ(box->ListText(0), "");
    EXPECT_FALSE(box->ListItemEnabled(0));
    EXPECT_EQ(box->ListItemIndent(0), 0);
}

TEST_F(SearchFieldTest, FailuresReachTheOwnerAsEventsNeverAsExceptions)
{
    // A clear button that cannot be loaded ends the opening there: no menu, no Open.
    pictures.erase("254");
    Open();
    // The handler that writes "open" never ran, which is also why the list has no items.
    EXPECT_EQ(log, (Log{"exception Open"}));
    EXPECT_EQ(w->box->ListCount(), 0);
    w->Close();

    // A piece missing at drawing time.
    pictures["254"] = Solid(14, 14, kClear);
    log.clear();
    Open();
    // Removed after opening, so that opening succeeds and the failure falls in the paint.
    pictures.erase("MiddleSearch.tiff");
    log.clear();
    w->box->Refresh();
    w->box->UpdateNow();
    EXPECT_EQ(log, (Log{"exception Paint"}));

    // A text that is no UTF-8 cannot become a menu item.
    log.clear();
    // The byte FF occurs in no UTF-8 text, so making the string fails; the item is not added and
    // the count stays at 5.
    w->box->AddListItem("bad \xFF name");
    EXPECT_EQ(log, (Log{"toolbox CFStringCreateWithCString failed 0"}));
    EXPECT_EQ(w->box->ListCount(), 5);
}
