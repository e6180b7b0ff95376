// The three kinds that act on the field itself: cleaning it, handing the curves
// round among the players, and the blast behind the picker.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "data/curve_state.h"
#include "data/field.h"
#include "data/game_mode.h"
#include "data/game_state.h"
#include "data/labels.h"
#include "data/shading.h"
#include "data/slots.h"
#include "data/trail_dot.h"
#include "pictures/assets.h"
#include "platform/platform.h"
#include "rules/curves/curve.h"
#include "rules/items/items.h"

namespace {

constexpr int32_t CLEAN_FADE_MS = 500;
constexpr int32_t CLEAN_SPAN_MS = 1500;
constexpr int32_t FLASH_MS = 100;

// The blast is copied onto every neighbouring field so that a disc crossing an
// edge shows on the opposite side too.
constexpr int BLAST_COPIES = 9;
constexpr int BLAST_OFFSETS[BLAST_COPIES][2] = {
    {0, 0},
    {-FIELD_SIZE, -FIELD_SIZE},
    {FIELD_SIZE, -FIELD_SIZE},
    {FIELD_SIZE, FIELD_SIZE},
    {-FIELD_SIZE, FIELD_SIZE},
    {-FIELD_SIZE, 0},
    {FIELD_SIZE, 0},
    {0, -FIELD_SIZE},
    {0, FIELD_SIZE},
};

// Draws those of the nine discs that `drawn` marks.
void DrawBlast(SpriteHandle picture, float cx, float cy, int32_t radius, Colour colour,
               const bool drawn[BLAST_COPIES]) {
    // A picture that cannot be opened just misses the blast.
    if (!BeginDrawing(CanvasOfSprite(picture))) return;
    for (int k = 0; k < BLAST_COPIES; k++) {
        if (!drawn[k]) continue;
        DrawDisc(RoundEven(cx + static_cast<float>(BLAST_OFFSETS[k][0])),
                 RoundEven(cy + static_cast<float>(BLAST_OFFSETS[k][1])), radius, colour);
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

struct Span {
    int32_t from;
    int32_t to;
};

// Half the width of DrawDisc's disc of radius r in the row dy from its centre:
// the largest h with h^2 + dy^2 <= r^2 + r.
int32_t DiscHalfWidth(int32_t r, int32_t dy) {
    const int64_t reach = int64_t(r) * r + r - int64_t(dy) * dy;
    int64_t h = static_cast<int64_t>(std::sqrt(static_cast<double>(reach)));
    while (h * h > reach) h--;
    while ((h + 1) * (h + 1) <= reach) h++;
    return static_cast<int32_t>(h);
}

// Adds [from, to] to a row's sorted, disjoint spans, merging what it touches.
void AddSpan(std::vector<Span>& spans, Span add) {
    size_t i = 0;
    while (i < spans.size() && spans[i].to + 1 < add.from) i++;
    if (i == spans.size() || add.to + 1 < spans[i].from) {
        spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(i), add);
        return;
    }
    // Mostly the new span only widens one it touches.
    Span& merged = spans[i];
    merged.from = std::min(merged.from, add.from);
    merged.to = std::max(merged.to, add.to);
    size_t j = i + 1;
    while (j < spans.size() && spans[j].from <= merged.to + 1) {
        merged.to = std::max(merged.to, spans[j].to);
        j++;
    }
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(i + 1), spans.begin() + static_cast<std::ptrdiff_t>(j));
}

// The fresh trail a curve has just laid goes with the curve: where its discs
// still show the previous owner's fresh colour, they take the new owner's, so
// the new owner is not killed by the trail beside its own head. Every other
// colour under those discs stays as it is.
void HandOverFreshTrails(const int heirOf[SLOT_COUNT]) {
    if (!BeginDrawing(CanvasOfSprite(game.CollisionPicture))) return;
    struct Run {
        int32_t y, from, to;
        Colour colour;
    };
    // Read everything first: a curve's trail may cross one that is also changing hands.
    std::vector<Run> runs;
    std::vector<std::vector<Span>> rows(FIELD_SIZE);
    // Most dots share a radius: their half widths are worked out once.
    std::vector<int32_t> halfWidths;
    int32_t tableRadius = -1;
    for (int owner = 0; owner < SLOT_COUNT; owner++) {
        const int heir = heirOf[owner];
        if (heir < 0 || heir == owner) continue;
        for (std::vector<Span>& row : rows) row.clear();
        const TrailDot* previous = nullptr;
        for (const TrailDot& dot : game.trailDots) {
            if (dot.owner != owner) continue;
            // Neighbouring sub-steps often round to the same disc.
            if (previous != nullptr && previous->x == dot.x && previous->y == dot.y && previous->radius == dot.radius) {
                continue;
            }
            previous = &dot;
            if (dot.radius != tableRadius) {
                tableRadius = dot.radius;
                halfWidths.resize(static_cast<size_t>(dot.radius) + 1);
                for (int32_t dy = 0; dy <= dot.radius; dy++) {
                    halfWidths[static_cast<size_t>(dy)] = DiscHalfWidth(dot.radius, dy);
                }
            }
            const int32_t rowFrom = std::max(-dot.radius, -dot.y);
            const int32_t rowTo = std::min(dot.radius, FIELD_SIZE - 1 - dot.y);
            for (int32_t dy = rowFrom; dy <= rowTo; dy++) {
                const int32_t y = dot.y + dy;
                const int32_t half = halfWidths[static_cast<size_t>(std::abs(dy))];
                const Span span{std::max(dot.x - half, 0), std::min(dot.x + half, FIELD_SIZE - 1)};
                if (span.from <= span.to) AddSpan(rows[static_cast<size_t>(y)], span);
            }
        }
        const Colour was = ShadeSlotColour(owner, 0.5f);
        const Colour becomes = ShadeSlotColour(heir, 0.5f);
        for (int32_t y = 0; y < FIELD_SIZE; y++) {
            for (const Span& span : rows[static_cast<size_t>(y)]) {
                for (int32_t x = span.from; x <= span.to; x++) {
                    if (ReadPixel(x, y) != was) continue;
                    if (!runs.empty() && runs.back().y == y && runs.back().to == x - 1 &&
                        runs.back().colour == becomes) {
                        runs.back().to = x;
                    } else {
                        runs.push_back(Run{y, x, x, becomes});
                    }
                }
            }
        }
    }
    for (const Run& run : runs) DrawBox(run.from, run.y, run.to - run.from + 1, 1, run.colour);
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
    int living[SLOT_COUNT];
    int32_t n = 0;
    for (int i = 0; i < SLOT_COUNT; i++) {
        if (IsLiving(i)) living[n++] = i;
    }
    // With one living curve the draw is RandomUpTo(-1) = 0, so the shift is 1
    // and the curve is handed to itself.
    int32_t shift = 1 + RandomUpTo(n - 2);
    // The curve of slot living[(c + shift) mod n] goes to slot living[c].
    int heirOf[SLOT_COUNT];
    for (int& heir : heirOf) heir = -1;
    for (int32_t c = 0; c < n; c++) heirOf[living[(c + shift) % n]] = living[c];
    HandOverFreshTrails(heirOf);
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
    // A large blast wraps round the field: a copy (any disc but the first)
    // that comes nearer the head than d has reached the picker's way ahead,
    // often its head itself. For
    // the picker's collision test such a copy is its own fresh trail, an
    // obstacle to everyone else all the same.
    bool everyDisc[BLAST_COPIES];
    bool onPickersWay[BLAST_COPIES];
    bool elsewhere[BLAST_COPIES];
    for (int k = 0; k < BLAST_COPIES; k++) {
        const float ox = cx + static_cast<float>(BLAST_OFFSETS[k][0]) - c.x;
        const float oy = cy + static_cast<float>(BLAST_OFFSETS[k][1]) - c.y;
        everyDisc[k] = true;
        onPickersWay[k] = k > 0 && std::sqrt(ox * ox + oy * oy) < static_cast<float>(radius) + d;
        elsewhere[k] = !onPickersWay[k];
    }
    DrawBlast(game.FieldPicture, cx, cy, radius, colour, everyDisc);
    // Full colour last: where the discs overlap, the blast stays an obstacle
    // to the picker should it turn back.
    DrawBlast(game.CollisionPicture, cx, cy, radius, ShadeSlotColour(picker, 0.5f), onPickersWay);
    DrawBlast(game.CollisionPicture, cx, cy, radius, colour, elsewhere);
    game.explosionInFrame = 1;
}
