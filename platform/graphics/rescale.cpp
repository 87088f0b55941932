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
    return a;
}

// One source line (its pixels step bytes apart) resampled along: per destination
// pixel the weighted sums of blue, green and red premultiplied by alpha, and of alpha.
template <class Acc>
void ResampleLine(Acc* out, const uint8_t* line, size_t step, const Axis& x)
{
    const uint32_t* weights = x.weights.data();
    for (const Tap& t : x.taps) {
        // Four lanes alike (alpha's factor 1), so that the compiler can do them at once.
        Acc sum[4] = {0, 0, 0, 0};
        const uint8_t* p = line + static_cast<size_t>(t.first) * step;
        const uint32_t* w = weights + t.at;
        for (int32_t k = 0; k < t.count; ++k, p += step) {
            const Acc wa = static_cast<Acc>(w[k]) * p[3];
            const Acc factor[4] = {p[0], p[1], p[2], 1};
            for (int c = 0; c < 4; ++c)
                sum[c] += wa * factor[c];
        }
        for (int c = 0; c < 4; ++c)
            out[c] = sum[c];
        out += 4;
    }
}

// A destination line from its sums: alpha is the mean, rounded; the colour is the
// alpha-weighted mean, so clear neighbours do not darken it. A pixel whose alpha
// rounds to 0 is all zero.
void Finish(uint8_t* out, size_t step, const uint64_t* acc, size_t n, uint64_t total)
{
    for (size_t c = 0; c < n; c += 4, out += step) {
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
void Finish(uint8_t* out, size_t step, const uint32_t* acc, size_t n, uint32_t total)
{
    constexpr double kLift = 0x1p-32;
    const double perTotal = 1.0 / total;
    const uint32_t half = total / 2;
    for (size_t c = 0; c < n; c += 4, out += step) {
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

// Where the pixels of a picture lie: lines of pixels, `pixel` bytes apart within a
// line and `line` bytes apart from line to line (rows, or columns read across).
struct Layout {
    size_t pixel, line;
};

// Each source line resampled along `along`, then the lines combined by `across`.
// Acc holds total x 256 x 256, past the largest sum.
template <class Acc>
void Resample(uint8_t* dst, Layout d, const uint8_t* src, Layout s, const Axis& along, const Axis& across)
{
    const size_t n = along.taps.size() * 4;  // sums in a resampled line
    // The last two source lines resampled, line j in slot j % 2. Each destination line
    // takes its lines in order, the ones it shares with the line before are among the
    // last two made (one when shrinking, two when enlarging), and each is added in as
    // soon as it is there, so two are all that need be kept.
    std::vector<Acc> lines(2 * n);
    std::vector<Acc> acc(n);
    int64_t made = 0;  // source lines resampled so far
    const Acc total = static_cast<Acc>(along.total * across.total);

    for (size_t i = 0; i < across.taps.size(); ++i) {
        const Tap& t = across.taps[i];
        for (int32_t k = 0; k < t.count; ++k) {
            const int64_t j = int64_t{t.first} + k;
            Acc* r = lines.data() + static_cast<size_t>(j % 2) * n;
            if (j == made) {
                ResampleLine(r, src + static_cast<size_t>(j) * s.line, s.pixel, along);
                ++made;
            }
            const Acc w = static_cast<Acc>(across.weights[t.at + k]);
            if (k == 0)
                for (size_t c = 0; c < n; ++c)
                    acc[c] = w * r[c];
            else
                for (size_t c = 0; c < n; ++c)
                    acc[c] += w * r[c];
        }
        Finish(dst + i * d.line, d.pixel, acc.data(), n, total);
    }
}

// The work of resampling lines along one axis and combining them across the other.
double Cost(const Axis& along, const Axis& across, int32_t lines)
{
    return static_cast<double>(along.weights.size()) * lines +
           static_cast<double>(across.weights.size()) * static_cast<double>(along.taps.size());
}

template <class Acc>
void Resample(uint8_t* dst, int32_t dW, const uint8_t* src, int32_t sW, int32_t sH, const Axis& x, const Axis& y)
{
    const size_t dRow = static_cast<size_t>(dW) * 4, sRow = static_cast<size_t>(sW) * 4;
    // Rows first unless columns first is much less work (reading down columns is slower).
    if (Cost(y, x, sW) * 2 < Cost(x, y, sH))
        Resample<Acc>(dst, {dRow, 4}, src, {sRow, 4}, y, x);
    else
        Resample<Acc>(dst, {4, dRow}, src, {4, sRow}, x, y);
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
        Resample<uint32_t>(dst, dW, src, sW, sH, x, y);
    else
        Resample<uint64_t>(dst, dW, src, sW, sH, x, y);
    return true;
}
