// libFuzzer target: every picture file the game opens is outside input, so
// the PNG loader must turn any bytes into a picture or into handle 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/headless.h"
#include "platform/platform_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        UseHeadlessBackend({});
        return true;
    }();
    (void)ready;
    for (int option : {SPRITE_QUAD_ALPHA, SPRITE_PLAIN}) {
        const SpriteHandle sprite = LoadSpriteFromMemory(data, size, option);
        if (sprite == 0) continue;
        const int width = SpriteWidth(sprite);
        const int height = SpriteHeight(sprite);
        if (width <= 0 || height <= 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) std::abort();
        // Opaque pictures never carry alpha; the whole picture is readable.
        const Image* image = SpriteImage(sprite);
        if (image->pixels.size() != static_cast<size_t>(width) * height) std::abort();
        if (option == SPRITE_PLAIN) {
            for (uint32_t p : image->pixels) {
                if (p >> 24) std::abort();
            }
        }
        // A loaded picture works as a quad, scaled both ways.
        const QuadHandle quad = CreateQuad(sprite);
        ResizeQuad(quad, 48, 48);
        ResizeQuad(quad, width > 64 ? 64 : width * 2, height > 64 ? 64 : height * 2);
        FreeQuad(quad);
        FreeSprite(sprite);
    }
    if (LiveSpriteCount() != 0 || LiveQuadCount() != 0) std::abort();
    return 0;
}
