// The whole game under conditions players and packagers produce: many
// matches in a row, broken or missing pictures, curves driven to the extremes
// of their values, a suspended machine, a tick counter about to overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "players/players.h"
#include "round/phases.h"
#include "shell/game_state.h"
#include "shell/shell.h"
#include "support/test_game.h"

namespace fs = std::filesystem;

namespace {

const char* const PICTURES[] = {
    "items/dicker.png",     "items/duenner.png",    "items/schneller.png", "items/langsamer.png",
    "items/enger.png",      "items/weiter.png",     "items/unsichtbar.png", "items/unsterblich.png",
    "items/joker.png",      "items/putzen.png",     "items/tauschen.png",  "items/drunken.png",
    "items/explosion.png",  "items/medic.png",      "modi/normal.png",     "modi/classic.png",
    "modi/x2.5.png",        "modi/ayce.png",        "modi/psychiatrie.png", "images/flash_red.png",
    "images/flash_yellow.png", "images/pause.png",  "levels/blank/floor1.png",
};

// A short life of the game as players live it: two join, a match starts and
// runs for a while with one player turning, a pause, Escape to the lobby,
// Escape to quit. Fails the test if the loop ends early or hangs.
void PlayAShortGame() {
    HoldControl(0, 1, true);
    HoldControl(8, 1, true);
    RunPasses(1);
    HeadlessReleaseAll();
    RunPasses(1);
    TapKey(KEY_SPACE);
    ASSERT_EQ(game.mainState, MainMatch);
    HoldControl(0, 0, true);
    ASSERT_EQ(RunPasses(150), 150);
    HeadlessReleaseAll();
    TapKey(KEY_P);
    TapKey(KEY_P);
    ASSERT_EQ(RunPasses(60), 60);
    TapKey(KEY_ESCAPE);
    ASSERT_EQ(game.mainState, MainLobby);
    HeadlessSetKey(KEY_ESCAPE, true);
    RunPasses(1);
    HeadlessSetKey(KEY_ESCAPE, false);
    EXPECT_EQ(RunPasses(5), 1) << "Escape in the lobby must end the loop at the next pass";
    ShutdownGame();
}

class BrokenAssets : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("schlingora-assets-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(fs::current_path(), root_, fs::copy_options::recursive);
    }
    void TearDown() override {
        SetAssetRoot("");
        fs::remove_all(root_);
    }
    void StartWithRoot() {
        StartTestGame();
        SetAssetRoot(root_.string());
        LoadAssets();
    }
    fs::path root_;
};

}  // namespace

