#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/keys.h"
#include "data/round_phase.h"
#include "data/shading.h"
#include "round_support.h"
#include "rules/curves/curve.h"
#include "rules/curves/trail.h"
#include "rules/round/collision.h"
#include "rules/round/phases.h"

namespace {

// The tick the next pass will see: the virtual clock moves only at the flip.
int32_t NextPassTick() { return TickCount(); }

TEST(Phases, SetupFallsThroughToPrestartInTheSamePass) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1, 2}, .stage = TestStage::MatchSetup});
    const int32_t tick = NextPassTick();
    game.trailDots.push_back(TrailDot{});
    game.scorePopups.push_back(ScorePopup{});
    game.fieldItems.push_back(FieldItem{});
    RunPasses(1);
    EXPECT_EQ(game.roundPhase, Prestart);
    EXPECT_EQ(game.phaseStart, tick);
    EXPECT_EQ(game.wallStart, tick + 2000);
    EXPECT_TRUE(game.scorePopups.empty());
    EXPECT_TRUE(game.fieldItems.empty());
    EXPECT_TRUE(game.trailDots.empty());
    for (int s = 0; s < 3; s++) {
        EXPECT_TRUE(IsLiving(s));
        EXPECT_EQ(game.curves[s].speed, 100.0f);
    }
}

TEST(Phases, PrestartLastsALittleMoreThanTwoSeconds) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchSetup});
    RunPasses(1);
    const int32_t start = game.phaseStart;
    const float x = game.curves[0].x;
    int32_t lastPrestartTick = start;
    while (game.roundPhase == Prestart) {
        lastPrestartTick = NextPassTick();
        RunPasses(1);
        if (game.roundPhase == Prestart) {
            EXPECT_EQ(game.curves[0].x, x) << "nothing moves in the pre-start";
        }
    }
    EXPECT_EQ(game.roundPhase, Running);
    EXPECT_GT(lastPrestartTick, start + 2000);
    EXPECT_LE(lastPrestartTick - 16, start + 2000);
    EXPECT_NE(game.curves[0].x, x) << "the first running frame follows in the same pass";
    EXPECT_FALSE(game.trailDots.empty()) << "start tails were laid";
}

TEST(Phases, PauseLetsTheFrameRunAndShowsThePausePictureOverIt) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    HeadlessSetKey(KEY_P, true);
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, Running);
    HeadlessSetKey(KEY_P, false);
    const float x = game.curves[0].x;
    const float y = game.curves[0].y;
    const int32_t tick = NextPassTick();
    RunPasses(1);
    EXPECT_EQ(game.roundPhase, Paused);
    EXPECT_EQ(game.pauseStart, tick);
    EXPECT_TRUE(game.curves[0].x != x || game.curves[0].y != y) << "the frame still moved the curves";
    // The presented frame is the pause picture at (0, 0) over the match frame.
    const int w = SpriteWidth(game.PausePicture);
    const int h = SpriteHeight(game.PausePicture);
    ASSERT_GT(w, 0);
    for (int py = 0; py < h; py += 7) {
        for (int px = 0; px < w; px += 7) {
            ASSERT_EQ(HeadlessLastFramePixel(px, py), PicturePixel(game.PausePicture, px, py)) << px << "," << py;
        }
    }
    // Nothing moves while paused, however long.
    const float paused = game.curves[0].x;
    RunPasses(100);
    EXPECT_EQ(game.roundPhase, Paused);
    EXPECT_EQ(game.curves[0].x, paused);
}

