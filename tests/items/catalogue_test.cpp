// The item table and the effects on curve values and timed states.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "items/item_test_support.h"
#include "rules/items/items.h"

namespace {

// The order is the contract: each value is used as an index into game.itemKinds, so ZUFALL must be
// 8 and MEDIC 13. Inserting a kind anywhere but at the end shifts the later ones and makes these
// tests call the wrong effects.
enum Kind {
    DICKER,
    DUENNER,
    SCHNELLER,
    LANGSAMER,
    ENGER,
    WEITER,
    UNSICHTBAR,
    UNSTERBLICH,
    ZUFALL,
    PUTZKOLONNE,
    POSITIONSTAUSCH,
    BETRUNKEN,
    EXPLOSION,
    MEDIC
};

// A negative marker written into the gap fields before an effect runs. A recomputed gap length is
// expected to be 0 or more, so it cannot be mistaken for this value.
constexpr int32_t UNTOUCHED = -77;

// Calls the table's effect directly with a slot index, without a field item or CollectItems, so a
// test sees the effect without the pickup around it.
void Apply(int kind, int picker) { game.itemKinds[kind].effect(picker); }

TEST(ItemTable, FourteenKindsInOrderTheRestEmpty) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    const char* names[] = {"Dicker",          "Dünner",     "Schneller",   "Langsamer", "Engere Kurven",
                           "Weitere Kurven",  "Unsichtbar", "Unsterblich", "Zufall",    "Putzkolonne",
                           "Positionstausch", "Betrunken",  "Explosion",   "Medic"};
    const char* files[] = {"dicker.png",   "duenner.png",    "schneller.png",   "langsamer.png", "enger.png",
                           "weiter.png",   "unsichtbar.png", "unsterblich.png", "joker.png",     "putzen.png",
                           "tauschen.png", "drunken.png",    "explosion.png",   "medic.png"};
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        SCOPED_TRACE(k);
        EXPECT_STREQ(game.itemKinds[k].name, names[k]);
        EXPECT_STREQ(game.itemKinds[k].imageFile, files[k]);
        EXPECT_NE(game.itemKinds[k].effect, nullptr);
        EXPECT_NE(game.itemKinds[k].quad, 0) << "picture not loaded";
    }
    // The table is larger than the number of kinds; the entries past the last kind must keep a
    // null effect.
    for (int k = ITEM_KIND_COUNT; k < ITEM_TABLE_SIZE; k++) EXPECT_EQ(game.itemKinds[k].effect, nullptr);
}

