/*
 * Checks a button that shows one of three pictures by its state and acts when the mouse is
 * released inside it. The fixture gives each picture its own plain colour, so one pixel read by
 * Look tells which is showing. Gestures go through the window at an offset of 20, while the
 * disabled test calls the button's handlers directly in its own coordinates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ControlsFixture.h"
#include "controls/AddRemoveExtension.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;
using controlstest::Shown;
using controlstest::Solid;

namespace {

enum : uint32_t { kNormal = 0x30A030, kDisabled = 0xC0C0C0, kPressed = 0x104010 };

// A 30 x 20 button at (20, 20) with three plain pictures.
class ImageButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        w = New<EmptyWindow>(200, 100);
        button = New<AddRemoveExtension>();
        button->Left = 20;
        button->Top = 20;
        button->Width = 30;
        button->Height = 20;
        // The handler is in place before AddControl, so the pictures can be set when the button
        // opens in the window.
        button->Open = [this] {
            button->ImageEnabled = Solid(30, 20, kNormal);
            button->ImageDisabled = Solid(30, 20, kDisabled);
            button->ImagePressed = Solid(30, 20, kPressed);
        };
        button->Action = [this] { ++actions; };
        w->AddControl(button);
    }
    // Reads the middle of the 30 x 20 button, away from its edges.
    uint32_t Look() { return Shown(*button, 15, 10); }

    Ref<EmptyWindow> w;
    Ref<AddRemoveExtension> button;
    int actions = 0;
};

}   // namespace

// Press, drags and release in the button's coordinates; whether it shows pressed after each.
TEST_F(ImageButtonTest, ActsOnAReleaseInsideItsInnerArea)
{
    struct Step {
        int32_t x, y;
        bool pressed;
    };
    // The inner area is columns 1 to 29 and rows 1 to 19: column 0 and row 0 do not count, (29,
    // 19) does, and column 30 is outside. The release point alone decides about Action, so a press
    // at (0, 0) that ends at (5, 5) acts.
    const struct {
        const char* what;
        Step press;
        std::vector<Step> drags;
        Step release;
        int actions;
    } gestures[] = {
        {"click inside", {10, 10, true}, {}, {10, 10, false}, 1},
        {"dragged out and released there", {10, 10, true}, {{40, 10, false}}, {40, 10, false}, 0},
        {"dragged out and back", {10, 10, true}, {{10, 25, false}, {10, 12, true}}, {10, 12, false}, 1},
        {"left column", {0, 10, false}, {}, {0, 10, false}, 0},
        {"top row", {10, 0, false}, {}, {10, 0, false}, 0},
        {"last column and row inside", {29, 19, true}, {}, {29, 19, false}, 1},
        {"pressed on the edge, released inside", {0, 0, false}, {{5, 5, true}}, {5, 5, false}, 1},
        {"released just past the right edge", {10, 10, true}, {}, {30, 10, false}, 0},
    };
    for (const auto& g : gestures) {
        // Counted afresh for each gesture.
        actions = 0;
        test::MouseDown(*w, 20 + g.press.x, 20 + g.press.y);
        EXPECT_EQ(button->Pressed(), g.press.pressed) << g.what;
        EXPECT_EQ(Look(), g.press.pressed ? uint32_t(kPressed) : uint32_t(kNormal)) << g.what;
        EXPECT_EQ(actions, 0) << g.what << ": never on the press";
        for (const Step& d : g.drags) {
            test::MouseDrag(*w, 20 + d.x, 20 + d.y);
            EXPECT_EQ(button->Pressed(), d.pressed) << g.what << " at " << d.x << "," << d.y;
        }
        test::MouseUp(*w, 20 + g.release.x, 20 + g.release.y);
        EXPECT_FALSE(button->Pressed()) << g.what;
        EXPECT_EQ(Look(), uint32_t(kNormal)) << g.what;
        EXPECT_EQ(actions, g.actions) << g.what;
    }
}

TEST_F(ImageButtonTest, DisabledButtonShowsItsDisabledPictureAndOnlyPushActs)
{
    button->Enabled = false;
    button->Refresh();
    EXPECT_EQ(Look(), uint32_t(kDisabled));
    button->MouseDown(10, 10);
    EXPECT_FALSE(button->Pressed());
    button->MouseUp(10, 10);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(Look(), uint32_t(kDisabled));
    // Push acts even while the button is disabled; the press and release just before it did not.
    button->Push();
    EXPECT_EQ(actions, 1);
    button->Enabled = true;
    button->Update();
    EXPECT_EQ(Look(), uint32_t(kNormal));
}

TEST_F(ImageButtonTest, NewPictureShowsAtTheNextRedrawOnly)
{
    EXPECT_EQ(Look(), uint32_t(kNormal));
    // Assigning a picture leaves the shown one alone until Update, so the old colour is expected
    // once more.
    button->ImageEnabled = Solid(30, 20, 0x123456);
    EXPECT_EQ(Look(), uint32_t(kNormal));
    button->Update();
    EXPECT_EQ(Look(), uint32_t(0x123456));
}
