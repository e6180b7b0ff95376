// What the game plays, and when: the headless backend records every clip
// with the tick it started on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/keys.h"
#include "data/round_phase.h"
#include "platform/headless.h"
#include "platform/platform_internal.h"
#include "round/round_support.h"
#include "rules/round/phases.h"
#include "sound/sounds.h"

namespace {

// Plays lobby and match scenes on the headless backend and compares the clips it logged with the
// expected ones, by kind, order, tick or pan. Each test starts a fresh game, and those that care
// only about later sounds note the log's length first and read on from there. The wall tone is no
// clip, so it is checked through its current pitch and volume. The mute tests also look at the
// bottom right corner of the frame.
constexpr int KIND_THICKER = 0;
constexpr int KIND_FASTER = 2;
constexpr int KIND_RANDOM = 8;
constexpr int KIND_CLEAN = 9;
constexpr int KIND_SWAP = 10;
constexpr int KIND_EXPLOSION = 12;
constexpr int WALL_MODE = 4;

// The game sounds recorded since `from`, as GameSound values.
std::vector<int> SoundsSince(size_t from = 0) {
    std::vector<int> played;
    const std::vector<HeadlessSound>& log = HeadlessSounds();
    for (size_t i = from; i < log.size(); i++) {
        // A clip that is none of the game's sounds stays in the list as -1, so it breaks the
        // comparison instead of vanishing.
        int which = -1;
        for (int s = 0; s < GAME_SOUND_COUNT; s++) {
            if (game.sounds[s] == log[i].sound) which = s;
        }
        played.push_back(which);
    }
    return played;
}

std::vector<int32_t> TicksOf(int sound) {
    // Keeps the order of the log, and counts from its beginning, start-up included.
    std::vector<int32_t> ticks;
    for (const HeadlessSound& s : HeadlessSounds()) {
        if (s.sound == game.sounds[sound]) ticks.push_back(s.tick);
    }
    return ticks;
}

// Puts an item of `kind` on slot 0's path a few pixels ahead.
void ItemAhead(int kind) {
    const CurveState& c = game.curves[0];
    // Adding to x is ahead only for a head moving right, so callers place slot 0 with heading 0
    // first.
    game.fieldItems.push_back({static_cast<int32_t>(c.x) + 3, static_cast<int32_t>(c.y), kind});
}

} // namespace

TEST(Sounds, EverySoundIsShortQuietEnoughAndStartsAndEndsSoftly) {
    StartTestGame();
    for (int s = 0; s < GAME_SOUND_COUNT; s++) {
        SCOPED_TRACE(s);
        const int n = SoundClipLength(game.sounds[s]);
        const float* samples = SoundClipSamples(game.sounds[s]);
        ASSERT_GT(n, 0);
        // 48000 * 7 / 10 is 33600 samples.
        EXPECT_LE(n, 48000 * 7 / 10) << "longer than 0.7 s";
        float peak = 0.0f;
        for (int i = 0; i < n; i++) peak = std::fmax(peak, std::fabs(samples[i]));
        EXPECT_GE(peak, 0.2f);
        EXPECT_LE(peak, 0.8f);
        // No click: the first and last millisecond stay well below the peak.
        for (int i : {0, 1, 47, n - 48, n - 1}) EXPECT_LT(std::fabs(samples[i]), 0.5f * peak) << i;
    }
}

TEST(Sounds, CountInTicksOnEachHalfSecondThenTheStartTone) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchSetup});
    RunPasses(1); // the set-up pass, at the tick the pre-start begins
    const int32_t start = game.phaseStart;
    ASSERT_TRUE(RunUntilPhase(Running));
    // 16 ms passes: the first pass at or after each half second.
    const std::vector<int32_t> wantTicks = {start, start + 512, start + 1008, start + 1504};
    // Passes fall on multiples of 16: 500 is first reached at 512 (32 passes), 1000 at 1008 (63)
    // and 1500 at 1504 (94). 2000 is itself a multiple, but the pre-start ends only once it is
    // exceeded, hence 2016 below.
    EXPECT_EQ(TicksOf(SOUND_COUNT_IN), wantTicks);
    // Running begins in the first pass past 2000 ms.
    EXPECT_EQ(TicksOf(SOUND_ROUND_START), std::vector<int32_t>{start + 2016});
}

TEST(Sounds, DeathCrashIsPannedByTheHeadAndTheLastDeathEndsWithAPhrase) {
    struct Case {
        float x;
        float pan;
    };
    // pan = x / 350 - 1 over the 700-pixel field.
    for (const Case c : {Case{70.0f, -0.8f}, Case{350.0f, 0.0f}, Case{630.0f, 0.8f}}) {
        StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
        PlaceHead(0, c.x, 350.0f, 0.0f);
        // Slot 1 is kept well away from slot 0, so that only slot 0 dies.
        PlaceHead(1, 350.0f, 100.0f, 180.0f);
        BlockAhead(0);
        const size_t before = HeadlessSounds().size();
        ASSERT_TRUE(RunUntilPhase(RoundOver, 20));
        // With two seats the first death also ends the round, so the phrase follows the crash
        // directly.
        EXPECT_EQ(SoundsSince(before), (std::vector<int>{SOUND_CRASH, SOUND_ROUND_WON}));
        // The first entry after the mark is the crash. The head may move a little before it hits;
        // 0.02 of pan allows for 7 pixels.
        EXPECT_NEAR(HeadlessSounds()[before].pan, c.pan, 0.02f) << c.x;
    }
}

