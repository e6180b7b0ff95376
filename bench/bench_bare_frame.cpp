// The bare frame every other frame is measured against: clear the back
// buffer, blit the 700 x 700 field, and prepare the upload exactly as the SDL
// backend does. Plus the drawing calls the game leans on most.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/headless.h"
#include "platform/platform_internal.h"

namespace {

constexpr int SCREEN_W = 1024;
constexpr int SCREEN_H = 768;

void OpenHeadlessScreen() {
    HeadlessOptions options;
    options.captureFrames = false;
    UseHeadlessBackend(options);
    InitDisplay();
    OpenScreen(SCREEN_W, SCREEN_H, 32, "bench");
}

SpriteHandle FieldLikeSprite() {
    const SpriteHandle field = CreateBlankSprite(700, 700);
    BeginDrawing(CanvasOfSprite(field));
    for (int i = 0; i < 200; i++) DrawDisc((i * 37) % 700, (i * 91) % 700, 3 + i % 5, MakeColour(i, 255 - i, 128));
    EndDrawing();
    return field;
}

void BM_BareFrame(benchmark::State& state) {
    OpenHeadlessScreen();
    const SpriteHandle field = FieldLikeSprite();
    const int pitch = SCREEN_W * 4; // a typical streaming texture pitch
    std::vector<uint32_t> texture(static_cast<size_t>(pitch / 4) * SCREEN_H);
    for (auto _ : state) {
        ClearBackBuffer(0);
        SelectBlitTarget(SCREEN_TARGET);
        BlitSprite(field, 34, 34);
        CopyBackBuffer(texture.data(), pitch);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    ShutdownPlatform();
}
BENCHMARK(BM_BareFrame);

void BM_DrawDisc(benchmark::State& state) {
    OpenHeadlessScreen();
    const SpriteHandle field = CreateBlankSprite(700, 700);
    const int r = static_cast<int>(state.range(0));
    BeginDrawing(CanvasOfSprite(field));
    int i = 0;
    for (auto _ : state) {
        DrawDisc(100 + (i * 7) % 500, 100 + (i * 13) % 500, r, MakeColour(i & 255, 200, 100));
        i++;
    }
    EndDrawing();
    benchmark::DoNotOptimize(ReadPixel(350, 350));
    ShutdownPlatform();
}
BENCHMARK(BM_DrawDisc)->Arg(3)->Arg(30)->Arg(200)->Arg(5000);

void BM_DrawScoreLine(benchmark::State& state) {
    OpenHeadlessScreen();
    const FontHandle font = FontHandleOf(LoadFontFace("Tahoma", 32));
    BeginDrawing(CanvasOfScreen());
    SetDrawMode(1);
    SetDrawFont(font);
    for (auto _ : state) {
        DrawString(760, 100, "Spieler 10: 123", MakeColour(255, 200, 0));
    }
    EndDrawing();
    ShutdownPlatform();
}
BENCHMARK(BM_DrawScoreLine);

} // namespace

namespace {

// A flash: a 700 x 700 alpha picture over the field at half opacity.
void BM_DrawFlashQuad(benchmark::State& state) {
    OpenHeadlessScreen();
    const SpriteHandle sprite = CreateBlankSprite(700, 700);
    Image* image = SpriteImage(sprite);
    image->hasAlpha = true;
    for (size_t i = 0; i < image->pixels.size(); i++) image->pixels[i] = (uint32_t(i % 251) << 24) | 0x0000FF;
    const QuadHandle quad = CreateQuad(sprite);
    BeginQuads();
    for (auto _ : state) DrawQuad(quad, 34, 34, 128);
    EndQuads();
    benchmark::DoNotOptimize(HeadlessBackBufferPixel(100, 100));
    ShutdownPlatform();
}
BENCHMARK(BM_DrawFlashQuad);

} // namespace
