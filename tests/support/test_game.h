// A fresh headless game for tests: the real start-up and main loop, driven
// pass by pass on a virtual clock with scripted input.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/game_state.h"
#include "pictures/assets.h"
#include "platform/headless.h"
#include "shell/shell.h"

// Where a test's start leaves the game.
enum class TestStage : uint8_t {
    Lobby,        // just after the real start-up
    MatchSetup,   // the lobby's Space has started the match; the next pass is the set-up pass
    MatchRunning, // played on to the first running pass
    BareMatch,    // the match screen set directly: every slot out with a fresh curve
                  // of thickness 3, no labels, items or flash, the round running
};

// The colour slot 0 joins with when a start joins slots; slot s gets this plus s.
constexpr int FIRST_TEST_COLOUR = 2;

// What a test's start does, written with designated initialisers (in this
// order). The steps run: start-up, the bare match screen if asked for, mode,
// joins, clock, frame time, then the lobby's Space and the passes on to the
// first running pass. Whatever is left out stays as the start-up leaves it.
struct TestStart {
    uint32_t seed = 1;      // of the headless platform's random numbers
    int32_t msPerFlip = 16; // how far the virtual clock moves at each presented frame
    std::optional<int> mode = std::nullopt;
    std::vector<int> slots = {}; // these join, slot s with colour firstColour + s
    int firstColour = FIRST_TEST_COLOUR;
    std::optional<int32_t> clock = std::nullopt; // the headless clock set to this tick
    std::optional<float> frameSeconds = std::nullopt;
    TestStage stage = TestStage::Lobby;
    bool gapsOff = false; // once running, every taking-part curve's gaps put off for good
};

// Resets the platform and the game state, runs the real start-up and then the
// steps `start` asks for. Fails the current test when a step does not reach
// the state it should.
void StartTestGame(const TestStart& start = {});
// Slots 0 to n-1, for TestStart::slots.
std::vector<int> FirstSlots(int n);
// Runs passes until roundPhase has the value; false if it does not come.
bool RunUntilPhase(uint8_t phase, int maxPasses = 400);
// Puts every taking-part curve's next gap far into the future.
void PutOffGaps();
// Runs n passes of the main loop; stops early when the loop ends.
// Returns the number of passes that ran.
int RunPasses(int n);
// Holds the key for one pass and lets it go in the next.
void TapKey(int code);
// Makes a slot take part with the given colour, as a lobby join would.
void JoinSlot(int slot, int colour);
// Puts a curve with the start values at (x, y) with the given heading and no
// gap ahead for the rest of any test; the slot itself is left as it is.
void PlaceHead(int slot, float x, float y, float heading);
// Makes a slot take part and alive with the given colour, and sets only the
// position, thickness and heading of its curve: a head for the drawing code
// to show, the rest of the curve left as it is.
void ShowHead(int slot, int colour, float x, float y, float thickness, float heading = 0.0f);
// Holds or lets go a slot's control (a key, or a mouse button for slot 9),
// seen by the next poll.
void HoldControl(int slot, int which, bool held);
// Pixels of the given colour in a box of the last presented frame.
int CountFramePixels(int x, int y, int width, int height, Colour colour);
// Pixels of the box in the last presented frame that are not black.
int CountLitFramePixels(int x, int y, int width, int height);
// One pixel of a picture; fails the current test when the picture cannot be
// opened for drawing.
Colour PicturePixel(SpriteHandle picture, int x, int y);
