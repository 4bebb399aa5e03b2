/*
 * Checks a toolbar button's pictures, looks, height and mouse tracking, mostly through the pixels
 * of its backing image. ButtonWindow holds one button, counts its actions and runs a test's own
 * code when the button opens or acts. The pictures come either from the help tag or from that
 * opening code. Tests that press the button paint it first, because drawing the normal look
 * changes its height and so the area that takes clicks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bars/BarArtwork.h"
#include "bars/ToolbarButton.h"
#include "SolidPicture.h"
#include "platform/fw/gui/Window.h"
#include "support/GuiFixture.h"
#include "support/TestHarness.h"

using fw::Color;
using fw::Ref;

namespace {

class ButtonWindow : public fw::Window {
public:
    ButtonWindow(std::string tag, std::function<void(ToolbarButton&)> open)
        : tag_(std::move(tag)), open_(std::move(open))
    {
        // Must come after the members are set: CreateControls reads tag_ and the Open handler
        // reads open_.
        Construct();
    }
    Ref<ToolbarButton> Button;
    int32_t actions = 0;
    std::function<void()> onAction;

protected:
    void Layout() override
    {
        Width = 200;
        Height = 100;
    }
    void CreateControls() override
    {
        // The height of 18 is only a start; the first drawing in the normal look makes it 41.
        Button = Put<ToolbarButton>(*this, 10, 10, 42, 18);
        Button->Name = "btn";
        Button->HelpTag = tag_;
    }
    void BindEvents() override
    {
        Button->Open = [this] {
            // Some tests pass nullptr, and calling an empty std::function would throw.
            if (open_) open_(*Button);
        };
        Button->Action = [this] {
            ++actions;
            if (onAction) onAction();
        };
    }

private:
    std::string tag_;
    std::function<void(ToolbarButton&)> open_;
};

// An owner-drawn button: a 20 x 20 mid-grey icon shown whole.
Ref<ButtonWindow> GreyButton()
{
    return fw::New<ButtonWindow>("", [](ToolbarButton& b) {
        b.icon = Solid(20, 20, Color(128, 128, 128));
        // Black in a mask means opaque, so the whole icon shows.
        b.mask = Solid(20, 20, Color(0, 0, 0));
    });
}

// The icon's centre as the button shows it (icon at x = (42 - 20) / 2 = 11, y = 5).
Color IconCentre(ToolbarButton& b)
{
    // These are the button's own coordinates, giving (21, 15), while the mouse calls take window
    // coordinates: a press at (30, 30) is (20, 20) in the button.
    const QRgb p = b.BackingImage().pixel(11 + 10, 5 + 10);
    return Color(static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)), static_cast<uint8_t>(qBlue(p)));
}

}   // namespace

TEST(ToolbarButton, TheHelpTagPicksThePictures)
{
    // Tags match whatever their case, as "go up" and "GO FORWARD" show. A 0 marks a tag without
    // pictures; "Go Sideways" shows that a known first word isn't enough.
    struct Row {
        const char* tag;
        int32_t icon, mask;
    } rows[] = {
        {"Go Back", 130, 131},    {"go up", 150, 151},
        {"GO FORWARD", 138, 139}, {"Home", 136, 137},
        {"Reload", 146, 147},     {"Delete", 142, 143},
        {"Get Info", 140, 141},   {"Cut", 153, 154},
        {"Copy", 134, 135},       {"Paste", 1132, 1133},
        {"Separator", 152, 152},  {"Preferences", 144, 145},
        {"Go Sideways", 0, 0},    {"", 0, 0},
    };
    for (const Row& r : rows) {
        auto win = fw::New<ButtonWindow>(r.tag, nullptr);
        ToolbarButton& b = *win->Button;
        if (r.icon == 0) {
            EXPECT_FALSE(b.icon) << r.tag;
        } else {
            ASSERT_TRUE(b.icon) << r.tag << ": the bundle has picture " << r.icon;
            ASSERT_TRUE(b.mask) << r.tag;
            // Compares the images' contents, so it holds even if the two pictures were loaded
            // separately.
            EXPECT_EQ(b.icon->Image(), BarArtwork::GetPicture(r.icon)->Image()) << r.tag;
            EXPECT_EQ(b.mask->Image(), BarArtwork::GetPicture(r.mask)->Image()) << r.tag;
            EXPECT_TRUE(b.iconDown && b.iconDisabled) << r.tag;
        }
        win->Close();
    }
}

TEST(ToolbarButton, LooksHeightAndTints)
{
    auto win = GreyButton();
    ToolbarButton& b = *win->Button;
    b.PaintNow();
    EXPECT_EQ(b.Height(), ToolbarButton::kNormalHeight) << "the normal look takes 41 pixels";
    const Color normal = IconCentre(b);
    EXPECT_EQ(normal, Color(128, 128, 128));

    fw::test::MouseDown(*win, 30, 30);
    const Color pressed = IconCentre(b);
    // Mid-grey leaves room in both directions: from 128, pressed must fall below 98 and disabled
    // must rise above 158.
    EXPECT_LT(pressed.Red, normal.Red - 30);
    EXPECT_EQ(b.state, ToolbarButton::kStateDown);
    fw::test::MouseUp(*win, 30, 30);

    b.enable(false);
    const Color disabled = IconCentre(b);
    EXPECT_GT(disabled.Red, normal.Red + 30);
    b.enable(true);
    EXPECT_EQ(IconCentre(b), normal);
    EXPECT_EQ(b.state, ToolbarButton::kStateNormal);

    // A new icon shows in the normal look; the tinted ones stay as they were made.
    b.icon = Solid(20, 20, Color(0, 0, 200));
    b.PaintNow();
    EXPECT_EQ(IconCentre(b), Color(0, 0, 200));
    fw::test::MouseDown(*win, 30, 30);
    // The pressed look still comes from the grey icon: setting icon doesn't make new tinted
    // pictures.
    EXPECT_EQ(IconCentre(b), pressed);
    // Released far outside the button, which ends the press without a click.
    fw::test::MouseUp(*win, 200, 200);
    win->Close();
}

TEST(ToolbarButton, ThePressedAndDisabledLooksKeepTheHeight)
{
    auto win = GreyButton();
    ToolbarButton& b = *win->Button;
    b.Height = 18;
    b.enable(false);
    EXPECT_EQ(b.Height(), 18);
    // Written directly, because enable(true) returns to the normal look, and drawing that would
    // take 41 pixels again.
    b.Enabled = true;
    b.state = ToolbarButton::kStateDown;
    b.PaintNow();
    EXPECT_EQ(b.Height(), 18);
    win->Close();
}

// Press inside, then the drags and the release (window coordinates; the button covers
// 10..52 x 10..51 once drawn, and its first row and column count as outside).
TEST(ToolbarButton, TracksLikeAPushButton)
{
    struct Row {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> drags;
        std::pair<int32_t, int32_t> release;
        int32_t actions;
        // A completed click leaves the button in kStateUp, while a release outside puts it back to
        // kStateNormal.
        int32_t stateAfter;
    } rows[] = {
        {"click", {}, {30, 30}, 1, ToolbarButton::kStateUp},
        {"out and back in", {{100, 90}, {30, 30}}, {31, 30}, 1, ToolbarButton::kStateUp},
        {"out and released outside", {{100, 90}}, {100, 90}, 0, ToolbarButton::kStateNormal},
        {"released on the first column", {}, {10, 30}, 0, ToolbarButton::kStateNormal},
        {"released on the first row", {}, {30, 10}, 0, ToolbarButton::kStateNormal},
    };
    for (const Row& r : rows) {
        auto win = GreyButton();
        // Without this the button would still be 18 pixels high and end at window row 28, so the
        // press at row 30 would miss it.
        win->Button->PaintNow();
        fw::test::MouseDown(*win, 30, 30);
        for (auto [x, y] : r.drags) fw::test::MouseDrag(*win, x, y);
        // The place of the release decides, not the path: leaving and coming back still counts as
        // one click, and (10, 30) is the button's column 0, which is outside.
        fw::test::MouseUp(*win, r.release.first, r.release.second);
        EXPECT_EQ(win->actions, r.actions) << r.what;
        EXPECT_EQ(win->Button->state, r.stateAfter) << r.what;
        win->Close();
    }
}

TEST(ToolbarButton, AnActionThatDisablesTheButtonLeavesItDrawnDisabled)
{
    auto win = GreyButton();
    ToolbarButton& b = *win->Button;
    b.PaintNow();
    const Color normal = IconCentre(b);
    // Runs from within the button's own click handling, so the button is disabled before that
    // handling has finished.
    win->onAction = [&] { b.enable(false); };
    fw::test::Click(*win, 30, 30);
    EXPECT_EQ(win->actions, 1);
    EXPECT_FALSE(b.Enabled());
    EXPECT_EQ(b.state, ToolbarButton::kStateUp);
    // The state is kStateUp, yet the lighter tint shows: being disabled decides the look here.
    EXPECT_GT(IconCentre(b).Red, normal.Red + 30);
    b.doAction();
    EXPECT_EQ(win->actions, 2) << "a click by the program ignores Enabled";
    win->Close();
}

// The pattern's tiles start at the window's origin, so neighbouring buttons join without a
// seam: a button at an odd position shows the tiles from there on.
TEST(ToolbarButton, WithoutAnIconOnlyThePatternShows)
{
    auto win = fw::New<ButtonWindow>("Nothing Known", nullptr);
    ToolbarButton& b = *win->Button;
    // Moved before painting, since the position decides which part of the pattern is drawn.
    b.Left = 13;
    b.Top = 11;
    b.PaintNow();
    Ref<fw::Picture> pattern = BarArtwork::GetPicture(ToolbarButton::kPatternID);
    // Stops the test here, as the size of a null pattern can't be read.
    ASSERT_TRUE(pattern);
    const int32_t pw = pattern->Width(), ph = pattern->Height();
    const QImage& shown = b.BackingImage();
    for (int32_t y = 0; y < b.Height(); y += 3)
        for (int32_t x = 0; x < b.Width(); x += 5)
            EXPECT_EQ(shown.pixel(x, y) | 0xFF000000,
                      pattern->Image().pixel((x + b.Left()) % pw, (y + b.Top()) % ph) | 0xFF000000)
                << x << "," << y;
    win->Close();
}
