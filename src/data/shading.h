// The colours slots, prompts and blinking labels are drawn in.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The slot's colour darkened (factor below 1) or lightened towards white
// (above 1); the factor is clamped to 0..2.
Colour ShadeSlotColour(int slot, float factor);
Colour GreyRamp(int from, int to, float t);
float TrianglePulse(int32_t period);
