// A box in the clearing colour fills only where something was drawn since
// the clear. Every way of drawing onto the screen must be noticed, or the
// frame's border mask would leave its marks standing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform_fixture.h"

namespace {

const Colour INK = 0x00336699u;

// Pixels of the box that are not black.
int LitPixels(int x, int y, int w, int h) {
    int lit = 0;
    for (int py = y; py < y + h; py++) {
        for (int px = x; px < x + w; px++) lit += HeadlessBackBufferPixel(px, py) != 0;
    }
    return lit;
}

} // namespace

class ClearBoxTest : public PlatformTest {};

TEST_F(ClearBoxTest, BlackBoxesWipeWhateverWasDrawnSinceTheClear) {
    const SpriteHandle sprite = CreateBlankSprite(40, 40);
    BeginDrawing(CanvasOfSprite(sprite));
    DrawBox(0, 0, 40, 40, INK);
    EndDrawing();
    const QuadHandle quad = CreateQuad(sprite);
    const FontHandle font = FontHandleOf(LoadFontFace("Tahoma", 32));

    const std::vector<std::pair<std::string, std::function<void()>>> writers = {
        {"box", [] { DrawBox(700, 100, 80, 20, INK); }},
        {"line", [] { DrawLineRel(700, 100, 90, 30, INK); }},
        {"disc", [] { DrawDisc(730, 110, 12, INK); }},
        {"many discs",
         [] {
             for (int i = 0; i < 40; i++) DrawDisc(690 + 2 * i, 110, 30, INK);
         }},
        {"text",
         [font] {
             SetDrawFont(font);
             DrawString(720, 95, "Punkte: 12", INK);
         }},
        {"blit",
         [sprite] {
             SelectBlitTarget(SCREEN_TARGET);
             BlitSprite(sprite, 720, 95);
         }},
        {"quad",
         [quad] {
             EndDrawing();
             BeginQuads();
             DrawQuad(quad, 720, 95, 255);
             EndQuads();
             BeginDrawing(CanvasOfScreen());
         }},
    };
    for (const auto& [name, draw] : writers) {
        SCOPED_TRACE(name);
        ClearBackBuffer(0);
        ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
        SetDrawMode(1);
        draw();
        ASSERT_GT(LitPixels(734, 90, 100, 50), 0) << "the writer drew nothing into the box";
        DrawBox(734, 0, 290, 768, 0);
        EXPECT_EQ(LitPixels(734, 90, 100, 50), 0);
        EXPECT_GT(LitPixels(600, 90, 134, 50), 0) << "the box reached left of its edge";
        EndDrawing();
    }
}

TEST_F(ClearBoxTest, BoxesInOtherColoursAndOtherClearsAreFilledWhole) {
    ClearBackBuffer(0);
    BeginDrawing(CanvasOfScreen());
    DrawBox(100, 100, 50, 50, INK);
    DrawBox(120, 120, 10, 10, 0);
    EXPECT_EQ(HeadlessBackBufferPixel(125, 125), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(119, 125), INK);
    // Cleared to white: a black box is an ordinary fill everywhere.
    ClearBackBuffer(0x00FFFFFFu);
    DrawBox(0, 0, 10, 10, 0);
    EXPECT_EQ(HeadlessBackBufferPixel(5, 5), 0u);
    // Cleared to black, a white box over untouched pixels still fills.
    ClearBackBuffer(0);
    DrawBox(0, 0, 10, 10, 0x00FFFFFFu);
    EXPECT_EQ(HeadlessBackBufferPixel(5, 5), 0x00FFFFFFu);
    EndDrawing();
}

// The border mask wipes the part of a head that reached past the field; the
// panel's text beside it must find the cleared ground again, so that it is
// copied whole rather than blended glyph by glyph.
TEST_F(ClearBoxTest, ABlackBoxOverAnEndOfTheDrawingLeavesThatEndClean) {
    ClearBackBuffer(0);
    ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
    DrawBox(600, 100, 200, 1, INK); // row 100 drawn in 600..799
    uint32_t ground = 1;
    ASSERT_FALSE(CanvasHoldsClearColour(790, 100, 1023, 100, ground));

    DrawBox(734, 0, 290, 768, 0); // the right end: 600..733 stays drawn
    EXPECT_TRUE(CanvasHoldsClearColour(734, 100, 1023, 100, ground));
    EXPECT_EQ(ground, 0u);
    EXPECT_FALSE(CanvasHoldsClearColour(733, 100, 733, 100, ground));

    DrawBox(0, 100, 611, 1, 0); // the left end: 611..733 stays drawn
    EXPECT_TRUE(CanvasHoldsClearColour(0, 100, 610, 100, ground));
    EXPECT_FALSE(CanvasHoldsClearColour(611, 100, 611, 100, ground));

    // A box strictly inside wipes its pixels but cannot split the range.
    DrawBox(650, 100, 10, 1, 0);
    EXPECT_EQ(HeadlessBackBufferPixel(655, 100), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(640, 100), INK);
    EXPECT_FALSE(CanvasHoldsClearColour(650, 100, 659, 100, ground));

    DrawBox(0, 100, 1024, 1, 0); // all of it
    EXPECT_TRUE(CanvasHoldsClearColour(0, 100, 1023, 100, ground));
    EXPECT_EQ(LitPixels(0, 100, 1024, 1), 0);
    EndDrawing();
}
