// The five game modes and the closing walls.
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

// Needs the item table: the weights of two modes follow the item pictures.
void BuildModeTable();
const GameMode& CurrentMode();

// Wall width now: (now - wallStart) / 250, remainder dropped.
int32_t WallWidth();
// The four white strips into the picture open for drawing, if the mode has walls.
void DrawClosingWalls();
