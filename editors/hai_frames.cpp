/*
 * Converts frames between the forms the page meets: 8-bit indexes with a palette, 32-bit pixels,
 * and the 128 x 128 indexed form in which added frames are kept. HAICR_Normalise is the full path:
 * it copies a frame that is already in that form and sends any other through 32-bit pixels,
 * scaling and indexing. Each step checks its input and reports failure with an empty result, which
 * the next step refuses in turn.
 */
#include "editors/hai_frames.h"

#include <algorithm>

#include "platform/graphics/dib.h"
#include "platform/graphics/vxgf.h"

namespace {

// The pixels of a frame of a usable size; 0 when its size is below 1 or absurd.
size_t Pixels(const ImageBuf& frame)
{
    // The width is widened before the multiplication, so the product is not computed in 32-bit
    // int.
    return Dib_SizeOk(frame.Width, frame.Height) ? static_cast<size_t>(frame.Width) * frame.Height : 0;
}

} // namespace

bool HAICR_FrameReady(const ImageBuf& fr)
{
    constexpr size_t kPixels = size_t{kHaiSide} * kHaiSide;
    // The buffers may be longer than needed, not shorter: at least 16384 indexes and 1024 palette
    // bytes.
    return fr.Width == kHaiSide && fr.Height == kHaiSide && fr.PaletteSize == kHaiPaletteBytes &&
           fr.Buf.size() >= kPixels && fr.Palette.size() >= static_cast<size_t>(kHaiPaletteBytes);
}

ImageBuf HAICR_To32(const ImageBuf& fr)
{
    const size_t n = Pixels(fr);
    ImageBuf out;
    if (n == 0)
        return out;
    // PaletteSize decides the form: above 0 means one byte a pixel, otherwise four.
    if (fr.PaletteSize > 0) {
        // Indexes through the palette entries the frame has; a missing entry is clear.
        const size_t pal = std::min(fr.Palette.size(), static_cast<size_t>(fr.PaletteSize));
        if (fr.Buf.size() < n || pal == 0)
            return out;
        out.Buf.assign(n * 4, 0);
        VXGF_AlphaSimpleBufPalAlpha_Copy_32(out.Buf.data(), out.Buf.size(), fr.Buf.data(), n, fr.Palette.data(), pal,
                                            fr.Width, fr.Height);
    } else {
        if (fr.Buf.size() < n * 4)
            return out;
        out.Buf.assign(fr.Buf.begin(), fr.Buf.begin() + static_cast<std::ptrdiff_t>(n * 4));
    }
    // The size is set last, so each early return leaves a result without one, which callers detect
    // as a width below 1.
    out.Width = fr.Width;
    out.Height = fr.Height;
    return out;
}

ImageBuf HAICR_ScaleTo128(const ImageBuf& fr)
{
    ImageBuf out;
    const size_t n = Pixels(fr);
    // Takes only 32-bit pixels; palette indexes can't be blended as if they were colours.
    if (n == 0 || fr.PaletteSize != 0 || fr.Buf.size() < n * 4)
        return out;
    out.Buf.assign(size_t{kHaiSide} * kHaiSide * 4, 0);
    if (!VXGF_Rescale(out.Buf.data(), out.Buf.size(), kHaiSide, kHaiSide, fr.Buf.data(), fr.Buf.size(), fr.Width,
                      fr.Height))
        return ImageBuf{};
    out.Width = kHaiSide;
    out.Height = kHaiSide;
    return out;
}

// Expects the output of HAICR_ScaleTo128 and refuses any other size or an indexed frame.
ImageBuf HAICR_ToIndexed(const ImageBuf& fr)
{
    ImageBuf out;
    constexpr size_t kPixels = size_t{kHaiSide} * kHaiSide;
    if (fr.Width != kHaiSide || fr.Height != kHaiSide || fr.PaletteSize != 0 || fr.Buf.size() < kPixels * 4)
        return out;
    out.Width = kHaiSide;
    out.Height = kHaiSide;
    // Both buffers get their full size first, because the conversion writes into them in place.
    out.Buf.assign(kPixels, 0);
    out.Palette.assign(kHaiPaletteBytes, 0);
    out.PaletteSize = kHaiPaletteBytes;
    VXGF_RGBAtoIndexed8(out.Buf.data(), out.Buf.size(), out.Palette.data(), out.Palette.size(), fr.Buf.data(),
                        kPixels * 4, kHaiSide, kHaiSide);
    return out;
}

ImageBuf HAICR_Normalise(const ImageBuf& fr)
{
    // Skipping the conversion keeps colours exact: a frame copied back and forth between the lists
    // is not indexed anew each time.
    if (HAICR_FrameReady(fr)) {
        // Only what the writer takes: the frame's own indexes and palette, byte for byte.
        constexpr size_t kPixels = size_t{kHaiSide} * kHaiSide;
        ImageBuf out;
        out.Width = kHaiSide;
        out.Height = kHaiSide;
        out.Buf.assign(fr.Buf.begin(), fr.Buf.begin() + kPixels);
        out.Palette.assign(fr.Palette.begin(), fr.Palette.begin() + kHaiPaletteBytes);
        out.PaletteSize = kHaiPaletteBytes;
        return out;
    }
    const ImageBuf pixels = HAICR_To32(fr);
    if (pixels.Width < 1)
        return {};
    // A failed scaling needs no check here, as HAICR_ToIndexed turns an empty frame into an empty
    // result.
    return HAICR_ToIndexed(HAICR_ScaleTo128(pixels));
}
