#include <cmath>

#include "platform_fixture.h"

using RendererTest = PlatformTest;

namespace {

constexpr Colour INK = 0x00336699;

SpriteHandle DiscPicture(int size, int x, int y, int r) {
    const SpriteHandle sprite = CreateBlankSprite(size, size);
    EXPECT_TRUE(BeginDrawing(CanvasOfSprite(sprite)));
    DrawDisc(x, y, r, INK);
    EndDrawing();
    return sprite;
}

// A fresh back buffer of one colour with the quad drawn at (x, y).
void ShowQuad(QuadHandle quad, Colour below, int x = 0, int y = 0, int opacity = 255) {
    ClearBackBuffer(below);
    ASSERT_TRUE(BeginQuads());
    DrawQuad(quad, x, y, opacity);
    EndQuads();
}

} // namespace

TEST_F(RendererTest, DiscsCoverExactlyThePixelsWithinRSquaredPlusR) {
    const struct {
        int r;
        std::vector<std::string> rows;
    } cases[] = {
        {-1, {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
        {0, {".......", ".......", ".......", "...#...", ".......", ".......", "......."}},
        {1, {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."}},
        {3, {"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."}},
    };
    for (const auto& c : cases) {
        const SpriteHandle sprite = DiscPicture(7, 3, 3, c.r);
        EXPECT_EQ(PatternOf(sprite, INK), c.rows) << "radius " << c.r;
        FreeSprite(sprite);
    }
}

TEST_F(RendererTest, ClippedDiscsMatchTheFormulaPixelForPixel) {
    // Centres inside, on and beyond the edges; radii small to far larger
    // than the picture.
    const int size = 40;
    const struct {
        int x, y, r;
    } cases[] = {{-5, 20, 9},    {20, -12, 15},     {45, 45, 8},     {39, 0, 6},    {-30, -30, 40},
                 {20, 20, 5000}, {-3000, 20, 3010}, {200, 200, 100}, {20, 20, 255}, {17, 23, 256}};
    for (const auto& c : cases) {
        const SpriteHandle sprite = DiscPicture(size, c.x, c.y, c.r);
        ASSERT_TRUE(BeginDrawing(CanvasOfSprite(sprite)));
        int wrong = 0;
        for (int py = 0; py < size; py++) {
            for (int px = 0; px < size; px++) {
                const int64_t dx = px - c.x, dy = py - c.y, r = c.r;
                const bool inside = dx * dx + dy * dy <= r * r + r;
                wrong += (ReadPixel(px, py) == INK) != inside;
            }
        }
        EndDrawing();
        EXPECT_EQ(wrong, 0) << "disc at " << c.x << "," << c.y << " radius " << c.r;
        FreeSprite(sprite);
    }
}

TEST_F(RendererTest, ReadPixelGivesTheColourDrawnAndInvalidOutside) {
    const SpriteHandle sprite = CreateBlankSprite(10, 6);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(sprite)));
    EXPECT_EQ(ReadPixel(0, 0), 0u); // blank sprites start black
    DrawBox(2, 1, 1, 1, 0x00FFFFFF);
    DrawBox(9, 5, 1, 1, 0x00010203);
    DrawBox(0, 0, 1, 1, 0xAB112233); // the top byte is not part of the colour
    EXPECT_EQ(ReadPixel(2, 1), 0x00FFFFFFu);
    EXPECT_EQ(ReadPixel(9, 5), 0x00010203u);
    EXPECT_EQ(ReadPixel(0, 0), 0x00112233u);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {10, 0}, {0, 6}, {-100000, 100000}}) {
        EXPECT_EQ(ReadPixel(x, y), INVALID_PIXEL) << x << "," << y;
    }
    EndDrawing();
    EXPECT_FALSE(BeginDrawing(CanvasOfSprite(0)));
    EXPECT_FALSE(BeginDrawing(0));
    EXPECT_TRUE(BeginDrawing(CanvasOfScreen()));
    DrawBox(1023, 767, 5, 5, INK);
    EXPECT_EQ(ReadPixel(1023, 767), INK);
    EXPECT_EQ(ReadPixel(1024, 767), INVALID_PIXEL);
    EndDrawing();
}

