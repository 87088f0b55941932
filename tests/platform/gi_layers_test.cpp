/*
 * Feeds hand-made BGRA buffers to the pixel routines and compares the bytes that come back:
 * splitting pixels by alpha, packing to 565, and finding the box of non-empty pixels. Destinations
 * start as 0xEE, so a byte left untouched differs from one cleared to 0. Images are stored bottom
 * row first, which matters for the conversion and the box but not for the copies.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

using Px = std::vector<uint8_t>;

// One BGRA pixel per entry.
Px Pixels(std::initializer_list<std::array<uint8_t, 4>> list)
{
    Px px;
    for (const auto& p : list)
        px.insert(px.end(), p.begin(), p.end());
    return px;
}

} // namespace

TEST(GILayers, SplitsByAlpha)
{
    const Px src = Pixels({{1, 2, 3, 0}, {4, 5, 6, 1}, {7, 8, 9, 128}, {10, 11, 12, 254}, {13, 14, 15, 255}});
    const Px opaque = Pixels({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {13, 14, 15, 255}});
    const Px partial = Pixels({{0, 0, 0, 0}, {4, 5, 6, 1}, {7, 8, 9, 128}, {10, 11, 12, 254}, {0, 0, 0, 0}});
    using Copy = void (*)(uint8_t*, size_t, const uint8_t*, size_t);
    for (auto [copy, expected] : std::vector<std::pair<Copy, Px>>{{VXGF_TransBuf_Copy_32, opaque},
                                                                 {VXGF_TransAlphaBuf_Copy_32, partial},
                                                                 {VXGF_AlphaBuf_Copy_32, partial}}) {
        Px dst(src.size(), 0xEE);
        copy(dst.data(), dst.size(), src.data(), src.size());
        EXPECT_EQ(dst, expected);
        // A shorter destination takes only the pixels that fit.
        Px part(11, 0xEE);
        // Eight bytes hold two pixels; the three spare bytes behind them show a write past the
        // given size.
        copy(part.data(), 8, src.data(), src.size());
        EXPECT_EQ(Px(part.begin(), part.begin() + 8), Px(expected.begin(), expected.begin() + 8));
        EXPECT_EQ(part[8], 0xEE);
    }
}

TEST(GILayers, ConvertsTo565TopRowFirst)
{
    // Bottom row stored first: blue below red.
    const Px src = Pixels({{255, 0, 0, 255}, {0, 0, 255, 0}});
    Px dst(4, 0xEE);
    VXGF_ConvertRGBAto565(dst.data(), dst.size(), src.data(), src.size(), 1, 2);
    // Red becomes 0xF800 and blue 0x001F, low byte first. The red row, stored last, comes out
    // first, and its alpha of 0 has no effect.
    EXPECT_EQ(dst, (Px{0x00, 0xF8, 0x1F, 0x00}));
    Px shortDst(3, 0xEE);
    VXGF_ConvertRGBAto565(shortDst.data(), shortDst.size(), src.data(), src.size(), 1, 2);
    EXPECT_EQ(shortDst, Px(3, 0xEE));
}

TEST(GILayers, NonEmptyBox)
{
    // 5 x 4, bottom row first; non-empty at (1, 1) (blue byte only) and (3, 2) (alpha only),
    // y counted from the top.
    Px px(5 * 4 * 4, 0);
    // Pixel index 2 * 5 + 1 = 11, so byte 44.
    px[((4 - 1 - 1) * 5 + 1) * 4 + 0] = 1;
    px[((4 - 1 - 2) * 5 + 3) * 4 + 3] = 9;
    EXPECT_EQ(VXGF_GetStartX_32(px.data(), px.size(), 5, 4), 1);
    EXPECT_EQ(VXGF_GetStartY_32(px.data(), px.size(), 5, 4), 1);
    // The finish values are exclusive: the last used column is 3, so 4.
    EXPECT_EQ(VXGF_GetFinishX_32(px.data(), px.size(), 5, 4), 4);
    EXPECT_EQ(VXGF_GetFinishY_32(px.data(), px.size(), 5, 4), 3);
    const Px empty(5 * 4 * 4, 0);
    EXPECT_EQ(VXGF_GetStartX_32(empty.data(), empty.size(), 5, 4), 0);
    EXPECT_EQ(VXGF_GetFinishX_32(empty.data(), empty.size(), 5, 4), 0);
    EXPECT_EQ(VXGF_GetFinishY_32(px.data(), px.size() - 1, 5, 4), 0);  // buffer too short
    // The two negatives multiply to 20, so checking the product alone would let them through.
    EXPECT_EQ(VXGF_GetFinishX_32(px.data(), px.size(), -5, -4), 0);
}
