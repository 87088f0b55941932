#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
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
// alpha lays something down the colour adds to black. Fresh pixels hold anything and are
// taken as all zero.
template <bool Fresh>
void AlphaColourClearRun(uint8_t* d, const uint8_t* alpha, const uint8_t* colour, size_t n,
                         const uint8_t* unpremultiplied)
{
    size_t i = 0;
#if defined(__SSE2__)
    // As AddPremultipliedRun, with the pixel's alpha from the alpha byte.
    const __m128i zero = _mm_setzero_si128(), stored63 = _mm_set1_epi8(63);
    for (; i + 4 <= n; i += 4) {
        const __m128i k = _mm_subs_epu8(stored63, _mm_cvtsi32_si128(static_cast<int>(Load(alpha + i))));
        const __m128i k32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(k, zero), zero);
        const __m128i a = _mm_or_si128(_mm_slli_epi32(k32, 2), _mm_srli_epi32(k32, 4));
        const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(colour + i * 2)), zero);
        const __m128i px = _mm_or_si128(Unpremultiply565x4(v, a), _mm_slli_epi32(a, 24));
        const __m128i none = _mm_cmpeq_epi32(a, zero);
        const __m128i old = Fresh ? zero : _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                         _mm_or_si128(_mm_and_si128(none, old), _mm_andnot_si128(none, px)));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t a = AlphaFrom6(alpha[i]);
        if (a)
            Store(d + i * 4, AddPremultiplied(a << 24, From565(Load16(colour + i * 2)), unpremultiplied));
        else if (Fresh)
            Store(d + i * 4, 0);
    }
}

#if defined(__x86_64__)
// The widest loops, eight pixels at a time, where the processor has AVX2: the same
// operations lane by lane (no fused multiply-add), so the same results.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Quotient8(__m256i c, __m256 scale, __m256 offset)
{
    const __m256 cap = _mm256_set1_ps(255.0f);
    const __m256 q = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(c), scale), offset);
    return _mm256_cvttps_epi32(_mm256_min_ps(q, cap));
}

// Unpremultiply565x4 on eight lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Unpremultiply565x8(__m256i v, __m256i a)
{
    const __m256i k31 = _mm256_set1_epi32(31), k63 = _mm256_set1_epi32(63);
    const __m256 half = _mm256_set1_ps(0.5f), cap = _mm256_set1_ps(255.0f);
    const __m256 r = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(a));
    const __m256 scale = _mm256_mul_ps(cap, r);
    const __m256 offset = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(a, 1)), half), r);
    const __m256i b5 = _mm256_and_si256(v, k31), g6 = _mm256_and_si256(_mm256_srli_epi32(v, 5), k63),
                  r5 = _mm256_srli_epi32(v, 11);
    const __m256i b = _mm256_or_si256(_mm256_slli_epi32(b5, 3), _mm256_srli_epi32(b5, 2));
    const __m256i g = _mm256_or_si256(_mm256_slli_epi32(g6, 2), _mm256_srli_epi32(g6, 4));
    const __m256i rd = _mm256_or_si256(_mm256_slli_epi32(r5, 3), _mm256_srli_epi32(r5, 2));
    return _mm256_or_si256(Quotient8(b, scale, offset),
                           _mm256_or_si256(_mm256_slli_epi32(Quotient8(g, scale, offset), 8),
                                           _mm256_slli_epi32(Quotient8(rd, scale, offset), 16)));
}

// Eight pixels of AlphaColourClearRun<true>.
[[gnu::target("avx2"), gnu::always_inline]] inline void AlphaColourFresh8(uint8_t* d, const uint8_t* alpha,
                                                                          const uint8_t* colour)
{
    const __m128i k8 = _mm_subs_epu8(_mm_set1_epi8(63), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha)));
    const __m256i k = _mm256_cvtepu8_epi32(k8);
    const __m256i a = _mm256_or_si256(_mm256_slli_epi32(k, 2), _mm256_srli_epi32(k, 4));
    const __m256i v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colour)));
    const __m256i px = _mm256_or_si256(Unpremultiply565x8(v, a), _mm256_slli_epi32(a, 24));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                        _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), px));
}

