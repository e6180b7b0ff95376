// The five modes and the closing walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "data/keys.h"
#include "data/round_phase.h"
#include "data/shading.h"
#include "items/item_test_support.h"
#include "rules/curves/curve.h"
#include "rules/curves/trail.h"
#include "rules/modes/modes.h"

namespace {

constexpr Colour WHITE = 0x00FFFFFFu;
constexpr Colour MARKER = 0x00345678u;

TEST(ModeTable, FiveModesAsPlayedAndWeightsSummedByTheLoader) {
    StartTestGame();
    struct Row {
        const char* file;
        float effect, interval, gap;
        int32_t walls;
        int32_t weights[ITEM_KIND_COUNT];
        int32_t total;
    } rows[] = {
        {"normal.png", 1.0f, 1.0f, 1.0f, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 13},
        {"classic.png", 1.0f, 0.0f, 1.0f, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"x2.5.png", 2.5f, 1.0f, 1.0f, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 13},
        {"ayce.png", 1.0f, 0.1f, 0.0f, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 1},
        {"psychiatrie.png", 1.0f, 1.0f, 1.0f, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 1, 1, 1, 1}, 17},
    };
    for (int m = 0; m < MODE_COUNT; m++) {
        SCOPED_TRACE(m);
        const GameMode& mode = game.gameModes[m];
        EXPECT_STREQ(mode.imageFile, rows[m].file);
        EXPECT_EQ(mode.effectScale, rows[m].effect);
        EXPECT_EQ(mode.itemIntervalScale, rows[m].interval);
        EXPECT_EQ(mode.gapScale, rows[m].gap);
        EXPECT_EQ(mode.closingWalls, rows[m].walls);
        for (int k = 0; k < ITEM_KIND_COUNT; k++) EXPECT_EQ(mode.itemWeights[k], rows[m].weights[k]) << k;
        for (int k = ITEM_KIND_COUNT; k < MAX_ITEM_WEIGHTS; k++) EXPECT_EQ(mode.itemWeights[k], 0);
        EXPECT_EQ(mode.weightTotal, rows[m].total);
        EXPECT_NE(mode.quad, 0) << "picture not loaded";
    }
    EXPECT_EQ(game.gameModes[MODE_COUNT].imageFile, nullptr);
    game.modeIndex = 3;
    EXPECT_EQ(&CurrentMode(), &game.gameModes[3]);
}

// The weights of the last two modes follow the kinds' picture names, byte for byte.
TEST(ModeTable, WeightsFollowThePictureNamesExactly) {
    StartTestGame();
    game.itemKinds[9].imageFile = "Putzen.png";
    game.itemKinds[4].imageFile = "putzen.png";
    BuildModeTable();
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(game.gameModes[3].itemWeights[k], k == 0 || k == 4 ? 1 : 0);
        EXPECT_EQ(game.gameModes[4].itemWeights[k], k == 4 ? 5 : 1);
    }
}

