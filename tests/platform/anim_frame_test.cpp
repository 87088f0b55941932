/*
 * Checks VXGF_AnimFrame_Build_32, which compares two 32-bit frames and copies the pixels that
 * changed into a destination. Each test reads two results: the return value, a count of copied
 * pixels or -1 for refused arguments, and the destination bytes, which are preset so that an
 * unwanted write shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

using Px = std::vector<uint8_t>;

} // namespace

TEST(AnimFrame, CopiesThePixelsThatDifferInAnyByte)
{
    // Pixel 0 equal; pixels 1 to 4 differ in blue, green, red and alpha alone; pixel 5 equal.
    const Px prev = {1, 2, 3, 4, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 0, 0, 0, 0};
    const Px cur = {1, 2, 3, 4, 11, 20, 30, 40, 10, 21, 30, 40, 10, 20, 31, 40, 10, 20, 30, 0, 0, 0, 0, 0};
    // Running with two presets shows that an unchanged pixel keeps what the destination held,
    // rather than being cleared to zero.
    for (uint8_t preset : {0x00, 0xEE}) {
        Px dst(cur.size(), preset);
        EXPECT_EQ(VXGF_AnimFrame_Build_32(dst.data(), dst.size(), prev.data(), prev.size(), cur.data(), cur.size(),
                                          3, 2),
                  4);
        Px want(cur.size(), preset);
        // Bytes 4 to 19 are pixels 1 to 4 at four bytes each; pixels 0 and 5 must keep the preset.
        std::copy(cur.begin() + 4, cur.begin() + 20, want.begin() + 4);
        EXPECT_EQ(dst, want);
    }
}

TEST(AnimFrame, EqualFramesCopyNothing)
{
    const Px frame = {5, 6, 7, 8, 0, 0, 0, 0};
    Px dst(8, 0);
    EXPECT_EQ(VXGF_AnimFrame_Build_32(dst.data(), 8, frame.data(), 8, frame.data(), 8, 2, 1), 0);
    EXPECT_EQ(dst, Px(8, 0));
}

TEST(AnimFrame, OnlyTheFramesPixelsAreTouched)
{
    // Longer buffers: the bytes past W x H pixels are neither compared nor written.
    const Px prev(12, 0), cur(12, 9);
    Px dst(12, 0);
    EXPECT_EQ(VXGF_AnimFrame_Build_32(dst.data(), 12, prev.data(), 12, cur.data(), 12, 1, 2), 2);
    EXPECT_EQ(dst, (Px{9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0}));
}

TEST(AnimFrame, RefusesBadSizesAndShortBuffersLeavingTheDestination)
{
    const Px prev(16, 0), cur(16, 1);
    // A 2 x 2 frame needs 2 * 2 * 4 = 16 bytes, so 15 is one short and 3 x 2 needs 24. The product
    // of -2 and -2 is positive, so a check on the product alone would let it through.
    struct Case {
        int w, h;
        size_t dstBytes, prevBytes, curBytes;
    } cases[] = {
        {0, 2, 16, 16, 16}, {2, 0, 16, 16, 16},  {-2, -2, 16, 16, 16}, {2, 2, 15, 16, 16},
        {2, 2, 16, 15, 16}, {2, 2, 16, 16, 15},  {3, 2, 16, 16, 16},   {0x7FFFFFFF, 0x7FFFFFFF, 16, 16, 16},
    };
    for (const Case& c : cases) {
        Px dst(16, 0xEE);
        EXPECT_EQ(VXGF_AnimFrame_Build_32(dst.data(), c.dstBytes, prev.data(), c.prevBytes, cur.data(), c.curBytes,
                                          c.w, c.h),
                  -1)
            << c.w << "x" << c.h;
        EXPECT_EQ(dst, Px(16, 0xEE));
    }
    Px dst(16, 0xEE);
    EXPECT_EQ(VXGF_AnimFrame_Build_32(dst.data(), 16, nullptr, 16, cur.data(), 16, 2, 2), -1);
    EXPECT_EQ(VXGF_AnimFrame_Build_32(dst.data(), 16, prev.data(), 16, nullptr, 16, 2, 2), -1);
    EXPECT_EQ(VXGF_AnimFrame_Build_32(nullptr, 16, prev.data(), 16, cur.data(), 16, 2, 2), -1);
    EXPECT_EQ(dst, Px(16, 0xEE));
}
