#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sdl/backend_sdl.h"

// The real clock counts from the program's start, not the system's.
TEST(SdlClock, StartsNearZero) {
    UseSdlBackend();
    const int32_t start = TickCount();
    EXPECT_GE(start, 0);
    EXPECT_LT(start, 1000);
    ShutdownPlatform();
}
