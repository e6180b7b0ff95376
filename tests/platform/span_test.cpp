// SpanIsBlack: the answer ReadPixel would give pixel by pixel, in one call.
#include <gtest/gtest.h>

#include "platform_fixture.h"

namespace {

class SpanTest : public PlatformTest {};

TEST_F(SpanTest, BlackOnlyWhenEveryPixelInsideIsBlack) {
    const SpriteHandle sprite = CreateBlankSprite(20, 10);
    ASSERT_TRUE(BeginDrawing(CanvasOfSprite(sprite)));
    DrawBox(7, 4, 1, 1, 0x00010000u); // one dark pixel, not black
    struct Case {
        int y, x0, x1;
        bool black;
    } cases[] = {
        {4, 0, 6, true}, {4, 8, 19, true},  {4, 0, 19, false},  {4, 7, 7, false},  {3, 0, 19, true},
        {4, 5, 4, true}, {0, -1, 5, false}, {9, 15, 20, false}, {-1, 0, 3, false}, {10, 0, 3, false},
    };
    for (const Case& tc : cases) {
        EXPECT_EQ(SpanIsBlack(tc.y, tc.x0, tc.x1), tc.black) << tc.y << ": " << tc.x0 << ".." << tc.x1;
    }
    EndDrawing();
}

} // namespace
