#include "round/phases.h"

#include <cmath>

#include "round/collision.h"
#include "round/curve.h"
#include "round/trail.h"
#include "shell/game_state.h"
#include "shell/shell.h"

namespace {

constexpr int32_t PLACEMENT_CLEARANCE = 50;
constexpr float PARKED_HEAD = -1000.0f;
constexpr float MAX_STEP_SECONDS = 0.02f;

int32_t Now() { return TickCount(); }

void SetupRound() {
    ResetField();
    game.trailDots.clear();
    game.scorePopups.clear();
    game.pickupNotices.clear();
    game.fieldItems.clear();
    game.wallStart = TickPlus(Now(), PRESTART_MS);
    game.explosionInFrame = 0;
    // Heads not placed yet must not stand in the way of the placement.
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        game.curves[slot].x = PARKED_HEAD;
        game.curves[slot].y = PARKED_HEAD;
    }
    PlaceCurves();
    game.roundPhase = Prestart;
    game.phaseStart = Now();
}

void PrestartStep() {
    DrawPrestartFrame();
    if (TickMinus(Now(), game.phaseStart) > PRESTART_MS) {
        ScheduleNextItem();
        DrawStartTails();
        game.roundPhase = Running;
    }
}

// One step of the round over frameSeconds: items, steering, collisions,
// motion and both drawing passes.
void RunningStep() {
    game.explosionInFrame = 0;
    SpawnItem();
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        if (game.slots[slot].alive) {
            Steer(slot);
            UpdateGapRhythm(slot);
            CollectItems(slot);
            ExpireEffects(slot);
        } else if (game.slots[slot].justDied == 1) {
            game.slots[slot].justDied = 0;
        }
    }
    CollisionPass();
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (IsLiving(slot)) MoveCurve(slot);
    }
    DisplayPass();
    CollisionDrawingPass();
}

void RunningFrame() {
    // The pause starts after this frame has run in full.
    if (KeyReleased(KEY_P)) {
        game.pauseStart = Now();
        game.roundPhase = Paused;
    }
    // A slow frame runs as several steps of at most MAX_STEP_SECONDS: in one
    // long step, paths that cross within it would never meet (this step's
    // trails are drawn after its collision test), and a head could move
    // further than one wrap brings back. Frames of a 50 Hz display or faster
    // run as one step.
    const float frameSeconds = game.frameSeconds;
    const int steps = frameSeconds > MAX_STEP_SECONDS ? static_cast<int>(std::ceil(frameSeconds / MAX_STEP_SECONDS)) : 1;
    if (steps > 1) game.frameSeconds = frameSeconds / static_cast<float>(steps);
    for (int step = 0; step < steps && game.roundPhase != RoundOver; step++) RunningStep();
    game.frameSeconds = frameSeconds;
    DrawMatchFrame();
}

void RoundOverStep() {
    // The survivors coast; when nobody survived, the curves of the last frame do.
    bool coasting[SLOT_COUNT] = {};
    bool anyLiving = false;
    for (int slot = 0; slot < SLOT_COUNT; slot++) anyLiving = anyLiving || IsLiving(slot);
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        coasting[slot] = anyLiving ? IsLiving(slot) : TakesPart(slot) && game.slots[slot].justDied == 1;
    }
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!coasting[slot]) continue;
        game.curves[slot].speed = EffectiveSpeed(slot) - 200.0f * game.frameSeconds;
        MoveCurve(slot);
    }
    if (BeginDrawing(CanvasOfSprite(game.FieldPicture))) {
        DrawClosingWalls();
        for (int slot = 0; slot < SLOT_COUNT; slot++) {
            if (!coasting[slot]) continue;
            const float brightening = 1.0f + static_cast<float>(TickMinus(Now(), game.roundEnd)) / 500.0f;
            DrawTrailStep(slot, ShadeSlotColour(slot, brightening));
        }
        EndDrawing();
    }
    DrawMatchFrame();
    if (TickMinus(Now(), game.roundEnd) > ROUND_OVER_MS) {
        game.roundPhase = Setup;
        if (game.topScore >= (game.participantCount - 1) * 10) {
            game.mainState = MainResults;
            RankSlotsForResults();
        }
    }
}

void PausedStep() {
    DrawPauseFrame();
    // The release that started the pause has been consumed and cannot end it.
    if (KeyReleased(KEY_P)) {
        game.roundPhase = Resuming;
        game.phaseStart = Now();
    }
}

void ResumingStep() {
    DrawResumeFrame();
    if (TickMinus(Now(), game.phaseStart) > RESUME_MS) {
        // The whole pause counts, these 2000 ms included.
        const int32_t pause = TickMinus(Now(), game.pauseStart);
        game.wallStart = TickPlus(game.wallStart, pause);
        for (int slot = 0; slot < SLOT_COUNT; slot++) {
            if (IsLiving(slot)) ShiftDeadlines(slot, pause);
        }
        game.roundPhase = Running;
    }
}

