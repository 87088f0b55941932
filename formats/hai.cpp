/*
 * Writes, reads and previews HAI animations, where a 52-byte header is followed by frames of
 * palette indexes and their palette. The readers of a whole file start with ReadLayout, which
 * checks the header against the file's real size, so the frame loops can copy without further
 * checks. HAI_Read keeps frames indexed for editing, while HAI_ToPreview turns them into 32-bit
 * pictures through HAI_FrameToImage. HAI_Write checks its frames before it builds anything.
 */
#include "formats/hai.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/graphics/dib.h"
#include "services/work.h"

namespace {

constexpr int32_t kTag = 0x04210420;
constexpr int32_t kHeader = 52;

// The frame layout of a file, trusting no field: the count is what the file holds whole.
struct Layout {
    // Zero until ReadLayout accepts the header, so a Count of 0 is the sign of a file without a
    // usable frame.
    int32_t Width = 0, Height = 0, PaletteSize = 0, Stride = 0, Count = 0;
    // Lies inside the file, with a whole frame behind it, for i from 0 to Count - 1.
    size_t At(int32_t i) const { return kHeader + static_cast<size_t>(Stride) * i; }
};

Layout ReadLayout(const ByteBuf& b)
{
    Layout l;
    const int32_t w = Buf_ReadLong(b, 4), h = Buf_ReadLong(b, 8), count = Buf_ReadLong(b, 16);
    const int32_t stride = Buf_ReadLong(b, 20), pal = Buf_ReadLong(b, 48);
    if (w < 1 || h < 1 || count < 1 || stride < 1 || pal < 1)
        return l;
    // Computed in 64 bits, since the product of two 32-bit sizes can exceed 32 bits.
    const int64_t frame = int64_t{w} * h + pal;
    const int64_t room = static_cast<int64_t>(b.size()) - kHeader - frame;
    if (stride < frame || room < 0)  // overlapping frames, or not one whole frame
        return l;
    l.Width = w, l.Height = h, l.PaletteSize = pal, l.Stride = stride;
    // The last frame needs only its own bytes, not a full stride, hence the + 1. With a frame of
    // 1028 bytes, a stride of 1100 and a file of 2180, room is 1100 and two frames fit, whatever
    // larger count the header states.
    l.Count = static_cast<int32_t>(std::min<int64_t>(count, room / stride + 1));
    return l;
}

} // namespace

bool HAI_Write(ByteBuf& Out, const std::vector<ImageBuf>& Frames, int32_t FrameCount)
{
    if (FrameCount < 0 || static_cast<size_t>(FrameCount) > Frames.size())
        return false;
    // An empty file states the editor's frame size.
    const int32_t w = FrameCount ? Frames[0].Width : 128, h = FrameCount ? Frames[0].Height : 128;
    const int32_t pal = FrameCount ? Frames[0].PaletteSize : 1024;
    const int64_t pixels = int64_t{w} * h, stride = pixels + pal;
    if (w < 1 || h < 1 || pal < 1 || kHeader + stride * FrameCount > INT32_MAX)
        return false;
    // The header has one size for the whole file, so a differing frame cannot be stored. Buffers
    // may be longer than needed; the surplus is not written.
    for (int32_t i = 0; i < FrameCount; ++i) {
        const ImageBuf& f = Frames[i];
        if (f.Width != w || f.Height != h || f.PaletteSize != pal || f.Buf.size() < static_cast<size_t>(pixels) ||
            f.Palette.size() < static_cast<size_t>(pal))
            return false;
    }

    // Built apart and moved into Out at the end. Bytes not listed in the fields below stay zero.
    ByteBuf out(static_cast<size_t>(kHeader + stride * FrameCount), 0);
    // Pairs of byte position and value. The stride is exactly one frame, so the frames written
    // here have no gaps, though the reader accepts them.
    const int32_t fields[][2] = {{0, kTag}, {4, w},  {8, h}, {12, 128}, {16, FrameCount},
                                 {20, static_cast<int32_t>(stride)}, {24, 1}, {28, 8}, {48, pal}};
    for (const auto& [pos, value] : fields)
        Buf_WriteLong(out, pos, value);
    for (int32_t i = 0; i < FrameCount; ++i) {
        uint8_t* at = out.data() + kHeader + stride * i;
        std::memcpy(at, Frames[i].Buf.data(), static_cast<size_t>(pixels));
        std::memcpy(at + pixels, Frames[i].Palette.data(), static_cast<size_t>(pal));
    }
    Out = std::move(out);
    return true;
}

