// The playing field: a square of FIELD_SIZE pixels in its pictures and in
// field coordinates (origin top left, y downwards).
#pragma once

#include <cstdint>

constexpr int32_t FIELD_SIZE = 700;

// Where the field's top left corner sits on the screen.
constexpr int FIELD_SCREEN_X = 34;
constexpr int FIELD_SCREEN_Y = 34;
