/*
 * Starts a headless game and drives it for the tests. StartTestGame picks the backend, runs the
 * start-up and applies the requested steps; RunUntilPhase and TapKey then move the game on through
 * RunPasses, which calls the main loop. Most helpers read or write the one global game directly,
 * so a test calls them after StartTestGame. Two environments registered during static
 * initialisation deal with the picture folder before the first test and the platform after the
 * last.
 */
#include "support/test_game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/keys.h"
#include "data/round_phase.h"
#include "rules/players/players.h"
#include "rules/round/phases.h"

namespace {

namespace fs = std::filesystem;

// All four subfolders must be there. The error_code overload makes a missing or unreadable folder
// count as false instead of throwing.
bool HoldsPictures(const fs::path& folder) {
    std::error_code error;
    for (const char* sub : {"items", "modi", "images", "levels"}) {
        if (!fs::is_directory(folder / sub, error)) return false;
    }
    return true;
}

// The game reads its pictures relative to the working directory. A test
// program started anywhere else (the repository root, the build folder) moves
// into the source tree's assets/ first, or stops before any test with one line
// saying where it looked; otherwise every picture test would fail on its own.
struct EnterPictureFolder : testing::Environment {
    void SetUp() override {
        std::error_code error;
        const fs::path here = fs::current_path(error);
        if (HoldsPictures(here)) return;
        const fs::path built = SCHLINGORA_TEST_ASSETS;
        if (HoldsPictures(built)) {
            fs::current_path(built, error);
            if (!error) return;
        }
        // Climbs from the starting folder: from /a/b it tries /a/b/assets, /a/assets, then
        // /assets. An empty path, left when current_path failed, skips the loop.
        for (fs::path up = here; !up.empty(); up = up.parent_path()) {
            if (HoldsPictures(up / "assets")) {
                fs::current_path(up / "assets", error);
                if (!error) return;
            }
            // The root is its own parent and never becomes empty, so without this break the climb
            // would not end.
            if (up == up.parent_path()) break;
        }
        std::fprintf(stderr,
                     "no game pictures (items/, modi/, images/, levels/) in %s, in %s, nor in assets/ of %s "
                     "or of any folder above it\n",
                     here.c_str(), built.c_str(), here.c_str());
        std::exit(1);
    }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// only to make the registration run before main.
[[maybe_unused]] testing::Environment* const enterPictureFolder =
    testing::AddGlobalTestEnvironment(new EnterPictureFolder);

// The last test leaves its game running; shutting the platform down after all
// tests keeps leak checkers' reports to real leaks.
struct ShutdownAfterAllTests : testing::Environment {
    void TearDown() override { ShutdownPlatform(); }
};
[[maybe_unused]] testing::Environment* const shutdownAfterAllTests =
    testing::AddGlobalTestEnvironment(new ShutdownAfterAllTests);

} // namespace

namespace {

void EmptyTheMatchScreen() {
    for (int s = 0; s < SLOT_COUNT; s++) {
        game.slots[s].colour = 0;
        game.slots[s].alive = 0;
        game.slots[s].points = 0;
        game.curves[s] = CurveState{};
        game.curves[s].thickness = 3.0f;
    }
    game.scorePopups.clear();
    game.pickupNotices.clear();
    game.fieldItems.clear();
    game.flash = FlashState{};
    game.mainState = MainMatch;
    game.roundPhase = Running;
}

} // namespace

// A failed ASSERT returns from this function only: the failure is recorded, but the calling test's
// body carries on unless it checks for it.
void StartTestGame(const TestStart& start) {
    HeadlessOptions options;
    options.seed = start.seed;
    options.msPerFlip = start.msPerFlip;
    UseHeadlessBackend(options);
    ASSERT_EQ(StartGame(), 0) << "start-up failed";
    // Must come before the joins, because it sets every slot's colour back to 0.
    if (start.stage == TestStage::BareMatch) EmptyTheMatchScreen();
    if (start.mode) game.modeIndex = *start.mode;
    // With firstColour 2, slots 0, 1 and 2 get colours 2, 3 and 4.
    for (int s : start.slots) JoinSlot(s, start.firstColour + s);
    if (start.clock) HeadlessSetClock(*start.clock);
    if (start.frameSeconds) game.frameSeconds = *start.frameSeconds;
    // Lobby and BareMatch starts end here, so gapsOff has an effect only with MatchRunning.
    if (start.stage != TestStage::MatchSetup && start.stage != TestStage::MatchRunning) return;
    TapKey(KEY_SPACE);
    ASSERT_EQ(game.mainState, MainMatch) << "the lobby did not start the match";
    ASSERT_EQ(game.roundPhase, Setup);
    if (start.stage != TestStage::MatchRunning) return;
    ASSERT_TRUE(RunUntilPhase(Running, 1000)) << "the round did not start running";
    ASSERT_EQ(game.mainState, MainMatch);
    if (start.gapsOff) PutOffGaps();
}

std::vector<int> FirstSlots(int n) {
    std::vector<int> slots;
    for (int s = 0; s < n; s++) slots.push_back(s);
    return slots;
}

// The phase is tested before each pass, so a phase already reached costs no pass. The test after
// the loop catches one reached by the very last pass.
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

// A pass for which RunLoopPass returns false is not counted, so a result below n means the loop
// ended.
int RunPasses(int n) {
    int ran = 0;
    while (ran < n && RunLoopPass()) ran++;
    return ran;
}

// Takes two passes, so the game has already moved on one pass past the press when this returns.
void TapKey(int code) {
    HeadlessSetKey(code, true);
    RunPasses(1);
    HeadlessSetKey(code, false);
    RunPasses(1);
}

void JoinSlot(int slot, int colour) { game.slots[slot].colour = static_cast<int8_t>(colour); }

// Any value of which other than 0 means the right control. The code is looked up at each call, so
// changing a slot's controls between hold and release would leave the old key down.
void HoldControl(int slot, int which, bool held) {
    const PlayerSlot& p = game.slots[slot];
    int code = which == 0 ? p.leftCode : p.rightCode;
    if (p.isKeyboard != 0) {
        HeadlessSetKey(code, held);
    } else {
        HeadlessSetMouseButton(code, held);
    }
}

// The right and bottom edges are exclusive: a box at (10, 20) of 3 by 2 covers x 10 to 12 and y 20
// to 21.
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

// The whole curve is reset first, so a test sets other fields afterwards. The gap counts from the
// current tick, so the clock should be set before this call.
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

void ShowHead(int slot, int colour, float x, float y, float thickness, float heading) {
    game.slots[slot].colour = static_cast<int8_t>(colour);
    game.slots[slot].alive = 1;
    game.curves[slot].x = x;
    game.curves[slot].y = y;
    game.curves[slot].thickness = thickness;
    game.curves[slot].heading = heading;
}

// ADD_FAILURE is used because ASSERT macros need a void function. The pixel is read before
// EndDrawing, while the picture's canvas is still open.
Colour PicturePixel(SpriteHandle picture, int x, int y) {
    if (!BeginDrawing(CanvasOfSprite(picture))) {
        ADD_FAILURE() << "picture cannot be opened";
        return INVALID_PIXEL;
    }
    const Colour c = ReadPixel(x, y);
    EndDrawing();
    return c;
}
