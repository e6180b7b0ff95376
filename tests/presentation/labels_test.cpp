// The rising "+1" labels, the flying pickup notices and the field flash.
#include <gtest/gtest.h>

#include "data/round_phase.h"
#include "presentation/presentation.h"
#include "presentation/screen_checks.h"
#include "rules/round/phases.h"
#include "support/test_game.h"

namespace {

// A start other than 0 exposes any mix-up of an absolute tick with an age: a label made at T0 has
// age 0 there, not 10000.
constexpr int32_t T0 = 10000;
constexpr Colour TEAL = 0x00808000;
constexpr Colour YELLOW = 0x0000FFFF;
constexpr Colour WHITE = 0x00FFFFFF;

// Field-space region of a "+1" whose top-left corner is at (x, y).
Region LabelBox(int x, int y) { return {x - 4, y - 4, 30, 26}; }

// The match frame as a running round shows it: drawn, then aged.
void MatchFrame() {
    // Drawing comes before removal, so a label whose time has run out is still drawn in the frame
    // that removes it. The reverse order would lose that last drawing.
    DrawMatchFrame();
    ExpireLabels();
}

} // namespace

TEST(ScorePopups, RiseAndFadeToBlackThenGoInTheFirstFrameAfter) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    ShowHead(1, COLOUR_RED, 300, 300, 0.5f, 0); // thickness clamped to 1
    AddScorePopup(1);
    ASSERT_EQ(game.scorePopups.size(), 1u);
    // The corner is the head's 300 plus 34 on both axes, with the clamped thickness of 1 added to
    // x only. Thickness 3 gives 337 in the tests below.
    EXPECT_EQ(game.scorePopups[0].x, 335);
    EXPECT_EQ(game.scorePopups[0].y, 334);
    EXPECT_EQ(game.scorePopups[0].created, T0);
    game.slots[1].alive = 0; // keep the head out of the label's pixels
    // On a white field the last, black drawing of the label shows too.
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
    DrawBox(0, 0, 700, 700, WHITE);
    EndDrawing();

    struct Step {
        int32_t age;
        int y;
        Colour colour;
        size_t left; // labels in the list after the frame
    };
    // The label rises one pixel per 10 ms and fades linearly to black over 250 ms. At age 100 that
    // is 334 - 10 = 324 and 255 * (1 - 100 / 250) = 153. Removal needs an age above 250, so 250
    // itself keeps the label.
    const Step steps[] = {
        {0, 334, RED, 1},
        {100, 324, MakeColour(153, 0, 0), 1},
        {250, 309, 0, 1},
        {251, 309, 0, 0}, // drawn once more, then removed
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.age);
        HeadlessSetClock(T0 + s.age);
        // The look is read before MatchFrame because that call may empty the list. The row that
        // removes the label must also stay last, since at(0) throws on an empty list.
        const PopupLook look = ScorePopupLook(game.scorePopups.at(0), T0 + s.age);
        EXPECT_EQ(look.x, 335);
        EXPECT_EQ(look.y, s.y);
        EXPECT_EQ(look.colour, s.colour);
        MatchFrame();
        EXPECT_EQ(game.scorePopups.size(), s.left);
        const Region box = LabelBox(335, s.y);
        const std::vector<uint32_t> drawn = Snapshot(box);
        EXPECT_EQ(drawn, ReferenceTexts({{game.NoticeFont, 335, s.y, "+1", s.colour}}, box, WHITE));
        // Without this check the comparison above would also pass if neither side drew anything.
        EXPECT_NE(drawn, std::vector<uint32_t>(drawn.size(), WHITE)) << "no label drawn";
    }
}

TEST(ScorePopups, AfterALongGapOneBlackFrameThenGone) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    ShowHead(1, COLOUR_RED, 300, 300, 3, 0);
    AddScorePopup(1);
    game.slots[1].alive = 0;
    HeadlessSetClock(T0 + 5000);
    const PopupLook look = ScorePopupLook(game.scorePopups[0], T0 + 5000);
    EXPECT_EQ(look.colour, 0u);
    // The rise has no limit: 500 pixels up from 334 is -166, above the screen, while the colour
    // stops at black.
    EXPECT_EQ(look.y, 334 - 500);
    DrawMatchFrame();
    EXPECT_EQ(game.scorePopups.size(), 1u) << "drawing alone removes nothing";
    MatchFrame();
    EXPECT_TRUE(game.scorePopups.empty());
    EXPECT_EQ(CountNonBlack({300, 290, 80, 60}), 0);
}

