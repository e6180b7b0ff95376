// Trails in the two field pictures, trail dots that ripen, and gaps.
#pragma once

#include <cstdint>

#include "data/curve_state.h"
#include "platform/platform.h"

int32_t GapInterval(int slot);
int32_t GapDuration(int slot);
bool InGap(int slot); // nextGap <= now
void UpdateGapRhythm(int slot);

// Colour of this frame's trail on screen (rainbow, invisibility fades).
Colour TrailColour(int slot);
// The disc centres for one trail point: the point itself, then the copies
// across the edges it is within half the thickness of (no diagonal copy).
// Returns how many of the up to five entries were filled.
int TrailPointCopies(float qx, float qy, float thickness, FieldPoint out[5]);
// This frame's discs into the picture open for drawing, wrapped copies included.
void DrawTrailStep(int slot, Colour colour);
void AddTrailDot(int slot, float px, float py);
void RipenTrailDots();
Colour RainbowColour(float period);
void DrawStartTails();

// The two passes of a running frame after the motion.
void DisplayPass();
void CollisionDrawingPass();
