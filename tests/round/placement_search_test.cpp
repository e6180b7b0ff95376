// Start positions on a floor with little black: where a valid place exists,
// the placement finds it.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "round/phases.h"
#include "round_support.h"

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
        for (uint32_t seed = 1; seed <= 10; seed++) {
            SCOPED_TRACE(testing::Message() << tc.what << ", seed " << seed);
            StartTestGame(seed);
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

} // namespace
