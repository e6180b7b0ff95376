// Leaving the results screen with Space and Escape let go in the same pass.
#include <gtest/gtest.h>

#include "data/keys.h"
#include "presentation/presentation.h"
#include "presentation/screen_checks.h"
#include "support/test_game.h"

namespace {

// Both keys go up in one pass: whichever of them sends the players back, the
// other's release must not reach the lobby, where Escape would quit.
TEST(ResultsKeys, SpaceAndEscapeLetGoTogetherLeaveTheGameInTheLobby) {
    struct Case {
        const char* what;
        int first; // held one pass before the other
        int second;
    } cases[] = {
        {"Space first", KEY_SPACE, KEY_ESCAPE},
        {"Escape first", KEY_ESCAPE, KEY_SPACE},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        StartTestGame({.clock = 10000, .stage = TestStage::BareMatch});
        JoinSlot(2, COLOUR_RED);
        game.slots[2].points = 3;
        RankSlotsForResults();
        game.mainState = MainResults;
        RunPasses(1);
        HeadlessSetKey(tc.first, true);
        RunPasses(1);
        HeadlessSetKey(tc.second, true);
        RunPasses(1);
        ASSERT_EQ(game.mainState, MainResults);
        HeadlessSetKey(tc.first, false);
        HeadlessSetKey(tc.second, false);
        RunPasses(1);
        EXPECT_EQ(game.mainState, MainLobby);
        EXPECT_EQ(RunPasses(3), 3) << "the lobby quit on a release meant for the results screen";
        EXPECT_EQ(game.keepRunning, 1);
        EXPECT_EQ(game.mainState, MainLobby);
    }
}

} // namespace
