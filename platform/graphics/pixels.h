// The size check of every routine that takes a pixel buffer and its dimensions.
#pragma once

#include <cstddef>
#include <cstdint>

// True when a buffer of `bytes` holds W x H pixels of `pixelBytes` each.
inline bool Px_Holds(size_t bytes, int32_t w, int32_t h, int pixelBytes = 4)
{
    return w > 0 && h > 0 && static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * pixelBytes <= bytes;
}