// The six value kinds in the two strengths: who changes, by how much, and
// whether the length of the coming gap is recomputed (nextGap never is).
TEST(ItemEffects, ValueStepsOnPickerOrOthersWithGapRecomputedOnlyWhereDue) {
    // One row per kind and mode. Mode 2 scales the steps of mode 0 by 2.5, for example thickness 5
    // to 12.5 and speed 30 to 75. onPicker tells whether the picker changes or the other living
    // curves do.
    struct Case {
        int kind;
        int mode;
        bool onPicker;
        float dThickness, dSpeed, dTurn;
        bool gapRecomputed;
    } cases[] = {
        {DICKER, 0, false, 5.0f, 0, 0, true},      {DICKER, 2, false, 12.5f, 0, 0, true},
        {DUENNER, 0, true, -5.0f, 0, 0, true},     {DUENNER, 2, true, -12.5f, 0, 0, true},
        {SCHNELLER, 0, true, 0, 30.0f, 0, true},   {SCHNELLER, 2, true, 0, 75.0f, 0, true},
        {LANGSAMER, 0, false, 0, -30.0f, 0, true}, {LANGSAMER, 2, false, 0, -75.0f, 0, true},
        {ENGER, 0, true, 0, 0, 50.0f, false},      {ENGER, 2, true, 0, 0, 125.0f, false},
        {WEITER, 0, false, 0, 0, -50.0f, false},   {WEITER, 2, false, 0, 0, -125.0f, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE("kind " + std::to_string(tc.kind) + " mode " + std::to_string(tc.mode));
        // A fresh game for each row, so that the steps of earlier rows do not add up.
        StartTestGame({.mode = tc.mode, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
        const int picker = 4;
        for (int s : {1, 4, 6, 8}) {
            PlaceCurve(s, 100.0f + 50 * s, 300.0f, 0.0f);
            game.curves[s].gapLength = UNTOUCHED;
            game.curves[s].nextGap = UNTOUCHED;
        }
        game.slots[8].alive = 0; // takes part, but dead: never touched
        // Both copies are taken after the markers and the death are set, so the byte comparison at
        // the end catches a write to any field of these two slots.
        CurveState dead = game.curves[8];
        CurveState outsider = game.curves[9]; // does not take part

        Apply(tc.kind, picker);

        for (int s : {1, 4, 6}) {
            SCOPED_TRACE(s);
            // True for the picker when the kind acts on the picker, and for the others when it
            // does not. With picker 4, DUENNER changes slot 4 alone, while DICKER changes slots 1
            // and 6.
            bool changed = (s == picker) == tc.onPicker;
            const CurveState& c = game.curves[s];
            EXPECT_FLOAT_EQ(c.thickness, 3.0f + (changed ? tc.dThickness : 0));
            EXPECT_FLOAT_EQ(c.speed, 100.0f + (changed ? tc.dSpeed : 0));
            EXPECT_FLOAT_EQ(c.turnRate, 250.0f + (changed ? tc.dTurn : 0));
            EXPECT_EQ(c.nextGap, UNTOUCHED);
            // Thickness and speed kinds renew the gap length; the turn rate kinds must leave the
            // marker standing.
            if (changed && tc.gapRecomputed) {
                EXPECT_NE(c.gapLength, UNTOUCHED);
                EXPECT_GE(c.gapLength, 0);
            } else {
                EXPECT_EQ(c.gapLength, UNTOUCHED);
            }
        }
        EXPECT_EQ(std::memcmp(&dead, &game.curves[8], sizeof dead), 0);
        EXPECT_EQ(std::memcmp(&outsider, &game.curves[9], sizeof outsider), 0);
    }
}

// Stored values drift past the clamps and keep drifting; the readers clamp.
TEST(ItemEffects, ThicknessDriftsBelowTheClampAndMedicOnlyLowers) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 100, 100, 0);
    PlaceCurve(1, 500, 500, 0);
    for (int i = 0; i < 3; i++) Apply(DUENNER, 0);
    // Three steps of -5 from 3 give -12 in the stored value, while EffectiveThickness still
    // reports 1.
    EXPECT_FLOAT_EQ(game.curves[0].thickness, -12.0f);
    EXPECT_FLOAT_EQ(EffectiveThickness(0), 1.0f);
    // Slot 1 picks this time, so slot 0 is the one that grows: -12 + 5 = -7. That is still below
    // the clamp, so one "Dicker" brings no visible change.
    Apply(DICKER, 1);
    EXPECT_FLOAT_EQ(game.curves[0].thickness, -7.0f);
    EXPECT_FLOAT_EQ(game.curves[1].thickness, 3.0f);
    EXPECT_FLOAT_EQ(EffectiveThickness(0), 1.0f);
    // Medic replaces a thickness above the starting 3 and leaves a smaller one alone, so -7 stays.
    Apply(MEDIC, 0);
    EXPECT_FLOAT_EQ(game.curves[0].thickness, -7.0f);
}

TEST(ItemEffects, MedicLiftsWhatIsWorseThanTheStartAndEndsDrunkenness) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(3, 100, 100, 0);
    CurveState& c = game.curves[3];
    // Speed is better than the start and must survive; turn rate and thickness are worse and must
    // return to 250 and 3.
    c.speed = 130.0f;
    c.turnRate = 200.0f;
    c.thickness = 8.0f;
    c.drunk = 1;
    c.drunkUntil = TEST_NOW + 2000;
    c.invisible = 1;
    c.invisibleUntil = TEST_NOW + 5000;
    c.immortal = 1;
    c.immortalUntil = TEST_NOW + 6000;
    Apply(MEDIC, 3);
    EXPECT_FLOAT_EQ(c.speed, 130.0f);
    EXPECT_FLOAT_EQ(c.turnRate, 250.0f);
    EXPECT_FLOAT_EQ(c.thickness, 3.0f);
    EXPECT_EQ(c.drunk, 0);
    // Drunkenness ends through its flag; the end time keeps its old value, so drunkUntil says
    // nothing by itself.
    EXPECT_EQ(c.drunkUntil, TEST_NOW + 2000);
    EXPECT_EQ(c.invisible, 1);
    EXPECT_EQ(c.immortal, 1);
    // The opposite case for speed: below the starting 100 it is lifted.
    c.speed = 40.0f;
    Apply(MEDIC, 3);
    EXPECT_FLOAT_EQ(c.speed, 100.0f);
}

