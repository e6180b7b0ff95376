#include "rules/round/collision.h"

#include <cmath>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_state.h"
#include "data/labels.h"
#include "data/round_phase.h"
#include "data/shading.h"
#include "data/slots.h"
#include "data/sound_ids.h"
#include "platform/platform.h"
#include "rules/curves/curve.h"
#include "rules/curves/trail.h"
#include "sound/sounds.h"

void CollisionPass() {
    // Without the collision picture nobody is wrapped, tested or killed this frame.
    if (!BeginDrawing(CanvasOfSprite(game.CollisionPicture))) return;
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!IsLiving(slot) || InGap(slot)) continue;
        WrapPosition(slot);
        if (game.curves[slot].immortal) continue;
        ProbeCollision(slot);
    }
    EndDrawing();
}

int32_t NextProbeAngle(int32_t angle, float thickness) {
    const int32_t next = RoundEven(static_cast<float>(angle) + 180.0f / (2.0f * thickness));
    // From thickness 180 up the rounded step is 0; one degree per probe keeps
    // the sweep moving and still reaches the far side exactly.
    return next > angle ? next : angle + 1;
}

void ProbeCollision(int slot) {
    const FrameMove move = FrameStep(slot);
    const int32_t steps = SubStepCount(move);
    if (steps < 1) return;
    const Colour ownFresh = ShadeSlotColour(slot, 0.5f);
    const CurveState& c = game.curves[slot];
    const float t = EffectiveThickness(slot);
    // The probe ring is the same at every sub-step point: its offsets are
    // taken once (at most one per degree, 181).
    float offsetX[181];
    float offsetY[181];
    int probes = 0;
    for (int32_t a = 0; a <= 180; a = NextProbeAngle(a, t)) {
        const float angle = (c.heading + static_cast<float>(a) - 90.0f) * DEG_TO_RAD;
        offsetX[probes] = t * std::cos(angle);
        offsetY[probes] = t * std::sin(angle);
        probes++;
    }
    for (int32_t j = 1; j <= steps; j++) {
        const FieldPoint p = ForwardPoint(c.x, c.y, move, j);
        for (int i = 0; i < probes; i++) {
            const float px = p.x + offsetX[i];
            const float py = p.y + offsetY[i];
            // Points within a pixel of the border are not tested: the border wraps.
            if (!(std::floor(px) > 0.0f && std::ceil(px) < FIELD_SIZE && std::floor(py) > 0.0f &&
                  std::ceil(py) < FIELD_SIZE)) {
                continue;
            }
            const Colour seen = ReadPixel(static_cast<int>(px), static_cast<int>(py));
            if (seen != 0 && seen != ownFresh) {
                KillCurve(slot);
                return;
            }
        }
    }
}

void KillCurve(int slot) {
    game.slots[slot].alive = 0;
    game.participantCount = 0;
    game.topScore = 0;
    int living = 0;
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (!TakesPart(s)) continue;
        PlayerSlot& other = game.slots[s];
        game.participantCount += 1;
        if (other.alive) living += 1;
        // A curve that died earlier in this frame still counts as alive for
        // this death, unless an explosion went off in the frame.
        if (other.alive || (other.justDied == 1 && game.explosionInFrame == 0)) {
            other.points += 1;
            AddScorePopup(s);
        }
        if (other.points > game.topScore) game.topScore = other.points;
    }
    // Set after the loop, so a curve never scores for its own death.
    game.slots[slot].justDied = 1;
    PlayGameSound(SOUND_CRASH, FieldPan(game.curves[slot].x));
    if (living <= 1) {
        PlayGameSound(SOUND_ROUND_WON);
        game.roundEnd = TickCount();
        game.roundPhase = RoundOver;
    }
}