TEST(Phases, ResumingShiftsEveryDeadlineByTheWholePause) {
    // The mode with closing walls.
    StartTestGame({.mode = 4, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    game.curves[0].invisible = 1;
    game.curves[0].invisibleUntil = TickCount() + 3000;
    game.curves[0].invisibleSpan = 3000;
    const int32_t gap = game.curves[0].nextGap;
    const int32_t until = game.curves[0].invisibleUntil;
    const int32_t walls = game.wallStart;
    TapKey(KEY_P);
    ASSERT_EQ(game.roundPhase, Paused);
    const int32_t pauseStart = game.pauseStart;
    RunPasses(200); // 3.2 s of pause
    TapKey(KEY_P);
    ASSERT_EQ(game.roundPhase, Resuming);
    const int32_t resumed = game.phaseStart;
    int32_t switchTick = 0;
    while (game.roundPhase == Resuming) {
        switchTick = NextPassTick();
        const float x = game.curves[0].x;
        RunPasses(1);
        EXPECT_EQ(game.curves[0].x, x) << "nothing moves while resuming";
    }
    EXPECT_EQ(game.roundPhase, Running);
    EXPECT_GT(switchTick, resumed + 2000);
    EXPECT_LE(switchTick - 16, resumed + 2000);
    const int32_t pause = switchTick - pauseStart;
    EXPECT_EQ(game.curves[0].nextGap, gap + pause);
    EXPECT_EQ(game.curves[0].invisibleUntil, until + pause);
    EXPECT_EQ(game.curves[0].invisibleUntil - game.curves[0].invisibleSpan, until - 3000)
        << "the invisibility's start stays";
    EXPECT_EQ(game.wallStart, walls + pause);
    // The pause came in the invisibility's first 500 ms: its fade-out is over
    // now and the trail is black, while its end still lies ahead.
    EXPECT_EQ(TrailColour(0), 0u);
    EXPECT_EQ(game.curves[0].invisible, 1);
    // The next pass runs the round again.
    const float x = game.curves[0].x;
    RunPasses(1);
    EXPECT_NE(game.curves[0].x, x);
}

TEST(Phases, PauseInTheFrameThatEndsTheRoundIsLost) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    HeadlessSetKey(KEY_P, true);
    RunPasses(1);
    HeadlessSetKey(KEY_P, false);
    BlockAhead(0);
    RunPasses(1);
    EXPECT_FALSE(IsLiving(0));
    EXPECT_EQ(game.roundPhase, RoundOver);
    for (int i = 0; i < 40 && game.roundPhase != Prestart; i++) {
        RunPasses(1);
        EXPECT_NE(game.roundPhase, Paused);
    }
    EXPECT_EQ(game.roundPhase, Prestart) << "the next round follows";
}

TEST(Phases, RoundOverLastsALittleMoreThanHalfASecondWhileSurvivorsCoastAndLightUp) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    BlockAhead(0);
    const float deadX = game.curves[0].x;
    const float deadY = game.curves[0].y;
    HeadlessSetMsPerFlip(20); // from now on a pass lands on the 500 ms exactly
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, RoundOver);
    EXPECT_EQ(game.curves[0].x, deadX) << "tested before the move: killed where it stood";
    EXPECT_EQ(game.curves[0].y, deadY);
    const int32_t end = game.roundEnd;
    // Slowed by 200 px/s per second, stored, already in the pass of the death.
    EXPECT_NEAR(game.curves[1].speed, 100.0f - 200.0f * 0.016f, 1e-3);
    const float survivorX = game.curves[1].x;
    int32_t lastTick = 0;
    bool sawColour = false;
    while (game.roundPhase == RoundOver) {
        lastTick = NextPassTick();
        RunPasses(1);
        EXPECT_EQ(game.curves[0].x, deadX) << "the dead curve does not coast";
        if (lastTick - end == 240) {
            // Brightening towards white within 500 ms: factor 1 + 240 / 500.
            const Colour head =
                PicturePixel(game.FieldPicture, RoundEven(game.curves[1].x), RoundEven(game.curves[1].y));
            EXPECT_EQ(head, ShadeSlotColour(1, 1.48f));
            sawColour = true;
        }
    }
    EXPECT_TRUE(sawColour);
    EXPECT_NE(game.curves[1].x, survivorX) << "the survivor coasts";
    EXPECT_EQ(lastTick - end, 520) << "the pass at 500 ms still belongs to the round-over phase";
    // Down to the minimum effective speed of 30, less one frame's slowing.
    EXPECT_NEAR(game.curves[1].speed, 30.0f - 200.0f * 0.02f, 1e-3);
    EXPECT_EQ(game.roundPhase, RoundPhaseValue::Setup) << "the next round is set up from the next pass";
    RunPasses(1);
    EXPECT_EQ(game.roundPhase, Prestart);
    EXPECT_EQ(game.mainState, MainMatch);
    EXPECT_EQ(game.curves[1].speed, 100.0f);
}

