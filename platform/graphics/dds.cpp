// DDS pictures: DXT1, DXT3 and DXT5 blocks and uncompressed masked RGB, first mipmap level only.
#include <bit>
#include <cstring>
#include <vector>

#include "platform/graphics/dib.h"
#include "platform/graphics/vxgf.h"

namespace {

constexpr size_t kHeaderBytes = 128; // "DDS " and the 124-byte header
constexpr uint32_t kFlagAlphaPixels = 0x1, kFlagFourCC = 0x4, kFlagRGB = 0x40;

// The top byte is widened before its shift, since as an int it could reach the sign bit.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t Read16(const uint8_t* p) { return p[0] | p[1] << 8; }

// A field of a masked pixel scaled to 0..255; an empty mask gives `none`.
struct Channel {
    uint32_t shift = 0, max = 0;
    // An empty mask keeps shift at 0, because countr_zero would give 32, too far to shift a 32-bit
    // value. The mask 0xF800 gives shift 11 and max 31.
    explicit Channel(uint32_t mask) : shift(mask ? std::countr_zero(mask) : 0), max(mask >> shift) {}
    uint8_t Get(uint32_t pixel, uint8_t none) const
    {
        if (max == 0)
            return none;
        uint64_t v = (pixel >> shift) & max;
        // Adding max / 2 rounds to the nearest value: 16 of 31 gives (4080 + 15) / 31 = 132. The
        // product needs 64 bits when the mask is wide.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// 16 BGRA pixels of a 4 x 4 block, row by row from the top.
using Block = uint8_t[16][4];

void Expand565(uint32_t c, uint8_t* bgra)
{
    uint32_t r = c >> 11 & 31, g = c >> 5 & 63, b = c & 31;
    // The top bits are repeated at the bottom so that the full range is reached: 31 becomes 248 |
    // 7 = 255, and 0 stays 0.
    bgra[0] = static_cast<uint8_t>(b << 3 | b >> 2);
    bgra[1] = static_cast<uint8_t>(g << 2 | g >> 4);
    bgra[2] = static_cast<uint8_t>(r << 3 | r >> 2);
    bgra[3] = 255;
}

// The colour half of a block; DXT1 picks the three-colour form with transparent black when c0 <= c1.
void ColourBlock(const uint8_t* p, bool dxt1, Block out)
{
    uint32_t c0 = Read16(p), c1 = Read16(p + 2);
    uint8_t pal[4][4];
    Expand565(c0, pal[0]);
    Expand565(c1, pal[1]);
    // Only DXT1 has the three-colour form; for the other kinds the order of c0 and c1 does not
    // matter.
    const bool four = !dxt1 || c0 > c1;
    for (int i = 0; i < 3; ++i) {
        pal[2][i] = static_cast<uint8_t>(four ? (2 * pal[0][i] + pal[1][i]) / 3 : (pal[0][i] + pal[1][i]) / 2);
        pal[3][i] = static_cast<uint8_t>(four ? (pal[0][i] + 2 * pal[1][i]) / 3 : 0);
    }
    pal[2][3] = 255;
    pal[3][3] = four ? 255 : 0;
    // Two bits a pixel, the top left pixel in the lowest ones.
    uint32_t bits = Read32(p + 4);
    for (int i = 0; i < 16; ++i, bits >>= 2)
        std::memcpy(out[i], pal[bits & 3], 4);
}

// DXT3: 4 bits of alpha a pixel.
void ExplicitAlpha(const uint8_t* p, Block out)
{
    for (int i = 0; i < 16; ++i) {
        // Two pixels share a byte, the left one in its low half. Multiplying by 17 spreads 0..15
        // exactly over 0..255.
        uint32_t a = p[i / 2] >> (i % 2 * 4) & 15;
        out[i][3] = static_cast<uint8_t>(a * 17);
    }
}

// DXT5: two alpha ends and 3-bit indexes into eight interpolated steps (or six and 0, 255).
void InterpolatedAlpha(const uint8_t* p, Block out)
{
    uint32_t a0 = p[0], a1 = p[1];
    uint8_t pal[8] = {static_cast<uint8_t>(a0), static_cast<uint8_t>(a1)};
    if (a0 > a1) {
        // With ends 255 and 0 the first step is 6 * 255 / 7 = 218; the ends themselves stay at
        // indexes 0 and 1.
        for (uint32_t i = 1; i < 7; ++i)
            pal[i + 1] = static_cast<uint8_t>(((7 - i) * a0 + i * a1) / 7);
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            pal[i + 1] = static_cast<uint8_t>(((5 - i) * a0 + i * a1) / 5);
        pal[6] = 0;
        pal[7] = 255;
    }
    // Sixteen 3-bit indexes fill 48 bits and cross byte borders, so the six bytes are joined into
    // one number first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i, bits >>= 3)
        out[i][3] = pal[bits & 7];
}

HDIB ReadBlocks(const uint8_t* data, size_t length, int32_t w, int32_t h, int dxt)
{
    const size_t blockBytes = dxt == 1 ? 8 : 16;
    // Sides round up to whole blocks: a width of 5 takes 2 blocks.
    const size_t bw = (static_cast<size_t>(w) + 3) / 4, bh = (static_cast<size_t>(h) + 3) / 4;
    if (length < bw * bh * blockBytes)
        return 0;
    // This memory starts uncleared; the blocks together cover every pixel of the picture, so none
    // is left unset.
    DibPixels px(static_cast<size_t>(w) * h * 4);
    Block block;
    const uint8_t* p = data;
    for (size_t by = 0; by < bh; ++by) {
        for (size_t bx = 0; bx < bw; ++bx, p += blockBytes) {
            // The colours are the last 8 bytes of a block, which for DXT1 is all of it. They go
            // first because they also set alpha, which the alpha decoders then overwrite.
            ColourBlock(p + blockBytes - 8, dxt == 1, block);
            if (dxt == 3)
                ExplicitAlpha(p, block);
            else if (dxt == 5)
                InterpolatedAlpha(p, block);
            for (size_t i = 0; i < 16; ++i) {
                size_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks on the right and bottom edges may reach past the picture; those pixels
                // are dropped.
                if (x < static_cast<size_t>(w) && y < static_cast<size_t>(h))
                    std::memcpy(&px[((h - 1 - y) * w + x) * 4], block[i], 4);
            }
        }
    }
    return Dib_New(w, h, 32, std::move(px));
}

HDIB ReadMasked(const uint8_t* data, size_t length, int32_t w, int32_t h, const uint8_t* format)
{
    const uint32_t flags = Read32(format + 4), bits = Read32(format + 12);
    if (bits != 16 && bits != 24 && bits != 32)
        return 0;
    const bool alpha = (flags & kFlagAlphaPixels) && Read32(format + 28) != 0;
    const Channel r(Read32(format + 16)), g(Read32(format + 20)), b(Read32(format + 24)),
        a(alpha ? Read32(format + 28) : 0);
    // Rows are taken as packed, with no padding between them: 5 pixels of 24 bits take 15 bytes.
    const size_t bytesPP = bits / 8, pitch = static_cast<size_t>(w) * bytesPP;
    if (length < pitch * h)
        return 0;
    DibPixels px(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = data + y * pitch;
        uint8_t* d = &px[static_cast<size_t>(h - 1 - y) * w * 4];
        for (int32_t x = 0; x < w; ++x, s += bytesPP, d += 4) {
            uint32_t v = s[0] | s[1] << 8 | (bytesPP > 2 ? s[2] << 16 : 0) |
                         (bytesPP > 3 ? static_cast<uint32_t>(s[3]) << 24 : 0);
            d[0] = b.Get(v, 0);
            d[1] = g.Get(v, 0);
            d[2] = r.Get(v, 0);
            // Without an alpha mask the pixel is opaque, while a missing colour mask gives 0.
            d[3] = a.Get(v, 255);
        }
    }
    // The pixels take 4 bytes each either way; 24 only records that the source had no alpha.
    return Dib_New(w, h, alpha ? 32 : 24, std::move(px));
}

} // namespace

HDIB VXGF_Read_DDS(const uint8_t* data, size_t length)
{
    if (!data || length < kHeaderBytes || std::memcmp(data, "DDS ", 4) != 0 || Read32(data + 4) != 124)
        return 0;
    const uint32_t h = Read32(data + 12), w = Read32(data + 16);
    // The sides are still unsigned here, so a huge value is refused as too large instead of
    // turning negative; the casts below rely on this check.
    if (!Dib_SizeOk(w, h))
        return 0;
    const uint8_t* format = data + 76;
    const uint32_t flags = Read32(format + 4);
    const uint8_t* pixels = data + kHeaderBytes;
    const size_t rest = length - kHeaderBytes;
    const auto iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
    // The four-character code is looked at first, so it wins when both flags are set.
    if (flags & kFlagFourCC) {
        const uint8_t* cc = format + 8;
        if (std::memcmp(cc, "DXT", 3) != 0 || (cc[3] != '1' && cc[3] != '3' && cc[3] != '5'))
            return 0;
        return ReadBlocks(pixels, rest, iw, ih, cc[3] - '0');
    }
    if (flags & kFlagRGB)
        return ReadMasked(pixels, rest, iw, ih, format);
    return 0;
}