// Distance from (cx, cy) to the nearest taking-part head.
float NearestHeadDistance(int32_t cx, int32_t cy) {
    float nearest = INFINITY;
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        const float ddx = game.curves[slot].x - static_cast<float>(cx);
        const float ddy = game.curves[slot].y - static_cast<float>(cy);
        nearest = std::fmin(nearest, std::sqrt(ddx * ddx + ddy * ddy));
    }
    return nearest;
}

// True when a non-black pixel (or a point outside the picture) lies within
// `radius` of (cx, cy). The field picture must be open for drawing.
bool NonBlackWithin(int32_t cx, int32_t cy, int32_t radius) {
    for (int32_t px = cx - radius; px <= cx + radius; px++) {
        for (int32_t py = cy - radius; py <= cy + radius; py++) {
            const int32_t ddx = px - cx;
            const int32_t ddy = py - cy;
            if (ddx * ddx + ddy * ddy <= radius * radius && ReadPixel(px, py) != 0) return true;
        }
    }
    return false;
}

// Distance to the nearest non-black pixel within `radius`, or `radius` + 1 when there is none.
float NearestNonBlack(int32_t cx, int32_t cy, int32_t radius) {
    int32_t best = (radius + 1) * (radius + 1);
    for (int32_t px = cx - radius; px <= cx + radius; px++) {
        for (int32_t py = cy - radius; py <= cy + radius; py++) {
            const int32_t ddx = px - cx;
            const int32_t ddy = py - cy;
            const int32_t d2 = ddx * ddx + ddy * ddy;
            if (d2 < best && d2 <= radius * radius && ReadPixel(px, py) != 0) best = d2;
        }
    }
    return std::sqrt(static_cast<float>(best));
}

// INFINITY for an acceptable start position; otherwise its clearance when it
// beats `toBeat`, or some value not above `toBeat`.
float JudgeCandidate(int32_t cx, int32_t cy, float toBeat) {
    const float headDistance = NearestHeadDistance(cx, cy);
    const bool headClear = headDistance > static_cast<float>(PLACEMENT_CLEARANCE);
    if (!BeginDrawing(CanvasOfSprite(game.FieldPicture))) {
        // Without the picture only the heads are checked.
        return headClear ? INFINITY : headDistance;
    }
    float clearance = headDistance;
    if (headClear && !NonBlackWithin(cx, cy, PLACEMENT_CLEARANCE)) {
        clearance = INFINITY;
    } else if (headDistance > toBeat) {
        // Worth measuring only if nothing non-black lies as near as the clearance to beat.
        const int32_t known = static_cast<int32_t>(std::floor(toBeat));
        if (known >= 0 && NonBlackWithin(cx, cy, known)) {
            clearance = toBeat;
        } else {
            const int32_t reach =
                headClear ? PLACEMENT_CLEARANCE : static_cast<int32_t>(std::floor(headDistance));
            clearance = std::fmin(headDistance, NearestNonBlack(cx, cy, reach));
        }
    }
    EndDrawing();
    return clearance;
}

} // namespace

void MatchStep() {
    if (KeyReleased(KEY_ESCAPE)) {
        for (int slot = 0; slot < SLOT_COUNT; slot++) game.slots[slot].colour = 0;
        game.roundPhase = Setup;
        game.mainState = MainLobby;
    }
    // One block per phase, in this order: a phase set by an earlier block
    // already runs in the same pass.
    if (game.roundPhase == Setup) SetupRound();
    if (game.roundPhase == Prestart) PrestartStep();
    if (game.roundPhase == Running) RunningFrame();
    if (game.roundPhase == RoundOver) RoundOverStep();
    if (game.roundPhase == Paused) PausedStep();
    if (game.roundPhase == Resuming) ResumingStep();
}

// Each head goes where no other head is within 50 px and the field picture is
// black for 50 px around (the picture's outside counts as not black, which
// keeps heads 50 px from the edges). A floor with too little black must not
// hang the game: after PLACEMENT_TRIES rejected candidates the slot takes the
// best one seen, the one whose clearance, the smaller of the distance to the
// nearest head and to the nearest non-black pixel within 50 px, is largest
// (the first such on a tie).
void PlaceCurves() {
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        float bestClearance = -1.0f;
        int32_t bestX = 0;
        int32_t bestY = 0;
        for (int32_t attempt = 0; attempt < PLACEMENT_TRIES; attempt++) {
            const int32_t cx = RandomUpTo(700);
            const int32_t cy = RandomUpTo(700);
            const float clearance = JudgeCandidate(cx, cy, bestClearance);
            if (clearance > bestClearance) {
                bestClearance = clearance;
                bestX = cx;
                bestY = cy;
            }
            if (clearance == INFINITY) break;
        }
        InitCurve(slot, static_cast<float>(bestX), static_cast<float>(bestY));
    }
}
