/*
 * Feeds small hand-written, computed and random pixel streams to the drawing routines and compares
 * the resulting 32-bit canvas with expected pixels. A stream goes in as bytes with a position and
 * a canvas size, and the canvas comes back as B, G, R, A bytes, which Pixels turns into 0xAARRGGBB
 * values for the tables. The run-coded layer routines fill the canvas in stream row order, while
 * the plain 5:6:5 and indexed copies turn the picture upside down. Later tests compare the blends
 * with reference arithmetic, first within tolerances and then exactly, and damaged streams are
 * drawn between guard bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/gi_canvas.h"
#include "platform/graphics/vxgf.h"
#include "support/gi_stream.h"

namespace {

using Px = std::vector<uint32_t>;  // pixels as 0xAARRGGBB
using Draw = void (*)(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t);

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The lowest byte goes first whatever the host's byte order: kRed, 0xFFFF0000, becomes 00 00 FF
// FF, which is blue, green, red, alpha.
std::vector<uint8_t> Bytes(const Px& px)
{
    std::vector<uint8_t> b;
    for (uint32_t p : px)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(p >> (8 * i)));
    return b;
}

Px Pixels(const std::vector<uint8_t>& b)
{
    // The inverse of Bytes; up to three bytes left over at the end are dropped.
    Px px(b.size() / 4);
    // Alpha is widened to unsigned before its shift, since 255 << 24 does not fit a signed int.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = b[i * 4] | b[i * 4 + 1] << 8 | b[i * 4 + 2] << 16 | static_cast<uint32_t>(b[i * 4 + 3]) << 24;
    return px;
}

using gi_test::Palette565;
using gi_test::PaletteAlpha;
using gi_test::RawStream;

// One layer drawn on a cleared canvas. x and y place its top left corner and may be negative, and
// expected must hold canvasW * canvasH pixels, including those left untouched.
struct StreamCase {
    std::string name;
    Draw draw;
    int32_t canvasW, canvasH, x, y;
    ByteBuf stream;
    Px expected;  // top row first
};

} // namespace

TEST(GiDraw, Convert565WidensEveryValueBackToItself)
{
    // All 65536 values as 256 x 256 pixels, top row first.
    std::vector<uint8_t> src;
    // The value is also the pixel index: v / 256 is the source row and v % 256 the column.
    for (int v = 0; v < 65536; ++v)
        gi_test::Add16(src, v);
    std::vector<uint8_t> dst(256 * 256 * 4);
    VXGF_Convert565toRGBA(dst.data(), dst.size(), src.data(), src.size(), 256, 256);
    for (int v = 0; v < 65536; ++v) {
        const uint8_t* p = &dst[((255 - v / 256) * 256 + v % 256) * 4];  // the canvas is bottom row first
        ASSERT_EQ(p[3], 255);
        // Packing the widened channels again must give back the value, so no two values may be
        // merged. An assertion stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(gi_test::Rgb565(p[0], p[1], p[2]), v) << v;
    }
    // 0 is the top-left source pixel, so the first pixel of the last canvas row; 0xFFFF the last one.
    EXPECT_EQ(Pixels({dst.begin() + 255 * 256 * 4, dst.begin() + 255 * 256 * 4 + 4}), (Px{0xFF000000}));
    EXPECT_EQ(Pixels({dst.begin() + 255 * 4, dst.begin() + 256 * 4}), (Px{0xFFFFFFFF}));
}

TEST(GiDraw, Convert565RefusesShortBuffers)
{
    // A 2 x 2 picture needs exactly 8 source and 16 canvas bytes, so one less on either side must
    // be refused, as must a width of zero. The source is all 0xFF, so anything written would show
    // against the zeros.
    std::vector<uint8_t> src(2 * 2 * 2, 0xFF), dst(16, 0);
    VXGF_Convert565toRGBA(dst.data(), dst.size(), src.data(), src.size() - 1, 2, 2);
    VXGF_Convert565toRGBA(dst.data(), dst.size() - 1, src.data(), src.size(), 2, 2);
    VXGF_Convert565toRGBA(dst.data(), dst.size(), src.data(), src.size(), 0, 2);
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 0));
}

TEST(GiDraw, LayerStreams)
{
    const ByteBuf red = {0x00, 0xF8}, green = {0xE0, 0x07}, blue = {0x1F, 0x00};
    // Joins control bytes and colours, so that a stream in the table can be read piece by piece.
    auto cat = [](std::initializer_list<ByteBuf> parts) {
        ByteBuf out;
        for (const ByteBuf& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // A control byte above 0x80 starts a run of its low 7 bits in pixels, whose data follows; 0x01
    // to 0x7F skips that many pixels; 0x00 or 0x80 ends the row. In the long skip, 0x7F 0x01
    // passes 127 + 1 = 128 pixels, which at x -128 puts the run on columns 0 and 1. Alpha bytes
    // count down from 63: 0x00 is opaque, 0x3F transparent, and 0x20 leaves 31, widened to 31 * 4
    // + 1 = 125, or 0x7D.
    const std::vector<StreamCase> cases = {
        {"run, skip, run", VXGR_TransBuf_DrawRGBA_16, 4, 1, 0, 0,
         RawStream(3, 1, cat({{0x81}, red, {0x01, 0x81}, blue, {0x00}})), {kRed, 0, kBlue, 0}},
        {"empty row", VXGR_TransBuf_DrawRGBA_16, 2, 2, 0, 0,
         RawStream(2, 2, cat({{0x80, 0x82}, green, green, {0x00}})), {0, 0, kGreen, kGreen}},
        {"placed", VXGR_TransBuf_DrawRGBA_16, 3, 2, 1, 1, RawStream(1, 1, cat({{0x81}, blue, {0x00}})),
         {0, 0, 0, 0, kBlue, 0}},
        {"clipped left", VXGR_TransBuf_DrawRGBA_16, 2, 1, -1, 0,
         RawStream(3, 1, cat({{0x83}, red, green, blue, {0x00}})), {kGreen, kBlue}},
        {"clipped top", VXGR_TransBuf_DrawRGBA_16, 1, 1, 0, -1,
         RawStream(1, 2, cat({{0x81}, red, {0x00, 0x81}, blue, {0x00}})), {kBlue}},
        {"clipped right and bottom", VXGR_TransBuf_DrawRGBA_16, 2, 2, 1, 1,
         RawStream(2, 2, cat({{0x82}, red, green, {0x00, 0x81}, blue, {0x00}})), {0, 0, 0, kRed}},
        {"skip of 127 and the rest", VXGR_TransBuf_DrawRGBA_16, 2, 1, -128, 0,
         RawStream(130, 1, cat({{0x7F, 0x01, 0x82}, red, green, {0x00}})), {kRed, kGreen}},
        {"a run past its row stops the layer", VXGR_TransBuf_DrawRGBA_16, 1, 2, 0, 0,
         RawStream(1, 2, cat({{0x81}, red, {0x00, 0x82}, blue, blue, {0x00}})), {kRed, 0}},
        {"a skip past its row stops the layer", VXGR_TransBuf_DrawRGBA_16, 2, 2, 0, 0,
         RawStream(2, 2, cat({{0x03, 0x00, 0x81}, blue, {0x00}})), {0, 0, 0, 0}},
        {"a missing end byte stops the layer", VXGR_TransBuf_DrawRGBA_16, 1, 2, 0, 0,
         RawStream(1, 2, cat({{0x81}, red})), {kRed, 0}},
        {"a cut run draws nothing of it", VXGR_TransBuf_DrawRGBA_16, 2, 1, 0, 0,
         RawStream(2, 1, cat({{0x82}, red, {0x00}})), {0, 0}},
        {"rows past the row-byte count are not read", VXGR_TransBuf_DrawRGBA_16, 1, 2, 0, 0,
         RawStream(1, 2, cat({{0x81}, red, {0x00, 0x81}, blue, {0x00}}), {}, 4), {kRed, 0}},
        {"0x80 ends a row", VXGR_TransBuf_DrawRGBA_16, 2, 2, 0, 0,
         RawStream(2, 2, cat({{0x81}, red, {0x80, 0x81}, blue, {0x00}})), {kRed, 0, kBlue, 0}},
        {"no width", VXGR_TransBuf_DrawRGBA_16, 1, 1, 0, 0, RawStream(0, 1, cat({{0x81}, red, {0x00}})), {0}},
        {"no height", VXGR_TransBuf_DrawRGBA_16, 1, 1, 0, 0, RawStream(1, -1, cat({{0x81}, red, {0x00}})), {0}},
        {"header cut", VXGR_TransBuf_DrawRGBA_16, 1, 1, 0, 0, ByteBuf(15, 0x81), {0}},
        {"alpha", VXGR_AlphaBuf_Draw_RGBA, 4, 1, 0, 0, RawStream(4, 1, {0x83, 0x00, 0x3F, 0x20, 0x00}),
         {0xFF000000, 0, 0x7D000000, 0}},
        {"alpha past 63 is transparent", VXGR_AlphaBuf_Draw_RGBA, 1, 1, 0, 0, RawStream(1, 1, {0x81, 0x90, 0x00}),
         {0}},
        {"premultiplied colour needs alpha below it", VXGR_TransAlphaBuf_DrawRGBA_16, 1, 1, 0, 0,
         RawStream(1, 1, cat({{0x81}, red, {0x00}})), {0}},
        {"indexed", VXGR_AlphaIndexed_DrawRGBA_16, 3, 1, 0, 0,
         RawStream(3, 1, {0x82, 0x01, 0x02, 0x01, 0x00}, Palette565({{1, 0xF800}, {2, 0x001F}})),
         {kRed, kBlue, 0}},
        {"indexed, palette cut", VXGR_AlphaIndexed_DrawRGBA_16, 1, 1, 0, 0, ByteBuf(16 + 511, 0x81), {0}},
        // Red of alpha 128: premultiplied 128 is 15 in 5 bits, widened 123; 63 - 128 / 4 = 31 widens
        // back to alpha 130, and 123 * 255 / 130 gives 241.
        {"indexed with alpha", VXGR_AlphaIndexed_AlphaDrawRGBA_16, 2, 1, 0, 0,
         RawStream(2, 1, {0x81, 0x07, 0x01, 0x00}, PaletteAlpha({{7, 0x7800, 31}})), {0x82F10000, 0}},
        {"indexed with alpha, palette cut", VXGR_AlphaIndexed_AlphaDrawRGBA_16, 1, 1, 0, 0,
         ByteBuf(16 + 1023, 0x81), {0}},
        {"type 5", VXGR_F5_DrawRGBA, 1, 1, 0, 0, RawStream(1, 1, cat({{0x81}, red, {0x00}})), {0}},
        {"type 6", VXGR_F6_DrawRGBA, 1, 1, 0, 0, RawStream(1, 1, cat({{0x81}, red, {0x00}})), {0}},
    };
    for (const StreamCase& c : cases) {
        // Each case gets a fresh canvas of zeros, so a pixel that was skipped, clipped or refused
        // reads as 0.
        std::vector<uint8_t> canvas(static_cast<size_t>(c.canvasW) * c.canvasH * 4, 0);
        c.draw(canvas.data(), canvas.size(), c.x, c.y, c.canvasW, c.canvasH, c.stream.data(), c.stream.size());
        EXPECT_EQ(Pixels(canvas), c.expected) << c.name;
    }
}

TEST(GiDraw, LayerStreamsRefuseABadCanvas)
{
    // A valid stream that would paint one red pixel, so a call that wrongly goes ahead changes the
    // canvas.
    const ByteBuf s = RawStream(1, 1, {0x81, 0x00, 0xF8, 0x00});
    std::vector<uint8_t> canvas(8, 0);
    // Two pixels need 8 bytes and only 7 are announced. The buffer really has 8, so ignoring the
    // size would show in the comparison below and not as an overrun.
    VXGR_TransBuf_DrawRGBA_16(canvas.data(), 7, 0, 0, 2, 1, s.data(), s.size());
    VXGR_TransBuf_DrawRGBA_16(canvas.data(), 8, 0, 0, 0, 1, s.data(), s.size());
    VXGR_TransBuf_DrawRGBA_16(nullptr, 0, 0, 0, 2, 1, s.data(), s.size());
    VXGR_TransBuf_DrawRGBA_16(canvas.data(), 8, 0, 0, 2, 1, nullptr, 0);
    VXGR_AlphaIndexed_DrawRGBA_16(canvas.data(), 8, 0, 0, 2, 1, nullptr, 0);
    EXPECT_EQ(canvas, std::vector<uint8_t>(8, 0));
}

// The alpha layer, then the premultiplied colour, composite a pixel over the canvas
// (source over), as the indexed alpha layer does in one step; straight 32-bit pixels too.
TEST(GiDraw, LayersCompositeOverTheCanvas)
{
    // Both ends, their neighbours and some middle values; with three colours on each side that
    // makes 7 * 7 * 3 * 3 = 441 blends.
    const std::vector<int> levels = {0, 1, 40, 128, 200, 254, 255};
    for (int da : levels)
        for (int sa : levels)
            for (int dc : {0, 90, 255})
                for (int sc : {0, 77, 255}) {
                    // The reference is plain source over in floating point. With both alphas 128
                    // it gives 128 + 128 * 127 / 255 = 191.75, and white over black gives a
                    // premultiplied colour of 128.
                    const double outA = sa + da * (255 - sa) / 255.0;
                    const double premul = sc * sa / 255.0 + dc * da / 255.0 * (255 - sa) / 255.0;
                    // The canvas holds straight colour, not premultiplied, with alpha in the
                    // fourth byte.
                    const uint8_t back[4] = {static_cast<uint8_t>(dc), static_cast<uint8_t>(dc),
                                             static_cast<uint8_t>(dc), static_cast<uint8_t>(da)};
                    const int v = gi_test::Rgb565(gi_test::Premultiply(sc, sa), gi_test::Premultiply(sc, sa),
                                                  gi_test::Premultiply(sc, sa));
                    // Stream alpha is 6 bits and inverted: 255 becomes 0, 128 becomes 31 and 0
                    // becomes 63. The division drops up to 3 levels, which the tolerance on alpha
                    // has to cover.
                    const uint8_t a6 = static_cast<uint8_t>(63 - sa / 4);
                    ByteBuf colour = {0x81}, alpha = {0x81, a6, 0x00};
                    gi_test::Add16(colour, v);
                    colour.push_back(0);
                    auto pal = PaletteAlpha({{1, v, a6}});
                    const uint8_t straight[4] = {static_cast<uint8_t>(sc), static_cast<uint8_t>(sc),
                                                 static_cast<uint8_t>(sc), static_cast<uint8_t>(sa)};

                    // Three copies of the same background, one for each way to draw the pixel.
                    std::vector<uint8_t> twoLayers(back, back + 4), indexed(back, back + 4), blend(back, back + 4);
                    const ByteBuf a = RawStream(1, 1, alpha), c = RawStream(1, 1, colour);
                    const ByteBuf ix = RawStream(1, 1, {0x81, 0x01, 0x00}, pal);
                    // The alpha layer has to come first: the colour layer adds to what lies under
                    // an alpha already present and draws nothing where that alpha is 0.
                    VXGR_AlphaBuf_Draw_RGBA(twoLayers.data(), 4, 0, 0, 1, 1, a.data(), a.size());
                    VXGR_TransAlphaBuf_DrawRGBA_16(twoLayers.data(), 4, 0, 0, 1, 1, c.data(), c.size());
                    VXGR_AlphaIndexed_AlphaDrawRGBA_16(indexed.data(), 4, 0, 0, 1, 1, ix.data(), ix.size());
                    GiCanvas_Row32(blend.data(), straight, 1, false);
                    // Compared byte for byte, because both ways start from the same 6-bit alpha
                    // and 5:6:5 colour and so lose the same precision.
                    EXPECT_EQ(twoLayers, indexed);
                    // Within the precision of the 6-bit alpha and of the 5-bit premultiplied colour (255 / 31).
                    EXPECT_NEAR(twoLayers[3], outA, 3.5) << da << " " << sa;
                    for (int i = 0; i < 3; ++i) {
                        // Straight colour says little where alpha is small, so it is multiplied by
                        // alpha again and compared in premultiplied form.
                        EXPECT_NEAR(twoLayers[i] * twoLayers[3] / 255.0, premul, 9) << da << " " << sa;
                        EXPECT_NEAR(blend[i] * blend[3] / 255.0, premul, 1.0) << da << " " << sa;
                    }
                    EXPECT_NEAR(blend[3], outA, 0.5);
                    // A transparent source must leave the bytes exactly as they were, even over
                    // alpha 0, where working the colour out again would divide by zero.
                    if (sa == 0) {
                        EXPECT_EQ(blend, std::vector<uint8_t>(back, back + 4));
                    }
                }
}

TEST(GiDraw, IndexedPixelsThroughThePalette)
{
    // Indexes top row first; the canvas is bottom row first.
    const std::vector<uint8_t> indexes = {1, 2, 3, 0};
    // Four bytes an entry: R, G, B, A. Entry 2 is green with alpha 0, so it would show if alpha
    // were ignored.
    const std::vector<uint8_t> palette = {0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0};  // 3 entries: red at 1
    std::vector<uint8_t> canvas = Bytes({0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040});
    VXGF_AlphaSimpleBufPalAlpha_Copy_32(canvas.data(), canvas.size(), indexes.data(), indexes.size(), palette.data(),
                                        palette.size(), 2, 2);
    // Index 1 red; 0 and 2 of alpha 0, and 3 past the palette, leave the canvas as it was.
    EXPECT_EQ(Pixels(canvas), (Px{0xFF101010, 0xFF202020, kRed, 0xFF404040}));

    // Only one index is supplied for four pixels: that one is drawn and the others stay as they
    // were, so short index data is not refused outright.
    std::vector<uint8_t> few(16, 0);
    VXGF_AlphaSimpleBufPalAlpha_Copy_32(few.data(), few.size(), indexes.data(), 1, palette.data(), palette.size(), 2,
                                        2);
    EXPECT_EQ(Pixels(few), (Px{0, 0, kRed, 0}));
    // A canvas one byte short and a missing palette are refused, and the red pixel from the call
    // before remains.
    VXGF_AlphaSimpleBufPalAlpha_Copy_32(few.data(), few.size() - 1, indexes.data(), 4, palette.data(), 12, 2, 2);
    VXGF_AlphaSimpleBufPalAlpha_Copy_32(few.data(), few.size(), indexes.data(), 4, nullptr, 0, 2, 2);
    EXPECT_EQ(Pixels(few), (Px{0, 0, kRed, 0}));
}

// Streams cut at every length and with bytes flipped, drawn at places in and off a
// canvas: the sanitizers watch the reads, guard bytes around the canvas the writes.
TEST(GiDraw, DamagedStreamsStayInsideTheirBuffers)
{
    const Draw draws[] = {VXGR_TransBuf_DrawRGBA_16, VXGR_TransAlphaBuf_DrawRGBA_16, VXGR_AlphaBuf_Draw_RGBA,
                          VXGR_AlphaIndexed_DrawRGBA_16, VXGR_AlphaIndexed_AlphaDrawRGBA_16};
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Gives no bytes where x + y is a multiple of 5 and two elsewhere. Routines that read one byte
    // a pixel take the surplus as control bytes, so even the intact stream is irregular to them.
    auto pixel = [&](int32_t x, int32_t y) {
        std::vector<uint8_t> px;
        if ((x + y) % 5 != 0)
            px = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
        return px;
    };
    // The size of the larger palette; a stream with one byte less after its header is refused.
    ByteBuf palette(1024);
    for (auto& b : palette)
        b = static_cast<uint8_t>(rng());
    const ByteBuf good = gi_test::Stream(9, 7, pixel, palette);
    constexpr size_t kGuard = 64, kCanvas = 6 * 5 * 4;
    std::vector<uint8_t> memory(kGuard + kCanvas + kGuard, 0xA5);
    // Only the middle is cleared; the 64 bytes on each side keep 0xA5 and reveal a write before or
    // after the canvas.
    std::fill_n(memory.begin() + kGuard, kCanvas, 0);
    const std::span<uint8_t> canvas(memory.data() + kGuard, kCanvas);
    // Lengths run from an empty stream to the whole one. The canvas is not cleared between draws,
    // so the colour routine, which needs alpha beneath it, finds what the earlier ones left.
    for (Draw draw : draws)
        for (size_t n = 0; n <= good.size(); ++n) {
            // Cut copies so that the sanitizer sees the end of each.
            const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
            draw(canvas.data(), canvas.size(), -2, 1, 6, 5, cut.data(), cut.size());
        }
    for (int i = 0; i < 3000; ++i) {
        // Damage starts from the good stream in each round and does not pile up. Between 1 and 8
        // bytes are replaced at places that include the header and the palette.
        ByteBuf s = good;
        for (int k = 0, flips = 1 + static_cast<int>(rng() % 8); k < flips; ++k)
            s[rng() % s.size()] = static_cast<uint8_t>(rng());
        // The cast comes before the subtraction, since the generator's values are unsigned. Places
        // run from -10 to 9, so the 9 x 7 layer can fall wholly outside the 6 x 5 canvas on either
        // side.
        const int32_t x = static_cast<int32_t>(rng() % 20) - 10, y = static_cast<int32_t>(rng() % 20) - 10;
        // The five routines take turns, which gives each of them 600 damaged streams.
        draws[i % 5](canvas.data(), canvas.size(), x, y, 6, 5, s.data(), s.size());
    }
    auto guardKept = [](auto from, auto to) { return std::all_of(from, to, [](uint8_t b) { return b == 0xA5; }); };
    EXPECT_TRUE(guardKept(memory.begin(), memory.begin() + kGuard));
    EXPECT_TRUE(guardKept(memory.end() - kGuard, memory.end()));
    // The streams were drawn.
    EXPECT_TRUE(std::any_of(canvas.begin(), canvas.end(), [](uint8_t b) { return b != 0; }));
}

// The blends are the rounded quotients of their weighted sums, bit for bit, for every pair
// of alphas (the routines divide by multiplying): straight pixels over the canvas, and
// premultiplied colour added to a laid-down alpha.
TEST(GiDraw, BlendsAreExactForEveryAlpha)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> src, dst;
    // Source alpha leaves out 0 and 255, where nothing is mixed, and canvas alpha leaves out 0:
    // 254 * 255 = 64770 pairs.
    for (uint32_t a = 1; a < 255; ++a)
        for (uint32_t da = 1; da < 256; ++da) {
            // One channel is random and the other two set 255 over 0 and 0 over 255, the extremes
            // of the weighted sum.
            const uint8_t s[4] = {static_cast<uint8_t>(rng()), 255, 0, static_cast<uint8_t>(a)};
            const uint8_t d[4] = {static_cast<uint8_t>(rng()), 0, 255, static_cast<uint8_t>(da)};
            src.insert(src.end(), s, s + 4);
            dst.insert(dst.end(), d, d + 4);
        }
    // The blend works in place, so dst is kept as the background for the reference.
    std::vector<uint8_t> out = dst;
    GiCanvas_Row32(out.data(), src.data(), out.size() / 4, false);
    for (size_t i = 0; i < out.size(); i += 4) {
        const uint32_t a = src[i + 3], da = dst[i + 3];
        // The weights are scaled by 255 to stay whole numbers. Alphas 128 and 128 give w 32640,
        // rest 16256 and total 48896: alpha is 48896 / 255, rounded to 192, and 255 over 0 becomes
        // 255 * 32640 / 48896, rounded to 170. Adding half the divisor before dividing does the
        // rounding.
        const uint32_t w = a * 255, rest = da * (255 - a), total = w + rest;
        for (size_t c = 0; c < 3; ++c)
            ASSERT_EQ(out[i + c], (src[i + c] * w + dst[i + c] * rest + total / 2) / total) << a << " " << da;
        ASSERT_EQ(out[i + 3], (total + 127) / 255);
    }

    // Every alpha under 256 pixels of one row of 5:6:5 colour, each over another colour.
    ByteBuf rows;
    std::vector<uint32_t> values;
    // Runs of 127, 127 and 2 pixels: 256 a row.
    for (int k = 0; k < 256; ++k) {
        // A run length has 7 bits, so 256 pixels can't be a single run.
        if (k == 0 || k == 127 || k == 254)
            rows.push_back(static_cast<uint8_t>(0x80 + (k == 254 ? 2 : 127)));
        // Every level of each channel.
        const auto v = static_cast<uint32_t>((k / 8 % 32) << 11 | (k % 64) << 5 | (k + k / 64) % 32);
        // Kept by column, to look up the colour of a canvas pixel later.
        values.push_back(v);
        gi_test::Add16(rows, static_cast<int>(v));
    }
    rows.push_back(0);
    ByteBuf all;
    // The same row 255 times, one for each canvas alpha from 1 to 255.
    for (int da = 1; da < 256; ++da)
        all.insert(all.end(), rows.begin(), rows.end());
    const ByteBuf stream = RawStream(256, 255, all);
    std::vector<uint8_t> canvas(256 * 255 * 4);
    for (size_t i = 0; i < canvas.size(); i += 4) {
        // Every seventh pixel has blue 0 and every fifth has red 255, so sums that start from
        // nothing and sums that must be capped both occur.
        canvas[i] = static_cast<uint8_t>(i / 4 % 7 == 0 ? 0 : rng());
        canvas[i + 1] = static_cast<uint8_t>(rng());
        canvas[i + 2] = static_cast<uint8_t>(i / 4 % 5 == 0 ? 255 : rng());
        // Alpha is the row number plus one: 1 in row 0, 255 in row 254.
        canvas[i + 3] = static_cast<uint8_t>(1 + i / 4 / 256);
    }
    const std::vector<uint8_t> before = canvas;
    VXGR_TransAlphaBuf_DrawRGBA_16(canvas.data(), canvas.size(), 0, 0, 256, 255, stream.data(), stream.size());
    for (size_t p = 0; p < canvas.size() / 4; ++p) {
        const uint32_t v = values[p % 256], da = before[p * 4 + 3];
        const uint32_t r5 = v >> 11, g6 = v >> 5 & 63, b5 = v & 31;
        // The high bits are repeated below to widen a channel, so 31 gives 255 and 16 gives 128 +
        // 4 = 132. The order is that of the canvas bytes: blue, green, red.
        const uint32_t c[3] = {b5 << 3 | b5 >> 2, g6 << 2 | g6 >> 4, r5 << 3 | r5 >> 2};
        // The premultiplied colour is divided by the canvas alpha to make it straight, then added
        // and capped. With alpha 128, a colour of 66 adds (66 * 255 + 64) / 128 = 131, so 100
        // becomes 231; with alpha 1, even 8 adds 2040 and ends at 255.
        for (size_t k = 0; k < 3; ++k)
            ASSERT_EQ(canvas[p * 4 + k], std::min(255u, before[p * 4 + k] + (c[k] * 255 + da / 2) / da)) << p;
        // The colour layer must not touch alpha, which the alpha layer has already settled.
        ASSERT_EQ(canvas[p * 4 + 3], da);
    }
}
