// The DIB table behind the handles, for the library's own readers and drawers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/vxgf.h"

// Plain bytes: a vector of its own allocator would make, copy and free them one byte at a
// time, which the sanitizer builds cannot optimise away (seconds for a large picture).
using DibPixels = std::vector<uint8_t>;

struct Dib {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 32;
    DibPixels px; // width * height * 4 bytes, BGRA, bottom row first; alpha 255 from a 24-bit source
};

// Largest picture the library makes: 16384 pixels on a side and 256 MiB of pixels.
constexpr int32_t kDibMaxSide = 16384;
constexpr int64_t kDibMaxBytes = int64_t{256} << 20;
bool Dib_SizeOk(int64_t width, int64_t height);

// Takes the pixels (width * height * 4 bytes); 0 when the size is bad.
HDIB Dib_New(int32_t width, int32_t height, int32_t bpp, DibPixels&& px);
// The DIB of a handle, or nullptr.
const Dib* Dib_Get(HDIB dib);
