// A long headless run of the real main loop: ten seats of random players over
// all five modes, with random pauses, escapes, re-joins, uneven frame times
// and now and then a frame of 30 s. Meant to run under AddressSanitizer and
// UndefinedBehaviorSanitizer, which turn any memory fault into a failure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "data/game_state.h"
#include "data/keys.h"
#include "data/round_phase.h"
#include "platform/headless.h"
#include "rules/players/players.h"
#include "rules/round/phases.h"
#include "shell/shell.h"

namespace {

int FramesToRun() {
    const char* text = std::getenv("SCHLINGORA_SOAK_FRAMES");
    return text ? std::atoi(text) : 200000;
}

void SetControl(int slot, int which, bool held) {
    const PlayerSlot& s = game.slots[slot];
    int code = which == 0 ? s.leftCode : s.rightCode;
    if (s.isKeyboard) {
        HeadlessSetKey(code, held);
    } else {
        HeadlessSetMouseButton(code, held);
    }
}

struct SoakCounts {
    int matchesStarted = 0;
    int matchesFinished = 0; // reached the results screen
    int matchesLeft = 0;     // left with Escape
    int longestMatchFrames = 0;
    size_t mostTrailDots = 0;
    size_t mostItems = 0;
};

} // namespace

TEST(Soak, RandomPlayersOverAllModesKeepTheGameSound) {
    HeadlessOptions options;
    options.seed = 20261218;
    options.captureFrames = false;
    UseHeadlessBackend(options);
    ASSERT_EQ(StartGame(), 0);

    std::mt19937 chance(7);
    auto oneIn = [&](int n) { return std::uniform_int_distribution<int>(1, n)(chance) == 1; };
    auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(chance); };

    SoakCounts counts;
    int frames = FramesToRun();
    int matchFrames = 0;
    int seatsWanted = 1;
    uint8_t previousState = game.mainState;

    for (int frame = 0; frame < frames; frame++) {
        HeadlessReleaseAll();
        // Uneven frame times, a pass within one millisecond now and then, and
        // rarely a suspended machine.
        int32_t ms = oneIn(20000) ? 30000 : (oneIn(50) ? 0 : 4 + upTo(30));
        HeadlessSetMsPerFlip(ms);

        if (game.mainState == MainLobby) {
            int joined = 0;
            for (int s = 0; s < SLOT_COUNT; s++) joined += game.slots[s].colour > 0;
            if (joined < seatsWanted) {
                SetControl(upTo(SLOT_COUNT - 1), upTo(1), frame % 2 == 0);
            } else if (oneIn(4)) {
                HeadlessSetKey(oneIn(2) ? KEY_F1 : KEY_F2, frame % 2 == 0);
            } else if (frame % 2 == 0) {
                HeadlessSetKey(KEY_SPACE, true);
            }
        } else if (game.mainState == MainMatch) {
            for (int s = 0; s < SLOT_COUNT; s++) {
                SetControl(s, 0, upTo(3) == 0);
                SetControl(s, 1, upTo(3) == 0);
            }
            if (oneIn(3000)) HeadlessSetKey(KEY_P, true);
            if (game.roundPhase == Paused && oneIn(30)) HeadlessSetKey(KEY_P, true);
            if (oneIn(40000)) HeadlessSetKey(KEY_ESCAPE, true);
        } else if (game.mainState == MainResults && frame % 2 == 0) {
            HeadlessSetKey(oneIn(2) ? KEY_SPACE : KEY_ESCAPE, true);
        }

        ASSERT_TRUE(RunLoopPass()) << "the loop ended at frame " << frame;

        if (previousState != MainMatch && game.mainState == MainMatch) {
            counts.matchesStarted++;
            matchFrames = 0;
            seatsWanted = 1 + upTo(SLOT_COUNT - 1);
        }
        if (previousState == MainMatch && game.mainState == MainResults) counts.matchesFinished++;
        if (previousState == MainMatch && game.mainState == MainLobby) counts.matchesLeft++;
        if (game.mainState == MainMatch) {
            matchFrames++;
            if (matchFrames > counts.longestMatchFrames) counts.longestMatchFrames = matchFrames;
        }
        previousState = game.mainState;

        for (int s = 0; s < SLOT_COUNT; s++) {
            const CurveState& c = game.curves[s];
            ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.heading))
                << "slot " << s << " at frame " << frame;
            if (game.mainState == MainMatch && game.slots[s].colour > 0 && game.slots[s].alive &&
                game.roundPhase == Running) {
                // A living head never strays far off the field: wrapping brings
                // it back, and a gap lasts well under two field widths.
                ASSERT_LT(std::fabs(c.x - 350.0f), 2000.0f) << "slot " << s << " at frame " << frame;
                ASSERT_LT(std::fabs(c.y - 350.0f), 2000.0f) << "slot " << s << " at frame " << frame;
            }
        }
        counts.mostTrailDots = std::max(counts.mostTrailDots, game.trailDots.size());
        counts.mostItems = std::max(counts.mostItems, game.fieldItems.size());
        // Dots ripen within a few frames; only dead curves leave stale ones.
        ASSERT_LT(game.trailDots.size(), 200000u) << "frame " << frame;
        ASSERT_LT(game.scorePopups.size(), 1000u) << "frame " << frame;
        ASSERT_LT(game.pickupNotices.size(), 1000u) << "frame " << frame;
        ASSERT_LE(game.mainState, MainResults);
        ASSERT_LE(game.roundPhase, Resuming);
        if ((frame + 1) % 25000 == 0) {
            std::printf("soak: %d frames, %d matches started\n", frame + 1, counts.matchesStarted);
            std::fflush(stdout);
        }
    }
    ShutdownGame();

    std::printf(
        "soak: %d frames, %d matches started, %d finished, %d left with Escape, "
        "longest match %d frames, at most %zu trail dots and %zu items\n",
        frames, counts.matchesStarted, counts.matchesFinished, counts.matchesLeft, counts.longestMatchFrames,
        counts.mostTrailDots, counts.mostItems);
    EXPECT_GT(counts.matchesStarted, 0);
    // Every match but the one still running has reached the results or the lobby.
    EXPECT_GE(counts.matchesFinished + counts.matchesLeft, counts.matchesStarted - 1);
    if (frames >= 200000) {
        EXPECT_GE(counts.matchesFinished, 5);
    }
}
