// Chunk packing and packed-item reading against libdeflate alone on the same 64 KiB pieces.
// The limit of the reading is libdeflate on one thread unpacking the chunks, already in memory, into a buffer
// already in memory; BM_ReadPackedVsLimit times both in turn and reports read speed / limit speed.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/pkg.h"
#include "formats/zlblock.h"
#include "platform/fileio/huge_pages.h"
#include "tests/support/pkg_builder.h"

namespace {

constexpr size_t kBytes = size_t{256} << 20;  // the item read
constexpr size_t kPackBytes = size_t{64} << 20;  // what the packing benchmarks pack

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

const ByteBuf& PackSource()
{
    static const ByteBuf data(Source().begin(), Source().begin() + kPackBytes);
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
        // Written back before timing, so that reading it does not race the page cache's flushing.
        const int fd = ::open(path.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
        handle = PKG_Open(path, true);
    }
    ~Archive()
    {
        PKG_Close(handle);
        ::unlink(path.c_str());
    }
};

// One archive for all the reading benchmarks.
Archive& TheArchive()
{
    static Archive archive;
    return archive;
}

void BM_PackChunks(benchmark::State& state)
{
    PackSource();
    for (auto _ : state) {
        ByteBuf run;
        benchmark::DoNotOptimize(ZLib_PackChunks(run, PackSource()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackBytes));
}

void BM_LibdeflateCompressPieces(benchmark::State& state)
{
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    const size_t bound = libdeflate_zlib_compress_bound(c, kZLChunk);
    PackSource();
    for (auto _ : state) {
        ByteBuf out(bound * (kPackBytes / kZLChunk));  // as the packer, one after the other into a new buffer
        size_t fill = 0;
        for (size_t p = 0; p < kPackBytes; p += kZLChunk)
            fill += libdeflate_zlib_compress(c, PackSource().data() + p, kZLChunk, out.data() + fill, bound);
        benchmark::DoNotOptimize(fill);
    }
    libdeflate_free_compressor(c);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackBytes));
}

