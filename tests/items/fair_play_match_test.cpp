// Scripted matches in every mode: curves steered at random, "Explosion",
// "Positionstausch" and "Dicker" dropped in front of them again and again.
// No picker may die of its own blast in the frame it goes off, and nobody in a
// swap frame of the trail it was handed; a death in such a frame from anything
// else (a wall, someone else's trail) is the game going on as usual.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/keys.h"
#include "data/round_phase.h"
#include "data/shading.h"
#include "items/item_test_support.h"
#include "platform/platform_internal.h"
#include "rules/curves/curve.h"
#include "rules/modes/modes.h"
#include "rules/round/collision.h"

namespace {

constexpr int PLAYERS = 6;
constexpr int FRAMES = 3000;
constexpr int DROP_EVERY = 20;
constexpr int EXPLOSION = 12;
constexpr int SWAP = 10;
constexpr int THICKER = 0;

// A small deterministic generator for the script, apart from the game's own.
struct Script {
    uint32_t state;
    uint32_t Next(uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    }
};

void JoinAndStart(int mode) {
    // Colours from 2 on: white (colour 1) would look like a wall.
    for (int s = 0; s < PLAYERS; s++) JoinSlot(s, s + 2);
    game.modeIndex = mode;
    TapKey(KEY_SPACE);
}

struct Tally {
    int explosions = 0;
    int swaps = 0;
    int selfKills = 0;
    int swapFrameDeaths = 0;
};

// The living curve nearest to where an item lay: the one that took it.
int TakerOf(const FieldItem& item, const CurveState before[SLOT_COUNT], const bool living[SLOT_COUNT]) {
    int taker = -1;
    float nearest = INFINITY;
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (!living[s]) continue;
        const float d = std::hypot(before[s].x - static_cast<float>(item.x), before[s].y - static_cast<float>(item.y));
        if (d < nearest) {
            nearest = d;
            taker = s;
        }
    }
    return taker;
}

struct Obstacle {
    bool found;
    int x, y;
    Colour colour;
};

// What killed a curve: the first pixel its probes found that is not its own
// fresh colour, read as the collision pass of the frame did (the dead curve
// has not moved since).
Obstacle FirstObstacle(int slot) {
    const CurveState& c = game.curves[slot];
    const FrameMove move = FrameStep(slot);
    const float t = EffectiveThickness(slot);
    Obstacle hit{false, 0, 0, 0};
    if (!BeginDrawing(CanvasOfSprite(game.CollisionPicture))) return hit;
    for (int32_t j = 1; j <= SubStepCount(move) && !hit.found; j++) {
        const FieldPoint p = ForwardPoint(c.x, c.y, move, j);
        for (int32_t a = 0; a <= 180 && !hit.found; a = NextProbeAngle(a, t)) {
            const float angle = (c.heading + static_cast<float>(a) - 90.0f) * DEG_TO_RAD;
            const float px = p.x + t * std::cos(angle);
            const float py = p.y + t * std::sin(angle);
            if (!(std::floor(px) > 0.0f && std::ceil(px) < 700.0f && std::floor(py) > 0.0f && std::ceil(py) < 700.0f)) {
                continue;
            }
            const Colour seen = ReadPixel(static_cast<int>(px), static_cast<int>(py));
            if (seen != 0 && seen != ShadeSlotColour(slot, 0.5f))
                hit = {true, static_cast<int>(px), static_cast<int>(py), seen};
        }
    }
    EndDrawing();
    return hit;
}

// Whether (x, y) lies on the blast of a dead picker, whose state is still the
// one it blasted with (wrapped round at most): a disc of
// radius (T + 7) * 7.5 * f, centred (R + T) * f behind the head, or a copy of
// it shifted by 700 across the edges.
bool OnBlast(const CurveState& picker, int x, int y) {
    const float f = CurrentMode().effectScale;
    const float t = std::fmax(picker.thickness, 1.0f);
    const float r = (t + 7.0f) * 7.5f;
    const float d = (r + t) * f;
    const float cx = picker.x - std::cos(picker.heading * DEG_TO_RAD) * d;
    const float cy = picker.y - std::sin(picker.heading * DEG_TO_RAD) * d;
    for (int ox = -700; ox <= 700; ox += 700) {
        for (int oy = -700; oy <= 700; oy += 700) {
            if (std::hypot(static_cast<float>(x) - cx - static_cast<float>(ox),
                           static_cast<float>(y) - cy - static_cast<float>(oy)) <= r * f + 1.0f) {
                return true;
            }
        }
    }
    return false;
}

class FairPlayMatch : public testing::TestWithParam<int> {};

