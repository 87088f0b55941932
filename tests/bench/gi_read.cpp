// Decoding GI pictures of every drawn frame type, as an image and as a preview, beside
// the limit: a plain loop that makes an image of the same size and writes each of its
// pixels once. At 1024 x 1024 the image's memory is reused and in cache; at 4096 x 4096
// every image is fresh memory (its allocation is past the allocator's reuse).
//
// Arguments: frame type (0 is 5:6:5, 10 is frame type 0 with 32-bit pixels), side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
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

void BM_GI_Read(benchmark::State& state)
{
    const ByteBuf& gi = Stream(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        ImageBuf image;
        GI_Read(image, gi, 0);
        benchmark::DoNotOptimize(image.Buf.data());
    }
}

void BM_GI_ToPreview(benchmark::State& state)
{
    const ByteBuf& gi = Stream(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        PluginData rec = GI_ToPreview(gi, 0);
        if (rec.Count != 1)
            state.SkipWithError("no preview");
        Plugin_Free(rec);
    }
}

// The limit: an image of the size, each pixel written once with a whole 32-bit store.
// With huge pages: the buffer advised as the readers advise theirs.
void Limit(benchmark::State& state, bool huge)
{
    const auto side = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        ImageBuf image;
        image.Width = image.Height = static_cast<int32_t>(side);
        if (huge) {
            image.Buf.reserve(side * side * 4);
            AdviseHugePages(image.Buf.data(), side * side * 4);
        }
        image.Buf.resize(side * side * 4);
        uint8_t* d = image.Buf.data();
        for (uint32_t i = 0; i < side * side; ++i) {
            const uint32_t v = i | 0xFF000000u;
            std::memcpy(d + size_t{i} * 4, &v, 4);
        }
        benchmark::DoNotOptimize(image.Buf.data());
    }
}

void BM_Limit_Plain(benchmark::State& state) { Limit(state, false); }
void BM_Limit_Huge(benchmark::State& state) { Limit(state, true); }

void Types(benchmark::internal::Benchmark* b)
{
    for (int side : {1024, 4096})
        for (int type : {0, 10, 1, 2, 3, 4})
            b->Args({type, side});
}

} // namespace

BENCHMARK(BM_Limit_Plain)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Limit_Huge)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GI_Read)->Apply(Types)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GI_ToPreview)->Apply(Types)->Unit(benchmark::kMillisecond);