void BM_ReadPacked(benchmark::State& state)
{
    Archive& archive = TheArchive();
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
    Archive& archive = TheArchive();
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

// Every chunk of a run in memory unpacked in turn into out, which has room for the content.
size_t UnpackRun(libdeflate_decompressor* d, const ByteBuf& run, uint8_t* out, size_t room)
{
    size_t fill = 0;
    for (int32_t pos = 0; pos < ArraySize(run); pos += 4 + Buf_ReadLong(run, pos)) {
        const size_t n = static_cast<size_t>(Buf_ReadLong(run, pos));
        size_t made = 0;
        libdeflate_zlib_decompress(d, run.data() + pos + 12, n - 8, out + fill, room - fill, &made);
        fill += made;
    }
    return fill;
}

// The limit: the run unpacked into a buffer that is already in memory.
size_t UnpackIntoMemory(libdeflate_decompressor* d, ByteBuf& out) { return UnpackRun(d, Run(), out.data(), out.size()); }

void BM_LibdeflateIntoMemory(benchmark::State& state)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ByteBuf out(kBytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(UnpackIntoMemory(d, out));
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// The limit for any reader that hands out new memory: the same unpacking into fresh pages,
// advised huge and not cleared first.
using FreshBuf = std::unique_ptr<uint8_t, decltype(&std::free)>;

FreshBuf UnpackIntoFreshMemory(libdeflate_decompressor* d)
{
    FreshBuf out(static_cast<uint8_t*>(std::malloc(kBytes)), &std::free);
    AdviseHugePages(out.get(), kBytes);
    benchmark::DoNotOptimize(UnpackRun(d, Run(), out.get(), kBytes));
    return out;
}

void BM_LibdeflateIntoFreshMemory(benchmark::State& state)
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state)
        benchmark::DoNotOptimize(UnpackIntoFreshMemory(d).get());
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

PKG_Item PackedItem(const Archive& archive)
{
    PKG_Item item;
    item.Type = PKG_Packed;
    item.Offset = archive.offset;
    item.Size = static_cast<int32_t>(kBytes);
    return item;
}

// Into a new buffer each time (arg 0), as the browser's preview reads, or into one buffer kept
// from item to item (arg 1), as an unpacker can.
void BM_ReadData(benchmark::State& state)
{
    Archive& archive = TheArchive();
    const PKG_Item item = PackedItem(archive);
    ByteBuf kept;
    for (auto _ : state) {
        ByteBuf data;
        if (state.range(0))
            data.swap(kept);
        if (!PKG_ReadData(archive.handle, data, item))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.data());
        if (state.range(0))
            data.swap(kept);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// PKG_ReadData and the limit in turn, so both see the same machine; the counter is their speed
// ratio. Arg as for BM_ReadData: a new buffer or a kept one.
void BM_ReadDataVsLimit(benchmark::State& state)
{
    Archive& archive = TheArchive();
    const PKG_Item item = PackedItem(archive);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ByteBuf out(kBytes), kept;
    if (state.range(0))
        PKG_ReadData(archive.handle, kept, item);  // the kept buffer as it is after the first item
    using Clock = std::chrono::steady_clock;
    Clock::duration read{}, limit{}, fresh_limit{};
    for (auto _ : state) {
        ByteBuf data;
        if (state.range(0))
            data.swap(kept);
        const auto t0 = Clock::now();
        if (!PKG_ReadData(archive.handle, data, item))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(data.data());
        const auto t1 = Clock::now();
        data.swap(kept);  // freed, or kept, outside the timing: the caller's part
        if (!state.range(0))
            ByteBuf().swap(kept);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(UnpackIntoMemory(d, out));
        const auto t3 = Clock::now();
        read += t1 - t0;
        limit += t3 - t2;
        if (!state.range(0)) {
            // A new buffer's floor: the same unpacking into fresh memory, freed outside the timing.
            const auto t4 = Clock::now();
            FreshBuf fresh = UnpackIntoFreshMemory(d);
            fresh_limit += Clock::now() - t4;
        }
    }
    libdeflate_free_decompressor(d);
    state.counters["read_ms"] = std::chrono::duration<double, std::milli>(read).count() / state.iterations();
    state.counters["limit_ms"] = std::chrono::duration<double, std::milli>(limit).count() / state.iterations();
    state.counters["speed_vs_limit"] = std::chrono::duration<double>(limit) / std::chrono::duration<double>(read);
    if (!state.range(0)) {
        state.counters["fresh_limit_ms"] =
            std::chrono::duration<double, std::milli>(fresh_limit).count() / state.iterations();
        state.counters["speed_vs_fresh_limit"] =
            std::chrono::duration<double>(fresh_limit) / std::chrono::duration<double>(read);
    }
}

// Many packed items of one size (arg, bytes), 32 MiB in all, each read into one buffer kept from
// item to item, as the unpacker reads them, beside libdeflate unpacking the same chunks from memory
// into a buffer kept likewise. Small items must not pay for what makes the large ones fast.
void BM_ReadItemsVsLimit(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    const size_t count = std::max<size_t>(4, (size_t{32} << 20) / size);
    std::vector<PkgNode> root;
    for (size_t i = 0; i < count; ++i) {
        const size_t from = (i * 7919 * 4096) % (kBytes - size);
        root.push_back({"item" + std::to_string(i), PKG_Packed,
                        ByteBuf(Source().begin() + static_cast<ptrdiff_t>(from),
                                Source().begin() + static_cast<ptrdiff_t>(from + size)),
                        {}});
    }
    std::vector<ByteBuf> runs;
    for (const PkgNode& node : root)
        ZLib_PackChunks(runs.emplace_back(), node.data);
    std::string path = "/tmp/bench-pkg-items-XXXXXX";
    ::close(::mkstemp(path.data()));
    WritePkgArchive(path, root);
    root.clear();
    int32_t h = PKG_Open(path, true);
    const PKG_ItemList items = PKG_ReadDir(h, PKG_RootOffset(h));
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    using Clock = std::chrono::steady_clock;
    Clock::duration read{}, limit{};
    ByteBuf kept, out;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const PKG_Item& item : items.Items) {
            kept.clear();
            if (!PKG_ReadData(h, kept, item))
                state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(kept.data());
        const auto t1 = Clock::now();
        out.resize(size);
        for (const ByteBuf& run : runs)
            benchmark::DoNotOptimize(UnpackRun(d, run, out.data(), size));
        read += t1 - t0;
        limit += Clock::now() - t1;
    }
    libdeflate_free_decompressor(d);
    PKG_Close(h);
    ::unlink(path.c_str());
    state.counters["items"] = static_cast<double>(count);
    state.counters["read_ms"] = std::chrono::duration<double, std::milli>(read).count() / state.iterations();
    state.counters["limit_ms"] = std::chrono::duration<double, std::milli>(limit).count() / state.iterations();
    state.counters["speed_vs_limit"] = std::chrono::duration<double>(limit) / std::chrono::duration<double>(read);
}

} // namespace

BENCHMARK(BM_ReadItemsVsLimit)->Unit(benchmark::kMillisecond)->Arg(520)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20);
BENCHMARK(BM_ReadDataVsLimit)->Unit(benchmark::kMillisecond)->Iterations(20)->Arg(0)->Arg(1);
BENCHMARK(BM_ReadData)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);
BENCHMARK(BM_LibdeflateIntoMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateIntoFreshMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateCompressPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateDecompressPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflatePreadPieces)->Unit(benchmark::kMillisecond);
