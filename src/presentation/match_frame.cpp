// The match screen in every phase of a round, and the score panel.
#include <cmath>
#include <cstdio>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_state.h"
#include "data/item_records.h"
#include "data/round_phase.h"
#include "data/shading.h"
#include "data/slots.h"
#include "platform/platform.h"
#include "presentation/presentation.h"

namespace {

constexpr int PANEL_X = 800;
constexpr int PANEL_TOP = 150;
constexpr int ROW_STEP = 50;
constexpr int PREVIEW_LENGTH = 40;
constexpr int32_t BLINK_PERIOD_MS = 100;
constexpr int32_t ROUND_OVER_BRIGHTEN_MS = 500;
constexpr int ITEM_PICTURE_OFFSET = 10; // field offset less half the picture

// The effective thickness serves as the radius, not the diameter. The trail discs round it the
// same way, so head and trail come out equally wide.
int32_t HeadRadius(int slot) { return RoundEven(EffectiveThickness(slot)); }

void DrawHead(int slot, Colour colour) {
    const CurveState& c = game.curves[slot];
    DrawDisc(RoundEven(c.x + FIELD_SCREEN_X), RoundEven(c.y + FIELD_SCREEN_Y), HeadRadius(slot), colour);
}

// Blits the picture, so the callers run it before they open the canvas with BeginDrawing; what
// they draw then lands on top.
void ShowField() {
    ClearBackBuffer(0);
    SelectBlitTarget(SCREEN_TARGET);
    BlitSprite(game.FieldPicture, FIELD_SCREEN_X, FIELD_SCREEN_Y);
}

// The tail behind a waiting head: black at its far end, the head's blink
// colour at the head; dots on or beyond the field edge are left out.
void DrawDirectionPreview(int slot, float pulse) {
    const CurveState& c = game.curves[slot];
    const float angle = c.heading * DEG_TO_RAD;
    const float cosH = std::cos(angle);
    const float sinH = std::sin(angle);
    const int32_t radius = HeadRadius(slot);
    for (int j = -PREVIEW_LENGTH; j <= 0; j++) {
        const float fx = c.x + static_cast<float>(j) * cosH;
        const float fy = c.y + static_cast<float>(j) * sinH;
        if (!(fx > 0.0f && fx < FIELD_SIZE && fy > 0.0f && fy < FIELD_SIZE)) continue;
        // The shade climbs linearly along the tail: 0 at j = -40, half the pulse at j = -20, the
        // full pulse at j = 0. Going from the far end to the head lets each brighter disc cover
        // its darker neighbour.
        const float shade = pulse * static_cast<float>(j + PREVIEW_LENGTH) / static_cast<float>(PREVIEW_LENGTH);
        DrawDisc(RoundEven(fx + FIELD_SCREEN_X), RoundEven(fy + FIELD_SCREEN_Y), radius, ShadeSlotColour(slot, shade));
    }
}

void DrawCountdown(int slot) {
    // -1 means no countdown, while 0 is a real value and is drawn: shortly before the effect ends
    // the label reads 0.
    const int32_t seconds = CountdownSeconds(slot, TickCount());
    if (seconds < 0) return;
    const CurveState& c = game.curves[slot];
    const float t = EffectiveThickness(slot);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(seconds));
    DrawString(RoundEven(c.x + t + FIELD_SCREEN_X), RoundEven(c.y + t + FIELD_SCREEN_Y), text,
               ShadeSlotColour(slot, 1.0f));
}

void DrawLivingHeadsWithCountdowns() {
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!IsLiving(slot)) continue;
        float shade = 1.0f;
        if (game.roundPhase == RoundOver) {
            // Starts at 1 when the round ends and gains 1 per 500 ms, so 250 ms in the shade is
            // 1.5.
            shade = 1.0f + static_cast<float>(TickMinus(TickCount(), game.roundEnd)) /
                               static_cast<float>(ROUND_OVER_BRIGHTEN_MS);
        }
        DrawHead(slot, ShadeSlotColour(slot, shade));
        DrawCountdown(slot);
    }
}

void DrawFieldItems() {
    for (const FieldItem& item : game.fieldItems) {
        // The kind indexes itemKinds below, so a value outside the table must be dropped first.
        if (item.kind < 0 || item.kind >= ITEM_TABLE_SIZE) continue;
        DrawQuad(game.itemKinds[item.kind].quad, item.x + ITEM_PICTURE_OFFSET, item.y + ITEM_PICTURE_OFFSET, 255);
    }
}

