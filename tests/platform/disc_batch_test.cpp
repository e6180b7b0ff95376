// Discs of one colour are gathered and filled as the union of their rows.
// Whatever the gathering does, the pixels must be exactly those of drawing
// the discs one by one, and every way of looking at a picture must see them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform_fixture.h"

namespace {

struct Disc {
    int x;
    int y;
    int r;
    Colour colour;
};

// Draws the discs into a fresh 200 x 150 sprite; with `oneByOne` a ReadPixel
// after every disc forces each to be filled on its own.
std::vector<uint32_t> Drawn(const std::vector<Disc>& discs, bool oneByOne) {
    const SpriteHandle sprite = CreateBlankSprite(200, 150);
    BeginDrawing(CanvasOfSprite(sprite));
    for (const Disc& d : discs) {
        DrawDisc(d.x, d.y, d.r, d.colour);
        if (oneByOne) ReadPixel(0, 0);
    }
    EndDrawing();
    std::vector<uint32_t> pixels = SpriteImage(sprite)->pixels;
    FreeSprite(sprite);
    return pixels;
}

} // namespace

class DiscBatchTest : public PlatformTest {};

TEST_F(DiscBatchTest, GatheredDiscsGiveTheSamePixelsAsSingleOnes) {
    std::mt19937 chance(11);
    auto upTo = [&](int n) { return std::uniform_int_distribution<int>(0, n)(chance); };
    const Colour palette[3] = {MakeColour(255, 0, 0), MakeColour(0, 255, 0), MakeColour(0, 0, 255)};
    // Two large discs whose middle rows end one pixel apart (x = 101 stays free).
    const std::vector<Disc> gap = {{40, 75, 60, palette[0]}, {162, 75, 60, palette[0]}, {100, 140, 3, palette[0]}};
    ASSERT_EQ(Drawn(gap, false), Drawn(gap, true)) << "the pixel between the discs";
    for (int round = 0; round < 40; round++) {
        std::vector<Disc> discs;
        // Runs of one colour (long enough to be gathered), broken by others,
        // with discs partly or wholly outside the picture and huge ones.
        for (int run = 0; run < 6; run++) {
            const Colour colour = palette[upTo(2)];
            const int length = 1 + upTo(30);
            for (int i = 0; i < length; i++) {
                const int r = upTo(9) == 0 ? 100 + upTo(5000) : upTo(40);
                discs.push_back(Disc{upTo(400) - 100, upTo(350) - 100, r, colour});
            }
        }
        ASSERT_EQ(Drawn(discs, false), Drawn(discs, true)) << "round " << round;
    }
}

TEST_F(DiscBatchTest, TextAmongGatheredDiscsBlendsOntoWhatWasDrawnBefore) {
    // Text reads the pixels it blends onto: the discs before it must be
    // there, the discs after it must cover it, wherever they overlap.
    SetDrawFont(FontHandleOf(LoadFontFace("Tahoma", 32)));
    SetDrawMode(1);
    auto draw = [](bool oneByOne) {
        BeginDrawing(CanvasOfScreen());
        ClearBackBuffer(0);
        const Colour colours[3] = {MakeColour(255, 0, 0), MakeColour(0, 200, 0), MakeColour(0, 0, 255)};
        for (int i = 0; i < 12; i++) {
            DrawDisc(100 + 60 * (i % 6), 100 + 80 * (i / 6), 70, colours[i % 3]);
            if (oneByOne) ReadPixel(0, 0);
            if (i % 4 == 1) DrawString(90 + 50 * i, 95 + 10 * (i % 3), "Punkte: 12", colours[(i + 1) % 3]);
        }
        EndDrawing();
        std::vector<uint32_t> pixels(1024 * 300);
        for (int y = 0; y < 300; y++) {
            for (int x = 0; x < 1024; x++) pixels[static_cast<size_t>(y) * 1024 + x] = HeadlessBackBufferPixel(x, y);
        }
        return pixels;
    };
    EXPECT_EQ(draw(false), draw(true));
}

