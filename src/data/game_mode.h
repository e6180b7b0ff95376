// The game modes' records, the mode in force, and the closing walls' width.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int MODE_COUNT = 5;
constexpr int MODE_TABLE_SIZE = 6;
constexpr int MAX_ITEM_WEIGHTS = 50;

struct GameMode {
    const char* imageFile;
    SpriteHandle sprite;
    QuadHandle quad;
    float effectScale;
    float itemIntervalScale;
    float gapScale;
    int32_t itemWeights[MAX_ITEM_WEIGHTS];
    int32_t weightTotal;
    int32_t closingWalls;
};

const GameMode& CurrentMode();

// Wall width now: (now - wallStart) / 250, remainder dropped.
int32_t WallWidth();
