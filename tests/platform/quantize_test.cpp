// The quantiser: indexes and a palette of 256 entries for 32-bit pictures (index 0 clear).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

using Px = std::vector<uint8_t>;

// W x H pixels from f(x, yFromTop), stored bottom row first.
template <class F>
Px Picture(int w, int h, F f)
{
    Px px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 4> c = f(x, y);
            std::copy(c.begin(), c.end(), px.begin() + (static_cast<ptrdiff_t>(h - 1 - y) * w + x) * 4);
        }
    return px;
}

struct Indexed {
    Px indexes, palette;
};

Indexed Quantize(const Px& src, int w, int h)
{
    Indexed q{Px(static_cast<size_t>(w) * h, 0xEE), Px(1024, 0xEE)};
    VXGF_RGBAtoIndexed8(q.indexes.data(), q.indexes.size(), q.palette.data(), q.palette.size(), src.data(),
                        src.size(), w, h);
    return q;
}

// Mean absolute channel difference between each visible pixel and its palette entry;
// every alpha-0 pixel must have index 0 and no visible one may.
double MeanError(const Px& src, int w, int h, const Indexed& q)
{
    double sum = 0;
    size_t visible = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = src.data() + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            const uint8_t index = q.indexes[static_cast<size_t>(y) * w + x];
            EXPECT_EQ(index == 0, s[3] == 0);
            if (s[3] == 0)
                continue;
            const uint8_t* c = q.palette.data() + index * 4;  // red, green, blue, alpha
            sum += std::abs(c[0] - s[2]) + std::abs(c[1] - s[1]) + std::abs(c[2] - s[0]) + std::abs(c[3] - s[3]);
            ++visible;
        }
    return visible ? sum / static_cast<double>(visible * 4) : 0;
}

} // namespace

TEST(Quantize, IndexesFewColoursExactly)
{
    // 255 distinct visible colours, alpha among them, and transparent pixels of any colour.
    const int w = 32, h = 9;
    const Px src = Picture(w, h, [](int x, int y) {
        const int i = y * 32 + x;
        if (i >= 255 && i % 2)
            return std::array<uint8_t, 4>{uint8_t(i), 7, 7, 0};
        const int c = i % 255;
        return std::array<uint8_t, 4>{uint8_t(c * 7), uint8_t(c / 3), 200, uint8_t(c % 2 ? 255 : c / 2 + 1)};
    });
    const Indexed q = Quantize(src, w, h);
    EXPECT_EQ(MeanError(src, w, h, q), 0.0);
    EXPECT_EQ(Px(q.palette.begin(), q.palette.begin() + 4), Px(4, 0));
    std::set<uint8_t> used(q.indexes.begin(), q.indexes.end());
    EXPECT_EQ(used.size(), 256u);
    // Rows top first: the first index is the top-left pixel's, colour 0.
    EXPECT_EQ(q.palette[q.indexes[0] * 4 + 2], 0);
    EXPECT_EQ(q.palette[q.indexes[0] * 4 + 0], 200);
}

TEST(Quantize, ReducesManyColoursDeterministically)
{
    struct Case {
        const char* name;
        int w, h;
        std::array<uint8_t, 4> (*f)(int, int);
        double maxError;
    };
    const std::vector<Case> cases = {
        {"Gradient", 64, 64,
         [](int x, int y) { return std::array<uint8_t, 4>{uint8_t(x * 4), uint8_t(y * 4), uint8_t(x + y), 255}; }, 3},
        // Two colours over every alpha: only alpha tells most of them apart.
        {"AlphaRamp", 256, 2,
         [](int x, int y) { return std::array<uint8_t, 4>{uint8_t(y * 255), 0, 0, uint8_t(x)}; }, 0.5},
        // More colours than the cut takes at full precision.
        {"ManyColours", 512, 256,
         [](int x, int y) {
             return std::array<uint8_t, 4>{uint8_t(x), uint8_t(y), uint8_t(x >> 8 ? 200 : 40), 255};
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Px src = Picture(c.w, c.h, c.f);
        const Indexed q = Quantize(src, c.w, c.h);
        EXPECT_LT(MeanError(src, c.w, c.h, q), c.maxError);
        EXPECT_EQ(Px(q.palette.begin(), q.palette.begin() + 4), Px(4, 0));
        const Indexed again = Quantize(src, c.w, c.h);
        EXPECT_EQ(again.indexes, q.indexes);
        EXPECT_EQ(again.palette, q.palette);
    }
}

TEST(Quantize, IndexingRefusesShortBuffers)
{
    const Px src(16, 255);
    Px indexes(4, 0xEE), palette(1024, 0xEE);
    VXGF_RGBAtoIndexed8(indexes.data(), 3, palette.data(), palette.size(), src.data(), src.size(), 2, 2);
    VXGF_RGBAtoIndexed8(indexes.data(), 4, palette.data(), 1023, src.data(), src.size(), 2, 2);
    VXGF_RGBAtoIndexed8(indexes.data(), 4, palette.data(), palette.size(), src.data(), 15, 2, 2);
    VXGF_RGBAtoIndexed8(indexes.data(), 4, palette.data(), palette.size(), src.data(), src.size(), -2, -2);
    EXPECT_EQ(indexes, Px(4, 0xEE));
    EXPECT_EQ(palette, Px(1024, 0xEE));
    // Nothing visible: every index 0, the palette all zero.
    const Px clear(16, 0);
    VXGF_RGBAtoIndexed8(indexes.data(), 4, palette.data(), palette.size(), clear.data(), clear.size(), 2, 2);
    EXPECT_EQ(indexes, Px(4, 0));
    EXPECT_EQ(palette, Px(1024, 0));
}

// A photo-like sprite (a soft-edged disc of noisy gradients, some 40 000 colours): the
// palette fits the colour as it shows, premultiplied by its alpha, and each pixel takes
// its nearest entry (the plain median cut left 26).
TEST(Quantize, FitsPhotoLikeColoursClosely)
{
    const int n = 256;
    uint32_t seed = 99;
    const Px src = Picture(n, n, [&](int x, int y) {
        seed = seed * 1664525 + 1013904223;
        const double d = std::hypot(x - 128.0, y - 128.0);
        const int alpha = d < 100 ? 255 : d < 120 ? static_cast<int>((120 - d) * 255 / 20) : 0;
        const int noise = static_cast<int>(seed >> 28);
        return std::array<uint8_t, 4>{uint8_t(x + noise), uint8_t(y + noise), uint8_t((x + y) / 2), uint8_t(alpha)};
    });
    const Indexed q = Quantize(src, n, n);
    double sum = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint8_t* s = src.data() + (static_cast<size_t>(n - 1 - y) * n + x) * 4;
            const uint8_t* c = q.palette.data() + q.indexes[static_cast<size_t>(y) * n + x] * 4;
            if (s[3] == 0)
                continue;
            for (int k = 0; k < 3; ++k) {
                const double e = s[2 - k] * s[3] / 255.0 - c[k] * c[3] / 255.0;
                sum += e * e;
            }
            sum += (s[3] - c[3]) * (s[3] - c[3]);
        }
    const double mse = sum / (4.0 * n * n);
    EXPECT_LT(mse, 18.0) << mse;
}