// AlphaColourClearRun<true> over n >= 8 pixels. The pixels do not depend on what d held, so
// the last group is placed to end with the run, over some of the group before.
[[gnu::target("avx2")]] void AlphaColourFreshAvx2(uint8_t* d, const uint8_t* alpha, const uint8_t* colour, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        AlphaColourFresh8(d + i * 4, alpha + i, colour + i * 2);
    if (i < n)
        AlphaColourFresh8(d + (n - 8) * 4, alpha + n - 8, colour + (n - 8) * 2);
}

// Sixteen pixels of GiCanvas_Row565.
[[gnu::target("avx2"), gnu::always_inline]] inline void Row565x16(uint8_t* d, const uint8_t* s)
{
    const __m256i k31 = _mm256_set1_epi16(31), k63 = _mm256_set1_epi16(63), opaque = _mm256_set1_epi16(-256);
    // The lanes' halves stay apart in unpacking: pixels 0-3 and 8-11, then 4-7 and 12-15.
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i b5 = _mm256_and_si256(v, k31), g6 = _mm256_and_si256(_mm256_srli_epi16(v, 5), k63),
                  r5 = _mm256_srli_epi16(v, 11);
    const __m256i b = _mm256_or_si256(_mm256_slli_epi16(b5, 3), _mm256_srli_epi16(b5, 2));
    const __m256i g = _mm256_or_si256(_mm256_slli_epi16(g6, 2), _mm256_srli_epi16(g6, 4));
    const __m256i r = _mm256_or_si256(_mm256_slli_epi16(r5, 3), _mm256_srli_epi16(r5, 2));
    const __m256i bg = _mm256_or_si256(b, _mm256_slli_epi16(g, 8)), ra = _mm256_or_si256(r, opaque);
    const __m256i lo = _mm256_unpacklo_epi16(bg, ra), hi = _mm256_unpackhi_epi16(bg, ra);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
}

// GiCanvas_Row565 over n >= 16 pixels, the last group placed as in AlphaColourFreshAvx2.
[[gnu::target("avx2")]] void Row565Avx2(uint8_t* d, const uint8_t* s, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
        Row565x16(d + i * 4, s + i * 2);
    if (i < n)
        Row565x16(d + (n - 16) * 4, s + (n - 16) * 2);
}
#endif

// n pixels at d, each the table's entry for its index.
void Lookup(uint8_t* d, const uint8_t* indexes, size_t n, const uint32_t* table)
{
    size_t i = 0;
    // Eight indexes read at once and two pixels stored at once: half the memory steps.
    for (; i + 8 <= n; i += 8) {
        uint64_t e;
        std::memcpy(&e, indexes + i, 8);
        for (int k = 0; k < 4; ++k, e >>= 16) {
            const uint64_t two = table[e & 255] | uint64_t{table[e >> 8 & 255]} << 32;
            std::memcpy(d + (i + 2 * k) * 4, &two, 8);
        }
    }
    for (; i < n; ++i)
        Store(d + i * 4, table[indexes[i]]);
}

constexpr size_t kStreamHeader = 16;

// A layer stream read a row at a time. Control bytes: 0x01-0x7F skip that many pixels,
// 0x81-0xFF a run of (byte - 0x80) pixels follows, 0x00 ends the row; 0x80 ends it too,
// which makes an empty row that byte alone. A row that breaks these rules (a run or skip
// past its width, a run past the data, no end within the stream's row bytes) keeps the runs
// before the fault and ends the layer.
struct LayerRows {
    GiStream kind;
    size_t pixelBytes;
    const uint8_t* stream;
    size_t p = 0, end = 0;
    size_t ahead = 0;  // the stream's bytes asked for up to here
    int32_t w = 0, h = 0, x = 0, y = 0;
    int64_t row = 0;  // the next row to read
    bool live = false;
    std::array<uint32_t, 256> alpha{}, colour{}, overClear{};  // the palette's, per entry
};

