// When and where items appear, which kinds come, and pickup along a frame's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "items/item_test_support.h"
#include "rules/items/items.h"

namespace {

constexpr int SCHNELLER = 2, ENGER = 4, PUTZKOLONNE = 9, POSITIONSTAUSCH = 10, MEDIC = 13;

// A curve at speed 32 for 1/32 s moves exactly one pixel: one probe, one pixel
// ahead of the head.
void OneProbeCurve(float x, float y, float thickness) {
    PlaceCurve(0, x, y, 0.0f);
    game.curves[0].speed = 32.0f;
    game.curves[0].thickness = thickness;
    game.frameSeconds = 0.03125f;
}

TEST(Pickup, ReachIsThicknessPlusHalfThePicture) {
    struct Case {
        float headY;
        float thickness;
        int itemY;
        bool collected;
    } cases[] = {
        {100.0f, 3.0f, 127, true},  // 27.0 from the probe (101, 100)
        {100.5f, 3.0f, 128, false}, // 27.5
        {100.5f, 3.0f, 73, false},  // 27.5 on the other side
        {100.5f, 4.0f, 128, true},  // 27.5 against a reach of 28
        {100.0f, 0.5f, 125, true},  // a thin curve still reaches 1 + 24
        {100.0f, 0.5f, 126, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "head y " << tc.headY << " thickness " << tc.thickness << " item y "
                                        << tc.itemY);
        StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        OneProbeCurve(100.0f, tc.headY, tc.thickness);
        game.fieldItems.push_back(FieldItem{101, tc.itemY, MEDIC});
        CollectItems(0);
        EXPECT_EQ(game.fieldItems.empty(), tc.collected);
        EXPECT_EQ(game.pickupNotices.size(), tc.collected ? 1u : 0u);
    }
}

TEST(Pickup, TheNoticeCarriesTheHeadingRoundedToWholeDegreesHalvesToEven) {
    const struct {
        float heading;
        int32_t whole;
    } cases[] = {{90.4f, 90}, {89.6f, 90}, {-30.5f, -30}, {-30.7f, -31}, {450.5f, 450}, {451.5f, 452}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.heading);
        StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        OneProbeCurve(300.0f, 300.0f, 3.0f);
        game.curves[0].heading = tc.heading;
        game.fieldItems.push_back(FieldItem{300, 300, MEDIC});
        CollectItems(0);
        ASSERT_EQ(game.pickupNotices.size(), 1u);
        EXPECT_EQ(game.pickupNotices[0].heading, tc.whole);
    }
}

TEST(Pickup, NothingWhenTheStepRoundsToNoProbe) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 200.0f, 200.0f, 0.0f);
    game.curves[0].speed = 30.0f;
    game.frameSeconds = 0.016f; // 0.48 px
    game.fieldItems.push_back(FieldItem{200, 200, MEDIC});
    CollectItems(0);
    EXPECT_EQ(game.fieldItems.size(), 1u);
    EXPECT_TRUE(game.pickupNotices.empty());
    game.frameSeconds = 0.017f; // 0.51 px: one probe
    CollectItems(0);
    EXPECT_TRUE(game.fieldItems.empty());
}

TEST(Pickup, TwoItemsUnderOneProbeOlderFirstTheOthersStayInOrder) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    OneProbeCurve(300.0f, 300.0f, 3.0f);
    game.curves[0].heading = 90.4f; // the notice carries the heading in whole degrees
    game.fieldItems = {FieldItem{600, 600, 0}, FieldItem{300, 301, SCHNELLER}, FieldItem{305, 300, ENGER},
                       FieldItem{50, 50, MEDIC}};
    CollectItems(0);
    ASSERT_EQ(game.fieldItems.size(), 2u);
    EXPECT_EQ(game.fieldItems[0].kind, 0);
    EXPECT_EQ(game.fieldItems[1].kind, MEDIC);
    ASSERT_EQ(game.pickupNotices.size(), 2u);
    EXPECT_EQ(game.pickupNotices[0].kind, SCHNELLER);
    EXPECT_EQ(game.pickupNotices[1].kind, ENGER);
    EXPECT_EQ(game.pickupNotices[1].x, 305);
    EXPECT_EQ(game.pickupNotices[1].y, 300);
    EXPECT_FLOAT_EQ(game.pickupNotices[0].heading, 90.0f);
    EXPECT_FLOAT_EQ(game.curves[0].speed, 62.0f);
    EXPECT_FLOAT_EQ(game.curves[0].turnRate, 300.0f);
}

