/*
 * Pins the byte layout that the GI encoder writes, from whole streams down to single rows and
 * pixel values. Pictures come from Picture as 0xAARRGGBB values, stored as blue, green, red, alpha
 * bytes, and go through GI_Create or directly through the row, layer, crop and palette functions.
 * Expected output is assembled by hand with the Bytes builder, so header, layer table and layer
 * data can be read field by field. The last test feeds pseudo-random pictures to GI_Create and
 * checks that the offsets, sizes and counts inside a stream agree with one another.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "formats/gi_encode.h"
#include "support/picture.h"
#include "support/work_recorder.h"

namespace {

// Little-endian expected bytes, built field by field.
struct Bytes {
    ByteBuf b;
    // Takes 64 bits so that both signed coordinates and masks such as 0xFF000000 pass without a
    // narrowing conversion. The cast to uint32_t keeps the low 32 bits, so -1 becomes FF FF FF FF.
    Bytes& L(int64_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& W(uint16_t v)
    {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& B(std::initializer_list<int> bytes)
    {
        for (int v : bytes)
            b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Repeats the whole list n times, not n bytes: Fill(254, {0, 0}) appends 508 bytes.
    Bytes& Fill(size_t n, std::initializer_list<int> bytes)
    {
        for (size_t i = 0; i < n; ++i)
            B(bytes);
        return *this;
    }
    // Comes to 64 bytes: six longs, four channel masks, type, count and 16 zero bytes. The layer
    // table therefore starts at 64, and the data after one, two or three entries starts at 96, 128
    // or 160. fx and fy are the exclusive right and bottom edges: a picture 2 wide at x 10 has fx
    // 12.
    Bytes& Header(int32_t sx, int32_t sy, int32_t fx, int32_t fy, bool wide, int32_t frameType, int32_t count)
    {
        L(26983).L(1).L(sx).L(sy).L(fx).L(fy);
        if (wide)
            L(0xFF0000).L(0xFF00).L(0xFF).L(0xFF000000);
        else
            L(0xF800).L(0x7E0).L(0x1F).L(0);
        return L(frameType).L(count).Fill(16, {0});
    }
    // One 32-byte table row. The offset counts from the start of the stream, and the box is in the
    // same coordinates as the header's, so a cropped layer keeps its place in the picture.
    Bytes& Entry(int32_t offset, int32_t size, int32_t x, int32_t y, int32_t fx, int32_t fy)
    {
        return L(offset).L(size).L(x).L(y).L(fx).L(fy).L(0).L(0);
    }
    // A layer stream's sub-header.
    Bytes& Sub(int32_t rowBytes, int32_t w, int32_t h) { return L(rowBytes).L(w).L(h).L(0); }
};

constexpr uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;

struct StreamCase {
    std::string name;
    ImageBuf picture;
    int32_t frameType, transType;
    // The type-4 cases and the opaque type-0 case set this and still expect the whole picture,
    // because the flag has no effect there.
    bool crop;
    ByteBuf expected;
};

std::vector<StreamCase> StreamCases()
{
    const ImageBuf redBlue = Picture(2, 1, {kRed, kBlue}, 10, 20);
    const ImageBuf white = Picture(1, 1, {kWhite}, 5, 6);
    // White at alpha 128: premultiplied 128 each would narrow to 15, 31, 15, which the reader,
    // dividing by the stored alpha's 130, shows as 241; 16, 32, 16 shows white again.
    const ImageBuf half = Picture(1, 1, {0x80FFFFFF}, 5, 6);
    // Bits 10000 100000 10000, which are the 16, 32, 16 described above.
    const uint16_t half565 = 0x8410;
    // Alpha is stored inverted in six bits: 63 - 128 / 4 = 31.
    const uint8_t halfAlpha6 = 31;
    // The layer takes 20 bytes: 16 of sub-header and a 4-byte row made of 0x81 (a run of one
    // pixel), the 565 word and the closing 0.
    const ByteBuf type1 =
        Bytes{}.Header(5, 6, 6, 7, false, 1, 1).Entry(96, 20, 5, 6, 6, 7).Sub(4, 1, 1).B({0x81}).W(0xFFFF).B({0}).b;
    // A half-transparent pixel leaves layer 0 empty, puts its colour in layer 1 and its alpha in
    // layer 2. An empty row still costs one byte, 0x80, so the sizes are 17, 20 and 19 and the
    // offsets 160, 177 and 197.
    const ByteBuf type2Half =
        Bytes{}.Header(5, 6, 6, 7, false, 2, 3).Entry(160, 17, 5, 6, 6, 7).Entry(177, 20, 5, 6, 6, 7)
            .Entry(197, 19, 5, 6, 6, 7).Sub(1, 1, 1).B({0x80}).Sub(4, 1, 1).B({0x81}).W(half565).B({0})
            .Sub(3, 1, 1).B({0x81, halfAlpha6, 0}).b;
    // Each offset follows from the sizes before it. In Type3BothPalettes, layer 0 is 16 + 512 + 3
    // = 531 bytes, so layer 1 starts at 128 + 531 = 659 and takes 16 + 1024 + 1 = 1041. Without
    // cropping an empty type-3 layer is still written, palette included; with cropping, as in
    // Type3EmptyLayer0, it is left out and its entry is all zeros. Palette slot 0 stays the clear
    // colour, which is why the first real colour has index 1.
    return {
        {"Type0Opaque565", redBlue, 0, 0, false,
         Bytes{}.Header(10, 20, 12, 21, false, 0, 1).Entry(96, 4, 10, 20, 12, 21).W(0xF800).W(0x1F).b},
        {"Type0Transparent32Bit", redBlue, 0, 1, false,
         Bytes{}.Header(10, 20, 12, 21, true, 0, 1).Entry(96, 8, 10, 20, 12, 21).B({0, 0, 255, 255, 255, 0, 0, 255}).b},
        {"Type0RowsTopFirst", Picture(1, 2, {0x80112233, 0xFF445566}), 0, 2, false,
         Bytes{}.Header(0, 0, 1, 2, true, 0, 1).Entry(96, 8, 0, 0, 1, 2)
             .B({0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}).b},
        {"Type0Cropped", Picture(3, 2, {kClear, 0xFFAABBCC, kClear, kClear, kClear, kClear}, 10, 20), 0, 1, true,
         Bytes{}.Header(10, 20, 13, 22, true, 0, 1).Entry(96, 4, 11, 20, 12, 21).B({0xCC, 0xBB, 0xAA, 0xFF}).b},
        {"Type0CroppedToNothing", Picture(2, 1, {kClear, kClear}, 10, 20), 0, 1, true,
         Bytes{}.Header(10, 20, 12, 21, true, 0, 1).Entry(96, 0, 0, 0, 0, 0).b},
        {"Type0OpaqueNotCropped", Picture(2, 1, {kClear, kRed}, 10, 20), 0, 0, true,
         Bytes{}.Header(10, 20, 12, 21, false, 0, 1).Entry(96, 4, 10, 20, 12, 21).W(0).W(0xF800).b},
        {"Type4TenByTen", Picture(10, 10, std::vector<uint32_t>(100, 0xFF102030), 3, 4), 4, 1, true,
         Bytes{}.Header(3, 4, 13, 14, false, 4, 2).Entry(128, 100, 3, 4, 13, 14).Entry(228, 1024, 0, 0, 0, 0)
             .Fill(100, {1}).Fill(1, {0, 0, 0, 0}).B({0x10, 0x20, 0x30, 0xFF}).Fill(254, {0, 0, 0, 0}).b},
        {"Type4NeverCropped", Picture(2, 1, {kClear, kRed}, 3, 4), 4, 1, true,
         Bytes{}.Header(3, 4, 5, 5, false, 4, 2).Entry(128, 2, 3, 4, 5, 5).Entry(130, 1024, 0, 0, 0, 0)
             .B({0, 1}).Fill(1, {0, 0, 0, 0}).B({0xFF, 0, 0, 0xFF}).Fill(254, {0, 0, 0, 0}).b},
        {"Type1OnePixel", white, 1, 1, false, type1},
        {"Type1OpaqueEncodesAsClass1", white, 1, 0, true, type1},
        {"Type2Class1EmptyLayers", white, 2, 1, false,
         Bytes{}.Header(5, 6, 6, 7, false, 2, 3).Entry(160, 20, 5, 6, 6, 7).Entry(180, 17, 5, 6, 6, 7)
             .Entry(197, 17, 5, 6, 6, 7).Sub(4, 1, 1).B({0x81}).W(0xFFFF).B({0}).Sub(1, 1, 1).B({0x80})
             .Sub(1, 1, 1).B({0x80}).b},
        {"Type2PartialAlpha", half, 2, 2, false, type2Half},
        // No class given (frames read back from a GAI): the pixels tell it, so partial alpha stays.
        {"Type2UnknownClassKeepsPartialAlpha", half, 2, 0, false, type2Half},
        {"Type3BothPalettes", white, 3, 1, false,
         Bytes{}.Header(5, 6, 6, 7, false, 3, 2).Entry(128, 531, 5, 6, 6, 7).Entry(659, 1041, 5, 6, 6, 7)
             .Sub(3, 1, 1).W(0).W(0xFFFF).Fill(254, {0, 0}).B({0x81, 1, 0})
             .Sub(1, 1, 1).Fill(256, {0, 0, 63, 0}).B({0x80}).b},
        {"Type3EmptyLayer0", half, 3, 2, true,
         Bytes{}.Header(5, 6, 6, 7, false, 3, 2).Entry(0, 0, 0, 0, 0, 0).Entry(128, 1043, 5, 6, 6, 7)
             .Sub(3, 1, 1).B({0, 0, 63, 0}).W(half565).B({halfAlpha6, 0}).Fill(254, {0, 0, 63, 0})
             .B({0x81, 1, 0}).b},
    };
}

} // namespace

TEST(GIEncode, StreamsByteForByte)
{
    for (const StreamCase& c : StreamCases()) {
        SCOPED_TRACE(c.name);
        // Starts with junk to show that a successful call replaces the buffer's contents instead
        // of appending to them.
        ByteBuf out{9, 9, 9};
        EXPECT_EQ(GI_Create(out, c.picture, c.frameType, c.transType, c.crop), static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(GIEncode, RefusesPicturesItCannotEncode)
{
    struct Bad {
        std::string name;
        ImageBuf picture;
        int32_t frameType, transType;
    };
    ImageBuf shortBuf = Picture(2, 2, {kRed, kRed, kRed, kRed});
    // One byte short: 15 where 2 x 2 pixels need 16.
    shortBuf.Buf.pop_back();
    ImageBuf negative = Picture(2, 2, {kRed, kRed, kRed, kRed});
    // The product of two negative sides is still 4 and matches the buffer, so only a check on the
    // sides themselves can catch this.
    negative.Width = negative.Height = -2;
    ImageBuf noWidth = Picture(2, 2, {kRed, kRed, kRed, kRed});
    noWidth.Width = 0;
    ImageBuf huge = Picture(1, 1, {kRed});
    // Would need 40,000,000,000 bytes, more than 32-bit arithmetic can hold, so a size check done
    // in int32_t would wrap.
    huge.Width = huge.Height = 100000;
    // The left edge is one below the int32_t maximum, so adding the width of 2 gives a right edge
    // that does not fit.
    ImageBuf edge = Picture(2, 1, {kRed, kRed}, std::numeric_limits<int32_t>::max() - 1);
    const ImageBuf ok = Picture(1, 1, {kRed});
    // Types 5 and 6 are refused here even though GI_LayerCount returns 1 for them, so a non-zero
    // layer count does not mean that GI_Create can encode the type.
    const std::vector<Bad> cases = {
        {"Empty", ImageBuf{}, 0, 0},           {"ShortBuffer", shortBuf, 1, 1},
        {"NegativeSize", negative, 0, 0},      {"NoWidth", noWidth, 2, 2},
        {"Huge", huge, 0, 1},                  {"BoxPastRange", edge, 0, 0},
        {"Type5", ok, 5, 1},                   {"Type6", ok, 6, 1},
        {"TypeNegative", ok, -1, 0},           {"BadTransType", ok, 1, 3},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuf out{1, 2, 3};
        EXPECT_EQ(GI_Create(out, c.picture, c.frameType, c.transType, true), 0);
        // A refused call returns 0 and leaves the caller's buffer as it was.
        EXPECT_EQ(out, (ByteBuf{1, 2, 3}));
    }
}

TEST(GIEncode, LayerEncodersYieldOncePerLayerSkippedOrNot)
{
    // The middle layer is empty and gets skipped, yet it must still yield.
    const std::vector<ImageBuf> layers = {Picture(1, 1, {kWhite}), ImageBuf{}, Picture(1, 1, {0x80FFFFFF})};
    for (int32_t count : {1, 3}) {
        WorkRecorder work;
        // Room for the header and the table has to exist before the call: 64 bytes plus 32 for
        // each layer.
        ByteBuf out(64 + 32 * count, 0);
        GI_EncodeType12(out, layers, count);
        EXPECT_EQ(work.yields, count);
    }
    WorkRecorder work;
    ByteBuf out(128, 0);
    GI_EncodeType3(out, {ImageBuf{}, Picture(1, 1, {kWhite})});
    EXPECT_EQ(work.yields, 2);
}

// A row is a string of counts. 0x80 + n starts a run of n stored pixels, a value from 1 to 127
// skips that many clear ones, and 0 ends the row; a row with nothing visible is the single byte
// 0x80. Counts stop at 127, so longer stretches are split: 200 clear pixels become 0x7F, 0x49 (127
// + 73), and 130 alphas become 0xFF with 127 values, then 0x83 with 3.
TEST(GIEncode, RowEncodings)
{
    struct Row {
        std::string name;
        std::vector<uint32_t> pixels;
        // 2 stores a 565 word per pixel, 1 stores a single byte.
        int32_t pixelBytes;
        // With one-byte pixels, true stores the alpha byte unchanged as a palette index, while
        // false stores it as inverted six-bit alpha: 0xC8 gives 63 - 50 = 13.
        bool index;
        ByteBuf expected;
    };
    const auto many = [](size_t n, uint32_t c) { return std::vector<uint32_t>(n, c); };
    const auto join = [](std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // A pixel is skipped only when its whole value is zero. In AlphaZeroColourInsideRun the first
    // pixel has colour but no alpha, so it joins the run and is written as 0; in AllAlphaZero no
    // pixel has enough alpha to show, and the row collapses to 0x80.
    const std::vector<Row> rows = {
        {"OpaqueClearOpaque", {kWhite, kClear, kWhite}, 2, false,
         Bytes{}.B({0x81}).W(0xFFFF).B({1, 0x81}).W(0xFFFF).B({0}).b},
        {"AllAlphaZero", {0x00FF0000, 0x00000001}, 2, false, {0x80}},
        {"AlphaZeroColourInsideRun", {0x00FF0000, kWhite}, 2, false, Bytes{}.B({0x82}).W(0).W(0xFFFF).B({0}).b},
        {"Alpha130", many(130, kWhite), 1, false, Bytes{}.B({0xFF}).Fill(127, {0}).B({0x83, 0, 0, 0, 0}).b},
        {"Skip200ThenOpaque", join(many(200, kClear), {kWhite}), 2, false,
         Bytes{}.B({0x7F, 0x49, 0x81}).W(0xFFFF).B({0}).b},
        {"TrailingSkip", {kWhite, kClear, kClear}, 2, false, Bytes{}.B({0x81}).W(0xFFFF).B({2, 0}).b},
        {"Run127", many(127, kRed), 2, false, Bytes{}.B({0xFF}).Fill(127, {0x00, 0xF8}).B({0}).b},
        {"Run128", many(128, kRed), 2, false, Bytes{}.B({0xFF}).Fill(127, {0x00, 0xF8}).B({0x81, 0x00, 0xF8, 0}).b},
        {"Skip127", join(many(127, kClear), {kRed}), 2, false, Bytes{}.B({0x7F, 0x81}).W(0xF800).B({0}).b},
        {"TrailingSkip127", join({kRed}, many(127, kClear)), 2, false, Bytes{}.B({0x81}).W(0xF800).B({0x7F, 0}).b},
        {"PartialAlpha", {0xC8402010}, 1, false, {0x81, 63 - 0xC8 / 4, 0}},
        {"IndexForm", {0x05000000, kClear, 0x07000000}, 1, true, {0x81, 5, 1, 0x81, 7, 0}},
        {"Empty", {}, 2, false, {0x80}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int32_t w = static_cast<int32_t>(r.pixels.size());
        const ImageBuf p = Picture(w, 1, r.pixels);
        ByteBuf out(static_cast<size_t>(w) * 4 + 8, 0xEE);
        // Writing starts at byte 3 so that the 0xEE before it can reveal a write in front of the
        // row.
        ASSERT_EQ(GI_EncodeRow(out, 3, p.Buf, 0, w, r.pixelBytes, r.index), static_cast<int32_t>(r.expected.size()));
        EXPECT_EQ(ByteBuf(out.begin() + 3, out.begin() + 3 + static_cast<ptrdiff_t>(r.expected.size())), r.expected);
        EXPECT_EQ(out[2], 0xEE);
    }
}

TEST(GIEncode, RowRefusesWhatDoesNotFit)
{
    const ImageBuf p = Picture(4, 1, {kWhite, kWhite, kWhite, kWhite});
    ByteBuf out(64, 0xEE);
    EXPECT_EQ(GI_EncodeRow(out, 0, p.Buf, 4, 4, 2, false), 0);    // row past the pixels
    EXPECT_EQ(GI_EncodeRow(out, 0, p.Buf, -4, 4, 2, false), 0);
    // Only 4 bytes remain, while even the plain run of four pixels needs 1 + 8 + 1 = 10.
    EXPECT_EQ(GI_EncodeRow(out, 60, p.Buf, 0, 4, 2, false), 0);   // no room for the longest form
    EXPECT_EQ(GI_EncodeRow(out, -1, p.Buf, 0, 4, 2, false), 0);
    EXPECT_EQ(out, ByteBuf(64, 0xEE));
}

TEST(GIEncode, LayerStreamTakesTopRowFirst)
{
    ByteBuf stream;
    EXPECT_EQ(GI_EncodeRows(stream, Picture(1, 1, {kWhite}).Buf, 1, 1, 2, false), 20);
    EXPECT_EQ(stream, Bytes{}.Sub(4, 1, 1).B({0x81}).W(0xFFFF).B({0}).b);
    // Reuses the filled stream, so the result also shows that earlier contents are discarded. The
    // first row is clear and takes one byte, the second takes four, giving 5 row bytes and 21 in
    // total.
    EXPECT_EQ(GI_EncodeRows(stream, Picture(1, 2, {kClear, kRed}).Buf, 1, 2, 2, false), 21);
    EXPECT_EQ(stream, Bytes{}.Sub(5, 1, 2).B({0x80, 0x81}).W(0xF800).B({0}).b);
    // Two pixels need 8 bytes, not 7. Unlike GI_Create, this function empties its output when it
    // refuses.
    EXPECT_EQ(GI_EncodeRows(stream, ByteBuf(7), 1, 2, 2, false), 0);
    EXPECT_TRUE(stream.empty());
}

TEST(GIEncode, PixelHelpers)
{
    struct C565 {
        uint8_t b, g, r;
        uint16_t v;
    };
    // 7 and 8, and for green 3 and 4, sit on either side of the first step. Grey 128 gives 15, 31,
    // 15, one less per channel than a plain shift's 16, 32, 16.
    for (const C565& c : std::vector<C565>{{0, 0, 255, 0xF800},
                                          {255, 0, 0, 0x1F},
                                          {0, 255, 0, 0x7E0},
                                          {255, 255, 255, 0xFFFF},
                                          {0, 0, 0, 0},
                                          {7, 0, 7, 0},
                                          {8, 0, 8, 0x0801},
                                          {0, 3, 0, 0},
                                          {0, 4, 0, 0x20},
                                          {128, 128, 128, 0x7BEF}}) {
        SCOPED_TRACE(testing::Message() << int(c.b) << "," << int(c.g) << "," << int(c.r));
        // The result is signed, so the expected value is cast as well; otherwise 0xF800 would be
        // compared with -2048.
        EXPECT_EQ(RGBto565(c.b, c.g, c.r), static_cast<int16_t>(c.v));
    }
    // Computed as 63 - alpha / 4 with integer division, so 0 to 3 share the value 63 and opaque is
    // 0.
    EXPECT_EQ(AlphaTo6(255), 0);
    EXPECT_EQ(AlphaTo6(0), 63);
    EXPECT_EQ(AlphaTo6(4), 62);
    EXPECT_EQ(AlphaTo6(3), 63);
    // Moves from the first value to the second by alpha / 255, rounded to the nearest whole
    // number.
    EXPECT_EQ(BlendByte(9, 200, 0), 9);
    EXPECT_EQ(BlendByte(9, 200, 255), 200);
    EXPECT_EQ(BlendByte(0, 255, 128), 128);
    EXPECT_EQ(BlendByte(0, 100, 128), 50);   // 50.196
    EXPECT_EQ(BlendByte(0, 1, 128), 1);      // 0.502
    EXPECT_EQ(BlendByte(255, 0, 128), 127);  // 127.0
    ByteBuf b(3, 0);
    Buf_WriteWord(b, 1, static_cast<int16_t>(0xF800));
    // The word would need bytes 2 and 3 of a 3-byte buffer. Nothing is written, not even the half
    // that fits, and the buffer does not grow.
    Buf_WriteWord(b, 2, 7);  // does not fit
    EXPECT_EQ(b, (ByteBuf{0, 0x00, 0xF8}));
}

TEST(GIEncode, LayerTables)
{
    // Indexed by frame type, 0 to 6; types outside that range have no layers.
    const std::vector<int32_t> counts = {1, 1, 3, 2, 2, 1, 1};
    for (int32_t t = 0; t < 7; ++t)
        EXPECT_EQ(GI_LayerCount(t), counts[static_cast<size_t>(t)]);
    EXPECT_EQ(GI_LayerCount(7), 0);
    EXPECT_EQ(GI_LayerCount(-1), 0);
    // Layers are numbered from 1 here, so the position is 64 + 32 * (n - 1). Anything but 1 to 3
    // gives 0.
    EXPECT_EQ(GI_LayerEntryPos(1), 64);
    EXPECT_EQ(GI_LayerEntryPos(2), 96);
    EXPECT_EQ(GI_LayerEntryPos(3), 128);
    EXPECT_EQ(GI_LayerEntryPos(0), 0);
    EXPECT_EQ(GI_LayerEntryPos(4), 0);
}

TEST(GIEncode, QuantizeKeepsEachPixelsColourInItsAlphaByte)
{
    const ImageBuf p = Picture(3, 2, {kRed, kBlue, kClear, 0x80102030, kWhite, kRed}, 7, 8);
    const ImageBuf q = GI_Quantize(p);
    ASSERT_EQ(q.Buf.size(), p.Buf.size());
    // 256 entries of four bytes.
    EXPECT_EQ(q.PaletteSize, 1024);
    EXPECT_EQ(q.StartX, 0);
    for (size_t i = 0; i < 6; ++i) {
        // The colour bytes are cleared and the index goes into the alpha byte, which is where
        // GI_EncodeRow reads it in index form.
        EXPECT_EQ(q.Buf[i * 4] | q.Buf[i * 4 + 1] | q.Buf[i * 4 + 2], 0);
        const uint8_t* c = q.Palette.data() + q.Buf[i * 4 + 3] * 4;  // red, green, blue, alpha
        // The palette holds red first and the picture blue first, hence the swapped order. Five
        // distinct colours fit the palette, so they must come back exactly, alpha included.
        EXPECT_EQ((ByteBuf{c[2], c[1], c[0], c[3]}), ByteBuf(p.Buf.begin() + i * 4, p.Buf.begin() + i * 4 + 4));
    }
    const ImageBuf none = GI_ToIndexed8(ImageBuf{});
    EXPECT_TRUE(none.Buf.empty());
    // Even an empty picture gets a full-size palette, filled with zeros.
    EXPECT_EQ(none.Palette, ByteBuf(1024, 0));
}

TEST(GIEncode, CropToNonEmptyBox)
{
    // The box covers columns 1 to 2 and rows 1 to 2, so the origin moves from (-5, 10) to (-4,
    // 11). The pixel 0x00000001 has no alpha but still counts as content, and the clear pixel
    // inside the box is kept.
    const ImageBuf p = Picture(4, 3, {kClear, kClear, kClear, kClear, kClear, kRed, 0x00000001, kClear, kClear,
                                      kClear, kBlue, kClear},
                               -5, 10);
    const ImageBuf c = ImageBuf_Crop(p);
    EXPECT_EQ(c.StartX, -4);
    EXPECT_EQ(c.StartY, 11);
    EXPECT_EQ(c.Width, 2);
    EXPECT_EQ(c.Height, 2);
    EXPECT_EQ(c.Buf, Picture(2, 2, {kRed, 0x00000001, kClear, kBlue}).Buf);
    const ImageBuf empty = ImageBuf_Crop(Picture(2, 2, {kClear, kClear, kClear, kClear}, 3, 3));
    EXPECT_EQ(empty.Width, 0);
    EXPECT_EQ(empty.StartX, 0);
    EXPECT_TRUE(empty.Buf.empty());
}

TEST(GIEncode, RandomPicturesGiConsistentStreams)
{
    // A fixed seed repeats the same sequence on every run, so a failing round can be reproduced.
    uint32_t seed = 99;
    const auto next = [&](uint32_t n) {
        seed = seed * 1664525 + 1013904223;
        // Drops the low eight bits, which repeat with short periods in a generator of this kind.
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 300; ++round) {
        const auto w = static_cast<int32_t>(next(40)), h = static_cast<int32_t>(next(40));
        std::vector<uint32_t> px(static_cast<size_t>(w) * h);
        // The last alpha is drawn once per picture, so its pixels mix clear, opaque, half and one
        // shared odd value.
        const uint32_t alphas[] = {0, 0xFF, 0x80, next(256)};
        // About one colour in eight is forced to zero, which together with alpha 0 produces fully
        // clear pixels to skip and crop.
        for (uint32_t& c : px)
            c = alphas[next(4)] << 24 | next(1u << 24) * (next(8) != 0);
        const ImageBuf p = Picture(w, h, px, static_cast<int32_t>(next(100)) - 50, static_cast<int32_t>(next(100)));
        const auto type = static_cast<int32_t>(next(5)), trans = static_cast<int32_t>(next(3));
        SCOPED_TRACE(testing::Message() << w << "x" << h << " type " << type << " trans " << trans);
        ByteBuf out;
        const int32_t len = GI_Create(out, p, type, trans, next(2) != 0);
        if (w == 0 || h == 0) {
            EXPECT_EQ(len, 0);
            continue;
        }
        ASSERT_EQ(static_cast<size_t>(len), out.size());
        ASSERT_EQ(Buf_ReadLong(out, 0), 26983);
        const int32_t count = Buf_ReadLong(out, 44);
        ASSERT_EQ(count, GI_LayerCount(type));
        // Layers lie one after another from the end of the table to the end of the stream.
        int32_t at = 64 + 32 * count;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t offset = Buf_ReadLong(out, 64 + 32 * i), size = Buf_ReadLong(out, 68 + 32 * i);
            // Empty layers are passed over before the offset check because their offset varies: 0
            // for a dropped type-3 layer, 96 for a type-0 picture cropped to nothing.
            if (size == 0)
                continue;
            EXPECT_EQ(offset, at);
            at += size;
            if (type >= 1 && type <= 3) {
                // The sub-header counts the row bytes: all that follows it but a type-3 palette.
                const int32_t palette = type == 3 ? 512 * (i + 1) : 0;
                EXPECT_EQ(Buf_ReadLong(out, offset), size - 16 - palette);
                // Right edge minus left edge from the layer's own entry, since a cropped layer can
                // be narrower than the picture.
                const int32_t width = Buf_ReadLong(out, 80 + 32 * i) - Buf_ReadLong(out, 72 + 32 * i);
                EXPECT_EQ(Buf_ReadLong(out, offset + 4), width);
            }
        }
        // No bytes may follow the last layer.
        EXPECT_EQ(at, len);
    }
}
