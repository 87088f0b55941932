/*
 * Checks the drawing helpers by painting into small targets and reading single pixels back. The
 * DrawBitmapEx tests share a fixture that fills an 8 x 6 target with grey, so a pixel that is
 * still grey shows that nothing was drawn there. The other drawing tests bring their own target
 * and call TestApp first. Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
 */
#include <gtest/gtest.h>

#include "platform/graphics/vxgf.h"
#include "platform/ui/surface_widget.h"
#include "services/ui/ddraw.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

namespace {

constexpr uint32_t kBack = 0x646464; // 100, 100, 100
constexpr uint32_t kMagenta = 0xFF00FF;

// A 3 x 2 bitmap (colours 0x00BBGGRR, alphas): top row magenta, red, green; bottom row
// blue, white and a 200-grey with alpha 128.
Picture Bitmap3x2(int32_t bpp, bool ownPixels)
{
    const uint32_t colours[6] = {kMagenta, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0xC8C8C8};
    const uint32_t alphas[6] = {255, 255, 255, 255, 255, 128};
    QImage img(3, 2, QImage::Format_ARGB32);
    // Pixel i goes to column i % 3 and row i / 3, so i = 5 lands at (2, 1). The mask drops
    // whatever alpha ToQRgb supplies, so that the one from the table can be set in the top byte.
    for (int i = 0; i < 6; ++i)
        img.setPixel(i % 3, i / 3, (ToQRgb(colours[i]) & 0xFFFFFF) | (alphas[i] << 24));
    return Picture_FromImage(img, bpp, ownPixels);
}

// The target is a member, so it is built after the UiTest base and anew for each test; SetUp then
// gives it the grey that the expectations compare with.
class DrawBitmapExTest : public UiTest {
protected:
    void SetUp() override
    {
        FillRect(&dc, 0, 0, 8, 6, kBack);
    }
    uint32_t At(int x, int y) { return GetPixel(&dc, x, y); }
    MemoryDC dc{8, 6};
};

TEST_F(DrawBitmapExTest, NoFlagsIsAPlainCopyExceptForAnAlphaBitmap)
{
    const Picture plain = Bitmap3x2(24, false);
    DrawBitmapEx(&dc, 1, 1, 3, 2, plain.get(), 0, 0, 0, kMagenta, 0);
    EXPECT_EQ(At(1, 1), kMagenta);
    EXPECT_EQ(At(3, 2), 0xC8C8C8u); // the alpha of a 24-bit bitmap does not count
    // A 32-bit bitmap without its own pixels is copied plainly too.
    FillRect(&dc, 0, 0, 8, 6, kBack);
    DrawBitmapEx(&dc, 1, 1, 3, 2, Bitmap3x2(32, false).get(), 0, 0, 0, kMagenta, 0);
    EXPECT_EQ(At(3, 2), 0xC8C8C8u);
    // One with its own pixels blends by its alpha: round(100 * 127 / 255 + 200 * 128 / 255) = 150.
    FillRect(&dc, 0, 0, 8, 6, kBack);
    DrawBitmapEx(&dc, 1, 1, 3, 2, Bitmap3x2(32, true).get(), 0, 0, 0, kMagenta, 0);
    EXPECT_EQ(At(3, 2), 0x969696u);
    EXPECT_EQ(At(2, 2), 0xFFFFFFu);
    // The plain path keeps a zero size as it is: nothing is drawn.
    FillRect(&dc, 0, 0, 8, 6, kBack);
    DrawBitmapEx(&dc, 1, 1, 0, 0, plain.get(), 0, 0, 0, kMagenta, 0);
    EXPECT_EQ(At(1, 1), kBack);
}

TEST_F(DrawBitmapExTest, TheKeyColourLeavesTheBackgroundVisible)
{
    DrawBitmapEx(&dc, 0, 0, 3, 2, Bitmap3x2(24, false).get(), 0, 0, kDrawKey, kMagenta, 0);
    EXPECT_EQ(At(0, 0), kBack);
    EXPECT_EQ(At(1, 0), 0x0000FFu);
    EXPECT_EQ(At(2, 1), 0xC8C8C8u); // opaque: 24 bits per pixel
}

TEST_F(DrawBitmapExTest, GreyTurnsNonKeyPixelsIntoLightGrey)
{
    // With drawing flags set, a width and height of 0 mean up to the bitmap's edges, whereas the
    // plain copy draws nothing for them.
    DrawBitmapEx(&dc, 0, 0, 0, 0, Bitmap3x2(24, false).get(), 0, 0, kDrawKey | kDrawGrey, kMagenta, 0);
    EXPECT_EQ(At(0, 0), kBack);
    // Multiplying by 0x010101 repeats one level in all three channels: 165 is 0xA5, which gives
    // 0xA5A5A5.
    const uint32_t red = 0x010101u * Grey3(255, 0, 0); // 165
    EXPECT_EQ(At(1, 0), red);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu); // 335 limited to 255
    for (int x = 1; x < 3; ++x) {
        const uint32_t level = At(x, 0) & 0xFF;
        EXPECT_GE(level, 80u);
        EXPECT_LE(level, 255u);
        EXPECT_EQ(At(x, 0), level * 0x010101u);
    }
}

