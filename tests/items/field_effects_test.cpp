// "Putzkolonne", "Positionstausch" and "Explosion".
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "data/round_phase.h"
#include "data/shading.h"
#include "items/item_test_support.h"
#include "rules/curves/curve.h"
#include "rules/items/items.h"

namespace {

// Checks three item effects against the global game state. A test builds a fresh game with
// StartTestGame, places curves, usually takes a byte copy of game.curves, fires the effect with
// the collecting slot as argument, then compares curves and reads pixels back. FieldPicture and
// CollisionPicture are examined separately because the effects differ in which of them they paint.
// Most tests call the effect straight from game.itemKinds; the last one instead lets a curve pick
// the item up in a running match, so that pickup, blast, deaths and scoring meet in one pass.
constexpr int EXPLOSION = 12;
constexpr Colour MARKER = 0x00345678u;

// Compares raw bytes, so padding counts too and 0.0f differs from -0.0f. The snapshots are
// therefore taken with memcpy over the whole array, which carries the padding along.
bool SameCurve(const CurveState& a, const CurveState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CleanField, WipesBothPicturesAndTheDotsButKeepsItemsAndLongInvisibility) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    struct Case {
        int slot;
        // The limit is strict: 499 ms left is replaced by the new 500 ms, while exactly 500 ms
        // left stays as it is. The effect must never shorten a longer invisibility.
        int32_t invisibleLeft; // -1: not invisible
        bool replaced;
    } cases[] = {
        {0, 300, true}, {1, 499, true}, {2, 500, false}, {3, 800, false}, {4, -1, true},
    };
    for (const Case& tc : cases) {
        PlaceCurve(tc.slot, 100.0f + 100 * tc.slot, 200.0f, 0.0f);
        if (tc.invisibleLeft >= 0) {
            game.curves[tc.slot].invisible = 1;
            game.curves[tc.slot].invisibleUntil = TEST_NOW + tc.invisibleLeft;
            // Span 10000 and label 1 differ from the 1500 and 0 expected after a replacement, so a
            // stale field would show up.
            game.curves[tc.slot].invisibleSpan = 10000;
            game.curves[tc.slot].countdownLabel = 1;
        }
    }
    PlaceCurve(5, 600.0f, 600.0f, 0.0f);
    // Slot 5 has no invisibility, just like slot 4, which does get replaced. Being dead is what
    // has to exempt it.
    game.slots[5].alive = 0;
    CurveState before[SLOT_COUNT];
    std::memcpy(before, game.curves, sizeof before);
    PaintDisc(game.FieldPicture, 350, 450, 20, MARKER);
    PaintDisc(game.CollisionPicture, 350, 450, 20, MARKER);
    game.trailDots.push_back(TrailDot{350, 450, MARKER, MARKER, 20, 0});
    game.fieldItems = {FieldItem{10, 20, 3}, FieldItem{30, 40, 5}};

    // Slot 2 is the collector, yet its own curve must stay unchanged because it has exactly 500 ms
    // left. The other living curves are treated by the same rule, whoever collects.
    game.itemKinds[9].effect(2);

    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.slot);
        const CurveState& c = game.curves[tc.slot];
        if (tc.replaced) {
            EXPECT_EQ(c.invisible, 1);
            EXPECT_EQ(c.invisibleUntil, TEST_NOW + 500);
            EXPECT_EQ(c.invisibleSpan, 1500);
            EXPECT_EQ(c.countdownLabel, 0);
        } else {
            EXPECT_TRUE(SameCurve(c, before[tc.slot]));
        }
        EXPECT_FLOAT_EQ(c.x, before[tc.slot].x);
    }
    EXPECT_TRUE(SameCurve(game.curves[5], before[5])) << "a dead curve is not touched";
    // The expected colour is read from the floor at the same pixel, so the test holds whatever
    // colour the floor has there.
    Colour floor = PicturePixel(game.FloorPicture, 350, 450);
    EXPECT_EQ(PicturePixel(game.FieldPicture, 350, 450), floor);
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 350, 450), floor);
    EXPECT_TRUE(game.trailDots.empty());
    EXPECT_EQ(game.fieldItems.size(), 2u);
    EXPECT_EQ(game.flash.kind, FLASH_YELLOW);
    EXPECT_EQ(game.flash.length, 100);
    EXPECT_EQ(game.flash.end, TEST_NOW + 100);
}

