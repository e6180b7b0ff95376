// The short-lived things over the field: "+1" labels, pickup notices and the
// field flash, and the helpers that start them.
#pragma once

#include <cstdint>

constexpr int FLASH_RED = 0;
constexpr int FLASH_YELLOW = 1;

struct ScorePopup {
    int32_t owner;
    int32_t x;
    int32_t y;
    int32_t created;
};

struct PickupNotice {
    int32_t x;
    int32_t y;
    int32_t kind;
    int32_t created;
    float heading;
};

struct FlashState {
    int32_t end;
    int32_t length;
    int32_t kind;
};

void AddScorePopup(int slot);
void AddPickupNotice(int32_t kind, int32_t x, int32_t y, int32_t heading);
void StartFlash(int32_t kind, int32_t length);
