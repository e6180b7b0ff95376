// Lines of text placed by their centre, as the lobby and the results screen
// lay them out.
#pragma once

#include "platform/platform.h"

// A text centred on x = centre starts at centre - width / 2, the half rounded down.
inline void DrawCentred(int centre, int y, const char* text, Colour colour) {
    DrawString(centre - TextPixelWidth(text) / 2, y, text, colour);
}
