#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "data/round_phase.h"
#include "data/shading.h"
#include "round_support.h"
#include "rules/curves/curve.h"
#include "rules/curves/trail.h"
#include "rules/round/collision.h"
#include "rules/round/phases.h"

namespace {

class TrailTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartTestGame({.seed = 11, .frameSeconds = 0.016f});
        PlaceLoneCurve();
    }
};

TEST_F(TrailTest, DotsRipenBetweenTheNearAndFarBounds) {
    // Thickness 3, radius 3: ripe beyond 1.5 * (1.5 + 3) = 6.75 px, and below 700 - 4.5 = 695.5 px.
    struct Case {
        int dotX;
        float headX;
        bool ripens;
    };
    const Case cases[] = {
        {100, 93.3f, false}, // 6.7 px
        {100, 93.2f, true},  // 6.8 px
        {696, 0.6f, true},   // 695.4 px
        {696, 0.5f, false},  // 695.5 px: too far, waits for the head
        {696, 0.0f, false},
    };
    const Colour fresh = ShadeSlotColour(0, 0.5f);
    const Colour ripe = ShadeSlotColour(0, 1.0f);
    for (const Case& c : cases) {
        ClearField();
        PlaceHead(0, 0.0f, 300.0f, 0.0f);
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.CollisionPicture)));
        AddTrailDot(0, static_cast<float>(c.dotX), 300.0f);
        EXPECT_EQ(ReadPixel(c.dotX, 300), fresh);
        game.curves[0].x = c.headX;
        RipenTrailDots();
        EndDrawing();
        EXPECT_EQ(game.trailDots.size(), c.ripens ? 0u : 1u) << "dot " << c.dotX << " head " << c.headX;
        EXPECT_EQ(PicturePixel(game.CollisionPicture, c.dotX, 300), c.ripens ? ripe : fresh);
    }
}

TEST_F(TrailTest, RipeningKeepsTheOrderOfTheDotsLeft) {
    MakeLiving(1);
    PlaceHead(1, 600.0f, 600.0f, 0.0f);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.CollisionPicture)));
    AddTrailDot(0, 351.0f, 350.0f); // stays: 1 px from its head
    AddTrailDot(1, 400.0f, 600.0f); // ripens
    AddTrailDot(1, 601.0f, 600.0f); // stays
    AddTrailDot(0, 200.0f, 200.0f); // ripens
    AddTrailDot(0, 352.0f, 351.0f); // stays
    RipenTrailDots();
    EndDrawing();
    ASSERT_EQ(game.trailDots.size(), 3u);
    EXPECT_EQ(game.trailDots[0].x, 351);
    EXPECT_EQ(game.trailDots[1].x, 601);
    EXPECT_EQ(game.trailDots[1].owner, 1);
    EXPECT_EQ(game.trailDots[2].x, 352);
}

TEST_F(TrailTest, DotsFarBehindAFastHeadRipenInTheFrameTheyAreLaid) {
    // 1000 px/s for 16 ms: backward points at x = 350 down to 334. Those more
    // than 6.75 px behind the head (x <= 343) ripen at once, 344..350 stay.
    game.curves[0].speed = 1000.0f;
    CollisionDrawingPass();
    EXPECT_EQ(game.trailDots.size(), 7u);
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 338, 350), ShadeSlotColour(0, 1.0f));
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 349, 350), ShadeSlotColour(0, 0.5f));
}

TEST_F(TrailTest, ACurveInAGapLaysNothingInEitherPicture) {
    game.curves[0].nextGap = TickCount();
    DisplayPass();
    CollisionDrawingPass();
    EXPECT_TRUE(game.trailDots.empty());
    EXPECT_EQ(PicturePixel(game.FieldPicture, 350, 350), 0u);
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 350, 350), 0u);
    game.curves[0].nextGap = TickCount() + 1;
    DisplayPass();
    CollisionDrawingPass();
    EXPECT_EQ(PicturePixel(game.FieldPicture, 350, 350), ShadeSlotColour(0, 1.0f));
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 350, 350), ShadeSlotColour(0, 0.5f));
}

