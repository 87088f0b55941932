#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/gi_canvas.h"
#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

static_assert(std::endian::native == std::endian::little, "pixels are read and written as little-endian words");

namespace {

int32_t Read32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

uint32_t Load(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

uint32_t Load16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }

// A 5:6:5 value as an opaque pixel, each channel widened by repeating its top bits.
uint32_t From565(uint32_t v)
{
    const uint32_t r = v >> 11, g = v >> 5 & 63, b = v & 31;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// The stored 63 - alpha / 4 back to 8 bits.
uint32_t AlphaFrom6(uint8_t stored)
{
    const unsigned k = stored < 63 ? 63u - stored : 0u;
    return k << 2 | k >> 4;
}

// Exact quotients by multiply and shift: floor(n * m >> s) == floor(n / t) for m =
// ceil(2^s / t) whenever n * (m * t - 2^s) < 2^s. The blend divides n < 255.5 t by
// t <= 65025, so s = 40; t >= 509 keeps m within 32 bits.
constexpr int kOverShift = 40;
const uint32_t* OverReciprocals()
{
    static const std::array<uint32_t, 65026> table = [] {
        std::array<uint32_t, 65026> t{};
        for (uint64_t d = 509; d < t.size(); ++d)
            t[d] = static_cast<uint32_t>(((uint64_t{1} << kOverShift) + d - 1) / d);
        return t;
    }();
    return table.data();
}

uint32_t Byte(uint32_t px, int i) { return px >> (8 * i) & 255; }

// The source pixel s (straight alpha) over d, where both show something and s lets d through.
[[gnu::noinline]] uint32_t Blend(uint32_t d, uint32_t s, const uint32_t* reciprocals)
{
    const uint32_t a = s >> 24, da = d >> 24;
    // Weights scaled by 255: the source's a * 255, what shows through of the destination da * (255 - a).
    const uint32_t src = a * 255u, rest = da * (255u - a), total = src + rest;
    const uint64_t m = reciprocals[total];
    uint32_t out = (total + 127) / 255 << 24;
    for (int i = 0; i < 3; ++i)
        out |= static_cast<uint32_t>((Byte(s, i) * src + Byte(d, i) * rest + total / 2) * m >> kOverShift) << (8 * i);
    return out;
}

// The source pixel s (straight alpha) over d.
inline uint32_t Over(uint32_t d, uint32_t s, const uint32_t* reciprocals)
{
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    if (a == 255 || d >> 24 == 0)
        return s;
    return Blend(d, s, reciprocals);
}

// (c * 255 + da / 2) / da for every alpha da (row) and channel c (column), at most 255.
const uint8_t* Unpremultiplied()
{
    static const std::array<uint8_t, 256 * 256> table = [] {
        std::array<uint8_t, 256 * 256> t{};
        for (uint32_t da = 1; da < 256; ++da)
            for (uint32_t c = 0; c < 256; ++c)
                t[da * 256 + c] = static_cast<uint8_t>(std::min(255u, (c * 255u + da / 2) / da));
        return t;
    }();
    return table.data();
}

// Adds colour premultiplied by its alpha to a pixel whose alpha already includes that
// alpha (laid down as black with it): together the two make the source-over result.
inline uint32_t AddPremultiplied(uint32_t d, uint32_t c, const uint8_t* unpremultiplied)
{
    const uint32_t da = d >> 24;
    if (da == 0)
        return d;
    const uint8_t* q = unpremultiplied + da * 256;
    uint32_t out = d & 0xFF000000u;
    if (out == d)  // the alpha alone, as the alpha layer lays it on a clear pixel
        return out | q[Byte(c, 0)] | uint32_t{q[Byte(c, 1)]} << 8 | uint32_t{q[Byte(c, 2)]} << 16;
    for (int i = 0; i < 3; ++i)
        out |= std::min(255u, Byte(d, i) + q[Byte(c, i)]) << (8 * i);
    return out;
}

#if defined(__SSE2__)
// Four 5:6:5 colours (the low 16 bits of each lane of v) widened to 8 bits and divided
// by their alphas a: (c * 255 + a / 2) / a, taken in float as c * (255 / a) +
// (a / 2 + 0.5) / a. The exact value of the latter sum lies at least 0.5 / a from an
// integer, far beyond the float's error below 256, and from 255 on the cap gives 255
// either way. Lanes whose alpha is 0 come out undefined: callers mask them.
inline __m128i Unpremultiply565x4(__m128i v, __m128i a)
{
    const __m128i k31 = _mm_set1_epi32(31), k63 = _mm_set1_epi32(63);
    const __m128 half = _mm_set1_ps(0.5f), cap = _mm_set1_ps(255.0f);
    const __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(a));
    const __m128 scale = _mm_mul_ps(cap, r);
    const __m128 offset = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_srli_epi32(a, 1)), half), r);
    auto quotient = [&](__m128i c) {
        const __m128 q = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(c), scale), offset);
        return _mm_cvttps_epi32(_mm_min_ps(q, cap));
    };
    const __m128i b5 = _mm_and_si128(v, k31), g6 = _mm_and_si128(_mm_srli_epi32(v, 5), k63), r5 = _mm_srli_epi32(v, 11);
    const __m128i b = _mm_or_si128(_mm_slli_epi32(b5, 3), _mm_srli_epi32(b5, 2));
    const __m128i g = _mm_or_si128(_mm_slli_epi32(g6, 2), _mm_srli_epi32(g6, 4));
    const __m128i rd = _mm_or_si128(_mm_slli_epi32(r5, 3), _mm_srli_epi32(r5, 2));
    return _mm_or_si128(quotient(b), _mm_or_si128(_mm_slli_epi32(quotient(g), 8), _mm_slli_epi32(quotient(rd), 16)));
}
#endif

