/*
 * Drives a two-part Add and Remove button with simulated mouse gestures and checks what it draws
 * and which events its owner hears. The fixture gives the six pictures different plain colours, so
 * one pixel from each half tells which picture was drawn, and its handlers write to a log whose
 * order is compared as well. A press selects a half, dragging may change it, and the half under
 * the pointer at the release is the one that acts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "controls/AddRemoveButtons.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;
using controlstest::Shown;
using controlstest::Solid;
using Log = std::vector<std::string>;

namespace {

enum : uint32_t {
    kAdd = 0x00A000,
    kAddOff = 0xA0C0A0,
    kAddDown = 0x004000,
    kRemove = 0x0000A0,
    kRemoveOff = 0xA0A0C0,
    kRemoveDown = 0x000040,
};

// The control at (20, 20) of the window, placed larger than it makes itself.
class AddRemoveTest : public ControlsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the pictures are installed before the control that
        // draws them is created.
        ControlsTest::SetUp();
        // The Add pictures are 23 wide and the Remove pictures 22, which together make the
        // control's 45. Looks() samples x = 10 in the first and x = 33 in the second.
        pictures = {{"PicAdd.pct", Solid(23, 20, kAdd)},
                    {"PicAddDisabled.pct", Solid(23, 20, kAddOff)},
                    {"PicAddPressed.pct", Solid(23, 20, kAddDown)},
                    {"PicRemove.pct", Solid(22, 20, kRemove)},
                    {"PicRemoveDisabled.pct", Solid(22, 20, kRemoveOff)},
                    {"PicRemovePressed.pct", Solid(22, 20, kRemoveDown)}};
        UsePictures();
        w = New<EmptyWindow>(200, 100);
        buttons = New<AddRemoveButtons>();
        buttons->Left = 20;
        buttons->Top = 20;
        // Deliberately not the control's own size, so the test for 45 by 20 proves that the
        // control resizes itself.
        buttons->Width = 80;
        buttons->Height = 40;
        buttons->Add = [this] { log.push_back("add"); };
        buttons->Remove = [this] { log.push_back("remove"); };
        // The third argument is the half that was hit: 1 for Add, 2 for Remove, 0 for neither.
        buttons->MouseDown = [this](int32_t x, int32_t y, int32_t b) {
            log.push_back("down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(b));
        };
        w->AddControl(buttons);
    }
    // What the two halves show: (Add colour, Remove colour).
    std::pair<uint32_t, uint32_t> Looks() { return {Shown(*buttons, 10, 10), Shown(*buttons, 33, 10)}; }
    // Gestures are written in the control's coordinates, while the harness takes the window's,
    // hence the 20 added for the control's position.
    void Press(int32_t x, int32_t y) { test::MouseDown(*w, 20 + x, 20 + y); }
    void Drag(int32_t x, int32_t y) { test::MouseDrag(*w, 20 + x, 20 + y); }
    void Release(int32_t x, int32_t y) { test::MouseUp(*w, 20 + x, 20 + y); }

    Ref<EmptyWindow> w;
    Ref<AddRemoveButtons> buttons;
    Log log;
};

}   // namespace

TEST_F(AddRemoveTest, OpensAt45By20WithBothHalvesEnabled)
{
    EXPECT_EQ(buttons->Width(), 45);
    EXPECT_EQ(buttons->Height(), 20);
    EXPECT_TRUE(buttons->AddEnabled());
    EXPECT_TRUE(buttons->RemoveEnabled());
    EXPECT_EQ(Looks(), std::make_pair(uint32_t(kAdd), uint32_t(kRemove)));
}

// Each gesture: a press, drags, a release, in the control's coordinates; the half shown pressed
// after the press and after each drag; what the window heard.
TEST_F(AddRemoveTest, HalfUnderThePointerAtTheReleaseActs)
{
    // pressed is the expected PressedButton(): 0 for none, 1 for Add, 2 for Remove.
    struct Point {
        int32_t x, y, pressed;
    };
    // Add covers x from 1 to 22 and Remove x from 23 to 44, so column 0 belongs to neither. While
    // dragging and releasing, y must be from 1 to 19; a press also counts on row 0, yet a release
    // there does nothing. In "zone edges" the press at 22 takes Add, the drags switch between the
    // halves, and the release at 44 raises Remove although the press began on Add.
    const struct {
        const char* what;
        Point press;
        std::vector<Point> drags;
        int32_t upX, upY;
        Log heard;
    } gestures[] = {
        {"click on Add", {10, 10, 1}, {}, 10, 10, {"down 10,10 1", "add"}},
        {"click on Remove", {30, 10, 2}, {}, 30, 10, {"down 30,10 2", "remove"}},
        {"left column belongs to neither", {0, 10, 0}, {}, 0, 10, {"down 0,10 0"}},
        {"zone edges",
         {22, 10, 1},
         {{23, 10, 2}, {22, 10, 1}, {1, 10, 1}, {44, 10, 2}},
         44,
         10,
         {"down 22,10 1", "remove"}},
        {"Add dragged onto Remove", {10, 10, 1}, {{30, 10, 2}}, 30, 10, {"down 10,10 1", "remove"}},
        {"off the top row, below, beside, and back",
         {10, 10, 1},
         {{10, 0, 0}, {10, -3, 0}, {10, 20, 0}, {45, 10, 0}, {-1, 10, 0}, {10, 1, 1}},
         10,
         19,
         {"down 10,10 1", "add"}},
        {"a press on the top row still presses", {10, 0, 1}, {}, 10, 0, {"down 10,0 1"}},
        {"released outside", {30, 10, 2}, {{60, 10, 0}}, 60, 10, {"down 30,10 2"}},
        {"released below", {30, 10, 2}, {}, 30, 20, {"down 30,10 2"}},
    };
    for (const auto& g : gestures) {
        // All gestures run on the same control, so the log is emptied here, and every gesture must
        // end with no half pressed or it would spoil the next.
        log.clear();
        Press(g.press.x, g.press.y);
        EXPECT_EQ(buttons->PressedButton(), g.press.pressed) << g.what;
        for (const Point& d : g.drags) {
            Drag(d.x, d.y);
            EXPECT_EQ(buttons->PressedButton(), d.pressed) << g.what << " at " << d.x << "," << d.y;
        }
        Release(g.upX, g.upY);
        EXPECT_EQ(buttons->PressedButton(), 0) << g.what;
        EXPECT_EQ(log, g.heard) << g.what;
    }
}

TEST_F(AddRemoveTest, PressedHalfShowsItsPressedPicture)
{
    Press(10, 10);
    EXPECT_EQ(Looks(), std::make_pair(uint32_t(kAddDown), uint32_t(kRemove)));
    // Moving across must restore the normal Add picture as well as draw the pressed Remove one.
    Drag(30, 10);
    EXPECT_EQ(Looks(), std::make_pair(uint32_t(kAdd), uint32_t(kRemoveDown)));
    Release(30, 10);
    EXPECT_EQ(Looks(), std::make_pair(uint32_t(kAdd), uint32_t(kRemove)));
}

TEST_F(AddRemoveTest, DisabledHalfNeitherPressesNorActsButPushStillRaises)
{
    buttons->RemoveEnabled(false);
    EXPECT_EQ(Looks().second, uint32_t(kRemoveOff)) << "assigning redraws at once";
    // The press still reaches the owner as a MouseDown, but with 0 for the half, and the release
    // then raises nothing.
    Press(30, 10);
    EXPECT_EQ(buttons->PressedButton(), 0);
    EXPECT_EQ(Looks().second, uint32_t(kRemoveOff));
    Release(30, 10);
    EXPECT_EQ(log, (Log{"down 30,10 0"}));

    log.clear();
    // Both halves are disabled by now. The Push methods raise their events regardless, because the
    // flags only hold back the mouse.
    buttons->AddEnabled(false);
    buttons->PushAdd();
    buttons->PushRemove();
    EXPECT_EQ(log, (Log{"add", "remove"}));
}

TEST_F(AddRemoveTest, DisabledControlDrawsBothHalvesDisabledAndKeepsTheFlags)
{
    // The control's own Enabled overrides the look of both halves without changing their flags, so
    // enabling it again brings the earlier state back.
    buttons->Enabled = false;
    buttons->Refresh();
    EXPECT_EQ(Looks(), std::make_pair(uint32_t(kAddOff), uint32_t(kRemoveOff)));
    EXPECT_TRUE(buttons->AddEnabled());
    EXPECT_TRUE(buttons->RemoveEnabled());
    buttons->Enabled = true;
    // Painting over the control in red makes the redraw visible: without one, both samples would
    // read red.
    buttons->Graphics()->ForeColor = Color::FromValue(0xFF0000);
    buttons->Graphics()->FillRect(0, 0, 45, 20);
    buttons->RemoveEnabled(true);   // the value it has: still redrawn
    EXPECT_EQ(Looks(), std::make_pair(uint32_t(kAdd), uint32_t(kRemove)));
}

TEST_F(AddRemoveTest, MissingPictureLeavesItsHalfUndrawn)
{
    // The entry is removed after the control was first drawn, so Update has to notice that the
    // picture is gone and not reuse the earlier one.
    pictures.erase("PicRemove.pct");
    // Red serves as a backdrop. Finding it still there at x = 33 shows that the Remove half was
    // skipped, not filled with something else.
    buttons->Graphics()->ForeColor = Color::FromValue(0xFF0000);
    buttons->Graphics()->FillRect(0, 0, 45, 20);
    buttons->Update();
    EXPECT_EQ(Looks(), std::make_pair(uint32_t(kAdd), uint32_t(0xFF0000)));
}