TEST(ItemEffects, InvisibilityExtendsKeepingItsStart) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 100, 100, 0);
    CurveState& c = game.curves[0];
    // Fresh: 10 s from now.
    Apply(UNSICHTBAR, 0);
    EXPECT_EQ(c.invisible, 1);
    EXPECT_EQ(c.invisibleUntil, TEST_NOW + 10000);
    EXPECT_EQ(c.invisibleSpan, 10000);
    EXPECT_EQ(c.countdownLabel, 1);
    // 4000 ms left of a clean-up invisibility without countdown: 14000 ms left,
    // the start unchanged, the countdown shown from now on.
    c.invisibleUntil = TEST_NOW + 4000;
    c.invisibleSpan = 6000;
    c.countdownLabel = 0;
    Apply(UNSICHTBAR, 0);
    EXPECT_EQ(c.invisibleUntil, TEST_NOW + 14000);
    // The start is the end minus the span. It was 4000 - 6000 = -2000 before the pickup, so adding
    // 10000 to the end must add 10000 to the span as well.
    EXPECT_EQ(c.invisibleUntil - c.invisibleSpan, TEST_NOW - 2000);
    EXPECT_EQ(c.countdownLabel, 1);
}

TEST(ItemEffects, ImmortalityTwiceCountsFromTheFirstAndRestartsTheShortGapRhythm) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 100, 100, 0);
    CurveState& c = game.curves[0];
    Apply(UNSTERBLICH, 0);
    EXPECT_EQ(c.immortal, 1);
    EXPECT_EQ(c.immortalUntil, TEST_NOW + 10000);
    HeadlessAdvanceClock(300);
    // Marks the gap again, so the range check below proves that the second pickup wrote a new
    // length.
    c.gapLength = UNTOUCHED;
    Apply(UNSTERBLICH, 0);
    // The second 10000 ms are added to the old end, not to the current clock, which would give
    // TEST_NOW + 10300.
    EXPECT_EQ(c.immortalUntil, TEST_NOW + 20000);
    // A tenth of the 2000..7000 ms interval at speed 100; a gap of 210..360 ms.
    EXPECT_GE(c.nextGap, TEST_NOW + 300 + 200);
    EXPECT_LE(c.nextGap, TEST_NOW + 300 + 700);
    EXPECT_GE(c.gapLength, 210);
    EXPECT_LE(c.gapLength, 360);
}

