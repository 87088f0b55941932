#include <gtest/gtest.h>

#include "services/ui/nine_slice.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

namespace {

constexpr uint32_t kBack = 0x808080;

// Colour of region (col, row) of frame f; col and row are 0 (left/top), 1 (centre), 2 (right/bottom).
uint32_t RegionColour(int frame, int col, int row) { return 0x100000u * (frame + 1) + 0x40u * row + 0x10u * col + 1; }

int Band(int v, int start, int size, int first, int last)
{
    if (v < start + first)
        return 0;
    if (v >= start + size - last)
        return 2;
    return 1;
}

// A strip of two frames of 7 x 7 with margins left 2, right 1, top 2, bottom 1: each of
// the nine regions of a frame in its own colour.
Picture Strip()
{
    QImage img(7, 14, QImage::Format_RGB32);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 7; ++x)
            img.setPixel(x, y, ToQRgb(RegionColour(y / 7, Band(x, 0, 7, 2, 1), Band(y % 7, 0, 7, 2, 1))));
    return Picture_FromImage(img);
}

struct Case {
    int x, y, w, h;
    int frame;
    int L, R, T, B;
};

class NineSlice : public UiTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        target.resize(40, 30);
        target.SetBackColor(kBack);
    }
    PictureBox target;
};

TEST_P(NineSlice, CornersKeepTheirSizeEdgesStretchOneWayTheCentreBoth)
{
    const Case c = GetParam();
    PaintNineSlice(target, c.x, c.y, c.w, c.h, Strip(), 0, 7 * c.frame, 7, 7, c.L, c.R, c.T, c.B);
    Snapshot(target, "nine_slice_" + std::to_string(c.w) + "x" + std::to_string(c.h));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
            const uint32_t expected =
                inside ? RegionColour(c.frame, Band(x, c.x, c.w, c.L, c.R), Band(y, c.y, c.h, c.T, c.B)) : kBack;
            ASSERT_EQ(static_cast<uint32_t>(target.Point(x, y)), expected) << "at " << x << ", " << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, NineSlice,
                         ::testing::Values(Case{3, 4, 20, 11, 0, 2, 1, 2, 1},  // stretched both ways
                                           Case{3, 4, 20, 11, 1, 2, 1, 2, 1},  // second frame of the strip
                                           Case{0, 0, 3, 9, 0, 2, 1, 2, 1},    // exactly L + R wide: no centre
                                           Case{5, 5, 7, 7, 0, 2, 1, 2, 1},    // unscaled
                                           Case{35, 25, 10, 10, 0, 2, 1, 2, 1} // clipped at the surface's edge
                                           ));

class NineSliceMargins : public UiTest {
protected:
    void SetUp() override
    {
        target.resize(20, 20);
        target.SetBackColor(kBack);
    }
    PictureBox target;
};

TEST_F(NineSliceMargins, WithAllMarginsZeroTheCentreCoversTheRectangle)
{
    PaintNineSlice(target, 2, 2, 14, 14, Strip(), 2, 2, 4, 4, 0, 0, 0, 0);
    // The source (2, 2, 4, 4) is the centre region of frame 0.
    for (int y = 2; y < 16; ++y)
        for (int x = 2; x < 16; ++x)
            ASSERT_EQ(static_cast<uint32_t>(target.Point(x, y)), RegionColour(0, 1, 1));
    EXPECT_EQ(static_cast<uint32_t>(target.Point(16, 16)), kBack);
}

TEST_F(NineSliceMargins, PiecesThatCannotBePaintedAreSkippedAndTheRestPaint)
{
    // Narrower than L + R: the centre and the top and bottom edges have negative widths.
    PaintNineSlice(target, 4, 0, 2, 10, Strip(), 0, 0, 7, 7, 2, 1, 2, 1);
    EXPECT_EQ(static_cast<uint32_t>(target.Point(4, 5)), RegionColour(0, 0, 1)); // left edge
    EXPECT_EQ(static_cast<uint32_t>(target.Point(5, 5)), RegionColour(0, 2, 1)); // right edge, painted later
    EXPECT_EQ(static_cast<uint32_t>(target.Point(4, 0)), RegionColour(0, 0, 0)); // top-left corner
    EXPECT_EQ(static_cast<uint32_t>(target.Point(5, 0)), RegionColour(0, 2, 0)); // top-right corner, painted later
    EXPECT_EQ(static_cast<uint32_t>(target.Point(6, 5)), kBack);
    // No picture: nothing, and no failure.
    PaintNineSlice(target, 0, 0, 20, 20, Picture{}, 0, 0, 7, 7, 2, 1, 2, 1);
    EXPECT_EQ(static_cast<uint32_t>(target.Point(10, 15)), kBack);
}

} // namespace
