/*
 * Checks the movement rules of one curve by setting its stored fields, calling a single rule
 * directly and comparing the result, without running the game's passes. Every test starts from the
 * same seeded game with a lone curve in slot 0 and works on the shared global game state. Angle
 * and distance results scale with game.frameSeconds, so a test that needs another step length sets
 * it before asking for the frame's step. Deadlines are compared with the virtual clock, which the
 * tests set by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "round_support.h"
#include "rules/curves/curve.h"
#include "rules/curves/trail.h"

namespace {

class CurveTest : public ::testing::Test {
protected:
    // At 0.1 s per frame, speed 100 gives a step of 10 px and turn rate 250 gives 25 degrees,
    // which is where the expected numbers below come from.
    void SetUp() override {
        StartTestGame({.seed = 7, .frameSeconds = 0.1f});
        PlaceLoneCurve();
    }
};

// The limit is speed * 180 / (thickness * 1.1 * 3.14) degrees per second, and the smaller of it
// and the turn rate applies. Thickness 30 at speed 100 gives 18000 / 103.62, about 173.7, so one
// frame turns 17.37 degrees instead of 25. Doubling the speed doubles the limit to about 347, and
// 250 applies again.
TEST_F(CurveTest, TurnRateIsCappedByTheTightestCircle) {
    struct Case {
        float speed, thickness, expectedRate;
    };
    const Case cases[] = {
        {100.0f, 3.0f, 250.0f},                                    // limit ~1737: the turn rate rules
        {100.0f, 30.0f, 100.0f * 180.0f / (30.0f * 1.1f * 3.14f)}, // ~173.7: the limit rules
        {200.0f, 30.0f, 250.0f},                                   // limit ~347: the turn rate again
    };
    for (const Case& c : cases) {
        for (int which = 0; which < 2; which++) {
            PlaceHead(0, 350.0f, 350.0f, 10.0f);
            game.curves[0].speed = c.speed;
            game.curves[0].thickness = c.thickness;
            HoldControlNow(0, which, true);
            Steer(0);
            // Release before the other control is tried: with both held the turns would cancel and
            // the second case would measure nothing.
            HoldControlNow(0, which, false);
            const float sign = which == 0 ? -1.0f : 1.0f;
            EXPECT_NEAR(game.curves[0].heading, 10.0f + sign * 0.1f * c.expectedRate, 1e-3)
                << "speed " << c.speed << " thickness " << c.thickness << " control " << which;
        }
    }
    EXPECT_NEAR(100.0f * 180.0f / (30.0f * 1.1f * 3.14f), 173.7f, 0.05f);
}

// The comparison is exact, so the two turns must leave no rounding remainder. The high turn rate
// makes a one-sided turn impossible to miss.
TEST_F(CurveTest, BothControlsHeldCancel) {
    game.curves[0].turnRate = 4000.0f;
    HoldControlNow(0, 0, true);
    HoldControlNow(0, 1, true);
    Steer(0);
    EXPECT_EQ(game.curves[0].heading, 0.0f);
}

// Clamping happens on reading: speed to 30..5000, turn rate to 50..5000, thickness to 1..5000. The
// stored value keeps what was written, even a negative one.
TEST_F(CurveTest, EffectiveValuesClampButStoredValuesStay) {
    struct Case {
        float speed, turnRate, thickness;
        float effSpeed, effTurn, effThickness;
    };
    const Case cases[] = {
        {10.0f, 10.0f, 0.2f, 30.0f, 50.0f, 1.0f},
        {6000.0f, 9000.0f, 9000.0f, 5000.0f, 5000.0f, 5000.0f},
        {-50.0f, -5.0f, -3.0f, 30.0f, 50.0f, 1.0f},
        {130.0f, 300.0f, 8.0f, 130.0f, 300.0f, 8.0f},
    };
    for (const Case& c : cases) {
        game.curves[0].speed = c.speed;
        game.curves[0].turnRate = c.turnRate;
        game.curves[0].thickness = c.thickness;
        EXPECT_EQ(EffectiveSpeed(0), c.effSpeed);
        EXPECT_EQ(EffectiveTurnRate(0), c.effTurn);
        EXPECT_EQ(EffectiveThickness(0), c.effThickness);
        EXPECT_EQ(game.curves[0].speed, c.speed);
        EXPECT_EQ(game.curves[0].turnRate, c.turnRate);
        EXPECT_EQ(game.curves[0].thickness, c.thickness);
    }
    // A stored speed of 10 still moves the head at 30 px/s, and stays 10.
    PlaceHead(0, 100.0f, 100.0f, 0.0f);
    game.curves[0].speed = 10.0f;
    MoveCurve(0);
    EXPECT_NEAR(game.curves[0].x, 103.0f, 1e-4);
    EXPECT_EQ(game.curves[0].speed, 10.0f);
}

// Headings 725 and 5 differ by two full turns, so an exact degree-to-radian factor would give the
// same direction. The game's factor falls slightly short, which leaves the larger heading about
// 0.025 degrees behind. Both directions lie near 5 degrees, far from the jump of atan2 at 180, so
// they can simply be subtracted.
TEST_F(CurveTest, HeadingIsNeverNormalisedAndUsesTheGameFactor) {
    game.curves[0].heading = 725.0f;
    const FrameMove wide = FrameStep(0);
    game.curves[0].heading = 5.0f;
    const FrameMove narrow = FrameStep(0);
    const double apart = (std::atan2(wide.dy, wide.dx) - std::atan2(narrow.dy, narrow.dx)) * 180.0 / M_PI;
    EXPECT_NEAR(apart, -0.0247, 0.002);
    // Turning keeps going past 360 instead of wrapping.
    game.curves[0].heading = 359.0f;
    HoldControlNow(0, 1, true);
    Steer(0);
    EXPECT_NEAR(game.curves[0].heading, 384.0f, 1e-3);
}

TEST_F(CurveTest, SubStepPointsWalkOnePixelAlongThePath) {
    game.frameSeconds = 0.05f; // 5 px at speed 100
    game.curves[0].heading = 90.0f;
    const FrameMove move = FrameStep(0);
    ASSERT_EQ(SubStepCount(move), 5);
    for (int j = 1; j <= 5; j++) {
        const FieldPoint p = ForwardPoint(350.0f, 350.0f, move, j);
        EXPECT_NEAR(p.x, 350.0f, 1e-3);
        EXPECT_NEAR(p.y, 350.0f + j, 1e-3);
    }
    // Backward points count from the head, so index 0 must return the given position exactly and
    // index 5 lies 5 px behind it.
    const FieldPoint head = BackwardPoint(355.0f, 355.0f, move, 0);
    EXPECT_EQ(head.x, 355.0f);
    EXPECT_EQ(head.y, 355.0f);
    EXPECT_NEAR(BackwardPoint(355.0f, 355.0f, move, 5).y, 350.0f, 1e-3);
    // Less than half a pixel: no forward point, one backward point.
    game.frameSeconds = 0.004f;
    EXPECT_EQ(SubStepCount(FrameStep(0)), 0);
    // A move of length 0 (no frame time yet) still gives the head as Q(0).
    game.frameSeconds = 0.0f;
    // The exact comparisons below also catch a division by the zero length, since a NaN equals
    // nothing.
    const FieldPoint still = BackwardPoint(1.0f, 2.0f, FrameStep(0), 0);
    EXPECT_EQ(still.x, 1.0f);
    EXPECT_EQ(still.y, 2.0f);
}

// The wrap looks ahead: it adds this frame's step to the position and shifts by whole multiples of
// 700 only if the result lies outside 0..700. From 699.5 the step would reach 700.5, so the head
// goes to -0.5 and the move then lands on 0.5. A wrapped head may therefore lie just off the field
// until MoveCurve has run. From -3000.5 the step gives -2999.5, and five widths bring the head to
// 499.5.
TEST_F(CurveTest, WrapBringsTheHeadBackAtEveryEdge) {
    struct Case {
        float x, y, heading;
        float wrappedX, wrappedY, movedX, movedY;
    };
    game.frameSeconds = 0.01f; // one pixel at speed 100
    const Case cases[] = {
        {699.5f, 350.0f, 0.0f, -0.5f, 350.0f, 0.5f, 350.0f},    // right edge
        {0.5f, 350.0f, 180.0f, 700.5f, 350.0f, 699.5f, 350.0f}, // left edge
        {350.0f, 699.5f, 90.0f, 350.0f, -0.5f, 350.0f, 0.5f},   // bottom edge
        {350.0f, 0.5f, 270.0f, 350.0f, 700.5f, 350.0f, 699.5f}, // top edge
        {698.0f, 350.0f, 0.0f, 698.0f, 350.0f, 699.0f, 350.0f}, // not over the edge yet
        {699.0f, 350.0f, 0.0f, 699.0f, 350.0f, 700.0f, 350.0f}, // lands on 700: not over it
        // Far off after a long gap at top speed: back in one wrap.
        {-3000.5f, 350.0f, 0.0f, 499.5f, 350.0f, 500.5f, 350.0f},
        {350.0f, 2099.5f, 90.0f, 350.0f, -0.5f, 350.0f, 0.5f},
    };
    for (const Case& c : cases) {
        PlaceHead(0, c.x, c.y, c.heading);
        WrapPosition(0);
        EXPECT_NEAR(game.curves[0].x, c.wrappedX, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(game.curves[0].y, c.wrappedY, 1e-3) << c.x << "," << c.y;
        MoveCurve(0);
        EXPECT_NEAR(game.curves[0].x, c.movedX, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(game.curves[0].y, c.movedY, 1e-3) << c.x << "," << c.y;
    }
}

TEST_F(CurveTest, EffectsExpireOnlyOncePastTheirEnd) {
    HeadlessSetClock(10000);
    CurveState& c = game.curves[0];
    c.immortal = c.invisible = c.drunk = 1;
    c.immortalUntil = 9999;   // passed
    c.invisibleUntil = 10000; // ends now: still on
    c.drunkUntil = 10001;
    // An effect goes off only when the clock is strictly greater than its end, and each flag
    // follows its own deadline.
    ExpireEffects(0);
    EXPECT_EQ(c.immortal, 0);
    EXPECT_EQ(c.invisible, 1);
    EXPECT_EQ(c.drunk, 1);
    EXPECT_EQ(c.immortalUntil, 9999) << "the tick stays";
    HeadlessSetClock(10001);
    ExpireEffects(0);
    EXPECT_EQ(c.invisible, 0);
    EXPECT_EQ(c.drunk, 1);
    EXPECT_EQ(c.invisibleUntil, 10000);
    HeadlessSetClock(10002);
    ExpireEffects(0);
    EXPECT_EQ(c.drunk, 0);
}

// The invisibility's start is not stored but follows as end minus span, here 5000 - 3000 = 2000.
// Moving the end by 2500 must lengthen the span to 5500 as well, or the start would move along.
// The gap's tick has no flag and moves regardless, while its length is a duration and stays.
TEST_F(CurveTest, DeadlineShiftMovesRunningEffectsAndTheGap) {
    CurveState& c = game.curves[0];
    c.invisible = 1;
    c.invisibleUntil = 5000;
    c.invisibleSpan = 3000;
    c.immortal = 0;
    c.immortalUntil = 4000;
    c.drunk = 1;
    c.drunkUntil = 6000;
    c.nextGap = 7000;
    c.gapLength = 300;
    ShiftDeadlines(0, 2500);
    EXPECT_EQ(c.invisibleUntil, 7500);
    EXPECT_EQ(c.invisibleUntil - c.invisibleSpan, 2000) << "the invisibility's start stays";
    EXPECT_EQ(c.immortalUntil, 4000) << "an effect that is off is not shifted";
    EXPECT_EQ(c.drunkUntil, 8500);
    EXPECT_EQ(c.nextGap, 9500);
    EXPECT_EQ(c.gapLength, 300);
}

TEST_F(CurveTest, DrunkWobbleStaysWithinItsBoundsAndReachesThem) {
    for (int mode : {0, 2}) {
        game.modeIndex = mode;
        const float bound = 500.0f * game.frameSeconds * CurrentMode().effectScale;
        game.curves[0].drunk = 1;
        float lowest = 0.0f;
        float highest = 0.0f;
        for (int i = 0; i < 3000; i++) {
            // Reset each time, so that the heading after Steer is the turn of this one frame and
            // not a running sum.
            game.curves[0].heading = 0.0f;
            Steer(0);
            const float turn = game.curves[0].heading;
            ASSERT_GE(turn, -bound - 1e-3f);
            ASSERT_LE(turn, bound + 1e-3f);
            lowest = std::fmin(lowest, turn);
            highest = std::fmax(highest, turn);
        }
        EXPECT_LT(lowest, -0.98f * bound) << "mode " << mode;
        EXPECT_GT(highest, 0.98f * bound) << "mode " << mode;
    }
    EXPECT_NEAR(500.0f * game.gameModes[2].effectScale, 1250.0f, 1e-3) << "mode 2 wobbles up to 1250 deg/s";
}

TEST_F(CurveTest, InitCurveGivesTheSetUpValues) {
    HeadlessSetClock(50000);
    game.slots[0].alive = 0;
    game.slots[0].justDied = 1;
    CurveState& c = game.curves[0];
    c.immortal = c.invisible = c.drunk = 1;
    c.speed = 400.0f;
    c.invisibleUntil = 1234;
    // Heading and gap values are drawn at random, so the ranges are checked over many calls.
    for (int i = 0; i < 200; i++) {
        InitCurve(0, 123.0f, 456.0f);
        EXPECT_EQ(c.x, 123.0f);
        EXPECT_EQ(c.y, 456.0f);
        EXPECT_EQ(c.speed, 100.0f);
        EXPECT_EQ(c.turnRate, 250.0f);
        EXPECT_EQ(c.thickness, 3.0f);
        EXPECT_EQ(c.heading, std::floor(c.heading));
        EXPECT_GE(c.heading, 0.0f);
        EXPECT_LE(c.heading, 360.0f);
        // The first gap comes 2000 ms plus a draw of 0 to 5000 after the clock's 50000.
        EXPECT_GE(c.nextGap, 52000);
        EXPECT_LE(c.nextGap, 57000);
        // The length is 150 plus a draw of 0 to 150 plus 60, hence 210 to 360.
        EXPECT_GE(c.gapLength, 210);
        EXPECT_LE(c.gapLength, 360);
        EXPECT_EQ(c.immortal + c.invisible + c.drunk, 0);
        EXPECT_EQ(game.slots[0].alive, 1);
        EXPECT_EQ(game.slots[0].justDied, 0);
    }
    EXPECT_EQ(c.invisibleUntil, 1234) << "kept fields are not reset";
    // The heading is a whole number from 0 to 360, both ends included.
    float lowest = 1000.0f, highest = -1000.0f;
    // With 361 equally likely headings, 4000 draws miss a given end about once in 65000 runs, and
    // the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 4000; i++) {
        InitCurve(0, 123.0f, 456.0f);
        lowest = std::fmin(lowest, c.heading);
        highest = std::fmax(highest, c.heading);
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_EQ(highest, 360.0f);
}

} // namespace
