#include "rules/curves/curve.h"

#include <cmath>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_mode.h"
#include "data/game_state.h"
#include "platform/platform.h"
#include "rules/curves/trail.h"
#include "rules/players/players.h"

FrameMove FrameStep(int slot) {
    const CurveState& c = game.curves[slot];
    const float speed = EffectiveSpeed(slot);
    const float angle = c.heading * DEG_TO_RAD;
    FrameMove move;
    move.dx = speed * std::cos(angle) * game.frameSeconds;
    move.dy = speed * std::sin(angle) * game.frameSeconds;
    move.dist = std::sqrt(move.dx * move.dx + move.dy * move.dy);
    return move;
}

int32_t SubStepCount(const FrameMove& move) { return RoundEven(move.dist); }

FieldPoint ForwardPoint(float x, float y, const FrameMove& move, int32_t j) {
    const float share = static_cast<float>(j) / move.dist;
    return FieldPoint{x + share * move.dx, y + share * move.dy};
}

FieldPoint BackwardPoint(float x, float y, const FrameMove& move, int32_t j) {
    // Q(0) is the head itself; answering it directly keeps a zero-length
    // move (no frame time yet) from producing 0/0.
    if (j == 0) return FieldPoint{x, y};
    const float share = static_cast<float>(j) / move.dist;
    return FieldPoint{x - share * move.dx, y - share * move.dy};
}

void Steer(int slot) {
    CurveState& c = game.curves[slot];
    // The tightest circle a curve may turn on has about 1.1 times its thickness as radius.
    const float limit = EffectiveSpeed(slot) * 180.0f / (EffectiveThickness(slot) * 1.1f * 3.14f);
    const float turnRate = EffectiveTurnRate(slot);
    const float step = limit > turnRate ? game.frameSeconds * turnRate : game.frameSeconds * limit;
    if (ControlHeld(slot, 0)) c.heading -= step;
    if (ControlHeld(slot, 1)) c.heading += step;
    if (c.drunk == 1) {
        const float wobble = static_cast<float>(RandomUpTo(1000)) - 500.0f;
        c.heading += wobble * game.frameSeconds * CurrentMode().effectScale;
    }
}

// Whole fields that bring `to` back over [0, FIELD_SIZE]: one for a head
// that has just crossed an edge, more for one that ran far off during a long
// gap at top speed.
float FieldsBelow(float to) { return std::ceil(-to / FIELD_SIZE); }

void WrapPosition(int slot) {
    CurveState& c = game.curves[slot];
    const FrameMove move = FrameStep(slot);
    if (c.x + move.dx < 0.0f) c.x += FIELD_SIZE * FieldsBelow(c.x + move.dx);
    if (c.x + move.dx > FIELD_SIZE) c.x -= FIELD_SIZE * FieldsBelow(FIELD_SIZE - (c.x + move.dx));
    if (c.y + move.dy < 0.0f) c.y += FIELD_SIZE * FieldsBelow(c.y + move.dy);
    if (c.y + move.dy > FIELD_SIZE) c.y -= FIELD_SIZE * FieldsBelow(FIELD_SIZE - (c.y + move.dy));
}

void MoveCurve(int slot) {
    CurveState& c = game.curves[slot];
    const FrameMove move = FrameStep(slot);
    c.x += move.dx;
    c.y += move.dy;
}

void ExpireEffects(int slot) {
    CurveState& c = game.curves[slot];
    if (TickMinus(c.immortalUntil, TickCount()) < 0) c.immortal = 0;
    if (TickMinus(c.invisibleUntil, TickCount()) < 0) c.invisible = 0;
    if (TickMinus(c.drunkUntil, TickCount()) < 0) c.drunk = 0;
}

void ShiftDeadlines(int slot, int32_t pauseMs) {
    CurveState& c = game.curves[slot];
    if (c.invisible) {
        // The span grows with the end so that the start of the invisibility stays put.
        c.invisibleUntil = TickPlus(c.invisibleUntil, pauseMs);
        c.invisibleSpan = TickPlus(c.invisibleSpan, pauseMs);
    }
    if (c.immortal) c.immortalUntil = TickPlus(c.immortalUntil, pauseMs);
    if (c.drunk) c.drunkUntil = TickPlus(c.drunkUntil, pauseMs);
    c.nextGap = TickPlus(c.nextGap, pauseMs);
}

void InitCurve(int slot, float x, float y) {
    CurveState& c = game.curves[slot];
    c.x = x;
    c.y = y;
    c.speed = 100.0f;
    c.heading = static_cast<float>(RandomUpTo(360));
    c.turnRate = 250.0f;
    c.thickness = 3.0f;
    // The gap timing reads speed and thickness, so it comes after them.
    c.nextGap = TickPlus(TickCount(), GapInterval(slot));
    c.gapLength = GapDuration(slot);
    game.slots[slot].alive = 1;
    c.invisible = 0;
    c.immortal = 0;
    c.drunk = 0;
    game.slots[slot].justDied = 0;
}
