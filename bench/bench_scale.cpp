// Present-time scaling on the CPU (the window-surface path): one finished
// 1024 x 768 frame into the letterbox of common screens, black around it.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/letterbox.h"
#include "platform/scale.h"

namespace {

void BM_ScaleIntoLetterbox(benchmark::State& state) {
    const int outW = static_cast<int>(state.range(0));
    const int outH = static_cast<int>(state.range(1));
    Image frame;
    frame.width = 1024;
    frame.height = 768;
    frame.pixels.resize(1024 * 768);
    for (size_t i = 0; i < frame.pixels.size(); i++) frame.pixels[i] = static_cast<uint32_t>(i * 2654435761u) >> 8;
    std::vector<uint32_t> output(static_cast<size_t>(outW) * outH);
    const Letterbox box = FitLetterbox(outW, outH, 1024, 768);
    for (auto _ : state) {
        ScaleIntoLetterbox(frame, box, output.data(), outW, outH, outW * 4, PixelOrder::Xrgb);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScaleIntoLetterbox)
    ->Args({1024, 768})
    ->Args({1280, 1024})
    ->Args({1920, 1080})
    ->Args({2048, 1536})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

} // namespace
