// Small helpers for the item and mode tests: curves put exactly where a test
// wants them, pixels read back from the field pictures, and a match driven
// through the real lobby into its running phase.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "data/keys.h"
#include "data/round_phase.h"
#include "rules/round/phases.h"
#include "support/test_game.h"

constexpr int32_t TEST_NOW = 100000;
// A gap that never comes during a test.
constexpr int32_t FAR_AWAY_MS = 100000000;

// A living curve with the start values, heading where the test says, no gap ahead.
inline void PlaceCurve(int slot, float x, float y, float heading) {
    if (game.slots[slot].colour == 0) JoinSlot(slot, slot + 1);
    game.slots[slot].alive = 1;
    game.slots[slot].justDied = 0;
    PlaceHead(slot, x, y, heading);
}

// A fresh game in the given mode, the clock at a known tick, effects called directly.
inline void StartEffectsGame(int mode, uint32_t seed = 1) {
    StartTestGame(seed);
    game.modeIndex = mode;
    HeadlessSetClock(TEST_NOW);
    game.frameSeconds = 0.01f;
}

inline Colour PicturePixel(SpriteHandle picture, int x, int y) {
    if (!BeginDrawing(CanvasOfSprite(picture))) return INVALID_PIXEL;
    Colour c = ReadPixel(x, y);
    EndDrawing();
    return c;
}

inline void PaintDisc(SpriteHandle picture, int x, int y, int r, Colour colour) {
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
    DrawDisc(x, y, r, colour);
    EndDrawing();
}

// Joins the slots, picks the mode and starts a match from the lobby; returns
// once the first running frame has been played.
inline void StartRunningMatch(int mode, std::initializer_list<int> slots, uint32_t seed = 1) {
    StartTestGame(seed);
    for (int s : slots) JoinSlot(s, s + 1);
    game.modeIndex = mode;
    TapKey(KEY_SPACE);
    for (int i = 0; i < 1000 && game.roundPhase != Running; i++) RunPasses(1);
    ASSERT_EQ(game.mainState, MainMatch);
    ASSERT_EQ(game.roundPhase, Running);
}
