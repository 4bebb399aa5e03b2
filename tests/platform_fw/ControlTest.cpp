/*
 * Drives the framework's controls inside a small host window and checks what they report. A test
 * places a control with Put, attaches lambdas to its events, then assigns properties or sends
 * mouse and key input to the window through the test helpers. Results are read back from the
 * control, from the Qt widget beneath it, or from a counter or log that the lambdas fill by
 * reference. Those counters run on through a test, so a step added in the middle shifts the
 * numbers expected after it.
 */
#include "support/GuiFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolTip>

#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/CheckBox.h"
#include "platform/fw/gui/Keyboard.h"
#include "platform/fw/gui/Menu.h"
#include "platform/fw/controls/PagePanel.h"
#include "platform/fw/controls/PopupMenu.h"
#include "platform/fw/controls/PushButton.h"
#include "platform/fw/controls/ScrollBar.h"
#include "platform/fw/controls/Slider.h"
#include "platform/fw/controls/StaticText.h"
#include "support/TestHarness.h"
#include "platform/fw/controls/TextArea.h"
#include "platform/fw/controls/TextField.h"

using namespace fw;

namespace {

// A 400 by 300 window that the tests fill with controls. Construct() runs in this class's own
// constructor, so virtual calls made from it reach the overrides here but not those of a class
// derived from HostWindow.
class HostWindow : public Window {
public:
    HostWindow() { Construct(); }
    std::vector<std::string> keys;
    // Records keys that reach the window and answers true, meaning handled.
    // CanvasKeysGoToTheWindowWhenUnused reads the list to tell which keys the focused control
    // passed on.
    bool Event_KeyDown(const std::string& k) override
    {
        keys.push_back(k);
        return true;
    }

protected:
    void Layout() override
    {
        Width = 400;
        Height = 300;
    }
};

class ControlTest : public GuiTest {};

}   // namespace

TEST_F(ControlTest, CheckBoxValueRaisesActionOnlyOnChange)
{
    auto w = fw::New<HostWindow>();
    auto box = Put<CheckBox>(*w, 10, 10, 120, 20);
    int actions = 0;
    box->Action = [&] { ++actions; };
    // The first step assigns false to a new box and expects no action, which also fixes unchecked
    // as the starting state. Repeated values must leave the count alone, so the five assignments
    // give 0, 1, 1, 2, 2.
    struct Step {
        bool assign;
        int actionsAfter;
    } steps[] = {{false, 0}, {true, 1}, {true, 1}, {false, 2}, {false, 2}};
    for (const auto& s : steps) {
        box->Value = s.assign;
        EXPECT_EQ(box->Value(), s.assign);
        EXPECT_EQ(actions, s.actionsAfter) << "after assigning " << s.assign;
    }
    // A click by the user changes it and raises Action too.
    test::Click(*w, 20, 20);
    // The last step left the box unchecked, and (20, 20) lies inside its 120 by 20 area at (10,
    // 10), so the click turns it on and raises the third action.
    EXPECT_TRUE(box->Value());
    EXPECT_EQ(actions, 3);
}