// n 5:6:5 pixels of premultiplied colour added to the pixels at d.
void AddPremultipliedRun(uint8_t* d, const uint8_t* s, size_t n, const uint8_t* unpremultiplied)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i * 2)), zero);
        const __m128i da = _mm_srli_epi32(dv, 24);
        const __m128i add = Unpremultiply565x4(v, da);
        const __m128i sum = _mm_adds_epu8(dv, add);  // each colour byte capped at 255, alpha as it was
        const __m128i clear = _mm_cmpeq_epi32(da, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                         _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, sum)));
    }
#endif
    for (; i < n; ++i)
        Store(d + i * 4, AddPremultiplied(Load(d + i * 4), From565(Load16(s + i * 2)), unpremultiplied));
}

// True when no pixel of the n at d shows anything.
bool AllClear(const uint8_t* d, size_t n)
{
    uint32_t shown = 0;
    for (size_t i = 0; i < n; ++i)
        shown |= Load(d + i * 4);
    return shown >> 24 == 0;
}

// n stored alphas laid down as black over the pixels at d.
void AlphaRun(uint8_t* d, const uint8_t* s, size_t n, const uint32_t* reciprocals)
{
    if (AllClear(d, n)) {
        // All clear: the alpha, or the pixel as it was where there is none.
        for (size_t i = 0; i < n; ++i) {
            const uint32_t a = AlphaFrom6(s[i]);
            Store(d + i * 4, a ? a << 24 : Load(d + i * 4));
        }
        return;
    }
    for (size_t i = 0; i < n; ++i)
        Store(d + i * 4, Over(Load(d + i * 4), AlphaFrom6(s[i]) << 24, reciprocals));
}

// AlphaRun and then AddPremultipliedRun over n clear pixels, in one step: where the
// alpha lays something down the colour adds to black.
void AlphaColourClearRun(uint8_t* d, const uint8_t* alpha, const uint8_t* colour, size_t n,
                         const uint8_t* unpremultiplied)
{
    size_t i = 0;
#if defined(__SSE2__)
    // As AddPremultipliedRun, with the pixel's alpha from the alpha byte.
    const __m128i zero = _mm_setzero_si128(), stored63 = _mm_set1_epi8(63);
    for (; i + 4 <= n; i += 4) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        const __m128i k = _mm_subs_epu8(stored63, _mm_cvtsi32_si128(static_cast<int>(Load(alpha + i))));
        const __m128i k32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(k, zero), zero);
        const __m128i a = _mm_or_si128(_mm_slli_epi32(k32, 2), _mm_srli_epi32(k32, 4));
        const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(colour + i * 2)), zero);
        const __m128i px = _mm_or_si128(Unpremultiply565x4(v, a), _mm_slli_epi32(a, 24));
        const __m128i none = _mm_cmpeq_epi32(a, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                         _mm_or_si128(_mm_and_si128(none, old), _mm_andnot_si128(none, px)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t a = AlphaFrom6(alpha[i]);
        if (a)
            Store(d + i * 4, AddPremultiplied(a << 24, From565(Load16(colour + i * 2)), unpremultiplied));
    }
}