TEST(ScorePopups, LabelsOfOneFrameAreDrawnOldestFirstAndRemovedInOrder) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    ShowHead(1, COLOUR_RED, 300, 300, 3, 0);
    ShowHead(2, COLOUR_GREEN, 300, 300, 3, 0);
    AddScorePopup(1);
    AddScorePopup(2);
    HeadlessSetClock(T0 + 100);
    // The clock has moved on, so this label is 100 ms younger: at T0 + 251 its age is 151 and it
    // stays.
    ShowHead(3, COLOUR_BLUE, 100, 100, 3, 0);
    AddScorePopup(3); // younger: survives the frame that removes the others
    for (int s = 1; s <= 3; s++) game.slots[s].alive = 0;

    MatchFrame();
    // The red and green labels came from heads at the same place, so they overlap exactly and the
    // later drawing decides the shared pixels.
    const Region box = LabelBox(337, 324);
    const std::vector<uint32_t> drawn = Snapshot(box);
    const std::vector<uint32_t> redThenGreen =
        ReferenceTexts({{game.NoticeFont, 337, 324, "+1", MakeColour(153, 0, 0)},
                        {game.NoticeFont, 337, 324, "+1", MakeColour(0, 153, 0)}},
                       box);
    const std::vector<uint32_t> greenThenRed =
        ReferenceTexts({{game.NoticeFont, 337, 324, "+1", MakeColour(0, 153, 0)},
                        {game.NoticeFont, 337, 324, "+1", MakeColour(153, 0, 0)}},
                       box);
    // If both orders gave the same pixels, the next check would prove nothing.
    ASSERT_NE(redThenGreen, greenThenRed);
    EXPECT_EQ(drawn, redThenGreen);

    HeadlessSetClock(T0 + 251);
    MatchFrame();
    ASSERT_EQ(game.scorePopups.size(), 1u);
    EXPECT_EQ(game.scorePopups[0].owner, 3);
}

TEST(PickupNotices, FadeOutWhileFlyingAlongTheHeading) {
    struct Case {
        int32_t heading;
        int32_t age;
        // A notice starts 10 pixels right of and below the given point and moves one pixel per 10
        // ms along its heading, with 90 degrees pointing down. Alpha falls from 255 to 0 over 250
        // ms. At 125 ms with heading 0, x is 110 + 12.5 = 122.5, which becomes 122.
        NoticeLook look;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, {110, 210, 255}},
        {0, 125, {122, 210, 128}}, // 122.5 and 127.5 round to even
        {0, 250, {135, 210, 0}},
        {90, 250, {110, 235, 0}},
        {180, 250, {85, 210, 0}},
        {270, 250, {110, 185, 0}},
        {0, 4000, {510, 210, 0}}, // alpha clamped at 0
    };
    // clang-format on
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " deg, " << c.age << " ms");
        // Emptied for each case so that at(0) is the notice just added.
        game.pickupNotices.clear();
        AddPickupNotice(5, 100, 200, c.heading);
        const PickupNotice& n = game.pickupNotices.at(0);
        EXPECT_EQ(n.kind, 5);
        EXPECT_EQ(n.created, T0);
        EXPECT_EQ(n.heading, static_cast<float>(c.heading));
        const NoticeLook look = PickupNoticeLook(n, T0 + c.age);
        EXPECT_EQ(look.x, c.look.x);
        EXPECT_EQ(look.y, c.look.y);
        EXPECT_EQ(look.alpha, c.look.alpha);
    }
}

TEST(PickupNotices, PictureStartsWhereTheItemLayAndGoesAfterItsLife) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    // Drawn from 110, the 48 pixels end at 157, so 109 and 158 must stay black.
    game.itemKinds[2].quad = SolidQuad(48, 48, TEAL);
    AddPickupNotice(2, 100, 100, 0);
    MatchFrame();
    EXPECT_EQ(HeadlessBackBufferPixel(110, 110), TEAL);
    EXPECT_EQ(HeadlessBackBufferPixel(157, 157), TEAL);
    EXPECT_EQ(HeadlessBackBufferPixel(109, 110), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(158, 157), 0u);

    HeadlessSetClock(T0 + 250);
    MatchFrame();
    EXPECT_EQ(CountNonBlack({100, 100, 100, 70}), 0); // alpha 0
    // At exactly 250 ms the notice is invisible but still listed, because removal waits for an age
    // above 250.
    EXPECT_EQ(game.pickupNotices.size(), 1u);
    HeadlessSetClock(T0 + 251);
    MatchFrame();
    EXPECT_TRUE(game.pickupNotices.empty());
}

