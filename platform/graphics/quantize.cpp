#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

namespace {

constexpr size_t kColours = 255;       // palette entries besides the transparent index 0
constexpr size_t kMaxItems = 1 << 16;  // colours the cut works on; more are merged by dropping low bits
constexpr int kRefinePasses = 4;
constexpr size_t kNear = 16;  // nearest others kept in order for each palette entry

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

// Sorted distinct values (a radix sort: the lists run to a million keys), and how often each
// occurred if asked.
void SortUnique(std::vector<uint32_t>& v, std::vector<int64_t>* occurrences = nullptr)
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
    size_t kept = 0;
    for (size_t i = 0, j = 0; i < v.size(); i = j) {
        while (j < v.size() && v[j] == v[i])
            ++j;
        if (occurrences)
            occurrences->push_back(static_cast<int64_t>(j - i));
        v[kept++] = v[i];
    }
    v.resize(kept);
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

// The colours the cut and the refinement work on: the picture's own, each with how often it
// occurs (their moments and sums made as they are read), or, where there are too many, merged
// ones with their moments and sums added up once.
class Items {
public:
    // Count, then the sums in premultiplied colour and alpha (scaled by 255).
    using Sums = std::array<int64_t, 5>;

    Items(const std::vector<uint32_t>& keys, const std::vector<int64_t>& counts) : keys_(keys), counts_(counts) {}
    // The colours merged into the keys' items: `item` finds a colour's after `mask`.
    Items(const std::vector<uint32_t>& keys, const std::vector<uint32_t>& colours, const std::vector<int64_t>& counts,
          const KeyIndex& item, uint32_t mask)
        : keys_(keys), counts_(counts), moments_(keys.size()), sums_(keys.size())
    {
        for (size_t j = 0; j < colours.size(); ++j) {
            const size_t at = item[colours[j] & mask];
            Add(moments_[at], colours[j], counts[j]);
            Add(sums_[at], colours[j], counts[j]);
        }
    }

    const std::vector<uint32_t>& Keys() const { return keys_; }
    Moments Cut(size_t i) const
    {
        if (!moments_.empty())
            return moments_[i];
        Moments m;
        Add(m, keys_[i], counts_[i]);
        return m;
    }
    Sums Premultiplied(size_t i) const
    {
        if (!sums_.empty())
            return sums_[i];
        Sums p{};
        Add(p, keys_[i], counts_[i]);
        return p;
    }

private:
    static void Add(Moments& m, uint32_t key, int64_t count)
    {
        m.n += count;
        for (int c = 0; c < 4; ++c) {
            const int64_t v = Channel(key, c);
            m.sum[c] += v * count;
            m.squares[c] += v * v * count;
        }
    }
    static void Add(Sums& p, uint32_t key, int64_t count)
    {
        const int64_t alpha = Channel(key, 3);
        p[0] += count;
        for (int c = 0; c < 4; ++c)
            p[static_cast<size_t>(c) + 1] += (c == 3 ? 255 : Channel(key, c)) * alpha * count;
    }

