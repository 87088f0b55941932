// The graphics library: DIBs, pixel copies and conversions, picture files,
// layer drawing and block compression.
//
// A DIB handle is a non-zero id into a table of images held as 32-bit pixels
// (blue, green, red, alpha), bottom row first, with the bit depth of their
// source; 0 is none. Every function takes the real size of each buffer it
// touches and never reads or writes outside it.
#pragma once

#include <cstddef>
#include <cstdint>

using HDIB = int32_t;

// --- DIBs -------------------------------------------------------------------

int32_t VXGF_DIB_GetWidth(HDIB dib);
int32_t VXGF_DIB_GetHeight(HDIB dib);
int32_t VXGF_DIB_GetBPP(HDIB dib);
// 0 opaque, 1 only fully transparent pixels besides opaque ones, 2 partial alpha.
int32_t VXGF_DIB_GetTransType(HDIB dib);
// Copies the pixels as 32-bit (bottom row first) into dst; returns the bytes copied.
int32_t VXGF_DIB_CopyBuf(uint8_t* dst, size_t dstBytes, HDIB dib);
// A new 32-bit DIB of W x H from src (bottom row first); 0 when src is too short or the size is bad.
HDIB VXGF_Read_Buf(const uint8_t* src, size_t srcBytes, int32_t width, int32_t height, int32_t bpp = 32);
void VXGF_DIB_Free(HDIB dib);

// --- Picture files ----------------------------------------------------------

// Each reader takes a whole file's bytes and gives a new DIB, or 0 for damaged,
// truncated or unsupported data and for pictures beyond 16384 pixels on a side
// or 256 MiB. The DIB keeps its source's depth: 24 without alpha (alpha 255), 32 with.
HDIB VXGF_Read_BMP(const uint8_t* data, size_t length);
HDIB VXGF_Read_JPEG(const uint8_t* data, size_t length);
HDIB VXGF_Read_PNG(const uint8_t* data, size_t length);
// The merged image of an RGB file, of 8 or 16 bits a channel, its colours freed of the white
// matte Photoshop puts where alpha is partial; 0 with errno ENOMEM when its pixels find no memory.
HDIB VXGF_Read_PSD(const uint8_t* data, size_t length);
// DXT1, DXT3, DXT5 and uncompressed 16, 24 and 32-bit masked RGB; the first mipmap level.
HDIB VXGF_Read_DDS(const uint8_t* data, size_t length);
HDIB VXGF_Read_PNG_File(const char* path);
// The width and height a PNG, JPEG, BMP, PSD or DDS file's header states, read before any pixel
// is made; false when there is none.
bool VXGF_PictureSize(const uint8_t* data, size_t length, int32_t& width, int32_t& height);
// Both write atomically (an old file stays whole on failure) and return false on failure,
// errno telling why (EINVAL when there was no picture to write).
// PNG keeps every pixel and its alpha; JPEG takes a quality clamped to 1..100.
bool VXGF_Write_PNG_File(const char* path, HDIB dib);
bool VXGF_Write_JPEG_File(const char* path, HDIB dib, int32_t quality);

// --- 32-bit buffer copies ---------------------------------------------------

// Copies the source, from (srcX, srcY) on, into the destination at (x, y); both
// buffers bottom row first, all coordinates counted from the top; clipped on every side.
void VXGF_CopyClip_32(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                      const uint8_t* src, size_t srcBytes, int32_t srcX, int32_t srcY, int32_t srcW,
                      int32_t srcH);
// As VXGF_CopyClip_32 for a source stored top row first.
void VXGF_CopyClip_Flip_32(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                           const uint8_t* src, size_t srcBytes, int32_t srcX, int32_t srcY, int32_t srcW,
                           int32_t srcH);
// dst = src with its rows in reverse order.
void VXGF_VFlipBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                           int32_t height);

