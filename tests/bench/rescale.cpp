#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

// A w x h picture of smooth colour with a soft alpha ramp and a little noise.
std::vector<uint8_t> Picture(int w, int h)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525 + 1013904223;
            uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(x * 255 / w + (seed >> 30));
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = static_cast<uint8_t>((x + y) * 127 / (w + h));
            p[3] = static_cast<uint8_t>(x < w / 8 ? 0 : x < w / 4 ? (x - w / 8) * 255 / (w / 8) : 255);
        }
    return px;
}

// Arguments: source width and height; the destination is the HAI editor's 128 x 128.
void BM_Rescale_To128(benchmark::State& state)
{
    const auto sW = static_cast<int32_t>(state.range(0)), sH = static_cast<int32_t>(state.range(1));
    const std::vector<uint8_t> src = Picture(sW, sH);
    std::vector<uint8_t> dst(128 * 128 * 4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VXGF_Rescale(dst.data(), dst.size(), 128, 128, src.data(), src.size(), sW, sH));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

} // namespace

BENCHMARK(BM_Rescale_To128)->Args({1024, 768})->Args({64, 64})->Unit(benchmark::kMicrosecond);
