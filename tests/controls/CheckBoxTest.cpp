/*
 * Checks when a checkbox tells its owner about a change. One box is taken through a sequence of
 * silent settings, assignments from code and simulated clicks, and after each step its value and
 * the number of Action events are compared. The DontFireAction flag mutes the events without
 * blocking the change itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ControlsFixture.h"
#include "controls/EnhancedCheckbox.h"
#include "support/TestHarness.h"

using namespace fw;
using controlstest::ControlsTest;

namespace {
class CheckBoxTest : public ControlsTest {};
}   // namespace

// Each step from the state the one before left: the box's value afterwards and how many
// Action events the owner heard for it.
TEST_F(CheckBoxTest, OwnerHearsClicksAndCodeChangesButNotSilentSettings)
{
    auto w = New<EmptyWindow>(200, 60);
    auto box = Put<EnhancedCheckbox>(*w, 10, 10, 150, 20);
    box->Caption = "Show extension";
    int heard = 0;
    box->Action = [&] { ++heard; };
    // The order of the rows matters, since the box is never reset between them. An assignment
    // raises Action only if the value differs: false after true counts one event, false again
    // counts none.
    const struct {
        const char* what;
        std::function<void()> step;
        bool value;
        int heard;
    } steps[] = {
        {"silent set on an unchecked box", [&] { box->SetValueNoAction(true); }, true, 0},
        {"silent set to the same value", [&] { box->SetValueNoAction(true); }, true, 0},
        {"code assigns a new value", [&] { box->Value = false; }, false, 1},
        {"code assigns the same value", [&] { box->Value = false; }, false, 0},
        {"user clicks", [&] { test::Click(*w, 18, 20); }, true, 1},
        {"silent set back",
         [&] {
             // Silence lasts only for this call; the flag must be down again afterwards, or the
             // click in the next row would go unheard.
             box->SetValueNoAction(false);
             EXPECT_FALSE(box->DontFireAction) << "the box listens again afterwards";
         },
         false, 0},
        {"user clicks after a silent set", [&] { test::Click(*w, 18, 20); }, true, 1},
        {"owner holds the box silent while the user clicks",
         [&] {
             // The click still turns the value from true to false; only the event is held back.
             // The flag stays up until the next row lowers it.
             box->DontFireAction = true;
             test::Click(*w, 18, 20);
         },
         false, 0},
        {"owner lets go again",
         [&] {
             box->DontFireAction = false;
             test::Click(*w, 18, 20);
         },
         true, 1},
    };
    for (const auto& s : steps) {
        // Reset for each row, so heard counts the events of that step alone.
        heard = 0;
        s.step();
        EXPECT_EQ(box->Value(), s.value) << s.what;
        EXPECT_EQ(heard, s.heard) << s.what;
    }
}