TEST(ItemEffects, DrunkennessStartsAfreshFromNowOnTheOthers) {
    StartTestGame({.mode = 2, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 100, 100, 0);
    PlaceCurve(5, 300, 300, 0);
    game.curves[5].drunk = 1;
    game.curves[5].drunkUntil = TEST_NOW + 2000;
    Apply(BETRUNKEN, 0);
    EXPECT_EQ(game.curves[5].drunk, 1);
    // The 2000 ms still left are replaced, not added to: 3000, not 5000.
    EXPECT_EQ(game.curves[5].drunkUntil, TEST_NOW + 3000);
    EXPECT_EQ(game.curves[0].drunk, 0);
}

TEST(ItemEffects, EffectsOnTheOthersDoNothingWhenThePickerIsAlone) {
    StartTestGame({.mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(2, 100, 100, 0);
    PlaceCurve(7, 400, 400, 0);
    // Slot 7 takes part but is dead, so it does not count as another curve to act on.
    game.slots[7].alive = 0;
    CurveState before[SLOT_COUNT];
    std::memcpy(before, game.curves, sizeof before);
    for (int kind : {DICKER, LANGSAMER, WEITER, BETRUNKEN}) Apply(kind, 2);
    // Compares the whole array, which also shows that the picker is not hit in place of the
    // missing others.
    EXPECT_EQ(std::memcmp(before, game.curves, sizeof before), 0);
}

// Finds a seed whose first two rolls of 0..13 are 8 and then a kind that
// changes the picker's values in a way that can be seen. The search runs on the
// bare random source; the test then checks the rolls after the real start-up.
uint32_t SeedRollingRandomThen(int* second) {
    for (uint32_t seed = 1; seed < 100000; seed++) {
        HeadlessOptions options;
        options.seed = seed;
        // Sets the backend up anew for each candidate, so both rolls start from that seed's own
        // sequence.
        UseHeadlessBackend(options);
        int a = RandomUpTo(13);
        int b = RandomUpTo(13);
        if (a == ZUFALL && (b == DUENNER || b == SCHNELLER || b == ENGER)) {
            *second = b;
            return seed;
        }
    }
    // Seed 0 is not tried, so it can stand for "none found"; second is then left unwritten.
    return 0;
}

TEST(ItemEffects, RandomKindRollsAgainOnItselfAndTheNoticeShowsTheKindApplied) {
    int applied = -1;
    uint32_t seed = SeedRollingRandomThen(&applied);
    ASSERT_NE(seed, 0u);
    StartTestGame({.seed = seed, .mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    // These two draws confirm that start-up leaves the sequence where the search saw it. They also
    // use it up, hence the second start with the same seed.
    ASSERT_EQ(RandomUpTo(13), ZUFALL);
    ASSERT_EQ(RandomUpTo(13), applied);
    StartTestGame({.seed = seed, .mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 100, 100, 0);
    game.frameSeconds = 0.05f; // 5 px this frame
    // The item lies 3 px ahead of the head at x 100, within this frame's 5 px step.
    game.fieldItems.push_back(FieldItem{103, 100, ZUFALL});
    CollectItems(0);
    EXPECT_TRUE(game.fieldItems.empty());
    EXPECT_EQ(game.lastPickedKind, applied);
    ASSERT_EQ(game.pickupNotices.size(), 1u);
    EXPECT_EQ(game.pickupNotices[0].kind, applied);
    // The notice stands at the item's place, not at the curve's 100.
    EXPECT_EQ(game.pickupNotices[0].x, 103);
    const CurveState& c = game.curves[0];
    EXPECT_FLOAT_EQ(c.thickness, applied == DUENNER ? -2.0f : 3.0f);
    EXPECT_FLOAT_EQ(c.speed, applied == SCHNELLER ? 130.0f : 100.0f);
    EXPECT_FLOAT_EQ(c.turnRate, applied == ENGER ? 300.0f : 250.0f);
}

// Every kind but "Zufall" itself comes out of "Zufall", each about equally often.
TEST(ItemEffects, RandomKindAppliesEveryOtherKind) {
    StartTestGame({.seed = 5, .mode = 0, .clock = TEST_NOW, .frameSeconds = TEST_FRAME_SECONDS});
    PlaceCurve(0, 350, 350, 0);
    // A second living curve gives the kinds that act on the others someone to act on.
    PlaceCurve(1, 100, 600, 0);
    int counts[ITEM_KIND_COUNT] = {};
    const int picks = 1300;
    for (int i = 0; i < picks; i++) {
        Apply(ZUFALL, 0);
        // lastPickedKind holds the kind finally applied, so a count under ZUFALL would mean a roll
        // of itself was let through.
        counts[game.lastPickedKind]++;
    }
    for (int k = 0; k < ITEM_KIND_COUNT; k++) {
        SCOPED_TRACE(k);
        if (k == ZUFALL) {
            EXPECT_EQ(counts[k], 0);
        } else {
            // 1300 picks over 13 kinds give 100 each, so 60 to 140 passes. The seed is fixed, so
            // the result does not vary between runs.
            EXPECT_NEAR(counts[k], picks / 13, 40);
        }
    }
}

} // namespace
