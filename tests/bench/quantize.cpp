// The quantiser on 1024 x 1024 pictures and a 200 x 150 sprite: its time, and the error of
// the picture it makes (counter mse: mean squared error over the four channels of
// premultiplied colour). The quantiser of before the refining passes (the median cut alone)
// is kept here as the reference its time is measured against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <cstdint>
#include <vector>

#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

namespace {

constexpr int32_t kSide = 1024;

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> px;  // bottom row first
};

// Pixels f(bgra, x, y, random) fills.
template <class F>
Picture Make(int32_t w, int32_t h, F f)
{
    Picture p{w, h, std::vector<uint8_t>(size_t{4} * w * h)};
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525 + 1013904223;
            f(p.px.data() + (static_cast<size_t>(y) * w + x) * 4, x, y, seed);
        }
    return p;
}

// Photo-like: an opaque disc with a soft edge on a clear background, its colour a smooth
// gradient with a little noise (some hundred thousand distinct colours); the picture of
// the encoder's benchmark.
Picture Disc(int32_t w, int32_t h)
{
    const double scale = w / 1024.0;
    return Make(w, h, [&](uint8_t* p, int x, int y, uint32_t random) {
        const double d = std::hypot(x - w / 2.0, y - h / 2.0) / scale;
        const int alpha = d < 400 ? 255 : d < 480 ? static_cast<int>((480 - d) * 255 / 80) : 0;
        if (alpha == 0)
            return;
        const int noise = static_cast<int>(random >> 29);
        p[0] = static_cast<uint8_t>(x / (4 * scale) + noise);
        p[1] = static_cast<uint8_t>(y / (4 * scale) + noise);
        p[2] = static_cast<uint8_t>((x + y) / (8 * scale));
        p[3] = static_cast<uint8_t>(alpha);
    });
}

const Picture& Photo()
{
    static const Picture p = Disc(kSide, kSide);
    return p;
}

// The same at sprite size: few colours, where the quantiser's fixed costs show.
const Picture& Sprite()
{
    static const Picture p = Disc(200, 150);
    return p;
}

// Smooth waves of every hue with a shaded alpha: colour everywhere.
const Picture& Waves()
{
    static const Picture px = Make(kSide, kSide, [](uint8_t* p, int x, int y, uint32_t random) {
        const int noise = static_cast<int>(random >> 30);
        p[0] = static_cast<uint8_t>(128 + 120 * std::sin(x * 0.011 + y * 0.004) + noise);
        p[1] = static_cast<uint8_t>(128 + 120 * std::sin(y * 0.013 - x * 0.002));
        p[2] = static_cast<uint8_t>(128 + 120 * std::cos((x + y) * 0.007));
        p[3] = static_cast<uint8_t>(x < 64 ? x * 4 : 255);
    });
    return px;
}

namespace before {

constexpr size_t kColours = 255;       // palette entries besides the transparent index 0
constexpr size_t kMaxItems = 1 << 16;  // colours the cut works on; more are merged by dropping low bits

// A colour as red << 24 | green << 16 | blue << 8 | alpha, the palette's byte order.
uint32_t Key(const uint8_t* bgra)
{
    return static_cast<uint32_t>(bgra[2]) << 24 | static_cast<uint32_t>(bgra[1]) << 16 |
           static_cast<uint32_t>(bgra[0]) << 8 | bgra[3];
}

int Channel(uint32_t key, int c) { return static_cast<int>(key >> (24 - 8 * c) & 255); }

// Count, channel sums and channel sums of squares of a set of pixels.
struct Moments {
    int64_t n = 0;
    std::array<int64_t, 4> sum{}, squares{};

