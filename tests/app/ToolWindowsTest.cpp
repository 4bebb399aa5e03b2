#include <gtest/gtest.h>

#include "app/ToolWindows.h"
#include "extras/puzzle/WNDGame.h"
#include "support/GuiFixture.h"

namespace {

class ToolWindowsTest : public GuiTest {};

// The path field's secret word reaches the puzzle through the host's opener: one window,
// brought forward again by a second call.
TEST_F(ToolWindowsTest, ThePuzzleOpenerShowsOnePuzzle)
{
    BrowserHost::Openers openers;
    InstallToolWindowOpeners(openers);
    ASSERT_TRUE(openers.puzzle);
    openers.puzzle();
    fw::Ref<WNDGame> game = WNDGame::Instance();
    EXPECT_TRUE(game->Visible());
    openers.puzzle();
    EXPECT_EQ(WNDGame::Instance().get(), game.get());
    int32_t games = 0;
    for (int32_t i = 0; i < fw::WindowCount(); ++i)
        if (dynamic_cast<WNDGame*>(fw::WindowAt(i).get())) ++games;
    EXPECT_EQ(games, 1);
}

}  // namespace
