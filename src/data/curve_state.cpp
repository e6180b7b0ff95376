#include "data/curve_state.h"

#include "data/game_state.h"

namespace {

float Clamp(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

} // namespace

// The stored values are left as the effects made them; only these readings clamp.
float EffectiveSpeed(int slot) { return Clamp(game.curves[slot].speed, 30.0f, 5000.0f); }
float EffectiveTurnRate(int slot) { return Clamp(game.curves[slot].turnRate, 50.0f, 5000.0f); }
float EffectiveThickness(int slot) { return Clamp(game.curves[slot].thickness, 1.0f, 5000.0f); }
