/*
 * Paints the curves' trails into two pictures and times the gaps in them. The field picture gets
 * its display colours at once; the collision picture gets dots in half shade, queued in
 * game.trailDots and repainted in their ripe colour once the owner's head is far enough away. Both
 * passes retrace the last move backwards from the head, so they must follow MoveCurve, before
 * heading, speed or frame time change. UpdateGapRhythm has to run before them, because they skip a
 * curve that is in a gap.
 */
#include "rules/curves/trail.h"

#include <cmath>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/shading.h"
#include "data/slots.h"
#include "data/trail_dot.h"
#include "platform/platform.h"
#include "rules/curves/curve.h"
#include "rules/modes/modes.h"

namespace {

// When the curve's current invisibility began.
int32_t InvisibleStart(const CurveState& c) { return TickMinus(c.invisibleUntil, c.invisibleSpan); }

Colour FullColour(int slot) { return ShadeSlotColour(slot, 1.0f); }
Colour FreshColour(int slot) { return ShadeSlotColour(slot, 0.5f); }

} // namespace

// Scales with 100 / speed, so the distance between gaps does not depend on speed: about 2000 to
// 7000 ms at speed 100, 1000 to 3500 ms at speed 200. The speed must be set and not zero.
int32_t GapInterval(int slot) {
    const float q = 100.0f / EffectiveSpeed(slot);
    const int32_t spread = RoundEven(7000.0f * q - 2000.0f * q);
    return RoundEven(2000.0f * q + static_cast<float>(RandomUpTo(spread)));
}

// The last term adds the time to travel twice the thickness, because the discs at both ends of a
// gap reach into it by their radius. At speed 100 and thickness 3 that is 60 ms on top of 150 to
// 300 ms, before the mode's gapScale.
int32_t GapDuration(int slot) {
    const float v = EffectiveSpeed(slot);
    const float q = 100.0f / v;
    const float t = EffectiveThickness(slot);
    const int32_t spread = RoundEven(300.0f * q - 150.0f * q);
    const float length = 150.0f * q + static_cast<float>(RandomUpTo(spread)) + 2000.0f * t / v;
    return RoundEven(length * CurrentMode().gapScale);
}

// Tests the start of the gap and not its end; the gap ends when UpdateGapRhythm moves nextGap into
// the future.
bool InGap(int slot) { return TickMinus(game.curves[slot].nextGap, Now()) <= 0; }

void UpdateGapRhythm(int slot) {
    CurveState& c = game.curves[slot];
    if (TickMinus(TickPlus(c.nextGap, c.gapLength), Now()) < 0) {
        // Immortal curves gap ten times as often.
        const int32_t interval = c.immortal ? GapInterval(slot) / 10 : GapInterval(slot);
        c.nextGap = TickPlus(Now(), interval);
        c.gapLength = GapDuration(slot);
    }
}

Colour TrailColour(int slot) {
    const CurveState& c = game.curves[slot];
    if (c.immortal) return RainbowColour(100.0f);
    if (c.invisible) {
        const int32_t since = TickMinus(Now(), InvisibleStart(c));
        const int32_t left = TickMinus(c.invisibleUntil, Now());
        // Fades out over the first 500 ms and back in over the last 500: 100 ms from either end
        // the shade is 0.8. Between them the colour is 0, which still gets painted, as black.
        if (0 < since && since < 500) return ShadeSlotColour(slot, static_cast<float>(500 - since) / 500.0f);
        if (0 < left && left < 500) return ShadeSlotColour(slot, static_cast<float>(500 - left) / 500.0f);
        if (since >= 500 && left >= 500) return 0;
    }
    return FullColour(slot);
}

// Adds a copy one field away for each edge the point comes near or has passed. After a wrap the
// retraced points lie outside the field: a head at x = 2 that moved 5 px right goes back to -3,
// and the copy lands at FIELD_SIZE - 3.
int TrailPointCopies(float qx, float qy, float thickness, FieldPoint out[5]) {
    // Half the thickness is the margin, not the full radius.
    const float half = thickness / 2.0f;
    int count = 0;
    out[count++] = FieldPoint{qx, qy};
    if (qx - half < 0.0f) out[count++] = FieldPoint{qx + FIELD_SIZE, qy};
    if (qy - half < 0.0f) out[count++] = FieldPoint{qx, qy + FIELD_SIZE};
    if (qx + half > FIELD_SIZE) out[count++] = FieldPoint{qx - FIELD_SIZE, qy};
    if (qy + half > FIELD_SIZE) out[count++] = FieldPoint{qx, qy - FIELD_SIZE};
    return count;
}

void DrawTrailStep(int slot, Colour colour) {
    const CurveState& c = game.curves[slot];
    const FrameMove move = FrameStep(slot);
    const int32_t steps = SubStepCount(move);
    const float t = EffectiveThickness(slot);
    const int32_t r = RoundEven(t);
    FieldPoint discs[5];
    // Discs sit 1 px apart. A move too short for a sub-step still draws the one at the head.
    for (int32_t j = 0; j <= steps; j++) {
        const FieldPoint q = BackwardPoint(c.x, c.y, move, j);
        const int count = TrailPointCopies(q.x, q.y, t, discs);
        for (int k = 0; k < count; k++) {
            DrawDisc(RoundEven(discs[k].x), RoundEven(discs[k].y), r, colour);
        }
    }
}

