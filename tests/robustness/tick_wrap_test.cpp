// Whole scripted matches on a tick counter that crosses 2^31 (where signed
// tick sums overflow) and 2^32 (where the counter starts again at 0) while
// deadlines of every kind run across the crossing: the phases, a pause, the
// gaps, the timed effects, items, walls, labels and the flash. The sanitizer
// build runs this file too, where any overflow ends the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "data/game_state.h"
#include "data/keys.h"
#include "data/round_phase.h"
#include "platform/headless.h"
#include "rules/curves/trail.h"
#include "rules/items/items.h"
#include "rules/players/players.h"
#include "rules/round/phases.h"
#include "shell/shell.h"
#include "support/test_game.h"

namespace {

constexpr int32_t FRAME_MS = 16;

int KindOf(const char* picture) {
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        if (game.itemKinds[k].imageFile != nullptr && std::strcmp(game.itemKinds[k].imageFile, picture) == 0) return k;
    }
    ADD_FAILURE() << "no item " << picture;
    return 0;
}

// Runs passes while the phase stays; returns the milliseconds from the tick
// of the first pass that showed it to the tick of the pass that left it.
int32_t TimeInPhase(uint8_t phase, int32_t since, int maxPasses = 400) {
    for (int i = 0; i < maxPasses && game.roundPhase == phase; i++) {
        const int32_t tick = TickCount();
        RunPasses(1);
        if (game.roundPhase != phase) return TickMinus(tick, since);
    }
    return -1;
}

// One match of two players from the lobby to the results screen, the clock
// starting `beforeCrossing` ms before `crossing`. Round 1 is scripted so that
// a pause and every timed effect straddle the crossing; the later rounds end
// by slot 0 turning in circles until it runs into its own trail.
void PlayMatchAcross(int32_t crossing, int32_t beforeCrossing, int mode) {
    StartTestGame({.seed = 11, .msPerFlip = FRAME_MS});
    HeadlessSetClock(TickMinus(crossing, beforeCrossing));
    game.lastFrameTick = static_cast<uint32_t>(TickCount());
    game.modeIndex = mode;
    JoinSlot(0, 2);
    JoinSlot(1, 3);
    TapKey(KEY_SPACE);
    ASSERT_EQ(game.mainState, MainMatch);
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, Prestart);

    // Round 1: two parallel curves, so that nobody dies before the pause.
    int32_t prestart = TimeInPhase(Prestart, game.phaseStart);
    EXPECT_GT(prestart, 2000);
    EXPECT_LE(prestart, 2000 + FRAME_MS);
    ASSERT_EQ(game.roundPhase, Running);
    PlaceHead(0, 200.0f, 200.0f, 0.0f);
    PlaceHead(1, 200.0f, 500.0f, 0.0f);
    game.itemKinds[KindOf("unsterblich.png")].effect(1);
    game.itemKinds[KindOf("unsichtbar.png")].effect(0);
    game.itemKinds[KindOf("drunken.png")].effect(1);
    game.itemKinds[KindOf("putzen.png")].effect(0);
    game.itemKinds[KindOf("explosion.png")].effect(0);
    ASSERT_TRUE(game.curves[1].immortal == 1 && game.curves[0].invisible == 1 && game.curves[0].drunk == 1);
    RunPasses(20);
    EXPECT_FALSE(InGap(0)) << "the gap put off for good began at once before the crossing";
    EXPECT_FALSE(InGap(1));
    HeadlessSetKey(KEY_P, true);
    RunPasses(1);
    HeadlessSetKey(KEY_P, false);
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, Paused);
    const int32_t pauseStart = game.pauseStart;
    RunPasses(100);
    TapKey(KEY_P);
    ASSERT_EQ(game.roundPhase, Resuming);
    const int32_t resuming = TimeInPhase(Resuming, game.phaseStart);
    EXPECT_GT(resuming, 2000);
    EXPECT_LE(resuming, 2000 + FRAME_MS);
    ASSERT_EQ(game.roundPhase, Running);
    EXPECT_LT(TickMinus(pauseStart, crossing), 0) << "the pause began before the crossing";
    EXPECT_GT(TickMinus(TickCount(), crossing), 0) << "and ended after it";
    // Ten seconds of immortality, moved on by the pause: still on.
    RunPasses(1);
    EXPECT_EQ(game.curves[1].immortal, 1) << "the immortality ended early at the crossing";
    EXPECT_EQ(game.curves[0].invisible, 1) << "the invisibility ended early at the crossing";

    // The rest of the match: slot 0 circles, slot 1 weaves.
    int rounds = 1;
    for (int pass = 0; pass < 8000 && game.mainState == MainMatch; pass++) {
        HeadlessReleaseAll();
        HoldControl(0, 1, true);
        if (pass % 90 < 30) HoldControl(1, 0, true);
        const uint8_t before = game.roundPhase;
        const int32_t tick = TickCount();
        RunPasses(1);
        if (before != RoundOver && game.roundPhase == RoundOver) {
            const int32_t over = TimeInPhase(RoundOver, tick);
            EXPECT_GT(over, 500) << "round " << rounds;
            EXPECT_LE(over, 500 + FRAME_MS) << "round " << rounds;
            if (game.mainState != MainMatch) break;
            rounds++;
            ASSERT_EQ(game.roundPhase, Setup);
            RunPasses(1);
            prestart = TimeInPhase(Prestart, game.phaseStart);
            EXPECT_GT(prestart, 2000) << "round " << rounds;
            EXPECT_LE(prestart, 2000 + FRAME_MS) << "round " << rounds;
        }
    }
    EXPECT_EQ(game.mainState, MainResults) << "the match did not end";
    EXPECT_GE(rounds, 5);
    RunPasses(2);
    ShutdownGame();
}

TEST(TickWrap, AWholeMatchAcross2To31) {
    // Walls, items and their deadlines all cross.
    PlayMatchAcross(INT32_MIN, 4000, 4);
}

TEST(TickWrap, AWholeMatchAcross2To32) { PlayMatchAcross(0, 4000, 0); }

} // namespace
