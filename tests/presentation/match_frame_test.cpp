// The match screen in the pre-start, running, round-over and resume phases.
#include <gtest/gtest.h>

#include <string>

#include "presentation/presentation.h"
#include "presentation/screen_checks.h"
#include "support/rule_colours.h"
#include "support/test_game.h"

namespace {

constexpr int32_t BLINK_ON = 10000;   // TrianglePulse(100) is 1 here
constexpr int32_t BLINK_HALF = 10050; // and 0.5 here
constexpr int COLOUR_YELLOW = 4;
constexpr Colour YELLOW = 0x0000FFFF;
constexpr int COLOUR_CYAN = 8;
constexpr Colour CYAN = 0x00FFFF00;
constexpr int COLOUR_VIOLET = 11;
constexpr Colour VIOLET = 0x00FF0080;
constexpr int COLOUR_MAGENTA = 12;
constexpr Colour MAGENTA = 0x00FF00FF;
constexpr int COLOUR_ROSE = 13;
constexpr Colour ROSE = 0x008000FF;
constexpr int COLOUR_ORANGE = 3;
constexpr Colour ORANGE = 0x000080FF;

Colour Red(int r) { return MakeColour(r, 0, 0); }

void ExpectFieldMarkers() {
    EXPECT_EQ(HeadlessBackBufferPixel(34, 34), MARK_TOP_LEFT);
    EXPECT_EQ(HeadlessBackBufferPixel(733, 733), MARK_BOTTOM_RIGHT);
    EXPECT_EQ(HeadlessBackBufferPixel(33, 34), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(34, 33), 0u);
}

// The rows the panel must show, for the slots given, in slot order.
std::vector<TextAt> PanelRows() {
    std::vector<TextAt> rows;
    int row = 0;
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (game.slots[s].colour == 0) continue;
        rows.push_back({game.RowFont, 800, 150 + 50 * row, "Punkte: " + std::to_string(game.slots[s].points),
                        RuleColour(game.slots[s].colour)});
        row++;
    }
    return rows;
}

const Region PANEL = {740, 0, 284, 768};

} // namespace

