// The colour and pulse helpers, the control table and how controls are read.
#include <gtest/gtest.h>

#include <string>

#include "data/shading.h"
#include "rules/players/players.h"
#include "support/rule_colours.h"
#include "support/test_game.h"

namespace {

// Slot 2 is left without a colour, so the shade cases also reach the fallback for a slot outside
// the game. Many values sit on halves or limits, where a change in rounding or clamping shows
// first.
TEST(ColourHelpers, ShadeRampAndPulseCases) {
    StartTestGame();
    JoinSlot(0, 2); // red
    JoinSlot(1, 9); // azure (0, 128, 255)

    struct ShadeCase {
        int slot;
        // Factors from 0 to 1 scale the colour towards black, and factors from 1 to 2 move each
        // channel towards 255. Green 128 at 1.5 gains half of the remaining 127, giving 191.5,
        // which becomes 192.
        float factor;
        Colour expected;
    };
    // clang-format off
    const ShadeCase shades[] = {
        {0, -1.0f, MakeColour(0, 0, 0)},         // clamped to 0
        {0, 3.0f, MakeColour(255, 255, 255)},    // clamped to 2: white
        {0, 0.5f, MakeColour(128, 0, 0)},        // 127.5 rounds to the even 128
        {0, 1.0f, MakeColour(255, 0, 0)},        // the table colour unchanged
        {1, 0.5f, MakeColour(0, 64, 128)},       // 127.5 -> 128
        {1, 1.5f, MakeColour(128, 192, 255)},    // 127.5 -> 128, 191.5 -> 192
        {2, 1.0f, MakeColour(128, 128, 128)},    // no colour: the grey of index 0
        {2, 0.25f, MakeColour(32, 32, 32)},
        {2, 5.0f / 256.0f, MakeColour(2, 2, 2)},        // 2.5 rounds to the even 2
    };
    // clang-format on
    for (const ShadeCase& c : shades) {
        EXPECT_EQ(ShadeSlotColour(c.slot, c.factor), c.expected) << "slot " << c.slot << " factor " << c.factor;
    }

    struct RampCase {
        int from, to;
        float t;
        // Expected level of all three channels: from + (to - from) * t, with halves going to the
        // even number.
        int grey;
    };
    const RampCase ramps[] = {
        {50, 255, 0.0f, 50},
        {50, 255, 1.0f, 255},
        {100, 255, 0.5f, 178}, // 177.5 -> 178
        {50, 255, 0.5f, 152},  // 152.5 -> 152
    };
    for (const RampCase& c : ramps) {
        EXPECT_EQ(GreyRamp(c.from, c.to, c.t), MakeColour(c.grey, c.grey, c.grey))
            << c.from << ".." << c.to << " at " << c.t;
    }

    // A cycle lasts two periods: the pulse falls from 1 to 0 in the first and climbs back in the
    // second. Tick 250 with period 100 is 50 into a cycle of 200, so |50 - 100| / 100 gives 0.5.
    struct PulseCase {
        int32_t tick;
        int32_t period;
        float expected;
    };
    const PulseCase pulses[] = {
        {0, 1000, 1.0f},
        {2000 * 7, 1000, 1.0f},
        {2000 * 7 + 1000, 1000, 0.0f},
        {2000 * 7 + 500, 1000, 0.5f},
        {2000 * 7 + 1500, 1000, 0.5f},
        {2000 * 7 + 1999, 1000, 0.999f},
        {250, 100, 0.5f},
        // Ticks read as unsigned: -1 is 4294967295, which is 1295 mod 2000.
        {-1, 1000, 0.295f},
    };
    for (const PulseCase& c : pulses) {
        // TrianglePulse takes only the period and reads the time from the clock, so the clock must
        // be set before the call.
        HeadlessSetClock(c.tick);
        EXPECT_FLOAT_EQ(TrianglePulse(c.period), c.expected) << "tick " << c.tick;
    }
}

TEST(Controls, TableOfPairs) {
    StartTestGame();
    struct Pair {
        const char* left;
        const char* right;
        // The keyboard flag decides what the codes mean: 2 is a key in the first row but a mouse
        // button in the last.
        int keyboard, leftCode, rightCode;
    };
    const Pair pairs[SLOT_COUNT] = {
        {"1", "Q", 1, 2, 16},
        {"4", "5", 1, 5, 6},
        {"7", "8", 1, 8, 9},
        {"F11", "F12", 1, 87, 88},
        {"Strg", "Alt", 1, 29, 56},
        {"V", "B", 1, 47, 48},
        {",", ".", 1, 51, 52},
        {"Bild ab", "Bild auf", 1, 209, 201},
        {"Pfeil L", "Pfeil R", 1, 203, 205},
        {"Maus L", "Maus R", 0, 1, 2},
    };
    for (int s = 0; s < SLOT_COUNT; s++) {
        const PlayerSlot& p = game.slots[s];
        // Wrapping the label in std::string makes this compare text and not addresses.
        EXPECT_EQ(std::string(p.leftLabel), pairs[s].left) << "slot " << s;
        EXPECT_EQ(std::string(p.rightLabel), pairs[s].right) << "slot " << s;
        EXPECT_EQ(p.isKeyboard, pairs[s].keyboard) << "slot " << s;
        EXPECT_EQ(p.leftCode, pairs[s].leftCode) << "slot " << s;
        EXPECT_EQ(p.rightCode, pairs[s].rightCode) << "slot " << s;
        EXPECT_EQ(p.colour, 0);
    }
    for (int k = 0; k < COLOUR_COUNT; k++) {
        EXPECT_EQ(game.ColourTable[k].red, RULE_RGB[k].red) << "colour " << k;
        EXPECT_EQ(game.ColourTable[k].green, RULE_RGB[k].green) << "colour " << k;
        EXPECT_EQ(game.ColourTable[k].blue, RULE_RGB[k].blue) << "colour " << k;
    }
}

// Which controls report held, as a ten-by-two bit picture.
std::string HeldPattern() {
    // Slot s fills characters 2s and 2s + 1, left before right, so slot 9 has the last two.
    std::string held;
    for (int s = 0; s < SLOT_COUNT; s++) {
        for (int which = 0; which < 2; which++) {
            held += ControlHeld(s, which) ? '1' : '0';
            // The two queries must stay opposites, with ControlUp giving exactly 0 or 1.
            EXPECT_EQ(ControlUp(s, which), ControlHeld(s, which) ? 0 : 1);
        }
    }
    return held;
}

TEST(Controls, OnlySlotNineFollowsTheMouse) {
    StartTestGame();
    HeadlessSetMouseButton(1, true);
    RunPasses(1);
    EXPECT_EQ(HeldPattern(), "00000000000000000010");
    HeadlessSetMouseButton(1, false);
    HeadlessSetMouseButton(2, true);
    RunPasses(1);
    EXPECT_EQ(HeldPattern(), "00000000000000000001");

    // Keys with the numbers of the mouse buttons (1 is Escape, 2 is digit 1)
    // do not move slot 9; key 2 is slot 0's left control.
    HeadlessSetMouseButton(2, false);
    HeadlessSetKey(1, true);
    HeadlessSetKey(2, true);
    RunPasses(1);
    EXPECT_EQ(HeldPattern(), "10000000000000000000");
}

TEST(Controls, ReportTheLastPollOnly) {
    StartTestGame();
    HeadlessSetKey(205, true); // slot 8 right: arrow right
    // ControlHeld answers from the state the last pass took, so a key change stays unseen until
    // RunPasses has run.
    EXPECT_EQ(ControlHeld(8, 1), 0) << "not polled yet";
    RunPasses(1);
    EXPECT_EQ(ControlHeld(8, 1), 1);
    EXPECT_EQ(ControlHeld(8, 0), 0);
}

} // namespace