TEST_F(TrailTest, WrappedCopiesUseHalfTheThicknessAsMargin) {
    struct Case {
        float x, y;
        std::set<std::pair<float, float>> discs;
    };
    const Case cases[] = {
        {698.0f, 350.0f, {{698.0f, 350.0f}}},
        {699.0f, 350.0f, {{699.0f, 350.0f}, {-1.0f, 350.0f}}},
        {1.0f, 350.0f, {{1.0f, 350.0f}, {701.0f, 350.0f}}},
        {350.0f, 1.0f, {{350.0f, 1.0f}, {350.0f, 701.0f}}},
        {1.0f, 699.0f, {{1.0f, 699.0f}, {701.0f, 699.0f}, {1.0f, -1.0f}}}, // no diagonal copy
    };
    for (const Case& c : cases) {
        FieldPoint out[5];
        const int n = TrailPointCopies(c.x, c.y, 3.0f, out);
        std::set<std::pair<float, float>> got;
        for (int i = 0; i < n; i++) got.insert({out[i].x, out[i].y});
        EXPECT_EQ(got, c.discs) << c.x << "," << c.y;
        EXPECT_EQ(out[0].x, c.x);
    }
    // Drawn: a disc at 699 shows again at the left edge; one at 698 does not.
    game.frameSeconds = 0.001f; // a single backward point: the head
    for (float x : {699.0f, 698.0f}) {
        ClearField();
        PlaceHead(0, x, 350.0f, 0.0f);
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
        DrawTrailStep(0, WHITE);
        EndDrawing();
        EXPECT_EQ(PicturePixel(game.FieldPicture, 1, 350), x == 699.0f ? WHITE : 0u) << x;
        EXPECT_EQ(PicturePixel(game.FieldPicture, 696, 350), WHITE);
        EXPECT_EQ(PicturePixel(game.FieldPicture, 695, 350), x == 698.0f ? WHITE : 0u) << "radius 3 at " << x;
    }
    // The collision pass lays a dot for every copy.
    ClearField();
    PlaceHead(0, 699.0f, 350.0f, 0.0f);
    CollisionDrawingPass();
    EXPECT_EQ(game.trailDots.size(), 2u);
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 1, 350), ShadeSlotColour(0, 0.5f));
}

TEST_F(TrailTest, ColoursFollowTheInvisibilityTimeline) {
    // Invisible from 10000 to 13000.
    CurveState& c = game.curves[0];
    c.invisible = 1;
    c.invisibleUntil = 13000;
    c.invisibleSpan = 3000;
    struct Case {
        int32_t now;
        float screenFactor; // < 0: black
        bool dotRipensFresh;
    };
    // clang-format off
    const Case cases[] = {
        {10100, 0.8f, false},  // fading out
        {10374, 0.252f, false},
        {10375, 0.25f, true},  // dots ripen to the fresh colour from here
        {10450, 0.1f, true},
        {10500, -1.0f, true},  // fully black
        {11500, -1.0f, true},
        {12500, -1.0f, true},
        {12625, 0.25f, true},  // fading in
        {12626, 0.252f, false},
        {12900, 0.8f, false},
        {13000, 1.0f, false},  // the end tick itself: the full colour again
    };
    // clang-format on
    for (const Case& k : cases) {
        HeadlessSetClock(k.now);
        const Colour expected = k.screenFactor < 0.0f ? 0u : ShadeSlotColour(0, k.screenFactor);
        EXPECT_EQ(TrailColour(0), expected) << "at " << k.now;
        game.trailDots.clear();
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.CollisionPicture)));
        AddTrailDot(0, 100.0f, 100.0f);
        EndDrawing();
        EXPECT_EQ(game.trailDots[0].ripeColour, ShadeSlotColour(0, k.dotRipensFresh ? 0.5f : 1.0f)) << "at " << k.now;
        EXPECT_EQ(game.trailDots[0].freshColour, ShadeSlotColour(0, 0.5f));
    }
    c.invisible = 0;
    EXPECT_EQ(TrailColour(0), ShadeSlotColour(0, 1.0f));
    c.immortal = 1;
    c.invisible = 1;
    HeadlessSetClock(11000);
    EXPECT_EQ(TrailColour(0), RainbowColour(100.0f)) << "immortality wins over invisibility";
}