TEST(PrestartFrame, HeadsBlinkAndTailsFadeInFromBlack) {
    struct Case {
        int32_t tick;
        int tail[5]; // red channel of the dots j = -40, -30, -20, -10, 0
    };
    const Case cases[] = {
        {BLINK_ON, {0, 64, 128, 191, 255}},
        {BLINK_HALF, {0, 32, 64, 96, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tick);
        StartTestGame({.clock = c.tick, .stage = TestStage::BareMatch});
        PaintFieldPicture();
        ShowHead(1, COLOUR_RED, 300, 300, 1, 0); // tail runs left of the head
        DrawPrestartFrame();
        ExpectFieldMarkers();
        const int js[5] = {-40, -30, -20, -10, 0};
        // The left column of dot j is drawn last by dot j itself.
        for (int i = 0; i < 5; i++) EXPECT_EQ(HeadlessBackBufferPixel(333 + js[i], 334), Red(c.tail[i])) << js[i];
        EXPECT_EQ(HeadlessBackBufferPixel(335, 334), Red(c.tail[4])); // the head
        EXPECT_EQ(HeadlessBackBufferPixel(336, 334), 0u);
        EXPECT_EQ(HeadlessBackBufferPixel(292, 334), 0u);
    }
}

TEST(PrestartFrame, PreviewDotsOnOrBeyondTheEdgeAreLeftOutButTheHeadIsWhole) {
    StartTestGame({.clock = BLINK_ON, .stage = TestStage::BareMatch});
    PaintFieldPicture();
    ShowHead(3, COLOUR_GREEN, 20, 500, 1, 0);   // tail reaches field x = -20
    ShowHead(5, COLOUR_BLUE, 699, 150, 5, 180); // tail lies wholly at x >= 700
    ShowHead(6, COLOUR_GREEN, 400, 20, 1, 90);  // tail reaches field y = -20
    ShowHead(8, COLOUR_RED, 0, 600, 1, 180);    // on the edge: no dot of its own
    ShowHead(7, COLOUR_RED, 300, 400, 3, 0);    // a tail as thick as the curve
    DrawPrestartFrame();
    // Dot j = -19 at field x = 1 is drawn, j = -20 at x = 0 is not.
    EXPECT_EQ(HeadlessBackBufferPixel(34, 534), MakeColour(0, 134, 0));
    EXPECT_EQ(HeadlessBackBufferPixel(33, 534), 0u);
    // The same at the top edge.
    EXPECT_EQ(HeadlessBackBufferPixel(434, 34), MakeColour(0, 134, 0));
    EXPECT_EQ(HeadlessBackBufferPixel(434, 33), 0u);
    // The head at field x = 0 comes first; dot j = -1 at x = 1 (255 * 39/40
    // = 248.6) lies over its right part, its left column stays whole.
    EXPECT_EQ(HeadlessBackBufferPixel(33, 634), RED);
    EXPECT_EQ(HeadlessBackBufferPixel(34, 634), Red(249));
    // Three pixels above the tail, x = 314 is last covered by dot j = -19
    // (centre 315, 255 * 21/40 = 133.9), as the dots have radius 3.
    EXPECT_EQ(HeadlessBackBufferPixel(314, 431), Red(134));
    EXPECT_EQ(HeadlessBackBufferPixel(314, 430), 0u);
    // No border mask: the head overlaps the black border in full, no tail.
    EXPECT_EQ(CheckDisc(733, 184, 5, BLUE), "");
}

TEST(PrestartFrame, ShowsTheScorePanelButNoCountdown) {
    StartTestGame({.clock = BLINK_ON, .stage = TestStage::BareMatch});
    ShowHead(2, COLOUR_RED, 300, 300, 3, 0);
    ShowHead(7, COLOUR_GREEN, 400, 400, 3, 0);
    game.slots[7].points = 14;
    game.curves[2].immortal = 1;
    game.curves[2].immortalUntil = BLINK_ON + 5000;
    ClearBackBuffer(0x00111111); // the frame clears whatever was shown before
    DrawPrestartFrame();
    EXPECT_EQ(CountNonBlack({338, 338, 40, 30}), 0);
    const std::vector<uint32_t> panel = Snapshot(PANEL);
    EXPECT_EQ(panel, ReferenceTexts(PanelRows(), PANEL));
}

TEST(RunningFrame, FieldHeadsRadiiBorderMaskItemsAndPanel) {
    StartTestGame({.clock = BLINK_ON, .stage = TestStage::BareMatch});
    PaintFieldPicture();
    ShowHead(0, COLOUR_RED, 300, 300, 0.3f, 0);   // clamped to radius 1
    ShowHead(2, COLOUR_GREEN, 500, 300, 2.5f, 0); // radius 2, half to even
    ShowHead(4, COLOUR_BLUE, 400, 450, 3, 0);     // dead: no head, keeps its row
    game.slots[4].alive = 0;
    ShowHead(7, COLOUR_YELLOW, 699, 600, 5, 0);     // cut at x = 734
    ShowHead(8, COLOUR_CYAN, 1, 100, 5, 0);         // cut at x = 34
    ShowHead(1, COLOUR_MAGENTA, 300, 1, 5, 0);      // cut at y = 34
    ShowHead(3, COLOUR_VIOLET, 400, 699, 5, 0);     // cut at y = 734
    ShowHead(5, COLOUR_ROSE, 200.7f, 600.2f, 2, 0); // centre rounded to (235, 634)
    ShowHead(9, COLOUR_ORANGE, 600, 200, 3.7f, 0);  // radius rounded to 4
    game.slots[0].points = 3;
    game.slots[4].points = 12;
    game.slots[8].points = 7;
    game.itemKinds[0].quad = SolidQuad(48, 48, 0x00808000);
    game.fieldItems.push_back({100, 100, 0});
    game.fieldItems.push_back({690, 400, 0}); // picture spans screen x 700..747

    DrawMatchFrame();

    ExpectFieldMarkers();
    EXPECT_EQ(CheckDisc(334, 334, 1, RED), "");
    EXPECT_EQ(CheckDisc(534, 334, 2, GREEN), "");
    EXPECT_EQ(CountNonBlack({424, 474, 20, 20}), 0);
    EXPECT_EQ(CheckDisc(733, 634, 5, YELLOW, true), "");
    EXPECT_EQ(CheckDisc(35, 134, 5, CYAN, true), "");
    EXPECT_EQ(CheckDisc(334, 35, 5, MAGENTA, true), "");
    EXPECT_EQ(CheckDisc(434, 733, 5, VIOLET, true), "");
    EXPECT_EQ(CheckDisc(235, 634, 2, ROSE), "");
    EXPECT_EQ(CheckDisc(634, 234, 4, ORANGE), "");
    EXPECT_EQ(HeadlessBackBufferPixel(110, 110), 0x00808000u);
    EXPECT_EQ(HeadlessBackBufferPixel(157, 157), 0x00808000u);
    EXPECT_EQ(HeadlessBackBufferPixel(158, 157), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(109, 110), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(733, 410), 0x00808000u);
    EXPECT_EQ(HeadlessBackBufferPixel(734, 410), 0u);
    // Rows at 150, 200, ..., 550 for slots 0, 1, 2, 3, 4, 5, 7, 8, 9.
    const std::vector<TextAt> rows = PanelRows();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[4].y, 350);
    EXPECT_EQ(rows[4].text, "Punkte: 12");
    const std::vector<uint32_t> panel = Snapshot(PANEL);
    EXPECT_EQ(panel, ReferenceTexts(rows, PANEL));
}