// A visible run of pixels: its first pixel on the destination row, its count and its data.
struct Run {
    int64_t left;
    size_t n;
    const uint8_t* data;
};

size_t PaletteBytes(GiStream kind)
{
    return kind == GiStream::Indexed565 ? 512 : kind == GiStream::IndexedAlpha ? 1024 : 0;
}

// The layer ready to read; not live when its stream gives no rows.
void OpenLayer(LayerRows& l, const GiLayer& layer)
{
    l.kind = layer.kind;
    l.pixelBytes = layer.kind == GiStream::Opaque565 || layer.kind == GiStream::Premultiplied565 ? 2 : 1;
    l.stream = layer.stream;
    l.x = layer.x;
    l.y = layer.y;
    const size_t palette = PaletteBytes(layer.kind);
    if (!layer.stream || layer.bytes < kStreamHeader + palette)
        return;
    const uint8_t* s = layer.stream;
    const int32_t rowBytes = Read32(s);
    l.w = Read32(s + 4);
    l.h = Read32(s + 8);
    if (l.w <= 0 || l.h <= 0)
        return;
    l.p = kStreamHeader + palette;
    l.end = l.p + std::min(static_cast<size_t>(std::max(rowBytes, 0)), layer.bytes - l.p);
    l.live = true;
    const uint8_t* entries = s + kStreamHeader;
    if (layer.kind == GiStream::Indexed565) {
        for (size_t e = 0; e < 256; ++e)
            l.colour[e] = From565(Load16(entries + e * 2));
    } else if (layer.kind == GiStream::IndexedAlpha) {
        // Per entry: its alpha laid down as black and its colour; and what the two make of a
        // clear pixel (an entry without alpha leaves a clear pixel as it was).
        const uint8_t* q = Unpremultiplied();
        for (size_t e = 0; e < 256; ++e) {
            const uint8_t* entry = entries + e * 4;
            l.alpha[e] = AlphaFrom6(entry[2]) << 24;
            l.colour[e] = From565(Load16(entry));
            l.overClear[e] = AddPremultiplied(l.alpha[e], l.colour[e], q);
        }
    }
}

// Reads the layer's next row; its runs clipped to a destination row of dstW pixels go to
// runs when visible is set.
void ReadRow(LayerRows& l, bool visible, int32_t dstW, std::vector<Run>& runs)
{
    runs.clear();
    const uint8_t* s = l.stream;
    const size_t start = l.p;
    ++l.row;
    for (int64_t col = 0;;) {
        if (l.p >= l.end) {
            l.live = false;
            return;
        }
        const uint8_t control = s[l.p++];
        const int64_t count = control & 0x7F;
        if (count == 0)
            break;
        if (col + count > l.w) {
            l.live = false;
            return;
        }
        if (control & 0x80) {
            const size_t bytes = static_cast<size_t>(count) * l.pixelBytes;
            if (bytes > l.end - l.p) {
                l.live = false;
                return;
            }
            const int64_t left = l.x + col;
            const int64_t from = std::max<int64_t>(0, -left), to = std::min<int64_t>(count, dstW - left);
            if (visible && from < to)
                runs.push_back({left + from, static_cast<size_t>(to - from), s + l.p + from * l.pixelBytes});
            l.p += bytes;
        }
        col += count;
    }
    if (l.row >= l.h) {
        l.live = false;
        return;
    }
    // Each control byte's place depends on the one before, so a walk that waits for memory
    // waits at every run: the next two rows, taken as long as this one, are asked for now.
    const size_t until = std::min(l.end, l.p + 2 * (l.p - start));
    for (l.ahead = std::max(l.ahead, l.p); l.ahead < until; l.ahead += 64)
        __builtin_prefetch(s + l.ahead);
}

bool SameRuns(const std::vector<Run>& a, const std::vector<Run>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const Run& r, const Run& t) { return r.left == t.left && r.n == t.n; });
}

// True for the streams whose pixels depend on what they are drawn over.
bool ReadsBelow(GiStream kind) { return kind != GiStream::Opaque565 && kind != GiStream::Indexed565; }

