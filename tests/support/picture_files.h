// Picture files built byte by byte for the readers' tests. Pixels are given as a
// DIB holds them: blue, green, red, alpha, bottom row first.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "platform/graphics/vxgf.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

inline void PutLE(Bytes& b, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutBE(Bytes& b, uint32_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void PutText(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// W x H pixels of varied colours; alpha cycles through 0, 128 and 255 unless opaque.
inline Bytes TestPixels(int w, int h, bool opaque)
{
    static const uint8_t alphas[] = {255, 0, 128, 255, 7};
    Bytes px(static_cast<size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        px[i * 4] = static_cast<uint8_t>(i * 37);
        px[i * 4 + 1] = static_cast<uint8_t>(255 - i * 11);
        px[i * 4 + 2] = static_cast<uint8_t>(i * 5 + 60);
        px[i * 4 + 3] = opaque ? 255 : alphas[i % 5];
    }
    return px;
}

inline Bytes DibBytes(HDIB dib)
{
    Bytes px(static_cast<size_t>(VXGF_DIB_GetWidth(dib)) * VXGF_DIB_GetHeight(dib) * 4);
    VXGF_DIB_CopyBuf(px.data(), px.size(), dib);
    return px;
}

// The PNG or JPEG file that our own writer makes of the pixels; empty when it fails.
inline Bytes WrittenPicture(bool png, int w, int h, std::span<const uint8_t> px, int quality = 90)
{
    TempDir dir;
    HDIB dib = VXGF_Read_Buf(px.data(), px.size(), w, h);
    const std::string path = dir / "f";
    const bool ok = png ? VXGF_Write_PNG_File(path.c_str(), dib) : VXGF_Write_JPEG_File(path.c_str(), dib, quality);
    VXGF_DIB_Free(dib);
    return ok ? FileBytes(path) : Bytes{};
}

// A small PNG whose header declares w x h pixels (its CRC made to match), holding the pixels of one.
inline Bytes PngDeclaring(uint32_t w, uint32_t h)
{
    Bytes b = WrittenPicture(true, 1, 1, Bytes(4, 0xFF));
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        b[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    const auto crc = static_cast<uint32_t>(crc32(0, &b[12], 17));
    for (int i = 0; i < 4; ++i)
        b[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return b;
}

// An uncompressed BMP of 24 or 32 bits a pixel.
inline Bytes MakeBMP(int w, int h, int bpp, const Bytes& px)
{
    const uint32_t stride = (static_cast<uint32_t>(w) * bpp + 31) / 32 * 4, data = stride * h;
    Bytes b;
    PutText(b, "BM");
    PutLE(b, 54 + data, 4);
    PutLE(b, 0, 4);
    PutLE(b, 54, 4);
    for (uint32_t v : {40u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
        PutLE(b, v, 4);
    PutLE(b, 1, 2);
    PutLE(b, bpp, 2);
    for (uint32_t v : {0u, data, 2835u, 2835u, 0u, 0u})
        PutLE(b, v, 4);
    for (int y = 0; y < h; ++y) {
        const size_t rowStart = b.size();
        for (int x = 0; x < w; ++x)
            b.insert(b.end(), &px[(static_cast<size_t>(y) * w + x) * 4], &px[(static_cast<size_t>(y) * w + x) * 4] + bpp / 8);
        b.resize(rowStart + stride, 0);
    }
    return b;
}

// PackBits of one row: runs of two or more equal bytes repeated, the rest copied.
inline Bytes PackBits(const Bytes& row)
{
    Bytes out;
    for (size_t i = 0; i < row.size();) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t n = 1;
        while (i + n < row.size() && n < 128 && (i + n + 1 >= row.size() || row[i + n] != row[i + n + 1]))
            ++n;
        out.push_back(static_cast<uint8_t>(n - 1));
        out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i), row.begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
    }
    return out;
}

// An RGB PSD of 3 channels, or 4 with alpha, of 8 or 16 bits a channel, raw or packed with
// RLE. A 16-bit sample is the byte, then the byte again or, every third pixel, its complement.
inline Bytes MakePSD(int w, int h, int channels, const Bytes& px, int depth = 8, bool rle = false)
{
    Bytes b;
    PutText(b, "8BPS");
    PutBE(b, 1, 2);
    b.resize(b.size() + 6, 0);
    PutBE(b, channels, 2);
    PutBE(b, h, 4);
    PutBE(b, w, 4);
    PutBE(b, depth, 2);
    PutBE(b, 3, 2); // RGB
    for (int section = 0; section < 3; ++section)
        PutBE(b, 0, 4);
    PutBE(b, rle ? 1 : 0, 2); // planes: red, green, blue, alpha, each top row first
    static const int fromBGRA[] = {2, 1, 0, 3};
    std::vector<Bytes> rows;
    for (int c = 0; c < channels; ++c)
        for (int y = h - 1; y >= 0; --y) {
            Bytes row;
            for (int x = 0; x < w; ++x) {
                const uint8_t v = px[(static_cast<size_t>(y) * w + x) * 4 + fromBGRA[c]];
                row.push_back(v);
                if (depth == 16)
                    row.push_back(x % 3 ? v : static_cast<uint8_t>(~v));
            }
            rows.push_back(rle ? PackBits(row) : row);
        }
    if (rle)
        for (const Bytes& row : rows)
            PutBE(b, static_cast<uint32_t>(row.size()), 2);
    for (const Bytes& row : rows)
        b.insert(b.end(), row.begin(), row.end());
    return b;
}

struct DdsFormat {
    uint32_t flags;  // 0x4 four-character code, 0x40 RGB, 0x1 alpha
    const char* fourCC;
    uint32_t bits, r, g, b, a;
};

inline Bytes MakeDDS(int w, int h, const DdsFormat& f, const Bytes& data)
{
    Bytes b;
    PutText(b, "DDS ");
    for (uint32_t v : {124u, 0x1007u, static_cast<uint32_t>(h), static_cast<uint32_t>(w), 0u, 0u, 0u})
        PutLE(b, v, 4);
    b.resize(b.size() + 44, 0);
    PutLE(b, 32, 4);
    PutLE(b, f.flags, 4);
    uint32_t cc = 0;
    if (f.fourCC)
        std::memcpy(&cc, f.fourCC, 4);
    PutLE(b, cc, 4);
    for (uint32_t v : {f.bits, f.r, f.g, f.b, f.a, 0x1000u, 0u, 0u, 0u, 0u})
        PutLE(b, v, 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
