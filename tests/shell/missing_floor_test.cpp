// Without the floor picture the field still starts every round clean.
#include <gtest/gtest.h>

#include <functional>

#include "data/round_phase.h"
#include "rules/items/items.h"
#include "rules/round/phases.h"
#include "support/test_game.h"

namespace {

// Starts a match with the floor picture gone, paints marks over both field pictures and then
// clears them by each route in the table. Every route must leave both pictures wholly black, which
// the tests read back pixel by pixel.
constexpr Colour MARK = 0x00406080u;

// Returns -1 when the canvas cannot be opened, so that a failed read cannot pass for a black
// picture.
int LitPixels(SpriteHandle picture) {
    int lit = 0;
    if (!BeginDrawing(CanvasOfSprite(picture))) return -1;
    for (int y = 0; y < 700; y++)
        for (int x = 0; x < 700; x++) lit += ReadPixel(x, y) != 0;
    EndDrawing();
    return lit;
}

TEST(MissingFloor, EveryResetLeavesBothFieldPicturesBlack) {
    struct Case {
        const char* what;
        std::function<void()> reset;
    } cases[] = {
        {"ResetField", [] { ResetField(); }},
        {"set-up of the next round",
         [] {
             game.roundPhase = RoundPhaseValue::Setup;
             RunPasses(1);
             // A failed ASSERT leaves only this lambda; the pixel checks after the reset still
             // run.
             ASSERT_EQ(game.roundPhase, Prestart);
         }},
        {"Putzkolonne", [] { game.itemKinds[9].effect(0); }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        StartTestGame();
        FreeSprite(game.FloorPicture); // as if the file were missing
        // The freed handle must not stay behind, or later passes would still use it.
        game.FloorPicture = 0;
        JoinSlot(0, 2);
        JoinSlot(1, 5);
        game.mainState = MainMatch;
        RunPasses(1);
        // The old round's trails, in both pictures.
        for (SpriteHandle picture : {game.FieldPicture, game.CollisionPicture}) {
            ASSERT_TRUE(BeginDrawing(CanvasOfSprite(picture)));
            DrawDisc(20, 20, 15, MARK);
            DrawBox(600, 0, 100, 700, MARK);
            EndDrawing();
        }
        tc.reset();
        // Both spots lie inside a mark: (20, 20) is the disc's centre, and (650, 350) is in the
        // box from x = 600 to 699.
        EXPECT_EQ(PicturePixel(game.FieldPicture, 20, 20), 0u);
        EXPECT_EQ(PicturePixel(game.CollisionPicture, 650, 350), 0u);
        EXPECT_EQ(LitPixels(game.CollisionPicture), 0);
        EXPECT_EQ(LitPixels(game.FieldPicture), 0);
    }
}

} // namespace
