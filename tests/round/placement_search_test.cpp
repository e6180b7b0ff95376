// Start positions on a floor with little black: where a valid place exists,
// the placement finds it.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "round_support.h"
#include "rules/round/phases.h"

namespace {

// The acceptance test of a start position, straight from the rules: inside
// the picture, every point within 50 px black, no other head within 50 px.
bool Acceptable(int slot, float x, float y) {
    const int cx = static_cast<int>(x);
    const int cy = static_cast<int>(y);
    if (static_cast<float>(cx) != x || static_cast<float>(cy) != y) return false;
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (s == slot || !TakesPart(s)) continue;
        if (std::hypot(game.curves[s].x - x, game.curves[s].y - y) <= 50.0f) return false;
    }
    if (!BeginDrawing(CanvasOfSprite(game.FieldPicture))) return false;
    bool clear = true;
    for (int px = cx - 50; px <= cx + 50 && clear; px++) {
        for (int py = cy - 50; py <= cy + 50 && clear; py++) {
            if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= 2500 && ReadPixel(px, py) != 0) clear = false;
        }
    }
    EndDrawing();
    return clear;
}

TEST(PlacementSearch, AFewValidPlacesAreFoundWhateverTheDraws) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> holes; // black discs of radius 55 on white
        int slots;
    } cases[] = {
        {"one hole in the middle", {{350, 350}}, 1},
        {"one hole near a corner", {{56, 643}}, 1},
        {"two holes, two curves", {{150, 200}, {520, 480}}, 2},
        {"three holes, three curves", {{100, 100}, {600, 100}, {350, 600}}, 3},
    };
    for (const Case& tc : cases) {
        for (uint32_t seed = 1; seed <= 6; seed++) {
            SCOPED_TRACE(testing::Message() << tc.what << ", seed " << seed);
            StartTestGame({.seed = seed});
            for (int s = 0; s < tc.slots; s++) JoinSlot(s, TestColourOf(s));
            PaintBox(game.FieldPicture, 0, 0, 700, 700, WHITE);
            ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
            for (const auto& hole : tc.holes) DrawDisc(hole.first, hole.second, 55, 0);
            EndDrawing();
            for (int s = 0; s < SLOT_COUNT; s++) game.curves[s].x = game.curves[s].y = -1000.0f;
            PlaceCurves();
            for (int s = 0; s < tc.slots; s++) {
                EXPECT_TRUE(Acceptable(s, game.curves[s].x, game.curves[s].y))
                    << "slot " << s << " at " << game.curves[s].x << "," << game.curves[s].y;
            }
        }
    }
}

// A black strip 101 px wide on white: only its middle column is 50 px clear
// on both sides, and the random draws find it often.
TEST(PlacementSearch, AStripJustWideEnoughTakesItsMiddleColumn) {
    for (uint32_t seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE(seed);
        StartTestGame({.seed = seed});
        JoinSlot(0, TestColourOf(0));
        PaintBox(game.FieldPicture, 0, 0, 700, 700, WHITE);
        PaintBox(game.FieldPicture, 300, 0, 101, 700, 0);
        for (int s = 0; s < SLOT_COUNT; s++) game.curves[s].x = game.curves[s].y = -1000.0f;
        PlaceCurves();
        EXPECT_EQ(game.curves[0].x, 350.0f);
        EXPECT_TRUE(Acceptable(0, game.curves[0].x, game.curves[0].y));
    }
}

// A black disc of radius 50 on white leaves exactly one place, its centre;
// one white pixel at exactly 50 px from it leaves none.
TEST(PlacementSearch, TheOnlyPlaceIsFoundAndAPixelAtFiftyPixelsRulesItOut) {
    struct Case {
        const char* what;
        int whiteX, whiteY; // -1: none
        bool placedAtCentre;
    } cases[] = {
        {"one place", -1, -1, true},
        {"white 50 px right", 400, 350, false},
        {"white 50 px up", 350, 300, false},
        {"white 50 px left", 300, 350, false},
        {"white at (30, 40) off", 380, 390, false},
        {"white at (-48, 14) off", 302, 364, false},
    };
    for (const Case& tc : cases) {
        for (uint32_t seed = 1; seed <= 3; seed++) {
            SCOPED_TRACE(testing::Message() << tc.what << ", seed " << seed);
            StartTestGame({.seed = seed});
            JoinSlot(0, TestColourOf(0));
            PaintBox(game.FieldPicture, 0, 0, 700, 700, WHITE);
            ASSERT_TRUE(BeginDrawing(CanvasOfSprite(game.FieldPicture)));
            DrawDisc(350, 350, 50, 0); // every pixel with d^2 <= 2550
            if (tc.whiteX >= 0) DrawBox(tc.whiteX, tc.whiteY, 1, 1, WHITE);
            EndDrawing();
            ASSERT_EQ(Acceptable(0, 350.0f, 350.0f), tc.placedAtCentre) << "the set-up itself";
            for (int s = 0; s < SLOT_COUNT; s++) game.curves[s].x = game.curves[s].y = -1000.0f;
            PlaceCurves();
            const bool atCentre = game.curves[0].x == 350.0f && game.curves[0].y == 350.0f;
            EXPECT_EQ(atCentre, tc.placedAtCentre) << game.curves[0].x << "," << game.curves[0].y;
        }
    }
}

} // namespace
