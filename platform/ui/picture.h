// Pictures and bitmaps: what the Windows bitmap handles and picture objects were.
#pragma once

#include <cstdint>
#include <memory>

#include <QImage>

struct Bitmap {
    QImage image;            // Format_ARGB32, not premultiplied; alpha counts only for 32 bits per pixel
    int32_t bpp = 24;        // 24 or 32
    bool ownPixels = false;  // a 32-bit bitmap with its own pixel memory (a DIB section)
    int32_t width() const { return image.width(); }
    int32_t height() const { return image.height(); }
};

using HBITMAP = const Bitmap*;

// A picture object; empty is "no picture".
using Picture = std::shared_ptr<const Bitmap>;

// A picture of the image; 32 bits per pixel with its own pixels when the image has an
// alpha channel, else 24.
Picture Picture_FromImage(const QImage& image);
// As above with the bit depth given.
Picture Picture_FromImage(const QImage& image, int32_t bpp, bool ownPixels);
