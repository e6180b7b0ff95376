// The ten player slots, the colour table, and the helpers that read a slot's
// controls and compute the colours slots and prompts are drawn in.
#include "rules/players/players.h"

#include <cstdlib>

#include "data/game_state.h"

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
    {128, 128, 128}, {255, 255, 255}, {255, 0, 0},   {255, 128, 0}, {255, 255, 0},
    {128, 255, 0},   {0, 255, 0},     {0, 255, 128}, {0, 255, 255}, {0, 128, 255},
    {0, 0, 255},     {128, 0, 255},   {255, 0, 255}, {255, 0, 128},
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

bool TakesPart(int slot) { return game.slots[slot].colour != 0; }

bool IsLiving(int slot) { return TakesPart(slot) && game.slots[slot].alive != 0; }

int ControlHeld(int slot, int which) {
    const PlayerSlot& p = game.slots[slot];
    int code = which == 0 ? p.leftCode : p.rightCode;
    bool held = p.isKeyboard != 0 ? KeyHeld(code) : MouseButtonHeld(code);
    return held ? 1 : 0;
}

int ControlUp(int slot, int which) { return ControlHeld(slot, which) != 0 ? 0 : 1; }

Colour ShadeSlotColour(int slot, float factor) {
    if (factor < 0.0f) factor = 0.0f;
    if (factor > 2.0f) factor = 2.0f;
    const RgbColour& c = game.ColourTable[game.slots[slot].colour];
    const int32_t channels[3] = {c.red, c.green, c.blue};
    int32_t out[3];
    for (int i = 0; i < 3; i++) {
        float v = static_cast<float>(channels[i]);
        float shaded = factor <= 1.0f ? v * factor : v + (255.0f - v) * (factor - 1.0f);
        out[i] = RoundEven(shaded);
    }
    return MakeColour(out[0], out[1], out[2]);
}

Colour GreyRamp(int from, int to, float t) {
    float v = static_cast<float>(from) + static_cast<float>(to - from) * t;
    int32_t grey = RoundEven(v);
    return MakeColour(grey, grey, grey);
}

float TrianglePulse(int32_t period) {
    if (period <= 0) return 0.0f; // no swing to measure; avoids a division by zero
    uint32_t span = 2u * static_cast<uint32_t>(period);
    int64_t m = static_cast<uint32_t>(TickCount()) % span;
    int64_t distance = std::llabs(m - period);
    return static_cast<float>(distance) / static_cast<float>(period);
}