TEST_F(ControlTest, ScrollBarValueChangedOnProgrammaticAndRangeChanges)
{
    auto w = fw::New<HostWindow>();
    // Taller than wide, and no orientation is set: the check for Qt::Vertical below relies on the
    // control taking it from its shape.
    auto bar = Put<ScrollBar>(*w, 380, 0, 16, 300);
    bar->Maximum = 100;
    std::vector<int32_t> seen;
    bar->ValueChanged = [&] { seen.push_back(bar->Value()); };
    bar->Value = 40;
    bar->Value = 40;     // no change, no event
    bar->Value = 500;    // clamped to the maximum
    bar->Maximum = 30;   // the range moves the value
    bar->Value = -5;
    // Six assignments after the handler is attached make four events: 40, then 500 held to 100,
    // then 30 when the maximum drops below the value, then -5 held to 0. The repeated 40 adds
    // nothing. The minimum is not set here, so the final 0 relies on its default.
    EXPECT_EQ(seen, (std::vector<int32_t>{40, 100, 30, 0}));
    // Reading the orientation as a Qt property avoids a cast to a particular widget class.
    EXPECT_EQ(bar->widget()->property("orientation").toInt(), static_cast<int>(Qt::Vertical));

    auto slider = Put<Slider>(*w, 10, 10, 200, 20);
    int changes = 0;
    slider->ValueChanged = [&] { ++changes; };
    slider->Value = 10;
    slider->Value = 10;
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlTest, PopupMenuRowsAndChange)
{
    auto w = fw::New<HostWindow>();
    auto pop = Put<PopupMenu>(*w, 10, 10, 150, 22);
    int changes = 0;
    pop->Change = [&] { ++changes; };
    pop->AddRows({"Last Place Visited", "Home Directory", "Other..."});
    EXPECT_EQ(changes, 0);   // adding rows chooses nothing
    EXPECT_EQ(pop->ListIndex(), -1);
    EXPECT_EQ(pop->ListCount(), 3);
    // Rows count from 0, so 2 is the third row, "Other...". Choosing a row from code raises Change
    // just as a new value does in the other controls.
    pop->ListIndex = 2;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pop->Text(), "Other...");
    EXPECT_EQ(pop->List(1), "Home Directory");
    // Reading a row that does not exist gives an empty string, while choosing one, as in ListIndex
    // = 3 below, throws.
    EXPECT_EQ(pop->List(7), "");
    pop->ListIndex = 2;
    EXPECT_EQ(changes, 1);
    // Clearing the choice is no new choice; choosing the same row again after it is.
    pop->ListIndex = -1;
    EXPECT_EQ(pop->ListIndex(), -1);
    EXPECT_EQ(changes, 1);
    pop->ListIndex = 2;
    EXPECT_EQ(changes, 2);
    // With three rows the accepted indexes run from -1, no choice, to 2.
    EXPECT_THROW(pop->ListIndex = 3, OutOfBoundsException);
    pop->SetRowTag(0, "tag0");
    EXPECT_EQ(pop->RowTag(0), "tag0");
}

