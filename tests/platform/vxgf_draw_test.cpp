/*
 * Draws one 2 x 2 image onto a 4 x 4 memory target and reads single pixels back. The tests cover
 * blending over a given back colour, blending over what the target already holds, and clipping and
 * refused input. Colours are 0xBBGGRR, so 0x0000FF is red, and the buffer's bottom row comes first
 * while target y runs down.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/vxgf.h"
#include "platform/ui/vxgf_draw.h"
#include "support/ui_test_env.h"

namespace {

// A 2 x 2 bottom-up buffer: bottom row opaque red, half-transparent green;
// top row fully transparent blue, opaque white.
std::vector<uint8_t> Pixels()
{
    // Each pixel is blue, green, red, alpha: 16 bytes in all.
    return {0, 0, 255, 255, /**/ 0, 255, 0, 128, /**/ 255, 0, 0, 0, /**/ 255, 255, 255, 255};
}

class VxgfDraw : public UiTest {
protected:
    void SetUp() override
    {
        FillRect(&dc, 0, 0, 4, 4, 0x000000);
    }
    MemoryDC dc{4, 4};
};

TEST_F(VxgfDraw, BuffersOverABackColourPaintEveryPixel)
{
    const auto px = Pixels();
    VXGF_DrawBuf_Fast_32(&dc, 1, 1, px.data(), px.size(), 2, 2, 0xFF0000);
    EXPECT_EQ(GetPixel(&dc, 1, 1), 0xFF0000u); // transparent: the back colour
    EXPECT_EQ(GetPixel(&dc, 2, 1), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(&dc, 1, 2), 0x0000FFu);
    EXPECT_EQ(GetPixel(&dc, 2, 2), 0x7F8000u); // green 128 over blue back: 0.5 each, rounded
    EXPECT_EQ(GetPixel(&dc, 0, 0), 0x000000u);
}

TEST_F(VxgfDraw, WithoutABackColourTheTargetShowsThrough)
{
    FillRect(&dc, 0, 0, 4, 4, 0x00FFFF);
    const auto px = Pixels();
    VXGF_DrawBufGDI_32(&dc, 0, 0, px.data(), px.size(), 2, 2);
    EXPECT_EQ(GetPixel(&dc, 0, 0), 0x00FFFFu);
    // Half-transparent green over yellow: green stays 255, red falls to 127 (0x7F).
    EXPECT_EQ(GetPixel(&dc, 1, 1), 0x00FF7Fu);
    HDIB dib = VXGF_Read_Buf(px.data(), px.size(), 2, 2);
    FillRect(&dc, 0, 0, 4, 4, 0x00FFFF);
    // Zero limits draw the whole image, as the next pixels show.
    VXGF_DIB_Draw(&dc, 2, 2, dib, 0, 0);
    EXPECT_EQ(GetPixel(&dc, 2, 2), 0x00FFFFu);
    EXPECT_EQ(GetPixel(&dc, 3, 2), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(&dc, 2, 3), 0x0000FFu);
    // A limited size draws the top-left part only.
    FillRect(&dc, 0, 0, 4, 4, 0x00FFFF);
    VXGF_DIB_DrawFast(&dc, 0, 0, dib, 0x000000);
    VXGF_DIB_Draw(&dc, 2, 0, dib, 1, 1);
    EXPECT_EQ(GetPixel(&dc, 0, 0), 0x000000u);
    EXPECT_EQ(GetPixel(&dc, 2, 0), 0x00FFFFu);
    // The opaque white pixel would land here if the width limit of 1 were ignored.
    EXPECT_EQ(GetPixel(&dc, 3, 0), 0x00FFFFu);
    VXGF_DIB_Free(dib);
}

TEST_F(VxgfDraw, DrawingIsClippedAndShortBuffersDrawNothing)
{
    const auto px = Pixels();
    // Only the image's bottom-left pixel falls inside the target, at x = 3 + 0, y = -1 + 1.
    VXGF_DrawBuf_Fast_32(&dc, 3, -1, px.data(), px.size(), 2, 2, 0x0000FF);
    EXPECT_EQ(GetPixel(&dc, 3, 0), 0x0000FFu);
    // One byte short of 2 x 2 x 4. The top-left pixel is transparent, so drawing it would leave
    // the green back colour that the loop below looks for.
    VXGF_DrawBuf_Fast_32(&dc, 0, 0, px.data(), px.size() - 1, 2, 2, 0x00FF00);
    VXGF_DrawBuf_Fast_32(&dc, -10, -10, px.data(), px.size(), 2, 2, 0x00FF00);
    VXGF_DrawBuf_Fast_32(nullptr, 0, 0, px.data(), px.size(), 2, 2, 0x00FF00);
    VXGF_DIB_Draw(&dc, 0, 0, 12345);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_NE(GetPixel(&dc, x, y), 0x00FF00u);
}

} // namespace
