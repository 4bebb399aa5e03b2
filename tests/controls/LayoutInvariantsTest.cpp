// The layout checks name each control that is out of place: a window made here from the
// preferences window's own data (its strip of pane buttons, a page panel with two pages, a
// label beside its colour well, Cancel and Save, a box kept below the window) with one
// control moved or changed at a time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/Kit.h"
#include "platform/fw/controls/BevelButton.h"
#include "platform/fw/controls/Canvas.h"
#include "platform/fw/controls/PagePanel.h"
#include "support/LayoutInvariants.h"

namespace {

using layoutcheck::Faults;
using layoutcheck::Order;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// The defaults describe a window with no fault, so a case can change one member and know that
// whatever is reported comes from that change. Positions are the window's, also for controls
// inside the panel: the heading at (30, 92) is 19 right of the panel's left edge at 11 and 7 below
// its top at 85.
struct Data {
    kit::Place strip{.left = 0, .top = 0, .width = 333, .height = 70, .tab = 8};
    kit::Place general{.left = 1, .top = 0, .width = 90, .height = 70, .tab = 0};
    kit::Place appearance{.left = 91, .top = 0, .width = 90, .height = 70, .tab = 1};
    kit::Place panel{.left = 11, .top = 85, .width = 312, .height = 383, .tab = 0};
    // Page 0.
    kit::Place heading{.left = 30, .top = 92, .width = 147, .height = 20, .tab = 37};
    kit::Place expanded{.left = 52, .top = 115, .width = 215, .height = 20, .tab = 5};
    kit::Place singleClick{.left = 52, .top = 141, .width = 234, .height = 20, .tab = 33};
    // Page 2.
    kit::Place fontLabel{.left = 22, .top = 96, .width = 115, .height = 20, .tab = 47};
    // This box runs to 163 + 100 = 263 and the well starts at 257, so the two rectangles share 6
    // pixels and still raise no fault. Lengthening the text alone produces the overlap, so the
    // check goes by the room the text takes, not by the label's width.
    kit::Place colorLabel{.left = 163, .top = 238, .width = 100, .height = 20, .tab = 21};
    std::string colorText = "Text Color:";
    kit::Place colorWell{.left = 257, .top = 238, .width = 60, .height = 22, .tab = 40};
    // The window.
    kit::Place cancel{.left = 144, .top = 480, .width = 79, .height = 20, .tab = 4};
    // Cancel ends at 144 + 79 = 223, which leaves 11 pixels before Save. At left 200 Save meets
    // Cancel; at left 270 it ends at 349, past the window's 333.
    kit::Place save{.left = 234, .top = 480, .width = 79, .height = 20, .tab = 3};
    // Starts at 658, below the window's height of 521, and one pixel left of it, so it passes only
    // through the exemption in kBelowTheWindow.
    kit::Place finder{.left = -1, .top = 658, .width = 215, .height = 20, .tab = 5};
};

class CopiedWindow : public fw::Window {
public:
    // Construct() stands in this constructor's body because the overrides below read data_: by
    // then the member is filled and virtual calls reach this class. From a base constructor
    // neither would hold.
    explicit CopiedWindow(Data data) : data_(std::move(data)) { Construct(); }

protected:
    void Layout() override { kit::Apply(*this, {.title = "Preferences", .width = 333, .height = 521}); }
    void CreateControls() override
    {
        auto panel = kit::Made<fw::PagePanel>("PagePanel1", data_.panel);
        panel->PanelCount = 5;
        AddControl(panel);
        // The page number is what lets controls of pages 0 and 2 occupy the same place without
        // counting as an overlap; the two styles differ in nothing else.
        const kit::Style general{.size = 0, .page = 0};
        const kit::Style appearance{.size = 0, .page = 2};
        AddControl(kit::Label("StaticText6", data_.heading, "File Browser Behavior:", general), panel.get());
        AddControl(kit::Box("c4", data_.expanded, "Select Expanded Folders", general), panel.get());
        AddControl(kit::Box("chkSingleClick", data_.singleClick, "Expand Folders With Single Click", general),
                   panel.get());
        AddControl(kit::Label("s2", data_.fontLabel, "File View Font:", appearance), panel.get());
        AddControl(kit::Label("LbltColor", data_.colorLabel, data_.colorText, appearance), panel.get());
        AddControl(kit::Made<fw::BevelButton>("ColorText", data_.colorWell, 2), panel.get());

        auto strip = kit::Made<fw::Canvas>("Canvas1", data_.strip);
        AddControl(strip);
        // Passing the strip as container makes it the rectangle the buttons are measured against:
        // it is 70 high, so a button of height 80 leaves it although it is still well inside the
        // window.
        AddControl(kit::Drawn<fw::Canvas>("btnApplication", data_.general), strip.get());
        AddControl(kit::Drawn<fw::Canvas>("btnAppearance", data_.appearance), strip.get());
        AddControl(kit::Button("PushButton5", data_.cancel, "Cancel"));
        AddControl(kit::Button("p4", data_.save, "Save"));
        AddControl(kit::Box("c7", data_.finder, "Copy/Move Files Using Finder"));
    }

private:
    Data data_;
};

// The exemption works both ways: a control listed here may lie outside the window, and is reported
// if it shows inside, as at top 500.
const layoutcheck::Expect kBelowTheWindow{.offWindow = {"c7"}};

// The checks as the cases below use them, with the orders the preferences window gives.
Faults Placed(fw::Window& w) { return layoutcheck::Placement(w, kBelowTheWindow); }
// Also demands one row: Save lifted to 440 is still right of Cancel but gets reported.
Faults CancelThenSave(fw::Window& w) { return layoutcheck::InOrder(w, Order::LeftToRight, {"PushButton5", "p4"}); }
Faults HeadingAboveItsBoxes(fw::Window& w)
{
    return layoutcheck::InOrder(w, Order::TopToBottom, {"StaticText6", "c4", "chkSingleClick"});
}
Faults BoxesFirstInTabOrder(fw::Window& w)
{
    // Differs from the order on screen: the boxes have tab positions 5 and 33, the heading above
    // them 37. Giving the second box 2 makes the pair read 5 then 2, a fault.
    return layoutcheck::InOrder(w, Order::Tab, {"c4", "chkSingleClick", "StaticText6"});
}
Faults TextsFit(fw::Window& w) { return layoutcheck::TextFits(w, layoutcheck::Captioned(w)); }

class LayoutInvariantsTest : public controlstest::ControlsTest {};

TEST_F(LayoutInvariantsTest, TheCopyAsItIsKeepsEveryRule)
{
    // The baseline for the next test: a fault here would also turn up beside the expected one in
    // its cases and break their exact lists.
    auto w = fw::New<CopiedWindow>(Data{});
    EXPECT_THAT(Placed(*w), IsEmpty());
    EXPECT_THAT(TextsFit(*w), IsEmpty());
    EXPECT_THAT(CancelThenSave(*w), IsEmpty());
    EXPECT_THAT(HeadingAboveItsBoxes(*w), IsEmpty());
    EXPECT_THAT(BoxesFirstInTabOrder(*w), IsEmpty());
    w->Close();
}

// Each change of one control, the check that catches it and what that check says: every
// fault names the control (and the one it meets), and nothing else is named.
TEST_F(LayoutInvariantsTest, EachMisplacedControlIsNamed)
{
    // Each row holds a change to the data, the one check to run and a matcher for its whole
    // result. ElementsAre also fixes the number of faults, so a second, unexpected one fails the
    // row as surely as a missing one.
    const struct {
        const char* what;
        std::function<void(Data&)> change;
        std::function<Faults(fw::Window&)> check;
        testing::Matcher<const Faults&> says;
    } cases[] = {
        {"Save pushed past the right edge", [](Data& d) { d.save.left = 270; }, Placed,
         ElementsAre("p4 (270, 480, 79 x 20) is outside the window (0, 0, 333 x 521)")},
        {"a box of page 0 left of its page panel", [](Data& d) { d.expanded.left = 5; }, Placed,
         ElementsAre("c4 (5, 115, 215 x 20) is outside PagePanel1 (11, 85, 312 x 383)")},
        {"a pane button reaching out of its strip", [](Data& d) { d.appearance.height = 80; }, Placed,
         ElementsAre(StartsWith("btnAppearance (91, 0, 90 x 80) is outside Canvas1"))},
        {"the box kept below the window moved into it", [](Data& d) { d.finder.top = 500; }, Placed,
         ElementsAre(StartsWith("c7 (-1, 500, 215 x 20) shows inside the window"))},
        {"Save moved onto Cancel", [](Data& d) { d.save.left = 200; }, Placed,
         ElementsAre("PushButton5 (144, 480, 79 x 20) overlaps p4 (200, 480, 79 x 20)")},
        {"two boxes of one page on one line", [](Data& d) { d.singleClick.top = 120; }, Placed,
         ElementsAre(AllOf(StartsWith("c4 ("), HasSubstr(" overlaps chkSingleClick (")))},
        {"a label whose text runs into its colour well", [](Data& d) { d.colorText = "Text Color of Every Row:"; },
         Placed, ElementsAre(AllOf(StartsWith("LbltColor ("), HasSubstr(" overlaps ColorText (257, 238, 60 x 22)")))},
        {"Cancel and Save swapped", [](Data& d) { std::swap(d.cancel.left, d.save.left); }, CancelThenSave,
         ElementsAre("PushButton5 (234, 480, 79 x 20) then p4 (144, 480, 79 x 20): not left to right")},
        {"Save lifted above Cancel's row", [](Data& d) { d.save.top = 440; }, CancelThenSave,
         ElementsAre(HasSubstr(": not on one row"))},
        {"the heading moved below the boxes it heads", [](Data& d) { d.heading.top = 170; }, HeadingAboveItsBoxes,
         ElementsAre(AllOf(StartsWith("StaticText6 ("), HasSubstr(" then c4 ("), HasSubstr("not top to bottom")))},
        {"the second box first in the keyboard's order", [](Data& d) { d.singleClick.tab = 2; }, BoxesFirstInTabOrder,
         ElementsAre(HasSubstr("then chkSingleClick (52, 141, 234 x 20): tab positions 5 then 2"))},
        {"the heading narrowed below its text", [](Data& d) { d.heading.width = 40; }, TextsFit,
         ElementsAre(AllOf(StartsWith("StaticText6 needs "), HasSubstr(" of width, has 40")))},
        {"a box narrowed below its caption", [](Data& d) { d.expanded.width = 60; }, TextsFit,
         ElementsAre(AllOf(StartsWith("c4 needs "), HasSubstr(" of width, has 60")))},
        {"Save narrowed below its caption", [](Data& d) { d.save.width = 12; }, TextsFit,
         ElementsAre(AllOf(StartsWith("p4 needs "), HasSubstr(" of width, has 12")))},
        // What is no fault: a control of another page in the same place, a page panel holding
        // its pages' controls, a strip holding its buttons.
        {"a label of page 2 where a box of page 0 stands",
         [](Data& d) { d.fontLabel = {.left = 52, .top = 115, .width = 215, .height = 20, .tab = 47}; }, Placed,
         IsEmpty()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh data per row keeps changes from piling up; the window is built after the change
        // since it takes its own copy.
        Data data;
        c.change(data);
        auto w = fw::New<CopiedWindow>(data);
        EXPECT_THAT(c.check(*w), c.says);
        w->Close();
    }
}

// A control the window hides, or its container hides, is not checked; one named that the
// window does not have is a fault of the test itself.
TEST_F(LayoutInvariantsTest, HiddenControlsAreLeftOutAndUnknownNamesReported)
{
    // Two faults known from the table above: Save over Cancel, and a pane button 10 pixels taller
    // than its strip. The first is silenced by hiding Save itself, the second by hiding the
    // button's container.
    Data data;
    data.save.left = 200;
    data.appearance.height = 80;
    auto w = fw::New<CopiedWindow>(data);
    w->Control("p4")->Visible = false;
    w->Control("Canvas1")->Visible = false;
    EXPECT_THAT(Placed(*w), IsEmpty());
    // This list replaces the usual exemption, so c7 loses it and is reported for its place at 658,
    // after the unknown name.
    EXPECT_THAT(layoutcheck::Placement(*w, {.offWindow = {"c8"}}),
                ElementsAre("c8: no such control", StartsWith("c7 (-1, 658, 215 x 20) is outside the window")));
    EXPECT_THAT(layoutcheck::InOrder(*w, Order::LeftToRight, {"PushButton5", "p5"}),
                ElementsAre("p5: no such control"));
    w->Close();
}

}   // namespace
