#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "data/round_phase.h"
#include "data/shading.h"
#include "round_support.h"
#include "rules/curves/curve.h"
#include "rules/curves/trail.h"
#include "rules/round/collision.h"
#include "rules/round/phases.h"

namespace {

std::vector<int32_t> ProbeAngles(float thickness) {
    std::vector<int32_t> angles;
    for (int32_t a = 0; a <= 180; a = NextProbeAngle(a, thickness)) angles.push_back(a - 90);
    return angles;
}

TEST(ProbeAngles, FollowTheRoundedStepAndAlwaysReachTheFarSide) {
    EXPECT_EQ(ProbeAngles(1.0f), (std::vector<int32_t>{-90, 0, 90}));
    EXPECT_EQ(ProbeAngles(3.0f), (std::vector<int32_t>{-90, -60, -30, 0, 30, 60, 90}));
    const std::vector<int32_t> ten = ProbeAngles(10.0f);
    ASSERT_EQ(ten.size(), 21u);
    for (size_t i = 0; i < ten.size(); i++) EXPECT_EQ(ten[i], -90 + 9 * static_cast<int32_t>(i));
    // From thickness 180 the rounded step would stand still; the sweep still
    // ends and probes every degree from -90 to +90.
    for (float t : {179.0f, 180.0f, 200.0f, 5000.0f}) {
        const std::vector<int32_t> thick = ProbeAngles(t);
        ASSERT_EQ(thick.size(), 181u) << t;
        EXPECT_EQ(thick.front(), -90);
        EXPECT_EQ(thick.back(), 90);
    }
}

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartTestGame({.seed = 3});
        MakeLiving(0);
        MakeLiving(1);
        MakeLiving(2);
        PlaceHead(1, 100.0f, 600.0f, 0.0f);
        PlaceHead(2, 600.0f, 600.0f, 0.0f);
        game.frameSeconds = 0.01f; // one pixel per frame
        game.roundPhase = Running;
        ClearField();
    }
    // One collision pass: true if slot 0 survived it.
    bool Survives() {
        CollisionPass();
        return IsLiving(0);
    }
};

TEST_F(CollisionTest, ThickCurveProbesBothSidesAndEnds) {
    // Thickness 200, heading 0, one sub-step: P(1) = (301.25, 300.5). The
    // -90 probe lands on pixel (301, 100), the +90 probe on (301, 500), and
    // their neighbours (one degree on) are 3.5 px away.
    for (int side = 0; side < 3; side++) {
        ClearField();
        MakeLiving(0);
        PlaceHead(0, 300.25f, 300.5f, 0.0f);
        game.curves[0].thickness = 200.0f;
        if (side == 1) PaintBox(game.CollisionPicture, 301, 100, 1, 1, WHITE);
        if (side == 2) PaintBox(game.CollisionPicture, 301, 500, 1, 1, WHITE);
        EXPECT_EQ(Survives(), side == 0) << "side " << side;
    }
}

TEST_F(CollisionTest, ProbesWithinAPixelOfTheBorderAreNotTested) {
    // Thickness 1 heading down at x = 1.6: the probes to the right of the
    // heading land at x = 0.6, whose floor is 0: the border column is never read.
    PaintBox(game.CollisionPicture, 0, 0, 1, 700, WHITE);
    PaintBox(game.CollisionPicture, 699, 0, 1, 700, WHITE);
    PlaceHead(0, 1.6f, 300.0f, 90.0f);
    game.curves[0].thickness = 1.0f;
    EXPECT_TRUE(Survives());
    PlaceHead(0, 698.4f, 300.0f, 90.0f); // left probe at 699.4: ceil is 700
    game.curves[0].thickness = 1.0f;
    EXPECT_TRUE(Survives());
    // One pixel further in, the same probe reads the wall.
    PaintBox(game.CollisionPicture, 1, 0, 1, 700, WHITE);
    PlaceHead(0, 2.6f, 300.0f, 90.0f);
    game.curves[0].thickness = 1.0f;
    EXPECT_FALSE(Survives());
}

TEST_F(CollisionTest, OwnFreshColourIsHarmlessAndEveryOtherColourKills) {
    struct Case {
        const char* what;
        Colour colour;
        bool survives;
    };
    const Case cases[] = {
        {"black", 0u, true},
        {"own fresh colour", ShadeSlotColour(0, 0.5f), true},
        {"own ripe colour", ShadeSlotColour(0, 1.0f), false},
        {"another curve's fresh colour", ShadeSlotColour(1, 0.5f), false},
        {"a wall", WHITE, false},
    };
    for (const Case& c : cases) {
        ClearField();
        MakeLiving(0);
        PlaceHead(0, 300.0f, 300.0f, 0.0f);
        PaintBox(game.CollisionPicture, 302, 295, 10, 10, c.colour);
        EXPECT_EQ(Survives(), c.survives) << c.what;
    }
}

