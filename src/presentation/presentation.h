// The match frames, the score panel, floating labels and flashes, results.
#pragma once

#include <cstdint>

constexpr int FIELD_SCREEN_X = 34;
constexpr int FIELD_SCREEN_Y = 34;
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

void DrawMatchFrame();
void DrawScorePanel();
void DrawPrestartFrame();
void DrawPauseFrame();
void DrawResumeFrame();

void AddScorePopup(int slot);
void AddPickupNotice(int32_t kind, int32_t x, int32_t y, int32_t heading);
void StartFlash(int32_t kind, int32_t length);
// Drawn (and aged) by DrawMatchFrame; exposed for tests.
void DrawScorePopups();
void DrawFlash();
void DrawPickupNotices();

// Copies the ten slots into RankedSlots, sorted by points, highest first.
void RankSlotsForResults();
void DrawResultsScreen();