int64_t HAI_EditBytes(const ByteBuf& Buffer)
{
    const Layout l = ReadLayout(Buffer);
    // The zeroed layout of a refused file makes this 0 without a test of its own.
    return int64_t{l.Count} * (int64_t{l.Width} * l.Height + l.PaletteSize);
}

int32_t HAI_Read(const ByteBuf& Buffer, std::vector<ImageBuf>& Frames)
{
    const Layout l = ReadLayout(Buffer);
    if (l.Count == 0)
        return 0;
    const size_t pixels = static_cast<size_t>(l.Width) * l.Height;
    // Replaces whatever Frames held, and only after the layout has been accepted.
    Frames.assign(static_cast<size_t>(l.Count), ImageBuf{});
    for (int32_t i = 0; i < l.Count; ++i) {
        ImageBuf& f = Frames[i];
        const uint8_t* at = Buffer.data() + l.At(i);
        f.Width = l.Width;
        f.Height = l.Height;
        f.PaletteSize = l.PaletteSize;
        f.Buf.assign(at, at + pixels);
        f.Palette.assign(at + pixels, at + pixels + l.PaletteSize);
    }
    return l.Count;
}

ImageBuf HAI_FrameToImage(const ByteBuf& Buffer, int32_t Position, int32_t Width, int32_t Height,
                          int32_t PaletteSize)
{
    ImageBuf img;
    const int64_t pixels = int64_t{Width} * Height;
    // Position comes from the caller, so the frame is checked against the buffer here again,
    // palette included.
    if (PaletteSize < 1 || !Dib_SizeOk(Width, Height) || !Buf_Fits(Buffer, Position, pixels + PaletteSize))
        return img;
    img.Width = Width;
    img.Height = Height;
    img.Buf.assign(static_cast<size_t>(pixels) * 4, 0);
    const uint8_t* at = Buffer.data() + Position;
    VXGF_AlphaSimpleBufPalAlpha_Copy_32(img.Buf.data(), img.Buf.size(), at, static_cast<size_t>(pixels), at + pixels,
                                        static_cast<size_t>(PaletteSize), Width, Height);
    return img;
}

PluginData HAI_ToPreview(const ByteBuf& Buffer)
{
    PluginData pd;
    const Layout l = ReadLayout(Buffer);
    if (l.Count == 0)
        return pd;
    // As a GAI's: the frames that fit the room left for frames, the record telling how many there are.
    const int64_t picture = int64_t{l.Width} * l.Height * 4;
    // The division is by at least 4, as an accepted layout has sides of at least 1. With 10 frames
    // of 100 x 100, a picture takes 40000 bytes, and a room of 130000 gives 3 frames while
    // FramesInFile says 10.
    const auto fit = static_cast<int32_t>(std::min<int64_t>(l.Count, Memory_FramesRoom() / picture));
    if (fit == 0) {
        // Called for the message it leaves in pd.Error; Count stays unset, so the record still
        // reads as empty.
        ImageBuf_Fits(picture, pd.Error);
        return pd;
    }
    pd.FormatName = "HAI";
    pd.Count = fit;
    pd.FramesInFile = l.Count;
    pd.Handles.assign(static_cast<size_t>(fit), 0);
    for (int32_t i = 0; i < fit; ++i) {
        const int32_t at = static_cast<int32_t>(l.At(i));
        // The frame's pixels become the DIB's, not copied into it.
        ImageBuf frame = HAI_FrameToImage(Buffer, at, l.Width, l.Height, l.PaletteSize);
        // The move hands over only the pixel buffer, so Width and Height can be read in the same
        // call.
        pd.Handles[i] = Dib_New(frame.Width, frame.Height, 32, std::move(frame.Buf));
    }
    return pd;
}
