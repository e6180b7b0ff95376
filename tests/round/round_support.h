// Helpers shared by the round tests: a real headless game, a match started
// through the lobby, and direct access to the two field pictures.
#pragma once

#include <cstdint>

#include "support/test_game.h"

// Mode without items, so that nothing but the round itself acts on the curves.
constexpr int QUIET_MODE = 1;

// Colour index of slot s in the matches the helpers start.
int TestColourOf(int slot);

// A fresh game with `players` slots joined (slots 0..players-1); the lobby's
// Space has started the match, and the next pass is the set-up pass.
void StartMatch(int players, int mode = QUIET_MODE, uint32_t seed = 1);
// Runs passes until roundPhase has the value; false if it does not come.
bool RunUntilPhase(uint8_t phase, int maxPasses = 400);
// StartMatch, then on to the first running pass; gaps are put off for good.
void StartRunning(int players, int mode = QUIET_MODE, uint32_t seed = 1);
// Puts every taking-part curve's next gap far into the future.
void PutOffGaps();

// Makes slot s a living participant outside any match (for unit tests).
void MakeLiving(int slot);
// A fresh game with slot 0 living at the field's centre, heading 0, both
// pictures plain floor, and a frame time of `frameSeconds`.
void StartSingleCurve(uint32_t seed, float frameSeconds);
// Both pictures back to the floor, no trail dots.
void ClearField();

Colour PicturePixel(SpriteHandle picture, int x, int y);
void PaintBox(SpriteHandle picture, int x, int y, int w, int h, Colour colour);
// A white disc in the collision picture a few pixels ahead of the head.
void BlockAhead(int slot);

// Holds or releases a slot's control (0 left, 1 right) and polls at once,
// for steering outside the main loop.
void HoldControlNow(int slot, int which, bool held);

constexpr Colour WHITE = 0x00FFFFFFu;
