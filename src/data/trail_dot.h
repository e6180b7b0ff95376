// A trail point waiting to ripen from its fresh colour to its full one.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct TrailDot {
    int32_t x;
    int32_t y;
    Colour ripeColour;
    Colour freshColour;
    int32_t radius;
    int32_t owner;
};