constexpr size_t kStreamHeader = 16;

// Walks the rows of a layer stream and calls draw(canvas pixels, their data, count) for
// every visible run, clipped to the destination. Control bytes: 0x01-0x7F skip that many
// pixels, 0x81-0xFF a run of (byte - 0x80) pixels follows, 0x00 ends the row; 0x80 ends
// it too, which makes an empty row that byte alone.
template <size_t PixelBytes, class Draw>
void DrawStream(bool bottomUp, uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                const uint8_t* stream, size_t streamBytes, size_t paletteBytes, Draw draw)
{
    if (!dst || !stream || !Px_Holds(dstBytes, dstW, dstH, 4) || streamBytes < kStreamHeader + paletteBytes)
        return;
    const int32_t rowBytes = Read32(stream), w = Read32(stream + 4), h = Read32(stream + 8);
    if (w <= 0 || h <= 0)
        return;
    size_t p = kStreamHeader + paletteBytes;
    const size_t end = p + std::min(static_cast<size_t>(std::max(rowBytes, 0)), streamBytes - p);
    for (int64_t row = 0; row < h; ++row) {
        const int64_t cy = int64_t{y} + row;
        if (cy >= dstH)
            return;
        uint8_t* line = cy >= 0 ? dst + (bottomUp ? dstH - 1 - cy : cy) * dstW * 4 : nullptr;
        for (int64_t col = 0;;) {
            if (p >= end)
                return;
            const uint8_t control = stream[p++];
            const int64_t count = control & 0x7F;
            if (count == 0)
                break;
            if (col + count > w)
                return;
            if (control & 0x80) {
                if (static_cast<size_t>(count) * PixelBytes > end - p)
                    return;
                if (line) {
                    const int64_t left = x + col;
                    const int64_t from = std::max<int64_t>(0, -left), to = std::min<int64_t>(count, dstW - left);
                    if (from < to)
                        draw(line + (left + from) * 4, stream + p + from * PixelBytes, static_cast<size_t>(to - from));
                }
                p += static_cast<size_t>(count) * PixelBytes;
            }
            col += count;
        }
    }
}

// True when both layer streams are whole (every row ends within the stream, no run past
// its row or the data) and have the same rows: the same runs and skips, alpha one byte a
// pixel, colour two.
bool SameRows(const uint8_t* alpha, size_t alphaBytes, const uint8_t* colour, size_t colourBytes)
{
    if (!alpha || !colour || alphaBytes < kStreamHeader || colourBytes < kStreamHeader ||
        Read32(alpha + 4) != Read32(colour + 4) || Read32(alpha + 8) != Read32(colour + 8))
        return false;
    const int32_t w = Read32(alpha + 4), h = Read32(alpha + 8);
    if (w <= 0 || h <= 0)
        return false;
    size_t pa = kStreamHeader, pc = kStreamHeader;
    const size_t endA = pa + std::min(static_cast<size_t>(std::max(Read32(alpha), 0)), alphaBytes - pa);
    const size_t endC = pc + std::min(static_cast<size_t>(std::max(Read32(colour), 0)), colourBytes - pc);
    for (int32_t row = 0; row < h; ++row)
        for (int64_t col = 0;;) {
            if (pa >= endA || pc >= endC || alpha[pa] != colour[pc])
                return false;
            const uint8_t control = alpha[pa++];
            ++pc;
            const int64_t count = control & 0x7F;
            if (count == 0)
                break;
            if (col + count > w)
                return false;
            if (control & 0x80) {
                const auto n = static_cast<size_t>(count);
                if (n > endA - pa || 2 * n > endC - pc)
                    return false;
                pa += n, pc += 2 * n;
            }
            col += count;
        }
    return true;
}

} // namespace

void GiCanvas_Row565(uint8_t* d, const uint8_t* s, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Eight pixels at a time, in 16-bit lanes: blue and green, then red and the opaque alpha.
    const __m128i k31 = _mm_set1_epi16(31), k63 = _mm_set1_epi16(63), opaque = _mm_set1_epi16(-256);
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 2));
        const __m128i b5 = _mm_and_si128(v, k31), g6 = _mm_and_si128(_mm_srli_epi16(v, 5), k63),
                      r5 = _mm_srli_epi16(v, 11);
        const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        const __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        const __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
        const __m128i bg = _mm_or_si128(b, _mm_slli_epi16(g, 8)), ra = _mm_or_si128(r, opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4 + 16), _mm_unpackhi_epi16(bg, ra));
    }