TEST_F(CollisionTest, ImmortalAndGappingCurvesAreNotTestedButOnlyImmortalOnesWrap) {
    PaintBox(game.CollisionPicture, 0, 0, 700, 700, WHITE);
    PlaceHead(0, 699.5f, 300.0f, 0.0f);
    game.curves[0].immortal = 1;
    EXPECT_TRUE(Survives());
    EXPECT_NEAR(game.curves[0].x, -0.5f, 1e-4) << "an immortal curve still wraps";
    PlaceHead(0, 699.5f, 300.0f, 0.0f);
    game.curves[0].nextGap = TickCount();
    EXPECT_TRUE(Survives());
    EXPECT_EQ(game.curves[0].x, 699.5f) << "a curve in a gap is not wrapped";
    PlaceHead(0, 300.0f, 300.0f, 0.0f);
    EXPECT_FALSE(Survives());
}

TEST_F(CollisionTest, NobodyIsTestedWhenTheCollisionPictureCannotOpen) {
    PaintBox(game.CollisionPicture, 0, 0, 700, 700, WHITE);
    PlaceHead(0, 699.5f, 300.0f, 0.0f);
    const SpriteHandle picture = game.CollisionPicture;
    game.CollisionPicture = 0;
    EXPECT_TRUE(Survives());
    EXPECT_EQ(game.curves[0].x, 699.5f);
    game.CollisionPicture = picture;
    EXPECT_FALSE(Survives());
}

// Points of one round, dealt by deaths frame by frame the way the running
// frame does it: a dead curve's justDied lasts until the next frame's steering.
struct ScoreCase {
    const char* what;
    int players;
    std::vector<std::vector<int>> frames; // who dies in each frame, in slot order
    std::vector<bool> explosion;          // per frame
    std::vector<int32_t> points;
    bool roundOver;
};

TEST(Scoring, PointsFollowTheOrderOfDeaths) {
    const ScoreCase cases[] = {
        {"A, B, C in different frames", 3, {{0}, {1}}, {false, false}, {0, 1, 2}, true},
        {"two in one frame", 2, {{0, 1}}, {false}, {1, 1}, true},
        {"two in one frame with an explosion", 2, {{0, 1}}, {true}, {0, 1}, true},
        {"a single player", 1, {{0}}, {false}, {0}, true},
        {"last survivor of four", 4, {{2}, {0}, {3}}, {false, false, false}, {1, 3, 0, 2}, true},
        {"one, then two together", 3, {{0}, {1, 2}}, {false, false}, {0, 2, 2}, true},
        {"the round goes on with two left", 3, {{1}}, {false}, {1, 0, 1}, false},
    };
    for (const ScoreCase& c : cases) {
        StartTestGame({.seed = 1});
        for (int s = 0; s < c.players; s++) {
            MakeLiving(s);
            PlaceHead(s, 100.0f + 50.0f * s, 100.0f, 0.0f);
        }
        game.roundPhase = Running;
        int32_t given = 0;
        for (size_t f = 0; f < c.frames.size(); f++) {
            for (int s = 0; s < SLOT_COUNT; s++) {
                if (TakesPart(s) && !game.slots[s].alive) game.slots[s].justDied = 0;
            }
            game.explosionInFrame = c.explosion[f] ? 1 : 0;
            for (int dying : c.frames[f]) KillCurve(dying);
        }
        for (int s = 0; s < c.players; s++) {
            EXPECT_EQ(game.slots[s].points, c.points[s]) << c.what << ", slot " << s;
            given += c.points[s];
        }
        EXPECT_EQ(game.scorePopups.size(), static_cast<size_t>(given)) << c.what << ": one label per point";
        EXPECT_EQ(game.participantCount, c.players) << c.what;
        EXPECT_EQ(game.topScore, *std::max_element(c.points.begin(), c.points.end())) << c.what;
        EXPECT_EQ(game.roundPhase, c.roundOver ? RoundOver : Running) << c.what;
    }
}

TEST(Scoring, TwoCurvesHittingAWallInOneRealFrameBothScore) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    ClearField();
    PlaceHead(0, 300.0f, 200.0f, 0.0f);
    PlaceHead(1, 300.0f, 400.0f, 0.0f);
    BlockAhead(0);
    BlockAhead(1);
    game.explosionInFrame = 1; // from an earlier frame: cleared before this one
    RunPasses(1);
    EXPECT_FALSE(IsLiving(0));
    EXPECT_FALSE(IsLiving(1));
    EXPECT_EQ(game.slots[0].points, 1);
    EXPECT_EQ(game.slots[1].points, 1);
    EXPECT_EQ(game.roundPhase, RoundOver);
    const int32_t x0 = RoundEven(game.curves[0].x);
    // Nobody survived: both coast through the round-over phase.
    RunPasses(5);
    EXPECT_GT(RoundEven(game.curves[0].x), x0);
    EXPECT_EQ(game.slots[0].justDied, 1);
}

} // namespace
