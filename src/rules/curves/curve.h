// The per-frame step of a curve with its one-pixel sub-step points, steering,
// wrap-around and timed effects.
#pragma once

#include <cstdint>

#include "data/curve_state.h"

// Recomputed from the current record at every call.
FrameMove FrameStep(int slot);
// Number of sub-steps of a move: round(dist).
int32_t SubStepCount(const FrameMove& move);
// P(j) = head + j/dist * (dx, dy), j = 1..SubStepCount.
FieldPoint ForwardPoint(float x, float y, const FrameMove& move, int32_t j);
// Q(j) = head - j/dist * (dx, dy), j = 0..SubStepCount.
FieldPoint BackwardPoint(float x, float y, const FrameMove& move, int32_t j);

void Steer(int slot);
void WrapPosition(int slot);
void MoveCurve(int slot);
void ExpireEffects(int slot);
void ShiftDeadlines(int slot, int32_t pauseMs);
void InitCurve(int slot, float x, float y);