TEST_F(RendererTest, BoxesAndLinesCoverTheirPixelsClipped) {
    const SpriteHandle sprite = CreateBlankSprite(8, 6);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(sprite)));
    DrawBox(-2, 4, 4, 9, INK);      // clipped at the left and the bottom
    DrawBox(5, 1, 0, 3, INK);       // no width: nothing
    DrawLineRel(3, 0, 4, 0, INK);   // horizontal, both ends
    DrawLineRel(7, 1, 0, -9, INK);  // vertical, running out of the top
    DrawLineRel(2, 1, 3, 3, INK);   // diagonal
    DrawLineRel(-3, 3, 12, 0, INK); // across the whole picture
    DrawBox(6, 0, 4, 1, INK);       // running out on the right: nothing spills into row 1
    EndDrawing();
    EXPECT_EQ(PatternOf(sprite, INK), (std::vector<std::string>{
                                          "...#####",
                                          "..#....#",
                                          "...#....",
                                          "########",
                                          "##...#..",
                                          "##......",
                                      }));
    // A steep line keeps one pixel per row, ends included.
    const SpriteHandle steep = CreateBlankSprite(4, 7);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(steep)));
    DrawLineRel(3, 6, -2, -6, INK);
    DrawLineRel(3, 0, 3, 6, INK); // leaves at the right after its first pixel, spilling nowhere
    EndDrawing();
    EXPECT_EQ(PatternOf(steep, INK),
              (std::vector<std::string>{".#.#", ".#..", "..#.", "..#.", "..#.", "...#", "...#"}));
}

TEST_F(RendererTest, BlitSpriteCopiesOpaquelyAndClipsToTheTarget) {
    const SpriteHandle source = CreateBlankSprite(3, 2);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(source)));
    DrawBox(0, 0, 3, 2, 0x00000001);
    DrawBox(0, 0, 1, 1, INK);
    DrawBox(1, 1, 1, 1, 0x00FF00FF);
    EndDrawing();
    const SpriteHandle target = CreateBlankSprite(5, 4);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(target)));
    DrawBox(0, 0, 5, 4, 0x00FFFFFF);
    EndDrawing();
    SelectBlitTarget(target);
    BlitSprite(source, -1, -1); // only its lower right part lands
    BlitSprite(source, 3, 3);   // only its upper left part
    BlitSprite(source, 5, 0);   // entirely outside
    BlitSprite(source, 0, -2);
    BlitSprite(0, 1, 1);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(target)));
    const Colour W = 0x00FFFFFF, O = 0x00000001, M = 0x00FF00FF;
    const Colour expected[4][5] = {{M, O, W, W, W}, {W, W, W, W, W}, {W, W, W, W, W}, {W, W, W, INK, O}};
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 5; x++) EXPECT_EQ(ReadPixel(x, y), expected[y][x]) << x << "," << y;
    }
    EndDrawing();
    // The screen is the default target again after selecting it.
    SelectBlitTarget(SCREEN_TARGET);
    BlitSprite(source, 1022, 767);
    EXPECT_EQ(HeadlessBackBufferPixel(1022, 767), INK);
    EXPECT_EQ(HeadlessBackBufferPixel(1023, 767), O);
}

TEST_F(RendererTest, ReleasedHandlesDoNothingAndMemoryDoesNotGrow) {
    const int before = LiveSpriteCount();
    for (int round = 0; round < 20; round++) {
        const SpriteHandle sprite = CreateBlankSprite(700, 700);
        const QuadHandle quad = CreateQuad(sprite);
        ResizeQuad(quad, 48, 48);
        FreeQuad(quad);
        FreeSprite(sprite);
        // Stale handles stay dead even once their slots are reused.
        const SpriteHandle next = CreateBlankSprite(2, 2);
        EXPECT_NE(next, sprite);
        EXPECT_EQ(SpriteWidth(sprite), 0);
        EXPECT_FALSE(BeginDrawing(CanvasOfSprite(sprite)));
        EXPECT_EQ(CreateQuad(sprite), 0);
        FreeSprite(sprite);
        EXPECT_EQ(SpriteWidth(next), 2);
        FreeSprite(next);
    }
    EXPECT_EQ(LiveSpriteCount(), before);
    EXPECT_EQ(LiveQuadCount(), 0);
    EXPECT_EQ(CreateBlankSprite(0, 5), 0);
    EXPECT_EQ(CreateBlankSprite(9000, 5), 0);
    ASSERT_TRUE(BeginQuads());
    DrawQuad(0, 0, 0, 255);
    EndQuads();
}

