// Helpers shared by the round tests: curves made living by hand, and direct
// access to the two field pictures.
#pragma once

#include <cstdint>

#include "support/test_game.h"

// Mode without items, so that nothing but the round itself acts on the curves.
constexpr int QUIET_MODE = 1;

// Colour index of slot s in the matches the tests start.
int TestColourOf(int slot);

// Makes slot s a living participant outside any match (for unit tests).
void MakeLiving(int slot);
// Slot 0 living at the field's centre, heading 0, and both pictures plain
// floor: a lone curve to move by hand after a start.
void PlaceLoneCurve();
// Both pictures back to the floor, no trail dots.
void ClearField();

void PaintBox(SpriteHandle picture, int x, int y, int w, int h, Colour colour);
// A white disc in the collision picture a few pixels ahead of the head.
void BlockAhead(int slot);

// Holds or releases a slot's control (0 left, 1 right) and polls at once,
// for steering outside the main loop.
void HoldControlNow(int slot, int which, bool held);

constexpr Colour WHITE = 0x00FFFFFFu;