// After a swap the remaining tests start from the curve's new head, but along
// the picker's own movement vector.
TEST(Pickup, LaterTestsUseTheNewHeadAndTheOwnMovement) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 100.0f, 100.0f, 0.0f);  // moving right, 10 px this frame
    PlaceCurve(1, 400.0f, 400.0f, 90.0f); // moving down
    game.frameSeconds = 0.1f;
    // clang-format off
    game.fieldItems = {
        FieldItem{101, 100, POSITIONSTAUSCH},
        FieldItem{120, 100, MEDIC},     // on the old path: no longer reached
        FieldItem{430, 400, SCHNELLER}, // 20 px right of the new path's end, 31.6 from a downward one
    };
    // clang-format on
    CollectItems(0);
    ASSERT_EQ(game.fieldItems.size(), 1u);
    EXPECT_EQ(game.fieldItems[0].kind, MEDIC);
    ASSERT_EQ(game.pickupNotices.size(), 2u);
    EXPECT_EQ(game.pickupNotices[1].kind, SCHNELLER);
    EXPECT_FLOAT_EQ(game.pickupNotices[1].heading, 90.0f); // the heading it now has
    EXPECT_FLOAT_EQ(game.curves[0].x, 400.0f);
    EXPECT_FLOAT_EQ(game.curves[0].speed, 130.0f);
    EXPECT_FLOAT_EQ(game.curves[1].x, 100.0f);
}

// Many placements with the item due every time.
std::vector<FieldItem> SpawnMany(int count) {
    std::vector<FieldItem> placed;
    for (int i = 0; i < count; i++) {
        game.fieldItems.clear();
        game.nextItemTick = 0;
        SpawnItem();
        if (!game.fieldItems.empty()) placed.push_back(game.fieldItems[0]);
    }
    return placed;
}

TEST(Spawning, PlacementRangesWithAndWithoutWalls) {
    // clang-format off
    struct Case {
        int mode;
        int32_t wallMs; // time since wallStart
        int32_t lo, hi;
    } cases[] = {
        {0, 25000, 24, 676},  // no walls: the width plays no part
        {4, 0, 0, 700},
        {4, 25000, 100, 600},
        {4, 25249, 100, 600},
        {4, 87500, 350, 350}, // the walls meet: only the centre is left
    };
    // clang-format on
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode << " walls for " << tc.wallMs << " ms");
        StartTestGame({.mode = tc.mode, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        game.wallStart = TEST_NOW - tc.wallMs;
        std::vector<FieldItem> placed = SpawnMany(20000);
        ASSERT_EQ(placed.size(), 20000u);
        int32_t lo = INT_MAX, hi = INT_MIN;
        for (const FieldItem& item : placed) {
            lo = std::min({lo, item.x, item.y});
            hi = std::max({hi, item.x, item.y});
        }
        EXPECT_EQ(lo, tc.lo);
        EXPECT_EQ(hi, tc.hi);
    }
}