TEST_F(DrawBitmapExTest, OpacityScalesTheAlpha)
{
    // Alpha 255 x 128 / 255 = 128 over 100: round(100 * 127 / 255 + 255 * 128 / 255) = 178 for the red channel.
    DrawBitmapEx(&dc, 0, 0, 2, 1, Bitmap3x2(24, false).get(), 1, 0, kDrawOpacity, kMagenta, 128);
    // 178 is 0xB2. Green and blue are 0 in the source, so only the background's share is left: 100
    // * 127 / 255 = 49.8, rounded to 50 or 0x32.
    EXPECT_EQ(At(0, 0), 0x3232B2u);
    // Opacity 0 leaves the alpha alone; above 255 counts as 255.
    FillRect(&dc, 0, 0, 8, 6, kBack);
    DrawBitmapEx(&dc, 0, 0, 2, 1, Bitmap3x2(24, false).get(), 1, 0, kDrawOpacity, kMagenta, 0);
    DrawBitmapEx(&dc, 0, 1, 2, 1, Bitmap3x2(24, false).get(), 1, 0, kDrawOpacity, kMagenta, 999);
    EXPECT_EQ(At(0, 0), 0x0000FFu);
    EXPECT_EQ(At(0, 1), 0x0000FFu);
}

TEST_F(DrawBitmapExTest, ANegativeSourceStartMovesRightAndNarrows)
{
    // Source column -1 does not exist, so the target start moves from 2 to 3 and the width drops
    // from 3 to 2. Black is the key here, so the magenta pixel is drawn like any other colour.
    DrawBitmapEx(&dc, 2, 0, 3, 1, Bitmap3x2(24, false).get(), -1, 0, kDrawKey, 0x000000, 0);
    EXPECT_EQ(At(2, 0), kBack);
    EXPECT_EQ(At(3, 0), kMagenta);
    EXPECT_EQ(At(4, 0), 0x0000FFu);
    EXPECT_EQ(At(5, 0), kBack);
}

TEST_F(DrawBitmapExTest, ZeroSizesDrawToTheBitmapsEdgesFromTheStart)
{
    // Starting at (1, 1) in a 3 x 2 bitmap leaves 2 x 1 pixels, the white and the grey one, which
    // land at (4, 3) and (5, 3).
    DrawBitmapEx(&dc, 4, 3, 0, 0, Bitmap3x2(24, false).get(), 1, 1, kDrawKey, kMagenta, 0);
    EXPECT_EQ(At(4, 3), 0xFFFFFFu);
    EXPECT_EQ(At(5, 3), 0xC8C8C8u);
    EXPECT_EQ(At(6, 3), kBack);
    EXPECT_EQ(At(4, 4), kBack);
}

TEST_F(DrawBitmapExTest, NothingOutsideTheBitmapOrTheTarget)
{
    const Picture bmp = Bitmap3x2(24, false);
    // Column 3 and row 2 are one past the bitmap's last column and row, so no pixels remain to
    // draw.
    DrawBitmapEx(&dc, 0, 0, 0, 0, bmp.get(), 3, 0, kDrawKey, kMagenta, 0);
    DrawBitmapEx(&dc, 0, 0, 0, 0, bmp.get(), 0, 2, kDrawKey, kMagenta, 0);
    DrawBitmapEx(&dc, 0, 0, 0, 0, nullptr, 0, 0, kDrawKey, kMagenta, 0);
    DrawBitmapEx(nullptr, 0, 0, 0, 0, bmp.get(), 0, 0, kDrawKey, kMagenta, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(x, y), kBack);
    // Partly outside the target: the part inside is drawn, nothing outside is touched.
    DrawBitmapEx(&dc, 6, 5, 0, 0, bmp.get(), 0, 0, kDrawKey, kMagenta, 0);
    // Only the source pixel (2, 1) falls inside the target, at (0, 0).
    DrawBitmapEx(&dc, -2, -1, 3, 2, bmp.get(), 0, 0, 0, kMagenta, 0);
    // The bitmap's top row lies above the target, so its blue pixel at (0, 1) is the one that
    // lands at (7, 0). The size of 0 reaches to the bitmap's edges here even without flags,
    // because this bitmap takes the blending path.
    DrawBitmapEx(&dc, 7, -1, 0, 0, Bitmap3x2(32, true).get(), 0, 0, 0, kMagenta, 0);
    EXPECT_EQ(At(6, 5), kBack);
    EXPECT_EQ(At(7, 5), 0x0000FFu);
    EXPECT_EQ(At(0, 0), 0xC8C8C8u);
    EXPECT_EQ(At(7, 0), 0xFF0000u);
}

