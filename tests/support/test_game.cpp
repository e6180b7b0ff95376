#include "support/test_game.h"

#include <gtest/gtest.h>

namespace {

// The last test leaves its game running; shutting the platform down after all
// tests keeps leak checkers' reports to real leaks.
struct ShutdownAfterAllTests : testing::Environment {
    void TearDown() override { ShutdownPlatform(); }
};
[[maybe_unused]] testing::Environment* const shutdownAfterAllTests =
    testing::AddGlobalTestEnvironment(new ShutdownAfterAllTests);

} // namespace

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

void HoldControl(int slot, int which, bool held) {
    const PlayerSlot& p = game.slots[slot];
    int code = which == 0 ? p.leftCode : p.rightCode;
    if (p.isKeyboard != 0) {
        HeadlessSetKey(code, held);
    } else {
        HeadlessSetMouseButton(code, held);
    }
}

int CountFramePixels(int x, int y, int width, int height, Colour colour) {
    int n = 0;
    for (int py = y; py < y + height; py++) {
        for (int px = x; px < x + width; px++) {
            if (HeadlessLastFramePixel(px, py) == colour) n++;
        }
    }
    return n;
}

int CountLitFramePixels(int x, int y, int width, int height) {
    int n = 0;
    for (int py = y; py < y + height; py++) {
        for (int px = x; px < x + width; px++) {
            if (HeadlessLastFramePixel(px, py) != 0) n++;
        }
    }
    return n;
}

void PlaceHead(int slot, float x, float y, float heading) {
    CurveState& c = game.curves[slot];
    c = CurveState{};
    c.x = x;
    c.y = y;
    c.heading = heading;
    c.speed = 100.0f;
    c.turnRate = 250.0f;
    c.thickness = 3.0f;
    c.nextGap = TickPlus(TickCount(), 100000000);
}