TEST(Flash, FadesInHoldsAndFadesOutOverItsLength) {
    struct Case {
        int32_t at; // ms after the start
        int32_t alpha;
    };
    // The first and last quarter of the length are ramps. For 100 ms each takes 25 ms, so 1 ms in
    // gives 255 / 25 = 10.2, rounded to 10. Before the start alpha is held at 0; from the end on
    // it is -1, which tells a finished flash from one at alpha 0.
    const Case cases[] = {
        {-1, 0},   {0, 0},    {1, 10},   {24, 245}, {25, 255}, {50, 255},
        {74, 255}, {75, 255}, {76, 245}, {99, 10},  {100, -1}, {101, -1},
    };
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    StartFlash(FLASH_YELLOW, 100);
    EXPECT_EQ(game.flash.end, T0 + 100);
    EXPECT_EQ(game.flash.length, 100);
    EXPECT_EQ(game.flash.kind, FLASH_YELLOW);
    for (const Case& c : cases) EXPECT_EQ(FlashAlpha(game.flash, T0 + c.at), c.alpha) << c.at;
}

TEST(Flash, ANewFlashReplacesARunningOneFromAlphaZero) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    game.FlashQuads[FLASH_RED] = SolidQuad(700, 700, RED);
    game.FlashQuads[FLASH_YELLOW] = SolidQuad(700, 700, YELLOW);
    StartFlash(FLASH_RED, 100);
    HeadlessSetClock(T0 + 50);
    MatchFrame();
    // The flash covers 34 to 733 on the screen in both directions, so these are opposite corners
    // and 33 lies just outside.
    EXPECT_EQ(HeadlessBackBufferPixel(34, 34), RED);
    EXPECT_EQ(HeadlessBackBufferPixel(733, 733), RED);
    EXPECT_EQ(HeadlessBackBufferPixel(33, 34), 0u);

    StartFlash(FLASH_YELLOW, 100);
    // The new flash overwrites the running one and fades in from its own start, so the field drops
    // from full red to black in this frame.
    EXPECT_EQ(FlashAlpha(game.flash, T0 + 50), 0);
    MatchFrame();
    EXPECT_EQ(HeadlessBackBufferPixel(400, 400), 0u);
    HeadlessSetClock(T0 + 100);
    MatchFrame();
    EXPECT_EQ(HeadlessBackBufferPixel(400, 400), YELLOW);
    HeadlessSetClock(T0 + 150);
    MatchFrame();
    EXPECT_EQ(HeadlessBackBufferPixel(400, 400), 0u);
}

TEST(FloatingThings, AreNeitherDrawnNorAgedOutsideTheFullMatchFrame) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    ShowHead(1, COLOUR_RED, 300, 300, 3, 0);
    AddScorePopup(1);
    game.slots[1].colour = 0; // no head in the pre-start frame either
    game.itemKinds[2].quad = SolidQuad(48, 48, TEAL);
    AddPickupNotice(2, 100, 100, 0);
    game.FlashQuads[FLASH_RED] = SolidQuad(700, 700, RED);
    game.PausePicture = CreateBlankSprite(100, 50);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.PausePicture)));
    DrawBox(0, 0, 100, 50, YELLOW);
    EndDrawing();

    HeadlessSetClock(T0 + 300); // all expired, were a match frame drawn
    StartFlash(FLASH_RED, 100);
    HeadlessSetClock(T0 + 350); // the flash fully opaque

    DrawPrestartFrame();
    // An opaque flash would turn this whole area red, so a count of 0 rules out the flash as well
    // as the labels.
    EXPECT_EQ(CountNonBlack({34, 34, 700, 700}), 0);
    DrawResumeFrame();
    EXPECT_EQ(CountNonBlack({34, 34, 700, 700}), 0);
    ClearBackBuffer(GREEN);
    DrawPauseFrame();
    EXPECT_EQ(HeadlessBackBufferPixel(0, 0), YELLOW);
    EXPECT_EQ(HeadlessBackBufferPixel(99, 49), YELLOW);
    EXPECT_EQ(HeadlessBackBufferPixel(100, 0), GREEN); // not cleared first
    EXPECT_EQ(HeadlessBackBufferPixel(400, 400), GREEN);
    EXPECT_EQ(game.scorePopups.size(), 1u);
    EXPECT_EQ(game.pickupNotices.size(), 1u);

    // On the same clock a full match frame shows the flash and removes the labels, now 350 ms old,
    // so the earlier frames had only held them back.
    MatchFrame();
    EXPECT_EQ(HeadlessBackBufferPixel(400, 400), RED);
    EXPECT_TRUE(game.scorePopups.empty());
    EXPECT_TRUE(game.pickupNotices.empty());
}

