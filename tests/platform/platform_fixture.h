// A fresh headless platform with an open 1024 x 768 screen.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform_internal.h"

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessOptions options;
        options.seed = 7;
        UseHeadlessBackend(options);
        ASSERT_NE(InitDisplay(), 0);
        ASSERT_NE(OpenScreen(1024, 768, 32, "test"), 0);
    }
    void TearDown() override { ShutdownPlatform(); }
};

// The pixels of a picture as rows of '#' (the given colour) and '.'.
inline std::vector<std::string> PatternOf(SpriteHandle sprite, Colour colour) {
    std::vector<std::string> rows;
    const Image* image = SpriteImage(sprite);
    for (int y = 0; y < image->height; y++) {
        std::string row;
        for (int x = 0; x < image->width; x++) {
            row += (image->pixels[static_cast<size_t>(y) * image->width + x] & 0xFFFFFFu) == colour ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}
