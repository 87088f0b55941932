/*
 * Copies pixels between DIBs and frame buffers, works out row positions, and checks the memory of
 * frames against the room left.
 */
#include "formats/imagebuf.h"

#include <algorithm>

#include "services/work.h"

ImageBuf ImageBuf_FromDIB(HDIB dib)
{
    ImageBuf img;
    // Held as 64-bit values so that the byte count below does not overflow 32 bits: 30000 by 30000
    // pixels take 3,600,000,000 bytes.
    int64_t w = VXGF_DIB_GetWidth(dib), h = VXGF_DIB_GetHeight(dib);
    if (w <= 0 || h <= 0)
        return img;
    img.Width = static_cast<int32_t>(w);
    img.Height = static_cast<int32_t>(h);
    img.Buf.resize(static_cast<size_t>(w * h * 4));
    VXGF_DIB_CopyBuf(img.Buf.data(), img.Buf.size(), dib);
    return img;
}

HDIB ImageBuf_ToDIB(const ImageBuf& image)
{
    if (image.Buf.empty())
        return 0;
    return VXGF_Read_Buf(image.Buf.data(), image.Buf.size(), image.Width, image.Height, 32);
}

int32_t ImageBuf_Stride(const ImageBuf& image) { return image.Width * 4; }

int32_t ImageBuf_RowOffset(const ImageBuf& image, int32_t y) { return ImageBuf_Stride(image) * y; }

void ImageBuf_FlipV(ImageBuf& image)
{
    // A negative width becomes 0 before the cast, which would turn it into a huge stride; the test
    // below then returns.
    const size_t stride = static_cast<size_t>(std::max(image.Width, 0)) * 4;
    if (image.Buf.empty() || stride == 0 || image.Height <= 1)
        return;
    const size_t rows = std::min(static_cast<size_t>(image.Height), image.Buf.size() / stride);
    auto top = image.Buf.begin();
    for (size_t lo = 0, hi = rows - 1; lo < hi; ++lo, --hi)
        std::swap_ranges(top + lo * stride, top + (lo + 1) * stride, top + hi * stride);
}

int64_t ImageBuf_Bytes(std::span<const ImageBuf> frames)
{
    int64_t bytes = 0;
    for (const ImageBuf& f : frames)
        bytes += static_cast<int64_t>(f.Buf.size() + f.GIStream.size() + f.Palette.size());
    return bytes;
}

// Only compares, reserving nothing. With 80 bytes of room and 30 freed, 110 bytes fit and 111 do
// not; on success refusal stays as it was.
bool ImageBuf_Fits(int64_t bytes, std::string& refusal, int64_t freed)
{
    const int64_t room = Memory_FramesRoom() + freed;
    if (bytes <= room)
        return true;
    refusal = Memory_NoRoomText(bytes, room);
    return false;
}