// The runs of one layer drawn on a destination row; with blank its pixels are taken as all
// zero whatever they hold.
void DrawRuns(const LayerRows& l, uint8_t* line, const std::vector<Run>& runs, bool blank)
{
    const uint32_t* reciprocals = OverReciprocals();
    const uint8_t* q = Unpremultiplied();
    for (const Run& r : runs) {
        uint8_t* d = line + r.left * 4;
        const uint8_t* s = r.data;
        const size_t n = r.n;
        switch (l.kind) {
        case GiStream::Opaque565:
            GiCanvas_Row565(d, s, n);
            break;
        case GiStream::Premultiplied565:
            if (blank)
                std::memset(d, 0, n * 4);  // colour without alpha below it adds nothing
            else
                AddPremultipliedRun(d, s, n, q);
            break;
        case GiStream::Alpha6:
            if (blank)
                for (size_t i = 0; i < n; ++i)
                    Store(d + i * 4, AlphaFrom6(s[i]) << 24);
            else
                AlphaRun(d, s, n, reciprocals);
            break;
        case GiStream::Indexed565:
            Lookup(d, s, n, l.colour.data());
            break;
        case GiStream::IndexedAlpha:
            if (blank) {
                Lookup(d, s, n, l.overClear.data());
                break;
            }
            for (size_t i = 0; i < n; ++i) {
                const uint32_t old = Load(d + i * 4), e = s[i];
                if (old >> 24 == 0)
                    Store(d + i * 4, l.alpha[e] ? l.overClear[e] : old);
                else
                    Store(d + i * 4, AddPremultiplied(Over(old, l.alpha[e], reciprocals), l.colour[e], q));
            }
            break;
        }
    }
}

// An alpha layer's runs and then a colour layer's over the same pixels, run by run while
// they are at hand: pixel by pixel the same steps as drawing one layer and then the other.
void DrawAlphaColourRuns(uint8_t* line, const std::vector<Run>& alpha, const std::vector<Run>& colour, bool blank)
{
    const uint32_t* reciprocals = OverReciprocals();
    const uint8_t* q = Unpremultiplied();
    for (size_t i = 0; i < alpha.size(); ++i) {
        uint8_t* d = line + alpha[i].left * 4;
        const size_t n = alpha[i].n;
        if (blank) {
#if defined(__x86_64__)
            if (n >= 8 && HasAvx2()) {
                AlphaColourFreshAvx2(d, alpha[i].data, colour[i].data, n);
                continue;
            }
#endif
            AlphaColourClearRun<true>(d, alpha[i].data, colour[i].data, n, q);
        } else if (AllClear(d, n)) {
            AlphaColourClearRun<false>(d, alpha[i].data, colour[i].data, n, q);
        } else {
            AlphaRun(d, alpha[i].data, n, reciprocals);
            AddPremultipliedRun(d, colour[i].data, n, q);
        }
    }
}

// Clears the pixels of a destination row that none of the runs reach.
void ClearBetween(uint8_t* line, int32_t dstW, const std::vector<Run>* lists[], size_t count)
{
    size_t at[kMaxGiLayers] = {};
    int64_t filled = 0;
    for (;;) {
        // The run that starts first among the lists' next ones.
        const Run* next = nullptr;
        size_t from = 0;
        for (size_t k = 0; k < count; ++k)
            if (at[k] < lists[k]->size() && (!next || (*lists[k])[at[k]].left < next->left))
                next = &(*lists[k])[at[k]], from = k;
        if (!next)
            break;
        ++at[from];
        if (next->left > filled)
            std::memset(line + filled * 4, 0, static_cast<size_t>(next->left - filled) * 4);
        filled = std::max<int64_t>(filled, next->left + static_cast<int64_t>(next->n));
    }
    if (filled < dstW)
        std::memset(line + filled * 4, 0, static_cast<size_t>(dstW - filled) * 4);
}

} // namespace

uint32_t GiCanvas_PremultipliedPixel(uint16_t colour, uint8_t storedAlpha)
{
    return AddPremultiplied(AlphaFrom6(storedAlpha) << 24, From565(colour), Unpremultiplied());
}

