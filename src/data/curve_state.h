// A curve's state, its clamped effective values, and the records of its
// per-frame motion.
#pragma once

#include <cstdint>

#include "platform/platform.h"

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