TEST_F(TrailTest, RainbowUsesItsPhaseOffsets) {
    HeadlessSetClock(0);
    const Colour c = RainbowColour(100.0f);
    const int red = static_cast<int>(c & 0xFF);
    const int green = static_cast<int>((c >> 8) & 0xFF);
    const int blue = static_cast<int>((c >> 16) & 0xFF);
    EXPECT_EQ(red, 128);
    EXPECT_EQ(green, RoundEven(127.0 * std::sin(2.0724f) + 128.0)); // 239
    EXPECT_EQ(blue, RoundEven(127.0 * std::sin(4.1887f) + 128.0));  // 18
    EXPECT_EQ(green, 239);
    EXPECT_EQ(blue, 18);
    // Later ticks: 127 sin(t / 100 + offset) + 128, rounded.
    struct Case {
        int32_t tick;
        int red, green, blue;
    };
    const Case cases[] = {
        {157, 255, 67, 64},  {300, 146, 9, 228},   {314, 128, 17, 238}, {471, 1, 189, 192},
        {1000, 59, 68, 255}, {2500, 111, 246, 27}, {4321, 39, 250, 94}, {12345, 26, 110, 245},
    };
    for (const Case& k : cases) {
        HeadlessSetClock(k.tick);
        EXPECT_EQ(RainbowColour(100.0f), MakeColour(k.red, k.green, k.blue)) << "at " << k.tick;
    }
}

TEST_F(TrailTest, GapTimingsFollowSpeedThicknessAndGapScale) {
    // With q = 100 / v: interval 2000q + U(0..round(5000q)), length
    // (150q + U(0..round(150q)) + 2000t/v) x g, both rounded.
    struct Case {
        float speed, thickness, gapScale;
        int32_t shortestInterval, longestInterval, shortestGap, longestGap;
    };
    const Case cases[] = {
        {100.0f, 3.0f, 1.0f, 2000, 7000, 210, 360},  {200.0f, 3.0f, 1.0f, 1000, 3500, 105, 180},
        {50.0f, 3.0f, 1.0f, 4000, 14000, 420, 720},  {100.0f, 10.0f, 1.0f, 2000, 7000, 350, 500},
        {100.0f, 0.2f, 1.0f, 2000, 7000, 170, 320},  // thickness counts as 1
        {10.0f, 3.0f, 1.0f, 6667, 23334, 700, 1200}, // speed counts as 30: q = 10/3
        {400.0f, 8.0f, 1.0f, 500, 1750, 78, 116},    // 77.5 and 115.5 round to even
        {100.0f, 3.0f, 0.5f, 2000, 7000, 105, 180},
    };
    HeadlessSetClock(100000);
    for (const Case& k : cases) {
        game.curves[0].speed = k.speed;
        game.curves[0].thickness = k.thickness;
        game.gameModes[game.modeIndex].gapScale = k.gapScale;
        int nearest = 1 << 30, farthest = 0, shortest = 1 << 30, longest = 0;
        for (int i = 0; i < 4000; i++) {
            const int32_t interval = GapInterval(0);
            const int32_t length = GapDuration(0);
            nearest = std::min(nearest, interval);
            farthest = std::max(farthest, interval);
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
        }
        // 4000 draws reach both ends of a gap's few hundred lengths, and come
        // within 0.4 % of the ends of the intervals.
        const int slack = (k.longestInterval - k.shortestInterval) / 250;
        SCOPED_TRACE(testing::Message() << "speed " << k.speed << " thickness " << k.thickness << " scale "
                                        << k.gapScale);
        EXPECT_GE(nearest, k.shortestInterval);
        EXPECT_LE(nearest, k.shortestInterval + slack);
        EXPECT_LE(farthest, k.longestInterval);
        EXPECT_GE(farthest, k.longestInterval - slack);
        EXPECT_EQ(shortest, k.shortestGap);
        EXPECT_EQ(longest, k.longestGap);
    }
    game.gameModes[game.modeIndex].gapScale = 1.0f;
    game.curves[0].speed = 100.0f;
    game.curves[0].thickness = 3.0f;

    // The rhythm: a gap that is over schedules the next one 2000..7000 ms on,
    // and only 200..700 ms on while immortal.
    for (int immortal = 0; immortal < 2; immortal++) {
        game.curves[0].immortal = immortal;
        int low = 1 << 30, high = 0;
        for (int i = 0; i < 2000; i++) {
            game.curves[0].nextGap = TickCount() - 1000;
            game.curves[0].gapLength = 300;
            UpdateGapRhythm(0);
            const int32_t ahead = game.curves[0].nextGap - TickCount();
            low = std::min(low, ahead);
            high = std::max(high, ahead);
            EXPECT_GE(game.curves[0].gapLength, 210);
            EXPECT_LE(game.curves[0].gapLength, 360);
        }
        EXPECT_GE(low, immortal ? 200 : 2000);
        EXPECT_LE(high, immortal ? 700 : 7000);
        EXPECT_GT(high, immortal ? 690 : 6900);
    }
    // A gap still running is left alone, up to and including its last tick.
    for (int32_t begun : {100, 300}) {
        game.curves[0].nextGap = TickCount() - begun;
        game.curves[0].gapLength = 300;
        UpdateGapRhythm(0);
        EXPECT_EQ(game.curves[0].nextGap, TickCount() - begun);
        EXPECT_TRUE(InGap(0));
    }
    // A gap begins at its tick.
    game.curves[0].nextGap = TickCount();
    EXPECT_TRUE(InGap(0));
    game.curves[0].nextGap = TickCount() + 1;
    EXPECT_FALSE(InGap(0));
}

