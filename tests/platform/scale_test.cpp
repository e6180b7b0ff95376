// Present-time scaling on the CPU: exact at whole factors, even spacing and
// crisp edges in between, black around the box.
#include "platform/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int W = 1024;
constexpr int H = 768;

// Vertical stripes like the lobby's swatches: 10 px of colour every 16 px.
Image Stripes(uint32_t colour, int period = 16) {
    Image image;
    image.width = W;
    image.height = H;
    image.pixels.assign(static_cast<size_t>(W) * H, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (x % period < 10) image.pixels[static_cast<size_t>(y) * W + x] = colour;
    return image;
}

// Every pixel differs from its neighbours.
Image Noise() {
    Image image;
    image.width = W;
    image.height = H;
    image.pixels.resize(static_cast<size_t>(W) * H);
    uint32_t state = 12345;
    for (uint32_t& p : image.pixels) {
        state = state * 1664525u + 1013904223u;
        p = state >> 8;
    }
    return image;
}

struct Output {
    int width, height;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Output Scale(const Image& picture, int outW, int outH, PixelOrder order = PixelOrder::Game) {
    Output out{outW, outH, std::vector<uint32_t>(static_cast<size_t>(outW) * outH, 0xDEADBEEFu)};
    ScaleIntoLetterbox(picture, FitLetterbox(outW, outH, W, H), out.pixels.data(), outW, outH, outW * 4, order);
    return out;
}

TEST(Scale, WholeFactorsAreExactCopies) {
    const Image noise = Noise();
    for (int factor : {1, 2}) {
        const Output out = Scale(noise, W * factor, H * factor);
        int wrong = 0;
        for (int y = 0; y < out.height; y++)
            for (int x = 0; x < out.width; x++)
                wrong += out.at(x, y) != noise.pixels[static_cast<size_t>(y / factor) * W + x / factor];
        EXPECT_EQ(wrong, 0) << "factor " << factor;
    }
}

TEST(Scale, BlackAroundTheBoxAndExactColoursInsideFlatAreas) {
    const Image stripes = Stripes(0x3377EEu);
    struct Case {
        int outW, outH;
        int boxX, boxY, boxW, boxH; // by hand: the largest 4:3 fit, centred
    };
    const Case cases[] = {{1920, 1080, 240, 0, 1440, 1080},
                          {1280, 1024, 0, 32, 1280, 960},
                          {3840, 2160, 480, 0, 2880, 2160},
                          {800, 600, 0, 0, 800, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH);
        const Output out = Scale(stripes, c.outW, c.outH);
        int outside = 0;
        for (int y = 0; y < c.outH; y++)
            for (int x = 0; x < c.outW; x++) {
                const bool inBox = x >= c.boxX && x < c.boxX + c.boxW && y >= c.boxY && y < c.boxY + c.boxH;
                if (!inBox) outside += out.at(x, y) != 0;
            }
        EXPECT_EQ(outside, 0);
        // The middle of the first swatch and of the gap after it.
        const double scale = c.boxW / double(W);
        const int middleY = c.boxY + c.boxH / 2;
        EXPECT_EQ(out.at(c.boxX + int(5 * scale), middleY), 0x3377EEu);
        EXPECT_EQ(out.at(c.boxX + int(13 * scale), middleY), 0u);
        EXPECT_EQ(out.at(c.boxX, c.boxY), 0x3377EEu) << "the picture's corner reaches the box's";
        EXPECT_EQ(out.at(c.boxX + c.boxW - 1, c.boxY + c.boxH - 1), 0u);
    }
}

// Nearest-neighbour alone makes stripes alternately one pixel wider: their
// centres then jitter by half a pixel around the even spacing.
TEST(Scale, StripesStayEvenlySpacedAndEquallyBright) {
    const Image stripes = Stripes(0xFFFFFFu);
    for (const int outW : {1920, 3840}) {
        const int outH = outW == 1920 ? 1080 : 2160;
        SCOPED_TRACE(outW);
        const Letterbox box = FitLetterbox(outW, outH, W, H);
        const Output out = Scale(stripes, outW, outH);
        const double scale = box.width / double(W);
        const int y = box.y + box.height / 3;
        for (int stripe = 1; stripe < 60; stripe++) {
            // Brightness-weighted centre and total of one stripe's columns.
            const int from = box.x + int(std::floor((16 * stripe - 3) * scale));
            const int to = box.x + int(std::ceil((16 * stripe + 13) * scale));
            double sum = 0, weighted = 0;
            for (int x = std::max(from, box.x); x < to; x++) {
                const double v = (out.at(x, y) & 0xFF) / 255.0;
                sum += v;
                weighted += v * (x + 0.5 - box.x);
            }
            ASSERT_NEAR(weighted / sum, (16 * stripe + 5) * scale, 0.05) << "stripe " << stripe;
            ASSERT_NEAR(sum, 10 * scale, 0.2) << "stripe " << stripe;
        }
    }
}

// Above twice the size, only what is left over after the whole factor is
// smoothed: an edge blends over at most two columns (a purely linear
// magnification by 2.8 would blend it over about three). Every 17 px, the
// edges fall at every phase of the output grid.
TEST(Scale, EdgesStayCrispAboveAWholeFactor) {
    const Image stripes = Stripes(0xFFFFFFu, 17);
    const Output out = Scale(stripes, 3840, 2160);
    int blended = 0;
    int edges = 0;
    int widest = 0;
    int run = 0;
    for (int x = 480; x < 480 + 2880; x++) {
        const uint32_t v = out.at(x, 1000) & 0xFF;
        if (v != 0 && v != 255) {
            blended++;
            run++;
            widest = std::max(widest, run);
        } else {
            if (run > 0) edges++;
            run = 0;
        }
    }
    EXPECT_LE(widest, 2);
    EXPECT_GT(edges, 100);
    EXPECT_LT(blended, edges * 3 / 2) << "about 1.4 blended columns per edge";
}

// Blends are rounded to the nearest value: a picture and its negative scale
// to values that add up to 255 in every channel (256 where both are exact
// halves); cutting the fractions off would leave 254. Checked one direction
// at a time (noise across the columns, then down the rows), each a single
// blend.
TEST(Scale, BlendsRoundToTheNearestValue) {
    const Image noise = Noise();
    for (const bool alongRows : {true, false}) {
        Image lines = noise, negative = noise;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const uint32_t p = noise.pixels[alongRows ? static_cast<size_t>(x) : static_cast<size_t>(y) * W];
                lines.pixels[static_cast<size_t>(y) * W + x] = p;
                negative.pixels[static_cast<size_t>(y) * W + x] = ~p & 0xFFFFFFu;
            }
        const Letterbox box = FitLetterbox(1920, 1080, W, H);
        const Output a = Scale(lines, 1920, 1080);
        const Output b = Scale(negative, 1920, 1080);
        int wrong = 0;
        for (int y = box.y; y < box.y + box.height; y++)
            for (int x = box.x; x < box.x + box.width; x++)
                for (int shift : {0, 8, 16}) {
                    const uint32_t sum = ((a.at(x, y) >> shift) & 0xFF) + ((b.at(x, y) >> shift) & 0xFF);
                    wrong += sum != 255 && sum != 256;
                }
        EXPECT_EQ(wrong, 0) << (alongRows ? "columns" : "rows");
    }
}

TEST(Scale, WindowSurfacesTakeRedAndBlueSwapped) {
    Image red;
    red.width = W;
    red.height = H;
    red.pixels.assign(static_cast<size_t>(W) * H, 0x0000FFu); // red in the game's order
    EXPECT_EQ(Scale(red, 1920, 1080, PixelOrder::Xrgb).at(960, 540), 0xFF0000u);
    EXPECT_EQ(Scale(red, 1920, 1080, PixelOrder::Game).at(960, 540), 0x0000FFu);
}

} // namespace
