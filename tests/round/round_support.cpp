/*
 * Sets up round state by hand for the tests, writing straight into the shared game object and its
 * two pictures.
 */
#include "round_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/keys.h"
#include "data/round_phase.h"
#include "rules/round/phases.h"

int TestColourOf(int slot) { return FIRST_TEST_COLOUR + slot; }

void MakeLiving(int slot) {
    JoinSlot(slot, TestColourOf(slot));
    game.slots[slot].alive = 1;
    game.slots[slot].justDied = 0;
}

void PlaceLoneCurve() {
    MakeLiving(0);
    PlaceHead(0, 350.0f, 350.0f, 0.0f);
    ClearField();
}

// Dots left in the list would later ripen and paint onto the clean floor.
void ClearField() {
    ResetField();
    game.trailDots.clear();
}

// A failed ASSERT leaves only this helper; the calling test runs on.
void PaintBox(SpriteHandle picture, int x, int y, int w, int h, Colour colour) {
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
    DrawBox(x, y, w, h, colour);
    EndDrawing();
}

// Heading 0 at (350, 350) centres the disc on (357, 350), covering x 353 to 361 in that row, clear
// of the head's own pixel.
void BlockAhead(int slot) {
    const CurveState& c = game.curves[slot];
    const float h = c.heading * DEG_TO_RAD;
    const int x = RoundEven(c.x + 7.0f * std::cos(h));
    const int y = RoundEven(c.y + 7.0f * std::sin(h));
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.CollisionPicture)));
    DrawDisc(x, y, 4, WHITE);
    EndDrawing();
}

void HoldControlNow(int slot, int which, bool held) {
    HoldControl(slot, which, held);
    PollKeyboard();
    PollMouse();
}
