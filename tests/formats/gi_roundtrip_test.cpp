#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <random>
#include <sstream>
#include <string>

#include "formats/gai.h"
#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "formats/zlblock.h"
#include "platform/graphics/vxgf.h"
#include "support/gi_precision.h"
#include "support/gi_stream.h"
#include "support/picture.h"

namespace {

// 300 x 9 at (-7, 12), top row first: empty rows, runs of 127 and 128 opaque pixels,
// opaque, clear and partly transparent pixels side by side, clear pixels with colour,
// and a transparent border for the crop. A few colours only, alpha levels among them.
ImageBuf Sample()
{
    const int w = 300, h = 9;
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, 0xFF123456};
    const uint32_t partial[] = {0x01FFFFFF, 0x40FF8000, 0x80FFFFFF, 0xC8204060, 0xFE0000FF};
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    const auto row = [&](int y) { return px.begin() + y * w; };
    std::fill(row(1) + 2, row(1) + 129, colours[0]);                   // 127
    std::fill(row(2) + 1, row(2) + 129, colours[1]);                   // 128
    std::fill(row(2) + 130, row(2) + 299, partial[2]);
    for (int x = 1; x < w - 1; ++x)
        row(3)[x] = x % 3 == 0 ? 0 : x % 3 == 1 ? colours[x / 3 % 5] : partial[x / 3 % 5];
    for (int x = 1; x < w - 1; ++x)
        row(4)[x] = partial[x % 5];
    for (int x = 3; x < w - 1; ++x)
        row(6)[x] = x % 2 ? 0x00FF00FF : colours[4];                    // clear, with colour
    std::fill(row(7) + 1, row(7) + 255, colours[3]);                   // 254: a skip-free long row
    return Picture(w, h, px, -7, 12);
}

// The same picture made opaque, for the 16-bit frame type 0.
ImageBuf Opaque(ImageBuf p)
{
    for (size_t i = 3; i < p.Buf.size(); i += 4)
        p.Buf[i] = 255;
    return p;
}

// Frames as another writer may store them, in one box: every stored value where a layer
// has few, otherwise a spread of them. Partial alpha at all 64 stored levels over every
// 5:6:5 code, premultiplied colour above its alpha among them.
constexpr int32_t kX = 100, kY = 50, kW = 66, kH = 64;

ByteBuf Code(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

std::vector<ByteBuf> ForeignFrames()
{
    using gi_test::Layer;
    std::mt19937 rng(52);
    const auto any = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto raw = [&](size_t n) {
        ByteBuf b(n);
        for (uint8_t& v : b)
            v = static_cast<uint8_t>(any(256));
        return b;
    };
    // Columns 0 to 63 partly transparent, 64 and 65 opaque; some pixels clear.
    const auto partial = [](int32_t x, int32_t) { return x < 64; };
    const auto clear = [&](int32_t x, int32_t y) { return (x * 7 + y * 3) % 23 == 0; };
    const auto premultiplied = [](int32_t x, int32_t y) { return (y + x) % 32 << 11 | y << 5 | (31 - y % 32); };
    std::vector<ByteBuf> opaque(kW * kH);
    for (ByteBuf& c : opaque)
        c = Code(any(65536));
    const auto pixel = [&](bool wanted, ByteBuf value) { return wanted ? value : ByteBuf{}; };

    const Layer raw565{kX, kY, kW, kH, raw(size_t{kW} * kH * 2)};
    const Layer raw32{kX, kY, kW, kH, raw(size_t{kW} * kH * 4)};
    const Layer colour1{kX, kY, kW, kH, gi_test::Stream(kW, kH, [&](int32_t x, int32_t y) {
                            return pixel(!clear(x, y), opaque[y * kW + x]);
                        })};
    std::vector<Layer> type2 = {
        {kX, kY, kW, kH,
         gi_test::Stream(kW, kH, [&](int32_t x, int32_t y) { return pixel(!partial(x, y) && !clear(x, y), opaque[y * kW + x]); })},
        {kX, kY, kW, kH,
         gi_test::Stream(kW, kH, [&](int32_t x, int32_t y) { return pixel(partial(x, y) && !clear(x, y), Code(premultiplied(x, y))); })},
        {kX, kY, kW, kH, gi_test::Stream(kW, kH, [&](int32_t x, int32_t y) {
             return pixel(partial(x, y) && !clear(x, y), {static_cast<uint8_t>(x)});
         })}};
    ByteBuf palette565(512), paletteAlpha(1024);
    for (int e = 0; e < 256; ++e) {
        const ByteBuf c = Code(any(65536));
        std::copy(c.begin(), c.end(), palette565.begin() + e * 2);
        const ByteBuf p = Code(e % 3 ? any(65536) : 0xF800 | any(2048));  // red at its top now and then
        paletteAlpha[e * 4] = p[0], paletteAlpha[e * 4 + 1] = p[1], paletteAlpha[e * 4 + 2] = static_cast<uint8_t>(e % 64);
    }
    // Index 0 is a skip in these streams.
    const auto index = [](int32_t x, int32_t y) { return static_cast<uint8_t>(1 + (x + kW * y) % 255); };
    std::vector<Layer> type3 = {
        {kX, kY, kW, kH, gi_test::Stream(kW, kH, [&](int32_t x, int32_t y) {
             return pixel(!partial(x, y) && !clear(x, y), {index(x, y)});
         }, palette565)},
        {kX, kY, kW, kH, gi_test::Stream(kW, kH, [&](int32_t x, int32_t y) {
             return pixel(partial(x, y) && !clear(x, y), {index(x, y)});
         }, paletteAlpha)}};
    // Every alpha level, index 0 a colour and the clear entry one with colour.
    ByteBuf palette = raw(1024);
    for (int e = 0; e < 256; ++e)
        palette[e * 4 + 3] = static_cast<uint8_t>(e + 1);
    return {gi_test::Gi(0, kX, kY, kW, kH, {raw565}),
            gi_test::Gi(0, kX, kY, kW, kH, {raw32}, true),
            gi_test::Gi(1, kX, kY, kW, kH, {colour1}),
            gi_test::Gi(2, kX, kY, kW, kH, type2),
            gi_test::Gi(3, kX, kY, kW, kH, type3),
            gi_test::Gi(4, kX, kY, kW, kH, {{kX, kY, kW, kH, raw(size_t{kW} * kH)}, {0, 0, 0, 0, palette}})};
}

ImageBuf Decoded(const ByteBuf& gi)
{
    ImageBuf img;
    GI_Read(img, gi, 0);
    return img;
}

int32_t ClassOf(const ImageBuf& img) { return VXGF_DetectTransType(img.Buf.data(), img.Buf.size()); }

// The first pixel where two pictures differ, as text; empty when they are the same.
std::string FirstDifference(const ImageBuf& got, const ImageBuf& want)
{
    if (got.Width != want.Width || got.Height != want.Height)
        return "size " + std::to_string(got.Width) + " x " + std::to_string(got.Height);
    for (int32_t y = 0; y < want.Height; ++y)
        for (int32_t x = 0; x < want.Width; ++x)
            if (PixelAt(got, x, y) != PixelAt(want, x, y)) {
                std::ostringstream text;
                text << "pixel " << x << ", " << y << ": " << std::hex << PixelAt(got, x, y) << " for "
                     << PixelAt(want, x, y);
                return text.str();
            }
    return {};
}

} // namespace

