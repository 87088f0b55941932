/*
 * Packs data into blocks and unpacks them again, checking the layout, the refusal of bad sizes and
 * damage, and the memory used. A block is a 4-byte tag, a 4-byte unpacked size and then the
 * compressed stream, and many tests rewrite that size to make it lie. A refused unpack must also
 * leave the output empty, so both the result and the buffer are checked. Random data comes from
 * fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "formats/zlblock.h"
#include "platform/graphics/vxgf.h"
#include "support/peak_memory.h"
#include "support/work_recorder.h"

namespace {

// Stretches of 4096 bytes alternate between repeated text and random bytes, so long inputs have
// parts that pack well and parts that hardly pack. Up to 4096 bytes the result is text only. The
// same n and seed give the same bytes.
ByteBuf Mixed(size_t n, uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    ByteBuf v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (i / 4096) % 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("text-like "[i % 10]);
    return v;
}

} // namespace

TEST(ZLibBlock, PackAndUnpackRoundTrip)
{
    for (size_t n : {size_t{0}, size_t{1}, size_t{50}, size_t{100}, size_t{70000}}) {
        const ByteBuf src = Mixed(n);
        ByteBuf block, out;
        ASSERT_TRUE(ZLib_PackBlock(block, src)) << n;
        EXPECT_EQ(Buf_ReadLong(block, 0), kZL01);
        EXPECT_EQ(Buf_ReadLong(block, 4), static_cast<int32_t>(n));
        ASSERT_TRUE(ZLib_UnPackBlock(out, block, -1, 0)) << n;
        EXPECT_EQ(out, src);
    }
}

TEST(ZLibBlock, UnpackAtAPositionWithinALength)
{
    const ByteBuf src = Mixed(3000);
    // The block will lie between 10 bytes of 0xAA and 20 of 0xBB, so a wrong position or length
    // meets foreign bytes.
    ByteBuf block, file(10, 0xAA), out;
    ZLib_PackBlock(block, src);
    file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), 20, 0xBB);
    EXPECT_TRUE(ZLib_UnPackBlock(out, file, ArraySize(block), 10));
    EXPECT_EQ(out, src);
    // -1 is the whole buffer's length, which reaches past its end from position 10: cut to the buffer.
    EXPECT_TRUE(ZLib_UnPackBlock(out, file, -1, 10));
    EXPECT_EQ(out, src);
    // One byte less than the block needs is refused, even though the missing byte is there in the
    // buffer.
    EXPECT_FALSE(ZLib_UnPackBlock(out, file, ArraySize(block) - 1, 10));
    EXPECT_TRUE(out.empty());
}

TEST(ZLibBlock, UnpackRefusesBadSizes)
{
    ByteBuf block, out;
    ZLib_PackBlock(block, Mixed(100));
    // What is left after the 8 bytes of tag and size. Deflate can't expand data more than about
    // 1032 times, so stream * 1032 + 1 is a size this stream can't reach.
    const int32_t stream = ArraySize(block) - 8;
    struct Case {
        // The size written into the block, which really holds 100 bytes. Claims of 10 and 101 show
        // that both too little and too much are refused.
        int32_t size;
        bool ok;
    } cases[] = {{100, true}, {10, false}, {101, false}, {-1, false}, {stream * 1032 + 1, false}, {INT32_MAX, false}};
    for (const Case& c : cases) {
        ByteBuf b = block;
        Buf_WriteLong(b, 4, c.size);
        EXPECT_EQ(ZLib_UnPackBlock(out, b, -1, 0), c.ok) << c.size;
        EXPECT_EQ(out.size(), c.ok ? 100u : 0u);
    }
    // Positions before the start and at the very end are refused, and so is a negative length
    // other than -1.
    EXPECT_FALSE(ZLib_UnPackBlock(out, block, -1, -1));
    EXPECT_FALSE(ZLib_UnPackBlock(out, block, -1, ArraySize(block)));
    EXPECT_FALSE(ZLib_UnPackBlock(out, block, -2, 0));
}

TEST(ZLibBlock, CutOrDamagedBlocksFailCleanly)
{
    ByteBuf block, out;
    ZLib_PackBlock(block, Mixed(20000));
    // Tries each shorter length, including 0 and those that end inside the 8-byte header.
    for (size_t cut = 0; cut < block.size(); ++cut) {
        ByteBuf part(block.begin(), block.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_FALSE(ZLib_UnPackBlock(out, part, -1, 0)) << cut;
    }
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        ByteBuf b = block;
        // The offset of 8 spares the tag and size, so only the stream is damaged. The value XORed
        // in is 1 to 255, as 0 would change nothing.
        b[8 + rng() % (b.size() - 8)] ^= static_cast<uint8_t>(1 + rng() % 255);
        EXPECT_EQ(out.size(), ZLib_UnPackBlock(out, b, -1, 0) ? 20000u : 0u);
    }
}

TEST(ZLibBlock, ChunksOf65536Bytes)
{
    struct Case {
        size_t n;
        // The unpacked size of each chunk in order: 65537 bytes make a full chunk and one of a
        // single byte, while 131072 make two full ones and no empty third.
        std::vector<int32_t> pieces;
    } cases[] = {{1, {1}}, {65536, {65536}}, {65537, {65536, 1}}, {131072, {65536, 65536}}};
    for (const Case& c : cases) {
        const ByteBuf src = Mixed(c.n, static_cast<uint32_t>(c.n));
        ByteBuf run;
        // Must exist before the packing starts, because it counts the yields made meanwhile: one
        // for each chunk.
        WorkRecorder work;
        const int32_t len = ZLib_PackChunks(run, src);
        ASSERT_EQ(len, ArraySize(run));
        EXPECT_EQ(work.yields, static_cast<int>(c.pieces.size()));
        // Walk the run: each length field is its block's, tag and size included.
        ByteBuf joined;
        int32_t p = 0;
        for (int32_t piece : c.pieces) {
            // Counts the tag, the size and the stream but not its own 4 bytes, so the next length
            // field is at p + 4 + n.
            const int32_t n = Buf_ReadLong(run, p);
            ASSERT_TRUE(Buf_Fits(run, p + 4, n));
            EXPECT_EQ(Buf_ReadLong(run, p + 4), kZL02);
            EXPECT_EQ(Buf_ReadLong(run, p + 8), piece);
            ByteBuf out(static_cast<size_t>(piece));
            EXPECT_EQ(VXGF_ZLib_UnCompress2(out.data(), out.size(), run.data() + p + 4, static_cast<size_t>(n)), piece);
            joined.insert(joined.end(), out.begin(), out.end());
            p += 4 + n;
        }
        // Ending exactly at the returned length shows that nothing follows the last chunk.
        EXPECT_EQ(p, len) << c.n;
        EXPECT_EQ(joined, src) << c.n;
    }
    ByteBuf run{1, 2, 3};
    EXPECT_EQ(ZLib_PackChunks(run, ByteBuf{}), 0);
    EXPECT_TRUE(run.empty());
}

TEST(ZLibBlock, JunkClaimingAGigabyteFailsBeforeMakingIt)
{
    std::mt19937 rng(4);
    // The low byte is written first, so 0x9C78 puts 78 9C at the start of the stream. With 0 the
    // random bytes stay as they are.
    for (uint32_t lead : {0x0000u, 0x9C78u, 0xDA78u}) {  // junk, and junk behind a zlib header
        ByteBuf block(8 + (1 << 20));
        for (uint8_t& b : block)
            b = static_cast<uint8_t>(rng());
        Buf_WriteLong(block, 0, kZL01);
        // Claims 1,048,576,000 bytes from a 1 MiB stream. That is below 1032 times the stream, so
        // the ratio alone doesn't rule it out.
        Buf_WriteLong(block, 4, 1000 << 20);
        if (lead) {
            block[8] = static_cast<uint8_t>(lead);
            block[9] = static_cast<uint8_t>(lead >> 8);
        }
        // Made after the block is filled, so that only the memory taken by unpacking counts
        // towards the limit of 64 MiB.
        const PeakMemory peak;
        ByteBuf out{1, 2, 3};
        EXPECT_FALSE(ZLib_UnPackBlock(out, block, -1, 0));
        EXPECT_TRUE(out.empty());
        EXPECT_LT(peak.GrowthMiB(), 64) << lead;
    }
}

TEST(ZLibBlock, BlocksAroundTheFirstPieceUnpackWhole)
{
    // Sizes on both sides of what is first unpacked into the buffer kept per thread, of data that
    // packs as most data does and of data that packs far better (unpacked after a first piece).
    for (size_t n : {size_t{0}, size_t{1}, size_t{262143}, size_t{262144}, size_t{262145}, size_t{3} << 20}) {
        for (bool flat : {false, true}) {
            const ByteBuf src = flat ? ByteBuf(n, 7) : Mixed(n, static_cast<uint32_t>(n));
            ByteBuf block, out;
            ASSERT_TRUE(ZLib_PackBlock(block, src));
            ASSERT_TRUE(ZLib_UnPackBlock(out, block, -1, 0)) << n << flat;
            EXPECT_EQ(out, src) << n << flat;
            // Raising the claim also moves it across the boundary: a block of 262144 bytes now
            // claims 262145, and the shortfall must still be noticed.
            Buf_WriteLong(block, 4, static_cast<int32_t>(n + 1));  // one byte more than the stream gives
            EXPECT_FALSE(ZLib_UnPackBlock(out, block, -1, 0)) << n << flat;
            EXPECT_TRUE(out.empty()) << n << flat;
        }
    }
}
