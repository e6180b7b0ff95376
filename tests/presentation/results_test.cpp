// The results screen: ranking, layout and the way back to the lobby.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/keys.h"
#include "presentation/presentation.h"
#include "presentation/screen_checks.h"
#include "support/rule_colours.h"
#include "support/test_game.h"

namespace {

constexpr int32_t PULSE_HALF = 10500; // TrianglePulse(1000) is 0.5 here

// Slots 0, 3 and 5 finished with 21, 9 and 21 points.
void FinishMatch() {
    // The players sit in slots 0, 3 and 5, so the ranking has to skip the empty slots between
    // them, and the tie at 21 leaves the order of the first two open.
    ShowHead(0, COLOUR_RED, 100, 100, 3);
    ShowHead(3, COLOUR_GREEN, 200, 200, 3);
    ShowHead(5, COLOUR_BLUE, 300, 300, 3);
    game.slots[0].points = 21;
    game.slots[3].points = 9;
    game.slots[5].points = 21;
    // The points must be set before this call, since it copies the slots and later changes no
    // longer reach the ranking.
    RankSlotsForResults();
    game.roundPhase = 0;
    game.mainState = MainResults;
}

} // namespace

TEST(Results, RankingCopiesTheSlotsHighestFirst) {
    StartTestGame({.clock = PULSE_HALF, .stage = TestStage::BareMatch});
    FinishMatch();
    const PlayerSlot* r = game.RankedSlots;
    EXPECT_EQ(r[0].points, 21);
    EXPECT_EQ(r[1].points, 21);
    EXPECT_EQ(r[2].points, 9);
    EXPECT_EQ(r[2].colour, COLOUR_GREEN);
    // Slots 0 and 5 tie, so the pair is compared as a set and either order passes.
    EXPECT_EQ((std::set<int>{r[0].colour, r[1].colour}), (std::set<int>{COLOUR_RED, COLOUR_BLUE}));
    // With three players, the remaining entries must have colour 0, which marks an empty slot.
    for (int i = 3; i < SLOT_COUNT; i++) {
        EXPECT_EQ(r[i].colour, 0) << i;
        EXPECT_EQ(r[i].points, 0) << i;
    }
    // Whole copies: later changes to the live slots do not reach them.
    game.slots[3].points = 99;
    game.slots[0].colour = 0;
    EXPECT_EQ(r[2].points, 9);
    EXPECT_NE(r[0].colour, 0);
}

TEST(Results, RowsInTheLeadersColoursLevelWithTheHeading) {
    StartTestGame({.clock = PULSE_HALF, .stage = TestStage::BareMatch});
    FinishMatch();
    DrawResultsScreen();
    EXPECT_EQ(game.mainState, MainResults);
    const Region screen = {0, 0, 1024, 768};
    // Saved before the expected picture is built, because ReferenceTexts clears and redraws the
    // same back buffer.
    const std::vector<uint32_t> drawn = Snapshot(screen);

    std::vector<TextAt> expected;
    expected.push_back({game.TitleFont, CentredX(game.TitleFont, 512, "Schlingora"), 20, "Schlingora", 0x00FFFFFF});
    expected.push_back({game.TitleFont, CentredX(game.TitleFont, 200, "Ergebnisse"), 150, "Ergebnisse", 0x00FFFFFF});
    const int y[3] = {150, 200, 250};
    for (int n = 0; n < 3; n++) {
        // The colours come from the ranking itself, as the tied slots may stand in either order.
        const PlayerSlot& ranked = game.RankedSlots[n];
        const std::string points = std::to_string(ranked.points);
        expected.push_back(
            {game.RowFont, CentredX(game.RowFont, 512, points.c_str()), y[n], points, RuleColour(ranked.colour)});
    }
    const char* prompt = "Leertaste zum Fortfahren";
    expected.push_back({game.RowFont, CentredX(game.RowFont, 512, prompt), 670, prompt, MakeColour(178, 178, 178)});
    EXPECT_EQ(drawn, ReferenceTexts(expected, screen));

    // Each row band holds its row's exact colour; no fourth row.
    const Colour rowColours[3] = {expected[2].colour, expected[3].colour, GREEN};
    // The snapshot holds the whole screen row by row, so pixel (420, 150) is at 150 * 1024 + 420 =
    // 154020. Entries 0 and 1 of expected are the headings, which puts the first two rows at 2 and
    // 3; the third is green whatever the tie order.
    for (int n = 0; n < 3; n++) {
        std::vector<uint32_t> band;
        for (int py = y[n]; py < y[n] + 50; py++)
            for (int px = 420; px < 600; px++) band.push_back(drawn[py * 1024 + px]);
        EXPECT_TRUE(ContainsColour(band, rowColours[n])) << n;
    }
    // A fourth row would start at 250 + 50 = 300; the scan ends above the prompt at 670. The
    // assertion stops at the first stray pixel instead of reporting thousands.
    for (int py = 300; py < 650; py++)
        for (int px = 420; px < 600; px++) ASSERT_EQ(drawn[py * 1024 + px], 0u) << px << "," << py;
}

TEST(Results, ReleasingSpaceOrEscapeEmptiesEveryPlaceAndShowsTheLobbyNext) {
    for (int key : {KEY_SPACE, KEY_ESCAPE}) {
        SCOPED_TRACE(key);
        StartTestGame({.clock = PULSE_HALF, .stage = TestStage::BareMatch});
        FinishMatch();
        RunPasses(1);
        // Covers the three rows, y 150 to 299, but not the prompt at 670, so the later comparison
        // does not depend on its colour.
        const Region rows = {420, 150, 180, 150};
        const std::vector<uint32_t> results = LastFrameSnapshot({0, 0, 1024, 768});
        const std::vector<uint32_t> resultRows = LastFrameSnapshot(rows);
        // Without this check, two blank snapshots would count as equal further down.
        ASSERT_TRUE(ContainsColour(resultRows, GREEN));
        HeadlessSetKey(key, true);
        RunPasses(1);
        EXPECT_EQ(game.mainState, MainResults) << "holding is not enough";
        EXPECT_EQ(game.slots[0].colour, COLOUR_RED);
        HeadlessSetKey(key, false);
        ClearBackBuffer(0x00111111); // shows through if the pass drew nothing
        RunPasses(1);
        EXPECT_EQ(game.mainState, MainLobby);
        EXPECT_EQ(game.roundPhase, 0);
        for (int s = 0; s < SLOT_COUNT; s++) EXPECT_EQ(game.slots[s].colour, 0) << s;
        EXPECT_EQ(game.slots[0].points, 21) << "points stay until the next match";
        // The pass that saw the release still drew the results screen.
        EXPECT_EQ(LastFrameSnapshot(rows), resultRows);
        RunPasses(1);
        EXPECT_NE(LastFrameSnapshot({0, 0, 1024, 768}), results);
    }
}
