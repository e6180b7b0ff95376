// The three kinds that act on the field itself: cleaning it, handing the curves
// round among the players, and the blast behind the picker.
#include <cmath>

#include "items/items.h"
#include "modes/modes.h"
#include "players/players.h"
#include "presentation/presentation.h"
#include "round/curve.h"
#include "shell/game_state.h"
#include "shell/shell.h"

namespace {

constexpr int32_t CLEAN_FADE_MS = 500;
constexpr int32_t CLEAN_SPAN_MS = 1500;
constexpr int32_t FLASH_MS = 100;
constexpr int FIELD_PIXELS = 700;

// The blast is copied onto every neighbouring field so that a disc crossing an
// edge shows on the opposite side too.
constexpr int BLAST_COPIES = 9;
constexpr int BLAST_OFFSETS[BLAST_COPIES][2] = {
    {0, 0},           {-FIELD_PIXELS, -FIELD_PIXELS}, {FIELD_PIXELS, -FIELD_PIXELS},
    {FIELD_PIXELS, FIELD_PIXELS}, {-FIELD_PIXELS, FIELD_PIXELS}, {-FIELD_PIXELS, 0},
    {FIELD_PIXELS, 0}, {0, -FIELD_PIXELS},          {0, FIELD_PIXELS},
};

void DrawBlast(SpriteHandle picture, float cx, float cy, int32_t radius, Colour colour) {
    // A picture that cannot be opened just misses the blast.
    if (!BeginDrawing(CanvasOfSprite(picture))) return;
    for (const auto& offset : BLAST_OFFSETS) {
        DrawDisc(RoundEven(cx + static_cast<float>(offset[0])), RoundEven(cy + static_cast<float>(offset[1])),
                 radius, colour);
    }
    EndDrawing();
}

// Lays the fresh colour of each living curve under its new head and along its
// next frame's path, so the curve it has just received cannot kill it there.
void DrawFreshPaths() {
    if (!BeginDrawing(CanvasOfSprite(game.CollisionPicture))) return;
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (!IsLiving(i)) continue;
        const CurveState& c = game.curves[i];
        FrameMove move = FrameStep(i);
        int32_t radius = RoundEven(EffectiveThickness(i));
        Colour fresh = ShadeSlotColour(i, 0.5f);
        int32_t steps = SubStepCount(move);
        for (int32_t j = 0; j <= steps; j++) {
            // The head itself first: taken directly, so no 0/0 for a move of length 0.
            FieldPoint p = j == 0 ? FieldPoint{c.x, c.y} : ForwardPoint(c.x, c.y, move, j);
            DrawDisc(RoundEven(p.x), RoundEven(p.y), radius, fresh);
        }
    }
    EndDrawing();
}

} // namespace

void CleanField(int /*picker*/) {
    ResetField();
    game.trailDots.clear();
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (!IsLiving(i)) continue;
        CurveState& c = game.curves[i];
        // A curve with at least the fade-in still ahead keeps its invisibility.
        if (c.invisible == 1 && TickMinus(c.invisibleUntil, TickCount()) >= CLEAN_FADE_MS) continue;
        // The span puts the start 1000 ms in the past: no fade-out, only the
        // 500 ms fade back in.
        c.invisible = 1;
        c.invisibleUntil = TickPlus(TickCount(), CLEAN_FADE_MS);
        c.invisibleSpan = CLEAN_SPAN_MS;
        c.countdownLabel = 0;
    }
    StartFlash(FLASH_YELLOW, FLASH_MS);
}

void RotateLivingCurves(int32_t shift) {
    int living[SLOT_COUNT];
    CurveState temp[SLOT_COUNT];
    int32_t n = 0;
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (IsLiving(i)) {
            living[n] = i;
            temp[n] = game.curves[i];
            n++;
        }
    }
    if (n == 0) return;
    for (int32_t c = 0; c < n; c++) game.curves[living[c]] = temp[(c + shift) % n];
}

void SwapPositions(int /*picker*/) {
    int32_t n = 0;
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (IsLiving(i)) n++;
    }
    // With one living curve the draw is RandomUpTo(-1) = 0, so the shift is 1
    // and the curve is handed to itself.
    int32_t shift = 1 + RandomUpTo(n - 2);
    RotateLivingCurves(shift);
    DrawFreshPaths();
    // Fresh discs left over stay fresh in their owner's colour for good.
    game.trailDots.clear();
    StartFlash(FLASH_RED, FLASH_MS);
}

void Explode(int picker) {
    const CurveState& c = game.curves[picker];
    float f = CurrentMode().effectScale;
    float t = EffectiveThickness(picker);
    float r = (t + 7.0f) * 7.5f;
    // The disc ends t * f pixels behind the head, so the picker itself runs on
    // clear of it.
    float d = (r + t) * f;
    float angle = c.heading * DEG_TO_RAD;
    float cx = c.x - std::cos(angle) * d;
    float cy = c.y - std::sin(angle) * d;
    int32_t radius = RoundEven(r * f);
    Colour colour = ShadeSlotColour(picker, 1.0f);
    DrawBlast(game.FieldPicture, cx, cy, radius, colour);
    DrawBlast(game.CollisionPicture, cx, cy, radius, colour);
    game.explosionInFrame = 1;
}
