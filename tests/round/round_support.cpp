#include "round_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/keys.h"
#include "data/round_phase.h"
#include "rules/round/phases.h"

int TestColourOf(int slot) { return 2 + slot; }

void StartMatch(int players, int mode, uint32_t seed) {
    StartTestGame(seed);
    game.modeIndex = mode;
    for (int s = 0; s < players; s++) JoinSlot(s, TestColourOf(s));
    TapKey(KEY_SPACE);
    ASSERT_EQ(game.mainState, MainMatch) << "the lobby did not start the match";
    ASSERT_EQ(game.roundPhase, Setup);
}

bool RunUntilPhase(uint8_t phase, int maxPasses) {
    for (int i = 0; i < maxPasses; i++) {
        if (game.roundPhase == phase) return true;
        if (RunPasses(1) != 1) return false;
    }
    return game.roundPhase == phase;
}

void PutOffGaps() {
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (!TakesPart(s)) continue;
        game.curves[s].nextGap = TickPlus(TickCount(), 10000000);
        game.curves[s].gapLength = 0;
    }
}

void StartRunning(int players, int mode, uint32_t seed) {
    StartMatch(players, mode, seed);
    ASSERT_TRUE(RunUntilPhase(Running));
    PutOffGaps();
}

void MakeLiving(int slot) {
    JoinSlot(slot, TestColourOf(slot));
    game.slots[slot].alive = 1;
    game.slots[slot].justDied = 0;
}

void StartSingleCurve(uint32_t seed, float frameSeconds) {
    StartTestGame(seed);
    MakeLiving(0);
    PlaceHead(0, 350.0f, 350.0f, 0.0f);
    game.frameSeconds = frameSeconds;
    ClearField();
}

void ClearField() {
    ResetField();
    game.trailDots.clear();
}

Colour PicturePixel(SpriteHandle picture, int x, int y) {
    if (!BeginDrawing(CanvasOfSprite(picture))) {
        ADD_FAILURE() << "picture cannot be opened";
        return INVALID_PIXEL;
    }
    const Colour c = ReadPixel(x, y);
    EndDrawing();
    return c;
}

void PaintBox(SpriteHandle picture, int x, int y, int w, int h, Colour colour) {
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
    DrawBox(x, y, w, h, colour);
    EndDrawing();
}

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
