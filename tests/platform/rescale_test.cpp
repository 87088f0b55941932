/*
 * Checks VXGF_Rescale in two ways: against result bytes worked out by hand, and against a slow
 * floating-point model. Pictures are four bytes per pixel (blue, green, red, alpha) without row
 * padding. Fill and Random build sources, Rescale makes the call with exact buffer sizes, and At
 * reads pixels back. For the model, Weights gives the shares along one axis, Reference combines
 * both axes per pixel, and ExpectNearReference compares the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/vxgf.h"

namespace {

using Px = std::vector<uint8_t>;
using Bgra = std::array<uint8_t, 4>;

Px Fill(int w, int h, Bgra c)
{
    Px px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        std::copy(c.begin(), c.end(), px.begin() + static_cast<ptrdiff_t>(i));
    return px;
}

Bgra At(const Px& px, int w, int x, int y)
{
    Bgra c;
    std::copy_n(px.begin() + (static_cast<ptrdiff_t>(y) * w + x) * 4, 4, c.begin());
    return c;
}

// The 0xEE filling makes bytes the call leaves unwritten stand out when the caller compares the
// picture.
Px Rescale(const Px& src, int sW, int sH, int dW, int dH)
{
    Px dst(static_cast<size_t>(dW) * dH * 4, 0xEE);
    EXPECT_TRUE(VXGF_Rescale(dst.data(), dst.size(), dW, dH, src.data(), src.size(), sW, sH));
    return dst;
}

// std::mt19937 yields the same sequence for a seed on every platform, so a failing picture can be
// made again. Clear pixels keep random colour bytes, which would show if they were given any
// weight.
Px Random(int w, int h, uint32_t seed)
{
    std::mt19937 rng(seed);
    Px px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        // A quarter of the pixels clear, some partly transparent.
        const uint32_t v = rng();
        px[i] = static_cast<uint8_t>(i % 4 == 3 ? (v % 4 == 0 ? 0 : v % 3 == 0 ? 255 : v >> 8) : v >> 8);
    }
    return px;
}

// The weights of one axis in floating point, written from the definition: the
// covered part of each source pixel when shrinking, linear between the two nearest
// centres when enlarging.
std::vector<std::vector<double>> Weights(int s, int d)
{
    std::vector<std::vector<double>> w(d, std::vector<double>(s, 0.0));
    for (int i = 0; i < d; ++i) {
        if (s == d) {
            w[i][i] = 1;
        } else if (s > d) {
            // Source pixel j covers j to j + 1, and its weight is the overlap with from..to. For 7
            // to 3, i = 0 spans 0 to 2.333 and gives the weights 1, 1 and 0.333. They add up to s
            // / d, not 1, so Reference has to divide by the sum.
            const double from = double(i) * s / d, to = double(i + 1) * s / d;
            for (int j = 0; j < s; ++j)
                w[i][j] = std::max(0.0, std::min(to, j + 1.0) - std::max(from, double(j)));
        } else {
            const double u = std::clamp((i + 0.5) * s / d - 0.5, 0.0, s - 1.0);
            const int j = std::min(static_cast<int>(u), s - 1);
            const double f = u - j;
            w[i][j] += 1 - f;
            // At the far edge u is clamped to s - 1, so f is 0 and j + 1 would lie past the row;
            // the condition keeps that write out. For 5 to 11, i = 10 gives 4.27, clamped to 4.
            if (f > 0)
                w[i][j + 1] += f;
        }
    }
    return w;
}

Px Reference(const Px& src, int sW, int sH, int dW, int dH)
{
    const auto wx = Weights(sW, dW), wy = Weights(sH, dH);
    Px dst(static_cast<size_t>(dW) * dH * 4);
    for (int y = 0; y < dH; ++y)
        for (int x = 0; x < dW; ++x) {
            double sum = 0, a = 0, c[3] = {0, 0, 0};
            for (int j = 0; j < sH; ++j)
                for (int i = 0; i < sW; ++i) {
                    // The row weight does not depend on i, so a zero rules out the whole source
                    // row. This keeps the larger cases affordable.
                    if (wy[y][j] == 0)
                        break;
                    const double w = wx[x][i] * wy[y][j];
                    if (w == 0)
                        continue;
                    const Bgra p = At(src, sW, i, j);
                    sum += w;
                    a += w * p[3];
                    // Colour counts in proportion to alpha, so a clear pixel adds none. Opaque
                    // white and clear black at equal weight give alpha 127.5, rounded to 128, and
                    // colour 255, not 127.5.
                    for (int k = 0; k < 3; ++k)
                        c[k] += w * p[3] * p[k];
                }
            uint8_t* out = dst.data() + (static_cast<size_t>(y) * dW + x) * 4;
            out[3] = static_cast<uint8_t>(std::floor(a / sum + 0.5));
            // Testing the rounded alpha avoids dividing by a zero sum, and also turns a pixel
            // whose alpha rounds down to 0 into four zero bytes.
            for (int k = 0; k < 3; ++k)
                out[k] = out[3] ? static_cast<uint8_t>(std::floor(c[k] / a + 0.5)) : 0;
        }
    return dst;
}

// Equal to the reference up to 1 per channel (ties may round either way).
void ExpectNearReference(const Px& src, int sW, int sH, int dW, int dH)
{
    const Px got = Rescale(src, sW, sH, dW, dH), want = Reference(src, sW, sH, dW, dH);
    for (int y = 0; y < dH; ++y)
        for (int x = 0; x < dW; ++x) {
            const Bgra g = At(got, dW, x, y), w = At(want, dW, x, y);
            ASSERT_LE(std::abs(g[3] - w[3]), 1) << sW << "x" << sH << " -> " << dW << "x" << dH << " at " << x
                                                << "," << y;
            if (g[3] == 0) {
                EXPECT_EQ(g, (Bgra{0, 0, 0, 0}));
                continue;
            }
            if (w[3] == 0)
                continue;  // a tie at alpha 0.5: the reference has no colour to compare
            for (int k = 0; k < 3; ++k)
                ASSERT_LE(std::abs(g[k] - w[k]), 1) << sW << "x" << sH << " -> " << dW << "x" << dH << " at " << x
                                                    << "," << y << " channel " << k;
        }
}

} // namespace

// dst really has 64 bytes in each case; what varies is the size passed in. A 4 x 5 source or a 5 x
// 4 destination would need 80. The 0xEE bytes must survive, so the checks have to come before the
// first write.
TEST(Rescale, RefusesBadSizesAndShortBuffersLeavingTheDestination)
{
    const Px src = Fill(4, 4, {1, 2, 3, 4});
    struct Case {
        int dW, dH;
        size_t dstBytes;
        int sW, sH;
        size_t srcBytes;
    } cases[] = {
        {0, 4, 64, 4, 4, 64},  {4, 0, 64, 4, 4, 64},  {-1, 4, 64, 4, 4, 64}, {4, 4, 64, 0, 4, 64},
        {4, 4, 64, 4, -3, 64}, {4, 4, 63, 4, 4, 64},  {4, 4, 64, 4, 4, 63},  {4, 4, 64, 4, 5, 64},
        {2, 2, 64, 4, 4, 0},   {5, 4, 64, 2, 2, 64},
    };
    for (const Case& c : cases) {
        Px dst(64, 0xEE);
        EXPECT_FALSE(VXGF_Rescale(dst.data(), c.dstBytes, c.dW, c.dH, src.data(), c.srcBytes, c.sW, c.sH))
            << c.dW << "x" << c.dH << " " << c.dstBytes << " " << c.sW << "x" << c.sH << " " << c.srcBytes;
        EXPECT_EQ(dst, Px(64, 0xEE));
    }
    Px dst(64, 0xEE);
    EXPECT_FALSE(VXGF_Rescale(nullptr, 64, 4, 4, src.data(), 64, 4, 4));
    EXPECT_FALSE(VXGF_Rescale(dst.data(), 64, 4, 4, nullptr, 64, 4, 4));
    EXPECT_EQ(dst, Px(64, 0xEE));
}

// Equal sizes are a plain copy: the pixel given alpha 0 and blue 99 keeps its 99, whereas a
// resampled pixel of alpha 0 must be all zero.
TEST(Rescale, EqualSizesCopyEveryByte)
{
    // Clear pixels with colour bytes included.
    Px src = Random(7, 5, 1);
    src[3] = 0, src[0] = 99;
    EXPECT_EQ(Rescale(src, 7, 5, 7, 5), src);
}

TEST(Rescale, OneOpaqueRedAmongThreeClearPixelsIsRedAtAQuarterAlpha)
{
    const Px src = {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Rescale(src, 2, 2, 1, 1), (Px{0, 0, 255, 64}));
}

TEST(Rescale, ClearNeighboursDoNotDarkenEdges)
{
    // White beside clear black: the colour stays white wherever alpha remains.
    const Px src = {255, 255, 255, 255, 0, 0, 0, 0};
    EXPECT_EQ(Rescale(src, 2, 1, 1, 1), (Px{255, 255, 255, 128}));
    const Px up = Rescale(src, 2, 1, 4, 1);
    // The sample points are 0, 0.25, 0.75 and 1 after clamping, so alpha runs 255, 191.25, 63.75,
    // 0 before rounding. The last pixel has no alpha left and so no colour either.
    EXPECT_EQ(up, (Px{255, 255, 255, 255, 255, 255, 255, 191, 255, 255, 255, 64, 0, 0, 0, 0}));
}

TEST(Rescale, OnePixelEnlargedIsUniform)
{
    const Bgra c{10, 20, 30, 200};
    EXPECT_EQ(Rescale(Fill(1, 1, c), 1, 1, 128, 128), Fill(128, 128, c));
}

TEST(Rescale, CheckerboardGivesItsMean)
{
    const Bgra a{10, 20, 30, 255}, b{250, 240, 230, 255};
    Px board;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const Bgra& c = (x + y) % 2 ? a : b;
            board.insert(board.end(), c.begin(), c.end());
        }
    // Each block holds as many a cells as b cells, so blue is (10 + 250) / 2 = 130, and green and
    // red come to 130 too.
    const Bgra mean{130, 130, 130, 255};
    EXPECT_EQ(Rescale(board, 8, 8, 1, 1), Fill(1, 1, mean));
    EXPECT_EQ(Rescale(board, 8, 8, 4, 4), Fill(4, 4, mean));
    EXPECT_EQ(Rescale(board, 8, 8, 2, 4), Fill(2, 4, mean));
    // A checkerboard of alpha: full and clear cells average to half alpha, the full cells' colour.
    Px clear = board;
    for (size_t i = 0; i < clear.size(); i += 4)
        if (clear[i] == 10)
            std::fill_n(clear.begin() + static_cast<ptrdiff_t>(i), 4, 0);
    EXPECT_EQ(Rescale(clear, 8, 8, 2, 2), Fill(2, 2, {250, 240, 230, 128}));
}

TEST(Rescale, EnlargingInterpolatesBetweenAlignedCentres)
{
    // Centres of 4 over 2 fall at -0.25, 0.25, 0.75 and 1.25 source pixels.
    const Px src = {0, 0, 0, 255, 255, 255, 255, 255};
    EXPECT_EQ(Rescale(src, 2, 1, 4, 1), (Px{0, 0, 0, 255, 64, 64, 64, 255, 191, 191, 191, 255, 255, 255, 255, 255}));
    // The same across rows.
    EXPECT_EQ(Rescale(src, 1, 2, 1, 4), (Px{0, 0, 0, 255, 64, 64, 64, 255, 191, 191, 191, 255, 255, 255, 255, 255}));
}

TEST(Rescale, MatchesTheDefinitionAtAnyRatio)
{
    struct Case {
        int sW, sH, dW, dH;
    } cases[] = {
        {7, 5, 3, 2},     // both down, not whole ratios
        {5, 3, 11, 7},    // both up
        {10, 4, 4, 9},    // across down, down the rows up
        {3, 10, 8, 3},    // across up, down the rows down
        {3, 3, 3, 7},     // one axis kept
        {9, 6, 9, 4},     // the other axis kept
        {16, 1, 5, 1},    // one row
        {1, 16, 1, 40},   // one column
        {64, 48, 13, 17}, // a picture
        {2, 3, 128, 128}, // the HAI editor's enlarging
        {200, 100, 128, 128},
        {3, 60, 40, 2},   // cheaper down the columns first
        {2, 50, 30, 3},
    };
    // Each case takes the next seed, from 8 on, so inserting a case changes the pictures of those
    // after it.
    uint32_t seed = 7;
    for (const Case& c : cases)
        ExpectNearReference(Random(c.sW, c.sH, ++seed), c.sW, c.sH, c.dW, c.dH);
}

// The source is turned about both axes and the result must turn with it, byte for byte, so weights
// or rounding that lean to one side fail. 13 to 5 shrinks across while 7 to 11 enlarges down,
// which exercises both kinds of weights.
TEST(Rescale, MirroredSourceGivesMirroredResult)
{
    const int sW = 13, sH = 7, dW = 5, dH = 11;
    const Px src = Random(sW, sH, 3);
    Px mirrored(src.size());
    for (int y = 0; y < sH; ++y)
        for (int x = 0; x < sW; ++x) {
            const Bgra c = At(src, sW, x, y);
            std::copy(c.begin(), c.end(), mirrored.begin() + ((sH - 1 - y) * sW + (sW - 1 - x)) * 4);
        }
    const Px a = Rescale(src, sW, sH, dW, dH), b = Rescale(mirrored, sW, sH, dW, dH);
    for (int y = 0; y < dH; ++y)
        for (int x = 0; x < dW; ++x)
            ASSERT_EQ(At(a, dW, x, y), At(b, dW, dW - 1 - x, dH - 1 - y)) << x << "," << y;
    EXPECT_EQ(Rescale(src, sW, sH, dW, dH), a);
}

TEST(Rescale, VeryLongAxesStayExactEnough)
{
    // Past a million pixels along an axis the weights are scaled down to stay inside 64 bits.
    const int n = (1 << 20) + 3;
    Px row(static_cast<size_t>(n) * 4);
    for (int x = 0; x < n; ++x) {
        const Bgra c = x < n / 2 ? Bgra{40, 80, 120, 255} : Bgra{200, 100, 0, 100};
        std::copy(c.begin(), c.end(), row.begin() + static_cast<ptrdiff_t>(x) * 4);
    }
    // n is odd, so the halves meet inside pixel 524289, which has the second colour. Half a pixel
    // among 524289.5 shifts the left result by far less than half a level, so it still rounds to
    // the first colour.
    EXPECT_EQ(Rescale(row, n, 1, 2, 1), (Px{40, 80, 120, 255, 200, 100, 0, 100}));
    const Px one = Fill(1, 1, {1, 2, 3, 4});
    EXPECT_EQ(Rescale(one, 1, 1, 1, (1 << 19) + 5), Fill(1, (1 << 19) + 5, {1, 2, 3, 4}));
}

TEST(Rescale, ATallColumnBecomesAWideRow)
{
    // Every destination pixel takes all 200000 rows: the work keeps two resampled rows, not all.
    const int n = 200000;
    Px column(static_cast<size_t>(n) * 4);
    for (int y = 0; y < n; ++y) {
        const Bgra c = y < n / 2 ? Bgra{0, 100, 200, 255} : Bgra{0, 0, 0, 0};
        std::copy(c.begin(), c.end(), column.begin() + static_cast<ptrdiff_t>(y) * 4);
    }
    EXPECT_EQ(Rescale(column, 1, n, 3000, 1), Fill(3000, 1, {0, 100, 200, 128}));
}