// The transparency class of 32-bit pixels: none gives 0; the first alpha from
// 1 to 254 gives 2; otherwise any alpha 0 gives 1; otherwise 0.
int32_t VXGF_DetectTransType(const uint8_t* px, size_t bytes);

// --- GI layer parts and conversions -----------------------------------------
//
// The sources are 32-bit buffers (bottom row first); the 565 pixels and the
// palette indexes they make are written top row first, as GI files store them.

// 5:6:5 of a colour, red in the top five bits; each channel scaled as (c + 1) * max / 255.
inline uint16_t VXGF_Pack565(uint8_t blue, uint8_t green, uint8_t red)
{
    const int r = (red + 1) * 31 / 255, g = (green + 1) * 63 / 255, b = (blue + 1) * 31 / 255;
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// dst = the pixels of src with alpha 255, every other pixel all zero.
void VXGF_TransBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes);
// dst = the pixels of src with alpha 1 to 254, every other pixel all zero (the colour
// and the alpha layers of a partly transparent picture take the same pixels).
void VXGF_TransAlphaBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes);
void VXGF_AlphaBuf_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes);

// W x H pixels of 2 bytes, 5:6:5 little-endian (VXGF_Pack565, alpha dropped), top row first.
void VXGF_ConvertRGBAto565(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                           int32_t height);

// W x H palette indexes (top row first) and a palette of 256 entries of red, green,
// blue, alpha. Index 0 is every pixel of alpha 0 and stays (0, 0, 0, 0); the other
// pixels get indexes 1 to 255. Up to 255 distinct visible colours are kept exactly;
// more are reduced by a variance-minimising median cut over all four channels, refined by
// a few passes that move each entry to the mean of the colours nearest to it (colour
// premultiplied by its alpha, as it shows), and each pixel takes its nearest entry.
void VXGF_RGBAtoIndexed8(uint8_t* indexes, size_t indexBytes, uint8_t* palette, size_t paletteBytes,
                         const uint8_t* src, size_t srcBytes, int32_t width, int32_t height);

// The box of the non-empty pixels (any byte not 0), counted from the left and from
// the top: the first column or row, and one past the last. All 0 when there is none.
int32_t VXGF_GetStartX_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height);
int32_t VXGF_GetStartY_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height);
int32_t VXGF_GetFinishX_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height);
int32_t VXGF_GetFinishY_32(const uint8_t* px, size_t bytes, int32_t width, int32_t height);

// --- GI pixel conversions and layer streams ------------------------------------
//
// Colour is composited over what the destination already shows (source over,
// straight alpha): a fully transparent pixel leaves it as it was. 5:6:5 pixels are
// 2 bytes, little-endian, red in the top five bits; 5 and 6 bits widen to 8 by
// repeating their top bits, so that narrowing back ((c + 1) * 31 / 255 for 5 bits,
// (c + 1) * 63 / 255 for 6) gives the same value.

// W x H 5:6:5 pixels, top row first, to opaque 32-bit pixels, bottom row first.
void VXGF_Convert565toRGBA(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes, int32_t width,
                           int32_t height);
// Palette indexes (one byte a pixel, W x H, top row first) through a palette of
// 4-byte entries (red, green, blue, alpha) composited over the W x H destination,
// bottom row first. Only the indexes and palette entries that exist are read; an
// index past the palette's end is transparent.
void VXGF_AlphaSimpleBufPalAlpha_Copy_32(uint8_t* dst, size_t dstBytes, const uint8_t* indexes,
                                         size_t indexBytes, const uint8_t* palette, size_t paletteBytes,
                                         int32_t width, int32_t height);

// Run-encoded GI layer streams (a 16-byte header: row bytes, width, height, 0; a
// palette for the indexed forms; then the rows, top row first), drawn into a
// dstW x dstH 32-bit destination stored TOP row first, with the layer's top-left
// pixel at (x, y), clipped to the destination. A stream that ends early, a run or
// skip past its row or a missing end byte stops the drawing there.

