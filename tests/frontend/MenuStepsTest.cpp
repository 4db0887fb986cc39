#include "frontend/MenuSteps.h"

#include <gtest/gtest.h>

#include "frontend/LaunchFlows.h"
#include "frontend/Menus.h"
#include "units/Player.h"
#include "world/World.h"

// The menu loop may end (Escape, a closed window) with a skirmish's or the
// tutorial's lobby or the score screen shown: shut-down deletes the world
// left there, which the leak check of this binary would otherwise report.
TEST(MenuShutDown, DeletesTheWorldOfALobbyOrScoreScreenLeftOpen)
{
    skirmish(nullptr);
    ASSERT_NE(preWorld, nullptr);
    preWorld->addPlayer(Player(2, "ai1", false));
    shutdownMenus();
    EXPECT_EQ(preWorld, nullptr);
    shutdownMenus();   // nothing left: safe again
}
