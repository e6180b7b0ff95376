// Present-time scaling on the CPU: the finished picture into its letterbox on
// an output of any size, black around it. For presenting through a window
// surface; the GPU path (sdl/sdl_scale.h) scales the same way.
//
// The picture is magnified by the letterbox's whole factor with nearest
// neighbours, then by the remaining factor (below 2) with a linear filter.
// Nearest alone would make pixel columns alternately one wider than the next
// (22 and 23 px for the lobby's 16 px swatch spacing at 1920 x 1080); linear
// alone would blur every edge at 2x and more. This way text stays crisp, the
// spacing stays even, and a picture that fits by a whole factor is exact.
#pragma once

#include <cstdint>

#include "platform/letterbox.h"
#include "platform/platform_internal.h"

// How the output stores a colour.
enum class PixelOrder {
    Game, // 0x00BBGGRR, as the game's pictures
    Xrgb, // 0x00RRGGBB, as most window surfaces
};

// Writes the whole output of outputWidth x outputHeight pixels, rows
// pitchBytes apart: the picture scaled into the box, black elsewhere.
void ScaleIntoLetterbox(const Image& picture, const Letterbox& box, uint32_t* output, int outputWidth, int outputHeight,
                        int pitchBytes, PixelOrder order);