#endif
    for (; i < n; ++i)
        Store(d + i * 4, From565(Load16(s + i * 2)));
}

void GiCanvas_Row32(uint8_t* d, const uint8_t* s, size_t n, bool blank)
{
    if (blank) {
        // Over a clear pixel: the source, or the clear pixel where the source shows nothing.
        for (size_t i = 0; i < n; ++i) {
            const uint32_t v = Load(s + i * 4);
            Store(d + i * 4, v >> 24 ? v : 0);
        }
        return;
    }
    const uint32_t* reciprocals = OverReciprocals();
    for (size_t i = 0; i < n; ++i)
        Store(d + i * 4, Over(Load(d + i * 4), Load(s + i * 4), reciprocals));
}

GiPalette GiCanvas_Palette(const uint8_t* palette, size_t paletteBytes)
{
    GiPalette p{};
    for (size_t e = 0; e < 256 && e * 4 + 4 <= paletteBytes; ++e) {
        const uint8_t* c = palette + e * 4;
        // An entry without alpha leaves what it is drawn over as it was: all zero says the same.
        if (c[3] != 0)
            p.px[e] = c[2] | uint32_t{c[1]} << 8 | uint32_t{c[0]} << 16 | uint32_t{c[3]} << 24;
    }
    return p;
}

void GiCanvas_RowIndexed(uint8_t* d, const uint8_t* indexes, size_t n, const GiPalette& palette, bool blank)
{
    if (blank) {
        // Over a clear pixel: the entry (an entry that shows nothing is all zero).
        for (size_t i = 0; i < n; ++i)
            Store(d + i * 4, palette.px[indexes[i]]);
        return;
    }
    const uint32_t* reciprocals = OverReciprocals();
    for (size_t i = 0; i < n; ++i)
        Store(d + i * 4, Over(Load(d + i * 4), palette.px[indexes[i]], reciprocals));
}

void GiCanvas_DrawStream(GiStream kind, bool bottomUp, uint8_t* dst, size_t dstBytes, int32_t x, int32_t y,
                         int32_t dstW, int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    switch (kind) {
    case GiStream::Opaque565:
        DrawStream<2>(bottomUp, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 0,
                      [](uint8_t* d, const uint8_t* s, size_t n) { GiCanvas_Row565(d, s, n); });
        break;
    case GiStream::Premultiplied565:
        DrawStream<2>(bottomUp, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 0,
                      [q = Unpremultiplied()](uint8_t* d, const uint8_t* s, size_t n) {
                          AddPremultipliedRun(d, s, n, q);
                      });
        break;
    case GiStream::Alpha6: {
        const uint32_t* reciprocals = OverReciprocals();
        DrawStream<1>(bottomUp, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 0,
                      [reciprocals](uint8_t* d, const uint8_t* s, size_t n) { AlphaRun(d, s, n, reciprocals); });
        break;
    }
    case GiStream::Indexed565: {
        if (!stream || streamBytes < kStreamHeader + 512)
            return;
        std::array<uint32_t, 256> colour;
        for (size_t e = 0; e < 256; ++e)
            colour[e] = From565(Load16(stream + kStreamHeader + e * 2));
        DrawStream<1>(bottomUp, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 512,
                      [&colour](uint8_t* d, const uint8_t* s, size_t n) {
                          for (size_t i = 0; i < n; ++i)
                              Store(d + i * 4, colour[s[i]]);
                      });
        break;
    }
    case GiStream::IndexedAlpha: {
        if (!stream || streamBytes < kStreamHeader + 1024)
            return;
        // Per entry: its alpha laid down as black and its colour; and what the two make of a
        // clear pixel (an entry without alpha leaves a clear pixel as it was).
        std::array<uint32_t, 256> alpha, colour, overClear;
        const uint8_t* q = Unpremultiplied();
        for (size_t e = 0; e < 256; ++e) {
            const uint8_t* entry = stream + kStreamHeader + e * 4;
            alpha[e] = AlphaFrom6(entry[2]) << 24;
            colour[e] = From565(Load16(entry));
            overClear[e] = AddPremultiplied(alpha[e], colour[e], q);
        }
        const uint32_t* reciprocals = OverReciprocals();
        DrawStream<1>(bottomUp, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 1024,
                      [&, reciprocals](uint8_t* d, const uint8_t* s, size_t n) {
                          for (size_t i = 0; i < n; ++i) {
                              const uint32_t old = Load(d + i * 4), e = s[i];
                              if (old >> 24 == 0)
                                  Store(d + i * 4, alpha[e] ? overClear[e] : old);
                              else
                                  Store(d + i * 4, AddPremultiplied(Over(old, alpha[e], reciprocals), colour[e], q));
                          }
                      });
        break;
    }
    }
}

