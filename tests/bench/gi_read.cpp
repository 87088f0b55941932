// Decoding a 1024 x 1024 GI of frame type 2.
#include <benchmark/benchmark.h>

#include "../support/gi_stream.h"
#include "formats/gi_decode.h"

namespace {

// A picture with every kind of pixel: opaque colour, partial alpha and transparent areas.
ByteBuf Picture()
{
    constexpr int32_t n = 1024;
    std::vector<uint8_t> px(size_t{n} * n * 4);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            uint8_t* p = &px[(size_t{static_cast<uint32_t>(y)} * n + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
            const int32_t d = (x - 512) * (x - 512) + (y - 512) * (y - 512);
            p[3] = d < 300 * 300 ? 255 : d < 450 * 450 ? static_cast<uint8_t>(255 - (d - 90000) / 440) : 0;
        }
    return gi_test::Gi(2, 0, 0, n, n, gi_test::Type2Layers(0, 0, n, n, px));
}

void BM_GI_Read_Type2_1024(benchmark::State& state)
{
    const ByteBuf gi = Picture();
    for (auto _ : state) {
        ImageBuf image;
        GI_Read(image, gi, 0);
        benchmark::DoNotOptimize(image.Buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(gi.size()));
}
BENCHMARK(BM_GI_Read_Type2_1024)->Unit(benchmark::kMillisecond);

} // namespace
