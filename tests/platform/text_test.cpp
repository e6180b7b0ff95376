#include <cmath>
#include <vector>

#include "platform_fixture.h"

using TextTest = PlatformTest;

namespace {

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The bounding box of the non-black pixels of the back buffer.
Box InkBox() {
    Box box;
    for (int y = 0; y < 768; y++) {
        for (int x = 0; x < 1024; x++) {
            if (HeadlessBackBufferPixel(x, y) == 0) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

} // namespace

TEST_F(TextTest, TahomaIsFoundAndThePointSizeIsThePixelSize) {
    const FontHandle title = FontHandleOf(LoadFontFace("Tahoma", 72));
    ASSERT_NE(title, 0);
    SetDrawFont(title);
    const int width = TextPixelWidth("Ergebnisse");
    // Wine's Tahoma at 72 px: 343 px. A 96 dpi size would give about 458.
    EXPECT_GE(width, 320);
    EXPECT_LE(width, 370);
    EXPECT_GE(FontLineHeight(title), 60);
    EXPECT_LE(FontLineHeight(title), 90);
    EXPECT_EQ(TextPixelWidth(""), 0);
    EXPECT_NE(FindFontFile("Tahoma").find("ahoma"), std::string::npos) << FindFontFile("Tahoma");
    EXPECT_NE(FindFontFile("Courier New"), "");
    const FontHandle label = FontHandleOf(LoadFontFace("Courier New", 12));
    ASSERT_NE(label, 0);
    SetDrawFont(label); // a Courier New or its metric twin: every letter equally wide
    EXPECT_EQ(TextPixelWidth("iiii"), TextPixelWidth("WWWW"));
    EXPECT_GT(TextPixelWidth("r1252"), 20);
    EXPECT_EQ(LoadFontFace("Tahoma", 0), 0);
    EXPECT_EQ(FontHandleOf(0), 0);
    EXPECT_EQ(FontHandleOf(99), 0);
}

TEST_F(TextTest, DrawStringStaysInItsBoxAndBlendsOntoWhatLiesBelow) {
    const FontHandle row = FontHandleOf(LoadFontFace("Tahoma", 32));
    ASSERT_NE(row, 0);
    ClearBackBuffer(0);
    ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
    SetDrawMode(1);
    SetDrawFont(row);
    const int width = TextPixelWidth("Ergebnisse");
    DrawString(100, 200, "Ergebnisse", 0x00FFFFFF);
    EndDrawing();
    const Box ink = InkBox();
    EXPECT_GE(ink.left, 100);
    EXPECT_LT(ink.right, 100 + width);
    EXPECT_GE(ink.top, 200);
    EXPECT_LT(ink.bottom, 200 + FontLineHeight(row));
    // It is really drawn: the capital E reaches from near the top of the box
    // to the baseline, and the edges are anti-aliased (grey values).
    EXPECT_LT(ink.left, 106);
    EXPECT_GT(ink.right, 100 + width - 8);
    int greys = 0, whites = 0;
    for (int y = ink.top; y <= ink.bottom; y++) {
        for (int x = ink.left; x <= ink.right; x++) {
            const uint32_t p = HeadlessBackBufferPixel(x, y);
            whites += p == 0x00FFFFFF;
            greys += p != 0 && p != 0x00FFFFFF;
            // Grey coverage of white: the three channels stay equal.
            EXPECT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF)) << x << "," << y;
        }
    }
    EXPECT_GT(whites, 50);
    EXPECT_GT(greys, 20);

    // Coloured text over a coloured ground: full coverage gives the colour,
    // the rest a mix of both; nothing outside the glyphs changes.
    ClearBackBuffer(0x00204060);
    ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
    DrawString(10, 10, "I", 0x000000FF);
    EndDrawing();
    int red = 0;
    for (int y = 0; y < 60; y++) {
        for (int x = 0; x < 60; x++) {
            const uint32_t p = HeadlessBackBufferPixel(x, y);
            red += p == 0x000000FF;
            if (p != 0x00204060 && p != 0x000000FF) {
                EXPECT_GT(p & 0xFF, 0x60u);
                EXPECT_LT((p >> 16) & 0xFF, 0x20u);
            }
        }
    }
    EXPECT_GT(red, 10);

    // White on black shows each pixel's coverage a; the same text in another
    // colour over another ground must give round((ink * a + ground * (255 - a)) / 255)
    // in every channel of every pixel.
    ClearBackBuffer(0);
    ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
    DrawString(101, 300, "Ergebnisse", 0x00FFFFFF);
    std::vector<uint32_t> coverage;
    for (int y = 300; y < 300 + FontLineHeight(row); y++)
        for (int x = 101; x < 101 + width; x++) coverage.push_back(ReadPixel(x, y) & 0xFF);
    const Colour pen = 0x003090F0, ground = 0x00D02010;
    ClearBackBuffer(ground);
    DrawString(101, 300, "Ergebnisse", pen);
    EndDrawing();
    size_t i = 0, mixed = 0;
    for (int y = 300; y < 300 + FontLineHeight(row); y++) {
        for (int x = 101; x < 101 + width; x++, i++) {
            const uint32_t a = coverage[i];
            mixed += a != 0 && a != 255;
            Colour want = 0;
            for (int k = 0; k < 24; k += 8) {
                const uint32_t mix = ((pen >> k) & 0xFF) * a + ((ground >> k) & 0xFF) * (255 - a);
                want |= static_cast<uint32_t>(std::lround(mix / 255.0)) << k;
            }
            ASSERT_EQ(HeadlessBackBufferPixel(x, y), want) << x << "," << y << " coverage " << a;
        }
    }
    EXPECT_GT(mixed, 20u);
}

TEST_F(TextTest, Utf8UmlautsAreOneGlyphEach) {
    const FontHandle font = FontHandleOf(LoadFontFace("Tahoma", 32));
    SetDrawFont(font);
    const int withUmlaut = TextPixelWidth("D\xC3\xBCnner");
    const int plain = TextPixelWidth("Dunner");
    EXPECT_NEAR(withUmlaut, plain, 2); // ü is as wide as u, not two odd glyphs
    EXPECT_GT(TextPixelWidth("\xC3\xBC"), 5);
    // Malformed bytes neither crash nor vanish silently into nothing.
    EXPECT_GT(TextPixelWidth("\xC3"), 0);
    ClearBackBuffer(0);
    ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
    SetDrawMode(1);
    DrawString(10, 10, "D\xC3\xBCnner \xF0\x9F\x98\x80 \xFF", 0x00FFFFFF);
    EndDrawing();
    EXPECT_GT(InkBox().right, 10);
}

TEST_F(TextTest, OpaqueModePaintsTheTextBoxBlack) {
    const FontHandle font = FontHandleOf(LoadFontFace("Tahoma", 14));
    ClearBackBuffer(0x00FFFFFF);
    ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
    SetDrawFont(font);
    SetDrawMode(0);
    DrawString(50, 50, "ab", 0x000000FF);
    EndDrawing();
    EXPECT_EQ(HeadlessBackBufferPixel(50, 50), 0u); // the box's corner, no ink there
    EXPECT_EQ(HeadlessBackBufferPixel(49, 50), 0x00FFFFFFu);
}

TEST_F(TextTest, GlyphEdgesMixInkAndGroundByTheirCoverageExactly) {
    // White on black shows each pixel's coverage a; the same glyph in colour
    // c over a ground g must then give round((c * a + g * (255 - a)) / 255)
    // in every channel, whatever the pixel's place in its row.
    auto div255 = [](uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; };
    const FontHandle font = FontHandleOf(LoadFontFace("Tahoma", 32));
    ASSERT_NE(font, 0);
    constexpr int SIDE = 48;
    const Colour ink = 0x0033C0F0;
    uint32_t seed = 99;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    int mixed = 0;
    for (const char* glyph : {"W", "g", "@", "%", "Q"}) {
        ClearBackBuffer(0);
        ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
        SetDrawMode(1);
        SetDrawFont(font);
        DrawString(3, 0, glyph, 0x00FFFFFF);
        EndDrawing();
        std::vector<uint32_t> coverage(SIDE * SIDE), ground(SIDE * SIDE);
        for (int i = 0; i < SIDE * SIDE; i++) {
            coverage[i] = HeadlessBackBufferPixel(i % SIDE, i / SIDE) & 0xFF;
            ground[i] = next() & 0xFFFFFF;
        }
        ASSERT_TRUE(BeginDrawing(CanvasOfScreen()));
        for (int i = 0; i < SIDE * SIDE; i++) DrawBox(i % SIDE, i / SIDE, 1, 1, ground[i]);
        DrawString(3, 0, glyph, ink);
        EndDrawing();
        for (int i = 0; i < SIDE * SIDE; i++) {
            const uint32_t a = coverage[i];
            uint32_t want = 0;
            for (int k = 0; k < 24; k += 8) {
                want |= div255(((ink >> k) & 0xFF) * a + ((ground[i] >> k) & 0xFF) * (255 - a)) << k;
            }
            ASSERT_EQ(HeadlessBackBufferPixel(i % SIDE, i / SIDE), want)
                << glyph << " at " << i % SIDE << "," << i / SIDE << " coverage " << a;
            mixed += a > 0 && a < 255;
        }
    }
    EXPECT_GT(mixed, 100); // the edges were really anti-aliased
}

TEST_F(TextTest, TextCutOffAtTheRightEdgeShowsWhatAWiderPictureShows) {
    // Clipping takes away the columns beyond the edge and changes none of
    // the others, whatever width the glyphs are blended in.
    SetDrawFont(FontHandleOf(LoadFontFace("Tahoma", 32)));
    SetDrawMode(1);
    const SpriteHandle wide = CreateBlankSprite(1100, 80);
    const Colour ink = MakeColour(250, 120, 30);
    for (int x = 1024 - 40; x <= 1024 - 3; x += 1) {
        BeginDrawing(CanvasOfSprite(wide));
        DrawBox(0, 0, 1100, 80, MakeColour(20, 40, 60));
        DrawString(x, 10, "Wüste", ink);
        EndDrawing();
        ClearBackBuffer(MakeColour(20, 40, 60));
        BeginDrawing(CanvasOfScreen());
        DrawString(x, 10, "Wüste", ink);
        EndDrawing();
        const Image* picture = SpriteImage(wide);
        for (int y = 0; y < 80; y++) {
            for (int column = x - 5; column < 1024; column++) {
                ASSERT_EQ(HeadlessBackBufferPixel(column, y), picture->pixels[static_cast<size_t>(y) * 1100 + column])
                    << "text at " << x << ", pixel " << column << "," << y;
            }
        }
    }
    FreeSprite(wide);
}

TEST_F(TextTest, TextOnTheClearedScreenIsTheSameAsBlendedGlyphByGlyph) {
    // On the cleared screen a text may be copied from an earlier blend; the
    // pixels must be those of blending it onto a picture of the same ground,
    // frame after frame, for every clearing colour, ink and text, and where
    // something was drawn under it first.
    SetDrawFont(FontHandleOf(LoadFontFace("Tahoma", 20)));
    SetDrawMode(1);
    const SpriteHandle ground = CreateBlankSprite(300, 40);
    auto blendedOn = [&](Colour below, bool withBox, const char* text, Colour ink) {
        BeginDrawing(CanvasOfSprite(ground));
        DrawBox(0, 0, 300, 40, below);
        if (withBox) DrawBox(30, 12, 20, 6, MakeColour(0, 90, 200));
        DrawString(10, 5, text, ink);
        EndDrawing();
        return SpriteImage(ground)->pixels;
    };
    auto onScreen = [&](Colour below, bool withBox, const char* text, Colour ink) {
        ClearBackBuffer(below);
        BeginDrawing(CanvasOfScreen());
        if (withBox) DrawBox(720 + 30, 300 + 12, 20, 6, MakeColour(0, 90, 200));
        DrawString(720 + 10, 300 + 5, text, ink);
        EndDrawing();
        std::vector<uint32_t> pixels(300 * 40);
        for (int y = 0; y < 40; y++) {
            for (int x = 0; x < 300; x++)
                pixels[static_cast<size_t>(y) * 300 + x] = HeadlessBackBufferPixel(720 + x, 300 + y);
        }
        return pixels;
    };
    const struct {
        Colour below;
        bool withBox;
        const char* text;
        Colour ink;
    } cases[] = {
        {0, false, "Punkte: 7", MakeColour(255, 200, 0)},
        {0, false, "Punkte: 7", MakeColour(255, 200, 0)},
        {MakeColour(0, 0, 9), false, "Punkte: 7", MakeColour(255, 200, 0)},
        {0, false, "Punkte: 7", MakeColour(10, 255, 90)},
        {0, false, "Punkte: 17", MakeColour(10, 255, 90)},
        {0, true, "Punkte: 17", MakeColour(10, 255, 90)},
        {0, false, "Wüste AV", MakeColour(255, 255, 255)},
    };
    for (const auto& c : cases) {
        const std::vector<uint32_t> screen = onScreen(c.below, c.withBox, c.text, c.ink);
        const std::vector<uint32_t> picture = blendedOn(c.below, c.withBox, c.text, c.ink);
        for (size_t i = 0; i < screen.size(); i++) {
            ASSERT_EQ(screen[i], picture[i]) << c.text << " below " << c.below << (c.withBox ? " over a box" : "")
                                             << ", pixel " << i % 300 << "," << i / 300;
        }
    }
    FreeSprite(ground);
}
