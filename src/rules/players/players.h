// Player slots with their fixed control pairs, the colour table, the colour
// and control helpers, and the lobby screen.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int SLOT_COUNT = 10;
constexpr int COLOUR_COUNT = 14;

// Key codes outside the player controls.
constexpr int KEY_ESCAPE = 1;
constexpr int KEY_P = 25;
constexpr int KEY_M = 50; // sound off and on, on every screen
constexpr int KEY_SPACE = 57;
constexpr int KEY_F1 = 59;
constexpr int KEY_F2 = 60;

struct PlayerSlot {
    const char* leftLabel;
    const char* rightLabel;
    uint8_t isKeyboard;
    int32_t leftCode;
    int32_t rightCode;
    uint8_t leftLatch;
    uint8_t rightLatch;
    int8_t colour; // index into ColourTable; 0: not taking part
    int32_t points;
    uint8_t alive;
    uint8_t justDied;
};

// A lobby press still held when the window loses the focus is taken back: it
// was most likely the Alt of Alt+Tab (slot 4's right control), not a join.
struct HeldPress {
    int8_t colourBefore[2]; // per control: the colour before its latest step
    uint8_t armed[2];       // that step's control has stayed down since
    uint8_t lastControl;    // the control that stepped last
};

struct RgbColour {
    int32_t red;
    int32_t green;
    int32_t blue;
};

// Fill the ten slots with their control pairs (colours 0), and the table.
void BuildPlayerSlots();
void BuildColourTable();

bool TakesPart(int slot);
bool IsLiving(int slot); // takes part and alive

int ControlHeld(int slot, int which); // which: 0 left, else right
int ControlUp(int slot, int which);
Colour ShadeSlotColour(int slot, float factor);
Colour GreyRamp(int from, int to, float t);
float TrianglePulse(int32_t period);

// The lobby step: input, then the whole frame.
void LobbyStep();
