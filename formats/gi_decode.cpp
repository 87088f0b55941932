#include "formats/gi_decode.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <span>

#include "platform/graphics/dib.h"
#include "services/files.h"

namespace {

constexpr int32_t kTag = 26983;  // "gi", 0, 0
constexpr int kMaxLayers = 3;    // the most any frame type draws

struct GI_Layer {
    int32_t Offset = 0;
    int32_t Size = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t FinishX = 0;
    int32_t FinishY = 0;
    std::span<const uint8_t> Data;  // the layer's bytes in the buffer; empty when absent
};

struct GI_Header {
    int32_t Version = 0;
    int32_t StartX = 0;
    int32_t StartY = 0;
    int32_t FinishX = 0;
    int32_t FinishY = 0;
    int32_t RMask = 0;
    int32_t GMask = 0;
    int32_t BMask = 0;
    int32_t AMask = 0;
    int32_t FrameType = 0;
    int32_t LayerCount = 0;
    GI_Layer Layers[kMaxLayers];
};

struct Box {
    int64_t x, y, w, h;
};

int32_t Field(const ByteBuf& buf, int64_t at)
{
    return at >= 0 && at <= INT32_MAX ? Buf_ReadLong(buf, static_cast<int32_t>(at)) : 0;
}

// The header and the entries of the layers drawn; an entry or data outside the buffer
// makes its layer absent.
GI_Header ReadHeader(const ByteBuf& buf, int32_t pos)
{
    auto at = [&](int64_t offset) { return Field(buf, int64_t{pos} + offset); };
    GI_Header h;
    h.Version = at(4);
    h.StartX = at(8);
    h.StartY = at(12);
    h.FinishX = at(16);
    h.FinishY = at(20);
    h.RMask = at(24);
    h.GMask = at(28);
    h.BMask = at(32);
    h.AMask = at(36);
    h.FrameType = at(40);
    h.LayerCount = at(44);
    for (int i = 0; i < std::clamp(h.LayerCount, 0, kMaxLayers); ++i) {
        const int64_t entry = 64 + 32 * i;
        GI_Layer& l = h.Layers[i];
        l.Offset = at(entry);
        l.Size = at(entry + 4);
        l.X = at(entry + 8);
        l.Y = at(entry + 12);
        l.FinishX = at(entry + 16);
        l.FinishY = at(entry + 20);
        if (l.X > 0xFFFFFF)
            l.X = 0;
        if (l.Y > 0xFFFFFF)
            l.Y = 0;
        const int64_t data = int64_t{pos} + l.Offset;
        if (l.Size > 0 && l.Offset >= 0 && Buf_Fits(buf, data, l.Size))
            l.Data = {buf.data() + data, static_cast<size_t>(l.Size)};
    }
    return h;
}

Box LayerBox(const GI_Layer& l) { return {l.X, l.Y, int64_t{l.FinishX} - l.X, int64_t{l.FinishY} - l.Y}; }

// An image with a width and a height is the canvas as it is; otherwise it becomes a
// zeroed (transparent black) canvas of the box, its origin the box's when setOrigin.
// False when there is nothing to draw on.
bool UseCanvas(ImageBuf& image, const Box& box, bool setOrigin)
{
    if (image.Width == 0 || image.Height == 0) {
        if (!Dib_SizeOk(box.w, box.h))
            return false;
        image.Width = static_cast<int32_t>(box.w);
        image.Height = static_cast<int32_t>(box.h);
        image.Buf.assign(static_cast<size_t>(box.w * box.h * 4), 0);
        if (setOrigin) {
            image.StartX = static_cast<int32_t>(box.x);
            image.StartY = static_cast<int32_t>(box.y);
        }
    }
    return image.Width > 0 && image.Height > 0 &&
           image.Buf.size() >= static_cast<uint64_t>(image.Width) * static_cast<uint64_t>(image.Height) * 4;
}

// Position on the canvas, counted from its top-left pixel; far-off values stay off it.
int32_t Place(int32_t at, int32_t origin)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} - origin, INT32_MIN, INT32_MAX));
}

