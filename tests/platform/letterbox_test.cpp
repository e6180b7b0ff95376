/*
 * Checks the arithmetic that places a fixed-size picture in an output and picks a display for a
 * point. The smaller of the two side ratios sets the size, and the spare space is halved for the
 * offset.
 */
#include "platform/letterbox.h"

#include <gtest/gtest.h>

TEST(Letterbox, LargestCentredFitKeepsTheAspect) {
    struct Case {
        int outW, outH;
        Letterbox want;
    };
    // Expected values worked out by hand for a 1024 x 768 (4:3) picture.
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768, 1}},     // exact
        {1920, 1080, {240, 0, 1440, 1080, 1}}, // pillarbox, factor 1.40625
        {1280, 1024, {0, 32, 1280, 960, 1}},   // letterbox, factor 1.25
        {2048, 1536, {0, 0, 2048, 1536, 2}},   // exact double
        {3840, 2160, {480, 0, 2880, 2160, 2}}, // 2.8125: two whole, the rest smooth
        {800, 600, {0, 0, 800, 600, 1}},       // smaller than the picture
        {1025, 768, {0, 0, 1024, 768, 1}},     // one spare column: x stays 0
    };
    for (const Case& c : cases) {
        const Letterbox got = FitLetterbox(c.outW, c.outH, 1024, 768);
        SCOPED_TRACE(testing::Message() << c.outW << "x" << c.outH);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_EQ(got.wholeFactor, c.want.wholeFactor);
    }
}

TEST(Letterbox, NothingToFitGivesAnEmptyBox) {
    for (const int size : {0, -5}) {
        // Only the width is bad here; the height alone would fit exactly.
        const Letterbox got = FitLetterbox(size, 768, 1024, 768);
        EXPECT_EQ(got.width, 0);
        EXPECT_EQ(got.height, 0);
    }
}

TEST(Letterbox, TheMonitorHoldingThePointerElseThePrimary) {
    const DisplayArea displays[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, {-1024, 200, 1024, 768}};
    struct Case {
        int x, y, want;
    };
    // Left and top edges belong to a display, right and bottom edges do not: 1920 is already the
    // second one, and 200 + 768 = 968 is just below the third. Points on no display give index 0.
    const Case cases[] = {
        {100, 100, 0},   {1919, 1079, 0}, {1920, 0, 1},    {3199, 1023, 1}, {3200, 10, 0},
        {2000, 1050, 0}, {-1, 200, 2},    {-1024, 967, 2}, {-1024, 968, 0}, {-5000, -5000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayHoldingPoint(displays, 3, c.x, c.y), c.want) << c.x << "," << c.y;
    }
    // With a count of 0 the answer is still 0, so a result of 0 does not prove that a display
    // holds the point.
    EXPECT_EQ(DisplayHoldingPoint(displays, 0, 10, 10), 0);
}
