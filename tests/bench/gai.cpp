// GAI_ToPreview of a 200-frame 256 x 256 animation, plain and packed, in frames per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "formats/gai.h"
#include "formats/plugins.h"

namespace {

// Builds one animation in memory and times how long GAI_ToPreview takes to turn its bytes into a
// preview. Frame draws the pictures, Animation hands them to GAI_Write, and the benchmark runs
// once on the plain stream and once on the packed one. Building the stream stays outside the timed
// loop.
constexpr int32_t kSide = 256, kFrames = 200;

// A soft-edged ball that moves across the box, over a transparent ground: opaque,
// partly transparent and clear pixels in every frame.
ImageBuf Frame(int32_t i)
{
    ImageBuf f;
    f.StartX = 320;
    f.StartY = 240;
    f.Width = f.Height = kSide;
    f.FrameType = 2;
    f.TransType = 2;
    f.Delay = 50;
    f.Buf.resize(size_t{kSide} * kSide * 4);
    // The centre goes from x = 64 to about 191 and swings between y = 80 and 176. With a radius of
    // 72 the soft edge is cut at the sides in the first and last frames.
    const double cx = 64 + i * 128.0 / kFrames, cy = 128 + 48 * std::sin(i * 0.1);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            // Rows are stored bottom first, so y = 0 lands in row 255.
            uint8_t* p = &f.Buf[(size_t{static_cast<uint32_t>(kSide - 1 - y)} * kSide + x) * 4];
            const double d = std::hypot(x - cx, y - cy);
            p[0] = static_cast<uint8_t>(x + i);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(255 - x);
            // Alpha falls by 8 per pixel of distance: d = 56 gives 255 - 128 = 127.
            p[3] = d < 40 ? 255 : d < 72 ? static_cast<uint8_t>(255 - (d - 40) * 8) : 0;
            if (p[3] == 0)
                p[0] = p[1] = p[2] = 0;
        }
    return f;
}

ByteBuf Animation(bool packed)
{
    std::vector<ImageBuf> frames;
    for (int32_t i = 0; i < kFrames; ++i)
        frames.push_back(Frame(i));
    ByteBuf out;
    GAI_Write(out, 320, 240, kSide, kSide, frames, kFrames, false, packed, true);
    return out;
}

void BM_GAI_ToPreview(benchmark::State& state)
{
    const ByteBuf gai = Animation(state.range(0) != 0);
    for (auto _ : state) {
        ImageBuf canvas;
        PluginData pd = GAI_ToPreview(gai, canvas, 0);
        Plugin_Free(pd);
    }
    state.SetLabel(state.range(0) ? "packed" : "plain");
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    state.counters["file_MB"] = gai.size() / 1e6;
}
BENCHMARK(BM_GAI_ToPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
