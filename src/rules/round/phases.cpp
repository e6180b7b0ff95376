#include "rules/round/phases.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_state.h"
#include "data/keys.h"
#include "data/round_phase.h"
#include "data/shading.h"
#include "data/slots.h"
#include "data/sound_ids.h"
#include "pictures/assets.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "rules/curves/curve.h"
#include "rules/curves/trail.h"
#include "rules/items/items.h"
#include "rules/modes/modes.h"
#include "rules/round/collision.h"
#include "sound/sounds.h"

namespace {

constexpr int32_t PLACEMENT_CLEARANCE = 50;
constexpr float PARKED_HEAD = -1000.0f;
constexpr float MAX_STEP_SECONDS = 0.02f;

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
    game.countInNext = 0;
}

void PrestartStep() {
    DrawPrestartFrame();
    PlayCountIn(TickMinus(Now(), game.phaseStart));
    if (TickMinus(Now(), game.phaseStart) > PRESTART_MS) {
        ScheduleNextItem();
        DrawStartTails();
        game.roundPhase = Running;
        PlayGameSound(SOUND_ROUND_START);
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
    const bool pPressed = KeyReleased(KEY_P);
    if (pPressed || game.pauseWhenRunning) {
        game.pauseStart = Now();
        game.roundPhase = Paused;
        PlayGameSound(SOUND_PAUSE_CLICK);
        game.pauseWhenRunning = 0;
    }
    // A slow frame runs as several steps of at most MAX_STEP_SECONDS: in one
    // long step, paths that cross within it would never meet (this step's
    // trails are drawn after its collision test), and a head could move
    // further than one wrap brings back. Frames of a 50 Hz display or faster
    // run as one step.
    const float frameSeconds = game.frameSeconds;
    const int steps =
        frameSeconds > MAX_STEP_SECONDS ? static_cast<int>(std::ceil(frameSeconds / MAX_STEP_SECONDS)) : 1;
    if (steps > 1) game.frameSeconds = frameSeconds / static_cast<float>(steps);
    for (int step = 0; step < steps && game.roundPhase != RoundOver; step++) RunningStep();
    game.frameSeconds = frameSeconds;
    DrawMatchFrame();
    ExpireLabels();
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
    ExpireLabels();
    if (TickMinus(Now(), game.roundEnd) > ROUND_OVER_MS) {
        game.roundPhase = Setup;
        if (game.topScore >= (game.participantCount - 1) * 10) {
            RequestScreen(MainResults);
            RankSlotsForResults();
            PlayGameSound(SOUND_MATCH_WON);
        }
    }
}

void PausedStep() {
    DrawPauseFrame();
    // The release that started the pause has been consumed and cannot end it.
    if (KeyReleased(KEY_P)) {
        game.roundPhase = Resuming;
        game.phaseStart = Now();
        game.countInNext = 0;
        PlayGameSound(SOUND_PAUSE_CLICK);
    }
}

void ResumingStep() {
    DrawResumeFrame();
    PlayCountIn(TickMinus(Now(), game.phaseStart));
    if (TickMinus(Now(), game.phaseStart) > RESUME_MS) {
        // The whole pause counts, these 2000 ms included.
        const int32_t pause = TickMinus(Now(), game.pauseStart);
        game.wallStart = TickPlus(game.wallStart, pause);
        for (int slot = 0; slot < SLOT_COUNT; slot++) {
            if (IsLiving(slot)) ShiftDeadlines(slot, pause);
        }
        game.roundPhase = Running;
        PlayGameSound(SOUND_ROUND_START);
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
    // Row by row, along the picture's memory, each row only as wide as the circle.
    int32_t half = 0;
    for (int32_t dy = -radius; dy <= radius; dy++) {
        const int32_t reach = radius * radius - dy * dy;
        while ((half + 1) * (half + 1) <= reach) half++;
        while (half * half > reach) half--;
        if (!SpanIsBlack(cy + dy, cx - half, cx + half)) return true;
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

struct FieldPosition {
    int32_t x;
    int32_t y;
};

// The acceptance test of a start position.
bool Acceptable(int32_t cx, int32_t cy) {
    if (NearestHeadDistance(cx, cy) <= static_cast<float>(PLACEMENT_CLEARANCE)) return false;
    // Without the picture only the heads are checked.
    if (!BeginDrawing(CanvasOfSprite(game.FieldPicture))) return true;
    const bool clear = !NonBlackWithin(cx, cy, PLACEMENT_CLEARANCE);
    EndDrawing();
    return clear;
}

// The clearance of a rejected start position when it beats `toBeat`, or some
// value not above `toBeat`. (Only rejected positions come here, so none is
// acceptable.)
float JudgeCandidate(int32_t cx, int32_t cy, float toBeat) {
    const float headDistance = NearestHeadDistance(cx, cy);
    const bool headClear = headDistance > static_cast<float>(PLACEMENT_CLEARANCE);
    // Without the picture a position is rejected only for a head too near.
    if (!BeginDrawing(CanvasOfSprite(game.FieldPicture))) return headDistance;
    float clearance = headDistance;
    if (headDistance > toBeat) {
        // Worth measuring only if nothing non-black lies as near as the clearance to beat.
        const int32_t known = static_cast<int32_t>(std::floor(toBeat));
        if (known >= 0 && NonBlackWithin(cx, cy, known)) {
            clearance = toBeat;
        } else {
            const int32_t reach = headClear ? PLACEMENT_CLEARANCE : static_cast<int32_t>(std::floor(headDistance));
            clearance = std::fmin(headDistance, NearestNonBlack(cx, cy, reach));
        }
    }
    EndDrawing();
    return clearance;
}

// Every position in turn, for when random draws find none. Built once per
// placement: the picture does not change while the heads are placed.
class PlaceSearch {
public:
    // When the field picture cannot be opened, only the heads count.
    void Build() {
        const int32_t size = FIELD_SIZE;
        built_ = true;
        clearance_.assign(static_cast<size_t>(size * size), CAP);
        if (!BeginDrawing(CanvasOfSprite(game.FieldPicture))) return;
        // Per column, the vertical distance to the nearest non-black pixel,
        // the rows just outside the picture counting as non-black.
        for (int32_t x = 0; x < size; x++) {
            int32_t last = -1;
            for (int32_t y = 0; y < size; y++) {
                if (ReadPixel(x, y) != 0) last = y;
                At(x, y) = static_cast<uint8_t>(std::min(y - last, CAP));
            }
            last = size;
            for (int32_t y = size - 1; y >= 0; y--) {
                if (At(x, y) == 0) last = y;
                At(x, y) = static_cast<uint8_t>(std::min<int32_t>({At(x, y), last - y, CAP}));
            }
        }
        EndDrawing();
    }

    // The first acceptable position from a random starting point on, in
    // row order and round; false when there is none.
    bool Find(int32_t& outX, int32_t& outY) {
        if (!built_) Build();
        const int32_t from = PLACEMENT_CLEARANCE;
        const int32_t span = FIELD_SIZE - 2 * PLACEMENT_CLEARANCE;
        const int32_t count = span * span;
        const int32_t start = RandomUpTo(count - 1);
        for (int32_t k = 0; k < count; k++) {
            const int32_t index = (start + k) % count;
            const int32_t cx = from + index % span;
            const int32_t cy = from + index / span;
            if (FloorClear(cx, cy) && NearestHeadDistance(cx, cy) > static_cast<float>(PLACEMENT_CLEARANCE)) {
                outX = cx;
                outY = cy;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr int32_t CAP = PLACEMENT_CLEARANCE + 1;

    uint8_t& At(int32_t x, int32_t y) { return clearance_[static_cast<size_t>(y * FIELD_SIZE + x)]; }

    // No non-black pixel within 50 px; the nearest column first, as that
    // rejects most positions at once.
    bool FloorClear(int32_t cx, int32_t cy) {
        const int32_t limit = PLACEMENT_CLEARANCE * PLACEMENT_CLEARANCE;
        for (int32_t d = 0; d <= PLACEMENT_CLEARANCE; d++) {
            for (int32_t x : {cx - d, cx + d}) {
                const int32_t v = At(x, cy);
                if (d * d + v * v <= limit) return false;
                if (d == 0) break;
            }
        }
        return true;
    }

    bool built_ = false;
    std::vector<uint8_t> clearance_;
};

} // namespace

void MatchStep() {
    // Nobody plays on while the window is away. A pause already taken is
    // left alone: the players are back when they press P.
    if (WindowFocusLost() && game.roundPhase != Paused) game.pauseWhenRunning = 1;
    if (KeyReleased(KEY_ESCAPE)) {
        for (int slot = 0; slot < SLOT_COUNT; slot++) game.slots[slot].colour = 0;
        game.roundPhase = Setup;
        RequestScreen(MainLobby);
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
// hang the game: after PLACEMENT_TRIES rejected candidates every position is
// searched in turn, and only when none passes does the slot take the best
// candidate seen, the one whose clearance, the smaller of the distance to the
// nearest head and to the nearest non-black pixel within 50 px, is largest
// (the first such on a tie).
void PlaceCurves() {
    PlaceSearch search;
    // The rejected draws, measured only if neither a draw nor the search finds a place.
    std::vector<FieldPosition> rejected;
    for (int slot = 0; slot < SLOT_COUNT; slot++) {
        if (!TakesPart(slot)) continue;
        rejected.clear();
        FieldPosition place{0, 0};
        bool placed = false;
        for (int32_t attempt = 0; attempt < PLACEMENT_TRIES && !placed; attempt++) {
            const int32_t cx = RandomUpTo(FIELD_SIZE);
            const int32_t cy = RandomUpTo(FIELD_SIZE);
            placed = Acceptable(cx, cy);
            if (placed) place = FieldPosition{cx, cy};
            else rejected.push_back(FieldPosition{cx, cy});
        }
        if (!placed) placed = search.Find(place.x, place.y);
        if (!placed) {
            float bestClearance = -1.0f;
            for (const FieldPosition& candidate : rejected) {
                const float clearance = JudgeCandidate(candidate.x, candidate.y, bestClearance);
                if (clearance > bestClearance) {
                    bestClearance = clearance;
                    place = candidate;
                }
            }
        }
        InitCurve(slot, static_cast<float>(place.x), static_cast<float>(place.y));
    }
}
