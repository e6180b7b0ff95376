// Curve state of one slot, its clamped effective values, the per-frame step
// with its one-pixel sub-step points, steering, wrap-around and timed effects.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "data/field.h"

// Every degree-to-radian conversion of the round uses this factor.
constexpr float DEG_TO_RAD = 0.0174527f;

// The tick that the round's deadlines are compared with.
inline int32_t Now() { return TickCount(); }

struct CurveState {
    float x;
    float y;
    float heading; // degrees, never normalised
    float speed;
    float turnRate;
    float thickness;
    int32_t invisible;
    int32_t immortal;
    int32_t drunk;
    int32_t invisibleSpan;
    int32_t countdownLabel;
    int32_t invisibleUntil;
    int32_t immortalUntil;
    int32_t drunkUntil;
    int32_t nextGap;
    int32_t gapLength;
};

// This frame's displacement of a head.
struct FrameMove {
    float dx;
    float dy;
    float dist;
};

struct FieldPoint {
    float x;
    float y;
};

float EffectiveSpeed(int slot);
float EffectiveTurnRate(int slot);
float EffectiveThickness(int slot);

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