// Curves in slots 1, 4 and 7 marked so that every field shows where it went.
void ThreeMarkedCurves() {
    // The numbers grow with the slot: slot 4 gets position (320, 200), heading 40, speed 94 and
    // thickness 6. Immortality is set for slot 4 and invisibility for slot 7, so the flags can be
    // traced as well.
    for (int s : {1, 4, 7}) {
        PlaceCurve(s, 80.0f * s, 50.0f * s, 10.0f * s);
        CurveState& c = game.curves[s];
        c.speed = 90.0f + s;
        c.thickness = 2.0f + s;
        c.immortal = s == 4;
        c.immortalUntil = TEST_NOW + 1000 * s;
        c.invisible = s == 7;
        c.invisibleUntil = TEST_NOW + 2000 * s;
        c.invisibleSpan = 3000 * s;
        c.gapLength = 10 * s;
    }
    // The dead curve sits between living slots 1 and 4, so a rotation that counted slots instead
    // of living curves would give a different result.
    PlaceCurve(2, 650.0f, 650.0f, 0.0f);
    game.slots[2].alive = 0;
}

TEST(SwapPositions, RotationsAmongSlotsOneFourSeven) {
    struct Case {
        int32_t shift;
        // The living slot at index i takes the curve at index (i + shift) % 3 of the list 1, 4, 7.
        // With shift 2, slot 4 has index 1 and takes index 0, the curve of slot 1.
        int from[3]; // whose curve slots 1, 4, 7 get
    } cases[] = {{1, {4, 7, 1}}, {2, {7, 1, 4}}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.shift);
        StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        ThreeMarkedCurves();
        CurveState before[SLOT_COUNT];
        std::memcpy(before, game.curves, sizeof before);
        RotateLivingCurves(tc.shift);
        int slots[3] = {1, 4, 7};
        for (int i = 0; i < 3; i++) EXPECT_TRUE(SameCurve(game.curves[slots[i]], before[tc.from[i]])) << slots[i];
        EXPECT_TRUE(SameCurve(game.curves[2], before[2]));
    }
}