// The random draws of a placement come in the order x, y, kind, next tick, so
// a seed replays the same game. Mode 0 weighs every kind 1: the kind is the draw.
TEST(Spawning, DrawsXThenYThenKindThenTheNextTick) {
    for (uint32_t seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        StartTestGame({.seed = seed, .mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        const int32_t x = RandomUpTo(652), y = RandomUpTo(652), kind = RandomUpTo(13), wait = RandomUpTo(3000);
        StartTestGame({.seed = seed, .mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        game.nextItemTick = TEST_NOW - 1;
        SpawnItem();
        ASSERT_EQ(game.fieldItems.size(), 1u);
        EXPECT_EQ(game.fieldItems[0].x, 24 + x);
        EXPECT_EQ(game.fieldItems[0].y, 24 + y);
        EXPECT_EQ(game.fieldItems[0].kind, kind);
        EXPECT_EQ(game.nextItemTick, TEST_NOW + 2000 + wait);
    }
}

TEST(Spawning, NoItemOnceTheWallsHaveClosedTheFieldButTheNextIsScheduled) {
    StartTestGame({.mode = 4, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    game.wallStart = TEST_NOW - 87750; // width 351
    game.nextItemTick = TEST_NOW - 1;
    SpawnItem();
    EXPECT_TRUE(game.fieldItems.empty());
    EXPECT_GE(game.nextItemTick, TEST_NOW + 2000);
    EXPECT_LE(game.nextItemTick, TEST_NOW + 5000);
}

TEST(Spawning, ModeWithoutItemsNeverPlacesOrReschedules) {
    StartTestGame({.mode = 1, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    for (int32_t stale : {0, TEST_NOW - 1, -5}) {
        game.nextItemTick = stale;
        for (int i = 0; i < 200; i++) SpawnItem();
        ScheduleNextItem();
        EXPECT_TRUE(game.fieldItems.empty());
        EXPECT_EQ(game.nextItemTick, stale);
    }
}

TEST(Spawning, OnlyOnceTheTickIsPast) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    game.nextItemTick = TEST_NOW;
    SpawnItem();
    EXPECT_TRUE(game.fieldItems.empty());
    HeadlessAdvanceClock(1);
    SpawnItem();
    SpawnItem(); // the next one is seconds away
    EXPECT_EQ(game.fieldItems.size(), 1u);
}

TEST(Spawning, NextItemTimesPerModeAndExactAtLargeTicks) {
    struct Case {
        int mode;
        int32_t now;
        int32_t lo, hi;
    } cases[] = {
        {0, TEST_NOW, 2000, 5000},
        {3, TEST_NOW, 200, 500},
        {0, 2000000001, 2000, 5000}, // a float would round this tick to a multiple of 128
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode << " now " << tc.now);
        StartTestGame({.mode = tc.mode, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        HeadlessSetClock(tc.now);
        int32_t lo = INT_MAX, hi = INT_MIN;
        bool odd = false;
        for (int i = 0; i < 20000; i++) {
            ScheduleNextItem();
            int32_t wait = game.nextItemTick - tc.now;
            lo = std::min(lo, wait);
            hi = std::max(hi, wait);
            odd = odd || (wait % 2 != 0);
        }
        EXPECT_EQ(lo, tc.lo);
        EXPECT_EQ(hi, tc.hi);
        EXPECT_TRUE(odd);
    }
}

// A scale of 0.5 makes every odd draw a tie, which goes to the even neighbour.
TEST(Spawning, NextItemTimeRoundsHalvesToEven) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    game.gameModes[0].itemIntervalScale = 0.5f;
    std::map<int32_t, int> waits;
    for (int i = 0; i < 30000; i++) {
        ScheduleNextItem();
        waits[game.nextItemTick - TEST_NOW]++;
    }
    // A wait w comes from the draw 2w, and from the ties 2w - 1 and 2w + 1 only
    // when w is even: three draws for each even wait, one for each odd one.
    // Rounding halves up would make that two and two.
    int oddTotal = 0, evenTotal = 0;
    for (auto [wait, count] : waits) {
        EXPECT_GE(wait, 1000);
        EXPECT_LE(wait, 2500);
        (wait % 2 ? oddTotal : evenTotal) += count;
    }
    EXPECT_NEAR(oddTotal / 30000.0, 0.25, 0.02);
    EXPECT_NEAR(evenTotal / 30000.0, 0.75, 0.02);
}

TEST(Spawning, KindFromTheDrawByTheModesWeights) {
    struct Case {
        int mode;
        int32_t r;
        int32_t kind;
    } cases[] = {
        {3, 0, 0},   {3, 1, PUTZKOLONNE}, {4, 0, 0}, {4, 8, 8}, {4, 9, PUTZKOLONNE}, {4, 13, PUTZKOLONNE},
        {4, 14, 10}, {4, 17, MEDIC},      {0, 0, 0}, {0, 9, 9}, {0, 13, MEDIC},
    };
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode << " r " << tc.r);
        game.modeIndex = tc.mode;
        EXPECT_EQ(ItemKindForDraw(tc.r), tc.kind);
    }
}

TEST(Spawning, KindsOverManyItemsFollowTheWeights) {
    struct Case {
        int mode;
        double share[ITEM_KIND_COUNT];
    } cases[] = {
        {0,
         {1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14., 1 / 14.,
          1 / 14., 1 / 14.}},
        {3, {0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0}},
        {4,
         {1 / 18., 1 / 18., 1 / 18., 1 / 18., 1 / 18., 1 / 18., 1 / 18., 1 / 18., 1 / 18., 5 / 18., 1 / 18., 1 / 18.,
          1 / 18., 1 / 18.}},
    };
    const int draws = 36000;
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode);
        StartTestGame({.seed = 7, .mode = tc.mode, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        game.wallStart = TEST_NOW; // walls of width 0 in mode 4
        int counts[ITEM_KIND_COUNT] = {};
        for (const FieldItem& item : SpawnMany(draws)) counts[item.kind]++;
        for (int k = 0; k < ITEM_KIND_COUNT; k++) {
            SCOPED_TRACE(k);
            if (tc.share[k] == 0) {
                EXPECT_EQ(counts[k], 0);
            } else {
                EXPECT_NEAR(counts[k] / double(draws), tc.share[k], 0.012);
            }
        }
    }
}

} // namespace
