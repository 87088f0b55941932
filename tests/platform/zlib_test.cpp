/*
 * Checks the tagged blocks that VXGF_ZLib_Compress and its second variant write: a four-byte tag,
 * the unpacked length as four little-endian bytes, then the compressed data. Compression returns
 * the size of the data without those 8 bytes, so a whole block is m + 8 bytes long, and 0 when it
 * does not fit. Unpacking takes the whole block and returns the unpacked size, or -1 on failure.
 */
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstring>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

// Repeats every 13 bytes with a step at each hundred, so it compresses well but is not constant:
// index 250 gives 1750 % 13 + 2 = 10.
std::vector<uint8_t> Sample(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 7) % 13 + (i / 100));
    return v;
}

int32_t Long(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24; }

} // namespace

TEST(ZLib, BlocksRoundTripWithTheirTags)
{
    const auto src = Sample(5000);
    for (bool second : {false, true}) {
        std::vector<uint8_t> block(6000);
        int32_t m = second ? VXGF_ZLib_Compress2(block.data(), block.size(), src.data(), src.size())
                           : VXGF_ZLib_Compress(block.data(), block.size(), src.data(), src.size());
        ASSERT_GT(m, 0);
        EXPECT_EQ(std::memcmp(block.data(), second ? "ZL02" : "ZL01", 4), 0);
        EXPECT_EQ(Long(block.data() + 4), 5000);
        // The low four bits of a zlib stream's first byte name the method, and 8 is deflate.
        EXPECT_EQ(block[8] & 0x0F, 8) << "zlib wrapper";
        std::vector<uint8_t> out(5000);
        int32_t made = second ? VXGF_ZLib_UnCompress2(out.data(), out.size(), block.data(), m + 8)
                              : VXGF_ZLib_UnCompress(out.data(), out.size(), block.data(), m + 8);
        EXPECT_EQ(made, 5000);
        EXPECT_EQ(out, src);
    }
}

TEST(ZLib, CompressTakesTheRealDestinationSize)
{
    const auto src = Sample(1);
    std::vector<uint8_t> block(64);
    const int32_t m = VXGF_ZLib_Compress(block.data(), block.size(), src.data(), src.size());
    ASSERT_GT(m, 0);
    // Below libdeflate's own bound, but the block still fits exactly.
    std::vector<uint8_t> tight(static_cast<size_t>(m) + 8, 0xEE);
    EXPECT_EQ(VXGF_ZLib_Compress(tight.data(), tight.size(), src.data(), src.size()), m);
    EXPECT_EQ(VXGF_ZLib_Compress(tight.data(), tight.size() - 1, src.data(), src.size()), 0);
    // Seven bytes cannot even hold the 8-byte header.
    EXPECT_EQ(VXGF_ZLib_Compress(tight.data(), 7, src.data(), src.size()), 0);
}

TEST(ZLib, UnCompressReadsRawDeflateToo)
{
    const auto src = Sample(3000);
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::vector<uint8_t> block(8 + libdeflate_deflate_compress_bound(c, src.size()));
    // Raw deflate has neither the zlib header nor its checksum. The length field stays zero here,
    // yet unpacking must still return 3000.
    size_t m = libdeflate_deflate_compress(c, src.data(), src.size(), block.data() + 8, block.size() - 8);
    libdeflate_free_compressor(c);
    ASSERT_GT(m, 0u);
    std::memcpy(block.data(), "ZL01", 4);
    std::vector<uint8_t> out(3000);
    EXPECT_EQ(VXGF_ZLib_UnCompress(out.data(), out.size(), block.data(), m + 8), 3000);
    EXPECT_EQ(out, src);
}

TEST(ZLib, UnCompressFailsOnDamageShortBlocksAndTooLittleRoom)
{
    const auto src = Sample(5000);
    std::vector<uint8_t> block(6000);
    const int32_t m = VXGF_ZLib_Compress(block.data(), block.size(), src.data(), src.size());
    std::vector<uint8_t> out(5000);
    EXPECT_EQ(VXGF_ZLib_UnCompress(out.data(), 4999, block.data(), m + 8), -1);
    EXPECT_EQ(VXGF_ZLib_UnCompress(out.data(), out.size(), block.data(), 8), -1);
    // Five bytes less removes the four-byte zlib checksum and the last byte of the deflate data.
    EXPECT_EQ(VXGF_ZLib_UnCompress(out.data(), out.size(), block.data(), m + 8 - 5), -1);
    // Damage comes last because the checks above need the intact block.
    block[8 + m / 2] ^= 0x55;
    EXPECT_EQ(VXGF_ZLib_UnCompress(out.data(), out.size(), block.data(), m + 8), -1);
}
