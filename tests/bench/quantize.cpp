// The quantiser on 1024 x 1024 pictures and a 200 x 150 sprite: its time, and the error of
// the picture it makes (counter mse: mean squared error over the four channels of
// premultiplied colour).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

constexpr int32_t kSide = 1024;

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> px;  // bottom row first
};

// Pixels f(bgra, x, y, random) fills.
template <class F>
Picture Make(int32_t w, int32_t h, F f)
{
    Picture p{w, h, std::vector<uint8_t>(size_t{4} * w * h)};
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525 + 1013904223;
            f(p.px.data() + (static_cast<size_t>(y) * w + x) * 4, x, y, seed);
        }
    return p;
}

// Photo-like: an opaque disc with a soft edge on a clear background, its colour a smooth
// gradient with a little noise (some hundred thousand distinct colours); the picture of
// the encoder's benchmark.
Picture Disc(int32_t w, int32_t h)
{
    const double scale = w / 1024.0;
    return Make(w, h, [&](uint8_t* p, int x, int y, uint32_t random) {
        const double d = std::hypot(x - w / 2.0, y - h / 2.0) / scale;
        const int alpha = d < 400 ? 255 : d < 480 ? static_cast<int>((480 - d) * 255 / 80) : 0;
        if (alpha == 0)
            return;
        const int noise = static_cast<int>(random >> 29);
        p[0] = static_cast<uint8_t>(x / (4 * scale) + noise);
        p[1] = static_cast<uint8_t>(y / (4 * scale) + noise);
        p[2] = static_cast<uint8_t>((x + y) / (8 * scale));
        p[3] = static_cast<uint8_t>(alpha);
    });
}

const Picture& Photo()
{
    static const Picture p = Disc(kSide, kSide);
    return p;
}

// The same at sprite size: few colours, where the quantiser's fixed costs show.
const Picture& Sprite()
{
    static const Picture p = Disc(200, 150);
    return p;
}

// Smooth waves of every hue with a shaded alpha: colour everywhere.
const Picture& Waves()
{
    static const Picture px = Make(kSide, kSide, [](uint8_t* p, int x, int y, uint32_t random) {
        const int noise = static_cast<int>(random >> 30);
        p[0] = static_cast<uint8_t>(128 + 120 * std::sin(x * 0.011 + y * 0.004) + noise);
        p[1] = static_cast<uint8_t>(128 + 120 * std::sin(y * 0.013 - x * 0.002));
        p[2] = static_cast<uint8_t>(128 + 120 * std::cos((x + y) * 0.007));
        p[3] = static_cast<uint8_t>(x < 64 ? x * 4 : 255);
    });
    return px;
}

double Mse(const Picture& src, const std::vector<uint8_t>& indexes, const uint8_t* palette)
{
    double sum = 0;
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) {
            const uint8_t* s = &src.px[(static_cast<size_t>(src.height - 1 - y) * src.width + x) * 4];
            const uint8_t* e = palette + indexes[static_cast<size_t>(y) * src.width + x] * 4;
            const double sa = s[3] / 255.0, ea = e[3] / 255.0;
            const double d[4] = {s[2] * sa - e[0] * ea, s[1] * sa - e[1] * ea, s[0] * sa - e[2] * ea,
                                 static_cast<double>(s[3]) - e[3]};
            for (double v : d)
                sum += v * v;
        }
    return sum / (4.0 * src.width * src.height);
}

void Quantize(benchmark::State& state, const Picture& src)
{
    std::vector<uint8_t> indexes(static_cast<size_t>(src.width) * src.height);
    uint8_t palette[1024];
    for (auto _ : state) {
        VXGF_RGBAtoIndexed8(indexes.data(), indexes.size(), palette, sizeof palette, src.px.data(), src.px.size(),
                            src.width, src.height);
        benchmark::DoNotOptimize(indexes.data());
    }
    state.counters["mse"] = Mse(src, indexes, palette);
}

void BM_Quantize_Photo(benchmark::State& state) { Quantize(state, Photo()); }
void BM_Quantize_Waves(benchmark::State& state) { Quantize(state, Waves()); }
void BM_Quantize_Sprite(benchmark::State& state) { Quantize(state, Sprite()); }

} // namespace

BENCHMARK(BM_Quantize_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantize_Waves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantize_Sprite)->Unit(benchmark::kMillisecond);