// Drives the running round into each phase, then releases Escape.
void ReachPhase(uint8_t phase) {
    if (phase == Prestart) {
        StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchSetup});
        RunPasses(1);
        ASSERT_EQ(game.roundPhase, phase);
        return;
    }
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    if (phase == RoundOver) {
        BlockAhead(0);
        RunPasses(1);
    } else if (phase == Paused || phase == Resuming) {
        TapKey(KEY_P);
        if (phase == Resuming) TapKey(KEY_P);
    }
    ASSERT_EQ(game.roundPhase, phase);
}

TEST(Phases, EscapeLeavesForTheLobbyFromEveryPhase) {
    for (uint8_t phase : {Prestart, Running, RoundOver, Paused, Resuming}) {
        ReachPhase(phase);
        HeadlessSetKey(KEY_ESCAPE, true);
        RunPasses(1);
        EXPECT_EQ(game.mainState, MainMatch) << "phase " << int(phase) << ": only a release counts";
        HeadlessSetKey(KEY_ESCAPE, false);
        RunPasses(1);
        EXPECT_EQ(game.mainState, MainLobby) << "phase " << int(phase);
        for (int s = 0; s < SLOT_COUNT; s++) EXPECT_FALSE(TakesPart(s)) << "phase " << int(phase);
        EXPECT_EQ(RunPasses(3), 3) << "the lobby runs on; the release was used up";
        EXPECT_EQ(game.mainState, MainLobby);
    }
}

int32_t PointsOf(int players) {
    int32_t sum = 0;
    for (int s = 0; s < players; s++) sum = sum * 100 + game.slots[s].points;
    return sum;
}

// The window goes away (minimised, Alt+Tab): a running round pauses exactly as
// P pauses it; the other phases keep their course and the pause follows once
// the round runs; a pause already taken stays the players' own.
TEST(Phases, LosingTheFocusPausesTheRoundOnceItRuns) {
    for (uint8_t phase : {Running, Prestart, RoundOver, Resuming}) {
        ReachPhase(phase);
        const int32_t points = PointsOf(2);
        HeadlessSetFocus(false);
        if (phase == Running) {
            const float x = game.curves[1].x;
            const int32_t tick = NextPassTick();
            RunPasses(1);
            EXPECT_EQ(game.roundPhase, Paused);
            EXPECT_EQ(game.pauseStart, tick);
            EXPECT_NE(game.curves[1].x, x) << "the frame still ran in full";
        } else {
            RunPasses(1);
            EXPECT_EQ(game.roundPhase, phase) << "phase " << int(phase) << " keeps its course";
            // The first running frame takes the pause.
            for (int passes = 0; game.roundPhase != Paused && passes < 400; passes++) {
                const uint8_t before = game.roundPhase;
                RunPasses(1);
                if (before == Running) {
                    EXPECT_EQ(game.roundPhase, Paused) << "phase " << int(phase);
                }
            }
            EXPECT_EQ(game.roundPhase, Paused) << "phase " << int(phase);
        }
        const float x = game.curves[1].x;
        RunPasses(300); // nearly five seconds away
        HeadlessSetFocus(true);
        RunPasses(1);
        EXPECT_EQ(game.roundPhase, Paused) << "phase " << int(phase) << ": the pause shows on return";
        EXPECT_EQ(game.curves[1].x, x);
        EXPECT_EQ(PointsOf(2), points) << "phase " << int(phase);
        EXPECT_EQ(HeadlessLastFramePixel(512, 384), PicturePixel(game.PausePicture, 512, 384));
        TapKey(KEY_P);
        EXPECT_EQ(game.roundPhase, Resuming) << "P resumes as usual";
        ASSERT_TRUE(RunUntilPhase(Running));
        for (int i = 0; i < 20 && game.roundPhase == Running; i++) RunPasses(1);
        EXPECT_NE(game.roundPhase, Paused) << "phase " << int(phase) << ": the round runs on";
    }

    // Paused already: P resumes, and the round runs on without a second pause.
    ReachPhase(Paused);
    HeadlessSetFocus(false);
    RunPasses(5);
    HeadlessSetFocus(true);
    RunPasses(1);
    TapKey(KEY_P);
    ASSERT_EQ(game.roundPhase, Resuming);
    ASSERT_TRUE(RunUntilPhase(Running));
    RunPasses(20);
    EXPECT_NE(game.roundPhase, Paused);

    // Away in the lobby, or away and then back to the lobby with Escape: the
    // next match runs unpaused.
    for (const bool escaped : {false, true}) {
        if (escaped) ReachPhase(Prestart);
        else StartTestGame();
        HeadlessSetFocus(false);
        RunPasses(2);
        HeadlessSetFocus(true);
        RunPasses(1);
        if (escaped) TapKey(KEY_ESCAPE);
        ASSERT_EQ(game.mainState, MainLobby);
        JoinSlot(0, 2);
        JoinSlot(1, 3);
        TapKey(KEY_SPACE);
        ASSERT_TRUE(RunUntilPhase(Running));
        RunPasses(5);
        EXPECT_EQ(game.roundPhase, Running) << (escaped ? "after Escape" : "away in the lobby");
    }
}

