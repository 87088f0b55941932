/*
 * Packs a buffer into a block, an 8-byte header followed by a zlib stream, and unpacks such
 * blocks, all through libdeflate. The header holds a four-character tag and the source size. The
 * two packing entry points differ only in that tag, and the two unpacking ones do the same work,
 * since the header is skipped unread. Each thread has its own compressor and decompressor, so
 * calls share no state and take no lock.
 */
#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

constexpr int kLevel = 6;
constexpr size_t kHeader = 8;

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One of each per thread, made on first use: allocating a compressor costs more than packing a small piece.
libdeflate_compressor* Compressor()
{
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> c(libdeflate_alloc_compressor(kLevel));
    return c.get();
}

libdeflate_decompressor* Decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    return d.get();
}

// Low byte first whatever the machine's own order: 300 is stored as 2C 01 00 00.
void PutLong(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Returns the stream's length without the header, so the block takes 8 bytes more than the result;
// 0 on failure.
int32_t Compress(const char tag[4], uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes)
{
    libdeflate_compressor* c = Compressor();
    if (!c || !dst || (!src && srcBytes) || dstBytes < kHeader || srcBytes > INT32_MAX)
        return 0;
    const size_t room = dstBytes - kHeader;
    size_t m;
    if (room >= libdeflate_zlib_compress_bound(c, srcBytes)) {
        m = libdeflate_zlib_compress(c, src, srcBytes, dst + kHeader, room);
    } else {
        // libdeflate may give up on a buffer below its bound even when the stream would fit.
        std::vector<uint8_t> scratch(libdeflate_zlib_compress_bound(c, srcBytes));
        m = libdeflate_zlib_compress(c, src, srcBytes, scratch.data(), scratch.size());
        if (m > room || m > INT32_MAX)
            return 0;
        std::memcpy(dst + kHeader, scratch.data(), m);
    }
    if (m == 0 || m > INT32_MAX)
        return 0;
    // The header goes in last: after a failure the first 8 bytes of dst are as they were.
    std::memcpy(dst, tag, 4);
    PutLong(dst + 4, static_cast<uint32_t>(srcBytes));
    return static_cast<int32_t>(m);
}

int32_t UnCompress(uint8_t* dst, size_t dstBytes, const uint8_t* block, size_t blockBytes)
{
    libdeflate_decompressor* d = Decompressor();
    if (!d || !block || blockBytes <= kHeader || dstBytes > INT32_MAX)
        return -1;
    // Without a dst only a stream that unpacks to nothing succeeds, with 0.
    uint8_t none;
    void* out = dst ? dst : &none;
    if (!dst)
        dstBytes = 0;
    // Given &made, libdeflate accepts output shorter than dstBytes; with a null pointer it would
    // have to fill dst exactly.
    size_t made = 0;
    libdeflate_result r = libdeflate_zlib_decompress(d, block + kHeader, blockBytes - kHeader, out, dstBytes, &made);
    // Data without a zlib wrapper is tried again as raw deflate. A dst too small gives another
    // result, so it goes straight to -1.
    if (r == LIBDEFLATE_BAD_DATA)
        r = libdeflate_deflate_decompress(d, block + kHeader, blockBytes - kHeader, out, dstBytes, &made);
    return r == LIBDEFLATE_SUCCESS ? static_cast<int32_t>(made) : -1;
}

} // namespace

int32_t VXGF_ZLib_Compress(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes)
{
    return Compress("ZL01", dst, dstBytes, src, srcBytes);
}

int32_t VXGF_ZLib_Compress2(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes)
{
    return Compress("ZL02", dst, dstBytes, src, srcBytes);
}

int32_t VXGF_ZLib_UnCompress(uint8_t* dst, size_t dstBytes, const uint8_t* block, size_t blockBytes)
{
    return UnCompress(dst, dstBytes, block, blockBytes);
}

int32_t VXGF_ZLib_UnCompress2(uint8_t* dst, size_t dstBytes, const uint8_t* block, size_t blockBytes)
{
    return UnCompress(dst, dstBytes, block, blockBytes);
}
