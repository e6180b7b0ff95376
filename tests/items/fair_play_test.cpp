// Field effects that must never kill a player for nothing: the picker of an
// "Explosion" and the curves handed round by "Positionstausch".
#include <gtest/gtest.h>

#include "items/item_test_support.h"

namespace {

constexpr int EXPLOSION = 12;

// A match in the given mode with the slots taking part, the field clean, no
// item due, and the curves placed by the test.
void QuietMatch(int mode, std::initializer_list<int> slots) {
    StartRunningMatch(mode, slots);
    game.fieldItems.clear();
    game.nextItemTick = TickCount() + FAR_AWAY_MS;
    ResetField();
    game.trailDots.clear();
}

// An immortal curve far off keeps the round going whatever happens to the others.
void ImmortalBystander(int slot, float x, float y, float heading) {
    PlaceCurve(slot, x, y, heading);
    game.curves[slot].immortal = 1;
    game.curves[slot].immortalUntil = TickCount() + FAR_AWAY_MS;
}

// The picker of slot 0 runs over an "Explosion" at its head.
void PickExplosion(float x, float y, float heading, float thickness) {
    PlaceCurve(0, x, y, heading);
    game.curves[0].thickness = thickness;
    game.fieldItems.push_back(FieldItem{RoundEven(x), RoundEven(y), EXPLOSION});
    RunPasses(1);
    ASSERT_TRUE(game.fieldItems.empty()) << "the explosion was not picked up";
}

// Large blasts wrap round the field onto the picker's way ahead; it must
// survive its blast and the next half second straight on, in every mode.
TEST(ExplosionFairPlay, ThePickerNeverDiesOfItsOwnBlast) {
    struct Case {
        int mode;
        float thickness;
        float heading;
        float x, y;
    } cases[] = {
        {2, 11.0f, 0.0f, 350, 350},   // the copy on the right covers the head
        {0, 35.0f, 0.0f, 350, 350},   // the copy ends inside the probes' reach
        {2, 10.0f, 0.0f, 350, 350},   // the copy ends 37 px ahead
        {0, 34.0f, 0.0f, 350, 350},   // the copy ends 17 px ahead
        {2, 15.5f, 45.0f, 350, 350},  // one "Dicker" in "Mal 2,5", diagonal
        {2, 15.5f, 200.0f, 120, 600}, // near a corner
        {0, 60.0f, 270.0f, 500, 90},
        {2, 40.0f, 90.0f, 200, 200},  // the blast covers the whole field
        {4, 30.0f, 135.0f, 400, 300},
        {0, 3.0f, 0.0f, 350, 350},    // the ordinary blast, far from every copy
        {3, 3.0f, 30.0f, 600, 100},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << tc.mode << " thickness " << tc.thickness << " heading "
                                        << tc.heading << " at " << tc.x << "," << tc.y);
        QuietMatch(tc.mode, {0, 3});
        ImmortalBystander(3, 5.0f, 5.0f, 0.0f);
        PickExplosion(tc.x, tc.y, tc.heading, tc.thickness);
        EXPECT_EQ(game.explosionInFrame, 1);
        EXPECT_EQ(game.slots[0].alive, 1) << "killed by its own blast as it went off";
        RunPasses(30);
        EXPECT_EQ(game.slots[0].alive, 1) << "killed by its own blast straight on";
    }
}

// The part of a blast that wrapped onto the picker's way still kills everyone
// else, and still shows in the picker's full colour.
TEST(ExplosionFairPlay, WrappedBlastStillKillsTheOthers) {
    QuietMatch(2, {0, 3, 5});
    ImmortalBystander(3, 5.0f, 5.0f, 0.0f);
    PlaceCurve(5, 550.0f, 600.0f, 90.0f); // only inside the copy shifted right
    PickExplosion(350.0f, 350.0f, 0.0f, 11.0f);
    EXPECT_EQ(game.slots[0].alive, 1);
    EXPECT_EQ(game.slots[5].alive, 0);
    EXPECT_EQ(PicturePixel(game.FieldPicture, 550, 560), ShadeSlotColour(0, 1.0f));
    EXPECT_NE(PicturePixel(game.CollisionPicture, 550, 560), 0u);
}

} // namespace
