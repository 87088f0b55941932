// Chunk packing and packed-item reading against libdeflate alone on the same 64 KiB pieces.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "formats/pkg.h"
#include "formats/zlblock.h"

namespace {

constexpr size_t kBytes = size_t{64} << 20;

// Text-like and random data in alternating runs of 256 KiB.
const ByteBuf& Source()
{
    static const ByteBuf data = [] {
        static const char* const words[] = {"the ", "ship ", "drifts ", "past ", "a ", "harbour ", "of ",
                                            "grey ", "stone, ", "while ", "gulls ", "circle\n"};
        std::mt19937 rng(42);
        ByteBuf v;
        v.reserve(kBytes);
        while (v.size() < kBytes) {
            if ((v.size() >> 18) % 2) {
                v.push_back(static_cast<uint8_t>(rng()));
            } else {
                const char* w = words[rng() % 12];
                v.insert(v.end(), w, w + std::char_traits<char>::length(w));
            }
        }
        v.resize(kBytes);
        return v;
    }();
    return data;
}

const ByteBuf& Run()
{
    static const ByteBuf run = [] {
        ByteBuf r;
        ZLib_PackChunks(r, Source());
        return r;
    }();
    return run;
}

// The archive of one packed item; the record starts at offset 4 + 12 + 158.
struct Archive {
    std::string path = "/tmp/bench-pkg-XXXXXX";
    int32_t handle = 0;
    int32_t offset = 4 + kPkgBlockHeader + kPkgEntryBytes;
    Archive()
    {
        ::close(::mkstemp(path.data()));
        int32_t h = PKG_Create(path);
        ByteBuf record(4);
        Buf_WriteLong(record, 0, ArraySize(Run()));
        record.insert(record.end(), Run().begin(), Run().end());
        PKG_Item item;
        item.Name = "data.bin";
        item.Type = PKG_Packed;
        item.Offset = offset;
        item.Size = static_cast<int32_t>(kBytes);
        item.PackedSize = ArraySize(record);
        PKG_WriteDir(h, 4, PKG_ItemList{{item}});
        PKG_WriteBytes(h, offset, record);
        PKG_Close(h);
        handle = PKG_Open(path, true);
    }
    ~Archive()
    {
        PKG_Close(handle);
        ::unlink(path.c_str());
    }
};

void BM_PackChunks(benchmark::State& state)
{
    Source();
    for (auto _ : state) {
        ByteBuf run;
        benchmark::DoNotOptimize(ZLib_PackChunks(run, Source()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_LibdeflateCompressPieces(benchmark::State& state)
{
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    const size_t bound = libdeflate_zlib_compress_bound(c, kZLChunk);
    Source();
    for (auto _ : state) {
        ByteBuf out(bound * (kBytes / kZLChunk));  // as the packer, one after the other into a new buffer
        size_t fill = 0;
        for (size_t p = 0; p < kBytes; p += kZLChunk)
            fill += libdeflate_zlib_compress(c, Source().data() + p, kZLChunk, out.data() + fill, bound);
        benchmark::DoNotOptimize(fill);
    }
    libdeflate_free_compressor(c);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_ReadPacked(benchmark::State& state)
{
    static Archive archive;
    for (auto _ : state) {
        ByteBuf data;
        if (!PKG_ReadPacked(archive.handle, data, archive.offset, static_cast<int32_t>(kBytes)))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_LibdeflateDecompressPieces(benchmark::State& state)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const ByteBuf& run = Run();
    for (auto _ : state) {
        ByteBuf out(kBytes);  // as the reader, into a new buffer
        size_t fill = 0;
        for (int32_t pos = 0; pos < ArraySize(run); pos += 4 + Buf_ReadLong(run, pos)) {
            const size_t n = static_cast<size_t>(Buf_ReadLong(run, pos));
            size_t made = 0;
            libdeflate_zlib_decompress(d, run.data() + pos + 12, n - 8, out.data() + fill, kZLChunk, &made);
            fill += made;
        }
        benchmark::DoNotOptimize(fill);
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// The same, each piece first read from the archive file: the reader's own file reading without its framing.
void BM_LibdeflatePreadPieces(benchmark::State& state)
{
    static Archive archive;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const ByteBuf& run = Run();
    const int fd = ::open(archive.path.c_str(), O_RDONLY);
    ByteBuf block(kZLChunk * 2);
    for (auto _ : state) {
        ByteBuf out(kBytes);
        size_t fill = 0;
        for (int32_t pos = 0; pos < ArraySize(run); pos += 4 + Buf_ReadLong(run, pos)) {
            const size_t n = static_cast<size_t>(Buf_ReadLong(run, pos));
            if (::pread(fd, block.data(), n, archive.offset + 8 + pos) != static_cast<ssize_t>(n))
                state.SkipWithError("read failed");
            size_t made = 0;
            libdeflate_zlib_decompress(d, block.data() + 8, n - 8, out.data() + fill, kZLChunk, &made);
            fill += made;
        }
        benchmark::DoNotOptimize(fill);
    }
    ::close(fd);
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

} // namespace

BENCHMARK(BM_PackChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateCompressPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateDecompressPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflatePreadPieces)->Unit(benchmark::kMillisecond);
