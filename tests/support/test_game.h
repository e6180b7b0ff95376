// A fresh headless game for tests: the real start-up and main loop, driven
// pass by pass on a virtual clock with scripted input.
#pragma once

#include <cstdint>

#include "platform/headless.h"
#include "data/game_state.h"
#include "pictures/assets.h"
#include "shell/shell.h"

// Resets the platform and the game state and runs the real start-up.
// Fails the current test when start-up fails.
void StartTestGame(uint32_t seed = 1, int32_t msPerFlip = 16);
// Runs n passes of the main loop; stops early when the loop ends.
// Returns the number of passes that ran.
int RunPasses(int n);
// Holds the key for one pass and lets it go in the next.
void TapKey(int code);
// Makes a slot take part with the given colour, as a lobby join would.
void JoinSlot(int slot, int colour);
// Puts a curve with the start values at (x, y) with the given heading and no
// gap ahead for the rest of any test.
void PlaceHead(int slot, float x, float y, float heading);
// Holds or lets go a slot's control (a key, or a mouse button for slot 9),
// seen by the next poll.
void HoldControl(int slot, int which, bool held);
// Pixels of the given colour in a box of the last presented frame.
int CountFramePixels(int x, int y, int width, int height, Colour colour);
// Pixels of the box in the last presented frame that are not black.
int CountLitFramePixels(int x, int y, int width, int height);