    const std::vector<uint32_t>& keys_;
    const std::vector<int64_t>& counts_;  // of the keys, where not merged
    std::vector<Moments> moments_;        // where merged
    std::vector<Sums> sums_;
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
    explicit MedianCut(const Items& items) : keys_(items.Keys()), items_(items)
    {
        perm_.resize(keys_.size());
        Moments all;
        for (size_t i = 0; i < perm_.size(); ++i) {
            perm_[i] = static_cast<uint32_t>(i);
            all.Add(items.Cut(i));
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
            int low = 255, high = 0;
            for (size_t i = box.begin; i < box.end; ++i) {
                const int v = Channel(keys_[perm_[i]], c);
                hist_[static_cast<size_t>(v)].Add(items_.Cut(perm_[i]));
                low = std::min(low, v);
                high = std::max(high, v);
            }
            // Cuts below the highest value, past a value some item has (else the same cut again).
            double best = std::numeric_limits<double>::infinity();
            int cut = -1;
            Moments left, bestLeft;
            for (int t = low; t < high; ++t) {
                if (hist_[static_cast<size_t>(t)].n == 0)
                    continue;
                left.Add(hist_[static_cast<size_t>(t)]);
                if (const double e = left.Error() + box.m.Minus(left).Error(); e < best)
                    best = e, cut = t, bestLeft = left;
            }
            std::fill(hist_.begin() + low, hist_.begin() + high + 1, Moments{});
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
    const Items& items_;
    std::vector<uint32_t> perm_;
    std::vector<Box> boxes_;
    std::array<Moments, 256> hist_;  // all zero between splits
};

// Lloyd's refinement of a palette over weighted points: each point goes to its nearest
// entry, each entry moves to the mean of its points, a few times over. The points are the
// merged colours (their mean, weighted by their pixels), so a pass costs the distinct
// colours, not the pixels.
class Refine {
public:
    using Vec = std::array<float, 4>;
    using Sums = Items::Sums;

    // The points are the items (in premultiplied colour); the entries start at the means of
    // the cut's boxes.
    Refine(const Items& items, const MedianCut& cut) : items_(items)
    {
        const size_t n = items.Keys().size();
        points_.resize(n);
        for (size_t i = 0; i < n; ++i)
            points_[i] = Mean(items.Premultiplied(i));
        owner_.assign(n, 0);
        for (size_t b = 0; b < cut.Boxes().size(); ++b) {
            Sums m{};
            for (size_t i = cut.Boxes()[b].begin; i < cut.Boxes()[b].end; ++i) {
                owner_[cut.Perm()[i]] = static_cast<uint32_t>(b);
                const Sums p = items.Premultiplied(cut.Perm()[i]);
                for (size_t c = 0; c < m.size(); ++c)
                    m[c] += p[c];
            }
            sums_.push_back(m);
            entries_.push_back(Mean(m));
        }
    }

    // Passes until no point changes its entry, at most `passes`. Each entry's sums follow
    // its points as they change entries.
    void Run(int passes)
    {
        for (int pass = 0; pass < passes; ++pass) {
            Index();
            bool moved = false;
            for (size_t i = 0; i < points_.size(); ++i) {
                const uint32_t from = owner_[i], to = Nearest(points_[i], from);
                if (to == from)
                    continue;
                const Sums p = items_.Premultiplied(i);
                for (size_t c = 0; c < p.size(); ++c)
                    sums_[from][c] -= p[c], sums_[to][c] += p[c];
                owner_[i] = to;
                moved = true;
            }
            for (size_t e = 0; e < entries_.size(); ++e)
                if (sums_[e][0])
                    entries_[e] = Mean(sums_[e]);
            if (!moved && pass > 0)
                break;
        }
    }

    // The entries rounded to bytes, and the nearest of them for every point.
    void Finish(std::vector<std::array<uint8_t, 4>>& palette, std::vector<uint8_t>& indexOf)
    {
        palette.resize(entries_.size());
        for (size_t e = 0; e < entries_.size(); ++e) {
            // The straight colour nearest to the premultiplied mean, and where it lies.
            const float a = std::clamp(std::nearbyint(entries_[e][3]), 1.0f, 255.0f);
            palette[e][3] = static_cast<uint8_t>(a);
            for (int c = 0; c < 3; ++c) {
                const float v = std::clamp(std::nearbyint(entries_[e][c] * 255.0f / a), 0.0f, 255.0f);
                palette[e][c] = static_cast<uint8_t>(v);
                entries_[e][c] = v * a / 255.0f;
            }
            entries_[e][3] = a;
        }
        Index();
        indexOf.resize(points_.size());
        for (size_t i = 0; i < points_.size(); ++i)
            indexOf[i] = static_cast<uint8_t>(Nearest(points_[i], owner_[i]) + 1);
    }

private:
    static Vec Mean(const Sums& m)
    {
        Vec v{};
        for (size_t c = 0; c < v.size(); ++c)
            v[c] = static_cast<float>(static_cast<double>(m[c + 1]) / (255.0 * static_cast<double>(m[0])));
        return v;
    }

    // The squares of the channels' differences added in the channels' order.
    static float Distance(const Vec& a, const Vec& b)
    {
#if defined(__SSE2__)
        const __m128 t = _mm_sub_ps(_mm_loadu_ps(a.data()), _mm_loadu_ps(b.data()));
        const __m128 s = _mm_mul_ps(t, t);
        __m128 d = _mm_add_ss(s, _mm_shuffle_ps(s, s, 1));
        d = _mm_add_ss(d, _mm_shuffle_ps(s, s, 2));
        return _mm_cvtss_f32(_mm_add_ss(d, _mm_shuffle_ps(s, s, 3)));
#else
        float d = 0;
        for (int c = 0; c < 4; ++c)
            d += (a[c] - b[c]) * (a[c] - b[c]);
        return d;
#endif
    }

    // For every entry its squared distance to each other, and its kNear nearest others, nearest
    // first: each a distance (its bits, which order as the non-negative floats do) above the
    // other's number. The rest of a row stays unsorted: a pass reads a few of each.
    void Index()
    {
        const size_t n = entries_.size(), k = std::min(n - 1, kNear);
        // The entries channel by channel, so that a row of distances is made four at a time.
        for (int c = 0; c < 4; ++c) {
            channels_[c].resize(n);
            for (size_t e = 0; e < n; ++e)
                channels_[c][e] = entries_[e][c];
        }
        distance_.resize(n * n);
        const bool seeded = near_.size() == n * k && k;
        near_.resize(n * k);
        within_.resize(n);
        others_.resize(n);
        for (size_t e = 0; e < n; ++e) {
            float* row = distance_.data() + e * n;
            const Vec& a = entries_[e];
            for (size_t f = 0; f < n; ++f) {
                float d = 0;  // as Distance() adds the terms
                for (int c = 0; c < 4; ++c) {
                    const float t = a[c] - channels_[c][f];
                    d += t * t;
                }
                row[f] = d;
            }
            // The k least keys. Entries move little from pass to pass, so the former nearest
            // k, where they are now, bound the k nearest: only the few others within that bound
            // (taken without a branch each) are sorted.
            uint64_t* near = near_.data() + e * k;
            float bound = seeded ? 0 : std::numeric_limits<float>::infinity();
            for (size_t i = 0; seeded && i < k; ++i)
                bound = std::max(bound, row[static_cast<uint32_t>(near[i])]);
            size_t m = 0;
            for (size_t f = 0; f < n; ++f) {
                others_[m] = static_cast<uint32_t>(f);
                m += row[f] <= bound && f != e;
            }
            for (size_t i = 0; i < m; ++i)
                within_[i] = Key(e, others_[i]);
            const auto first = within_.begin(), kth = first + static_cast<ptrdiff_t>(k);
            std::nth_element(first, kth, first + static_cast<ptrdiff_t>(m));
            std::sort(first, kth);
            std::copy_n(within_.begin(), k, near);
        }
    }

    uint64_t Key(size_t e, size_t f) const
    {
        return uint64_t{std::bit_cast<uint32_t>(distance_[e * entries_.size() + f])} << 32 | f;
    }

    // The nearest entry to p, starting from a guess: an entry nearer than the guess g lies
    // within twice p's distance from g, so g's others are read in order only that far. Of
    // entries equally near, the guess wins, then the one nearer the guess (then the lower number).
    uint32_t Nearest(const Vec& p, uint32_t guess) const
    {
        const size_t n = entries_.size(), k = std::min(n - 1, kNear);
        float best = Distance(p, entries_[guess]);
        uint32_t pick = guess;
        const float reach = 4 * best;
        const uint64_t* q = near_.data() + guess * k;
        for (const uint64_t* end = q + k; q < end; ++q) {
            if (std::bit_cast<float>(static_cast<uint32_t>(*q >> 32)) >= reach)
                return pick;
            const auto entry = static_cast<uint32_t>(*q);
            const float d = Distance(p, entries_[entry]);
            if (d < best)
                best = d, pick = entry;
        }
        if (k == n - 1)
            return pick;
        // Past the nearest others: the rest of the row within reach, taken in the same order.
        const uint64_t last = q[-1];
        uint64_t pickKey = 0;
        for (size_t f = 0; f < n; ++f) {
            const uint64_t key = Key(guess, f);
            if (key <= last || distance_[guess * n + f] >= reach)
                continue;
            const float d = Distance(p, entries_[f]);
            if (d < best || (d == best && pickKey > key))
                best = d, pick = static_cast<uint32_t>(f), pickKey = key;
        }
        return pick;
    }

    const Items& items_;
    std::vector<Vec> points_, entries_;
    std::vector<uint32_t> owner_;
    std::vector<Sums> sums_;  // each entry's points
    std::array<std::vector<float>, 4> channels_;
    std::vector<float> distance_;
    std::vector<uint64_t> near_;
    std::vector<uint32_t> others_;  // a row's others within its bound
    std::vector<uint64_t> within_;  // and their keys
};

} // namespace

void VXGF_RGBAtoIndexed8(uint8_t* indexes, size_t indexBytes, uint8_t* palette, size_t paletteBytes,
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
    std::vector<uint32_t> colours = std::move(pixels);
    std::vector<int64_t> counts;
    SortUnique(colours, &counts);

    // Too many colours for the cut: merge those that differ only in the low bits of each channel.
    uint32_t mask = 0xFFFFFFFF;
    std::vector<uint32_t> merged;
    if (colours.size() > kMaxItems)
        for (int drop = 1; merged.empty() || merged.size() > kMaxItems; ++drop) {
            mask = (0xFFu << drop & 0xFFu) * 0x01010101u;
            merged = colours;
            for (uint32_t& k : merged)
                k &= mask;
            SortUnique(merged);
        }
    const std::vector<uint32_t>& keys = merged.empty() ? colours : merged;
    const KeyIndex item(keys);
    const Items items = merged.empty() ? Items(colours, counts) : Items(keys, colours, counts, item, mask);

    const MedianCut cut(items);
    std::vector<uint8_t> indexOf(keys.size());
    const auto& boxes = cut.Boxes();
    if (colours.size() <= kColours) {
        // One box a colour: the palette holds them exactly.
        for (size_t b = 0; b < boxes.size(); ++b) {
            const Moments& m = boxes[b].m;
            for (int c = 0; c < 4; ++c)
                palette[(b + 1) * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>((m.sum[c] + m.n / 2) / m.n);
            for (size_t i = boxes[b].begin; i < boxes[b].end; ++i)
                indexOf[cut.Perm()[i]] = static_cast<uint8_t>(b + 1);
        }
    } else {
        Refine refine(items, cut);
        refine.Run(kRefinePasses);
        std::vector<std::array<uint8_t, 4>> entries;
        refine.Finish(entries, indexOf);
        for (size_t e = 0; e < entries.size(); ++e)
            std::copy(entries[e].begin(), entries[e].end(), palette + (e + 1) * 4);
    }

    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(height - 1 - y) * width * 4;
        uint8_t* d = indexes + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x, s += 4)
            d[x] = s[3] == 0 ? 0 : indexOf[item[Key(s) & mask]];
    }
}
