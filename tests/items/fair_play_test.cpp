// Field effects that must never kill a player for nothing: the picker of an
// "Explosion" and the curves handed round by "Positionstausch".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "data/shading.h"
#include "items/item_test_support.h"
#include "rules/curves/curve.h"

namespace {

constexpr int EXPLOSION = 12;
constexpr int SWAP = 10;

// A match in the given mode with the slots taking part, the field clean, no
// item due, and the curves placed by the test.
void QuietMatch(int mode, std::initializer_list<int> slots) {
    StartTestGame(
        {.mode = mode, .slots = slots, .firstColour = ITEM_TEST_FIRST_COLOUR, .stage = TestStage::MatchRunning});
    game.fieldItems.clear();
    game.nextItemTick = TickCount() + FAR_AWAY_MS;
    ResetField();
    game.trailDots.clear();
}

// An immortal curve far off keeps the round going whatever happens to the others.
void ImmortalBystander(int slot, float x, float y, float heading) {
    PlaceCurve(slot, x, y, heading);
    game.curves[slot].immortal = 1;
    game.curves[slot].immortalUntil = TickCount() + FAR_AWAY_MS;
}

// The picker of slot 0 runs over an "Explosion" at its head.
void PickExplosion(float x, float y, float heading, float thickness) {
    PlaceCurve(0, x, y, heading);
    game.curves[0].thickness = thickness;
    game.fieldItems.push_back(FieldItem{RoundEven(x), RoundEven(y), EXPLOSION});
    RunPasses(1);
    ASSERT_TRUE(game.fieldItems.empty()) << "the explosion was not picked up";
}

// A picker about to take an "Explosion": mode, its thickness, heading and place.
struct BlastCase {
    int mode;
    float thickness;
    float heading;
    float x, y;
};

// Large blasts wrap round the field onto the picker's way ahead; it must
// survive its blast and the next half second straight on, in every mode.
TEST(ExplosionFairPlay, ThePickerNeverDiesOfItsOwnBlast) {
    // clang-format off
    const BlastCase cases[] = {
        {2, 11.0f, 0.0f, 350, 350},   // the copy on the right covers the head
        {0, 35.0f, 0.0f, 350, 350},   // the copy ends inside the probes' reach
        {2, 10.0f, 0.0f, 350, 350},   // the copy ends 37 px ahead
        {0, 34.0f, 0.0f, 350, 350},   // the copy ends 17 px ahead
        {2, 15.5f, 45.0f, 350, 350},  // one "Dicker" in "Mal 2,5", diagonal
        {2, 15.5f, 200.0f, 120, 600}, // near a corner
        {0, 60.0f, 270.0f, 500, 90},
        {2, 40.0f, 90.0f, 200, 200},  // the blast covers the whole field
        {4, 30.0f, 135.0f, 400, 300},
        {0, 3.0f, 0.0f, 350, 350},    // the ordinary blast, far from every copy
        {3, 3.0f, 30.0f, 600, 100},
    };
    // clang-format on
    for (const BlastCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode << " thickness " << tc.thickness << " heading "
                                        << tc.heading << " at " << tc.x << "," << tc.y);
        QuietMatch(tc.mode, {0, 3});
        ImmortalBystander(3, 5.0f, 5.0f, 0.0f);
        PickExplosion(tc.x, tc.y, tc.heading, tc.thickness);
        EXPECT_EQ(game.explosionInFrame, 1);
        EXPECT_EQ(game.slots[0].alive, 1) << "killed by its own blast as it went off";
        RunPasses(30);
        EXPECT_EQ(game.slots[0].alive, 1) << "killed by its own blast straight on";
    }
}

