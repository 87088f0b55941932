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
