// The window-surface path of the SDL backend, on SDL's dummy video driver
// (a window framebuffer in memory, 1024 x 768): whatever rows each frame
// copies, the window must show exactly the back buffer, in its own layout.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform_internal.h"
#include "platform/sdl/backend_sdl.h"

namespace {

// The window's pixel at (x, y) as 0x00BBGGRR.
Colour WindowPixel(SDL_Surface* surface, int x, int y) {
    Uint32 raw = 0;
    std::memcpy(&raw, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, surface->format, &r, &g, &b);
    return MakeColour(r, g, b);
}

// Every pixel of the window equals the back buffer's.
int Mismatches(SDL_Surface* surface) {
    const Image* back = BackBuffer();
    int wrong = 0;
    for (int y = 0; y < back->height; y++) {
        for (int x = 0; x < back->width; x++) {
            if (WindowPixel(surface, x, y) != (back->pixels[static_cast<size_t>(y) * back->width + x] & 0xFFFFFFu)) {
                wrong++;
            }
        }
    }
    return wrong;
}

TEST(WindowSurface, EveryFrameShowsTheWholeBackBufferWhateverRowsChanged) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SCHLINGORA_PRESENT", "surface", 1);
    UseSdlBackend();
    ASSERT_NE(InitDisplay(), 0);
    ASSERT_NE(OpenScreen(1024, 768, 32, "test"), 0);
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 1024);
    const Colour red = MakeColour(255, 0, 0);
    const Colour sky = MakeColour(10, 120, 250);
    struct Frame {
        Colour clear;
        int x, y, w, h;
        Colour colour;
    };
    // A box that moves (its old place must go back to black), one that
    // stays, a frame with nothing, and a change of the clearing colour.
    const Frame frames[] = {
        {0, 100, 100, 50, 40, red}, {0, 300, 120, 50, 40, red},    {0, 300, 120, 50, 40, sky},
        {0, 0, 0, 0, 0, 0},         {sky, 10, 700, 1014, 68, red}, {0, 1000, 0, 24, 768, sky},
    };
    for (const Frame& f : frames) {
        ClearBackBuffer(f.clear);
        BeginDrawing(CanvasOfScreen());
        if (f.w > 0) DrawBox(f.x, f.y, f.w, f.h, f.colour);
        DrawDisc(512, 384, 30 + f.x % 7, f.colour ^ 0x00FFFFFFu);
        EndDrawing();
        FlipBuffers(2);
        EXPECT_EQ(Mismatches(surface), 0) << "frame with a box at " << f.x << ", " << f.y;
    }
    ShutdownPlatform();
    unsetenv("SCHLINGORA_PRESENT");
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