TEST_F(RendererTest, QuadsBlendTheirAlphaTimesTheOpacity) {
    // One pixel each: opaque red, half-transparent green, fully transparent.
    Image image;
    image.width = 3;
    image.height = 1;
    image.hasAlpha = true;
    image.pixels = {0xFF0000FFu, 0x8000FF00u, 0x00FFFFFFu};
    const SpriteHandle sprite = AddSprite(std::move(image));
    const QuadHandle quad = CreateQuad(sprite);
    ASSERT_NE(quad, 0);
    FreeSprite(sprite); // the quad keeps its own picture
    const struct {
        int opacity;
        Colour below;
        Colour red, green, clear;
    } cases[] = {
        {255, 0x00000000, 0x000000FF, 0x00008000, 0x00000000}, {128, 0x00000000, 0x00000080, 0x00004000, 0x00000000},
        {255, 0x00FFFFFF, 0x000000FF, 0x007FFF7F, 0x00FFFFFF}, {0, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF},
        {999, 0x00000000, 0x000000FF, 0x00008000, 0x00000000}, // clamped to 255
    };
    for (const auto& c : cases) {
        ShowQuad(quad, c.below, 10, 20, c.opacity);
        const Colour got[3] = {HeadlessBackBufferPixel(10, 20), HeadlessBackBufferPixel(11, 20),
                               HeadlessBackBufferPixel(12, 20)};
        const Colour want[3] = {c.red, c.green, c.clear};
        for (int i = 0; i < 3; i++) {
            for (int k = 0; k < 24; k += 8) {
                EXPECT_NEAR(int((got[i] >> k) & 0xFF), int((want[i] >> k) & 0xFF), 1)
                    << "opacity " << c.opacity << " pixel " << i << " channel " << k / 8;
            }
        }
    }
    // Outside a quad pass nothing is drawn; the screen clips.
    ClearBackBuffer(0);
    DrawQuad(quad, 10, 20, 255);
    EXPECT_EQ(HeadlessBackBufferPixel(10, 20), 0u);
    ASSERT_TRUE(BeginQuads());
    DrawQuad(quad, 1022, 767, 255);
    DrawQuad(quad, -2, -5, 255);
    DrawQuad(quad, -1, 30, 255); // cut off at the left: its second and third pixels show
    EndQuads();
    EXPECT_EQ(HeadlessBackBufferPixel(1022, 767), 0x000000FFu);
    EXPECT_EQ(HeadlessBackBufferPixel(1023, 767), 0x00008000u);
    EXPECT_EQ(HeadlessBackBufferPixel(0, 30), 0x00008000u);
    EXPECT_EQ(HeadlessBackBufferPixel(1, 30), 0u);
}