TEST_F(TrailTest, GapScaleZeroGivesGapsOfLengthZero) {
    game.modeIndex = 3;
    ASSERT_EQ(CurrentMode().gapScale, 0.0f);
    for (int i = 0; i < 200; i++) EXPECT_EQ(GapDuration(0), 0);
}

// Fraction of the lane y = 100, x = 10..689, that the field picture shows as trail.
double LaneCoverage() {
    int covered = 0;
    for (int x = 10; x < 690; x++) covered += PicturePixel(game.FieldPicture, x, 100) != 0 ? 1 : 0;
    return covered / 680.0;
}

// One curve along the lane for 6.8 s (680 px, short of its own tail), with a
// gap due after 3008 ms, a tick that a frame lands on exactly.
double RunLane(bool withGaps) {
    StartTestGame({.seed = 5, .mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    if (!withGaps) game.gameModes[QUIET_MODE].gapScale = 0.0f;
    ClearField();
    InitCurve(0, 10.0f, 100.0f);
    InitCurve(1, 10.0f, 500.0f);
    game.curves[0].heading = 0.0f;
    game.curves[1].heading = 0.0f;
    game.curves[0].nextGap = TickCount() + 3008;
    RunPasses(425);
    EXPECT_EQ(game.roundPhase, Running);
    EXPECT_GT(game.curves[0].x, 689.0f);
    return LaneCoverage();
}

TEST(TrailFlow, GapScaleZeroLeavesUnbrokenTrails) {
    EXPECT_EQ(RunLane(false), 1.0);
    const double withGaps = RunLane(true);
    EXPECT_LT(withGaps, 0.98) << "a gap of 210 ms or more leaves a hole";
    // At most two gaps of at most 36 px fit into the lane: the trail resumes after each.
    EXPECT_GT(withGaps, 0.85);
}

TEST(TrailFlow, StraightCurvesNeverDieOnTheirOwnTrail) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    ClearField();
    PlaceHead(0, 300.0f, 100.0f, 0.0f);
    PlaceHead(1, 300.0f, 350.0f, 180.0f);
    RunPasses(300); // about 4.8 s, both wrapping over an edge
    EXPECT_EQ(game.roundPhase, Running);
    EXPECT_TRUE(IsLiving(0));
    EXPECT_TRUE(IsLiving(1));
    EXPECT_LT(game.trailDots.size(), 40u) << "dots ripen right behind the heads";
}

TEST(TrailFlow, TurningBackIntoTheRipeTrailKills) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    ClearField();
    PlaceHead(0, 200.0f, 200.0f, 0.0f);
    PlaceHead(1, 100.0f, 600.0f, 0.0f);
    HeadlessSetKey(game.slots[0].rightCode, true); // a full circle of radius ~23 px takes ~1.44 s
    int passes = 0;
    while (IsLiving(0) && passes < 200) passes += RunPasses(1);
    EXPECT_FALSE(IsLiving(0));
    EXPECT_GT(passes, 60) << "not before the circle closes";
    EXPECT_LT(passes, 120);
    EXPECT_EQ(game.slots[1].points, 1);
    EXPECT_EQ(game.roundPhase, RoundOver);
}