// Heads, trails and pictures may overflow the field; four boxes hide it all.
void DrawBorderMask() {
    DrawBox(0, 0, SCREEN_WIDTH, FIELD_SCREEN_Y, 0);
    DrawBox(FIELD_SCREEN_X + FIELD_SIZE, 0, SCREEN_WIDTH - (FIELD_SCREEN_X + FIELD_SIZE), SCREEN_HEIGHT, 0);
    DrawBox(0, FIELD_SCREEN_Y + FIELD_SIZE, SCREEN_WIDTH, SCREEN_HEIGHT - (FIELD_SCREEN_Y + FIELD_SIZE), 0);
    DrawBox(0, 0, FIELD_SCREEN_X, SCREEN_HEIGHT, 0);
}

} // namespace

int32_t CountdownSeconds(int slot, int32_t now) {
    const CurveState& c = game.curves[slot];
    int32_t remaining;
    // Immortality takes precedence when both effects run. Flag and deadline are both tested
    // because a flag can outlast its deadline until ExpireEffects clears it.
    if (c.immortal == 1 && TickMinus(c.immortalUntil, now) > 0) {
        remaining = TickMinus(c.immortalUntil, now);
    } else if (c.countdownLabel != 0 && TickMinus(c.invisibleUntil, now) > 0 && c.invisible == 1) {
        remaining = TickMinus(c.invisibleUntil, now);
    } else {
        return -1;
    }
    // To the nearest second: 1600 ms gives 2, 400 ms gives 0.
    return RoundEven(static_cast<float>(remaining) / 1000.0f);
}

void DrawScorePanel() {
    SetDrawFont(FontHandleOf(game.RowFont));
    // Rows count participants, not slots, so the panel has no holes: with slots 0, 3 and 5
    // playing, the rows sit at 150, 200 and 250.
    int row = 0;
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        char text[32];
        std::snprintf(text, sizeof text, "Punkte: %d", static_cast<int>(game.slots[slot].points));
        DrawString(PANEL_X, PANEL_TOP + ROW_STEP * row, text, ShadeSlotColour(slot, 1.0f));
        row++;
    }
}

// Canvas drawing and quads alternate, each closed before the next begins. Later blocks cover
// earlier ones: items lie over heads, and the panel follows the border mask so that the black
// boxes cannot cover the scores. A block whose begin call fails is skipped and the others still
// run.
void DrawMatchFrame() {
    ShowField();

    if (BeginDrawing(CanvasOfScreen())) {
        SetDrawMode(1);
        SetDrawFont(FontHandleOf(game.NoticeFont));
        DrawLivingHeadsWithCountdowns();
        DrawScorePopups();
        EndDrawing();
    }

    if (BeginQuads()) {
        DrawFlash();
        DrawFieldItems();
        DrawPickupNotices();
        EndQuads();
    }

    if (BeginDrawing(CanvasOfScreen())) {
        SetDrawMode(1);
        DrawBorderMask();
        DrawScorePanel();
        EndDrawing();
    }
}

void DrawPrestartFrame() {
    // Read once per frame, so all heads and tails blink in step.
    const float pulse = TrianglePulse(BLINK_PERIOD_MS);
    ShowField();
    if (!BeginDrawing(CanvasOfScreen())) return;
    SetDrawMode(1);
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        DrawHead(slot, ShadeSlotColour(slot, pulse));
        DrawDirectionPreview(slot, pulse);
    }
    DrawScorePanel();
    EndDrawing();
}

void DrawPauseFrame() {
    SelectBlitTarget(SCREEN_TARGET);
    BlitSprite(game.PausePicture, 0, 0);
}

// Shows no countdowns: ResumingStep moves the effect deadlines when this phase ends, so until then
// they would give too little time.
void DrawResumeFrame() {
    const float pulse = TrianglePulse(BLINK_PERIOD_MS);
    ShowField();
    if (!BeginDrawing(CanvasOfScreen())) return;
    SetDrawMode(1);
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (IsLiving(slot)) DrawHead(slot, ShadeSlotColour(slot, pulse));
    }
    DrawScorePanel();
    EndDrawing();
}