bool GiCanvas_DrawAlphaColour(bool bottomUp, bool blank, uint8_t* dst, size_t dstBytes, int32_t x, int32_t y,
                              int32_t dstW, int32_t dstH, const uint8_t* alpha, size_t alphaBytes,
                              const uint8_t* colour, size_t colourBytes)
{
    if (!dst || !Px_Holds(dstBytes, dstW, dstH, 4) || !SameRows(alpha, alphaBytes, colour, colourBytes))
        return false;
    // Each run's alpha, then its colour, while its pixels are at hand: pixel by pixel the
    // same steps as drawing one layer and then the other.
    const int32_t h = Read32(alpha + 8);
    const uint32_t* reciprocals = OverReciprocals();
    const uint8_t* q = Unpremultiplied();
    size_t pa = kStreamHeader, pc = kStreamHeader;
    for (int64_t row = 0; row < h; ++row) {
        const int64_t cy = int64_t{y} + row;
        if (cy >= dstH)
            break;
        uint8_t* line = cy >= 0 ? dst + (bottomUp ? dstH - 1 - cy : cy) * dstW * 4 : nullptr;
        for (int64_t col = 0;;) {
            const uint8_t control = alpha[pa++];
            ++pc;
            const int64_t count = control & 0x7F;
            if (count == 0)
                break;
            if (control & 0x80) {
                if (line) {
                    const int64_t left = x + col;
                    const int64_t from = std::max<int64_t>(0, -left), to = std::min<int64_t>(count, dstW - left);
                    if (from < to) {
                        uint8_t* d = line + (left + from) * 4;
                        const auto n = static_cast<size_t>(to - from);
                        if (blank || AllClear(d, n)) {
                            AlphaColourClearRun(d, alpha + pa + from, colour + pc + from * 2, n, q);
                        } else {
                            AlphaRun(d, alpha + pa + from, n, reciprocals);
                            AddPremultipliedRun(d, colour + pc + from * 2, n, q);
                        }
                    }
                }
                pa += static_cast<size_t>(count), pc += static_cast<size_t>(count) * 2;
            }
            col += count;
        }
    }
    return true;
}

void VXGF_Convert565toRGBA(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                           int32_t height)
{
    if (!dst || !src || !Px_Holds(dstBytes, width, height, 4) || !Px_Holds(srcBytes, width, height, 2))
        return;
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y)
        GiCanvas_Row565(dst + static_cast<size_t>(height - 1 - y) * w * 4, src + static_cast<size_t>(y) * w * 2, w);
}

void VXGF_AlphaSimpleBufPalAlpha_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* indexes,
                                         size_t indexBytes, const uint8_t* palette, size_t paletteBytes,
                                         int32_t width, int32_t height)
{
    if (!dst || !indexes || !palette || !Px_Holds(dstBytes, width, height, 4))
        return;
    const GiPalette pal = GiCanvas_Palette(palette, paletteBytes);
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    const size_t count = std::min(w * h, indexBytes);
    for (size_t y = 0; y * w < count; ++y)
        GiCanvas_RowIndexed(dst + (h - 1 - y) * w * 4, indexes + y * w, std::min(w, count - y * w), pal, false);
}

void VXGR_TransBuf_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                               const uint8_t* stream, size_t streamBytes)
{
    GiCanvas_DrawStream(GiStream::Opaque565, false, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes);
}

void VXGR_TransAlphaBuf_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                    int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    GiCanvas_DrawStream(GiStream::Premultiplied565, false, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes);
}

void VXGR_AlphaBuf_Draw_RGBA(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                             const uint8_t* stream, size_t streamBytes)
{
    GiCanvas_DrawStream(GiStream::Alpha6, false, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes);
}

void VXGR_AlphaIndexed_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                   int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    GiCanvas_DrawStream(GiStream::Indexed565, false, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes);
}

void VXGR_AlphaIndexed_AlphaDrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                        int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    GiCanvas_DrawStream(GiStream::IndexedAlpha, false, dst, dstBytes, x, y, dstW, dstH, stream, streamBytes);
}

void VXGR_F5_DrawRGBA(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t) {}

void VXGR_F6_DrawRGBA(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t) {}
