// The ten player slots and the colour table: their records, and whether a
// slot plays.
#pragma once

#include <cstdint>

constexpr int SLOT_COUNT = 10;
constexpr int COLOUR_COUNT = 14;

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

bool TakesPart(int slot);
bool IsLiving(int slot); // takes part and alive
