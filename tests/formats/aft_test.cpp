/*
 * Builds small fonts in memory and checks the decoded pictures down to single pixels. AFT_Decode
 * gives a strip of the cells as image 0 and then one cell per glyph. AFT_ToPreview hands out the
 * same pictures as DIB handles, which the test must free. AFT_DecodeGlyph is tested apart, on one
 * bitmap stream at a time. Later tests bound pixels and memory and feed in damaged bytes.
 */
#include <gtest/gtest.h>

#include "formats/aft.h"
#include "support/aft_font.h"
#include "support/damage.h"
#include "support/peak_memory.h"
#include "support/picture.h"

namespace {

constexpr int32_t kRed = 0x000000FF;  // 0x00BBGGRR
constexpr uint32_t kRedOpaque = 0xFFFF0000;

// Builds a part for AFT_DecodeGlyph: four 32-bit numbers, 16 bytes in all, then the stream.
// DataSize counts that header too, so a stream of three bytes gives 19. X and Y are left for the
// test to set.
AFT_GlyphPart Part(int32_t steps, int32_t w, int32_t h, const ByteBuf& stream)
{
    AFT_GlyphPart p;
    for (int32_t v : {steps, w, h, 0})
        AddLong(p.Data, v);
    p.Data.insert(p.Data.end(), stream.begin(), stream.end());
    p.DataSize = static_cast<int32_t>(p.Data.size());
    return p;
}

std::vector<uint8_t> Alphas(const ImageBuf& img)
{
    std::vector<uint8_t> a;
    for (int32_t y = 0; y < img.Height; ++y)
        for (int32_t x = 0; x < img.Width; ++x)
            a.push_back(static_cast<uint8_t>(PixelAt(img, x, y) >> 24));
    return a;
}

} // namespace

TEST(AFT, FontWithoutGlyphsIsEmpty)
{
    AFT_Font f = AFT_Decode(MakeFont(3, 1, {}), kRed);
    EXPECT_EQ(f.Count, 0);
    EXPECT_TRUE(f.Images.empty());
    PluginData pd = AFT_ToPreview(MakeFont(3, 1, {}), kRed);
    EXPECT_EQ(pd.Kind, PluginKind::Pictures);
    EXPECT_EQ(pd.Count, 0);
    EXPECT_TRUE(pd.FormatName.empty());
    EXPECT_TRUE(pd.Handles.empty());
}

// The first three numbers of a glyph add up to its cell width: 1 + 2 + 0 = 3, then 0, then 2 + 0 +
// 2 = 4. A part lists x, y, steps, width, height and stream; the first part is solid, the second
// carries alpha bytes.
TEST(AFT, ThreeGlyphsGiveFourImagesAndTheStrip)
{
    GlyphDef a{1, 2, 0, {{0, -2, 1, 1, 1, {0x81}}, {}}};  // one opaque pixel 2 rows above the baseline
    GlyphDef b{0, 0, 0, {}};                              // both parts absent
    GlyphDef c{2, 0, 2, {{}, {1, 0, 1, 1, 1, {0x81, 0x40}}}};
    AFT_Font f = AFT_Decode(MakeFont(3, 1, {a, b, c}), kRed);
    ASSERT_EQ(f.Count, 4);
    ASSERT_EQ(f.Images.size(), 4u);
    // The height is ascent + 2 x descent + 2, here 7, and the baseline is row ascent + descent +
    // 1, here 5. A part's y counts from that row, so -2 lands on row 3.
    const int32_t cellH = 3 + 2 * 1 + 2, baseline = 3 + 1 + 1;
    EXPECT_EQ(f.Images[1].Width, 3);
    EXPECT_EQ(f.Images[2].Width, 0);
    EXPECT_EQ(f.Images[3].Width, 4);
    for (const ImageBuf& img : {f.Images[1], f.Images[3]})
        EXPECT_EQ(img.Height, cellH);
    EXPECT_EQ(PixelAt(f.Images[1], 0, baseline - 2), kRedOpaque);
    EXPECT_EQ(PixelAt(f.Images[3], 1, baseline), 0x40FF0000u);

    const ImageBuf& strip = f.Images[0];
    ASSERT_EQ(strip.Width, 7);
    ASSERT_EQ(strip.Height, cellH);
    EXPECT_EQ(PixelAt(strip, 0, baseline - 2), kRedOpaque);
    // The second glyph has no width and takes no columns, so the third starts at column 3 of the
    // strip.
    EXPECT_EQ(PixelAt(strip, 3 + 1, baseline), 0x40FF0000u);
    int painted = 0;
    for (uint8_t a : Alphas(strip))
        painted += a != 0;
    EXPECT_EQ(painted, 2);

    PluginData pd = AFT_ToPreview(MakeFont(3, 1, {a, b, c}), kRed);
    EXPECT_EQ(pd.FormatName, "AFT");
    ASSERT_EQ(pd.Count, 4);
    ASSERT_EQ(pd.Handles.size(), 4u);
    EXPECT_EQ(VXGF_DIB_GetWidth(pd.Handles[0]), 7);
    EXPECT_EQ(VXGF_DIB_GetWidth(pd.Handles[3]), 4);
    EXPECT_EQ(pd.Handles[2], 0);  // a cell without width has no picture
    for (HDIB h : pd.Handles)
        VXGF_DIB_Free(h);
}