// Frame type 0: raw pixels, top row first, placed row by row at the layer's place.
void DrawRaw(ImageBuf& image, const GI_Header& h)
{
    const GI_Layer& l = h.Layers[0];
    const bool bits32 = h.RMask == 0xFF0000 && h.GMask == 0xFF00 && h.BMask == 0xFF &&
                        h.AMask == static_cast<int32_t>(0xFF000000);
    const bool bits16 = h.RMask == 0xF800 && h.GMask == 0x7E0 && h.BMask == 0x1F && h.AMask == 0;
    if (l.Data.empty() || !(bits32 || bits16))
        return;
    const int64_t px = int64_t{l.X} - image.StartX, py = int64_t{l.Y} - image.StartY;
    if (bits32 && (px < 0 || py < 0))
        return;
    const Box box = LayerBox(l);
    const int64_t pixelBytes = bits32 ? 4 : 2;
    const int64_t left = std::max<int64_t>(px, 0), right = std::min<int64_t>(px + box.w, image.Width);
    if (box.w <= 0 || box.h <= 0 || left >= right)
        return;
    const int64_t rows = std::min<int64_t>(box.h, static_cast<int64_t>(l.Data.size()) / (box.w * pixelBytes));
    const auto convert = bits32 ? VXGF_AlphaBlend_32 : VXGF_Convert565toRGBA;
    const int32_t n = static_cast<int32_t>(right - left);
    for (int64_t j = std::max<int64_t>(0, -py); j < rows && py + j < image.Height; ++j) {
        uint8_t* d = image.Buf.data() + ((image.Height - 1 - (py + j)) * image.Width + left) * 4;
        const uint8_t* s = l.Data.data() + (j * box.w + left - px) * pixelBytes;
        convert(d, static_cast<size_t>(n) * 4, s, static_cast<size_t>(n * pixelBytes), n, 1);
    }
}

using LayerDraw = void (*)(uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, size_t);

struct LayerStep {
    int layer;
    LayerDraw draw;
};

// The layer streams, in the order given; their routines draw top row first.
void DrawLayers(ImageBuf& image, const GI_Header& h, std::initializer_list<LayerStep> steps)
{
    ImageBuf_FlipV(image);
    for (const LayerStep& step : steps) {
        const GI_Layer& l = h.Layers[step.layer];
        if (!l.Data.empty())
            step.draw(image.Buf.data(), image.Buf.size(), Place(l.X, image.StartX), Place(l.Y, image.StartY),
                      image.Width, image.Height, l.Data.data(), l.Data.size());
    }
    ImageBuf_FlipV(image);
}

} // namespace

void GI_Read(ImageBuf& image, const ByteBuf& buf, int32_t pos)
{
    if (Buf_ReadLong(buf, pos) != kTag)
        return;
    const GI_Header h = ReadHeader(buf, pos);
    image.FormatName = "GI";
    image.FrameType = h.FrameType;
    const Box box{h.StartX, h.StartY, int64_t{h.FinishX} - h.StartX, int64_t{h.FinishY} - h.StartY};
    const GI_Layer& indexes = h.Layers[0];
    const GI_Layer& palette = h.Layers[1];
    switch (h.FrameType) {
    case 0:
        if (UseCanvas(image, box, true))
            DrawRaw(image, h);
        break;
    case 1:
        if (UseCanvas(image, box, true))
            DrawLayers(image, h, {{0, VXGR_TransBuf_DrawRGBA_16}});
        break;
    case 2:
        if (UseCanvas(image, box, true))
            DrawLayers(image, h,
                       {{2, VXGR_AlphaBuf_Draw_RGBA},
                        {1, VXGR_TransAlphaBuf_DrawRGBA_16},
                        {0, VXGR_TransBuf_DrawRGBA_16}});
        break;
    case 3:
        if (UseCanvas(image, box, true))
            DrawLayers(image, h, {{1, VXGR_AlphaIndexed_AlphaDrawRGBA_16}, {0, VXGR_AlphaIndexed_DrawRGBA_16}});
        break;
    case 4:
        // Indexes and palette cover the whole canvas from its first pixel, whatever the layer's place.
        if (!palette.Data.empty() && UseCanvas(image, LayerBox(indexes), false))
            VXGF_AlphaSimpleBufPalAlpha_Copy_32(image.Buf.data(), image.Buf.size(), indexes.Data.data(),
                                                indexes.Data.size(), palette.Data.data(), palette.Data.size(),
                                                image.Width, image.Height);
        break;
    case 5:
        if (UseCanvas(image, LayerBox(h.Layers[0]), false))
            DrawLayers(image, h, {{0, VXGR_F5_DrawRGBA}});
        break;
    case 6:
        if (UseCanvas(image, box, false))
            DrawLayers(image, h, {{0, VXGR_F6_DrawRGBA}});
        break;
    }
}

ImageBuf GI_LoadFile(const std::string& path)
{
    ImageBuf image;
    ByteBuf buf;
    if (File_LoadBuf(path, buf) > 0)
        GI_Read(image, buf, 0);
    return image;
}

PluginData GI_ToPreview(const ByteBuf& buf, int32_t pos)
{
    ImageBuf image;
    GI_Read(image, buf, pos);
    PluginData record;
    const HDIB dib = ImageBuf_ToDIB(image);
    if (dib == 0)
        return record;
    record.FormatName = image.FormatName;
    record.Info = std::to_string(image.FrameType);
    record.Count = 1;
    record.Handles = {dib};
    record.FrameTypes = {image.FrameType};
    return record;
}
