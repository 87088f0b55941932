#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "support/gi_precision.h"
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

} // namespace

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
