/*
 * Exercises DIB handles and the raw 32-bit copy routines on tiny pictures. Pixels numbers the blue
 * bytes in storage order, so a value found in a destination tells which source pixel landed there.
 * Buffers hold the bottom row first, while the clip positions given to the copy routines count
 * from the top; the flip variants take a source stored top row first instead. Handles come from
 * VXGF_Read_Buf or Dib_New and stay usable until VXGF_DIB_Free.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/dib.h"
#include "platform/graphics/vxgf.h"

namespace {

// W x H pixels whose blue byte is the pixel's stored index, alpha as given.
std::vector<uint8_t> Pixels(int w, int h, uint8_t alpha = 255)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        // The index is cut to a byte, so values are unique up to 256 pixels; the largest picture
        // here has 16. Green and red stay 0.
        px[i * 4] = static_cast<uint8_t>(i);
        px[i * 4 + 3] = alpha;
    }
    return px;
}

} // namespace

TEST(Dib, HandlesAndFree)
{
    auto px = Pixels(3, 2);
    HDIB d = VXGF_Read_Buf(px.data(), px.size(), 3, 2);
    ASSERT_NE(d, 0);
    EXPECT_EQ(VXGF_DIB_GetWidth(d), 3);
    EXPECT_EQ(VXGF_DIB_GetHeight(d), 2);
    EXPECT_EQ(VXGF_DIB_GetBPP(d), 32);
    std::vector<uint8_t> out(24);
    EXPECT_EQ(VXGF_DIB_CopyBuf(out.data(), out.size(), d), 24);
    EXPECT_EQ(out, px);
    // A short destination gets only what fits.
    std::vector<uint8_t> shortOut(5, 0xEE);
    // The buffer has five bytes but the call is told of four, so the fifth shows whether the copy
    // ran over.
    EXPECT_EQ(VXGF_DIB_CopyBuf(shortOut.data(), 4, d), 4);
    EXPECT_EQ(shortOut[4], 0xEE);
    VXGF_DIB_Free(d);
    // A freed handle answers with width 0, and freeing it again, or freeing 0, must do no harm.
    EXPECT_EQ(VXGF_DIB_GetWidth(d), 0);
    VXGF_DIB_Free(0);
    VXGF_DIB_Free(d);
}

TEST(Dib, ReadBufRefusesBadSizes)
{
    auto px = Pixels(2, 2);
    // A 2 x 2 picture needs 16 bytes and gets 15.
    EXPECT_EQ(VXGF_Read_Buf(px.data(), px.size() - 1, 2, 2), 0);
    EXPECT_EQ(VXGF_Read_Buf(px.data(), px.size(), 0, 2), 0);
    // Two negative sides multiply to a valid-looking 4 pixels, so the sides themselves have to be
    // checked and not just their product.
    EXPECT_EQ(VXGF_Read_Buf(px.data(), px.size(), -2, -2), 0);
    EXPECT_EQ(VXGF_Read_Buf(px.data(), px.size(), 2, 2, 24), 0);
    EXPECT_EQ(VXGF_Read_Buf(px.data(), px.size(), 16385, 1), 0);
}

TEST(Dib, TransTypeClassification)
{
    // The wanted type is 0 when the alphas are all 255, 1 when they are just 0 and 255 with at
    // least one 0, and 2 as soon as another value occurs, even 254 or 1.
    struct Case {
        std::vector<uint8_t> alphas;
        int32_t want;
    } cases[] = {
        {{255, 255}, 0},
        {{255, 0}, 1},
        {{0, 0}, 1},
        {{0, 128}, 2},
        {{255, 1}, 2},
        {{254, 0}, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> px(c.alphas.size() * 4);
        for (size_t i = 0; i < c.alphas.size(); ++i)
            px[i * 4 + 3] = c.alphas[i];
        EXPECT_EQ(VXGF_DetectTransType(px.data(), px.size()), c.want);
        // The same bytes as a picture one row high: the handle must report the type found in the
        // raw buffer.
        HDIB d = VXGF_Read_Buf(px.data(), px.size(), static_cast<int32_t>(c.alphas.size()), 1);
        EXPECT_EQ(VXGF_DIB_GetTransType(d), c.want);
        VXGF_DIB_Free(d);
    }
    // No pixels at all count as opaque.
    EXPECT_EQ(VXGF_DetectTransType(nullptr, 0), 0);
    // A 24-bit source is opaque whatever its bytes.
    const uint8_t bgra[] = {1, 2, 3, 0};
    HDIB d24 = Dib_New(1, 1, 24, DibPixels(bgra, bgra + 4));
    EXPECT_EQ(VXGF_DIB_GetTransType(d24), 0);
    EXPECT_EQ(VXGF_DIB_GetBPP(d24), 24);
    VXGF_DIB_Free(d24);
}

TEST(Copy, ClipCountsFromTheTopOnBottomUpBuffers)
{
    // Source 2 x 2, stored bottom row first: stored 0,1 = bottom row; 2,3 = top row.
    auto src = Pixels(2, 2);
    // The 0xAA fill marks destination pixels that the copy must leave alone.
    std::vector<uint8_t> dst(3 * 3 * 4, 0xAA);
    VXGF_CopyClip_32(dst.data(), dst.size(), 1, 0, 3, 3, src.data(), src.size(), 0, 0, 2, 2);
    // Turns a row counted from the top into a stored one: (1, 0) is at ((2 - 0) * 3 + 1) * 4 =
    // byte 28.
    auto at = [&](int x, int yTop) { return dst[((2 - yTop) * 3 + x) * 4]; };
    EXPECT_EQ(at(1, 0), 2);  // the source's top-left
    EXPECT_EQ(at(2, 0), 3);
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(at(2, 1), 1);
    EXPECT_EQ(at(0, 0), 0xAA);
    EXPECT_EQ(at(1, 2), 0xAA);
}

TEST(Copy, ClipOnEverySide)
{
    auto src = Pixels(4, 4);
    // The copied area is what the shifted source and the 2 x 2 destination share. At (-1, -1) a 3
    // x 3 part of the source remains and fills all 4 pixels; at (1, 1) just the destination's last
    // pixel is covered. The INT32 limits catch position sums that would overflow.
    struct Case {
        int x, y, sx, sy;
        int copied;
    } cases[] = {
        {0, 0, 0, 0, 4},       // 2 x 2 destination takes the top-left 2 x 2
        {-1, -1, 0, 0, 4},     // source (1,1) lands at (0,0)
        {1, 1, 0, 0, 1},
        {0, 0, 3, 3, 1},       // source offset near its edge
        {0, 0, -3, 0, 0},      // entirely outside
        {5, 0, 0, 0, 0},
        {0, 0, 4, 0, 0},
        {INT32_MIN, INT32_MAX, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dst(2 * 2 * 4, 0xAA);
        VXGF_CopyClip_32(dst.data(), dst.size(), c.x, c.y, 2, 2, src.data(), src.size(), c.sx, c.sy, 4, 4);
        int copied = 0;
        // Source pixels have alpha 255 and the fill is 0xAA, so this byte tells copied pixels from
        // untouched ones.
        for (int i = 0; i < 4; ++i)
            copied += dst[i * 4 + 3] == 255;
        EXPECT_EQ(copied, c.copied) << c.x << "," << c.y << " from " << c.sx << "," << c.sy;
    }
    // Sizes that the buffers do not hold do nothing.
    std::vector<uint8_t> dst(16, 0xAA);
    // A 3 x 3 destination needs 36 bytes and has 16; in the next call the 4 x 4 source needs 64
    // and is said to have 8.
    VXGF_CopyClip_32(dst.data(), dst.size(), 0, 0, 3, 3, src.data(), src.size(), 0, 0, 4, 4);
    VXGF_CopyClip_32(dst.data(), dst.size(), 0, 0, 2, 2, src.data(), 8, 0, 0, 4, 4);
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 0xAA));
}

TEST(Copy, FlipTakesATopDownSource)
{
    // Source 1 x 3 stored top row first: values 0 (top), 1, 2 (bottom).
    auto src = Pixels(1, 3);
    std::vector<uint8_t> dst(1 * 3 * 4);
    VXGF_CopyClip_Flip_32(dst.data(), dst.size(), 0, 0, 1, 3, src.data(), src.size(), 0, 0, 1, 3);
    EXPECT_EQ(dst[0], 2);  // stored first = bottom row
    EXPECT_EQ(dst[4], 1);
    EXPECT_EQ(dst[8], 0);
    std::vector<uint8_t> flipped(12);
    // Without clipping, the whole-buffer flip must give the same bytes as the clipped one.
    VXGF_VFlipBuf_Copy_32(flipped.data(), flipped.size(), src.data(), src.size(), 1, 3);
    EXPECT_EQ(flipped, dst);
}