TEST(SwapPositions, NobodyKeepsTheirCurveAndEachNewHeadLiesOnItsFreshColour) {
    std::set<int> shiftsSeen;
    // The shift is drawn at random, so several seeds are needed to meet both values; fixed seeds
    // keep the outcome repeatable.
    for (uint32_t seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(seed);
        StartTestGame({.seed = seed, .mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        ThreeMarkedCurves();
        // A frame of 0.1 s stretches the next step to between 9.1 and 9.7 pixels, so the path's
        // end is clearly apart from the head.
        game.frameSeconds = 0.1f;
        CurveState before[SLOT_COUNT];
        std::memcpy(before, game.curves, sizeof before);
        game.trailDots.push_back(TrailDot{5, 5, MARKER, MARKER, 2, 1});
        game.itemKinds[10].effect(4);

        // Slot 1 alone reveals the shift: curve 4 means 1, curve 7 means 2. Zero means neither
        // arrived, and the assertion then stops before the set is polluted.
        int shift = SameCurve(game.curves[1], before[4]) ? 1 : SameCurve(game.curves[1], before[7]) ? 2 : 0;
        ASSERT_NE(shift, 0) << "slot 1 got no other living curve";
        shiftsSeen.insert(shift);
        for (int s : {1, 4, 7}) {
            SCOPED_TRACE(s);
            const CurveState& c = game.curves[s];
            // The shade belongs to the slot, not to the curve that moved in. FrameStep is read
            // after the swap, so it describes the new curve's next step.
            Colour fresh = ShadeSlotColour(s, 0.5f);
            FrameMove move = FrameStep(s);
            EXPECT_EQ(PicturePixel(game.CollisionPicture, RoundEven(c.x), RoundEven(c.y)), fresh);
            EXPECT_EQ(PicturePixel(game.CollisionPicture, RoundEven(c.x + move.dx), RoundEven(c.y + move.dy)), fresh);
            EXPECT_NE(PicturePixel(game.FieldPicture, RoundEven(c.x), RoundEven(c.y)), fresh);
        }
        EXPECT_TRUE(game.trailDots.empty());
        EXPECT_EQ(game.flash.kind, FLASH_RED);
        EXPECT_EQ(game.flash.end, TEST_NOW + 100);
    }
    EXPECT_EQ(shiftsSeen.size(), 2u) << "both shifts should come up";
}

// With one living curve the state stays, so the fresh discs can be checked
// exactly: radius 3 at every pixel from the head (300, 320) to the end of the
// next frame's 10-pixel path.
TEST(SwapPositions, OneLivingCurveKeepsItsStateButStillGetsDiscsAndFlash) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    game.frameSeconds = 0.1f;
    PlaceCurve(6, 300.0f, 320.0f, 0.0f);
    PlaceCurve(8, 500.0f, 500.0f, 0.0f);
    game.slots[8].alive = 0;
    CurveState before[SLOT_COUNT];
    std::memcpy(before, game.curves, sizeof before);
    game.trailDots.push_back(TrailDot{5, 5, MARKER, MARKER, 2, 6});
    game.itemKinds[10].effect(6);
    // The whole array is compared, so the dead curve in slot 8 is covered as well as the single
    // living one.
    EXPECT_EQ(std::memcmp(before, game.curves, sizeof before), 0);
    const Colour fresh = ShadeSlotColour(6, 0.5f);
    // The pairs pin the edge from both sides: 300 - 3 = 297 is covered and 296 is not; the path
    // ends at 310, so 313 is covered and 314 is not.
    const struct {
        int x, y;
        bool covered;
    } pixels[] = {{300, 320, true}, {297, 320, true},  {296, 320, false}, {313, 320, true}, {314, 320, false},
                  {300, 317, true}, {300, 316, false}, {310, 323, true},  {310, 324, false}};
    for (const auto& p : pixels) {
        EXPECT_EQ(PicturePixel(game.CollisionPicture, p.x, p.y) == fresh, p.covered) << p.x << "," << p.y;
    }
    EXPECT_EQ(PicturePixel(game.FieldPicture, 300, 320), 0u) << "the field picture is not touched";
    EXPECT_TRUE(game.trailDots.empty());
    EXPECT_EQ(game.flash.kind, FLASH_RED);
}

// Pixels of the blast along the line through its centre.
void ExpectDiscSpan(SpriteHandle picture, int cx, int cy, int radius, Colour colour) {
    // The radius is inclusive: a pixel exactly radius away is painted and the next one out is not,
    // which makes the disc 2 * radius + 1 pixels wide.
    EXPECT_EQ(PicturePixel(picture, cx, cy), colour);
    EXPECT_EQ(PicturePixel(picture, cx - radius, cy), colour);
    EXPECT_EQ(PicturePixel(picture, cx + radius, cy), colour);
    EXPECT_EQ(PicturePixel(picture, cx, cy - radius), colour);
    EXPECT_EQ(PicturePixel(picture, cx, cy + radius), colour);
    EXPECT_NE(PicturePixel(picture, cx - radius - 1, cy), colour);
    EXPECT_NE(PicturePixel(picture, cx + radius + 1, cy), colour);
    EXPECT_NE(PicturePixel(picture, cx, cy - radius - 1), colour);
    EXPECT_NE(PicturePixel(picture, cx, cy + radius + 1), colour);
}

TEST(Explosion, RadiusAndCentreBehindTheHead) {
    // The rows fit a radius of 52.5 + 7.5 * thickness, multiplied by 2.5 in mode 2: thickness 3
    // gives 75, or 187.5 in mode 2. The centre lies radius plus thickness behind the head, 75 + 3
    // = 78, with that sum scaled by 2.5 as well.
    struct Case {
        int mode;
        float thickness;
        int radius;
        int centreX; // head at x = 600, heading 0
    } cases[] = {
        {0, 3.0f, 75, 600 - 78},
        {2, 3.0f, 188, 600 - 195}, // 187.5 to even
        {0, 8.0f, 112, 480},       // 112.5 to even; centre 479.5 to even
        {0, 0.2f, 60, 600 - 61},   // read through the clamp: thickness 1
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode << " thickness " << tc.thickness);
        StartTestGame({.mode = tc.mode, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        PlaceCurve(3, 600.0f, 350.0f, 0.0f);
        game.curves[3].thickness = tc.thickness;
        // Cleared first so that the 1 checked below must come from the effect.
        game.explosionInFrame = 0;
        game.itemKinds[EXPLOSION].effect(3);
        Colour full = ShadeSlotColour(3, 1.0f);
        ExpectDiscSpan(game.FieldPicture, tc.centreX, 350, tc.radius, full);
        ExpectDiscSpan(game.CollisionPicture, tc.centreX, 350, tc.radius, full);
        EXPECT_EQ(game.explosionInFrame, 1);
    }
}

// Blasts of radius 75 across an edge or a corner show on the opposite side.
TEST(Explosion, ABlastAcrossAnEdgeShowsOnTheOppositeSide) {
    // Copies lie 700 pixels away, the width of the field. A corner blast needs the diagonal copy
    // too: (0, 699) is about 64 from (-45, 745), within the radius of 75.
    struct Point {
        int x, y;
        bool covered;
    };
    const struct {
        float x, y, heading; // the head; the centre lies 78 px behind it
        std::vector<Point> points;
    } cases[] = {
        // centre (22, 350): its copy at (722, 350) reaches x = 647
        {100.0f,
         350.0f,
         0.0f,
         {{0, 350, true}, {699, 350, true}, {647, 350, true}, {646, 350, false}, {699, 274, false}}},
        // centre (350, 22): its copy at (350, 722) reaches y = 647
        {350.0f, 100.0f, 90.0f, {{350, 0, true}, {350, 699, true}, {350, 647, true}, {350, 646, false}}},
        // centre (655, 45): the copy at (-45, 745) reaches the bottom left corner
        {600.0f, 100.0f, 135.0f, {{699, 0, true}, {0, 45, true}, {655, 699, true}, {0, 699, true}, {0, 600, false}}},
        // centre (45, 655): the copy at (745, -45) reaches the top right corner
        {100.0f, 600.0f, 315.0f, {{0, 699, true}, {699, 0, true}, {45, 0, true}, {699, 655, true}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << "head " << tc.x << "," << tc.y << " heading " << tc.heading);
        StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        // Heading 90 points down the screen. At heading 135 the 78 pixels split into about 55 per
        // axis, so the centre behind (600, 100) is (655, 45).
        PlaceCurve(0, tc.x, tc.y, tc.heading);
        game.itemKinds[EXPLOSION].effect(0);
        Colour full = ShadeSlotColour(0, 1.0f);
        for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
            for (const Point& p : tc.points) {
                EXPECT_EQ(PicturePixel(picture, p.x, p.y) == full, p.covered) << p.x << "," << p.y;
            }
        }
    }
}

TEST(Explosion, APictureThatCannotBeOpenedOnlyMissesItsDisc) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 600.0f, 350.0f, 0.0f);
    SpriteHandle field = game.FieldPicture;
    // Handle 0 stands for a picture that cannot be opened. The real handle must be back in place
    // before the pixels are read below.
    game.FieldPicture = 0;
    game.explosionInFrame = 0;
    game.itemKinds[EXPLOSION].effect(0);
    game.FieldPicture = field;
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 522, 350), ShadeSlotColour(0, 1.0f));
    EXPECT_NE(PicturePixel(game.FieldPicture, 522, 350), ShadeSlotColour(0, 1.0f));
    EXPECT_EQ(game.explosionInFrame, 1);
}