// The strips drawn into a picture, at a width of 100 pixels.
TEST(ClosingWalls, FourWhiteStripsOnlyInTheWallMode) {
    for (int m = 0; m < MODE_COUNT; m++) {
        SCOPED_TRACE(m);
        StartTestGame({.mode = m, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        game.wallStart = TEST_NOW - 25100;
        EXPECT_EQ(WallWidth(), 100);
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
        DrawClosingWalls();
        EndDrawing();
        bool walls = m == 4;
        struct Probe {
            int x, y;
            bool white;
        } probes[] = {
            {0, 350, walls},   {99, 350, walls},  {100, 350, false}, {699, 350, walls}, {600, 350, walls},
            {599, 350, false}, {350, 0, walls},   {350, 99, walls},  {350, 100, false}, {350, 600, walls},
            {350, 599, false}, {350, 699, walls}, {0, 0, walls},     {699, 699, walls}, {350, 350, false},
        };
        for (const Probe& p : probes) {
            EXPECT_EQ(PicturePixel(game.FieldPicture, p.x, p.y) == WHITE, p.white) << p.x << "," << p.y;
        }
    }
}

// Every pixel of the wall edges in both pictures: white up to the width, not beyond.
void ExpectWallsOfWidth(int w) {
    for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
        for (int i = 0; i < 700; i++) {
            ASSERT_EQ(PicturePixel(picture, w - 1, i), WHITE) << i;
            ASSERT_EQ(PicturePixel(picture, 700 - w, i), WHITE) << i;
            ASSERT_EQ(PicturePixel(picture, i, w - 1), WHITE) << i;
            ASSERT_EQ(PicturePixel(picture, i, 700 - w), WHITE) << i;
        }
        for (int i = w; i < 700 - w; i++) {
            ASSERT_NE(PicturePixel(picture, w, i), WHITE) << i;
            ASSERT_NE(PicturePixel(picture, 699 - w, i), WHITE) << i;
            ASSERT_NE(PicturePixel(picture, i, w), WHITE) << i;
            ASSERT_NE(PicturePixel(picture, i, 699 - w), WHITE) << i;
        }
    }
}

void HoldLeft(int slot, bool held) {
    if (game.slots[slot].isKeyboard) {
        HeadlessSetKey(game.slots[slot].leftCode, held);
    } else {
        HeadlessSetMouseButton(game.slots[slot].leftCode, held);
    }
}

// Two immortal curves circling in the middle, while the walls close in.
TEST(ClosingWalls, GrowInPlayStandStillInAPauseComeBackAfterCleaningAndKill) {
    StartTestGame(
        {.mode = 4, .slots = {0, 1}, .firstColour = ITEM_TEST_FIRST_COLOUR, .stage = TestStage::MatchRunning});
    game.nextItemTick = TickCount() + FAR_AWAY_MS; // no items in the way
    for (int s : {0, 1}) {
        PlaceCurve(s, 300.0f + 100 * s, 350.0f, 0.0f);
        game.curves[s].immortal = 1;
        game.curves[s].immortalUntil = TickCount() + FAR_AWAY_MS;
        HoldLeft(s, true);
    }
    // The walls grow from the tick the set-up put 2000 ms ahead of itself.
    const int32_t growFrom = game.wallStart;
    while (TickCount() - growFrom < 10000) RunPasses(1);
    RunPasses(1);
    EXPECT_EQ(WallWidth(), 40);
    ExpectWallsOfWidth(40);

    // Paused for more than 5 s: no wider afterwards. A pass sees the tick the
    // clock showed before it, so the ticks below are those of the passes in
    // which the pause began and ended.
    HeadlessSetKey(KEY_P, true);
    RunPasses(1);
    HeadlessSetKey(KEY_P, false);
    const int32_t pausedAt = TickCount();
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, Paused);
    HeadlessAdvanceClock(5000);
    RunPasses(3);
    TapKey(KEY_P);
    int32_t resumedAt = 0;
    while (game.roundPhase != Running) {
        resumedAt = TickCount();
        RunPasses(1);
    }
    // Running time: up to the pause, and since the resume.
    auto expectedWidth = [&] { return ((pausedAt - growFrom) + (TickCount() - resumedAt)) / 250; };
    EXPECT_EQ(expectedWidth(), 40) << "10 s and a few passes of play";
    EXPECT_EQ(WallWidth(), expectedWidth());
    RunPasses(1);
    EXPECT_EQ(WallWidth(), expectedWidth());

    // "Putzkolonne" wipes the pictures; the same frame draws the walls again.
    for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
        PaintDisc(picture, 200, 600, 10, MARKER);
    }
    game.fieldItems.push_back(FieldItem{RoundEven(game.curves[0].x), RoundEven(game.curves[0].y), 9});
    const int32_t cleanedWidth = expectedWidth();
    RunPasses(1);
    ASSERT_TRUE(game.fieldItems.empty());
    EXPECT_EQ(game.flash.kind, FLASH_YELLOW);
    EXPECT_NE(PicturePixel(game.FieldPicture, 200, 600), MARKER);
    EXPECT_NE(PicturePixel(game.CollisionPicture, 200, 600), MARKER);
    ExpectWallsOfWidth(cleanedWidth);

    // A mortal curve that runs into a wall dies there.
    HoldLeft(0, false);
    const int32_t w = expectedWidth();
    PlaceCurve(0, w + 5.0f, 350.0f, 180.0f);
    for (int i = 0; i < 5 && game.slots[0].alive; i++) RunPasses(1);
    EXPECT_EQ(game.slots[0].alive, 0);
    EXPECT_GT(game.curves[0].x, static_cast<float>(w - 3));
    EXPECT_EQ(game.roundPhase, RoundOver);
}