TEST_F(RendererTest, QuadsLeaveTransparentPixelsAndReplaceWithOpaqueOnes) {
    // One row: clear, red, red, half-alpha green, clear, blue, clear, over
    // grey; also cut off at the left and at part opacity.
    Image image;
    image.width = 7;
    image.height = 1;
    image.hasAlpha = true;
    image.pixels = {0x00FFFFFFu, 0xFF0000FFu, 0xFF0000FFu, 0x8000FF00u, 0x00000000u, 0xFFFF0000u, 0x0000FF00u};
    const QuadHandle quad = CreateQuad(AddSprite(std::move(image)));
    ASSERT_NE(quad, 0);
    const Colour grey = 0x00404040;
    const struct {
        int x, opacity;
        Colour want[7]; // 0xFFFFFFFF: the blend of green (checked to within 1)
    } cases[] = {
        {10, 255, {grey, 0x0000FF, 0x0000FF, 0xFFFFFFFF, grey, 0xFF0000, grey}},
        {-2, 255, {0x0000FF, 0xFFFFFFFF, grey, 0xFF0000, grey, grey, grey}},
        // red: 255 x 128 / 255 = 128 over 64 x 127 / 255 = 32
        {10, 128, {grey, 0x2020A0, 0x2020A0, 0xFFFFFFFF, grey, 0xA02020, grey}},
    };
    for (const auto& c : cases) {
        ShowQuad(quad, grey, c.x, 20, c.opacity);
        const int first = std::max(c.x, 0);
        for (int i = 0; i < 7; i++) {
            const Colour got = HeadlessBackBufferPixel(first + i, 20);
            if (c.want[i] != 0xFFFFFFFFu) {
                EXPECT_EQ(got, c.want[i]) << "quad at " << c.x << " opacity " << c.opacity << " pixel " << i;
                continue;
            }
            // green 255 x alpha 128 / 255 = 128 (times the opacity) over grey x 127 / 255
            const int g = c.opacity == 255 ? 128 + 32 : 64 + 48;
            const int rest = c.opacity == 255 ? 32 : 48;
            EXPECT_NEAR(int(got & 0xFF), rest, 1) << c.x;
            EXPECT_NEAR(int((got >> 8) & 0xFF), g, 1) << c.x;
            EXPECT_NEAR(int((got >> 16) & 0xFF), rest, 1) << c.x;
        }
    }
}

TEST_F(RendererTest, ResizeQuadAveragesWhenShrinkingWithoutDarkFringes) {
    // A 4x4 picture: left half opaque white, right half transparent black.
    Image image;
    image.width = 4;
    image.height = 4;
    image.hasAlpha = true;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) image.pixels.push_back(x < 2 ? 0xFFFFFFFFu : 0x00000000u);
    }
    const QuadHandle quad = CreateQuad(AddSprite(std::move(image)));
    ResizeQuad(quad, 1, 1);
    ShowQuad(quad, 0x00FFFFFF);
    // Half covered with white over white stays white: no dark fringe from
    // the transparent pixels' black.
    EXPECT_EQ(HeadlessBackBufferPixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(HeadlessBackBufferPixel(1, 0), 0x00FFFFFFu); // only 1x1 drawn
    ShowQuad(quad, 0);
    EXPECT_NEAR(int(HeadlessBackBufferPixel(0, 0) & 0xFF), 128, 1);

    // 2:1 shrink averages pairs; growing interpolates between neighbours.
    ResizeQuad(quad, 2, 4);
    ShowQuad(quad, 0);
    EXPECT_EQ(HeadlessBackBufferPixel(0, 3), 0x00FFFFFFu);
    EXPECT_EQ(HeadlessBackBufferPixel(1, 3), 0u);
    EXPECT_EQ(HeadlessBackBufferPixel(2, 3), 0u);
    ResizeQuad(quad, 8, 4);
    ShowQuad(quad, 0);
    std::vector<int> row;
    for (int x = 0; x < 8; x++) row.push_back(int(HeadlessBackBufferPixel(x, 1) & 0xFF));
    EXPECT_EQ(row, (std::vector<int>{255, 255, 255, 191, 64, 0, 0, 0}));
    // Resizing goes back to the original picture each time, not the last size.
    ResizeQuad(quad, 4, 4);
    ShowQuad(quad, 0);
    EXPECT_EQ(HeadlessBackBufferPixel(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(HeadlessBackBufferPixel(2, 0), 0u);
}

TEST_F(RendererTest, UploadCopyHonoursThePitch) {
    ClearBackBuffer(0);
    ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
    DrawBox(5, 7, 1, 1, INK);
    DrawBox(1023, 767, 1, 1, 0x00ABCDEF);
    EndDrawing();
    const int pitch = 1024 * 4 + 64;
    std::vector<uint32_t> texture(static_cast<size_t>(pitch / 4) * 768, 0xDEADBEEF);
    CopyBackBuffer(texture.data(), pitch);
    EXPECT_EQ(texture[7 * (pitch / 4) + 5], INK);
    EXPECT_EQ(texture[767 * (pitch / 4) + 1023], 0x00ABCDEFu);
    EXPECT_EQ(texture[7 * (pitch / 4) + 1024], 0xDEADBEEFu); // padding untouched
}

TEST_F(RendererTest, ChangedRowsSincePresentCoverBothFramesWrites) {
    std::vector<int32_t> from, to;
    auto frame = [&](Colour clear, int x, int y, int w, int h) {
        ClearBackBuffer(clear);
        BeginDrawing(CanvasOfScreen());
        DrawBox(x, y, w, h, INK);
        EndDrawing();
        return ChangedSincePresent(from, to);
    };
    EXPECT_FALSE(frame(0, 100, 10, 20, 11)) << "nothing presented before";
    ASSERT_TRUE(frame(0, 300, 30, 5, 11));
    for (int y : {0, 9, 21, 29, 41, 767}) EXPECT_GT(from[y], to[y]) << "row " << y << " is the clearing colour in both";
    // The box of the frame before must be taken away, the new one shown.
    EXPECT_EQ(from[15], 100);
    EXPECT_EQ(to[15], 119);
    EXPECT_EQ(from[35], 300);
    EXPECT_EQ(to[35], 304);
    EXPECT_FALSE(frame(MakeColour(0, 0, 9), 0, 0, 1, 1)) << "another clearing colour changes every row";
}

TEST_F(RendererTest, DiscsDrawnJustBeforeASpriteIsFreedOrCreatedLandWhereTheyBelong) {
    // Discs may be gathered before they are filled; freeing the picture or
    // growing the registry in between must neither lose them nor let them
    // land in another picture.
    SpriteHandle doomed = CreateBlankSprite(300, 300);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(doomed)));
    for (int i = 0; i < 8; i++) DrawDisc(40 * i, 150, 60, INK);
    FreeSprite(doomed);
    const SpriteHandle reused = CreateBlankSprite(300, 300); // may take the freed slot
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(reused)));
    EXPECT_EQ(ReadPixel(150, 150), 0u);
    EndDrawing();

    const SpriteHandle kept = CreateBlankSprite(300, 300);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(kept)));
    for (int i = 0; i < 8; i++) DrawDisc(40 * i, 150, 60, INK);
    std::vector<SpriteHandle> more;
    for (int i = 0; i < 64; i++) more.push_back(CreateBlankSprite(1, 1)); // the registry grows
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(kept)));
    EXPECT_EQ(ReadPixel(150, 150), INK);
    EXPECT_EQ(ReadPixel(150, 80), 0u);
    EndDrawing();
    for (SpriteHandle s : more) FreeSprite(s);
}