TEST(AFT, GlyphWithoutBitmapsIsAnEmptyCell)
{
    AFT_Font f = AFT_Decode(MakeFont(4, 2, {{3, 1, 1, {}}}), kRed);
    ASSERT_EQ(f.Count, 2);
    EXPECT_EQ(f.Images[1].Width, 5);
    EXPECT_EQ(f.Images[1].Height, 10);
    EXPECT_EQ(f.Images[1].Buf, ByteBuf(5 * 10 * 4, 0));
}

TEST(AFT, NegativeXStartsAtTheLeftEdgeAndRowsAboveTheCellAreNotDrawn)
{
    // Ascent 1, Descent 0: cell height 3, baseline row 2.
    GlyphDef left{3, 0, 0, {{-4, 0, 1, 1, 1, {0x81}}, {}}};
    GlyphDef above{3, 0, 0, {{0, -3, 1, 1, 1, {0x81}}, {}}};
    AFT_Font f = AFT_Decode(MakeFont(1, 0, {left, above}), kRed);
    ASSERT_EQ(f.Count, 3);
    // An x of -4 would put the pixel outside the cell, so it is taken as 0. A y of -3 from
    // baseline row 2 is row -1, and that cell stays clear.
    EXPECT_EQ(PixelAt(f.Images[1], 0, 2), kRedOpaque);
    EXPECT_EQ(f.Images[2].Buf, ByteBuf(3 * 3 * 4, 0));
}

// A byte with the high bit set starts a run as long as its low seven bits say, except 0x80; other
// bytes skip that many pixels. In a solid part a run byte is not counted as a step, so with one
// step 0x82 still paints before 0x01 uses the step up. In an opacity part each alpha byte costs a
// step: two steps of {0x83, 10, 20, 30} give 10 and 20.
TEST(AFT, StreamEndsAtStepCountDataEndOrLastPixel)
{
    struct Case {
        int32_t steps;
        ByteBuf stream;
        int32_t opacity;
        std::vector<uint8_t> alphas;  // of the 5 x 1 bitmap
    } cases[] = {
        {5, {0x83, 0x02, 0x81}, 0, {255, 255, 255, 0, 0}},  // the skip passes the last pixel
        {1, {0x82, 0x01, 0x81}, 0, {255, 255, 0, 0, 0}},    // the one counted byte is the skip
        {0, {0x85}, 0, {0, 0, 0, 0, 0}},
        {9, {0x01, 0x80, 0x81}, 0, {0, 0, 0, 0, 0}},  // 0x80 moves a whole row
        {9, {0x00, 0x01, 0x82}, 0, {0, 255, 255, 0, 0}},
        {9, {0x83, 10, 20, 30}, 1, {10, 20, 30, 0, 0}},
        {2, {0x83, 10, 20, 30}, 1, {10, 20, 0, 0, 0}},  // alpha bytes count, also within a run
        {9, {0x83, 10}, 1, {10, 0, 0, 0, 0}},           // data ends within the run
        {9, {0x04, 0x83, 7, 8, 9}, 1, {0, 0, 0, 0, 7}}, // the run stops at the last pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stream));
        ImageBuf img = AFT_DecodeGlyph(Part(c.steps, 5, 1, c.stream), kRed, c.opacity);
        ASSERT_EQ(img.Width, 5);
        EXPECT_EQ(Alphas(img), c.alphas);
    }
}

