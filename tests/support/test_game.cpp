#include "support/test_game.h"

#include <gtest/gtest.h>

void StartTestGame(uint32_t seed, int32_t msPerFlip) {
    HeadlessOptions options;
    options.seed = seed;
    options.msPerFlip = msPerFlip;
    UseHeadlessBackend(options);
    ASSERT_EQ(StartGame(), 0) << "start-up failed";
}

int RunPasses(int n) {
    int ran = 0;
    while (ran < n && RunLoopPass()) ran++;
    return ran;
}

void TapKey(int code) {
    HeadlessSetKey(code, true);
    RunPasses(1);
    HeadlessSetKey(code, false);
    RunPasses(1);
}

void JoinSlot(int slot, int colour) { game.slots[slot].colour = static_cast<int8_t>(colour); }