TEST(RoundOverFrame, HeadsBrightenToWhiteOverHalfASecond) {
    struct Case {
        int32_t sinceEnd;
        Colour head;
    };
    const Case cases[] = {
        {0, RED},
        {250, MakeColour(255, 128, 128)}, // 127.5 rounds to the even 128
        {500, 0x00FFFFFF},
        {900, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceEnd);
        StartTestGame({.clock = BLINK_ON, .stage = TestStage::BareMatch});
        ShowHead(0, COLOUR_RED, 300, 300, 3, 0);
        game.roundPhase = 3;
        game.roundEnd = BLINK_ON - c.sinceEnd;
        DrawMatchFrame();
        EXPECT_EQ(CheckDisc(334, 334, 3, c.head), "");
    }
}

TEST(ResumeFrame, LivingHeadsBlinkWholeOverTheBorderWithoutPreview) {
    StartTestGame({.clock = BLINK_HALF, .stage = TestStage::BareMatch});
    PaintFieldPicture();
    ShowHead(1, COLOUR_RED, 699, 300, 5, 180);
    ShowHead(3, COLOUR_GREEN, 300, 300, 3, 0); // a preview would run left
    ShowHead(6, COLOUR_BLUE, 500, 500, 3, 0);
    game.slots[6].alive = 0;
    game.slots[6].points = 5;
    game.curves[3].immortal = 1;
    game.curves[3].immortalUntil = BLINK_HALF + 5000;
    game.roundPhase = 5;
    ClearBackBuffer(0x00111111); // the frame clears whatever was shown before
    DrawResumeFrame();
    ExpectFieldMarkers();
    EXPECT_EQ(CheckDisc(733, 334, 5, Red(128)), "");
    EXPECT_EQ(CheckDisc(334, 334, 3, MakeColour(0, 128, 0)), "");
    EXPECT_EQ(CountNonBlack({290, 330, 40, 10}), 0); // no tail
    EXPECT_EQ(CountNonBlack({338, 338, 40, 30}), 0); // no countdown
    EXPECT_EQ(CountNonBlack({524, 524, 20, 20}), 0); // no dead head
    const std::vector<uint32_t> panel = Snapshot(PANEL);
    EXPECT_EQ(panel, ReferenceTexts(PanelRows(), PANEL));
}

TEST(Countdown, ShowsRoundedSecondsOfImmortalityElseOfInvisibility) {
    struct Case {
        const char* what;
        int32_t immortal, immortalLeft, invisible, invisibleLeft, countdownLabel;
        int32_t shown; // -1: none
    };
    const Case cases[] = {
        {"9.4 s", 1, 9400, 0, 0, 0, 9},
        {"9.6 s", 1, 9600, 0, 0, 0, 10},
        {"2.5 s rounds to even", 1, 2500, 0, 0, 0, 2},
        {"3.5 s rounds to even", 1, 3500, 0, 0, 0, 4},
        {"last half second", 1, 500, 0, 0, 0, 0},
        {"last millisecond", 1, 1, 0, 0, 0, 0},
        {"immortality over", 1, 0, 0, 0, 0, -1},
        {"invisible with label", 0, 0, 1, 4400, 1, 4},
        {"invisible without label", 0, 0, 1, 4400, 0, -1},
        {"invisibility over", 0, 0, 1, 0, 1, -1},
        {"invisible flag off", 0, 0, 0, 4400, 1, -1},
        {"both: immortality shows", 1, 7000, 1, 3000, 1, 7},
        {"immortality over, invisibility shows", 1, -5, 1, 3000, 1, 3},
        {"immortal flag off", 0, 7000, 0, 0, 0, -1},
    };
    StartTestGame({.clock = BLINK_ON, .stage = TestStage::BareMatch});
    ShowHead(0, COLOUR_RED, 300, 300, 3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveState& curve = game.curves[0];
        curve.immortal = c.immortal;
        curve.immortalUntil = BLINK_ON + c.immortalLeft;
        curve.invisible = c.invisible;
        curve.invisibleUntil = BLINK_ON + c.invisibleLeft;
        curve.countdownLabel = c.countdownLabel;
        EXPECT_EQ(CountdownSeconds(0, BLINK_ON), c.shown);
    }
}

TEST(Countdown, StandsBelowRightOfTheHeadByTheClampedThickness) {
    StartTestGame({.clock = BLINK_ON, .stage = TestStage::BareMatch});
    ShowHead(0, COLOUR_RED, 300, 300, -10.0f, 0); // clamped to 1
    game.curves[0].immortal = 1;
    game.curves[0].immortalUntil = BLINK_ON + 9400;
    DrawMatchFrame();
    // A head of radius 1 (the ring right and below it holds the text).
    EXPECT_EQ(HeadlessBackBufferPixel(333, 333), RED);
    EXPECT_EQ(HeadlessBackBufferPixel(335, 335), RED);
    EXPECT_EQ(HeadlessBackBufferPixel(332, 334), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(334, 332), 0u);
    // The text's own region, clear of the head disc (x, y <= 335).
    const Region text = {336, 336, 40, 30};
    const std::vector<uint32_t> drawn = Snapshot(text);
    EXPECT_GT(CountNonBlack(text), 0);
    EXPECT_EQ(drawn, ReferenceTexts({{game.NoticeFont, 335, 335, "9", RED}}, text));
}