TEST_F(RendererTest, QuadBlendingGivesTheSameRoundingAtEveryPosition) {
    // Rows of 37 pixels: the wide path and the tail must agree exactly with
    // out = s * A / 255 + d * (255 - sa * A / 255) / 255, each term rounded.
    auto div255 = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
    Image image;
    image.width = 37;
    image.height = 3;
    image.hasAlpha = true;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int i = 0; i < 37 * 3; i++) image.pixels.push_back(next() << 8 ^ next()); // alpha in the top byte too
    const QuadHandle quad = CreateQuad(AddSprite(Image(image)));
    std::vector<uint32_t> below(37 * 3);
    for (uint32_t& p : below) p = next() & 0xFFFFFF;
    for (int opacity : {255, 200, 77, 1}) {
        ClearBackBuffer(0);
        ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
        for (int i = 0; i < 37 * 3; i++) DrawBox(5 + i % 37, 9 + i / 37, 1, 1, below[i]);
        EndDrawing();
        ASSERT_TRUE(BeginQuads());
        DrawQuad(quad, 5, 9, opacity);
        EndQuads();
        for (int i = 0; i < 37 * 3; i++) {
            const uint32_t p = image.pixels[i], a = p >> 24;
            const uint32_t A = uint32_t(opacity), sa = div255(a * A);
            uint32_t want = 0;
            for (int k = 0; k < 24; k += 8) {
                const uint32_t premultiplied = div255(((p >> k) & 0xFF) * a);
                want |= (div255(premultiplied * A) + div255(((below[i] >> k) & 0xFF) * (255 - sa))) << k;
            }
            ASSERT_EQ(HeadlessBackBufferPixel(5 + i % 37, 9 + i / 37), want) << "pixel " << i << " opacity " << opacity;
        }
    }
}