// What the reader makes of a frame, written again in its own type, reads back pixel for
// pixel: an opened file saved unchanged keeps its pictures.
TEST(GIRoundTrip, AReadFrameWrittenAgainReadsTheSame)
{
    const std::vector<ByteBuf> foreign = ForeignFrames();
    const char* const names[] = {"type 0, 5:6:5", "type 0, 32-bit", "type 1", "type 2", "type 3", "type 4"};
    for (size_t i = 0; i < foreign.size(); ++i)
        for (bool crop : {false, true}) {
            SCOPED_TRACE(testing::Message() << names[i] << ", GI, crop " << crop);
            const ImageBuf first = Decoded(foreign[i]);
            ASSERT_GT(first.Width, 0);
            ByteBuf again;
            ASSERT_GT(GI_Create(again, first, first.FrameType, ClassOf(first), crop), 0);
            EXPECT_EQ(FirstDifference(Decoded(again), first), "");
        }
    for (bool packed : {false, true}) {
        std::vector<ByteBuf> data = foreign;
        if (packed)
            for (ByteBuf& d : data) {
                ByteBuf block;
                ASSERT_TRUE(ZLib_PackBlock(block, d));
                d = std::move(block);
            }
        std::vector<ImageBuf> first, second;
        int32_t x, y, w, h, bg;
        bool wasPacked = !packed, againPacked = !packed;
        ASSERT_EQ(GAI_ReadFrames(gi_test::Gai(kX, kY, kW, kH, false, data), first, x, y, w, h, bg, &wasPacked), 6);
        EXPECT_EQ(wasPacked, packed);
        for (bool crop : {false, true}) {
            ByteBuf file;
            ASSERT_TRUE(GAI_Write(file, x, y, w, h, first, 6, false, packed, crop));
            ASSERT_EQ(GAI_ReadFrames(file, second, x, y, w, h, bg, &againPacked), 6);
            EXPECT_EQ(againPacked, packed);
            for (size_t i = 0; i < foreign.size(); ++i) {
                SCOPED_TRACE(testing::Message() << names[i] << ", GAI packed " << packed << ", crop " << crop);
                EXPECT_EQ(second[i].FrameType, first[i].FrameType);
                EXPECT_EQ(FirstDifference(second[i], first[i]), "");
            }
        }
    }
}

TEST(GIRoundTrip, DecodesWhatWasEncoded)
{
    struct Case {
        int32_t type, trans;
    };
    const std::vector<Case> cases = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 2}};
    for (const Case& c : cases)
        for (bool crop : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " class " << c.trans << " crop " << crop);
            const ImageBuf src = c.type == 0 && c.trans == 0 ? Opaque(Sample()) : Sample();
            ByteBuf gi;
            ASSERT_GT(GI_Create(gi, src, c.type, c.trans, crop), 0);
            ImageBuf back;
            GI_Read(back, gi, 0);
            EXPECT_EQ(back.FrameType, c.type);
            // A type-4 picture keeps no origin: its canvas is sized from the index layer alone.
            ASSERT_EQ(back.StartX, c.type == 4 ? 0 : src.StartX);
            ASSERT_EQ(back.StartY, c.type == 4 ? 0 : src.StartY);
            ASSERT_EQ(back.Width, src.Width);
            ASSERT_EQ(back.Height, src.Height);
            for (int32_t y = 0; y < src.Height; ++y)
                for (int32_t x = 0; x < src.Width; ++x) {
                    SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
                    EXPECT_TRUE(GI_PixelClose(PixelAt(back, x, y), PixelAt(src, x, y), c.type, c.trans))
                        << std::hex << PixelAt(back, x, y) << " from " << PixelAt(src, x, y);
                    if (HasFailure())
                        return;
                }
        }
}
