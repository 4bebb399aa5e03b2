/*
 * Drives an icon button through mouse events sent to its window and checks both the events it
 * raises and the pixels it draws. The handlers set up by the fixture write to one log, which the
 * click tests compare whole, so order and number of events count. The drawing tests change the
 * button's file, caption or state, then take a picture through Drawn, which draws, waits for the
 * worker's look and draws again. Window coordinates are the button's own plus 10.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QImage>

#include "ControlsFixture.h"
#include "controls/CIconButton.h"
#include "fs/FileCommands.h"
#include "support/EventWait.h"
#include "support/FileFixture.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;
using Log = std::vector<std::string>;

namespace {

// A 100 x 32 button at (10, 10) of the window; its events go to the log.
class IconButtonTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        w = New<EmptyWindow>(300, 100);
        button = Put<CIconButton>(*w, 10, 10, 100, 32);
        button->MouseDown = [this] { log.push_back("down"); };
        button->MouseDrag = [this] { log.push_back("drag"); };
        button->MouseUp = [this](int32_t x, int32_t y) {
            log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        };
        button->Action = [this] { log.push_back("action"); };
    }
    // The button's picture as drawn now: a drawing asks a worker for a look of its item and
    // draws without it, the one after the look is in draws it.
    QImage Drawn()
    {
        DrawNow();
        // Once in, a look stays: a drawing meanwhile may ask for the next one.
        bool in = false;
        // The condition latches: once it has been true it stays true, even if a later poll finds
        // another look pending.
        testsupport::WaitUntil([&] { return in = in || !button->LooksPending(); });
        EXPECT_TRUE(in);
        DrawNow();
        // A deep copy, so a picture kept from one state can be compared with those drawn later.
        return button->BackingImage().copy();
    }
    void DrawNow()
    {
        button->Refresh(true);
        button->UpdateNow();
    }
    // The right and bottom bounds are exclusive, and the box is clipped to the image, so one that
    // lies wholly outside has no ink. Any pixel that is not fully transparent counts, whatever its
    // colour.
    static bool AnyInk(const QImage& img, int x0, int y0, int x1, int y1)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, img.height()); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, img.width()); ++x)
                if (qAlpha(img.pixel(x, y)) != 0) return true;
        return false;
    }

    Ref<EmptyWindow> w;
    Ref<CIconButton> button;
    Log log;
    testfs::TempDir dir;
};

}   // namespace

// Points are the button's own; the press is always at (20, 10). "look" is the pressed look
// after each move.
TEST_F(IconButtonTest, ClicksAndDragsByTheFivePixelRule)
{
    struct Move {
        int32_t x, y;
        bool look;
    };
    // A point counts as moved when it is 5 or more pixels from the press on either axis: (24, 14)
    // is 4 away on both and raises nothing, (25, 10) raises a drag. Action depends on where the
    // release is, not on earlier drags, so going out and back still acts. The pressed look follows
    // another rule, whether the point is inside the 100 x 32 area, so it stays on at (25, 10) and
    // goes at (100, 10).
    const struct {
        const char* what;
        std::vector<Move> moves;
        int32_t upX, upY;
        Log events;
    } cases[] = {
        {"click in place", {}, 20, 10, {"down", "up 20,10", "action"}},
        {"out 5 and back", {{25, 10, true}, {20, 10, true}}, 20, 10, {"down", "drag", "up 20,10", "action"}},
        {"4 pixels is no move", {{24, 14, true}, {16, 6, true}}, 24, 14, {"down", "up 24,14", "action"}},
        {"5 to the right, released there", {{25, 10, true}}, 25, 10, {"down", "drag", "up 25,10"}},
        {"5 up, released there", {{20, 5, true}}, 20, 5, {"down", "drag", "up 20,5"}},
        {"5 to the left counts too", {{15, 10, true}}, 15, 10, {"down", "drag", "up 15,10"}},
        {"dragged out and back in",
         {{100, 10, false}, {20, 40, false}, {20, 10, true}, {-1, 10, false}},
         -1,
         10,
         {"down", "drag", "drag", "drag", "up -1,10"}},
        {"released on the column right of it", {}, 100, 10, {"down", "up 100,10"}},
        {"released on the row below it", {}, 20, 32, {"down", "up 20,32"}},
    };
    for (const auto& c : cases) {
        // The log is shared by all the cases, so each starts with it empty.
        log.clear();
        test::MouseDown(*w, 10 + 20, 10 + 10);
        EXPECT_TRUE(button->selected) << c.what;
        for (const Move& m : c.moves) {
            test::MouseDrag(*w, 10 + m.x, 10 + m.y);
            EXPECT_EQ(button->selected, m.look) << c.what << " at " << m.x << "," << m.y;
        }
        test::MouseUp(*w, 10 + c.upX, 10 + c.upY);
        EXPECT_FALSE(button->selected) << c.what;
        EXPECT_EQ(log, c.events) << c.what;
    }
}

TEST_F(IconButtonTest, LastPixelInsideStillClicks)
{
    // In a button 100 wide and 32 high, column 99 and row 31 are the last ones inside.
    test::MouseDown(*w, 10 + 99, 10 + 31);
    test::MouseUp(*w, 10 + 99, 10 + 31);
    EXPECT_EQ(log, (Log{"down", "up 99,31", "action"}));
}

TEST_F(IconButtonTest, ProgramClickShowsThePressedLookDuringAction)
{
    bool lookDuringAction = false;
    // The look is sampled from within the handler because it is gone again once doAction returns.
    // This handler replaces the one that writes to the log.
    button->Action = [&] { lookDuringAction = button->selected; };
    button->doAction();
    EXPECT_TRUE(lookDuringAction);
    EXPECT_FALSE(button->selected);
}

TEST_F(IconButtonTest, DrawsTheIconRightOfItsCornerAndTheCaptionBesideIt)
{
    dir.File("Report.txt", "text");
    button->TheFile = FileCommands::CreateAliasRecord(dir.Item("Report.txt"));
    ASSERT_TRUE(button->TheFile);
    const int side = 32;

    QImage plain = Drawn();
    // The icon starts at (2, 1), so its columns are 2 to 33; its box reaches one row past the
    // button and is clipped there.
    EXPECT_TRUE(AnyInk(plain, 2, 1, 2 + side, 1 + side)) << "the icon";
    EXPECT_FALSE(AnyInk(plain, 0, 0, 2, 32)) << "2 pixels clear on the left";
    EXPECT_FALSE(AnyInk(plain, 0, 0, 100, 1)) << "1 pixel clear on top";
    EXPECT_FALSE(AnyInk(plain, side + 3, 0, 100, 32)) << "no caption, nothing beside the icon";

    button->Caption = "Report";
    QImage captioned = Drawn();
    EXPECT_TRUE(AnyInk(captioned, side + 4, 0, 100, 32)) << "the caption right of the icon";
    EXPECT_FALSE(AnyInk(captioned, 0, 0, 100, 1));

    // A caption that cannot fit even shortened draws no text.
    button->Width = side + 10;
    button->Caption = "A caption far too long for six pixels";
    EXPECT_FALSE(AnyInk(Drawn(), side + 4, 0, side + 10, 32));
}

TEST_F(IconButtonTest, PressedAndDisabledLooksDiffer)
{
    dir.File("Song.mp3", "x");
    button->TheFile = FileCommands::CreateAliasRecord(dir.Item("Song.mp3"));
    QImage normal = Drawn();
    button->selected = true;
    QImage pressed = Drawn();
    // Released before it is disabled, so each picture differs from the normal one by a single
    // state.
    button->selected = false;
    button->Enabled = false;
    QImage disabled = Drawn();
    EXPECT_NE(normal, pressed);
    EXPECT_NE(normal, disabled);
    EXPECT_NE(pressed, disabled);
}

TEST_F(IconButtonTest, MissingItemOrInvisibleButtonDrawsNothingButStillClicks)
{
    dir.File("Gone.txt", "x");
    button->TheFile = FileCommands::CreateAliasRecord(dir.Item("Gone.txt"));
    button->Caption = "Gone";
    // Ink must be there first, or the empty pictures below would prove nothing.
    ASSERT_TRUE(AnyInk(Drawn(), 0, 0, 100, 32));
    // The file goes while the button keeps its record of it, so the next drawing has a record that
    // leads nowhere.
    std::remove((dir / "Gone.txt").c_str());
    EXPECT_FALSE(AnyInk(Drawn(), 0, 0, 100, 32));
    // The window point (30, 20) is (20, 10) in the button, as the log shows.
    test::Click(*w, 30, 20);
    EXPECT_EQ(log, (Log{"down", "up 20,10", "action"}));

    button->TheFile = nullptr;
    EXPECT_FALSE(AnyInk(Drawn(), 0, 0, 100, 32));

    int paints = 0;
    // Counts the Paint events, as a picture alone could not tell a skipped drawing from an empty
    // one.
    button->Paint = [&](Ref<fw::Graphics>) { ++paints; };
    DrawNow();
    EXPECT_EQ(paints, 1);
    button->Visible = false;
    DrawNow();
    EXPECT_EQ(paints, 1) << "an invisible button raises no Paint";
}
