// Small helpers for the item and mode tests: the clock and frame time their
// starts set, curves put exactly where a test wants them, and discs painted
// into the field pictures.
#pragma once

#include <gtest/gtest.h>

#include "data/keys.h"
#include "data/round_phase.h"
#include "rules/round/phases.h"
#include "support/test_game.h"

// Effects called directly run at a known tick with a known frame time.
constexpr int32_t TEST_NOW = 100000;
constexpr float TEST_FRAME_SECONDS = 0.01f;
// A gap that never comes during a test.
constexpr int32_t FAR_AWAY_MS = 100000000;
// The item and mode tests join slot s with colour s + 1.
constexpr int ITEM_TEST_FIRST_COLOUR = 1;

// A living curve with the start values, heading where the test says, no gap ahead.
inline void PlaceCurve(int slot, float x, float y, float heading) {
    if (game.slots[slot].colour == 0) JoinSlot(slot, ITEM_TEST_FIRST_COLOUR + slot);
    game.slots[slot].alive = 1;
    game.slots[slot].justDied = 0;
    PlaceHead(slot, x, y, heading);
}

inline void PaintDisc(SpriteHandle picture, int x, int y, int r, Colour colour) {
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
    DrawDisc(x, y, r, colour);
    EndDrawing();
}