TEST(Grey3, IsTheMeanPlus80LimitedTo255)
{
    EXPECT_EQ(Grey3(0, 0, 0), 80);
    EXPECT_EQ(Grey3(255, 255, 255), 255);
    // The result is rounded rather than cut: 301 / 3 + 80 = 180.33 gives 180, while 80.67 below
    // gives 81.
    EXPECT_EQ(Grey3(100, 100, 101), 180);
    EXPECT_EQ(Grey3(1, 0, 1), 81); // 80.67
}

TEST(DrawDibStretched, ScalesTheDibOverTheBackColour)
{
    TestApp();
    MemoryDC dc(6, 4);
    FillRect(&dc, 0, 0, 6, 4, 0x000000);
    // One row: opaque red, fully transparent.
    const uint8_t px[] = {0, 0, 255, 255, 255, 255, 255, 0};
    // The bytes of a pixel run blue, green, red, alpha, so 0, 0, 255, 255 is opaque red.
    HDIB dib = VXGF_Read_Buf(px, sizeof px, 2, 1);
    // Stretching 2 x 1 to 4 x 2 turns each source pixel into a 2 x 2 block: columns 1 and 2 become
    // red, columns 3 and 4 show the blue back colour through alpha 0.
    DrawDibStretched(&dc, 1, 1, dib, 4, 2, 0xFF0000);
    EXPECT_EQ(GetPixel(&dc, 1, 1), 0x0000FFu);
    EXPECT_EQ(GetPixel(&dc, 2, 2), 0x0000FFu);
    EXPECT_EQ(GetPixel(&dc, 3, 1), 0xFF0000u);
    EXPECT_EQ(GetPixel(&dc, 4, 2), 0xFF0000u);
    EXPECT_EQ(GetPixel(&dc, 5, 1), 0x000000u);
    EXPECT_EQ(GetPixel(&dc, 1, 3), 0x000000u);
    // Clipped at the edges; no DIB, nothing.
    DrawDibStretched(&dc, -100, -100, dib, 1000, 1000, 0xFF0000);
    // At a width of 1000 the red pixel spans 500 columns, from -100 to 399, so it covers the whole
    // 6 x 4 target.
    EXPECT_EQ(GetPixel(&dc, 0, 0), 0x0000FFu);
    EXPECT_EQ(GetPixel(&dc, 5, 3), 0x0000FFu);
    FillRect(&dc, 0, 0, 6, 4, 0x000000);
    DrawDibStretched(&dc, 0, 0, 0, 6, 4, 0xFF0000);
    EXPECT_EQ(GetPixel(&dc, 0, 0), 0x000000u);
    // The handle is used by both stretched draws above, so it may be freed only after the last of
    // them.
    VXGF_DIB_Free(dib);
}

TEST(DrawBufFast, DrawsAnImageBufferUnscaled)
{
    TestApp();
    MemoryDC dc(4, 4);
    FillRect(&dc, 0, 0, 4, 4, 0x000000);
    // 1 x 2, bottom row first: bottom green, top transparent.
    const ByteBuf px = {0, 255, 0, 255, 9, 9, 9, 0};
    DrawBufFast(&dc, 2, 1, px, 1, 2, 0x0000FF);
    EXPECT_EQ(GetPixel(&dc, 2, 1), 0x0000FFu);
    EXPECT_EQ(GetPixel(&dc, 2, 2), 0x00FF00u);
    // 2 x 2 pixels at four bytes each need 16 bytes, but the buffer holds 8, so nothing is drawn.
    DrawBufFast(&dc, 0, 0, px, 2, 2, 0xFFFFFF); // buffer too short for 2 x 2
    EXPECT_EQ(GetPixel(&dc, 0, 0), 0x000000u);
}

TEST(DrawTextBox, WritesInTheContextsFontAndColourInsideTheRectangle)
{
    TestApp();
    PictureBox swatch;
    swatch.resize(120, 30);
    swatch.SetBackColor(0x000000);
    swatch.SetForeColor(0xFFFFFF);
    DrawTextBox(swatch.hDC(), 10, 5, 100, 20, "#FF8000", DT_LEFT);
    Snapshot(swatch, "draw_text_box");
    QRect ink;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const int32_t c = swatch.Point(x, y);
            if (c != 0) {
                // Each pixel must be either the black background or pure white, so text with
                // smoothed edges would fail here. The union below grows into the bounding box of
                // the text.
                EXPECT_EQ(c, 0xFFFFFF);
                ink |= QRect(x, y, 1, 1);
            }
        }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    // A glyph can have a little empty space on its left, so the ink may begin up to two pixels
    // after the rectangle's edge.
    EXPECT_LE(ink.left(), 12);
    EXPECT_GE(ink.top(), 5);
    EXPECT_LE(ink.bottom(), 25);
    EXPECT_LE(ink.right(), 10 + swatch.TextWidth("#FF8000"));
}

} // namespace
