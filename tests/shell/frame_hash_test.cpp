// A long seeded match, hashed frame by frame. Speed work on the renderer must
// not change one pixel of one frame: the hashes were recorded before that
// work (and are the same with every disc filled on its own) and stay fixed. A deliberate change
// of the game's pictures records them anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "data/round_phase.h"
#include "rules/round/phases.h"
#include "support/test_game.h"

namespace {

// FNV-1a over whole pixels, folded over every presented frame.
uint64_t FoldFrame(uint64_t hash, const std::vector<uint32_t>& frame) {
    for (uint32_t pixel : frame) {
        hash ^= pixel;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// All ten seats in one mode, every player steering at random (a fresh choice
// every few frames), rounds running into each other until `passes` frames
// were presented. With `thick` the curves start at thickness 200 near the
// field's edges, so that their discs wrap and overlap in large batches.
uint64_t MatchHash(int mode, int passes, bool thick) {
    StartTestGame({.seed = 7 + static_cast<uint32_t>(mode), .msPerFlip = 16});
    for (int s = 0; s < SLOT_COUNT; s++) JoinSlot(s, s + 1);
    game.modeIndex = mode;
    game.mainState = MainMatch;
    game.roundPhase = ::Setup;
    std::mt19937 chance(1000 + mode);
    int held[SLOT_COUNT] = {};
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int pass = 0; pass < passes; pass++) {
        if (thick && game.roundPhase == Running) {
            for (int s = 0; s < SLOT_COUNT; s++) {
                if (game.curves[s].thickness < 200.0f) game.curves[s].thickness = 200.0f;
            }
        }
        if (pass % 6 == 0) {
            for (int s = 0; s < SLOT_COUNT; s++) {
                if (held[s] != 0) HoldControl(s, held[s] - 1, false);
                held[s] = std::uniform_int_distribution<int>(0, 2)(chance);
                if (held[s] != 0) HoldControl(s, held[s] - 1, true);
            }
        }
        if (RunPasses(1) != 1) break;
        hash = FoldFrame(hash, HeadlessLastFrame());
    }
    EXPECT_EQ(HeadlessFrameCount(), passes);
    // The frames must have seen curves die, not only run.
    int points = 0;
    for (int s = 0; s < SLOT_COUNT; s++) points += game.slots[s].points;
    EXPECT_GT(points, 0) << "mode " << mode;
    return hash;
}

TEST(FrameHash, SeededMatchesGiveTheRecordedFrames) {
    struct Case {
        int mode;
        int passes;
        bool thick;
        uint64_t hash;
    };
    const Case cases[] = {
        {0, 1500, false, 10628758218094285525ull}, {1, 1500, false, 15312229631983124122ull},
        {2, 1500, false, 3217086667387033734ull},  {3, 1500, false, 11660749895693054547ull},
        {4, 1500, false, 6319983046263744481ull},  {3, 400, true, 18084251563803449429ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchHash(c.mode, c.passes, c.thick), c.hash)
            << "mode " << c.mode << (c.thick ? ", thick curves" : "");
    }
}

} // namespace
