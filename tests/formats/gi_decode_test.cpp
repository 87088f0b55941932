/*
 * Tests the decoder that turns a GI stream into a 32-bit picture, for each frame type it draws and
 * for types it only sizes or refuses. Streams are assembled in memory from a header, layer entries
 * and layer data, then read onto a new image or over an existing canvas, whose start position
 * decides where the layers land. The first tests compare with pixel values worked out by hand. The
 * later ones damage streams at random, or compare the decoder's combined drawing with the separate
 * layer routines run in turn and with plain formulas.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "formats/gi_decode.h"
#include "services/files.h"
#include "support/gi_stream.h"
#include "support/temp_dir.h"

using gi_test::Gi;
using gi_test::Layer;
using gi_test::RawStream;

namespace {

using Px = std::vector<uint32_t>;  // pixels as 0xAARRGGBB

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Buf keeps its rows bottom up, so the top row of a picture two high is row 1 of the buffer. The
// bytes of a pixel are blue, green, red, alpha. Alpha is cast before the shift because a value of
// 128 or more moved up by 24 bits does not fit in an int.
uint32_t At(const ImageBuf& img, int32_t x, int32_t yFromTop)
{
    const uint8_t* p = &img.Buf[(static_cast<size_t>(img.Height - 1 - yFromTop) * img.Width + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The pixels, top row first.
Px Rows(const ImageBuf& img)
{
    Px px;
    for (int32_t y = 0; y < img.Height; ++y)
        for (int32_t x = 0; x < img.Width; ++x)
            px.push_back(At(img, x, y));
    return px;
}

// A w x h canvas at (x, y) filled with one pixel value.
ImageBuf Canvas(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t fill)
{
    // One value fills everything, so the bottom-up row order needs no care here. The bytes go out
    // lowest first, the order in which At reads them back.
    ImageBuf c;
    c.StartX = x, c.StartY = y, c.Width = w, c.Height = h;
    for (int32_t i = 0; i < w * h; ++i)
        for (int k = 0; k < 4; ++k)
            c.Buf.push_back(static_cast<uint8_t>(fill >> (8 * k)));
    return c;
}

ByteBuf Bytes565(std::initializer_list<int> values)
{
    ByteBuf b;
    for (int v : values)
        gi_test::Add16(b, v);
    return b;
}

// Pixels top row first to 32-bit layer data as frame type 0 stores it.
ByteBuf Bytes32(const Px& px)
{
    // Layer data runs top row first, unlike the Buf of an image, so the pixels go out in the order
    // given.
    ByteBuf b;
    for (uint32_t p : px)
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<uint8_t>(p >> (8 * k)));
    return b;
}

// An opaque colour layer of pixels top row first; 0 is transparent.
ByteBuf ColourStream(int32_t w, int32_t h, const Px& px)
{
    // Rgb565 is given blue, green and red in that order. An empty value is how the stream builder
    // is told of a transparent pixel; opaque black is 0xFF000000, not 0, and is therefore drawn.
    // Other alpha values are dropped, as the layer stores colour only.
    return gi_test::Stream(w, h, [&](int32_t x, int32_t y) {
        const uint32_t p = px[static_cast<size_t>(y) * w + x];
        ByteBuf v;
        if (p)
            gi_test::Add16(v, gi_test::Rgb565(p & 0xFF, p >> 8 & 0xFF, p >> 16 & 0xFF));
        return v;
    });
}

// The canvas is taken by value, so one canvas can serve several reads without carrying pixels from
// one to the next.
ImageBuf Read(const ByteBuf& gi, ImageBuf image = {})
{
    GI_Read(image, gi, 0);
    return image;
}

// In the run bytes 0x82 announces two pixels, whose palette indexes follow, a byte below 0x80
// skips that many pixels, and 0 ends the row. The second layer skips two pixels and draws index 5
// in the third.
ByteBuf Type3()
{
    // Layer 0: red, blue, then a skip; layer 1 (drawn first): red of alpha 128 in the third pixel.
    const ByteBuf colour = RawStream(3, 1, {0x82, 0x01, 0x02, 0x01, 0x00},
                                     gi_test::Palette565({{1, 0xF800}, {2, 0x001F}}));
    const ByteBuf alpha = RawStream(3, 1, {0x02, 0x81, 0x05, 0x00}, gi_test::PaletteAlpha({{5, 0x7800, 31}}));
    return Gi(3, 4, 4, 3, 1, {{4, 4, 3, 1, colour}, {4, 4, 3, 1, alpha}});
}

} // namespace

TEST(GiRead, Type0SixteenBit)
{
    const ByteBuf gi = Gi(0, 10, 20, 3, 2, {{10, 20, 3, 2, Bytes565({0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 0x8410})}});
    // One 32-byte layer entry follows the 64-byte header, so the data starts at 96; six pixels of
    // two bytes make 12.
    EXPECT_EQ(Buf_ReadLong(gi, 64), 96);
    EXPECT_EQ(Buf_ReadLong(gi, 68), 12);
    const ImageBuf img = Read(gi);
    EXPECT_EQ(img.FormatName, "GI");
    EXPECT_EQ(img.FrameType, 0);
    EXPECT_EQ(img.StartX, 10);
    EXPECT_EQ(img.StartY, 20);
    ASSERT_EQ(img.Width, 3);
    ASSERT_EQ(img.Height, 2);
    // Frame type 0 has no transparent value in 16 bits: 0 becomes opaque black. For 0x8410 red and
    // blue are 16 of 31, which widens to 0x84, and green is 32 of 63, which widens to 0x82.
    EXPECT_EQ(Rows(img), (Px{kRed, kGreen, kBlue, kWhite, 0xFF000000, 0xFF848284}));
}

TEST(GiRead, Type0SixteenBitIsPlacedAtItsLayersPlaceAndClipped)
{
    const ByteBuf gi = Gi(0, 102, 201, 3, 2, {{102, 201, 3, 2, Bytes565({0xF800, 0x07E0, 0x001F, 0xFFFF, 0, 0})}});
    const uint32_t bg = 0xFF111111;
    // The canvas starts at (100, 200), so the layer lands at column 2 of row 1. Its third column
    // falls off the right edge: blue is lost from the first row and the last pixel from the
    // second, while white starts the next row where it should.
    const ImageBuf img = Read(gi, Canvas(100, 200, 4, 3, bg));
    EXPECT_EQ(img.StartX, 100);
    EXPECT_EQ(img.Width, 4);
    EXPECT_EQ(Rows(img), (Px{bg, bg, bg, bg, bg, bg, kRed, kGreen, bg, bg, kWhite, 0xFF000000}));
}

TEST(GiRead, Type0ThirtyTwoBit)
{
    const Px px = {kRed, 0x00000000, 0x800000FF, kGreen};
    // The last argument asks for 32-bit pixels. The third one is blue of alpha 128, which over
    // white leaves 255 * 127 / 255 = 127 of red and green, hence 0xFF7F7FFF below.
    const ByteBuf gi = Gi(0, 0, 0, 2, 2, {{0, 0, 2, 2, Bytes32(px)}}, true);
    EXPECT_EQ(Rows(Read(gi)), px);
    // Over a background: transparent pixels leave it, the others are composited over it.
    EXPECT_EQ(Rows(Read(gi, Canvas(0, 0, 2, 2, kWhite))), (Px{kRed, kWhite, 0xFF7F7FFF, kGreen}));
    // A layer left of or above the canvas is not drawn.
    EXPECT_EQ(Rows(Read(gi, Canvas(1, 0, 2, 2, kWhite))), Px(4, kWhite));
    // The layer's second row would fall inside this canvas, yet nothing is drawn: such a layer is
    // left out as a whole and not clipped.
    EXPECT_EQ(Rows(Read(gi, Canvas(0, 1, 2, 2, kWhite))), Px(4, kWhite));
    // Rows that the data does not hold are not drawn.
    ByteBuf cut = Gi(0, 0, 0, 2, 2, {{0, 0, 2, 2, Bytes32({kRed, kBlue, kGreen})}}, true);
    // Twelve of sixteen bytes are present. The third pixel is there, but its row is not complete
    // and stays clear altogether.
    EXPECT_EQ(Rows(Read(cut)), (Px{kRed, kBlue, 0, 0}));
}

TEST(GiRead, UnknownMasksOrFrameTypeDrawNothing)
{
    ByteBuf gi = Gi(0, 0, 0, 2, 1, {{0, 0, 2, 1, Bytes565({0xF800, 0xF800})}});
    // One changed colour mask is enough to make the pixel layout unknown. The image still gets its
    // size and stays clear.
    gi_test::Put32(gi, 36, 0xFF);
    const ImageBuf img = Read(gi);
    EXPECT_EQ(img.Width, 2);
    EXPECT_EQ(Rows(img), Px(2, 0));

    // The frame type is the long at 40. Unlike unknown masks, an unknown type leaves the image
    // without a size, though the type itself is reported.
    gi_test::Put32(gi, 40, 7);
    const ImageBuf seven = Read(gi);
    EXPECT_EQ(seven.FrameType, 7);
    EXPECT_EQ(seven.FormatName, "GI");
    EXPECT_EQ(seven.Width, 0);
    EXPECT_TRUE(seven.Buf.empty());
}

TEST(GiRead, Type1OnACanvasIsPlacedFromTheCanvasOrigin)
{
    const ByteBuf gi = Gi(1, 7, 7, 1, 1, {{7, 7, 1, 1, ColourStream(1, 1, {kRed})}});
    // The layer's place counts from the canvas: 7 - (-3) = 10 columns in and 7 - 7 = 0 rows down,
    // which is pixel 10 of the first row. The canvas keeps its own start and size.
    const ImageBuf img = Read(gi, Canvas(-3, 7, 20, 2, 0));
    EXPECT_EQ(img.StartX, -3);
    EXPECT_EQ(img.StartY, 7);
    EXPECT_EQ(img.Width, 20);
    EXPECT_EQ(img.Height, 2);
    EXPECT_EQ(img.FrameType, 1);
    Px expected(40, 0);
    expected[10] = kRed;
    EXPECT_EQ(Rows(img), expected);
}

TEST(GiRead, EntryPlaceOverTheLimitIsZeroAndNegativeStays)
{
    // 16777216 is 0x1000000, one above the largest place accepted, and counts as 0. The negative
    // place below is used as it stands: -5 - (-7) = 2 puts the pixel in the third column.
    const ByteBuf far = Gi(1, 0, 0, 1, 1, {{16777216, 0, 1, 1, ColourStream(1, 1, {kRed})}});
    EXPECT_EQ(Rows(Read(far, Canvas(0, 0, 3, 1, 0))), (Px{kRed, 0, 0}));
    const ByteBuf left = Gi(1, 0, 0, 1, 1, {{-5, 0, 1, 1, ColourStream(1, 1, {kRed})}});
    EXPECT_EQ(Rows(Read(left, Canvas(-7, 0, 3, 1, 0))), (Px{0, 0, kRed}));
}

TEST(GiRead, Type2WithoutItsSecondLayerDrawsTheOtherTwo)
{
    const ByteBuf colour = ColourStream(2, 1, {kRed, 0});
    // Skip one pixel, draw one with a stored alpha of 31, end the row. Stored alpha runs
    // backwards: 63 - 31 = 32 widens to 0x82. With no colour layer to fill it, the pixel stays
    // black at that alpha.
    const ByteBuf alpha = RawStream(2, 1, {0x01, 0x81, 31, 0x00});
    const ImageBuf img = Read(Gi(2, 0, 0, 2, 1, {{0, 0, 2, 1, colour}, {}, {0, 0, 2, 1, alpha}}));
    EXPECT_EQ(Rows(img), (Px{kRed, 0x82000000}));
}

// Frame type 2 gives back straight colour and alpha within the precision of the
// 5:6:5 premultiplied colour and the 6-bit alpha.
TEST(GiRead, Type2DecodesWhatItsLayersHold)
{
    constexpr int32_t w = 37, h = 23;
    std::mt19937 rng(3);
    std::vector<uint8_t> px(w * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        for (int k = 0; k < 3; ++k)
            px[i + k] = static_cast<uint8_t>(rng());
        const unsigned kind = rng() % 4;
        // A quarter of the pixels are clear, a quarter opaque, and the rest take a random alpha,
        // so both ends of the range occur often.
        px[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
        if (px[i + 3] == 0)
            px[i] = px[i + 1] = px[i + 2] = 0;
    }
    const ImageBuf img = Read(Gi(2, 5, -7, w, h, gi_test::Type2Layers(5, -7, w, h, px)));
    ASSERT_EQ(img.Width, w);
    ASSERT_EQ(img.Height, h);
    EXPECT_EQ(img.StartX, 5);
    EXPECT_EQ(img.StartY, -7);
    for (size_t i = 0; i < px.size(); i += 4) {
        const int a = px[i + 3], got = img.Buf[i + 3];
        // Alpha keeps six bits, so neighbouring levels lie about four apart and the result may be
        // off by up to 3.
        EXPECT_LE(std::abs(got - a), 3) << i;
        // Colours are compared after multiplying by their alpha, since that product is what the
        // layers store. Dividing by a small alpha magnifies the rounding, and a direct comparison
        // would fail for pixels that are nearly clear.
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(img.Buf[i + k] * got - px[i + k] * a) / 255, 9) << i;
    }
}

TEST(GiRead, Type3)
{
    const ImageBuf img = Read(Type3());
    EXPECT_EQ(img.FrameType, 3);
    EXPECT_EQ(img.StartX, 4);
    // The third pixel comes from palette colour 0x7800 with stored alpha 31. The alpha becomes 63
    // - 31 = 32, widened to 130, or 0x82. Red is 15 of 31, widened to 123, and divided by the
    // alpha: (123 * 255 + 65) / 130 = 241, or 0xF1.
    EXPECT_EQ(Rows(img), (Px{kRed, kBlue, 0x82F10000}));
}

TEST(GiRead, Type4)
{
    const ByteBuf indexes = {1, 2, 2, 0};
    // 256 entries of red, green, blue and alpha. The copy starts at byte 4, which is entry 1;
    // entry 0 stays all zero, so index 0 gives a clear pixel.
    ByteBuf palette(1024, 0);
    const uint8_t entries[] = {255, 0, 0, 255, 0, 0, 255, 128};  // 1: red, 2: blue of alpha 128
    std::copy(std::begin(entries), std::end(entries), palette.begin() + 4);
    const ByteBuf gi = Gi(4, 5, 6, 2, 2, {{5, 6, 2, 2, indexes}, {0, 0, 0, 0, palette}});
    const ImageBuf img = Read(gi);
    // The canvas is layer 0's rectangle; its origin stays as it was.
    EXPECT_EQ(img.StartX, 0);
    EXPECT_EQ(img.StartY, 0);
    EXPECT_EQ(Rows(img), (Px{kRed, 0x800000FF, 0x800000FF, 0}));

    // Over a canvas: indexes fill it from its first pixel; missing ones leave it.
    const ByteBuf few = Gi(4, 5, 6, 2, 2, {{5, 6, 2, 2, {1, 2, 1}}, {0, 0, 0, 0, palette}});
    // Three indexes for four pixels: the last one keeps the canvas's white. The layer's place of
    // (5, 6) has no effect on a canvas at (50, 50).
    EXPECT_EQ(Rows(Read(few, Canvas(50, 50, 2, 2, kWhite))), (Px{kRed, 0xFF7F7FFF, kRed, kWhite}));

    // Without palette data the image stays empty.
    const ImageBuf none = Read(Gi(4, 5, 6, 2, 2, {{5, 6, 2, 2, indexes}, {}}));
    EXPECT_EQ(none.Width, 0);
    EXPECT_TRUE(none.Buf.empty());
    // The type and the missing size together tell a recognised frame that could not be drawn from
    // data that is no GI at all.
    EXPECT_EQ(none.FrameType, 4);
}

TEST(GiRead, Types5And6AreSizedButNotDrawn)
{
    const ByteBuf stream = ColourStream(1, 1, {kRed});
    // For type 5 the size comes from layer 0, 3 x 2, and not from the header's 9 x 9 box.
    const ImageBuf five = Read(Gi(5, 0, 0, 9, 9, {{4, 5, 3, 2, stream}}));
    EXPECT_EQ(five.FrameType, 5);
    EXPECT_EQ(five.Width, 3);
    EXPECT_EQ(five.Height, 2);
    EXPECT_EQ(five.StartX, 0);
    EXPECT_EQ(Rows(five), Px(6, 0));
    const ImageBuf six = Read(Gi(6, 2, 2, 4, 1, {{2, 2, 1, 1, stream}}));
    // For type 6 it is the header's box that counts, 4 x 1, although the layer is a single pixel.
    EXPECT_EQ(six.Width, 4);
    EXPECT_EQ(six.StartX, 0);
    EXPECT_EQ(Rows(six), Px(4, 0));
}

TEST(GiRead, BoxesWithoutPixelsOrTooLargeAreNotSized)
{
    // No side may be below 1 or above 16384. The last pair keeps both sides within that and is
    // refused for its area.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 5}, {16385, 1}, {1, 16385}, {16384, 16384}}) {
        const ImageBuf img = Read(Gi(1, 0, 0, w, h, {{0, 0, 1, 1, ColourStream(1, 1, {kRed})}}));
        EXPECT_EQ(img.Width, 0) << w << " x " << h;
        EXPECT_TRUE(img.Buf.empty());
        EXPECT_EQ(img.FormatName, "GI");
    }
    // The largest side passes, even in a stream without layers: sizing depends on the box and not
    // on there being anything to draw.
    EXPECT_EQ(Read(Gi(1, 0, 0, 16384, 1, {})).Width, 16384);
}

TEST(GiRead, WithoutTheTagTheImageStaysAsItWas)
{
    ImageBuf canvas = Canvas(3, 4, 2, 1, kBlue);
    canvas.FormatName = "GAI";
    canvas.FrameType = 4;
    canvas.Delay = 9;
    ByteBuf gi = Gi(1, 3, 4, 1, 1, {{3, 4, 1, 1, ColourStream(1, 1, {kRed})}});
    // The fourth byte belongs to the tag too, so 'g', 'i', 0, 1 is not accepted.
    gi[3] = 1;
    // After the broken tag at 0 come a negative position, one with three bytes left, too few for a
    // tag, and the very end of the buffer.
    for (int32_t pos : {0, -1, static_cast<int32_t>(gi.size()) - 3, static_cast<int32_t>(gi.size())}) {
        ImageBuf img = canvas;
        GI_Read(img, gi, pos);
        // Without a tag not even FormatName or FrameType may change, so a caller that draws frames
        // over one canvas keeps what it had.
        EXPECT_EQ(img.Buf, canvas.Buf);
        EXPECT_EQ(img.FormatName, "GAI");
        EXPECT_EQ(img.FrameType, 4);
        EXPECT_EQ(img.StartX, 3);
        EXPECT_EQ(img.Width, 2);
        EXPECT_EQ(img.Delay, 9);
    }
}

TEST(GiRead, AtAPositionWithAnyVersion)
{
    ByteBuf gi = Type3();
    const Px expected = Rows(Read(gi));
    // The long at 4 is the version, which the reader does not hold against the stream.
    gi_test::Put32(gi, 4, 7);
    EXPECT_EQ(Rows(Read(gi)), expected);
    // Layer offsets count from the start of the stream and not of the buffer: with 13 bytes in
    // front, reading them from the buffer's start would miss each layer. The odd number also puts
    // the longs at unaligned addresses.
    ByteBuf inside(13, 0xAB);
    inside.insert(inside.end(), gi.begin(), gi.end());
    ImageBuf img;
    GI_Read(img, inside, 13);
    EXPECT_EQ(img.StartX, 4);
    EXPECT_EQ(Rows(img), expected);
}

TEST(GiRead, Preview)
{
    const PluginData record = GI_ToPreview(Type3(), 0);
    EXPECT_EQ(record.Kind, PluginKind::Pictures);
    EXPECT_EQ(record.FormatName, "GI");
    EXPECT_EQ(record.Info, "3");
    EXPECT_TRUE(record.Info2.empty());
    ASSERT_EQ(record.Count, 1);
    ASSERT_EQ(record.Handles.size(), 1u);
    EXPECT_EQ(record.FrameTypes, std::vector<int32_t>{3});
    EXPECT_EQ(VXGF_DIB_GetWidth(record.Handles[0]), 3);
    EXPECT_EQ(VXGF_DIB_GetHeight(record.Handles[0]), 1);
    // This record has no owner that cleans up, so its handle is freed by hand once the size is
    // checked.
    VXGF_DIB_Free(record.Handles[0]);

    // Nothing to show: no frame and no handle to free.
    for (const ByteBuf& nothing : {ByteBuf{'g', 'i'}, Gi(7, 0, 0, 1, 1, {}), Gi(1, 0, 0, 0, 0, {})}) {
        const PluginData empty = GI_ToPreview(nothing, 0);
        EXPECT_EQ(empty.Count, 0);
        EXPECT_TRUE(empty.Handles.empty());
        EXPECT_TRUE(empty.FormatName.empty());
    }
}

TEST(GiRead, LoadFile)
{
    TempDir dir;
    ASSERT_TRUE(File_SaveBuf(dir / "a.gi", Type3()));
    const ImageBuf img = GI_LoadFile(dir / "a.gi");
    EXPECT_EQ(img.FormatName, "GI");
    EXPECT_EQ(Rows(img), Rows(Read(Type3())));
    ASSERT_TRUE(File_SaveBuf(dir / "empty.gi", {}));
    // An empty file and a missing one both end without a picture and not with an error to handle.
    EXPECT_EQ(GI_LoadFile(dir / "empty.gi").Width, 0);
    EXPECT_TRUE(GI_LoadFile(dir / "missing.gi").FormatName.empty());
}

// GI streams of every frame type cut at every length and with random bytes flipped,
// read onto new images and onto canvases: they end cleanly under the sanitizers and
// never leave an image whose pixels do not match its size.
TEST(GiRead, DamagedStreamsEndCleanly)
{
    std::mt19937 rng(11);
    std::vector<uint8_t> px(6 * 5 * 4);
    for (auto& b : px)
        b = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
    ByteBuf palette(1024);
    for (auto& b : palette)
        b = static_cast<uint8_t>(rng());
    // One pixel in three is transparent and the others hold a single byte, which serves as an
    // index into the palettes below.
    const ByteBuf ix = gi_test::Stream(6, 5, [&](int32_t x, int32_t y) {
        return (x + y) % 3 ? ByteBuf{static_cast<uint8_t>(rng())} : ByteBuf{};
    });
    // A palette sits between the stream's 16-byte header and its rows. The first n bytes of the
    // random one are used: 512 for 256 colours of two bytes, 1024 for 256 entries of four.
    auto withPalette = [&](size_t n) {
        ByteBuf s(ix.begin(), ix.begin() + 16);
        s.insert(s.end(), palette.begin(), palette.begin() + static_cast<long>(n));
        s.insert(s.end(), ix.begin() + 16, ix.end());
        return s;
    };
    ByteBuf raw565(6 * 5 * 2), raw32(6 * 5 * 4), indexes(30);
    for (auto* b : {&raw565, &raw32, &indexes})
        for (auto& v : *b)
            v = static_cast<uint8_t>(rng());
    const std::vector<ByteBuf> good = {
        Gi(0, 1, 2, 6, 5, {{1, 2, 6, 5, raw565}}),
        Gi(0, 1, 2, 6, 5, {{2, 3, 6, 5, raw32}}, true),
        Gi(1, 1, 2, 6, 5, {gi_test::Type2Layers(1, 2, 6, 5, px)[0]}),
        Gi(2, 1, 2, 6, 5, gi_test::Type2Layers(1, 2, 6, 5, px)),
        Gi(3, 1, 2, 6, 5, {{1, 2, 6, 5, withPalette(512)}, {0, 1, 6, 5, withPalette(1024)}}),
        Gi(4, 1, 2, 6, 5, {{1, 2, 6, 5, indexes}, {0, 0, 0, 0, palette}}),
        Gi(5, 1, 2, 6, 5, {{1, 2, 6, 5, ix}}),
    };
    // Runs one stream three ways: onto a new image, over a canvas and as a preview. A given canvas
    // must keep its size whatever the stream says.
    auto check = [](const ByteBuf& gi) {
        ImageBuf fresh;
        GI_Read(fresh, gi, 0);
        if (fresh.Width != 0 && fresh.Height != 0) {
            ASSERT_EQ(fresh.Buf.size(), static_cast<size_t>(fresh.Width) * fresh.Height * 4);
        }
        ImageBuf canvas = Canvas(0, 0, 7, 4, 0x80402010);
        GI_Read(canvas, gi, 0);
        ASSERT_EQ(canvas.Buf.size(), 7u * 4 * 4);
        // The preview, drawn straight into its DIB, is the picture the reader makes.
        PluginData preview = GI_ToPreview(gi, 0);
        ASSERT_EQ(preview.Count, fresh.Buf.empty() ? 0 : 1);
        if (preview.Count == 1) {
            ASSERT_EQ(VXGF_DIB_GetWidth(preview.Handles[0]), fresh.Width);
            ASSERT_EQ(VXGF_DIB_GetHeight(preview.Handles[0]), fresh.Height);
            std::vector<uint8_t> px(fresh.Buf.size());
            // CopyBuf returns the preview's pixels in the same layout as Buf, so the two can be
            // compared directly. The handle is freed before the comparison, which would leave the
            // function if it failed.
            VXGF_DIB_CopyBuf(px.data(), px.size(), preview.Handles[0]);
            VXGF_DIB_Free(preview.Handles[0]);
            ASSERT_EQ(px, fresh.Buf);
        }
    };
    for (const ByteBuf& gi : good) {
        // Takes in the empty buffer at 0 and the whole stream at gi.size(), so the cuts fall in
        // the header, the entries and the layer data alike.
        for (size_t n = 0; n <= gi.size(); ++n)
            check(ByteBuf(gi.begin(), gi.begin() + static_cast<long>(n)));
        for (int i = 0; i < 400; ++i) {
            ByteBuf bad = gi;
            // One to six bytes are overwritten. The generator has a fixed seed, so a failing
            // stream comes up again in the next run.
            for (int k = 0, flips = 1 + static_cast<int>(rng() % 6); k < flips; ++k)
                bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
            check(bad);
        }
    }
}

// The reader draws type 2's layers straight into the canvas, its alpha and colour layers in
// one walk where they match: every pixel as the three layer routines give it, drawn one after
// the other on the canvas turned top row first, for whole, cut and damaged streams and over
// clear and coloured canvases.
TEST(GiRead, Type2IsItsLayerRoutinesInTurn)
{
    std::mt19937 rng(3);
    const int32_t w = 9, h = 7;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        for (int k = 0; k < 3; ++k)
            px[i + k] = static_cast<uint8_t>(rng());
        const uint32_t pick = rng() % 4;
        px[i + 3] = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? 255 : 1 + rng() % 254);
    }
    const std::vector<Layer> layers = gi_test::Type2Layers(2, 1, w, h, px);
    // The layer routines work on rows from the top while Buf runs bottom up, so the canvas is
    // flipped before the first layer and flipped back after the last.
    auto reference = [](ImageBuf canvas, const ByteBuf& gi) {
        std::vector<uint8_t> top(canvas.Buf.size());
        VXGF_VFlipBuf_Copy_32(top.data(), top.size(), canvas.Buf.data(), canvas.Buf.size(), canvas.Width,
                              canvas.Height);
        using Draw = void (*)(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t);
        // The order is part of the result: layer 2 sets the alpha, layer 1 puts the premultiplied
        // colour on it, and the opaque layer 0 goes over both.
        const std::pair<int, Draw> steps[] = {
            {2, VXGR_AlphaBuf_Draw_RGBA}, {1, VXGR_TransAlphaBuf_DrawRGBA_16}, {0, VXGR_TransBuf_DrawRGBA_16}};
        for (const auto& [layer, draw] : steps) {
            const int32_t entry = 64 + 32 * layer;
            const int32_t offset = Buf_ReadLong(gi, entry), size = Buf_ReadLong(gi, entry + 4);
            // A layer whose data is missing or reaches past the end is left out and the others are
            // still drawn, which the reader has to do as well.
            if (size <= 0 || offset < 0 || !Buf_Fits(gi, offset, size))
                continue;
            int32_t x = Buf_ReadLong(gi, entry + 8), y = Buf_ReadLong(gi, entry + 12);
            // The same rule for places as in the reader: above 0xFFFFFF counts as 0, and negative
            // values stay.
            x = x > 0xFFFFFF ? 0 : x, y = y > 0xFFFFFF ? 0 : y;
            draw(top.data(), top.size(), x - canvas.StartX, y - canvas.StartY, canvas.Width, canvas.Height,
                 gi.data() + offset, static_cast<size_t>(size));
        }
        VXGF_VFlipBuf_Copy_32(canvas.Buf.data(), canvas.Buf.size(), top.data(), top.size(), canvas.Width,
                              canvas.Height);
        return canvas;
    };
    const ByteBuf good = Gi(2, 2, 1, w, h, layers);
    std::vector<ByteBuf> files = {good};
    // Starts at 64 so that the header stays whole; shorter streams are covered by the test above.
    for (size_t n = 64; n < good.size(); n += 7)
        files.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
    for (int i = 0; i < 300; ++i) {
        ByteBuf bad = good;
        // 160 is 64 + 3 * 32, the first byte after the three entries. Only layer data is damaged
        // here, so offsets, sizes and places stay good and the run decoding takes the damage.
        bad[160 + rng() % (bad.size() - 160)] = static_cast<uint8_t>(rng());
        files.push_back(bad);
    }
    for (const ByteBuf& gi : files) {
        for (uint32_t fill : {0u, 0x80402010u, 0xFF00FF00u}) {
            // The canvas starts one column left of the layers and one row below their top. Their
            // first row is cut off above and their last columns on the right, so clipping is
            // tested along with the decoding.
            const ImageBuf canvas = Canvas(1, 2, 8, 6, fill);
            ASSERT_EQ(Rows(Read(gi, canvas)), Rows(reference(canvas, gi)));
        }
        const ImageBuf fresh = Read(gi);
        if (!fresh.Buf.empty()) {
            // A new image starts out clear, so the reference gets a zeroed picture with the same
            // size and start.
            ImageBuf clear = fresh;
            std::fill(clear.Buf.begin(), clear.Buf.end(), 0);
            ASSERT_EQ(Rows(fresh), Rows(reference(clear, gi)));
        }
    }
}

// The layer frames are drawn in one walk down the canvas rows: every pixel as their layer
// routines give it drawn one after the other, for layers of any size at any place (over
// each other, off the canvas, alpha and colour apart), whole and damaged, on new canvases
// and over clear and coloured ones.
TEST(GiRead, LayerFramesAreTheirLayerRoutinesInTurn)
{
    using Draw = void (*)(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t);
    // What one layer of a frame type needs: its index in the entry table, the routine that draws
    // it, the bytes stored for a visible pixel and those of the palette in front of its rows, 0
    // where there is none.
    struct Step {
        int layer;
        Draw draw;
        size_t pixelBytes, paletteBytes;
    };
    // The steps stand in drawing order, not by layer number: the layer with alpha comes before the
    // opaque one, which must end up on top.
    const std::vector<std::pair<int32_t, std::vector<Step>>> types = {
        {1, {{0, VXGR_TransBuf_DrawRGBA_16, 2, 0}}},
        {2, {{2, VXGR_AlphaBuf_Draw_RGBA, 1, 0}, {1, VXGR_TransAlphaBuf_DrawRGBA_16, 2, 0},
             {0, VXGR_TransBuf_DrawRGBA_16, 2, 0}}},
        {3, {{1, VXGR_AlphaIndexed_AlphaDrawRGBA_16, 1, 1024}, {0, VXGR_AlphaIndexed_DrawRGBA_16, 1, 512}}},
    };
    std::mt19937 rng(5);
    // Both ends are included, hence the + 1 in the divisor; random(-4, 9) has 14 possible values.
    auto random = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
    for (const auto& typeSteps : types) {
        const int32_t type = typeSteps.first;
        const std::vector<Step>& steps = typeSteps.second;
        SCOPED_TRACE(type);
        auto reference = [&steps](ImageBuf canvas, const ByteBuf& gi) {
            std::vector<uint8_t> top(canvas.Buf.size());
            VXGF_VFlipBuf_Copy_32(top.data(), top.size(), canvas.Buf.data(), canvas.Buf.size(), canvas.Width,
                                  canvas.Height);
            // Each step draws on what the ones before it left, so the reference depends on the
            // order of the list as much as on the routines.
            for (const Step& s : steps) {
                const int32_t entry = 64 + 32 * s.layer;
                const int32_t offset = Buf_ReadLong(gi, entry), size = Buf_ReadLong(gi, entry + 4);
                if (size <= 0 || offset < 0 || !Buf_Fits(gi, offset, size))
                    continue;
                int32_t x = Buf_ReadLong(gi, entry + 8), y = Buf_ReadLong(gi, entry + 12);
                x = x > 0xFFFFFF ? 0 : x, y = y > 0xFFFFFF ? 0 : y;
                s.draw(top.data(), top.size(), x - canvas.StartX, y - canvas.StartY, canvas.Width, canvas.Height,
                       gi.data() + offset, static_cast<size_t>(size));
            }
            VXGF_VFlipBuf_Copy_32(canvas.Buf.data(), canvas.Buf.size(), top.data(), top.size(), canvas.Width,
                                  canvas.Height);
            return canvas;
        };
        for (int picture = 0; picture < 60; ++picture) {
            // Each layer of its own size and place; the colour layer of type 2 at its alpha's
            // place with the same runs in every other picture.
            std::vector<Layer> layers(steps.size());
            std::vector<uint8_t> shown;
            int32_t w = 0, h = 0, x = 0, y = 0;
            for (size_t i = steps.size(); i-- > 0;) {
                const Step& s = steps[i];
                const bool twin = type == 2 && s.layer == 1 && picture % 2 == 0;
                if (!twin) {
                    // Places from -4 on let a layer begin left of or above the canvas at (1, 2),
                    // or miss it altogether, while sizes of up to 12 x 9 can cover it and reach
                    // past its far edges.
                    w = random(1, 12), h = random(1, 9), x = random(-4, 9), y = random(-4, 8);
                    shown.resize(static_cast<size_t>(w) * h);
                    for (uint8_t& v : shown)
                        v = rng() % 3 != 0;
                }
                ByteBuf palette(s.paletteBytes);
                for (uint8_t& b : palette)
                    b = static_cast<uint8_t>(rng());
                const ByteBuf data = gi_test::Stream(
                    w, h,
                    [&](int32_t px, int32_t py) {
                        ByteBuf v;
                        // An empty value marks a hidden pixel, about one in three, which breaks
                        // the rows into runs of changing length. Visible ones take random bytes,
                        // as many as the layer's format stores.
                        if (shown[static_cast<size_t>(py) * w + px])
                            for (size_t k = 0; k < s.pixelBytes; ++k)
                                v.push_back(static_cast<uint8_t>(rng()));
                        return v;
                    },
                    palette);
                // Stored under the layer's own number, because the position in the steps is the
                // drawing order and the stream needs the table order.
                layers[static_cast<size_t>(s.layer)] = {x, y, w, h, data};
            }
            const ByteBuf good = Gi(type, 2, 3, 8, 6, layers);
            std::vector<ByteBuf> files = {good};
            for (int i = 0; i < 8; ++i) {
                ByteBuf bad = good;
                // Damage may start at 64 and so can hit the entries too: offsets, sizes and places
                // go wrong here as well as the layer data.
                bad[64 + rng() % (bad.size() - 64)] = static_cast<uint8_t>(rng());
                files.push_back(bad);
                // Cut anywhere from just after the header to one byte short of the whole.
                files.emplace_back(good.begin(), good.begin() + static_cast<long>(64 + rng() % (good.size() - 64)));
            }
            for (const ByteBuf& gi : files) {
                for (uint32_t fill : {0u, 0x80402010u, 0xFF00FF00u}) {
                    const ImageBuf canvas = Canvas(1, 2, 9, 7, fill);
                    ASSERT_EQ(Rows(Read(gi, canvas)), Rows(reference(canvas, gi)));
                }
                const ImageBuf fresh = Read(gi);
                // The buffer must match the stated size before the copy is cleared and drawn on by
                // the reference routines.
                ASSERT_EQ(fresh.Buf.size(), static_cast<size_t>(fresh.Width) * fresh.Height * 4);
                ImageBuf clear = fresh;
                std::fill(clear.Buf.begin(), clear.Buf.end(), 0);
                ASSERT_EQ(Rows(fresh), Rows(reference(clear, gi)));
            }
        }
    }
}

// New canvases drawn from runs of every length, against the plain formulas pixel by pixel:
// the premultiplied colour under every stored alpha, each channel at every level; opaque
// and palette pixels.
TEST(GiRead, RunsOfEveryLengthOnANewCanvas)
{
    // The blended rows are 64 whole ones and 128 with gaps, and the solid part has 128 with gaps
    // again. A width of 259 holds the longest pattern twice, 128 pixels and a gap, with one column
    // left over.
    constexpr int32_t kW = 259, kBlend = 192, kSolid = 128;  // rows of blended, then solid pixels
    // The upper bits are repeated in the lower ones, so that 0 stays 0 and the largest value
    // becomes 255.
    auto widen5 = [](uint32_t v) { return v << 3 | v >> 2; };
    auto widen6 = [](uint32_t v) { return v << 2 | v >> 4; };
    auto from565 = [&](uint32_t v) {
        return 0xFF000000u | widen5(v >> 11) << 16 | widen6(v >> 5 & 63) << 8 | widen5(v & 31);
    };
    // The colour divided by its alpha from a stored alpha; all zero where it shows nothing.
    auto unpremultiplied = [&](uint32_t v, uint32_t stored) {
        // Stored alpha counts down: 0 is opaque, since 63 widens to 255; 62 leaves 1, which widens
        // to 4; from 63 on nothing is shown.
        const uint32_t a = widen6(stored < 63 ? 63 - stored : 0);
        if (a == 0)
            return 0u;
        // Adding half of the alpha rounds to the nearest value. The limit of 255 is needed because
        // a stored colour can be brighter than its alpha allows: 255 at an alpha of 4 would come
        // to 16256.
        auto q = [&](uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
        return a << 24 | q(widen5(v >> 11)) << 16 | q(widen6(v >> 5 & 63)) << 8 | q(widen5(v & 31));
    };
    // The first 64 blended rows are whole, one stored alpha each, their pixels every level of
    // each channel; after them runs of 1 to 127 pixels (and 128 cut into 127 and 1) and
    // alphas past 63.
    auto stored = [](int32_t y) { return static_cast<uint32_t>(y < 64 ? y : y * 37 % 256); };
    auto hidden = [](int32_t x, int32_t y) {
        // Row r of a part with gaps hides each column where x + 1 is a multiple of r % 128 + 2.
        // The first such row thus has runs of one pixel and the last has runs of 128. The whole
        // rows give a negative number and hide nothing.
        const int32_t row = y < kBlend ? y - 64 : y - kBlend;
        return row >= 0 && (x + 1) % (row % 128 + 2) == 0;
    };
    auto level = [](int32_t x, int32_t y) {
        // In the whole rows green changes with each column and red every eighth, so 256 columns
        // pass through all 64 and all 32 levels. Blue is shifted by one after every 64 columns, so
        // that it does not stay in step with green.
        const auto k = static_cast<uint32_t>(x % 256);
        return y < 64 ? (k / 8 % 32) << 11 | (k % 64) << 5 | (k + k / 64) % 32
                      : (static_cast<uint32_t>(x) * 251 + static_cast<uint32_t>(y) * 4099) & 0xFFFF;
    };
    auto layer = [&](int32_t top, int32_t h, size_t pixelBytes, auto value, const ByteBuf& palette = {}) {
        return gi_test::Layer{0, top, kW, h,
                              gi_test::Stream(
                                  kW, h,
                                  [&](int32_t x, int32_t y) {
                                      ByteBuf v;
                                      // Rows are counted from the top of the canvas here, so a
                                      // layer that starts lower down sees the same pattern and
                                      // values as the check in expect.
                                      if (!hidden(x, top + y)) {
                                          const uint32_t p = value(x, top + y);
                                          for (size_t k = 0; k < pixelBytes; ++k)
                                              v.push_back(static_cast<uint8_t>(p >> (8 * k)));
                                      }
                                      return v;
                                  },
                                  palette)};
    };
    // Takes one formula for the rows above kBlend and one for those below. Hidden pixels must be
    // exactly 0, because the canvas is new and nothing was drawn there.
    auto expect = [&](const ByteBuf& gi, auto blended, auto solid) {
        const ImageBuf img = Read(gi);
        ASSERT_EQ(img.Width, kW);
        ASSERT_EQ(img.Height, kBlend + kSolid);
        for (int32_t y = 0; y < img.Height; ++y)
            for (int32_t x = 0; x < kW; ++x)
                ASSERT_EQ(At(img, x, y), hidden(x, y) ? 0 : y < kBlend ? blended(x, y) : solid(x, y)) << x << " " << y;
    };

    const ByteBuf type2 =
        Gi(2, 0, 0, kW, kBlend + kSolid,
           {layer(kBlend, kSolid, 2, level), layer(0, kBlend, 2, level),
            layer(0, kBlend, 1, [&](int32_t, int32_t y) { return stored(y); })});
    // Layers 1 and 2 cover the same rows with the same gaps, and the opaque layer 0 begins below
    // them, so each pixel is decided by one formula only.
    expect(type2, [&](int32_t x, int32_t y) { return unpremultiplied(level(x, y), stored(y)); },
           [&](int32_t x, int32_t y) { return from565(level(x, y)); });

    std::mt19937 rng(3);
    ByteBuf palette565(512), paletteAlpha;
    for (uint8_t& b : palette565)
        b = static_cast<uint8_t>(rng());
    // The remainder by 80 gives stored alphas from 0 to 79, so entries from 63 on, which must show
    // nothing, occur among the visible ones.
    for (uint32_t e = 0; e < 256; ++e)  // colour, stored alpha (some past 63), unused
        paletteAlpha.insert(paletteAlpha.end(),
                            {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(e % 80), 0});
    // 7 has no factor in common with 256, so 256 neighbouring columns use each palette entry once.
    auto index = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 7 + y) & 255; };
    auto entry16 = [](const ByteBuf& p, size_t at) { return static_cast<uint32_t>(p[at] | p[at + 1] << 8); };
    const ByteBuf type3 = Gi(3, 0, 0, kW, kBlend + kSolid,
                             {layer(kBlend, kSolid, 1, index, palette565), layer(0, kBlend, 1, index, paletteAlpha)});
    // The same two formulas as for type 2, with colour and alpha now looked up by index: four
    // bytes per entry in the alpha palette and two in the colour one.
    expect(
        type3,
        [&](int32_t x, int32_t y) {
            const uint32_t e = index(x, y);
            return unpremultiplied(entry16(paletteAlpha, e * 4), paletteAlpha[e * 4 + 2]);
        },
        [&](int32_t x, int32_t y) { return from565(entry16(palette565, index(x, y) * 2)); });
}