// Plays one round to its end with the points set beforehand: the curves die
// in the given order, the last one in the list surviving.
void PlayRound(const std::vector<int>& deathOrder) {
    for (int slot : deathOrder) {
        BlockAhead(slot);
        RunPasses(1);
        ASSERT_FALSE(IsLiving(slot));
    }
    ASSERT_EQ(game.roundPhase, RoundOver);
    for (int i = 0; i < 40 && game.roundPhase == RoundOver; i++) RunPasses(1);
}

TEST(Phases, MatchEndsAtTheTarget) {
    struct Case {
        const char* what;
        std::vector<int32_t> before;
        std::vector<int> deaths;
        bool over;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"one player, first round", {0}, {0}, true, {0}},
        {"two players, 9 to 10", {9, 3}, {1}, true, {10, 3}},
        {"two players, 8 to 9", {8, 8}, {1}, false, {9, 8}},
        {"three players end on 19/18/5", {17, 17, 5}, {2, 1}, false, {19, 18, 5}},
        {"three players reach 20", {18, 17, 5}, {2, 1}, true, {20, 18, 5}},
    };
    for (const Case& c : cases) {
        StartTestGame({.mode = QUIET_MODE,
                       .slots = FirstSlots(static_cast<int>(c.before.size())),
                       .stage = TestStage::MatchRunning,
                       .gapsOff = true});
        for (size_t s = 0; s < c.before.size(); s++) game.slots[s].points = c.before[s];
        PlayRound(c.deaths);
        // The first to die scores nothing for the later death.
        for (size_t s = 0; s < c.after.size(); s++)
            EXPECT_EQ(game.slots[s].points, c.after[s]) << c.what << ", slot " << s;
        EXPECT_EQ(game.mainState, c.over ? MainResults : MainMatch) << c.what;
        EXPECT_EQ(game.roundPhase, RoundPhaseValue::Setup) << c.what;
        if (c.over) {
            int32_t best = -1;
            for (int s = 0; s < SLOT_COUNT; s++) best = std::max(best, game.slots[s].points);
            EXPECT_EQ(game.RankedSlots[0].points, best) << c.what;
            EXPECT_GT(game.RankedSlots[0].colour, 0) << c.what;
        }
    }
}