// In a bitmap 2 wide, 0x01 skips the first pixel and 0x82 paints the next two, the second of them
// in the row below. Ink has red in its low byte and pixels have blue there, so 0x00332211 comes
// out as 0xFF112233.
TEST(AFT, StreamRunsTopRowFirstAcrossRowEnds)
{
    AFT_GlyphPart p = Part(9, 2, 2, {0x01, 0x82});
    p.X = 3;
    p.Y = -1;
    ImageBuf img = AFT_DecodeGlyph(p, 0x00332211, 0);
    EXPECT_EQ(img.StartX, 3);
    EXPECT_EQ(img.StartY, -1);
    EXPECT_EQ(Alphas(img), (std::vector<uint8_t>{0, 255, 255, 0}));
    EXPECT_EQ(PixelAt(img, 1, 0), 0xFF112233u);
}

// A clear red pixel is 0x00FF0000, not zero as a whole, and it replaces the solid one. A clear
// black pixel is 0, and there the solid 0xFF000000 stays. The pixel of alpha 128 wins with either
// ink.
TEST(AFT, ClearPixelsOfTheOpacityPartReplaceSolidOnesUnlessTheInkIsBlack)
{
    GlyphDef g{2, 0, 0, {{0, 0, 9, 2, 1, {0x82}}, {0, 0, 9, 2, 1, {0x82, 0, 128}}}};
    for (int32_t ink : {0x00000000, kRed}) {
        AFT_Font f = AFT_Decode(MakeFont(0, 0, {g}), ink);
        ASSERT_EQ(f.Count, 2);
        const uint32_t rgb = ink ? 0xFF0000 : 0;
        EXPECT_EQ(PixelAt(f.Images[1], 0, 1), ink ? rgb : 0xFF000000 | rgb) << ink;
        EXPECT_EQ(PixelAt(f.Images[1], 1, 1), 0x80000000 | rgb) << ink;
    }
}

TEST(AFT, MalformedBlocksAndCountsGiveNoBitmap)
{
    GlyphDef g{2, 0, 0, {{0, 0, 9, 2, 1, {0x82}}, {}}};
    const ByteBuf good = MakeFont(0, 0, {g});
    // The font header takes 32 bytes and the glyph's own fields 16, so its first part record
    // starts at 48, with the block's offset at +16 and its size at +20. The block itself starts at
    // 96, its width four bytes in.
    const int32_t part0 = 32 + 16;
    auto decode = [](const ByteBuf& b) { return AFT_Decode(b, kRed); };
    {
        ByteBuf b = good;
        Buf_WriteLong(b, part0 + 16, static_cast<int32_t>(b.size()) - 4);  // block runs past the end
        EXPECT_EQ(decode(b).Images[1].Buf, ByteBuf(2 * 2 * 4, 0));
    }
    {
        ByteBuf b = good;
        Buf_WriteLong(b, part0 + 20, 15);  // shorter than its own header
        EXPECT_EQ(decode(b).Images[1].Buf, ByteBuf(2 * 2 * 4, 0));
    }
    {
        ByteBuf b = good;
        Buf_WriteLong(b, 96 + 4, 1 << 20);  // bitmap width beyond any picture
        EXPECT_EQ(decode(b).Images[1].Buf, ByteBuf(2 * 2 * 4, 0));
    }
    {
        ByteBuf b = good;
        // Offset 8 holds the glyph count. A count of -1 is taken as none; a huge one is cut to the
        // single record present, which makes 2 images with the strip.
        Buf_WriteLong(b, 8, -1);
        EXPECT_EQ(decode(b).Count, 0);
        Buf_WriteLong(b, 8, 1 << 30);  // only the records the file holds
        EXPECT_EQ(decode(b).Count, 2);
    }
    {
        ByteBuf b = good;
        Buf_WriteLong(b, 12, 1 << 30);  // cell too high for a picture
        AFT_Font f = decode(b);
        ASSERT_EQ(f.Count, 2);
        EXPECT_TRUE(f.Images[0].Buf.empty());
        EXPECT_TRUE(f.Images[1].Buf.empty());
    }
}

