// The whole game under conditions players and packagers produce: many
// matches in a row, broken or missing pictures, curves driven to the extremes
// of their values, a suspended machine, a tick counter about to overflow.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "data/game_state.h"
#include "data/keys.h"
#include "data/round_phase.h"
#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "rules/items/items.h"
#include "rules/modes/modes.h"
#include "rules/players/players.h"
#include "rules/round/phases.h"
#include "shell/shell.h"
#include "support/test_game.h"

namespace fs = std::filesystem;

namespace {
std::atomic<bool> refuseLargeBlocks{false};
}

// Replaced for this test program: AllocationFailuresLeaveThePictureOut turns
// large blocks down.
void* operator new(std::size_t size) {
    if (refuseLargeBlocks && size >= (8u << 20)) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const char* const PICTURES[] = {
    "items/dicker.png",        "items/duenner.png", "items/schneller.png",     "items/langsamer.png",
    "items/enger.png",         "items/weiter.png",  "items/unsichtbar.png",    "items/unsterblich.png",
    "items/joker.png",         "items/putzen.png",  "items/tauschen.png",      "items/drunken.png",
    "items/explosion.png",     "items/medic.png",   "modi/normal.png",         "modi/classic.png",
    "modi/x2.5.png",           "modi/ayce.png",     "modi/psychiatrie.png",    "images/flash_red.png",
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

void PutBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// A legal RGBA picture of one colour with as many pixels as the loader takes.
std::string LargestLegalPicture() {
    const uint32_t width = 1024;
    const uint32_t height = 2048;
    std::string raw;
    for (uint32_t y = 0; y < height; y++) {
        raw.push_back(0);
        for (uint32_t x = 0; x < width; x++) raw.append("\x90\x30\x60\xff", 4);
    }
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
              9);
    packed.resize(packedSize);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    auto chunk = [&file](const char* type, const std::string& data) {
        PutBigEndian(file, static_cast<uint32_t>(data.size()));
        const std::string body = std::string(type, 4) + data;
        file += body;
        PutBigEndian(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    };
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.append("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", "");
    return file;
}

} // namespace

// Every one of the 23 pictures a legal file of the largest size: memory once
// they are loaded does not depend on the files, since each picture is kept
// at the size it is shown at.
TEST_F(BrokenAssets, PicturesAreKeptAtTheSizeTheyAreShownAt) {
    StartWithRoot();
    const size_t shipped = HeldPictureBytes();
    const std::string big = LargestLegalPicture();
    for (const char* picture : PICTURES) std::ofstream(root_ / picture, std::ios::binary) << big;
    LoadAssets();
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        EXPECT_EQ(SpriteWidth(game.itemKinds[k].sprite), 48);
        EXPECT_EQ(SpriteHeight(game.itemKinds[k].sprite), 48);
    }
    EXPECT_EQ(SpriteWidth(game.gameModes[0].sprite), 240);
    EXPECT_EQ(SpriteHeight(game.gameModes[0].sprite), 100);
    EXPECT_EQ(SpriteWidth(game.PausePicture), 1024);
    EXPECT_EQ(SpriteHeight(game.PausePicture), 768);
    EXPECT_EQ(SpriteWidth(game.FloorPicture), 700);
    EXPECT_EQ(SpriteHeight(game.FloorPicture), 700);
    EXPECT_LE(HeldPictureBytes(), shipped + (16u << 20)) << "shipped pictures: " << shipped << " bytes";
    PlayAShortGame();
}

// Out of memory while loading, each picture that cannot be held is left out
// and the game goes on. In a child process, every block of 8 MiB or more
// that C++ code asks for is refused (a picture's pixels take 8 MiB), as an exhausted machine would.
TEST_F(BrokenAssets, AllocationFailuresLeaveThePictureOut) {
    const std::string big = LargestLegalPicture();
    for (const char* picture : PICTURES) std::ofstream(root_ / picture, std::ios::binary) << big;
    StartTestGame();
    SetAssetRoot(root_.string());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        refuseLargeBlocks = true;
        LoadAssets();
        int leftOut = 0;
        for (int k = 0; k < ITEM_KIND_COUNT; k++) leftOut += game.itemKinds[k].quad == 0;
        JoinSlot(0, 2);
        JoinSlot(1, 3);
        HeadlessSetKey(KEY_SPACE, true);
        RunPasses(1);
        HeadlessSetKey(KEY_SPACE, false);
        if (RunPasses(200) != 200 || game.mainState != MainMatch) _exit(4);
        _exit(leftOut == ITEM_KIND_COUNT ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "4: the game stopped, 5: a picture was kept although it could not be";
    ShutdownGame();
}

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
        StartTestGame({.seed = 3, .msPerFlip = 16});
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
    StartTestGame({.seed = 1, .msPerFlip = 30000});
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
