// The fourteen colours of the game's colour table, written out from the
// rules so that tests do not compare the table with itself.
#pragma once

#include <cstdint>

struct RuleRgb {
    int red;
    int green;
    int blue;
};

constexpr RuleRgb RULE_RGB[14] = {
    {128, 128, 128}, // 0: grey, not taking part
    {255, 255, 255}, {255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {128, 255, 0}, {0, 255, 0},   {0, 255, 128},
    {0, 255, 255},   {0, 128, 255}, {0, 0, 255},   {128, 0, 255}, {255, 0, 255}, {255, 0, 128},
};

// Packed as red + 256 * green + 65536 * blue.
constexpr uint32_t RuleColour(int index) {
    const RuleRgb& c = RULE_RGB[index];
    return static_cast<uint32_t>(c.red + 256 * c.green + 65536 * c.blue);
}