// Two paths that reach their crossing at the same moment, 200 ms on: at
// least one curve runs into the other's trail, whether the quarter second
// comes as sixteen frames or as one slow frame.
TEST(SlowFrames, CurvesCrossingWithinOneLongFrameStillMeet) {
    for (int32_t ms : {16, 250}) {
        SCOPED_TRACE("frames of " + std::to_string(ms) + " ms");
        StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
        HeadlessSetMsPerFlip(ms);
        RunPasses(1); // from here on every frame is ms long
        ASSERT_EQ(game.roundPhase, Running);
        ClearField();
        PlaceHead(0, 330.0f, 350.0f, 0.0f);
        PlaceHead(1, 350.0f, 330.0f, 90.0f);
        RunPasses(250 / ms);
        EXPECT_FALSE(IsLiving(0) && IsLiving(1)) << "the curves passed through each other";
    }
}

// At top speed a slow frame moves a head 1250 px: it must still wrap on
// every stretch, stay on the field and die when it meets a trail.
TEST(SlowFrames, AHeadAtTopSpeedStaysOnTheFieldAndCanDie) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0}, .stage = TestStage::MatchRunning, .gapsOff = true});
    HeadlessSetMsPerFlip(250);
    RunPasses(1);
    ClearField();
    PlaceHead(0, 350.0f, 350.0f, 30.0f);
    game.curves[0].speed = 5000.0f;
    // On this line the head comes back near its own trail after a few laps.
    for (int pass = 0; pass < 40 && game.roundPhase == Running; pass++) {
        RunPasses(1);
        if (game.roundPhase != Running) break; // the coasting after a death is not wrapped
        const CurveState& c = game.curves[0];
        ASSERT_TRUE(c.x >= 0.0f && c.x <= 700.0f && c.y >= 0.0f && c.y <= 700.0f)
            << "pass " << pass << ": head at " << c.x << ", " << c.y;
    }
    EXPECT_FALSE(IsLiving(0)) << "the head never met its own trail";
}

TEST(Placement, TenCurvesFindStartPositionsApartAndAwayFromTheEdges) {
    for (uint32_t seed = 1; seed <= 12; seed++) {
        StartTestGame({.seed = seed, .mode = QUIET_MODE, .slots = FirstSlots(10), .stage = TestStage::MatchSetup});
        RunPasses(1);
        ASSERT_EQ(game.roundPhase, Prestart);
        for (int a = 0; a < SLOT_COUNT; a++) {
            const CurveState& c = game.curves[a];
            EXPECT_GE(c.x, 50.0f);
            EXPECT_LE(c.x, 649.0f);
            EXPECT_GE(c.y, 50.0f);
            EXPECT_LE(c.y, 649.0f);
            for (int b = a + 1; b < SLOT_COUNT; b++) {
                const float d = std::hypot(c.x - game.curves[b].x, c.y - game.curves[b].y);
                EXPECT_GT(d, 50.0f) << "seed " << seed << " slots " << a << ", " << b;
            }
        }
    }
}

void ParkHeads() {
    for (int s = 0; s < SLOT_COUNT; s++) {
        game.curves[s].x = -1000.0f;
        game.curves[s].y = -1000.0f;
    }
}

// The first candidate of a fresh game with this seed: the draws that
// PlaceCurves will see, read from a twin game started the same way.
struct Draws {
    int32_t x, y, heading, intervalDraw, lengthDraw;
};
Draws FirstDraws(uint32_t seed) {
    StartTestGame({.seed = seed});
    Draws d;
    d.x = RandomUpTo(700);
    d.y = RandomUpTo(700);
    d.heading = RandomUpTo(360);
    d.intervalDraw = RandomUpTo(5000); // at speed 100 and thickness 3
    d.lengthDraw = RandomUpTo(150);
    return d;
}

// One slot to place on a black field; slot 1 takes part, parked where the test says.
void PlaceOnBlackField(uint32_t seed, float otherX, float otherY) {
    StartTestGame({.seed = seed});
    HeadlessSetClock(40000);
    JoinSlot(0, TestColourOf(0));
    JoinSlot(1, TestColourOf(1));
    PaintBox(game.FieldPicture, 0, 0, 700, 700, 0);
    ParkHeads();
    game.curves[1].x = otherX;
    game.curves[1].y = otherY;
}

