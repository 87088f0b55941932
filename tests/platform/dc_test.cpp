/*
 * Checks the drawing functions on in-memory device contexts by reading pixels back. The copy tests
 * fill small images with plain colours and look at which columns changed; the text tests draw
 * black on white and find the outermost inked columns, so they depend on font metrics measured at
 * run time rather than on fixed glyph sizes.
 */
#include <gtest/gtest.h>

#include "platform/ui/dc.h"
#include "support/render_png.h"
#include "support/ui_test_env.h"

namespace {

void Fill(MemoryDC& dc, uint32_t colour) { FillRect(&dc, 0, 0, dc.Pixels().width(), dc.Pixels().height(), colour); }

// The columns of row y that hold colour.
std::vector<int> Columns(HDC dc, int y, uint32_t colour)
{
    std::vector<int> xs;
    for (int x = 0; x < dc->Pixels().width(); ++x)
        if (GetPixel(dc, x, y) == colour)
            xs.push_back(x);
    return xs;
}

TEST(DeviceContext, CopiesAreClippedToBothImages)
{
    MemoryDC src(4, 4), dst(6, 6);
    Fill(src, 0x0000FF);
    Fill(dst, 0xFFFFFF);
    // The target starts at column 4 of 6 and row -2, so only columns 4 and 5 of rows 0 and 1 are
    // written, from source rows 2 and 3.
    BitBlt(&dst, 4, -2, 4, 4, &src, 0, 0);
    EXPECT_EQ(GetPixel(&dst, 4, 0), 0x0000FFu);
    EXPECT_EQ(GetPixel(&dst, 5, 1), 0x0000FFu);
    EXPECT_EQ(GetPixel(&dst, 5, 2), 0xFFFFFFu);
    // A source rectangle reaching past the source copies only what is there.
    Fill(dst, 0xFFFFFF);
    // Source columns 2 and 3 are all that exist from there, so two of the six requested columns
    // are copied.
    BitBlt(&dst, 0, 0, 6, 1, &src, 2, 0);
    EXPECT_EQ(Columns(&dst, 0, 0x0000FF), (std::vector<int>{0, 1}));
    EXPECT_EQ(GetPixel(&dst, -1, 0), 0xFFFFFFFFu);
    SetPixel(&dst, 99, 99, 0); // outside: nothing happens
}

TEST(DeviceContext, StretchesByNearestNeighbourAndKeysAndBlends)
{
    MemoryDC src(2, 1), dst(8, 1);
    SetPixel(&src, 0, 0, 0xFF00FF);
    SetPixel(&src, 1, 0, 0x00FF00);
    Fill(dst, 0x000000);
    // Two pixels stretched to eight give each source pixel four columns, with no mixed colour at
    // the boundary.
    StretchBlt(&dst, 0, 0, 8, 1, &src, 0, 0, 2, 1);
    EXPECT_EQ(Columns(&dst, 0, 0xFF00FF), (std::vector<int>{0, 1, 2, 3}));
    Fill(dst, 0x000000);
    // The first source pixel matches the key colour and is skipped, so columns 0 to 3 keep the
    // black background.
    TransparentBlt(&dst, 0, 0, 8, 1, &src, 0, 0, 2, 1, 0xFF00FF);
    EXPECT_EQ(Columns(&dst, 0, 0x000000), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Columns(&dst, 0, 0x00FF00), (std::vector<int>{4, 5, 6, 7}));
    Fill(dst, 0x000000);
    AlphaBlend(&dst, 0, 0, 2, 1, &src, 0, 0, 2, 1, 62);
    EXPECT_EQ(GetPixel(&dst, 0, 0), 0x3E003Eu); // 255 * 62 / 255
    // Source and destination are the same pixels, so full opacity must leave the colour as it was.
    AlphaBlend(&dst, 0, 0, 2, 1, &dst, 0, 0, 2, 1, 255); // onto itself
    EXPECT_EQ(GetPixel(&dst, 0, 0), 0x3E003Eu);
}

class Text : public UiTest {
protected:
    void SetUp() override
    {
        Fill(dc, 0xFFFFFF);
        dc.SetTextColor(0x000000);
    }
    // Leftmost and rightmost inked columns inside rows [top, bottom).
    std::pair<int, int> Ink(int top, int bottom)
    {
        // With no ink in the rows these start values come back unchanged, so a right edge of -1
        // means that nothing was drawn.
        int l = 1000, r = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < dc.Pixels().width(); ++x)
                if (GetPixel(&dc, x, y) != 0xFFFFFF) {
                    l = std::min(l, x);
                    r = std::max(r, x);
                }
        return {l, r};
    }
    MemoryDC dc{200, 60};
};

TEST_F(Text, AlignsAndBreaksLinesAsDrawText)
{
    const int lineH = Font_Metrics(dc.QtFont()).height();
    const int wordW = Font_TextWidth(dc.QtFont(), QStringLiteral("word"));
    // Three words and their two spaces are wider than three bare words, so two words fit on a line
    // and four words take two lines.
    QRect measure(0, 0, wordW * 3, 60);
    DrawText(&dc, "word word word word", measure, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(measure.height(), 2 * lineH);
    EXPECT_LE(measure.width(), wordW * 3);
    EXPECT_EQ(Ink(0, 60).second, -1); // measuring draws nothing

    QRect right(0, 0, 200, 60);
    DrawText(&dc, "word", right, DT_RIGHT);
    EXPECT_LE(Ink(0, lineH).second, 199);
    // The two columns of slack allow for blank space at the right side of the last glyph.
    EXPECT_GE(Ink(0, lineH).second, 199 - 2);
    Fill(dc, 0xFFFFFF);
    QRect centre(0, 0, 200, 60);
    DrawText(&dc, "word", centre, DT_CENTER);
    const auto [l, r] = Ink(0, lineH);
    EXPECT_NEAR((l + r) / 2.0, 100, 3);
    Snapshot(&dc, "dc_text");
}

TEST_F(Text, ClipsToTheRectangleUnlessToldNot)
{
    // The box covers columns 10 to 17, so clipped ink ends exactly at 17 and unclipped ink goes
    // beyond it.
    QRect box(10, 10, 8, 20);
    DrawText(&dc, "WWWW", box, DT_LEFT);
    EXPECT_EQ(Ink(0, 60).second, 17);
    Fill(dc, 0xFFFFFF);
    DrawText(&dc, "WWWW", box, DT_LEFT | DT_NOCLIP);
    EXPECT_GT(Ink(0, 60).second, 17);
}

TEST_F(Text, TakesAmpersandsAsPrefixes)
{
    QRect a(0, 0, 200, 60), b(0, 0, 200, 60), c(0, 0, 200, 60);
    // A prefix ampersand adds no width, so "&File" measures the same as "File"; with DT_NOPREFIX
    // it is an ordinary character and makes the text wider.
    DrawText(&dc, "&File", a, DT_CALCRECT);
    DrawText(&dc, "File", b, DT_CALCRECT);
    DrawText(&dc, "&File", c, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(a.width(), b.width());
    EXPECT_GT(c.width(), b.width());
}

} // namespace