TEST_P(FairPlayMatch, NoSelfKillByExplosionAndNoDeathInASwapFrame) {
    const int mode = GetParam();
    StartTestGame({.seed = 100 + static_cast<uint32_t>(mode)});
    JoinAndStart(mode);
    Script script{7u + static_cast<uint32_t>(mode)};
    Tally tally;
    const int kinds[] = {EXPLOSION, THICKER, SWAP, THICKER, SWAP, EXPLOSION};
    int drops = 0;
    Image collisionBefore;
    for (int frame = 0; frame < FRAMES; frame++) {
        if (game.mainState == MainResults) {
            TapKey(KEY_SPACE);
            JoinAndStart(mode);
            continue;
        }
        ASSERT_EQ(game.mainState, MainMatch);
        // Each player changes its mind now and then: left, right or straight on.
        if (frame % 15 == 0) {
            for (int s = 0; s < PLAYERS; s++) {
                const uint32_t choice = script.Next(3);
                HoldControl(s, 0, choice == 0);
                HoldControl(s, 1, choice == 1);
            }
        }
        const bool running = game.roundPhase == Running;
        bool living[SLOT_COUNT];
        int livingCount = 0;
        for (int s = 0; s < SLOT_COUNT; s++) {
            living[s] = running && IsLiving(s);
            livingCount += living[s];
        }
        if (running && frame % DROP_EVERY == 0 && livingCount >= 2) {
            int pick = static_cast<int>(script.Next(static_cast<uint32_t>(livingCount)));
            for (int s = 0; s < SLOT_COUNT; s++) {
                if (living[s] && pick-- == 0) {
                    const CurveState& c = game.curves[s];
                    game.fieldItems.push_back(
                        FieldItem{RoundEven(c.x), RoundEven(c.y), kinds[drops++ % std::size(kinds)]});
                    break;
                }
            }
        }
        CurveState before[SLOT_COUNT];
        std::copy(game.curves, game.curves + SLOT_COUNT, before);
        const std::vector<FieldItem> itemsBefore = game.fieldItems;
        // Whose trail lay where before a swap: only worth keeping while one can happen.
        for (const FieldItem& item : itemsBefore) {
            if (item.kind == SWAP) {
                collisionBefore = *SpriteImage(game.CollisionPicture);
                break;
            }
        }
        RunPasses(1);
        if (!running) continue;

        // Which items went this frame, and who took the blasts and swaps.
        std::vector<int> pickers;
        bool swapped = false;
        for (const FieldItem& item : itemsBefore) {
            bool still = false;
            for (const FieldItem& now : game.fieldItems) {
                still = still || (now.x == item.x && now.y == item.y && now.kind == item.kind);
            }
            if (still) continue;
            if (item.kind == EXPLOSION) {
                tally.explosions++;
                pickers.push_back(TakerOf(item, before, living));
            }
            if (item.kind == SWAP) {
                tally.swaps++;
                swapped = true;
            }
        }
        for (int picker : pickers) {
            if (picker < 0 || game.slots[picker].alive != 0) continue;
            const Obstacle hit = FirstObstacle(picker);
            if (hit.found && hit.colour == ShadeSlotColour(picker, 1.0f) &&
                OnBlast(game.curves[picker], hit.x, hit.y)) {
                tally.selfKills++;
                ADD_FAILURE() << "frame " << frame << ": slot " << picker << " died of its own blast at " << hit.x
                              << "," << hit.y;
            }
        }
        if (swapped) {
            for (int s = 0; s < SLOT_COUNT; s++) {
                if (!living[s] || game.slots[s].alive != 0) continue;
                // The slot whose curve this one now drives: a dead curve has
                // not moved since the swap, at most wrapped round.
                int previous = -1;
                for (int k = 0; k < SLOT_COUNT; k++) {
                    const float dx = std::fmod(std::fabs(before[k].x - game.curves[s].x), 700.0f);
                    const float dy = std::fmod(std::fabs(before[k].y - game.curves[s].y), 700.0f);
                    if (k != s && living[k] && dx == 0.0f && dy == 0.0f) previous = k;
                }
                const Obstacle hit = FirstObstacle(s);
                const Colour handed = ShadeSlotColour(previous < 0 ? s : previous, 0.5f);
                if (previous >= 0 && hit.found && hit.colour == handed &&
                    collisionBefore.pixels[static_cast<size_t>(hit.y * 700 + hit.x)] % 0x1000000u == handed) {
                    tally.swapFrameDeaths++;
                    ADD_FAILURE() << "frame " << frame << ": slot " << s << " died of the trail slot " << previous
                                  << " handed it";
                }
            }
        }
    }
    // The script must have put the rules to the test.
    EXPECT_GE(tally.explosions, 15);
    EXPECT_GE(tally.swaps, 15);
    RecordProperty("explosions", tally.explosions);
    RecordProperty("swaps", tally.swaps);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, FairPlayMatch, testing::Values(0, 1, 2, 3, 4));

} // namespace
