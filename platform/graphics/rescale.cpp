#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

namespace {

// Integer weights keep the result exact and the same on every machine. An axis
// whose weights would sum past this is quantised to it, so that the sums of both
// passes (at most kMaxTotal^2 x 255 x 255) stay inside 64 bits.
constexpr uint32_t kMaxTotal = 1u << 20;

// The source pixels that make one destination pixel along an axis.
struct Tap {
    int32_t first;  // first source index
    int32_t count;  // weights[at .. at + count)
    size_t at;
};

struct Axis {
    std::vector<Tap> taps;        // one per destination index
    std::vector<uint32_t> weights;
    uint64_t total = 1;           // the sum of every tap's weights
    int32_t maxCount = 1;
};

// Shrinking: destination i covers source [i s / d, (i + 1) s / d); every source
// pixel weighs by its overlap, counted in units of 1/d source pixel (sum s).
// Enlarging: the centre of destination i lies at (i + 0.5) s / d - 0.5 in the
// source, between two pixels weighed by their nearness (units of 1/2d, sum 2d);
// the ends repeat the edge pixels. Equal sizes: each pixel itself.
Axis MakeAxis(int32_t s, int32_t d)
{
    Axis a;
    a.taps.resize(static_cast<size_t>(d));
    if (s == d) {
        a.weights.assign(static_cast<size_t>(d), 1);
        for (int32_t i = 0; i < d; ++i)
            a.taps[i] = {i, 1, static_cast<size_t>(i)};
        return a;
    }
    const int64_t S = s, D = d;
    if (s > d) {
        a.total = static_cast<uint64_t>(S);
        a.weights.reserve(static_cast<size_t>(S + D));
        for (int64_t i = 0; i < D; ++i) {
            const int64_t from = i * S, to = (i + 1) * S;
            const int64_t j0 = from / D, j1 = (to + D - 1) / D;  // [j0, j1)
            Tap& t = a.taps[i];
            t = {static_cast<int32_t>(j0), 0, a.weights.size()};
            for (int64_t j = j0; j < j1; ++j) {
                const int64_t w = std::min(to, (j + 1) * D) - std::max(from, j * D);
                if (w <= 0)
                    continue;
                if (t.count == 0)
                    t.first = static_cast<int32_t>(j);
                a.weights.push_back(static_cast<uint32_t>(w));
                ++t.count;
            }
        }
    } else {
        a.total = static_cast<uint64_t>(2 * D);
        a.weights.reserve(static_cast<size_t>(2 * D));
        for (int64_t i = 0; i < D; ++i) {
            const int64_t num = (2 * i + 1) * S - D;  // the centre, in units of 1/2d
            Tap& t = a.taps[i];
            t.at = a.weights.size();
            const int64_t j0 = num < 0 ? -1 : num / (2 * D);
            const int64_t frac = num - j0 * 2 * D;
            if (j0 < 0 || j0 >= S - 1 || frac == 0) {
                t.first = static_cast<int32_t>(std::clamp<int64_t>(j0 < 0 ? 0 : j0, 0, S - 1));
                t.count = 1;
                a.weights.push_back(static_cast<uint32_t>(2 * D));
            } else {
                t.first = static_cast<int32_t>(j0);
                t.count = 2;
                a.weights.push_back(static_cast<uint32_t>(2 * D - frac));
                a.weights.push_back(static_cast<uint32_t>(frac));
            }
        }
    }
    // Every weight is a multiple of gcd(s, d): smaller sums keep the arithmetic narrow.
    const uint32_t g = static_cast<uint32_t>(std::gcd(S, D));
    for (uint32_t& w : a.weights)
        w /= g;
    a.total /= g;
    if (a.total > kMaxTotal) {
        // Each tap's running sum scaled and rounded down: the weights still add up exactly.
        for (Tap& t : a.taps) {
            uint64_t run = 0, prev = 0;
            for (int32_t k = 0; k < t.count; ++k) {
                run += a.weights[t.at + k];
                const uint64_t now = run * kMaxTotal / a.total;
                a.weights[t.at + k] = static_cast<uint32_t>(now - prev);
                prev = now;
            }
        }
        a.total = kMaxTotal;
    }
    for (const Tap& t : a.taps)
        a.maxCount = std::max(a.maxCount, t.count);
    return a;
}

// One source row resampled across: per destination pixel the weighted sums of blue,
// green and red premultiplied by alpha, and of alpha.
template <class Acc>
void ResampleRow(Acc* out, const uint8_t* row, const Axis& x)
{
    const uint32_t* weights = x.weights.data();
    for (const Tap& t : x.taps) {
        Acc b = 0, g = 0, r = 0, a = 0;
        const uint8_t* p = row + static_cast<size_t>(t.first) * 4;
        const uint32_t* w = weights + t.at;
        for (int32_t k = 0; k < t.count; ++k, p += 4) {
            const Acc wa = static_cast<Acc>(w[k]) * p[3];
            b += wa * p[0];
            g += wa * p[1];
            r += wa * p[2];
            a += wa;
        }
        out[0] = b, out[1] = g, out[2] = r, out[3] = a;
        out += 4;
    }
}

// The destination row from its sums: alpha is the mean, rounded; the colour is the
// alpha-weighted mean, so clear neighbours do not darken it. A pixel whose alpha
// rounds to 0 is all zero.
void Finish(uint8_t* out, const uint64_t* acc, size_t n, uint64_t total)
{
    for (size_t c = 0; c < n; c += 4, out += 4) {
        const uint64_t a = acc[c + 3];
        const uint64_t alpha = (a + total / 2) / total;
        if (alpha == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<uint8_t>((acc[c + k] + a / 2) / a);
        out[3] = static_cast<uint8_t>(alpha);
    }
}

// The same below 2^24 of alpha sum: a quotient through a double reciprocal is off by
// less than 2^-40, so lifted by 2^-32 it rounds down to the exact quotient, whose
// fraction, when it has one, is at least 2^-24 from the next whole number.
void Finish(uint8_t* out, const uint32_t* acc, size_t n, uint32_t total)
{
    constexpr double kLift = 0x1p-32;
    const double perTotal = 1.0 / total;
    const uint32_t half = total / 2;
    for (size_t c = 0; c < n; c += 4, out += 4) {
        const uint32_t a = acc[c + 3];
        const auto alpha = static_cast<uint32_t>((a + half) * perTotal + kLift);
        if (alpha == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        const double perA = 1.0 / a;
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<uint8_t>((acc[c + k] + a / 2) * perA + kLift);
        out[3] = static_cast<uint8_t>(alpha);
    }
}

// Acc holds total x 256 x 256, past the largest sum.
template <class Acc>
void Resample(uint8_t* dst, int32_t dW, int32_t dH, const uint8_t* src, int32_t sW, const Axis& x, const Axis& y)
{
    const size_t dstRow = static_cast<size_t>(dW) * 4, srcRow = static_cast<size_t>(sW) * 4;
    // The source rows resampled across, kept in a ring as long as a destination row
    // may still need them: source row j sits in slot j % ring.
    const size_t ring = static_cast<size_t>(y.maxCount);
    std::vector<Acc> rows(ring * dstRow);
    std::vector<Acc> acc(dstRow);
    int64_t made = 0;  // source rows resampled so far
    const Acc total = static_cast<Acc>(x.total * y.total);

    for (int32_t i = 0; i < dH; ++i) {
        const Tap& t = y.taps[i];
        for (; made < int64_t{t.first} + t.count; ++made)
            ResampleRow(rows.data() + static_cast<size_t>(made) % ring * dstRow,
                        src + static_cast<size_t>(made) * srcRow, x);
        const Acc* r0 = rows.data() + static_cast<size_t>(t.first) % ring * dstRow;
        const Acc w0 = static_cast<Acc>(y.weights[t.at]);
        for (size_t c = 0; c < dstRow; ++c)
            acc[c] = w0 * r0[c];
        for (int32_t k = 1; k < t.count; ++k) {
            const Acc w = static_cast<Acc>(y.weights[t.at + k]);
            const Acc* r = rows.data() + static_cast<size_t>(t.first + k) % ring * dstRow;
            for (size_t c = 0; c < dstRow; ++c)
                acc[c] += w * r[c];
        }
        Finish(dst + static_cast<size_t>(i) * dstRow, acc.data(), dstRow, total);
    }
}

} // namespace

bool VXGF_Rescale(uint8_t* dst, size_t dstBytes, int32_t dW, int32_t dH, const uint8_t* src, size_t srcBytes,
                  int32_t sW, int32_t sH)
{
    if (!dst || !src || !Px_Holds(dstBytes, dW, dH) || !Px_Holds(srcBytes, sW, sH))
        return false;
    const size_t dstRow = static_cast<size_t>(dW) * 4;
    if (dW == sW && dH == sH) {
        std::memmove(dst, src, dstRow * static_cast<size_t>(dH));
        return true;
    }
    const Axis x = MakeAxis(sW, dW), y = MakeAxis(sH, dH);
    // Narrow sums where they fit: a colour sum plus half an alpha sum stays below total x 256 x 256.
    if (x.total * y.total <= UINT32_MAX / (256 * 256))
        Resample<uint32_t>(dst, dW, dH, src, sW, x, y);
    else
        Resample<uint64_t>(dst, dW, dH, src, sW, x, y);
    return true;
}