TEST_F(BrokenAssets, EachPictureMissingOrGarbageLeavesTheGamePlayable) {
    for (const char* picture : PICTURES) {
        for (int variant = 0; variant < 3; variant++) {
            SCOPED_TRACE(std::string(picture) + (variant == 0 ? " missing" : variant == 1 ? " garbage" : " truncated"));
            fs::path file = root_ / picture;
            fs::path keep = root_ / "keep.png";
            fs::copy_file(file, keep, fs::copy_options::overwrite_existing);
            if (variant == 0) {
                fs::remove(file);
            } else if (variant == 1) {
                std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n this is not a picture at all";
            } else {
                fs::resize_file(file, fs::file_size(file) / 2);
            }
            StartWithRoot();
            PlayAShortGame();
            fs::copy_file(keep, file, fs::copy_options::overwrite_existing);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(BrokenAssets, NoPictureFolderAtAllStillPlays) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    StartWithRoot();
    EXPECT_EQ(game.PausePicture, 0);
    EXPECT_EQ(game.FloorPicture, 0);
    PlayAShortGame();
}

// Starting a match reloads every picture; the old ones must be released.
TEST(ManyMatches, TwoHundredMatchStartsKeepSpritesQuadsAndListsBounded) {
    StartTestGame();
    int spritesAfterFirst = -1;
    int quadsAfterFirst = -1;
    for (int match = 0; match < 200; match++) {
        JoinSlot(0, 2);
        JoinSlot(1, 3);
        TapKey(KEY_SPACE);
        ASSERT_EQ(game.mainState, MainMatch) << "match " << match;
        RunPasses(3);
        TapKey(KEY_ESCAPE);
        ASSERT_EQ(game.mainState, MainLobby) << "match " << match;
        if (match == 0) {
            spritesAfterFirst = LiveSpriteCount();
            quadsAfterFirst = LiveQuadCount();
        }
        ASSERT_EQ(LiveSpriteCount(), spritesAfterFirst) << "match " << match;
        ASSERT_EQ(LiveQuadCount(), quadsAfterFirst) << "match " << match;
    }
    ShutdownGame();
}

// Ten curves with their stored values at the extremes the items can reach,
// through frames of every length up to a suspended machine's 30 s, on a tick
// counter that crosses 2^31 during the run.
TEST(ExtremeStates, TenCurvesAtTheirLimitsNeitherCrashNorHang) {
    struct Extreme {
        float thickness;
        float speed;
        float turnRate;
    };
    const Extreme extremes[] = {
        {5000.0f, 5000.0f, 5000.0f}, {-200.0f, -300.0f, -500.0f}, {200.0f, 30.0f, 50.0f},
        {1e9f, 1e9f, 1e9f},          {-1e9f, -1e9f, -1e9f},
    };
    for (const Extreme& extreme : extremes) {
        SCOPED_TRACE("thickness " + std::to_string(extreme.thickness));
        StartTestGame(3, 16);
        HeadlessSetClock(INT32_MAX - 20000);
        game.lastFrameTick = static_cast<uint32_t>(TickCount());
        for (int s = 0; s < SLOT_COUNT; s++) JoinSlot(s, s + 1);
        TapKey(KEY_SPACE);
        ASSERT_EQ(game.mainState, MainMatch);
        int guard = 0;
        while (game.roundPhase != Running && guard++ < 1000) RunPasses(1);
        ASSERT_EQ(game.roundPhase, Running);
        for (int s = 0; s < SLOT_COUNT; s++) {
            game.curves[s].thickness = extreme.thickness;
            game.curves[s].speed = extreme.speed;
            game.curves[s].turnRate = extreme.turnRate;
            game.curves[s].drunk = 1;
            game.curves[s].drunkUntil = TickPlus(TickCount(), 60000);
        }
        const int32_t frameLengths[] = {0, 1, 16, 250, 30000, 16, 16};
        for (int pass = 0; pass < 60; pass++) {
            HeadlessSetMsPerFlip(frameLengths[pass % 7]);
            for (int s = 0; s < SLOT_COUNT; s++) HoldControl(s, pass % 2, true);
            ASSERT_EQ(RunPasses(1), 1);
            HeadlessReleaseAll();
            for (int s = 0; s < SLOT_COUNT; s++) {
                ASSERT_TRUE(std::isfinite(game.curves[s].x) && std::isfinite(game.curves[s].y))
                    << "slot " << s << " pass " << pass;
            }
            if (game.mainState != MainMatch) break;
        }
        ShutdownGame();
    }
}

// A stall (the machine suspended for 30 s) counts as a quarter second of
// motion; ordinary frames keep their real length.
TEST(ExtremeStates, AStalledPassCountsAsAQuarterSecond) {
    StartTestGame(1, 30000);
    RunPasses(1);
    EXPECT_FLOAT_EQ(game.frameSeconds, 0.25f);
    HeadlessSetMsPerFlip(250);
    RunPasses(1);
    EXPECT_FLOAT_EQ(game.frameSeconds, 0.25f);
    HeadlessSetMsPerFlip(17);
    RunPasses(1);
    EXPECT_FLOAT_EQ(game.frameSeconds, 0.017f);
    ShutdownGame();
}
