// The spectrum of played sound for the sound tests: where a tone's peak lies, and how far
// below it everything else stays.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

struct ToneMeasure {
    double freq = 0;   // hertz
    double restDb = 0; // the highest line outside the tone's own, in dB against the tone
};

// Of `n` (a power of two) values of one channel: x[first], x[first + step], ... sampled at `rate`.
// Blackman-Harris windowed, so that the window's own side lobes stay below -90 dB.
inline ToneMeasure MeasureTone(const std::vector<float>& x, size_t first, size_t step, size_t n, double rate)
{
    using Complex = std::complex<double>;
    const double pi = std::numbers::pi;
    std::vector<Complex> a(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = 2 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = w * x[first + i * step];
    }
    // Radix-2 FFT, in place.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const Complex turn = std::polar(1.0, -2 * pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            Complex w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= turn) {
                const Complex u = a[i + k], v = w * a[i + k + len / 2];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    size_t peak = 1;
    for (size_t k = 1; k < n / 2; ++k)
        if (std::abs(a[k]) > std::abs(a[peak]))
            peak = k;
    // The window's main lobe is four lines either side.
    double rest = 0;
    for (size_t k = 0; k <= n / 2; ++k)
        if (k + 5 < peak || k > peak + 5)
            rest = std::max(rest, std::abs(a[k]));
    ToneMeasure m;
    m.restDb = 20 * std::log10(rest / std::abs(a[peak]));
    // Between the lines either side of the highest: the window's lobe is near a parabola in the log.
    auto level = [&a](size_t k) { return std::log(std::abs(a[k])); };
    const double l = level(peak - 1), c = level(peak), r = level(peak + 1);
    m.freq = (static_cast<double>(peak) + (r - l) / (2 * (2 * c - l - r))) * rate / static_cast<double>(n);
    return m;
}

// The amplitude of the tone at `freq` in `n` values of one channel, x[first], x[first + step], ...
// sampled at `rate`: the sine and cosine that fit them best.
inline double ToneLevel(const std::vector<float>& x, size_t first, size_t step, size_t n, double rate, double freq)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * freq * static_cast<double>(i) / rate;
        const double s = std::sin(t), c = std::cos(t), v = x[first + i * step];
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += v * s;
        xc += v * c;
    }
    const double det = ss * cc - sc * sc;
    return std::hypot((xs * cc - xc * sc) / det, (xc * ss - xs * sc) / det);
}