// A blast that kills two others in one collision pass: the later victim was
// still alive at the first death and scores for it; the first gets nothing
// for the second, since the blast switches off the same-frame rule.
TEST(Explosion, TwoVictimsOfOneBlastScoreOnlyForwards) {
    StartTestGame(
        {.mode = 0, .slots = {0, 3, 5}, .firstColour = ITEM_TEST_FIRST_COLOUR, .stage = TestStage::MatchRunning});
    for (int s = 0; s < SLOT_COUNT; s++) game.slots[s].points = 0;
    game.fieldItems.clear();
    // Pushes the next random item far into the future, so the placed one is the sole item in this
    // pass.
    game.nextItemTick = TickCount() + FAR_AWAY_MS;
    ResetField();
    game.trailDots.clear();
    PlaceCurve(0, 600.0f, 350.0f, 0.0f); // blast centre (522, 350), radius 75
    // Both victims are about 37 pixels from the blast centre, well inside 75. The collector's head
    // is 78 away and survives.
    PlaceCurve(3, 500.0f, 320.0f, 0.0f);
    PlaceCurve(5, 500.0f, 380.0f, 0.0f);
    // Two pixels ahead of the head, so the single pass is enough to collect it.
    game.fieldItems.push_back(FieldItem{602, 350, EXPLOSION});
    RunPasses(1);
    EXPECT_TRUE(game.fieldItems.empty());
    EXPECT_EQ(game.slots[0].alive, 1);
    EXPECT_EQ(game.slots[3].alive, 0);
    EXPECT_EQ(game.slots[5].alive, 0);
    // Slot 0 outlives both deaths and gets 2. Slot 3 dies first and gets 0; slot 5 is still alive
    // at that moment and gets 1.
    EXPECT_EQ(game.slots[0].points, 2);
    EXPECT_EQ(game.slots[3].points, 0);
    EXPECT_EQ(game.slots[5].points, 1);
    // One living curve is left, which ends the round within the same pass.
    EXPECT_EQ(game.roundPhase, RoundOver);
}

} // namespace