TEST(Sounds, PickupsSoundByBadgeColourAndFieldItemsAddTheirOwn) {
    struct Case {
        int kind;
        std::vector<int> sounds;
    };
    const Case cases[] = {
        {KIND_THICKER, {SOUND_PICK_OTHERS}},         {KIND_FASTER, {SOUND_PICK_SELF}},
        {KIND_RANDOM, {SOUND_PICK_CHANCE}},          {KIND_CLEAN, {SOUND_PICK_FIELD, SOUND_CLEAN_FIELD}},
        {KIND_SWAP, {SOUND_PICK_FIELD, SOUND_SWAP}}, {KIND_EXPLOSION, {SOUND_PICK_FIELD, SOUND_EXPLOSION}},
    };
    for (const Case& c : cases) {
        StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
        PlaceHead(0, 350.0f, 350.0f, 0.0f);
        PlaceHead(1, 350.0f, 100.0f, 180.0f);
        ItemAhead(c.kind);
        // Taken after the scene is set, so that sounds from reaching the running round do not
        // count.
        const size_t before = HeadlessSounds().size();
        RunPasses(1);
        // An item still lying there would mean that the head missed it and the sound check proved
        // nothing.
        EXPECT_TRUE(game.fieldItems.empty()) << c.kind;
        EXPECT_EQ(SoundsSince(before), c.sounds) << "kind " << c.kind;
    }
}

TEST(Sounds, LobbyBlipsOnColourStepsAndClicksOnModeTurns) {
    StartTestGame();
    const size_t before = HeadlessSounds().size();
    TapKey(game.slots[0].rightCode); // joins
    TapKey(game.slots[0].rightCode); // next colour
    TapKey(KEY_F2);
    TapKey(KEY_F1);
    TapKey(game.slots[0].leftCode);
    // The whole list is compared, so a tap that made no sound, or two, would fail as well.
    EXPECT_EQ(SoundsSince(before), (std::vector<int>{SOUND_LOBBY_BLIP, SOUND_LOBBY_BLIP, SOUND_MODE_CLICK,
                                                     SOUND_MODE_CLICK, SOUND_LOBBY_BLIP}));
}

TEST(Sounds, PauseAndResumeClickAndTheResumeCountsIn) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    PlaceHead(0, 350.0f, 350.0f, 0.0f);
    PlaceHead(1, 350.0f, 100.0f, 180.0f);
    const size_t before = HeadlessSounds().size();
    TapKey(KEY_P);
    ASSERT_EQ(game.roundPhase, Paused);
    TapKey(KEY_P);
    ASSERT_EQ(game.roundPhase, Resuming);
    // The first count-in comes with the resume itself, not half a second later.
    EXPECT_EQ(SoundsSince(before), (std::vector<int>{SOUND_PAUSE_CLICK, SOUND_PAUSE_CLICK, SOUND_COUNT_IN}));
}

TEST(Sounds, TheSameSoundStartsAtMostFourTimesInASecond) {
    StartTestGame();
    // No passes run in this test, so the clock moves only where it is set.
    HeadlessSetClock(100000);
    for (int i = 0; i < 10; i++) PlayGameSound(SOUND_CRASH, 0.0f); // ten deaths in one frame
    EXPECT_EQ(TicksOf(SOUND_CRASH).size(), 4u);
    PlayGameSound(SOUND_EXPLOSION); // another sound is not held back
    EXPECT_EQ(TicksOf(SOUND_EXPLOSION).size(), 1u);
    // 999 ms after the four starts they still count, so this one is refused.
    HeadlessSetClock(100999);
    PlayGameSound(SOUND_CRASH);
    EXPECT_EQ(TicksOf(SOUND_CRASH).size(), 4u);
    // At exactly 1000 ms they no longer count. All four places come free together, and six of the
    // ten starts are refused again.
    HeadlessSetClock(101000);
    for (int i = 0; i < 10; i++) PlayGameSound(SOUND_CRASH);
    EXPECT_EQ(TicksOf(SOUND_CRASH).size(), 8u) << "the four starts of a second ago are free again";
}