TEST(AFT, TheStripIsNeverLostToThePixelBudget)
{
    // Each cell and its columns of the strip come out of the budget together: glyphs past it
    // are empty cells, and the strip holds the ones before.
    struct Case {
        const char* what;
        int32_t ascent, w, glyphs;
        int32_t cells, stripW;  // glyphs with a cell, the strip's width
    } cases[] = {
        {"three cells of 5000 x 3000", 2998, 5000, 3, 2, 10000},
        // 16 000 of strip from the first four; the fifth cell's first 384 columns end the widest strip there is.
        {"a strip wider than a picture", 0, 4000, 6, 6, 16384},
    };
    // In the first case a cell takes 15 million pixels and its strip columns as many again, so two
    // glyphs cost 60 million and the third would bring that to 90.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlyphDef dot{c.w, 0, 0, {{c.w - 1, -1, 1, 1, 1, {0x81}}, {}}};  // a pixel in the last column
        const ByteBuf font = MakeFont(c.ascent, 0, std::vector<GlyphDef>(static_cast<size_t>(c.glyphs), dot));
        AFT_Font f = AFT_Decode(font, kRed);
        ASSERT_EQ(f.Count, c.glyphs + 1);
        const int32_t cellH = c.ascent + 2;
        for (int32_t i = 1; i <= c.glyphs; ++i)
            EXPECT_EQ(f.Images[i].Width, i <= c.cells ? c.w : 0) << i;
        const ImageBuf& strip = f.Images[0];
        ASSERT_EQ(strip.Width, c.stripW);
        ASSERT_EQ(strip.Height, cellH);
        ASSERT_EQ(strip.Buf.size(), static_cast<size_t>(c.stripW) * cellH * 4);
        // The strip may end inside a cell, so only cells that fit whole have their dot checked:
        // four in the second case, the last ending at column 16000.
        for (int32_t i = 1; i <= c.cells && i * c.w <= c.stripW; ++i)
            EXPECT_EQ(PixelAt(strip, i * c.w - 1, c.ascent), kRedOpaque) << i;
    }
}

TEST(AFT, ThePreviewHoldsOneCopyOfTheFont)
{
    // 200 bytes: two cells of 2000 x 2000 with a dot each, and the strip of both.
    GlyphDef dot{2000, 0, 0, {{1999, -1, 1, 1, 1, {0x81}}, {}}};
    const ByteBuf font = MakeFont(1998, 0, {dot, dot});
    ASSERT_LT(font.size(), 256u);
    // This is 64 000 000 bytes, 61 MiB after the shift. The limit below is then 76, while a second
    // copy of the pictures would need about 122.
    constexpr int64_t kFontMiB = (2 + 2) * int64_t{2000} * 2000 * 4 >> 20;
    PeakMemory::ReleaseFreed();
    const PeakMemory peak;
    PluginData pd = AFT_ToPreview(font, kRed);
    // The growth is read before ImageBuf_FromDIB makes a buffer of its own for the strip, which is
    // not part of the preview's cost.
    const int64_t used = peak.GrowthMiB();
    ASSERT_EQ(pd.Count, 3);
    EXPECT_EQ(VXGF_DIB_GetWidth(pd.Handles[0]), 4000);
    EXPECT_EQ(VXGF_DIB_GetWidth(pd.Handles[2]), 2000);
    const ImageBuf strip = ImageBuf_FromDIB(pd.Handles[0]);
    EXPECT_EQ(PixelAt(strip, 3999, 1998), kRedOpaque);
    for (const int32_t dib : pd.Handles)
        VXGF_DIB_Free(dib);
    EXPECT_LT(used, kFontMiB * 5 / 4);
}

TEST(AFT, DamagedFontsEndCleanly)
{
    GlyphDef a{1, 2, 1, {{0, -3, 20, 4, 3, {0x83, 0x01, 0x84, 0x80, 0x82}}, {1, -2, 20, 2, 2, {0x84, 1, 2, 3, 4}}}};
    GlyphDef b{3, 0, 0, {{}, {0, -1, 20, 3, 1, {0x83, 9, 8, 7}}}};
    // Damage may change what is decoded, but Count must stay equal to the number of images and
    // each buffer must hold width x height x 4 bytes, so that indexing by those sizes stays inside
    // it.
    ForEachDamaged(MakeFont(3, 1, {a, b}), [](const ByteBuf& bad) {
        AFT_Font f = AFT_Decode(bad, kRed);
        EXPECT_EQ(f.Images.size(), static_cast<size_t>(f.Count));
        for (const ImageBuf& img : f.Images)
            EXPECT_EQ(img.Buf.size(), static_cast<size_t>(img.Width) * img.Height * 4);
    });
}
