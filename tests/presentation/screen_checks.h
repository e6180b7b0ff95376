// Helpers for reading the back buffer in the presentation tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

constexpr Colour RED = 0x000000FF;   // colour table entry 2
constexpr Colour GREEN = 0x0000FF00; // entry 6
constexpr Colour BLUE = 0x00FF0000;  // entry 10
constexpr int COLOUR_RED = 2;
constexpr int COLOUR_GREEN = 6;
constexpr int COLOUR_BLUE = 10;

struct Region {
    int x;
    int y;
    int w;
    int h;
};

std::vector<uint32_t> Snapshot(Region r);
std::vector<uint32_t> LastFrameSnapshot(Region r);

struct TextAt {
    int32_t fontSlot;
    int x;
    int y;
    std::string text;
    Colour colour;
};
// The texts as the renderer draws them, in this order, alone on the
// background: what the region must hold when the texts sit exactly there.
// Overwrites the back buffer.
std::vector<uint32_t> ReferenceTexts(const std::vector<TextAt>& texts, Region r, Colour background = 0);
// Left edge of a text centred on x = centre in the font.
int CentredX(int32_t fontSlot, int centre, const char* text);
int CountNonBlack(Region r);
bool ContainsColour(const std::vector<uint32_t>& pixels, Colour colour);

// Pixels of a disc centred at (cx, cy) with radius r in colour, and black in a
// two-pixel ring around it; with masked, everything outside the field window
// (34..733 in both axes) must be black. Returns the first wrong pixel, or "".
std::string CheckDisc(int cx, int cy, int r, Colour colour, bool masked = false);

// Turns the field picture black with a marker in two corners.
constexpr Colour MARK_TOP_LEFT = 0x00123456;
constexpr Colour MARK_BOTTOM_RIGHT = 0x00654321;
void PaintFieldPicture();
// A solid opaque quad of the given size.
QuadHandle SolidQuad(int w, int h, Colour colour);