TEST(Placement, TheFirstFreeCandidateIsTakenFromTheDrawsInOrder) {
    int tried = 0;
    for (uint32_t seed = 1; seed < 40 && tried < 3; seed++) {
        const Draws d = FirstDraws(seed);
        // A candidate more than 50 px from a head and from every edge pixel is free.
        if (d.x < 50 || d.x > 649 || d.y < 50 || d.y > 649) continue;
        tried++;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " at " << d.x << "," << d.y);
        PlaceOnBlackField(seed, -1000.0f, -1000.0f);
        PlaceCurves();
        const CurveState& c = game.curves[0];
        EXPECT_EQ(c.x, static_cast<float>(d.x));
        EXPECT_EQ(c.y, static_cast<float>(d.y));
        EXPECT_EQ(c.heading, static_cast<float>(d.heading));
        EXPECT_EQ(c.nextGap, 40000 + 2000 + d.intervalDraw);
        EXPECT_EQ(c.gapLength, 150 + d.lengthDraw + 60);

        // A head exactly 50 px away rejects the candidate; 50.5 px does not.
        PlaceOnBlackField(seed, d.x + 30.0f, d.y + 40.0f);
        PlaceCurves();
        EXPECT_FALSE(game.curves[0].x == d.x && game.curves[0].y == d.y) << "head at 50 px";
        PlaceOnBlackField(seed, d.x + 30.0f, d.y + 40.5f);
        PlaceCurves();
        EXPECT_EQ(game.curves[0].x, static_cast<float>(d.x)) << "head at 50.5 px";
        EXPECT_EQ(game.curves[0].y, static_cast<float>(d.y)) << "head at 50.5 px";

        // So does a lit pixel exactly 50 px away; one at 50.9 px does not.
        PlaceOnBlackField(seed, -1000.0f, -1000.0f);
        PaintBox(game.FieldPicture, d.x + 40, d.y + 30, 1, 1, WHITE);
        PlaceCurves();
        EXPECT_FALSE(game.curves[0].x == d.x && game.curves[0].y == d.y) << "pixel at 50 px";
        PlaceOnBlackField(seed, -1000.0f, -1000.0f);
        PaintBox(game.FieldPicture, d.x + 36, d.y + 36, 1, 1, WHITE);
        PlaceCurves();
        EXPECT_EQ(game.curves[0].x, static_cast<float>(d.x)) << "pixel at 50.9 px";
        EXPECT_EQ(game.curves[0].y, static_cast<float>(d.y)) << "pixel at 50.9 px";
    }
    EXPECT_EQ(tried, 3);
}

TEST(Placement, AWhiteFloorDoesNotHangThePlacement) {
    StartTestGame({.seed = 4});
    for (int s = 0; s < SLOT_COUNT; s++) JoinSlot(s, TestColourOf(s));
    PaintBox(game.FieldPicture, 0, 0, 700, 700, WHITE);
    ParkHeads();
    PlaceCurves();
    for (int s = 0; s < SLOT_COUNT; s++) {
        EXPECT_TRUE(IsLiving(s));
        EXPECT_GE(game.curves[s].x, 0.0f);
        EXPECT_LE(game.curves[s].x, 700.0f);
    }
}

TEST(Placement, WithoutRoomTheClearestCandidateIsTaken) {
    // White everywhere but a black disc of radius 30: no candidate passes,
    // and the one taken lies well inside the black disc.
    StartTestGame({.seed = 9});
    JoinSlot(0, TestColourOf(0));
    PaintBox(game.FieldPicture, 0, 0, 700, 700, WHITE);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
    DrawDisc(350, 350, 30, 0);
    EndDrawing();
    ParkHeads();
    PlaceCurves();
    const float d = std::hypot(game.curves[0].x - 350.0f, game.curves[0].y - 350.0f);
    EXPECT_LT(d, 25.0f);
}

} // namespace