void AddTrailDot(int slot, float px, float py) {
    const CurveState& c = game.curves[slot];
    TrailDot dot;
    dot.x = RoundEven(px);
    dot.y = RoundEven(py);
    dot.owner = slot;
    // A fully invisible curve's trail stays in its fresh colour for good:
    // harmless to itself, deadly to the others.
    const bool hidden =
        c.invisible && TickMinus(Now(), InvisibleStart(c)) >= 375 && TickMinus(c.invisibleUntil, Now()) >= 375;
    // Decided once, when the dot is laid; the end of the invisibility does not change it. With 375
    // ms needed on both sides, a span under 750 ms hides no dot.
    dot.ripeColour = hidden ? FreshColour(slot) : FullColour(slot);
    dot.freshColour = FreshColour(slot);
    dot.radius = RoundEven(EffectiveThickness(slot));
    game.trailDots.push_back(dot);
    DrawDisc(dot.x, dot.y, dot.radius, dot.freshColour);
}

void RipenTrailDots() {
    std::vector<TrailDot>& dots = game.trailDots;
    size_t kept = 0;
    for (size_t i = 0; i < dots.size(); i++) {
        const TrailDot& dot = dots[i];
        const CurveState& head = game.curves[dot.owner];
        const float ddx = static_cast<float>(dot.x) - head.x;
        const float ddy = static_cast<float>(dot.y) - head.y;
        const float d = std::sqrt(ddx * ddx + ddy * ddy);
        // This is the owner's present thickness, while dot.radius keeps the one it was laid with.
        // With both at 3, a dot ripens beyond 1.5 * (1.5 + 3) = 6.75 px.
        const float t = EffectiveThickness(dot.owner);
        // Measured straight across the field: a head that just wrapped is far
        // away, so dots near the opposite edge wait until it comes nearer.
        if (1.5f * (t / 2.0f + static_cast<float>(dot.radius)) < d && d < FIELD_SIZE - 1.5f * t) {
            DrawDisc(dot.x, dot.y, dot.radius, dot.ripeColour);
            continue;
        }
        // Compacts in place: kept does not overtake i, so no dot is overwritten before it has been
        // looked at.
        if (kept != i) dots[kept] = dot;
        kept++;
    }
    dots.resize(kept);
}

Colour RainbowColour(float period) {
    // The period is milliseconds per radian, so 100 gives a full cycle in about 628 ms. Each
    // channel swings between 1 and 255 and fits its byte.
    const float phase = static_cast<float>(Now()) / period;
    const int32_t red = RoundEven(127.0f * std::sin(phase) + 128.0f);
    const int32_t green = RoundEven(127.0f * std::sin(phase + 2.0724f) + 128.0f);
    const int32_t blue = RoundEven(127.0f * std::sin(phase + 4.1887f) + 128.0f);
    return static_cast<Colour>(red + 256 * green + 65536 * blue);
}

void DrawStartTails() {
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        const CurveState& c = game.curves[slot];
        const float h = c.heading * DEG_TO_RAD;
        const float cosH = std::cos(h);
        const float sinH = std::sin(h);
        const int32_t r = RoundEven(EffectiveThickness(slot));
        if (BeginDrawing(CanvasOfSprite(game.FieldPicture))) {
            for (int k = -40; k <= 0; k++) {
                const float px = c.x + static_cast<float>(k) * cosH;
                const float py = c.y + static_cast<float>(k) * sinH;
                if (0.0f < px && px < FIELD_SIZE && 0.0f < py && py < FIELD_SIZE) {
                    DrawDisc(RoundEven(px), RoundEven(py), r,
                             ShadeSlotColour(slot, static_cast<float>(k + 40) / 40.0f));
                }
            }
            EndDrawing();
        }
        if (BeginDrawing(CanvasOfSprite(game.CollisionPicture))) {
            // Ten pixels shorter than the displayed tail, leaving out the end whose shade is below
            // a quarter.
            for (int k = -30; k <= 0; k++) {
                const float px = c.x + static_cast<float>(k) * cosH;
                const float py = c.y + static_cast<float>(k) * sinH;
                if (0.0f < px && px < FIELD_SIZE && 0.0f < py && py < FIELD_SIZE) AddTrailDot(slot, px, py);
            }
            EndDrawing();
        }
    }
}

void DisplayPass() {
    if (!BeginDrawing(CanvasOfSprite(game.FieldPicture))) return;
    DrawClosingWalls();
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (IsLiving(slot) && !InGap(slot)) DrawTrailStep(slot, TrailColour(slot));
    }
    EndDrawing();
}

void CollisionDrawingPass() {
    if (!BeginDrawing(CanvasOfSprite(game.CollisionPicture))) return;
    DrawClosingWalls();
    FieldPoint discs[5];
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!IsLiving(slot) || InGap(slot)) continue;
        const FrameMove move = FrameStep(slot);
        const int32_t steps = SubStepCount(move);
        const float t = EffectiveThickness(slot);
        for (int32_t j = 0; j <= steps; j++) {
            const CurveState& c = game.curves[slot];
            const FieldPoint q = BackwardPoint(c.x, c.y, move, j);
            const int count = TrailPointCopies(q.x, q.y, t, discs);
            for (int k = 0; k < count; k++) AddTrailDot(slot, discs[k].x, discs[k].y);
        }
    }
    // Needs the collision picture still open, and follows the new dots so that their fresh colour
    // cannot cover what ripens in this pass.
    RipenTrailDots();
    EndDrawing();
}
