// The quantiser on 1024 x 1024 pictures: its time, and the error of the picture it makes
// (counter mse: mean squared error over the four channels of premultiplied colour).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

constexpr int32_t kSide = 1024;

// Pixels f(bgra, x, y, random) fills, bottom row first.
template <class F>
std::vector<uint8_t> Make(F f)
{
    std::vector<uint8_t> px(size_t{kSide} * kSide * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525 + 1013904223;
            f(px.data() + (static_cast<size_t>(y) * kSide + x) * 4, x, y, seed);
        }
    return px;
}

// Photo-like: an opaque disc with a soft edge on a clear background, its colour a smooth
// gradient with a little noise (some hundred thousand distinct colours); the picture of
// the encoder's benchmark.
const std::vector<uint8_t>& Photo()
{
    static const std::vector<uint8_t> px = Make([](uint8_t* p, int x, int y, uint32_t random) {
        const double d = std::hypot(x - 512.0, y - 512.0);
        const int alpha = d < 400 ? 255 : d < 480 ? static_cast<int>((480 - d) * 255 / 80) : 0;
        if (alpha == 0)
            return;
        const int noise = static_cast<int>(random >> 29);
        p[0] = static_cast<uint8_t>(x / 4 + noise);
        p[1] = static_cast<uint8_t>(y / 4 + noise);
        p[2] = static_cast<uint8_t>((x + y) / 8);
        p[3] = static_cast<uint8_t>(alpha);
    });
    return px;
}

// Smooth waves of every hue with a shaded alpha: colour everywhere.
const std::vector<uint8_t>& Waves()
{
    static const std::vector<uint8_t> px = Make([](uint8_t* p, int x, int y, uint32_t random) {
        const int noise = static_cast<int>(random >> 30);
        p[0] = static_cast<uint8_t>(128 + 120 * std::sin(x * 0.011 + y * 0.004) + noise);
        p[1] = static_cast<uint8_t>(128 + 120 * std::sin(y * 0.013 - x * 0.002));
        p[2] = static_cast<uint8_t>(128 + 120 * std::cos((x + y) * 0.007));
        p[3] = static_cast<uint8_t>(x < 64 ? x * 4 : 255);
    });
    return px;
}

double Mse(const std::vector<uint8_t>& src, const std::vector<uint8_t>& indexes, const uint8_t* palette)
{
    double sum = 0;
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const uint8_t* s = &src[(static_cast<size_t>(kSide - 1 - y) * kSide + x) * 4];
            const uint8_t* e = palette + indexes[static_cast<size_t>(y) * kSide + x] * 4;
            const double sa = s[3] / 255.0, ea = e[3] / 255.0;
            const double d[4] = {s[2] * sa - e[0] * ea, s[1] * sa - e[1] * ea, s[0] * sa - e[2] * ea,
                                 static_cast<double>(s[3]) - e[3]};
            for (double v : d)
                sum += v * v;
        }
    return sum / (4.0 * kSide * kSide);
}

void Quantize(benchmark::State& state, const std::vector<uint8_t>& src)
{
    std::vector<uint8_t> indexes(size_t{kSide} * kSide);
    uint8_t palette[1024];
    for (auto _ : state) {
        VXGF_RGBAtoIndexed8(indexes.data(), indexes.size(), palette, sizeof palette, src.data(), src.size(), kSide,
                            kSide);
        benchmark::DoNotOptimize(indexes.data());
    }
    state.counters["mse"] = Mse(src, indexes, palette);
}

void BM_Quantize_Photo(benchmark::State& state) { Quantize(state, Photo()); }
void BM_Quantize_Waves(benchmark::State& state) { Quantize(state, Waves()); }

} // namespace

BENCHMARK(BM_Quantize_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantize_Waves)->Unit(benchmark::kMillisecond);
