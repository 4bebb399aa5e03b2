/*
 * Checks the header of a preferences window, a striped background with picture buttons over it, by
 * simulated presses and by reading single pixels of what was drawn. SetUp builds the strip and
 * three buttons whose actions write to log, so a test can compare both the selection and the
 * events after a press. The last test adds a button of its own to follow the path taken when the
 * picture is missing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/PrefBackground.h"
#include "controls/PrefButton.h"
#include "platform/fw/gui/Dialogs.h"
#include "platform/fw/gui/Application.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;
using controlstest::Shown;
using controlstest::Solid;
using Log = std::vector<std::string>;

namespace {

constexpr uint32_t kPicture = 0x3050D0;

uint32_t Grey(int v) { return RGB(v, v, v).Value(); }

// The preferences window's header: the strip and three 90 x 70 buttons over it.
class PaneButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        w = New<EmptyWindow>(400, 100);
        strip = Put<PrefBackground>(*w, 0, 0, 333, 70);
        const char* names[] = {"btnApplication", "btnAppearance", "btnViews"};
        for (int i = 0; i < 3; ++i) {
            auto b = New<PrefButton>();
            b->Name = names[i];
            // Lefts 1, 91 and 181: the buttons touch without overlapping, and the last ends at 271
            // of the strip's 333.
            b->Left = 1 + 90 * i;
            b->Top = 0;
            b->Width = 90;
            b->Height = 70;
            // Captures the bare pointer: a Ref kept in the button's own handler would hold the
            // button alive for good. The picture is set on opening, so this must be assigned
            // before AddControl.
            b->Open = [b = b.get()] { b->pictNormal = Solid(32, 32, kPicture); };
            b->Action = [this, i] { log.push_back("action " + std::to_string(i)); };
            w->AddControl(b);
            buttons.push_back(b);
        }
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> s;
        for (auto& b : buttons) s.push_back(b->selected);
        return s;
    }

    Ref<EmptyWindow> w;
    Ref<PrefBackground> strip;
    std::vector<Ref<PrefButton>> buttons;
    Log log;
};

}   // namespace

// Which buttons the owner marked selected, which one is pressed, which are selected afterwards.
TEST_F(PaneButtonTest, PressSelectsOnlyThePressedButton)
{
    const struct {
        std::vector<bool> before;
        int pressed;
        std::vector<bool> after;
    } cases[] = {
        {{true, false, false}, 1, {false, true, false}},  {{false, false, true}, 0, {true, false, false}},
        {{true, false, true}, 1, {false, true, false}},   {{false, true, false}, 1, {false, true, false}},
        {{false, false, false}, 2, {false, false, true}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i) buttons[i]->selected = c.before[i];
        log.clear();
        test::MouseDown(*w, buttons[c.pressed]->Left() + 40, 30);
        EXPECT_EQ(Selected(), c.after) << "pressed " << c.pressed;
        EXPECT_EQ(log, (Log{"action " + std::to_string(c.pressed)})) << "on the press, selected or not";
        test::MouseDrag(*w, buttons[c.pressed]->Left() + 60, 40);
        test::MouseUp(*w, buttons[c.pressed]->Left() + 60, 40);
        EXPECT_EQ(log.size(), 1u) << "the release raises nothing";
    }
}

TEST_F(PaneButtonTest, DrawsStripesPictureAndBottomLineInBothLooks)
{
    auto& b = *buttons[0];
    b.caption = "";
    const struct {
        bool selected;
        // Stripes are two rows high: rows 0 and 1 have bandA, 2 and 3 bandB. side is the colour of
        // the outermost columns, 0 and 89, which differs from both bands when the button is
        // selected.
        uint32_t bandA, bandB, side;
    } looks[] = {{false, Grey(247), Grey(244), Grey(247)}, {true, Grey(221), Grey(219), Grey(166)}};
    for (const auto& l : looks) {
        b.selected = l.selected;
        b.normal();
        EXPECT_EQ(Shown(b, 60, 0), l.bandA);
        EXPECT_EQ(Shown(b, 60, 1), l.bandA);
        EXPECT_EQ(Shown(b, 60, 2), l.bandB);
        EXPECT_EQ(Shown(b, 60, 3), l.bandB);
        EXPECT_EQ(Shown(b, 0, 28), l.side);
        EXPECT_EQ(Shown(b, 89, 28), l.side);
        EXPECT_EQ(Shown(b, 45, 69), HSV(0, 0, 0.64).Value());
        // A 32 x 32 picture stands at (29, 10).
        EXPECT_EQ(Shown(b, 29, 10), kPicture);
        // The centred picture starts at (90 - 32) / 2 = 29, and its last pixel is 29 + 31 = 60
        // across and 10 + 31 = 41 down; (61, 42) lies just past that corner.
        EXPECT_EQ(Shown(b, 60, 41), kPicture);
        EXPECT_NE(Shown(b, 28, 10), kPicture);
        EXPECT_NE(Shown(b, 61, 42), kPicture);
        // No caption: the rows under the picture are stripes only.
        for (int x = 2; x < 88; ++x) {
            const uint32_t p = Shown(b, x, 55);
            EXPECT_TRUE(p == l.bandA || p == l.bandB) << x;
        }
    }
    b.caption = "Views";
    b.normal();
    // Looks for a pixel that is neither stripe grey instead of exact glyph shapes, which depend on
    // the font.
    bool ink = false;
    for (int x = 2; x < 88; ++x)
        for (int y = 50; y < 62; ++y)
            if (Shown(b, x, y) != Grey(247) && Shown(b, x, y) != Grey(244)) ink = true;
    EXPECT_TRUE(ink) << "the caption under the picture";
}

TEST_F(PaneButtonTest, StripeStretchedWiderKeepsItsStripesAndLine)
{
    strip->Width = 500;
    strip->Refresh();
    EXPECT_EQ(Shown(*strip, 499, 0), Grey(247));
    EXPECT_EQ(Shown(*strip, 499, 2), Grey(244));
    EXPECT_EQ(Shown(*strip, 499, 69), HSV(0, 0, 0.58).Value());
    // The strip's line and the buttons' line must stay distinguishable, or the checks on row 69
    // could not tell one from the other.
    EXPECT_NE(HSV(0, 0, 0.58).Value(), HSV(0, 0, 0.64).Value());
}

TEST_F(PaneButtonTest, SizeThatFitsTheContent)
{
    auto& b = *buttons[0];
    b.caption = "";
    EXPECT_EQ(b.getSWidth(), 40) << "the picture's width plus 8";
    b.caption = "A much longer caption";
    EXPECT_EQ(b.getSWidth(), b.Graphics()->StringWidth(b.caption) + 8);
}

TEST_F(PaneButtonTest, ButtonWithoutPictureTellsTheUserAndQuits)
{
    Log messages;
    // Installed before AddControl, which opens the button and raises the dialog; removed straight
    // after, as it refers to the local messages.
    SetDialogAnswererForTesting([&](const DialogRequest& r) {
        messages.push_back(r.text);
        return DialogAnswer();
    });
    const int32_t beeps = BeepCount();
    // Has no Open handler, so its pictNormal stays unset.
    auto bare = New<PrefButton>();
    bare->Name = "btnBroken";
    w->AddControl(bare);
    SetDialogAnswererForTesting(nullptr);
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(messages,
              (Log{"Button btnBroken is missing one or all of the following: pictNormal or pictMask and cannot "
                   "be drawn.  This app will now quit."}));
    EXPECT_EQ(app->log.back(), "app.close");
}
