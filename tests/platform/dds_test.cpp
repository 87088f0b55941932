/*
 * Builds small DDS files in memory with MakeDDS, decodes them with VXGF_Read_DDS and compares
 * single pixels with colours worked out by hand. The reader answers with a DIB handle, or with 0
 * when it refuses the bytes. Accepted pictures go through At, which turns top-down positions into
 * the DIB's bottom-up rows, and their handles are freed afterwards. Block-compressed and
 * mask-described formats are covered, then files cut short, formats that are turned down and a
 * wrong header.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/graphics/vxgf.h"
#include "support/picture_files.h"

namespace {

using Pixel = std::array<uint8_t, 4>; // blue, green, red, alpha

// With flag 0x4 the four-character code names the format, so the bit count and the four masks stay
// 0.
constexpr DdsFormat kDXT1{0x4, "DXT1", 0, 0, 0, 0, 0};
constexpr DdsFormat kDXT3{0x4, "DXT3", 0, 0, 0, 0, 0};
constexpr DdsFormat kDXT5{0x4, "DXT5", 0, 0, 0, 0, 0};

// A colour block of two 5:6:5 ends whose rows each use the indexes 0, 1, 2, 3.
Bytes ColourBlock(uint16_t c0, uint16_t c1)
{
    Bytes b;
    // The order of the ends matters for DXT1: a first end greater than the second selects four
    // colours, otherwise index 2 is the midpoint and index 3 is clear.
    PutLE(b, c0, 2);
    PutLE(b, c1, 2);
    // One byte is one row, with the leftmost pixel in the lowest two bits: 0xE4 is 11 10 01 00 in
    // binary, which reads as 0, 1, 2, 3.
    PutLE(b, 0xE4E4E4E4, 4);
    return b;
}

// The first argument is a copy, so the caller's block stays as it was and a result can be fed back
// in to build up longer data.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Pixel (x, y), y counted from the top, of a DIB.
Pixel At(HDIB dib, int x, int y)
{
    const int w = VXGF_DIB_GetWidth(dib), h = VXGF_DIB_GetHeight(dib);
    // Four bytes per pixel are needed even for a DIB that reports 24 bits; its alpha then comes
    // out as 255.
    Bytes px(static_cast<size_t>(w) * h * 4);
    VXGF_DIB_CopyBuf(px.data(), px.size(), dib);
    // Row 0 in memory is the bottom one. In a 4 x 4 picture, (1, 0) is at ((4 - 1 - 0) * 4 + 1) *
    // 4 = byte 52. Positions are not checked, so x and y must lie inside the picture.
    const uint8_t* p = &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// As numbers kRed is greater than kBlue, so red first gives the four-colour form of DXT1 and blue
// first the form with a clear index.
constexpr uint16_t kRed = 0xF800, kBlue = 0x001F;

} // namespace

TEST(Dds, BlockForms)
{
    // DXT3 alpha: pixel i has the 4-bit alpha i. DXT5 alpha: indexes 0..7 twice.
    Bytes dxt3Alpha;
    // Two pixels share a byte, the left one in the low half: i = 2 gives 2 | 3 << 4 = 0x32.
    for (int i = 0; i < 16; i += 2)
        dxt3Alpha.push_back(static_cast<uint8_t>(i | (i + 1) << 4));
    auto dxt5Alpha = [](uint8_t a0, uint8_t a1) {
        Bytes b{a0, a1};
        uint64_t bits = 0;
        // Sixteen indexes of three bits fill 48 bits, pixel 0 lowest, hence the four bytes and
        // then two written below.
        for (int i = 0; i < 16; ++i)
            bits |= static_cast<uint64_t>(i % 8) << (3 * i);
        PutLE(b, static_cast<uint32_t>(bits), 4);
        PutLE(b, static_cast<uint32_t>(bits >> 32), 2);
        return b;
    };
    const Pixel red{0, 0, 255, 255}, blue{255, 0, 0, 255};
    // Alpha values follow from the ends. DXT3 widens 4 bits by 17, so pixel 5 has 85. DXT5 with
    // ends 255, 0 has seven steps: index 2 is 6 * 255 / 7 = 218. With ends 40, 240 it has five:
    // index 2 is (4 * 40 + 240) / 5 = 80, while indexes 6 and 7 are fixed at 0 and 255.
    struct Case {
        const char* name;
        DdsFormat format;
        Bytes block;
        std::array<Pixel, 4> row;     // the colours of indexes 0..3
        std::array<uint8_t, 16> alpha; // every pixel's alpha; 0 to keep the row's
    } cases[] = {
        {"DXT1 four colours", kDXT1, ColourBlock(kRed, kBlue),
         {red, blue, Pixel{85, 0, 170, 255}, Pixel{170, 0, 85, 255}}, {}},
        {"DXT1 three colours and clear", kDXT1, ColourBlock(kBlue, kRed),
         {blue, red, Pixel{127, 0, 127, 255}, Pixel{0, 0, 0, 0}}, {}},
        // DXT3 and DXT5 always use four colours, whatever the order of the ends.
        {"DXT3", kDXT3, Cat(dxt3Alpha, ColourBlock(kBlue, kRed)),
         {blue, red, Pixel{170, 0, 85, 255}, Pixel{85, 0, 170, 255}},
         {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}},
        {"DXT5 eight steps", kDXT5, Cat(dxt5Alpha(255, 0), ColourBlock(kRed, kBlue)),
         {red, blue, Pixel{85, 0, 170, 255}, Pixel{170, 0, 85, 255}},
         {255, 0, 218, 182, 145, 109, 72, 36, 255, 0, 218, 182, 145, 109, 72, 36}},
        {"DXT5 six steps", kDXT5, Cat(dxt5Alpha(40, 240), ColourBlock(kRed, kBlue)),
         {red, blue, Pixel{85, 0, 170, 255}, Pixel{170, 0, 85, 255}},
         {40, 240, 80, 120, 160, 200, 0, 255, 40, 240, 80, 120, 160, 200, 0, 255}},
    };
    for (const Case& c : cases) {
        const Bytes file = MakeDDS(4, 4, c.format, c.block);
        HDIB dib = VXGF_Read_DDS(file.data(), file.size());
        ASSERT_NE(dib, 0) << c.name;
        EXPECT_EQ(VXGF_DIB_GetBPP(dib), 32);
        // Pixels are counted from the top left, row by row, so i % 4 is both the column and the
        // colour index.
        for (int i = 0; i < 16; ++i) {
            Pixel want = c.row[i % 4];
            if (c.alpha != std::array<uint8_t, 16>{})
                want[3] = c.alpha[i];
            EXPECT_EQ(At(dib, i % 4, i / 4), want) << c.name << " pixel " << i;
        }
        VXGF_DIB_Free(dib);
    }
}

TEST(Dds, PartialBlocksAreClipped)
{
    // 5 x 6 takes 2 x 2 blocks; block k has end colour k in its blue bits.
    Bytes data;
    // Blocks are stored left to right, then down: 0 and 1 on top, 2 and 3 below. Equal ends select
    // the three-colour form, so the pixels checked below avoid column 3, whose index means clear.
    for (uint16_t k = 0; k < 4; ++k)
        data = Cat(data, ColourBlock(static_cast<uint16_t>(k * 8), static_cast<uint16_t>(k * 8)));
    const Bytes file = MakeDDS(5, 6, kDXT1, data);
    HDIB dib = VXGF_Read_DDS(file.data(), file.size());
    ASSERT_NE(dib, 0);
    EXPECT_EQ(VXGF_DIB_GetWidth(dib), 5);
    EXPECT_EQ(VXGF_DIB_GetHeight(dib), 6);
    // Five bits widen to eight by repeating their top bits: k = 2 stores 16, which becomes 128 | 4
    // = 132.
    auto blue = [](int k) { return static_cast<uint8_t>(k * 8 << 3 | k * 8 >> 2); };
    EXPECT_EQ(At(dib, 0, 0)[0], blue(0));
    EXPECT_EQ(At(dib, 4, 0)[0], blue(1));
    EXPECT_EQ(At(dib, 2, 5)[0], blue(2));
    // The last block gives just column 4 of rows 4 and 5; its other pixels fall outside the
    // picture.
    EXPECT_EQ(At(dib, 4, 5)[0], blue(3));
    VXGF_DIB_Free(dib);
    // One block short is refused.
    const Bytes shortFile(file.begin(), file.end() - 1);
    // Lacking the last byte alone is enough for a refusal; no partly filled picture comes back.
    EXPECT_EQ(VXGF_Read_DDS(shortFile.data(), shortFile.size()), 0);
}

TEST(Dds, UncompressedMaskedForms)
{
    // The masks say where a channel lies in the little-endian pixel, and narrow channels widen to
    // eight bits. In the 565 case the bytes 0x41, 0x8A form 0x8A41: red 17 becomes 140, green 18
    // becomes 73 and blue 1 becomes 8. A format with an alpha mask yields 32 bits, one without
    // yields 24 and alpha 255.
    struct Case {
        const char* name;
        DdsFormat format;
        Bytes pixel;
        Pixel want;
        int bpp;
    } cases[] = {
        {"32-bit ARGB", {0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {10, 20, 30, 40}, {10, 20, 30, 40}, 32},
        {"32-bit ABGR", {0x41, nullptr, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {10, 20, 30, 40}, {30, 20, 10, 40}, 32},
        {"32-bit XRGB", {0x40, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0}, {10, 20, 30, 40}, {10, 20, 30, 255}, 24},
        {"24-bit RGB", {0x40, nullptr, 24, 0xFF0000, 0xFF00, 0xFF, 0}, {10, 20, 30}, {10, 20, 30, 255}, 24},
        {"16-bit 565", {0x40, nullptr, 16, 0xF800, 0x07E0, 0x1F, 0}, {0x41, 0x8A}, {8, 73, 140, 255}, 24},
        {"16-bit 1555", {0x41, nullptr, 16, 0x7C00, 0x03E0, 0x1F, 0x8000}, {0xFF, 0x7F}, {255, 255, 255, 0}, 32},
        {"16-bit 4444", {0x41, nullptr, 16, 0x0F00, 0x00F0, 0x0F, 0xF000}, {0x21, 0x43}, {17, 34, 51, 68}, 32},
    };
    for (const Case& c : cases) {
        Bytes data;
        // Rows follow each other without padding, so a 24-bit row takes 9 bytes here, not 12.
        for (int i = 0; i < 3 * 2; ++i)
            data = Cat(data, c.pixel);
        const Bytes file = MakeDDS(3, 2, c.format, data);
        HDIB dib = VXGF_Read_DDS(file.data(), file.size());
        ASSERT_NE(dib, 0) << c.name;
        EXPECT_EQ(VXGF_DIB_GetBPP(dib), c.bpp) << c.name;
        // The bottom right pixel is the last one in the file.
        EXPECT_EQ(At(dib, 2, 1), c.want) << c.name;
        VXGF_DIB_Free(dib);
        const Bytes shortFile(file.begin(), file.end() - 1);
        EXPECT_EQ(VXGF_Read_DDS(shortFile.data(), shortFile.size()), 0) << c.name;
    }
}

TEST(Dds, RefusesWhatItDoesNotRead)
{
    // Two of these blocks give 32 bytes, more than the 16 that a 4 x 4 picture takes as DXT2 or at
    // 8 bits per pixel, so short data does not explain those refusals.
    const Bytes block(16, 0);
    for (const DdsFormat& f : {DdsFormat{0x4, "DXT2", 0, 0, 0, 0, 0}, DdsFormat{0x4, "DX10", 0, 0, 0, 0, 0},
                               DdsFormat{0x40, nullptr, 8, 0xE0, 0x1C, 0x3, 0}, DdsFormat{0x20000, nullptr, 8, 0xFF, 0, 0, 0}}) {
        const Bytes file = MakeDDS(4, 4, f, Cat(block, block));
        EXPECT_EQ(VXGF_Read_DDS(file.data(), file.size()), 0) << f.flags << " " << (f.fourCC ? f.fourCC : "");
    }
    Bytes badSize = MakeDDS(4, 4, kDXT1, block);
    // Byte 4 follows the four-byte magic and starts the header's size field, which the DDS format
    // fixes at 124.
    badSize[4] = 100;
    EXPECT_EQ(VXGF_Read_DDS(badSize.data(), badSize.size()), 0);
}
