// Encoding 1024 x 1024 pictures as GI streams of each frame type, beside the limit: the
// picture read once and a new buffer of the stream's size written once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "formats/gi_encode.h"

namespace {

// A 1024 x 1024 picture whose pixels f(bgra, x, y, random) fills (rows bottom first).
template <class F>
ImageBuf Make(F f)
{
    ImageBuf p;
    p.Width = p.Height = 1024;
    p.Buf.resize(1024 * 1024 * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) {
            seed = seed * 1664525 + 1013904223;
            f(p.Buf.data() + (static_cast<size_t>(y) * 1024 + x) * 4, x, y, seed);
        }
    return p;
}

// An opaque disc with a soft edge on a clear background, its colour a smooth gradient
// with a little noise (some hundred thousand distinct colours).
const ImageBuf& Sprite()
{
    static const ImageBuf img = Make([](uint8_t* px, int x, int y, uint32_t random) {
        const double d = std::hypot(x - 512.0, y - 512.0);
        const int alpha = d < 400 ? 255 : d < 480 ? static_cast<int>((480 - d) * 255 / 80) : 0;
        if (alpha == 0)
            return;
        const int noise = static_cast<int>(random >> 29);
        px[0] = static_cast<uint8_t>(x / 4 + noise);
        px[1] = static_cast<uint8_t>(y / 4 + noise);
        px[2] = static_cast<uint8_t>((x + y) / 8);
        px[3] = static_cast<uint8_t>(alpha);
    });
    return img;
}

// Every pixel a random colour and alpha: the quantiser's worst case.
const ImageBuf& Noise()
{
    static const ImageBuf img = Make([](uint8_t* px, int, int, uint32_t random) {
        for (int i = 0; i < 4; ++i)
            px[i] = static_cast<uint8_t>(random >> (8 * i));
    });
    return img;
}

[[gnu::noinline]] ByteBuf Limit(const ImageBuf& picture, size_t bytes)
{
    uint32_t seen = 0;
    for (size_t i = 0; i + 4 <= picture.Buf.size(); i += 4) {
        uint32_t v;
        std::memcpy(&v, picture.Buf.data() + i, 4);
        seen |= v;
    }
    ByteBuf out(bytes);
    if (!out.empty())
        out[0] = static_cast<uint8_t>(seen);
    return out;
}

// Each stream into a new buffer, as the GI creator and the GAI writer make them, and the limit
// in turn, each result freed outside the timing; counter vs_limit is the encoder's time over the limit's.
void Encode(benchmark::State& state, const ImageBuf& picture)
{
    const auto frameType = static_cast<int32_t>(state.range(0));
    const auto transType = static_cast<int32_t>(state.range(1));
    using Clock = std::chrono::steady_clock;
    Clock::duration encoded{}, limit{};
    size_t bytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto out = std::make_unique<ByteBuf>();
        benchmark::DoNotOptimize(GI_Create(*out, picture, frameType, transType, true));
        encoded += Clock::now() - t0;
        bytes = out->size();
        out.reset();
        t0 = Clock::now();
        ByteBuf written = Limit(picture, bytes);
        benchmark::DoNotOptimize(written.data());
        limit += Clock::now() - t0;
    }
    using Ms = std::chrono::duration<double, std::milli>;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ms"] = Ms(encoded).count() / static_cast<double>(state.iterations());
    state.counters["vs_limit"] = Ms(encoded) / Ms(limit);
}

void BM_GI_Create(benchmark::State& state) { Encode(state, Sprite()); }
void BM_GI_Create_Noise(benchmark::State& state) { Encode(state, Noise()); }

} // namespace

// Arguments: frame type, transparency class.
BENCHMARK(BM_GI_Create)
    ->Args({0, 0})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({2, 2})
    ->Args({3, 2})
    ->Args({4, 2})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GI_Create_Noise)->Args({3, 2})->Args({4, 2})->Unit(benchmark::kMillisecond);