TEST_F(ControlTest, TextFieldSelectionCountsCharacters)
{
    auto w = fw::New<HostWindow>();
    auto f = Put<TextField>(*w, 10, 10, 200, 22);
    int changes = 0;
    f->TextChange = [&] { ++changes; };
    f->Text = "h\xC3\xA9llo \xF0\x9F\x98\x80 world";   // "héllo 😀 world": the emoji is one character
    EXPECT_EQ(changes, 1);
    // Positions count characters from 0: h, é, l, l, o and the space take 0 to 5, so the emoji is
    // at 6. Its byte offset would be 7, because é takes two bytes in UTF-8. The emoji also takes
    // two UTF-16 units in Qt, so a length of 1 must be converted or it would select half of it.
    f->SelStart = 6;
    f->SelLength = 1;
    EXPECT_EQ(f->SelText(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(f->SelLength(), 1);
    // Assigning SelText replaces the selected characters and raises TextChange once, which brings
    // the count to 2.
    f->SelText = "x";
    EXPECT_EQ(f->Text(), "h\xC3\xA9llo x world");
    EXPECT_EQ(changes, 2);
    // Select all, then the framework's "select the name" form.
    f->SelectAll();
    EXPECT_EQ(f->SelStart(), 0);
    // "héllo x world" has 5 + 1 + 1 + 1 + 5 = 13 characters, though 14 bytes.
    EXPECT_EQ(f->SelLength(), 13);
    f->Text = "";
    f->SelectAll();
    EXPECT_EQ(f->SelStart(), 0);
    EXPECT_EQ(f->SelLength(), 0);
}

// A length limit binds what is typed, pasted or inserted, never the text the code sets or the
// text a field already holds when it gets its limit.
TEST_F(ControlTest, LimitTextBindsTypingOnly)
{
    auto w = fw::New<HostWindow>();
    // One field set-up and the text expected after typing. The selection is given in characters,
    // and a selLength of 0 is a plain insertion point.
    struct Case {
        const char* what;
        std::string text;   // set by the code before the limit
        int32_t limit;
        int32_t selStart, selLength;
        std::string typed;
        std::string result;
    };
    // Typing arrives one character at a time, and that decides the mixed cases. In "abcdef" with
    // limit 3 and "bc" selected, X replaces two characters and leaves "aXdef"; that is still over
    // the limit, so Y is refused. With everything selected, w leaves a single character, x and y
    // fit, and z is refused.
    const Case cases[] = {
        {"typed into an empty field", "", 3, 0, 0, "abcdef", "abc"},
        {"a longer text kept, typing at its end", "abcdef", 3, 6, 0, "x", "abcdef"},
        {"a longer text kept, typing in its middle", "abcdef", 3, 2, 0, "xy", "abcdef"},
        {"a longer text replaced by typing", "abcdef", 3, 0, 6, "wxyz", "wxy"},
        {"a selection replaced: no growth past that", "abcdef", 3, 1, 2, "XY", "aXdef"},
        {"typing in the middle up to the limit", "ab", 4, 1, 0, "xyz", "axyb"},
        {"characters, not bytes or units", "", 2, 0, 0, "\xF0\x9F\x98\x80\xC3\xA9z", "\xF0\x9F\x98\x80\xC3\xA9"},
    };
    for (const Case& c : cases) {
        auto f = Put<TextField>(*w, 10, 10, 200, 22);
        f->Text = c.text;
        // The limit comes after the text so that the longer cases start with a field already over
        // it; the check that follows shows that setting the limit cuts nothing.
        f->LimitText = c.limit;
        EXPECT_EQ(f->Text(), c.text) << c.what;
        // The fields of all cases share one window and one position, so focus has to move to the
        // new field before typing is sent to the window.
        f->SetFocus();
        f->SelStart = c.selStart;
        f->SelLength = c.selLength;
        test::TypeText(*w, c.typed);
        EXPECT_EQ(f->Text(), c.result) << c.what;
        // The code's text is never cut.
        f->Text = std::string("0123456789");
        EXPECT_EQ(f->Text(), "0123456789") << c.what;
    }
    // Text the code inserts at the insertion point is held to the limit like typing.
    auto f = Put<TextField>(*w, 10, 40, 200, 22);
    f->LimitText = 3;
    f->Text = std::string("ab");
    f->SelStart = 2;
    f->SelText = "XYZ";
    // Two of the three places are taken, so only X of "XYZ" goes in, and the insertion point ends
    // after it at 3.
    EXPECT_EQ(f->Text(), "abX");
    EXPECT_EQ(f->SelStart(), 3);
}

TEST_F(ControlTest, KeyDownTrueKeepsTheKeyFromTheField)
{
    auto w = fw::New<HostWindow>();
    auto f = Put<TextField>(*w, 10, 10, 200, 22);
    // Answering true uses up the key before the field sees it, so "axb" arrives as "ab"; answering
    // false lets the field type it.
    f->KeyDown = [](const std::string& k) { return k == "x"; };
    f->SetFocus();
    test::TypeText(*w, "axb");
    EXPECT_EQ(f->Text(), "ab");
    auto area = Put<TextArea>(*w, 10, 50, 200, 100);
    area->SetFocus();
    test::TypeText(*w, "one");
    // Return is sent as a one-character string, the same form in which KeyDown handlers receive
    // their keys.
    test::KeyPress(*w, std::string(1, Keys::Return));
    test::TypeText(*w, "two");
    // The framework's text keeps CR line ends.
    EXPECT_EQ(area->Text(), "one\rtwo");
}

TEST_F(ControlTest, MouseDownTrueGetsDragAndUp)
{
    auto w = fw::New<HostWindow>();
    auto c = Put<Canvas>(*w, 50, 50, 100, 100);
    std::vector<std::string> log;
    // Captured by reference, so the same handler can first refuse the mouse and later take it.
    bool take = false;
    c->MouseDown = [&](int32_t x, int32_t y) {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return take;
    };
    c->MouseDrag = [&](int32_t x, int32_t y) { log.push_back("drag " + std::to_string(x) + "," + std::to_string(y)); };
    c->MouseUp = [&](int32_t x, int32_t y) { log.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };

    test::MouseDown(*w, 60, 70);
    test::MouseDrag(*w, 80, 90);
    test::MouseUp(*w, 80, 90);
    // Window point (60, 70) less the canvas origin (50, 50) gives 10,20. Because MouseDown
    // answered false, the drag and the release are not reported to the control.
    EXPECT_EQ(log, (std::vector<std::string>{"down 10,20"}));

    log.clear();
    take = true;
    test::MouseDown(*w, 60, 70);
    test::MouseDrag(*w, 200, 90);   // outside the control: still its drag, in its coordinates
    test::MouseUp(*w, 200, 90);
    // x is 200 - 50 = 150, beyond the canvas width of 100: coordinates during a drag are not
    // clipped to the control.
    EXPECT_EQ(log, (std::vector<std::string>{"down 10,20", "drag 150,40", "up 150,40"}));
}

TEST_F(ControlTest, ContextualClickIsTheRightButtonOrControlClick)
{
    auto w = fw::New<HostWindow>();
    auto c = Put<Canvas>(*w, 0, 0, 100, 100);
    std::vector<bool> seen;
    c->MouseDown = [&](int32_t, int32_t) {
        // Asked inside the handler, while the click in question is the current event.
        seen.push_back(IsContextualClick());
        return false;
    };
    test::Click(*w, 10, 10);
    test::Click(*w, 10, 10, Qt::RightButton);
    // On macOS, Qt reports the Control key as MetaModifier and the Command key as ControlModifier,
    // so this is the Control-click and the next line is the Command-click.
    test::Click(*w, 10, 10, Qt::LeftButton, Qt::MetaModifier);
    test::Click(*w, 10, 10, Qt::LeftButton, Qt::ControlModifier);   // Command-click is not contextual
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false}));
}

