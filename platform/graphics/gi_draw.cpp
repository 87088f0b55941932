#include <algorithm>

#include "platform/graphics/pixels.h"
#include "platform/graphics/vxgf.h"

namespace {

int32_t Read32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

struct Bgr {
    uint8_t b, g, r;
};

Bgr From565(const uint8_t* p)
{
    const unsigned v = p[0] | p[1] << 8;
    const unsigned r = v >> 11, g = v >> 5 & 63, b = v & 31;
    return {static_cast<uint8_t>(b << 3 | b >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
            static_cast<uint8_t>(r << 3 | r >> 2)};
}

// The stored 63 - alpha / 4 back to 8 bits.
uint8_t AlphaFrom6(uint8_t stored)
{
    const unsigned k = stored < 63 ? 63u - stored : 0u;
    return static_cast<uint8_t>(k << 2 | k >> 4);
}

void PutOpaque(uint8_t* d, Bgr c)
{
    d[0] = c.b;
    d[1] = c.g;
    d[2] = c.r;
    d[3] = 255;
}

// Straight colour with alpha a over the pixel d.
void Over(uint8_t* d, uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
    if (a == 0)
        return;
    const unsigned da = d[3];
    if (a == 255 || da == 0) {
        d[0] = b, d[1] = g, d[2] = r, d[3] = a;
        return;
    }
    // Weights scaled by 255: the source's a * 255, what shows through of the destination da * (255 - a).
    const unsigned src = a * 255u, rest = da * (255u - a), total = src + rest;
    d[0] = static_cast<uint8_t>((b * src + d[0] * rest + total / 2) / total);
    d[1] = static_cast<uint8_t>((g * src + d[1] * rest + total / 2) / total);
    d[2] = static_cast<uint8_t>((r * src + d[2] * rest + total / 2) / total);
    d[3] = static_cast<uint8_t>((total + 127) / 255);
}

// Adds colour premultiplied by its alpha to a pixel whose alpha already includes that
// alpha (laid down as black with it): together the two make the source-over result.
void AddPremultiplied(uint8_t* d, Bgr c)
{
    const unsigned da = d[3];
    if (da == 0)
        return;
    d[0] = static_cast<uint8_t>(std::min(255u, d[0] + (c.b * 255u + da / 2) / da));
    d[1] = static_cast<uint8_t>(std::min(255u, d[1] + (c.g * 255u + da / 2) / da));
    d[2] = static_cast<uint8_t>(std::min(255u, d[2] + (c.r * 255u + da / 2) / da));
}

constexpr size_t kStreamHeader = 16;

// Walks the rows of a layer stream and calls draw(canvas pixel, pixel data) for every
// visible pixel that lands inside the destination. Control bytes: 0x01-0x7F skip that
// many pixels, 0x81-0xFF a run of (byte - 0x80) pixels follows, 0x00 ends the row;
// 0x80 ends it too, which makes an empty row that byte alone.
template <size_t PixelBytes, class Draw>
void DrawStream(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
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
        uint8_t* line = cy >= 0 ? dst + cy * dstW * 4 : nullptr;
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
                    for (int64_t k = from; k < to; ++k)
                        draw(line + (left + k) * 4, stream + p + k * PixelBytes);
                }
                p += static_cast<size_t>(count) * PixelBytes;
            }
            col += count;
        }
    }
}

} // namespace

void VXGF_Convert565toRGBA(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                           int32_t height)
{
    if (!dst || !src || !Px_Holds(dstBytes, width, height, 4) || !Px_Holds(srcBytes, width, height, 2))
        return;
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * w * 2;
        uint8_t* d = dst + static_cast<size_t>(height - 1 - y) * w * 4;
        for (size_t i = 0; i < w; ++i)
            PutOpaque(d + i * 4, From565(s + i * 2));
    }
}

void VXGF_AlphaBlend_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                        int32_t height)
{
    if (!dst || !src || !Px_Holds(dstBytes, width, height, 4) || !Px_Holds(srcBytes, width, height, 4))
        return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    for (size_t i = 0; i < n; i += 4)
        Over(dst + i, src[i], src[i + 1], src[i + 2], src[i + 3]);
}

void VXGF_AlphaSimpleBufPalAlpha_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* indexes,
                                         size_t indexBytes, const uint8_t* palette, size_t paletteBytes,
                                         int32_t width, int32_t height)
{
    if (!dst || !indexes || !palette || !Px_Holds(dstBytes, width, height, 4))
        return;
    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    const size_t count = std::min(w * h, indexBytes);
    for (size_t y = 0, i = 0; i < count; ++y) {
        uint8_t* row = dst + (h - 1 - y) * w * 4;
        for (size_t x = 0; x < w && i < count; ++x, ++i) {
            const size_t entry = indexes[i] * size_t{4};
            if (entry + 4 <= paletteBytes)
                Over(row + x * 4, palette[entry + 2], palette[entry + 1], palette[entry], palette[entry + 3]);
        }
    }
}

void VXGR_TransBuf_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                               const uint8_t* stream, size_t streamBytes)
{
    DrawStream<2>(dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 0,
                  [](uint8_t* d, const uint8_t* px) { PutOpaque(d, From565(px)); });
}

void VXGR_TransAlphaBuf_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                    int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    DrawStream<2>(dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 0,
                  [](uint8_t* d, const uint8_t* px) { AddPremultiplied(d, From565(px)); });
}

void VXGR_AlphaBuf_Draw_RGBA(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                             const uint8_t* stream, size_t streamBytes)
{
    DrawStream<1>(dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 0,
                  [](uint8_t* d, const uint8_t* px) { Over(d, 0, 0, 0, AlphaFrom6(*px)); });
}

void VXGR_AlphaIndexed_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                   int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    DrawStream<1>(dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 512, [stream](uint8_t* d, const uint8_t* px) {
        PutOpaque(d, From565(stream + kStreamHeader + *px * 2));
    });
}

void VXGR_AlphaIndexed_AlphaDrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                        int32_t dstH, const uint8_t* stream, size_t streamBytes)
{
    DrawStream<1>(dst, dstBytes, x, y, dstW, dstH, stream, streamBytes, 1024, [stream](uint8_t* d, const uint8_t* px) {
        const uint8_t* entry = stream + kStreamHeader + *px * 4;
        Over(d, 0, 0, 0, AlphaFrom6(entry[2]));
        AddPremultiplied(d, From565(entry));
    });
}

void VXGR_F5_DrawRGBA(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t) {}

void VXGR_F6_DrawRGBA(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t) {}
