// The match frames, the score panel, floating labels and flashes, results.
#pragma once

#include <cstdint>

#include "data/labels.h"
#include "platform/platform.h"

void DrawMatchFrame();
void DrawScorePanel();
void DrawPrestartFrame();
void DrawPauseFrame();
void DrawResumeFrame();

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