    void Add(const Moments& m)
    {
        n += m.n;
        for (int c = 0; c < 4; ++c)
            sum[c] += m.sum[c], squares[c] += m.squares[c];
    }
    Moments Minus(const Moments& m) const
    {
        Moments r = *this;
        r.n -= m.n;
        for (int c = 0; c < 4; ++c)
            r.sum[c] -= m.sum[c], r.squares[c] -= m.squares[c];
        return r;
    }
    // Squared distance of the pixels from their mean in one channel (in floating point:
    // the products of large pictures pass 64 bits).
    double Spread(int c) const
    {
        const auto s = static_cast<double>(sum[c]);
        return n ? static_cast<double>(squares[c]) - s * s / static_cast<double>(n) : 0;
    }
    double Error() const { return Spread(0) + Spread(1) + Spread(2) + Spread(3); }
};

// Sorted distinct values (a radix sort: the lists run to a million keys).
void SortUnique(std::vector<uint32_t>& v)
{
    std::vector<uint32_t> tmp(v.size());
    std::array<std::array<size_t, 256>, 4> counts{};
    for (uint32_t k : v)
        for (int d = 0; d < 4; ++d)
            ++counts[d][k >> (8 * d) & 255];
    for (int d = 0; d < 4; ++d) {
        size_t at = 0;
        for (size_t& c : counts[d])
            at += std::exchange(c, at);
        for (uint32_t k : v)
            tmp[counts[d][k >> (8 * d) & 255]++] = k;
        v.swap(tmp);
    }
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Distinct keys to their position in a list, by open addressing.
class KeyIndex {
public:
    explicit KeyIndex(const std::vector<uint32_t>& keys)
    {
        while ((size_t{1} << bits_) < keys.size() * 2)
            ++bits_;
        slots_.assign(size_t{1} << bits_, Slot{});
        for (size_t i = 0; i < keys.size(); ++i) {
            size_t s = Home(keys[i]);
            while (slots_[s].index != 0 && slots_[s].key != keys[i])
                s = (s + 1) & (slots_.size() - 1);
            slots_[s] = {keys[i], static_cast<uint32_t>(i + 1)};
        }
    }
    // Position of a key of the list.
    size_t operator[](uint32_t key) const
    {
        size_t s = Home(key);
        while (slots_[s].index != 0 && slots_[s].key != key)
            s = (s + 1) & (slots_.size() - 1);
        return slots_[s].index - size_t{1};
    }

private:
    struct Slot {
        uint32_t key = 0, index = 0;  // index + 1, 0 for a free slot
    };
    size_t Home(uint32_t key) const { return (key * 0x9E3779B1u) >> (32 - bits_); }
    int bits_ = 1;
    std::vector<Slot> slots_;
};

// Items perm[begin, end), their moments; done once no cut is found.
struct Box {
    size_t begin, end;
    Moments m;
    bool done = false;
};

// Cuts the box of most error in two until there are kColours boxes or none can be cut.
class MedianCut {
public:
    MedianCut(const std::vector<uint32_t>& keys, const std::vector<Moments>& items) : keys_(keys), items_(items)
    {
        perm_.resize(keys.size());
        Moments all;
        for (size_t i = 0; i < perm_.size(); ++i) {
            perm_[i] = static_cast<uint32_t>(i);
            all.Add(items[i]);
        }
        boxes_.push_back({0, perm_.size(), all});
        while (boxes_.size() < kColours) {
            size_t pick = boxes_.size();
            double worst = -1;
            for (size_t b = 0; b < boxes_.size(); ++b) {
                const Box& box = boxes_[b];
                if (box.done || box.end - box.begin < 2)
                    continue;
                if (const double e = box.m.Error(); e > worst)
                    worst = e, pick = b;
            }
            if (pick == boxes_.size())
                break;
            Split(pick);
        }
    }

    const std::vector<Box>& Boxes() const { return boxes_; }
    const std::vector<uint32_t>& Perm() const { return perm_; }

private:
    // Cuts across the channel of most variance (or the next, where the items do not
    // part on it) at the value that leaves the least error.
    void Split(size_t b)
    {
        const Box box = boxes_[b];
        std::array<int, 4> order = {0, 1, 2, 3};
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int c) { return box.m.Spread(a) > box.m.Spread(c); });
        for (int c : order) {
            if (box.m.Spread(c) <= 0)
                break;
            hist_.fill(Moments{});
            for (size_t i = box.begin; i < box.end; ++i)
                hist_[static_cast<size_t>(Channel(keys_[perm_[i]], c))].Add(items_[perm_[i]]);
            double best = std::numeric_limits<double>::infinity();
            int cut = -1;
            Moments left, bestLeft;
            for (int t = 0; t < 255; ++t) {
                left.Add(hist_[static_cast<size_t>(t)]);
                const Moments right = box.m.Minus(left);
                if (right.n == 0)
                    break;
                if (left.n == 0)
                    continue;
                if (const double e = left.Error() + right.Error(); e < best)
                    best = e, cut = t, bestLeft = left;
            }
            if (cut < 0)
                continue;
            auto mid = std::partition(perm_.begin() + static_cast<ptrdiff_t>(box.begin),
                                      perm_.begin() + static_cast<ptrdiff_t>(box.end),
                                      [&](uint32_t i) { return Channel(keys_[i], c) <= cut; });
            const auto m = static_cast<size_t>(mid - perm_.begin());
            boxes_[b] = {box.begin, m, bestLeft};
            boxes_.push_back({m, box.end, box.m.Minus(bestLeft)});
            return;
        }
        boxes_[b].done = true;
    }

    const std::vector<uint32_t>& keys_;
    const std::vector<Moments>& items_;
    std::vector<uint32_t> perm_;
    std::vector<Box> boxes_;
    std::array<Moments, 256> hist_;
};