TEST(Sounds, TheRateLimitHoldsAcrossTheTickCounterWrapping) {
    StartTestGame();
    HeadlessSetClock(static_cast<int32_t>(0xFFFFFF00u)); // 256 ms before the wrap
    for (int i = 0; i < 4; i++) PlayGameSound(SOUND_CRASH);
    // From 0xFFFFFF00 to 0x100 is 0x200 ticks modulo 2^32, still within the second, so the fifth
    // start is refused.
    HeadlessSetClock(0x100); // 512 ms later
    PlayGameSound(SOUND_CRASH);
    EXPECT_EQ(TicksOf(SOUND_CRASH).size(), 4u);
    // 0x400 ticks after the first four, which is past the second.
    HeadlessSetClock(0x300); // 1024 ms later
    PlayGameSound(SOUND_CRASH);
    EXPECT_EQ(TicksOf(SOUND_CRASH).size(), 5u);
}

TEST(Sounds, TheWallToneRisesAsTheWallsCloseAndStopsOutsideTheRunningRound) {
    StartTestGame({.mode = WALL_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    PlaceHead(0, 350.0f, 350.0f, 0.0f);
    // Closer to the middle than in the other tests: walls 175 wide leave only 175 to 525 free, and
    // a head at y = 100 would be inside them.
    PlaceHead(1, 350.0f, 300.0f, 180.0f);
    game.wallStart = TickCount(); // walls at width 0 now
    RunPasses(1);
    const float early = HeadlessToneHz();
    EXPECT_NEAR(early, 55.0f, 0.5f);
    EXPECT_GT(HeadlessToneVolume(), 0.0f);
    EXPECT_LE(HeadlessToneVolume(), 0.1f) << "quiet";
    // The walls grow one pixel every 250 ms, so a start 43750 ms ago gives width 175.
    game.wallStart = TickCount() - 250 * 175; // width 175: half way closed
    RunPasses(1);
    // Half way closed, the pitch is one and a half times the 55 Hz it began with.
    EXPECT_NEAR(HeadlessToneHz(), 82.5f, 0.5f);
    TapKey(KEY_P);
    EXPECT_EQ(HeadlessToneVolume(), 0.0f) << "paused";
}

TEST(Sounds, NoToneWithoutWalls) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    RunPasses(3);
    EXPECT_EQ(HeadlessToneVolume(), 0.0f);
}

TEST(Sounds, MKeySilencesEverythingShowsTheMarkAndANotice) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    PlaceHead(0, 70.0f, 350.0f, 0.0f);
    PlaceHead(1, 350.0f, 100.0f, 180.0f);
    ASSERT_EQ(CountLitFramePixels(984, 730, 40, 38), 0) << "the corner is empty with sound on";
    TapKey(KEY_M);
    EXPECT_EQ(game.soundOff, 1);
    // The mark's area begins at x = 990 and the notice's ends at 983, so each can be counted
    // without the other.
    EXPECT_GT(CountFramePixels(990, 738, 24, 22, 0x00A0A0A0), 30) << "crossed speaker";
    EXPECT_GT(CountLitFramePixels(880, 736, 104, 22), 20) << "\"Ton aus\" beside it";
    const size_t before = HeadlessSounds().size();
    BlockAhead(0);
    ASSERT_TRUE(RunUntilPhase(RoundOver, 20));
    // One more pass, in case a sound came late.
    RunPasses(1);
    EXPECT_TRUE(SoundsSince(before).empty()) << "muted";

    // The notice goes after a moment; the mark stays.
    HeadlessSetMsPerFlip(100);
    // 16 passes of 100 ms make 1600 ms.
    RunPasses(16);
    EXPECT_EQ(CountLitFramePixels(880, 736, 104, 22), 0);
    EXPECT_GT(CountFramePixels(990, 738, 24, 22, 0x00A0A0A0), 30);

    TapKey(KEY_M);
    EXPECT_EQ(game.soundOff, 0);
    EXPECT_EQ(CountFramePixels(990, 738, 24, 22, 0x00A0A0A0), 0);
    EXPECT_GT(CountLitFramePixels(880, 736, 104, 22), 20) << "\"Ton an\"";
}

TEST(Sounds, NoMarkOnThePauseScreen) {
    StartTestGame({.mode = QUIET_MODE, .slots = {0, 1}, .stage = TestStage::MatchRunning, .gapsOff = true});
    PlaceHead(0, 350.0f, 350.0f, 0.0f);
    PlaceHead(1, 350.0f, 100.0f, 180.0f);
    TapKey(KEY_M);
    HeadlessSetMsPerFlip(100);
    // Waiting out the notice leaves the mark as the only thing that could still show up in the
    // corner.
    RunPasses(16); // the notice is gone
    TapKey(KEY_P);
    ASSERT_EQ(game.roundPhase, Paused);
    for (int y = 730; y < 768; y++) {
        for (int x = 880; x < 1024; x++) {
            // The pause picture may have lit pixels of its own here, so the frame is compared with
            // it rather than with black. ASSERT stops at the first difference instead of reporting
            // thousands.
            ASSERT_EQ(HeadlessLastFramePixel(x, y), PicturePixel(game.PausePicture, x, y)) << x << "," << y;
        }
    }
}
