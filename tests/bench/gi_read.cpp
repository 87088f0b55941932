// Decoding GI pictures of every drawn frame type, as an image and as a preview, beside
// the limit: a plain loop that writes each pixel of an image of the same size once. At
// 1024 x 1024 the memory is reused and in cache; at 4096 x 4096 it is fresh memory (its
// allocation is past the allocator's reuse).
//
// Arguments: frame type (0 is 5:6:5, 10 is frame type 0 with 32-bit pixels), side.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "formats/plugins.h"
#include "platform/fileio/huge_pages.h"

namespace {

// A soft-edged disc of smooth colour with a little noise on a clear background, or the
// same colours opaque everywhere (for 5:6:5).
ImageBuf Picture(int32_t n, bool opaque)
{
    ImageBuf p;
    p.Width = p.Height = n;
    p.Buf.resize(static_cast<size_t>(n) * n * 4);
    const double c = n / 2.0, inner = n * 0.39, outer = n * 0.47;
    uint32_t seed = 12345;
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x) {
            seed = seed * 1664525 + 1013904223;
            uint8_t* px = p.Buf.data() + (static_cast<size_t>(y) * n + x) * 4;
            const double d = std::hypot(x - c, y - c);
            const int alpha = opaque || d < inner ? 255
                              : d < outer        ? static_cast<int>((outer - d) * 255 / (outer - inner))
                                                 : 0;
            if (alpha == 0)
                continue;
            const int noise = static_cast<int>(seed >> 29);
            px[0] = static_cast<uint8_t>(x * 256 / n + noise);
            px[1] = static_cast<uint8_t>(y * 256 / n + noise);
            px[2] = static_cast<uint8_t>((x + y) * 128 / n);
            px[3] = static_cast<uint8_t>(alpha);
        }
    return p;
}

const ByteBuf& Stream(int32_t type, int32_t side)
{
    static std::map<std::pair<int32_t, int32_t>, ByteBuf> made;
    ByteBuf& gi = made[{type, side}];
    if (gi.empty()) {
        const bool raw565 = type == 0;
        const ImageBuf picture = Picture(side, raw565);
        GI_Create(gi, picture, type == 10 ? 0 : type, raw565 ? 0 : 2, true);
    }
    return gi;
}

// The limit: fresh memory of the image's size, advised as the readers advise theirs, each
// pixel written once (the compiler makes the loop four whole 32-bit stores at a time).
using Pixels = std::unique_ptr<uint32_t, decltype(&std::free)>;

[[gnu::noinline]] void WritePixels(uint32_t* px, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        px[i] = i | 0xFF000000u;
}

Pixels Limit(uint32_t side)
{
    Pixels px(static_cast<uint32_t*>(std::malloc(size_t{side} * side * 4)), &std::free);
    AdviseHugePages(px.get(), size_t{side} * side * 4);
    WritePixels(px.get(), side * side);
    return px;
}

// The decoder and the limit in turn, so both see the same machine, each result freed outside
// the timing; counter vs_limit is the decoder's time over the limit's.
template <class Decode>
void VsLimit(benchmark::State& state, Decode decode)
{
    const ByteBuf& gi = Stream(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    using Clock = std::chrono::steady_clock;
    Clock::duration decoded{}, limit{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto made = decode(gi);
        decoded += Clock::now() - t0;
        made.reset();
        t0 = Clock::now();
        Pixels px = Limit(static_cast<uint32_t>(state.range(1)));
        benchmark::DoNotOptimize(px.get());
        limit += Clock::now() - t0;
    }
    using Ms = std::chrono::duration<double, std::milli>;
    state.counters["ms"] = Ms(decoded).count() / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = Ms(limit).count() / static_cast<double>(state.iterations());
    state.counters["vs_limit"] = Ms(decoded) / Ms(limit);
}

void BM_GI_Read(benchmark::State& state)
{
    VsLimit(state, [&](const ByteBuf& gi) {
        auto image = std::make_unique<ImageBuf>();
        GI_Read(*image, gi, 0);
        benchmark::DoNotOptimize(image->Buf.data());
        return image;
    });
}

void BM_GI_ToPreview(benchmark::State& state)
{
    VsLimit(state, [&](const ByteBuf& gi) {
        auto rec = std::unique_ptr<PluginData, void (*)(PluginData*)>(new PluginData(GI_ToPreview(gi, 0)),
                                                                     [](PluginData* r) {
                                                                         Plugin_Free(*r);
                                                                         delete r;
                                                                     });
        if (rec->Count != 1)
            state.SkipWithError("no preview");
        return rec;
    });
}

void Types(benchmark::internal::Benchmark* b)
{
    for (int side : {1024, 4096})
        for (int type : {0, 10, 1, 2, 3, 4})
            b->Args({type, side});
}

} // namespace

BENCHMARK(BM_GI_Read)->Apply(Types)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GI_ToPreview)->Apply(Types)->Unit(benchmark::kMillisecond);