TEST_F(ControlTest, CanvasKeysGoToTheWindowWhenUnused)
{
    auto w = fw::New<HostWindow>();
    auto c = Put<Canvas>(*w, 0, 0, 100, 100);
    // Lets the canvas take the focus, which SetFocus below depends on for the keys to arrive here
    // first.
    c->AcceptFocus = true;
    c->KeyDown = [](const std::string& k) { return k == "a"; };
    c->SetFocus();
    test::KeyPress(*w, "a");
    test::KeyPress(*w, std::string(1, Keys::Down));
    // The canvas used "a" by answering true, so the window sees only the Down key, for which the
    // handler answered false.
    EXPECT_EQ(w->keys, (std::vector<std::string>{std::string(1, Keys::Down)}));
}

TEST_F(ControlTest, TextsAreShownAsPlainText)
{
    auto w = fw::New<HostWindow>();
    auto label = Put<StaticText>(*w, 10, 10, 200, 40);
    label->Text = "<b>x</b>\ry";
    auto* q = static_cast<QLabel*>(label->widget());
    EXPECT_EQ(q->textFormat(), Qt::PlainText);
    // The tags stay as literal characters, and the framework's CR line end becomes the LF that
    // QLabel breaks lines on.
    EXPECT_EQ(q->text(), QStringLiteral("<b>x</b>\ny"));
    auto button = Put<PushButton>(*w, 10, 60, 100, 22);
    button->Caption = "Save & Quit";
    // Qt reads a single & in a button text as the mark of a shortcut letter; doubling it makes one
    // & appear.
    EXPECT_EQ(button->widget()->property("text").toString(), QStringLiteral("Save && Quit"));
    button->HelpTag = "<i>tip</i>";
    // The tool tip's markup is escaped, so the tag shows as typed.
    EXPECT_TRUE(button->widget()->toolTip().contains(QStringLiteral("&lt;i&gt;tip&lt;/i&gt;")));
}