TEST_F(DiscBatchTest, ABatchOverTheLastOneSeesWhatWasWrittenInBetween) {
    // A batch over the discs of the batch before need not write what those
    // left in its colour, unless something else wrote there in between.
    const Colour red = MakeColour(255, 0, 0);
    const Colour blue = MakeColour(0, 0, 255);
    const SpriteHandle stamp = CreateBlankSprite(20, 20);
    enum Between { Nothing, Box, Blit, RawWrite, Text };
    auto draw = [&](Between between, bool oneByOne) {
        const SpriteHandle sprite = CreateBlankSprite(200, 150);
        for (int frame = 0; frame < 3; frame++) {
            BeginDrawing(CanvasOfSprite(sprite));
            for (int i = 0; i < 6; i++) {
                DrawDisc(40 + 20 * i + frame, 70, 60, i % 2 == 0 ? red : blue);
                if (oneByOne) ReadPixel(0, 0);
            }
            EndDrawing();
            if (frame == 1) {
                BeginDrawing(CanvasOfSprite(sprite));
                SetDrawMode(1);
                switch (between) {
                case Nothing: break;
                case Box: DrawBox(60, 60, 30, 10, 0); break;
                case Blit:
                    SelectBlitTarget(sprite);
                    BlitSprite(stamp, 100, 50);
                    SelectBlitTarget(SCREEN_TARGET);
                    break;
                case RawWrite: SpriteImage(sprite)->pixels[70 * 200 + 100] = 0; break;
                case Text: DrawString(70, 60, "Punkte", MakeColour(0, 255, 0)); break;
                }
                EndDrawing();
            }
        }
        std::vector<uint32_t> pixels = SpriteImage(sprite)->pixels;
        FreeSprite(sprite);
        return pixels;
    };
    SetDrawFont(FontHandleOf(LoadFontFace("Tahoma", 14)));
    for (Between between : {Nothing, Box, Blit, RawWrite, Text}) {
        EXPECT_EQ(draw(between, false), draw(between, true)) << "case " << between;
    }
}

TEST_F(DiscBatchTest, EveryLookAtThePictureSeesThePendingDiscs) {
    const Colour red = MakeColour(255, 0, 0);
    const SpriteHandle sprite = CreateBlankSprite(100, 100);
    // ReadPixel while drawing.
    BeginDrawing(CanvasOfSprite(sprite));
    for (int i = 0; i < 20; i++) DrawDisc(10 + 3 * i, 50, 30, red);
    EXPECT_EQ(ReadPixel(50, 50), red);
    // A blit of the sprite to the screen while its discs are still gathered.
    for (int i = 0; i < 20; i++) DrawDisc(50, 10 + 2 * i, 30, MakeColour(0, 0, 255));
    SelectBlitTarget(SCREEN_TARGET);
    BlitSprite(sprite, 0, 0);
    EXPECT_EQ(HeadlessBackBufferPixel(50, 20), MakeColour(0, 0, 255));
    // Discs on the screen, then presented.
    EndDrawing();
    BeginDrawing(CanvasOfScreen());
    for (int i = 0; i < 20; i++) DrawDisc(500 + i, 400, 60, red);
    FlipBuffers(2);
    EXPECT_EQ(HeadlessLastFramePixel(510, 400), red);
    EndDrawing();
}

TEST_F(DiscBatchTest, OverlappingThickDiscsShowTheLastOneDrawnWhereTheyOverlap) {
    // Two thick discs, red then blue, gathered into one batch and filled as
    // one union; then again one pixel further on over what the first pair
    // left (the next frame of a thick curve). Each pixel holds the colour of
    // the last disc covering it (dx² + dy² <= r² + r), else what was there.
    const Colour red = MakeColour(255, 0, 0);
    const Colour blue = MakeColour(0, 0, 255);
    const SpriteHandle sprite = CreateBlankSprite(320, 200);
    auto inside = [](int x, int y, int cx, int cy, int r) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + r;
    };
    for (int frame = 0; frame < 2; frame++) {
        BeginDrawing(CanvasOfSprite(sprite));
        DrawDisc(100 + frame, 100, 90, red);
        DrawDisc(170 + frame, 110, 90, blue);
        EndDrawing();
        // Read on the canvas, which (unlike handing out the picture) does
        // not count as a write: the second pair may rely on the first.
        for (int y = 0; y < 200; y++) {
            for (int x = 0; x < 320; x++) {
                Colour want = 0;
                if (inside(x, y, 170 + frame, 110, 90)) {
                    want = blue;
                } else if (inside(x, y, 100 + frame, 100, 90)) {
                    want = red;
                } else if (frame == 1 && inside(x, y, 170, 110, 90)) {
                    want = blue; // left by the first pair
                } else if (frame == 1 && inside(x, y, 100, 100, 90)) {
                    want = red;
                }
                ASSERT_EQ(ReadPixel(x, y), want) << "frame " << frame << " pixel " << x << "," << y;
            }
        }
    }
    FreeSprite(sprite);
}
