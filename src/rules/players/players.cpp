// The ten player slots, the colour table, and the helpers that read a slot's
// controls and compute the colours slots and prompts are drawn in.
#include "rules/players/players.h"

#include <cstdlib>

#include "data/game_state.h"
#include "data/slots.h"
#include "platform/platform.h"

namespace {

struct ControlPair {
    const char* leftLabel;
    const char* rightLabel;
    uint8_t isKeyboard;
    int32_t leftCode;
    int32_t rightCode;
};

// Fixed for good: players learn their keys by position, so these never move.
constexpr ControlPair CONTROL_PAIRS[SLOT_COUNT] = {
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

// Index 0 is the grey of a slot that does not take part.
constexpr RgbColour COLOURS[COLOUR_COUNT] = {
    {128, 128, 128}, {255, 255, 255}, {255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {128, 255, 0}, {0, 255, 0},
    {0, 255, 128},   {0, 255, 255},   {0, 128, 255}, {0, 0, 255},   {128, 0, 255}, {255, 0, 255}, {255, 0, 128},
};

} // namespace

void BuildPlayerSlots() {
    for (int s = 0; s < SLOT_COUNT; s++) {
        const ControlPair& pair = CONTROL_PAIRS[s];
        PlayerSlot slot{};
        slot.leftLabel = pair.leftLabel;
        slot.rightLabel = pair.rightLabel;
        slot.isKeyboard = pair.isKeyboard;
        slot.leftCode = pair.leftCode;
        slot.rightCode = pair.rightCode;
        game.slots[s] = slot;
    }
}

void BuildColourTable() {
    for (int i = 0; i < COLOUR_COUNT; i++) game.ColourTable[i] = COLOURS[i];
}

int ControlHeld(int slot, int which) {
    const PlayerSlot& p = game.slots[slot];
    int code = which == 0 ? p.leftCode : p.rightCode;
    bool held = p.isKeyboard != 0 ? KeyHeld(code) : MouseButtonHeld(code);
    return held ? 1 : 0;
}

int ControlUp(int slot, int which) { return ControlHeld(slot, which) != 0 ? 0 : 1; }
