// Builds GI streams for the tests and the benchmarks, byte for byte in the file layout:
// the 64-byte header, the 32-byte layer entries, the layers' data, and the run-encoded
// layer streams (16-byte header, palette, rows top row first).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "services/buffers.h"

namespace gi_test {

inline void Put32(ByteBuf& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

inline void Add16(ByteBuf& b, int v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The narrowing the GI writer uses.
inline int Rgb565(int b, int g, int r)
{
    return (r + 1) * 31 / 255 << 11 | (g + 1) * 63 / 255 << 5 | (b + 1) * 31 / 255;
}

inline int Premultiply(int c, int a) { return RoundEven(c * a / 255.0); }

struct Layer {
    int32_t x = 0, y = 0, w = 0, h = 0;
    ByteBuf data;  // empty: the layer is absent (entry all zero)
};

// masks32: the 32-bit masks (frame type 0 with alpha), else the 16-bit ones.
inline ByteBuf Gi(int32_t frameType, int32_t startX, int32_t startY, int32_t width, int32_t height,
                  const std::vector<Layer>& layers, bool masks32 = false)
{
    const size_t table = 64 + 32 * layers.size();
    ByteBuf b(table, 0);
    const int32_t header[] = {26983, 1, startX, startY, startX + width, startY + height,
                              masks32 ? 0xFF0000 : 0xF800, masks32 ? 0xFF00 : 0x7E0, masks32 ? 0xFF : 0x1F,
                              masks32 ? static_cast<int32_t>(0xFF000000) : 0, frameType,
                              static_cast<int32_t>(layers.size())};
    for (size_t i = 0; i < std::size(header); ++i)
        Put32(b, 4 * i, header[i]);
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& l = layers[i];
        if (l.data.empty())
            continue;
        const size_t e = 64 + 32 * i;
        const int32_t entry[] = {static_cast<int32_t>(b.size()), static_cast<int32_t>(l.data.size()), l.x, l.y,
                                 l.x + l.w, l.y + l.h};
        for (size_t k = 0; k < std::size(entry); ++k)
            Put32(b, e + 4 * k, entry[k]);
        b.insert(b.end(), l.data.begin(), l.data.end());
    }
    return b;
}

// One layer stream of w x h pixels; pixel(x, y), y counted from the top, gives a
// pixel's bytes in the layer's form, or nothing for a transparent pixel.
template <class PixelFn>
ByteBuf Stream(int32_t w, int32_t h, PixelFn pixel, const ByteBuf& palette = {})
{
    ByteBuf rows;
    for (int32_t y = 0; y < h; ++y) {
        const size_t rowStart = rows.size();
        int skip = 0;
        size_t run = 0;  // position of the open run's control byte, 0 when none
        bool any = false;
        for (int32_t x = 0; x < w; ++x) {
            const std::vector<uint8_t> px = pixel(x, y);
            if (px.empty()) {
                run = 0;
                if (++skip == 127)
                    rows.push_back(127), skip = 0;
                continue;
            }
            any = true;
            if (skip)
                rows.push_back(static_cast<uint8_t>(skip)), skip = 0;
            if (!run)
                run = rows.size(), rows.push_back(0x80);
            ++rows[run];
            rows.insert(rows.end(), px.begin(), px.end());
            if (rows[run] == 0xFF)
                run = 0;
        }
        if (!any) {
            rows.resize(rowStart);
            rows.push_back(0x80);
            continue;
        }
        if (skip)
            rows.push_back(static_cast<uint8_t>(skip));
        rows.push_back(0);
    }
    ByteBuf s(16, 0);
    s.reserve(16 + palette.size() + rows.size());
    Put32(s, 0, static_cast<int32_t>(rows.size()));
    Put32(s, 4, w);
    Put32(s, 8, h);
    s.insert(s.end(), palette.begin(), palette.end());
    s.insert(s.end(), rows.begin(), rows.end());
    return s;
}

// A layer stream of hand-written rows; its row-byte count is theirs unless given.
inline ByteBuf RawStream(int32_t w, int32_t h, const std::vector<uint8_t>& rows, const ByteBuf& palette = {},
                         int32_t rowBytes = -1)
{
    ByteBuf s(16, 0);
    s.reserve(16 + palette.size() + rows.size());
    Put32(s, 0, rowBytes < 0 ? static_cast<int32_t>(rows.size()) : rowBytes);
    Put32(s, 4, w);
    Put32(s, 8, h);
    s.insert(s.end(), palette.begin(), palette.end());
    s.insert(s.end(), rows.begin(), rows.end());
    return s;
}

// The palette of an indexed colour layer: 256 entries of 5:6:5, the given ones set.
inline ByteBuf Palette565(std::initializer_list<std::pair<int, int>> entries)
{
    ByteBuf p(512, 0);
    for (auto [i, v] : entries)
        p[i * 2] = static_cast<uint8_t>(v), p[i * 2 + 1] = static_cast<uint8_t>(v >> 8);
    return p;
}

// The palette of an indexed alpha layer: 256 entries of premultiplied 5:6:5,
// 63 - alpha / 4 and 0; the given ones (index, colour, stored alpha) set.
inline ByteBuf PaletteAlpha(std::initializer_list<std::tuple<int, int, int>> entries)
{
    ByteBuf p(1024, 0);
    for (auto [i, v, a6] : entries)
        p[i * 4] = static_cast<uint8_t>(v), p[i * 4 + 1] = static_cast<uint8_t>(v >> 8),
        p[i * 4 + 2] = static_cast<uint8_t>(a6);
    return p;
}

// The three layers of frame type 2 from 32-bit pixels (blue, green, red, alpha, bottom
// row first): the opaque pixels, the partly transparent ones premultiplied, their alpha.
inline std::vector<Layer> Type2Layers(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& px)
{
    auto at = [&](int32_t col, int32_t row) { return &px[(static_cast<size_t>(h - 1 - row) * w + col) * 4]; };
    auto colour = [&](bool opaque) {
        return [&, opaque](int32_t col, int32_t row) {
            const uint8_t* p = at(col, row);
            std::vector<uint8_t> out;
            if (opaque ? p[3] == 255 : p[3] > 0 && p[3] < 255) {
                ByteBuf v;
                Add16(v, Rgb565(Premultiply(p[0], p[3]), Premultiply(p[1], p[3]), Premultiply(p[2], p[3])));
                out = v;
            }
            return out;
        };
    };
    auto alpha = [&](int32_t col, int32_t row) {
        const uint8_t* p = at(col, row);
        return p[3] > 0 && p[3] < 255 ? std::vector<uint8_t>{static_cast<uint8_t>(63 - p[3] / 4)}
                                      : std::vector<uint8_t>{};
    };
    return {{x, y, w, h, Stream(w, h, colour(true))},
            {x, y, w, h, Stream(w, h, colour(false))},
            {x, y, w, h, Stream(w, h, alpha)}};
}

// A GAI of the given frame data (GI streams or compressed blocks), laid out as the writer
// lays it out.
inline ByteBuf Gai(int32_t x, int32_t y, int32_t w, int32_t h, bool haveBg, const std::vector<ByteBuf>& frames)
{
    const int32_t n = static_cast<int32_t>(frames.size());
    const int32_t header = n > 1 ? 66 + 16 * n : 48 + 8 * n;
    ByteBuf f(static_cast<size_t>(header), 0);
    const int32_t fields[] = {0x696167, 1, x, y, x + w, y + h, n, haveBg ? 1 : 0,
                              n > 1 ? 48 + 8 * n : 0, n > 1 ? 18 + 8 * n : 0};
    for (int32_t k = 0; k < 10; ++k)
        Put32(f, 4 * k, fields[k]);
    if (n > 1)
        for (auto [at, v] : {std::pair{0, 1}, {4, 12}, {8, 14}, {14, n}})
            Put32(f, 48 + 8 * n + at, v);
    for (int32_t i = 0; i < n; ++i) {
        if (n > 1)
            Put32(f, 48 + 8 * n + 18 + 8 * i, i);
        Put32(f, 48 + 8 * i, static_cast<int32_t>(f.size()));
        Put32(f, 52 + 8 * i, static_cast<int32_t>(frames[i].size()));
        f.insert(f.end(), frames[i].begin(), frames[i].end());
    }
    return f;
}

} // namespace gi_test