TEST(QuadPass, FlashThenFieldItemsThenNotices) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    game.FlashQuads[FLASH_RED] = SolidQuad(700, 700, RED);
    game.itemKinds[2].quad = SolidQuad(48, 48, TEAL);
    game.itemKinds[3].quad = SolidQuad(48, 48, YELLOW);
    game.fieldItems.push_back({100, 100, 2});
    StartFlash(FLASH_RED, 100);
    HeadlessSetClock(T0 + 50);
    // Added after the clock step, so it is drawn at age 0 and fully opaque. It covers x from 134
    // to 181 and the item 110 to 157: 120 shows the item over the flash, 140 the notice over the
    // item.
    AddPickupNotice(3, 124, 100, 0); // overlaps the item's right half
    MatchFrame();
    EXPECT_EQ(HeadlessBackBufferPixel(300, 300), RED);
    EXPECT_EQ(HeadlessBackBufferPixel(120, 120), TEAL);
    EXPECT_EQ(HeadlessBackBufferPixel(140, 120), YELLOW);
}

TEST(ScorePopups, LieOverTheHeads) {
    StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
    ShowHead(1, COLOUR_RED, 300, 300, 3, 0);
    AddScorePopup(1); // top-left corner at (337, 334)
    game.slots[1].alive = 0;
    ShowHead(2, COLOUR_GREEN, 310, 308, 20, 0); // a wide head under the label
    MatchFrame();
    const Region box = LabelBox(337, 334);
    const std::vector<uint32_t> drawn = Snapshot(box);
    const std::vector<uint32_t> label = ReferenceTexts({{game.NoticeFont, 337, 334, "+1", RED}}, box);
    int over = 0;
    for (size_t i = 0; i < label.size(); i++) {
        // The reference has no green head behind its text, so pixels that are not pure red may
        // differ and are skipped.
        if (label[i] != RED) continue;
        EXPECT_EQ(drawn[i], RED) << "label pixel " << i;
        over++;
    }
    // Makes sure the loop compared some pixels and did not pass on an empty label.
    EXPECT_GT(over, 5);
    EXPECT_TRUE(ContainsColour(drawn, GREEN)) << "the head lies under the box";
}

TEST(FloatingThings, AgeInTheRunningAndTheRoundOverPasses) {
    for (const uint8_t phase : {static_cast<uint8_t>(Running), static_cast<uint8_t>(RoundOver)}) {
        SCOPED_TRACE(static_cast<int>(phase));
        StartTestGame({.clock = T0, .stage = TestStage::BareMatch});
        ShowHead(1, COLOUR_RED, 200, 200, 3, 0);
        ShowHead(2, COLOUR_GREEN, 500, 500, 3, 180);
        AddScorePopup(1);
        AddPickupNotice(2, 100, 100, 0);
        HeadlessSetClock(T0 + 251);
        game.roundPhase = phase;
        game.roundEnd = T0 + 251; // the round-over phase has just begun
        // This runs the game's own pass and not the MatchFrame helper, so the removal must come
        // from the main loop in both phases. At 251 ms one pass is enough.
        ASSERT_EQ(RunPasses(1), 1);
        EXPECT_EQ(game.roundPhase, phase);
        EXPECT_TRUE(game.scorePopups.empty());
        EXPECT_TRUE(game.pickupNotices.empty());
    }
}
