// The GI drawing routines at the pixel-row level, for the GI reader: it draws straight into
// images and DIBs stored bottom row first, without turning them over, and into memory not
// yet cleared where a routine writes every pixel. Pixels are whole 32-bit words
// (blue, green, red, alpha from the low byte up) and every result is the one the public
// VXGF_/VXGR_ routines give, bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class GiStream {
    Opaque565,        // VXGR_TransBuf_DrawRGBA_16
    Premultiplied565, // VXGR_TransAlphaBuf_DrawRGBA_16
    Alpha6,           // VXGR_AlphaBuf_Draw_RGBA
    Indexed565,       // VXGR_AlphaIndexed_DrawRGBA_16
    IndexedAlpha,     // VXGR_AlphaIndexed_AlphaDrawRGBA_16
};

// The layer stream drawn as its VXGR_ routine draws it, into a dstW x dstH destination
// stored top row first, or bottom row first when bottomUp.
void GiCanvas_DrawStream(GiStream kind, bool bottomUp, uint8_t* dst, size_t dstBytes, int32_t x, int32_t y,
                         int32_t dstW, int32_t dstH, const uint8_t* stream, size_t streamBytes);

// A layer stream with its top-left pixel at (x, y) of the destination.
struct GiLayer {
    GiStream kind;
    int32_t x, y;
    const uint8_t* stream;
    size_t bytes;
};
constexpr size_t kMaxGiLayers = 3;  // the most a frame draws

// The layers drawn as GiCanvas_DrawStream draws them one after the other, pixel for pixel,
// in one walk down the destination's rows (an alpha layer and the colour layer after it at
// the same place in one step where their runs match). With fresh the destination may hold
// anything and is taken as all clear: every pixel is written, those no layer reaches
// cleared.
void GiCanvas_DrawLayers(bool fresh, bool bottomUp, uint8_t* dst, size_t dstBytes, int32_t dstW, int32_t dstH,
                         std::span<const GiLayer> layers);

// The pixel that a premultiplied 5:6:5 colour with its stored alpha (63 - alpha / 4) makes
// of a clear pixel, as the premultiplied layers draw it.
uint32_t GiCanvas_PremultipliedPixel(uint16_t colour, uint8_t storedAlpha);

// n 5:6:5 pixels made opaque 32-bit ones at d.
void GiCanvas_Row565(uint8_t* d, const uint8_t* s, size_t n);
// n 32-bit pixels composited over those at d; with blank, d is taken as all zero and may
// hold anything (every pixel is written).
void GiCanvas_Row32(uint8_t* d, const uint8_t* s, size_t n, bool blank);

// A palette of 4-byte entries (red, green, blue, alpha) as pixels; the entries without
// alpha, and those past its bytes, all zero.
struct GiPalette {
    uint32_t px[256];
};
GiPalette GiCanvas_Palette(const uint8_t* palette, size_t paletteBytes);
// n palette indexes composited over the pixels at d; blank as for GiCanvas_Row32.
void GiCanvas_RowIndexed(uint8_t* d, const uint8_t* indexes, size_t n, const GiPalette& palette, bool blank);
