// AFT bitmap fonts: one 32-bit image per glyph in a single ink colour, plus a strip of all glyphs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "formats/filetype.h"
#include "formats/imagebuf.h"
#include "services/buffers.h"

struct AFT_Header {
    int32_t Unused1 = 0;
    int32_t GlyphCount = 0;
    int32_t Ascent = 0;
    int32_t Descent = 0;
    int32_t Unused2 = 0;
    int32_t Unused3 = 0;
    int32_t Unused4 = 0;
};

// One run-length coded bitmap of a glyph. Data is the block's bytes; empty when the
// block is absent or does not lie whole inside the file.
struct AFT_GlyphPart {
    int32_t X = 0;  // never negative
    int32_t Y = 0;  // top edge relative to the baseline row
    int32_t Unused1 = 0;
    int32_t Unused2 = 0;
    int32_t DataOffset = 0;
    int32_t DataSize = 0;
    ByteBuf Data;
};

struct AFT_Glyph {
    int32_t Unused = 0;
    int32_t Width1 = 0;  // the cell width is the sum of the three
    int32_t Width2 = 0;
    int32_t Width3 = 0;
    AFT_GlyphPart Parts[2];  // 0 solid pixels, 1 pixels with their own opacity
};

// Images[0] is the strip of all glyphs, Images[i] glyph i - 1.
struct AFT_Font {
    int32_t Count = 0;
    std::vector<ImageBuf> Images;
};

// One DIB an image of the font (the strip first); Count 0 for a font without glyphs.
PluginData AFT_ToPreview(const ByteBuf& bytes, int32_t colour);
// colour is 0x00BBGGRR.
AFT_Font AFT_Decode(const ByteBuf& bytes, int32_t colour);
AFT_Header AFT_ReadHeader(const ByteBuf& bytes, int32_t& pos);
AFT_Glyph AFT_ReadGlyph(const ByteBuf& bytes, int32_t& pos);
// opacity 0: every painted pixel opaque; 1: alpha from the stream.
ImageBuf AFT_DecodeGlyph(const AFT_GlyphPart& part, int32_t colour, int32_t opacity);
uint8_t Long_GetByte(int32_t value, int32_t i);
// Copies the source's non-zero pixels into the destination at (x, y), both counted from the top.
void AFT_PaintGlyph(std::span<uint8_t> dst, int32_t dstW, int32_t dstH, std::span<const uint8_t> src, int32_t x, int32_t y, int32_t srcW,
                    int32_t srcH);
