// Opening a 4096 x 4096 PNG and JPEG as previews, beside the bare decoder on the same file.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "formats/plugins.h"
#include "platform/graphics/vxgf.h"
#include "services/files.h"
#include "tests/support/temp_dir.h"

namespace {

// Compares opening a picture through Plugin_OpenFile with decoding the same file directly through
// libpng or TurboJPEG. The four benchmarks share one PNG and one JPEG, written on first use from a
// single generated picture. The bare runs load the file inside the timed loop too, so they pay for
// reading as well as decoding.
constexpr int kSide = 4096;

// A photo-like picture written once by our own writers.
struct Files {
    // Must stay declared before the paths: members are initialised in declaration order, and both
    // paths are built from it.
    TempDir dir;
    std::string png = dir / "big.png", jpeg = dir / "big.jpg";
    Files()
    {
        std::vector<uint8_t> px(static_cast<size_t>(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * kSide + x) * 4];
                p[0] = static_cast<uint8_t>(x / 16);
                p[1] = static_cast<uint8_t>(y / 16);
                // Stays within 28 to 228, so the cast never wraps.
                p[2] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
                // Alpha lies between 192 and 255; x = 5, y = 3 gives 255 - 6 = 249.
                p[3] = static_cast<uint8_t>(255 - (x ^ y) % 64);
            }
        HDIB dib = VXGF_Read_Buf(px.data(), px.size(), kSide, kSide);
        VXGF_Write_PNG_File(png.c_str(), dib);
        VXGF_Write_JPEG_File(jpeg.c_str(), dib, 90);
        VXGF_DIB_Free(dib);
    }
};

const Files& TheFiles()
{
    static Files files;
    return files;
}

void Preview(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        PluginData rec = Plugin_OpenFile(path);
        if (rec.Count != 1)
            state.SkipWithError("not opened");
        // Freeing the record counts towards the time, as freeing the buffers does in the bare
        // runs.
        Plugin_Free(rec);
    }
}

void BM_PngPreview(benchmark::State& state) { Preview(state, TheFiles().png); }
void BM_JpegPreview(benchmark::State& state) { Preview(state, TheFiles().jpeg); }

// The bare decoders: the file's bytes into a 32-bit picture, nothing else.
void BM_PngBare(benchmark::State& state)
{
    // Makes the files before the loop, so that writing them is not timed.
    TheFiles();
    for (auto _ : state) {
        ByteBuf file;
        File_LoadBuf(TheFiles().png, file);
        png_image img{};
        // libpng's simplified reader requires a zeroed struct with its version set before the
        // first call.
        img.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&img, file.data(), file.size());
        // Set after the header is read, which fills in the file's own format, and before
        // PNG_IMAGE_SIZE, which depends on it: 4096 x 4096 x 4 bytes is 64 MiB.
        img.format = PNG_FORMAT_BGRA;
        std::unique_ptr<uint8_t[]> px(new uint8_t[PNG_IMAGE_SIZE(img)]);
        if (!png_image_finish_read(&img, nullptr, px.get(), 0, nullptr))
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(px.get());
    }
}

void BM_JpegBare(benchmark::State& state)
{
    // One handle serves every iteration, keeping its setup out of the timing.
    tjhandle tj = tjInitDecompress();
    TheFiles();
    for (auto _ : state) {
        ByteBuf file;
        File_LoadBuf(TheFiles().jpeg, file);
        int w = 0, h = 0, sub = 0, cs = 0;
        tjDecompressHeader3(tj, file.data(), file.size(), &w, &h, &sub, &cs);
        // Plain new leaves the bytes unset, so no clearing pass is added to the decoder's time.
        std::unique_ptr<uint8_t[]> px(new uint8_t[static_cast<size_t>(w) * h * 4]);
        if (tjDecompress2(tj, file.data(), file.size(), px.get(), w, w * 4, h, TJPF_BGRA, 0) != 0)
            state.SkipWithError("not decoded");
        benchmark::DoNotOptimize(px.get());
    }
    tjDestroy(tj);
}

} // namespace

// With --benchmark_repetitions, the fastest run is the least disturbed by a busy machine.
double Fastest(const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); }

BENCHMARK(BM_PngBare)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PngPreview)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_JpegBare)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_JpegPreview)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);