TEST_F(ControlTest, PagePanelShowsOnePageOfControls)
{
    auto w = fw::New<HostWindow>();
    auto panel = Put<PagePanel>(*w, 0, 0, 200, 200);
    panel->PanelCount = 3;
    auto onPage1 = fw::New<Canvas>();
    // The page is chosen before AddControl, so the control is already assigned to page 1 when it
    // joins the panel.
    onPage1->PanelIndex = 1;
    onPage1->Left = 20;
    onPage1->Top = 30;
    onPage1->Width = 40;
    onPage1->Height = 40;
    w->AddControl(onPage1, panel.get());
    EXPECT_EQ(onPage1->Parent(), panel.get());
    // isVisibleTo asks whether the widget would show if the content widget were shown, so the
    // answer doesn't depend on the window being on screen. The control is hidden because the panel
    // does not start on page 1.
    EXPECT_FALSE(onPage1->widget()->isVisibleTo(w->content()));
    int changes = 0;
    panel->Change = [&] { ++changes; };
    panel->Value = 1;
    EXPECT_TRUE(onPage1->widget()->isVisibleTo(w->content()));
    EXPECT_EQ(changes, 1);
    // Pages count from 0, so three panels allow 0 to 2.
    EXPECT_THROW(panel->Value = 3, OutOfBoundsException);
    // The page does not shift it: window coordinates stay as given.
    EXPECT_EQ(onPage1->widget()->mapTo(w->content(), QPoint(0, 0)), QPoint(20, 30));
}

TEST_F(ControlTest, FocusMovesWithGotAndLostFocusAndTypingRaisesTextChange)
{
    auto w = fw::New<HostWindow>();
    auto a = Put<TextField>(*w, 10, 10, 100, 22);
    auto b = Put<TextField>(*w, 10, 40, 100, 22);
    std::vector<std::string> log;
    a->GotFocus = [&] { log.push_back("a+"); };
    a->LostFocus = [&] { log.push_back("a-"); };
    b->GotFocus = [&] { log.push_back("b+"); };
    b->LostFocus = [&] { log.push_back("b-"); };
    int changes = 0;
    b->TextChange = [&] { ++changes; };
    a->SetFocus();
    b->SetFocus();
    // The old field must report its loss before the new one reports its gain, and neither event
    // may come twice.
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
    EXPECT_EQ(w->Focus().get(), b.get());
    EXPECT_TRUE(b->HasFocus());
    test::TypeText(*w, "hi");
    EXPECT_EQ(b->Text(), "hi");
    // One TextChange for each of the two typed characters.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(a->Text(), "");
}

TEST_F(ControlTest, ContextualClickBuildsAndRunsTheContextualMenu)
{
    auto w = fw::New<HostWindow>();
    auto c = Put<Canvas>(*w, 0, 0, 100, 100);
    std::vector<std::string> log;
    c->MouseDown = [&](int32_t, int32_t) {
        log.push_back("down");
        return true;
    };
    c->MouseUp = [&](int32_t, int32_t) { log.push_back("up"); };
    // Receives an empty base item to fill, with the click in the control's coordinates. They equal
    // the window's here because the canvas sits at (0, 0).
    c->ConstructContextualMenu = [&](Ref<MenuItem> base, int32_t x, int32_t y) {
        log.push_back("construct " + std::to_string(x) + "," + std::to_string(y));
        base->Append(fw::New<MenuItem>("Open"));
        base->Append(fw::New<MenuItem>("Get Info"));
        return true;
    };
    c->ContextualMenuAction = [&](Ref<MenuItem> hit) {
        // The item can be null when nothing was chosen, so it is tested before its text is read.
        log.push_back("action " + (hit ? hit->Text() : std::string("nil")));
        return hit != nullptr;
    };
    // Stands in for the user's pick, so no real menu has to be operated. Items count from 0, which
    // makes Item(1) "Get Info".
    SetPopUpAnswerForTesting([](MenuItem& m) { return m.Item(1); });
    test::Click(*w, 30, 40, Qt::RightButton);
    test::Click(*w, 30, 40);   // a plain click shows no menu
    // The answer function is installed outside the control and window, so it is taken back before
    // the test ends and other tests don't inherit it.
    SetPopUpAnswerForTesting(nullptr);
    // The right click logs down, construct and action but no "up", even though MouseDown answered
    // true: the menu takes the place of the release. The plain click logs just down and up.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "construct 30,40", "action Get Info", "down", "up"}));
}