// A trail beside a wall 10 px wide: the walls come first, the trail over them,
// in both pictures while running and on screen after the round.
TEST(ClosingWalls, TrailsAreDrawnOverTheWallsInPlayAndAfterTheRound) {
    StartTestGame(
        {.mode = 4, .slots = {0, 1}, .firstColour = ITEM_TEST_FIRST_COLOUR, .stage = TestStage::MatchRunning});
    game.slots[0].colour = 3; // orange: white would hide under the wall
    game.nextItemTick = TickCount() + FAR_AWAY_MS;
    game.wallStart = TickCount() - 2500;
    PlaceCurve(0, 12.0f, 350.0f, 90.0f); // its discs of radius 3 reach x = 9, inside the wall
    game.curves[0].immortal = 1;
    game.curves[0].immortalUntil = TickCount() + FAR_AWAY_MS;
    PlaceCurve(1, 400.0f, 350.0f, 90.0f);
    RunPasses(1);
    int y = RoundEven(game.curves[0].y);
    EXPECT_EQ(PicturePixel(game.FieldPicture, 5, 100), WHITE);
    EXPECT_EQ(PicturePixel(game.FieldPicture, 10, 100), 0u);
    EXPECT_NE(PicturePixel(game.FieldPicture, 9, y), WHITE);
    EXPECT_NE(PicturePixel(game.FieldPicture, 9, y), 0u);
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 5, 100), WHITE);
    EXPECT_EQ(PicturePixel(game.CollisionPicture, 9, y), ShadeSlotColour(0, 0.5f));

    // Slot 1 dies; slot 0 coasts through the round-over phase, which draws the
    // walls again and the coasting trail over them.
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.CollisionPicture)));
    DrawDisc(400, RoundEven(game.curves[1].y) + 7, 4, WHITE);
    EndDrawing();
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, RoundOver);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
    DrawBox(0, 0, 700, 700, 0);
    EndDrawing();
    RunPasses(1);
    ASSERT_EQ(game.roundPhase, RoundOver);
    y = RoundEven(game.curves[0].y);
    EXPECT_EQ(PicturePixel(game.FieldPicture, 5, 100), WHITE);
    EXPECT_EQ(PicturePixel(game.FieldPicture, 695, 600), WHITE);
    EXPECT_NE(PicturePixel(game.FieldPicture, 9, y), WHITE);
    EXPECT_NE(PicturePixel(game.FieldPicture, 9, y), 0u);
}

TEST(ModeEffects, DrunkWobbleScalesWithTheMode) {
    struct Case {
        int mode;
        float reach; // degrees per second either way
    } cases[] = {{0, 500.0f}, {2, 1250.0f}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.mode);
        StartTestGame({.mode = tc.mode, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        PlaceCurve(0, 300, 300, 0);
        game.curves[0].drunk = 1;
        game.frameSeconds = 1.0f;
        float lo = 0, hi = 0;
        for (int i = 0; i < 20000; i++) {
            game.curves[0].heading = 0.0f;
            Steer(0);
            lo = std::min(lo, game.curves[0].heading);
            hi = std::max(hi, game.curves[0].heading);
        }
        EXPECT_EQ(lo, -tc.reach);
        EXPECT_EQ(hi, tc.reach);
    }
}

TEST(ModeEffects, GapScaleZeroGivesGapsOfNoLength) {
    StartTestGame({.mode = 3, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 300, 300, 0);
    for (int i = 0; i < 200; i++) ASSERT_EQ(GapDuration(0), 0);
    game.modeIndex = 0;
    for (int i = 0; i < 200; i++) ASSERT_GE(GapDuration(0), 210);
}

} // namespace