TEST(TrailFlow, ImmortalTrailIsRainbowOnScreenButFullColourForCollisions) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    ClearField();
    PlaceHead(0, 100.0f, 100.0f, 0.0f);
    PlaceHead(1, 100.0f, 500.0f, 0.0f);
    game.curves[0].immortal = 1;
    game.curves[0].immortalUntil = TickCount() + 100000;
    std::set<Colour> rainbow;
    for (int i = 0; i < 60; i++) {
        rainbow.insert(RainbowColour(100.0f));
        RunPasses(1);
    }
    const int x = 130; // well behind the head, ripe
    EXPECT_EQ(PicturePixel(game.CollisionPicture, x, 100), ShadeSlotColour(0, 1.0f));
    const Colour shown = PicturePixel(game.FieldPicture, x, 100);
    EXPECT_NE(shown, ShadeSlotColour(0, 1.0f));
    EXPECT_TRUE(rainbow.count(shown)) << std::hex << shown;
    EXPECT_EQ(PicturePixel(game.FieldPicture, x, 500), ShadeSlotColour(1, 1.0f));
}

TEST(TrailFlow, StartTailsFadeInOnScreenAndRipenInTheCollisionPicture) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0}, .stage = TestStage::MatchSetup});
    ASSERT_TRUE(RunUntilPhase(Prestart));
    ClearField();
    PlaceHead(0, 300.0f, 300.0f, 0.0f);
    DrawStartTails();
    EXPECT_EQ(PicturePixel(game.FieldPicture, 300, 300), ShadeSlotColour(0, 1.0f));
    // Later discs cover earlier ones: a pixel shows the last disc reaching it, 3 px on.
    EXPECT_EQ(PicturePixel(game.FieldPicture, 280, 300), ShadeSlotColour(0, 23.0f / 40.0f));
    EXPECT_EQ(PicturePixel(game.FieldPicture, 258, 300), ShadeSlotColour(0, 1.0f / 40.0f));
    EXPECT_EQ(PicturePixel(game.FieldPicture, 257, 300), 0u) << "the far end is black";
    EXPECT_EQ(game.trailDots.size(), 31u);
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 300, 300), ShadeSlotColour(0, 0.5f));
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 240, 300), 0u) << "only 30 px go into the collision picture";
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 272, 300), ShadeSlotColour(0, 0.5f));
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.CollisionPicture)));
    RipenTrailDots();
    EndDrawing();
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 272, 300), ShadeSlotColour(0, 1.0f));
}

} // namespace

namespace {

TEST(TrailFlow, ACurveThickerThanTheFieldStillLaysEveryDotAndFillsThePicture) {
    StartTestGame({.seed = 2, .frameSeconds = 0.05f}); // 5 px: six backward points
    PlaceLoneCurve();
    game.curves[0].thickness = 800.0f;
    game.curves[0].x = 2.0f; // each point near the left and top edges: three discs
    game.curves[0].y = 2.0f;
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
    DrawTrailStep(0, WHITE);
    EndDrawing();
    CollisionDrawingPass();
    const Colour fresh = ShadeSlotColour(0, 0.5f);
    for (int x : {0, 350, 699}) {
        for (int y : {0, 350, 699}) {
            EXPECT_EQ(PicturePixel(game.FieldPicture, x, y), WHITE);
            EXPECT_EQ(PicturePixel(game.CollisionPicture, x, y), fresh);
        }
    }
    // Six points, each 2 px from the left and top edges and 798 px from the
    // others: the disc itself and its copies across the left and top edges.
    EXPECT_EQ(game.trailDots.size(), 6u * 3u) << "every disc is remembered, drawn or not";
}

} // namespace