// Behind the picker the blast stays in full colour, also where a wrapped copy
// lies over it: turning back into it still kills.
TEST(ExplosionFairPlay, BehindThePickerTheBlastStaysDeadlyToIt) {
    const BlastCase cases[] = {
        {2, 40.0f, 90.0f, 200, 200}, // every copy overlaps the disc
        {2, 11.0f, 0.0f, 350, 350},
        {0, 3.0f, 0.0f, 350, 350},
    };
    for (const BlastCase& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode << " thickness " << tc.thickness);
        StartTestGame({.mode = tc.mode, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        PlaceCurve(0, tc.x, tc.y, tc.heading);
        game.curves[0].thickness = tc.thickness;
        game.itemKinds[EXPLOSION].effect(0);
        const float f = tc.mode == 2 ? 2.5f : 1.0f;
        const float behind = tc.thickness * f + 4.0f;
        const float angle = tc.heading * DEG_TO_RAD;
        EXPECT_EQ(PicturePixel(game.CollisionPicture, RoundEven(tc.x - std::cos(angle) * behind),
                               RoundEven(tc.y - std::sin(angle) * behind)),
                  ShadeSlotColour(0, 1.0f));
    }
}

// The part of a blast that wrapped onto the picker's way still kills everyone
// else, and still shows in the picker's full colour.
TEST(ExplosionFairPlay, WrappedBlastStillKillsTheOthers) {
    QuietMatch(2, {0, 3, 5});
    ImmortalBystander(3, 5.0f, 5.0f, 0.0f);
    PlaceCurve(5, 550.0f, 600.0f, 90.0f); // only inside the copy shifted right
    PickExplosion(350.0f, 350.0f, 0.0f, 11.0f);
    EXPECT_EQ(game.slots[0].alive, 1);
    EXPECT_EQ(game.slots[5].alive, 0);
    EXPECT_EQ(PicturePixel(game.FieldPicture, 550, 560), ShadeSlotColour(0, 1.0f));
    EXPECT_NE(PicturePixel(game.CollisionPicture, 550, 560), 0u);
}

// Three curves circling apart from each other, each steering the way the bits
// of `turns` say (1: right), for `frames` frames before the swap.
struct TurningCurves {
    float thickness;
    int32_t msPerFrame;
    int picker;
    int turns;
    int frames;
};

void RunTurningCurves(const TurningCurves& tc) {
    QuietMatch(0, {0, 1, 2});
    HeadlessSetMsPerFlip(tc.msPerFrame);
    PlaceCurve(0, 150.0f, 150.0f, 0.0f);
    PlaceCurve(1, 350.0f, 500.0f, 120.0f);
    PlaceCurve(2, 550.0f, 200.0f, 240.0f);
    for (int s = 0; s < 3; s++) {
        game.curves[s].thickness = tc.thickness;
        HoldControl(s, (tc.turns >> s) & 1, true);
    }
    RunPasses(tc.frames);
    for (int s = 0; s < 3; s++) ASSERT_EQ(game.slots[s].alive, 1) << "slot " << s << " died before the swap";
}

const TurningCurves HANDED_TRAIL_KILLED[] = {
    {3.0f, 16, 0, 2, 49}, {3.0f, 16, 1, 0, 49}, {6.0f, 16, 0, 7, 5}, {6.0f, 16, 2, 6, 5},
    {3.0f, 7, 0, 5, 38},  {3.0f, 7, 2, 5, 38},  {3.0f, 7, 1, 4, 60}, {6.0f, 7, 1, 5, 5},
};

// Each of these swaps used to kill a curve: the fresh trail its previous owner
// had just laid lay beside the new head, deadly to anyone but that owner.
TEST(SwapFairPlay, NoCurveDiesOfTheTrailItWasHanded) {
    for (const TurningCurves& tc : HANDED_TRAIL_KILLED) {
        SCOPED_TRACE(testing::Message() << "thickness " << tc.thickness << ", " << tc.msPerFrame << " ms, picker "
                                        << tc.picker << ", turns " << tc.turns << ", frames " << tc.frames);
        RunTurningCurves(tc);
        const CurveState& c = game.curves[tc.picker];
        game.fieldItems.push_back(FieldItem{RoundEven(c.x), RoundEven(c.y), SWAP});
        RunPasses(1);
        ASSERT_TRUE(game.fieldItems.empty()) << "the swap was not picked up";
        for (int s = 0; s < 3; s++) EXPECT_EQ(game.slots[s].alive, 1) << "slot " << s << " died in the swap frame";
    }
}

// The handed trail changes colour and nothing else does: a stripe of someone
// else's trail across the fresh trails keeps its colour, and so stays deadly,
// except under the discs laid along each new head's next step.
TEST(SwapFairPlay, OnlyTheHandedFreshTrailChangesItsOwner) {
    for (const TurningCurves& tc : HANDED_TRAIL_KILLED) {
        SCOPED_TRACE(testing::Message() << "thickness " << tc.thickness << ", " << tc.msPerFrame << " ms, picker "
                                        << tc.picker << ", turns " << tc.turns << ", frames " << tc.frames);
        RunTurningCurves(tc);
        const Colour stripe = ShadeSlotColour(7, 1.0f);
        for (int s = 0; s < 3; s++) {
            const CurveState& c = game.curves[s];
            PaintDisc(game.CollisionPicture, RoundEven(c.x - 6.0f), RoundEven(c.y), 2, stripe);
            PaintDisc(game.CollisionPicture, RoundEven(c.x), RoundEven(c.y + 6.0f), 2, stripe);
        }
        std::vector<Colour> before(700 * 700);
        for (int y = 0; y < 700; y++)
            for (int x = 0; x < 700; x++) before[y * 700 + x] = PicturePixel(game.CollisionPicture, x, y);
        CurveState curvesBefore[SLOT_COUNT];
        std::memcpy(curvesBefore, game.curves, sizeof curvesBefore);

        game.itemKinds[SWAP].effect(tc.picker);

        int heirOf[3] = {-1, -1, -1};
        for (int to = 0; to < 3; to++)
            for (int from = 0; from < 3; from++)
                if (std::memcmp(&game.curves[to], &curvesBefore[from], sizeof(CurveState)) == 0) heirOf[from] = to;
        for (int s = 0; s < 3; s++) ASSERT_NE(heirOf[s], -1);
        int handed = 0;
        for (int y = 0; y < 700; y++) {
            for (int x = 0; x < 700; x++) {
                const Colour was = before[y * 700 + x];
                const Colour now = PicturePixel(game.CollisionPicture, x, y);
                if (now == was) continue;
                bool nearNewPath = false;
                for (int s = 0; s < 3; s++) {
                    const CurveState& c = game.curves[s];
                    const FrameMove move = FrameStep(s);
                    for (float share = 0.0f; share <= 1.0f; share += 0.125f) {
                        const float dx = c.x + share * move.dx - static_cast<float>(x);
                        const float dy = c.y + share * move.dy - static_cast<float>(y);
                        if (std::hypot(dx, dy) <= tc.thickness + 1.5f && now == ShadeSlotColour(s, 0.5f))
                            nearNewPath = true;
                    }
                }
                if (nearNewPath) continue;
                bool handedOver = false;
                for (int s = 0; s < 3; s++) {
                    if (was == ShadeSlotColour(s, 0.5f) && now == ShadeSlotColour(heirOf[s], 0.5f)) handedOver = true;
                }
                ASSERT_TRUE(handedOver) << "pixel " << x << "," << y << " went from " << was << " to " << now;
                handed++;
            }
        }
        EXPECT_GT(handed, 0) << "no fresh trail changed hands";
    }
}

} // namespace
