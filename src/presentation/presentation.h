// The match frames, the score panel, floating labels and flashes, results.
#pragma once

#include <cstdint>

#include "platform/platform.h"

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
// Drawn by DrawMatchFrame; exposed for tests.
void DrawScorePopups();
void DrawFlash();
void DrawPickupNotices();
// Removes the "+1" labels and pickup notices past their life, once the match
// frame has drawn them.
void ExpireLabels();

// The small decisions of the drawing, factored out so they can be checked
// without reading pixels. now is the tick the caller read.
// Whole seconds shown beside a head, or -1 when the head shows no countdown.
int32_t CountdownSeconds(int slot, int32_t now);
// Opacity of the running flash, or -1 when no flash is to be drawn.
int32_t FlashAlpha(const FlashState& flash, int32_t now);
struct PopupLook {
    int32_t x;
    int32_t y;
    Colour colour;
};
PopupLook ScorePopupLook(const ScorePopup& popup, int32_t now);
struct NoticeLook {
    int32_t x;
    int32_t y;
    int32_t alpha;
};
NoticeLook PickupNoticeLook(const PickupNotice& notice, int32_t now);

// Copies the ten slots into RankedSlots, sorted by points, highest first.
void RankSlotsForResults();
// Space or Escape leaves for the lobby; the screen is drawn either way.
void ResultsStep();
void DrawResultsScreen();
