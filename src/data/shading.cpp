/*
 * Turns slot colours and grey steps into drawing colours channel by channel, and derives a blink
 * strength from the tick count alone, so no state is kept.
 */
#include "data/shading.h"

#include <cstdlib>

#include "data/game_state.h"
#include "data/slots.h"
#include "platform/platform.h"

Colour ShadeSlotColour(int slot, float factor) {
    if (factor < 0.0f) factor = 0.0f;
    if (factor > 2.0f) factor = 2.0f;
    const RgbColour& c = game.ColourTable[game.slots[slot].colour];
    const int32_t channels[3] = {c.red, c.green, c.blue};
    int32_t out[3];
    for (int i = 0; i < 3; i++) {
        float v = static_cast<float>(channels[i]);
        // Channel 100 gives 50 at factor 0.5 and 100 + 155 * 0.2 = 131 at 1.2.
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
    // The unsigned cast keeps m non-negative once ticks turn negative. Period 500: tick 0 gives 1,
    // 500 gives 0, 750 gives 0.5.
    int64_t m = static_cast<uint32_t>(TickCount()) % span;
    int64_t distance = std::llabs(m - period);
    return static_cast<float>(distance) / static_cast<float>(period);
}