void GiCanvas_Row565(uint8_t* d, const uint8_t* s, size_t n)
{
#if defined(__x86_64__)
    if (n >= 16 && HasAvx2()) {
        Row565Avx2(d, s, n);
        return;
    }
#endif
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
        Lookup(d, indexes, n, palette.px);
        return;
    }
    const uint32_t* reciprocals = OverReciprocals();
    for (size_t i = 0; i < n; ++i)
        Store(d + i * 4, Over(Load(d + i * 4), palette.px[indexes[i]], reciprocals));
}

void GiCanvas_DrawLayers(bool fresh, bool bottomUp, uint8_t* dst, size_t dstBytes, int32_t dstW, int32_t dstH,
                         std::span<const GiLayer> layers)
{
    if (!dst || !Px_Holds(dstBytes, dstW, dstH, 4) || layers.size() > kMaxGiLayers)
        return;
    const size_t count = layers.size(), stride = static_cast<size_t>(dstW) * 4;
    LayerRows rows[kMaxGiLayers];
    std::vector<Run> runs[kMaxGiLayers];
    bool paired[kMaxGiLayers] = {};  // an alpha layer followed by a colour layer at its place
    for (size_t k = 0; k < count; ++k) {
        LayerRows& l = rows[k];
        OpenLayer(l, layers[k]);
        while (l.live && l.y + l.row < 0)  // rows above the destination: read, not drawn
            ReadRow(l, false, dstW, runs[k]);
        paired[k] = k + 1 < count && layers[k].kind == GiStream::Alpha6 &&
                    layers[k + 1].kind == GiStream::Premultiplied565 && layers[k].x == layers[k + 1].x &&
                    layers[k].y == layers[k + 1].y;
    }
    for (int64_t cy = 0; cy < dstH; ++cy) {
        uint8_t* line = dst + static_cast<size_t>(bottomUp ? dstH - 1 - cy : cy) * stride;
        bool more = false;
        for (size_t k = 0; k < count; ++k) {
            runs[k].clear();
            if (rows[k].live && rows[k].y + rows[k].row == cy)
                ReadRow(rows[k], true, dstW, runs[k]);
            more |= rows[k].live;
        }
        // A fresh row is cleared where no run reaches it, and the first layer that reaches
        // it draws as over clear pixels; a later layer that draws over what lies below
        // needs the whole row cleared first.
        bool clearRow = false, first = true;
        const std::vector<Run>* drawn[kMaxGiLayers];
        size_t lists = 0;
        for (size_t k = 0; k < count; ++k) {
            if (runs[k].empty())
                continue;
            clearRow |= !first && ReadsBelow(layers[k].kind);
            first = false;
            drawn[lists++] = &runs[k];
            if (paired[k] && SameRuns(runs[k], runs[k + 1]))
                ++k;
        }
        if (fresh && clearRow)
            std::memset(line, 0, stride);
        else if (fresh)
            ClearBetween(line, dstW, drawn, lists);
        bool blank = fresh && !clearRow;
        for (size_t k = 0; k < count; ++k) {
            if (runs[k].empty())
                continue;
            if (paired[k] && SameRuns(runs[k], runs[k + 1])) {
                DrawAlphaColourRuns(line, runs[k], runs[k + 1], blank);
                ++k;
            } else {
                DrawRuns(rows[k], line, runs[k], blank);
            }
            blank = false;
        }
        if (!more) {
            if (fresh && cy + 1 < dstH) {
                // The rows past every layer's last.
                const auto rest = static_cast<size_t>(dstH - 1 - cy);
                std::memset(bottomUp ? dst : line + stride, 0, rest * stride);
            }
            return;
        }
    }
}

void GiCanvas_DrawStream(GiStream kind, bool bottomUp, uint8_t* dst, size_t dstBytes, int32_t x, int32_t y,
                         int32_t dstW, int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    const GiLayer layer{kind, x, y, stream, streamBytes};
    GiCanvas_DrawLayers(false, bottomUp, dst, dstBytes, dstW, dstH, {&layer, 1});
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