// Opaque 5:6:5 colour.
void VXGR_TransBuf_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                               const uint8_t* stream, size_t streamBytes);
// 5:6:5 colour premultiplied by the alpha that VXGR_AlphaBuf_Draw_RGBA drew before it.
void VXGR_TransAlphaBuf_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                    int32_t dstH, const uint8_t* stream, size_t streamBytes);
// One byte a pixel, 63 - alpha / 4: lays the alpha down as black over the destination.
void VXGR_AlphaBuf_Draw_RGBA(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                             const uint8_t* stream, size_t streamBytes);
// Opaque indexes into 256 5:6:5 entries (a 512-byte palette after the header).
void VXGR_AlphaIndexed_DrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                   int32_t dstH, const uint8_t* stream, size_t streamBytes);
// Indexes into 256 entries of premultiplied 5:6:5 colour, 63 - alpha / 4 and a zero
// byte (a 1024-byte palette after the header).
void VXGR_AlphaIndexed_AlphaDrawRGBA_16(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW,
                                        int32_t dstH, const uint8_t* stream, size_t streamBytes);
// GI frame types 5 and 6: their streams are not known, so they draw nothing.
void VXGR_F5_DrawRGBA(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                      const uint8_t* stream, size_t streamBytes);
void VXGR_F6_DrawRGBA(uint8_t* dst, size_t dstBytes, int32_t x, int32_t y, int32_t dstW, int32_t dstH,
                      const uint8_t* stream, size_t streamBytes);

// --- Resampling and animation frames ----------------------------------------

// Resamples the sW x sH source into the dW x dH destination (buffers must not overlap).
// Each axis on its own: shrinking averages the source pixels each destination pixel
// covers, in proportion to the part covered; enlarging interpolates linearly between
// the two nearest pixel centres (centres aligned, the edge pixels repeat). Colour is
// weighted by alpha, so clear pixels do not darken their neighbours; results are
// rounded to nearest, halves up, and a pixel whose alpha rounds to 0 is all zero.
// Equal sizes copy the pixels exactly. False, dst untouched, for a size below 1 or
// a buffer that does not hold its pixels.
bool VXGF_Rescale(uint8_t* dst, size_t dstBytes, int32_t dW, int32_t dH, const uint8_t* src, size_t srcBytes,
                  int32_t sW, int32_t sH);

// One frame of differences: where the current frame's pixel differs from the previous
// frame's in any byte, dst takes the current pixel; the others stay as the caller left
// them (zeroed: transparent). Returns the pixels copied; -1, dst untouched, for a size
// below 1 or a buffer that does not hold W x H pixels.
int64_t VXGF_AnimFrame_Build_32(uint8_t* dst, size_t dstBytes, const uint8_t* prev, size_t prevBytes,
                                const uint8_t* cur, size_t curBytes, int32_t width, int32_t height);

// --- Block compression ------------------------------------------------------

// Packs src into a whole block at dst: the tag "ZL01" (Compress) or "ZL02"
// (Compress2), the unpacked size, then a zlib stream. Returns the stream's
// length (the block is 8 bytes longer), 0 when the block does not fit dstBytes.
int32_t VXGF_ZLib_Compress(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes);
int32_t VXGF_ZLib_Compress2(uint8_t* dst, size_t dstBytes, const uint8_t* src, size_t srcBytes);
// Unpacks the stream of the block at block (header included, blockBytes long)
// into dst; both tags hold the same kind of stream, zlib-wrapped or else raw
// deflate. Returns the bytes made; -1 when the block is short, the stream is
// damaged or its data pass dstBytes.
int32_t VXGF_ZLib_UnCompress(uint8_t* dst, size_t dstBytes, const uint8_t* block, size_t blockBytes);
int32_t VXGF_ZLib_UnCompress2(uint8_t* dst, size_t dstBytes, const uint8_t* block, size_t blockBytes);
