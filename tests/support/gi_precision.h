// How close a GI pixel read back must be to the pixel it was written from.
#pragma once

#include <cstdint>
#include <cstdlib>

// Channel k (0 blue … 3 alpha) of a pixel as 0xAARRGGBB.
inline int Ch(uint32_t p, int k) { return static_cast<int>(p >> (8 * k) & 255); }

// By frame type and class: 32-bit type 0 and type 4 (few colours) exact, 5:6:5 colour,
// 6-bit alpha over premultiplied 5:6:5 for partial alpha, nothing for a clear pixel.
inline bool GI_PixelClose(uint32_t got, uint32_t src, int32_t type, int32_t trans)
{
    const int a = Ch(src, 3);
    const auto within = [&](int tolerance, bool premultiplied) {
        for (int k = 0; k < 3; ++k) {
            const int g = premultiplied ? Ch(got, k) * Ch(got, 3) / 255 : Ch(got, k);
            const int s = premultiplied ? Ch(src, k) * a / 255 : Ch(src, k);
            if (std::abs(g - s) > tolerance)
                return false;
        }
        return true;
    };
    if (a == 0)
        return got == 0;  // nothing shows of a clear pixel, whatever its colour
    if (type == 4 || (type == 0 && trans > 0))
        return got == src;  // 32-bit, or an index into a palette that holds every colour
    if (a == 255)
        return Ch(got, 3) == 255 && within(8, false);  // 5:6:5
    if (type == 1 || trans < 2)
        return got == 0;  // layers for partial alpha come with type 2 or 3 of class 2 only
    return std::abs(Ch(got, 3) - a) <= 3 && within(12, true);
}