void Quantize(uint8_t* indexes, size_t indexBytes, uint8_t* palette, size_t paletteBytes,
                         const uint8_t* src, size_t srcBytes, int32_t width, int32_t height)
{
    if (!indexes || !palette || !src || paletteBytes < 1024 || !Px_Holds(indexBytes, width, height, 1) ||
        !Px_Holds(srcBytes, width, height))
        return;
    std::memset(palette, 0, 1024);
    const size_t n = static_cast<size_t>(width) * height;

    // The distinct visible colours and how often each occurs.
    std::vector<uint32_t> pixels;
    pixels.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (src[i * 4 + 3] != 0)
            pixels.push_back(Key(src + i * 4));
    if (pixels.empty()) {
        std::memset(indexes, 0, n);
        return;
    }
    std::vector<uint32_t> colours = pixels;
    SortUnique(colours);
    const KeyIndex colour(colours);
    std::vector<int64_t> counts(colours.size());
    for (uint32_t k : pixels)
        ++counts[colour[k]];
    pixels = {};

    // Too many colours for the cut: merge those that differ only in the low bits of each channel.
    uint32_t mask = 0xFFFFFFFF;
    std::vector<uint32_t> keys = colours;
    for (int drop = 1; keys.size() > kMaxItems; ++drop) {
        mask = (0xFFu << drop & 0xFFu) * 0x01010101u;
        keys = colours;
        for (uint32_t& k : keys)
            k &= mask;
        SortUnique(keys);
    }
    const KeyIndex item(keys);
    std::vector<Moments> items(keys.size());
    for (size_t j = 0; j < colours.size(); ++j) {
        Moments& m = items[item[colours[j] & mask]];
        m.n += counts[j];
        for (int c = 0; c < 4; ++c) {
            const int64_t v = Channel(colours[j], c);
            m.sum[c] += v * counts[j];
            m.squares[c] += v * v * counts[j];
        }
    }

    const MedianCut cut(keys, items);
    std::vector<uint8_t> indexOf(keys.size());
    const auto& boxes = cut.Boxes();
    for (size_t b = 0; b < boxes.size(); ++b) {
        const Moments& m = boxes[b].m;
        for (int c = 0; c < 4; ++c)
            palette[(b + 1) * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>((m.sum[c] + m.n / 2) / m.n);
        for (size_t i = boxes[b].begin; i < boxes[b].end; ++i)
            indexOf[cut.Perm()[i]] = static_cast<uint8_t>(b + 1);
    }

    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(height - 1 - y) * width * 4;
        uint8_t* d = indexes + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x, s += 4)
            d[x] = s[3] == 0 ? 0 : indexOf[item[Key(s) & mask]];
    }
}

} // namespace before

double Mse(const Picture& src, const std::vector<uint8_t>& indexes, const uint8_t* palette)
{
    double sum = 0;
    for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x) {
            const uint8_t* s = &src.px[(static_cast<size_t>(src.height - 1 - y) * src.width + x) * 4];
            const uint8_t* e = palette + indexes[static_cast<size_t>(y) * src.width + x] * 4;
            const double sa = s[3] / 255.0, ea = e[3] / 255.0;
            const double d[4] = {s[2] * sa - e[0] * ea, s[1] * sa - e[1] * ea, s[0] * sa - e[2] * ea,
                                 static_cast<double>(s[3]) - e[3]};
            for (double v : d)
                sum += v * v;
        }
    return sum / (4.0 * src.width * src.height);
}

// The quantiser and the one of before in turn, so both see the same machine; counters mse
// and before_mse, and vs_before: the time over the time before.
void Quantize(benchmark::State& state, const Picture& src)
{
    std::vector<uint8_t> indexes(static_cast<size_t>(src.width) * src.height), beforeIndexes(indexes.size());
    uint8_t palette[1024], beforePalette[1024];
    using Clock = std::chrono::steady_clock;
    Clock::duration now{}, then{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        VXGF_RGBAtoIndexed8(indexes.data(), indexes.size(), palette, sizeof palette, src.px.data(), src.px.size(),
                            src.width, src.height);
        benchmark::DoNotOptimize(indexes.data());
        now += Clock::now() - t0;
        t0 = Clock::now();
        before::Quantize(beforeIndexes.data(), beforeIndexes.size(), beforePalette, sizeof beforePalette,
                         src.px.data(), src.px.size(), src.width, src.height);
        benchmark::DoNotOptimize(beforeIndexes.data());
        then += Clock::now() - t0;
    }
    using Ms = std::chrono::duration<double, std::milli>;
    state.counters["ms"] = Ms(now).count() / static_cast<double>(state.iterations());
    state.counters["before_ms"] = Ms(then).count() / static_cast<double>(state.iterations());
    state.counters["vs_before"] = Ms(now) / Ms(then);
    state.counters["mse"] = Mse(src, indexes, palette);
    state.counters["before_mse"] = Mse(src, beforeIndexes, beforePalette);
}

void BM_Quantize_Photo(benchmark::State& state) { Quantize(state, Photo()); }
void BM_Quantize_Waves(benchmark::State& state) { Quantize(state, Waves()); }
void BM_Quantize_Sprite(benchmark::State& state) { Quantize(state, Sprite()); }

} // namespace

BENCHMARK(BM_Quantize_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantize_Waves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantize_Sprite)->Unit(benchmark::kMillisecond);
