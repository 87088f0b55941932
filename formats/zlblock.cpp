#include "formats/zlblock.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/fileio/huge_pages.h"
#include "platform/graphics/vxgf.h"
#include "services/work.h"

namespace {

// Room for the packed form of n bytes: n + 1 % + 20, as the block writers have always sized it.
size_t PackRoom(size_t n) { return static_cast<size_t>(RoundEven(static_cast<double>(n) * 0.01)) + n + 20; }

// Blocks up to this size unpack into a buffer kept per thread and are copied out whole. Larger
// ones that claim more than kPlausibleRatio bytes per stream byte unpack there first as far as it
// reaches, so a block of junk that claims gigabytes fails before anything of its claimed size is
// made; real streams rarely pack that well, and those that do lose only this first piece's work.
constexpr size_t kProbe = size_t{256} << 10;
constexpr size_t kPlausibleRatio = 64;

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The block's stream into out: a zlib stream, or a bare deflate stream as some writers left it.
libdeflate_result Inflate(const uint8_t* stream, size_t bytes, uint8_t* out, size_t room, size_t& made)
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> d(libdeflate_alloc_decompressor());
    if (!d)
        return LIBDEFLATE_BAD_DATA;
    made = 0;
    libdeflate_result r = libdeflate_zlib_decompress(d.get(), stream, bytes, out, room, &made);
    if (r == LIBDEFLATE_BAD_DATA)
        r = libdeflate_deflate_decompress(d.get(), stream, bytes, out, room, &made);
    return r;
}

bool Unpack(ByteBuf& dst, const uint8_t* stream, size_t bytes, size_t n)
{
    size_t made;
    if (n <= kProbe || n / kPlausibleRatio > bytes) {
        thread_local ByteBuf scratch(kProbe);
        const libdeflate_result r = Inflate(stream, bytes, scratch.data(), std::min(n, kProbe), made);
        if (r == LIBDEFLATE_SUCCESS && made == n) {
            dst.assign(scratch.data(), scratch.data() + n);
            return true;
        }
        if (r != LIBDEFLATE_INSUFFICIENT_SPACE || n <= kProbe)
            return false;
    }
    // The whole size in one go: claimed by a plausible block, or one that really gives more than the probe.
    dst.reserve(n);
    AdviseHugePages(dst.data(), dst.capacity());
    dst.resize(n);
    return Inflate(stream, bytes, dst.data(), n, made) == LIBDEFLATE_SUCCESS && made == n;
}

} // namespace

bool ZLib_UnPackBlock(ByteBuf& dst, const ByteBuf& src, int32_t length, int32_t pos)
{
    dst.clear();
    if (length == -1)
        length = ArraySize(src);
    if (pos < 0 || length < 8 || pos > ArraySize(src))
        return false;
    const int64_t blockBytes = std::min<int64_t>(length, ArraySize(src) - int64_t{pos});
    if (blockBytes <= 8)
        return false;
    const int32_t n = Buf_ReadLong(src, pos + 4);
    if (n < 0 || n > kZLMaxRatio * (blockBytes - 8))
        return false;
    bool ok = false;
    try {
        ok = Unpack(dst, src.data() + pos + 8, static_cast<size_t>(blockBytes - 8), static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok)
        ByteBuf().swap(dst);
    return ok;
}

bool ZLib_PackBlock(ByteBuf& dst, const ByteBuf& src)
{
    dst.resize(PackRoom(src.size()));
    const int32_t m = VXGF_ZLib_Compress(dst.data(), dst.size(), src.data(), src.size());
    dst.resize(m > 0 ? static_cast<size_t>(m) + 8 : 0);
    return m > 0;
}

int32_t ZLib_PackChunks(ByteBuf& dst, const ByteBuf& src)
{
    const size_t n = src.size();
    const size_t chunks = (n + kZLChunk - 1) / kZLChunk;
    dst.resize(PackRoom(n) + 4 * chunks);
    size_t p = 0;
    for (size_t i = 0; i < chunks; ++i) {
        const size_t piece = std::min<size_t>(kZLChunk, n - i * kZLChunk);
        const int32_t m = VXGF_ZLib_Compress2(dst.data() + p + 4, dst.size() - p - 4, src.data() + i * kZLChunk, piece);
        if (m <= 0 || p + 12 + static_cast<size_t>(m) > INT32_MAX) {
            dst.clear();
            return -1;
        }
        Buf_WriteLong(dst, static_cast<int32_t>(p), m + 8);
        p += static_cast<size_t>(m) + 12;
        Work_Yield();
    }
    dst.resize(p);
    return static_cast<int32_t>(p);
}
