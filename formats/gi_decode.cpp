#include "formats/gi_decode.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>

#include "platform/fileio/huge_pages.h"
#include "platform/graphics/dib.h"
#include "platform/graphics/gi_canvas.h"
#include "services/files.h"
#include "services/messages.h"

namespace {

constexpr int32_t kTag = 26983;  // "gi", 0, 0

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
    GI_Layer Layers[kMaxGiLayers];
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
    for (int i = 0; i < std::clamp(h.LayerCount, 0, static_cast<int>(kMaxGiLayers)); ++i) {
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

// The box a new canvas takes and whether its origin becomes the box's; false for a frame
// that gives no picture.
bool CanvasBox(const GI_Header& h, Box& box, bool& setOrigin)
{
    setOrigin = false;
    switch (h.FrameType) {
    case 0:
    case 1:
    case 2:
    case 3:
        setOrigin = true;
        [[fallthrough]];
    case 6:
        box = {h.StartX, h.StartY, int64_t{h.FinishX} - h.StartX, int64_t{h.FinishY} - h.StartY};
        return true;
    case 4:
        // Indexes and palette cover the whole canvas from its first pixel, whatever the layer's place.
        box = LayerBox(h.Layers[0]);
        return !h.Layers[1].Data.empty();
    case 5:
        box = LayerBox(h.Layers[0]);
        return true;
    default:
        return false;
    }
}

// 32-bit pixels, bottom row first; fresh when not yet written at all (taken as all clear,
// every pixel to be written).
struct Canvas {
    uint8_t* px;
    size_t bytes;
    int32_t width, height, startX, startY;
    bool fresh;
};

// Position on the canvas, counted from its top-left pixel; far-off values stay off it.
int32_t Place(int32_t at, int32_t origin)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} - origin, INT32_MIN, INT32_MAX));
}

// Frame type 0: the raw pixels' layout on the canvas; false when nothing is drawn.
struct RawPlan {
    bool bits32;
    int64_t px, py, left, right, rows, width;
};

bool PlanRaw(const Canvas& c, const GI_Header& h, RawPlan& plan)
{
    const GI_Layer& l = h.Layers[0];
    const bool bits32 = h.RMask == 0xFF0000 && h.GMask == 0xFF00 && h.BMask == 0xFF &&
                        h.AMask == static_cast<int32_t>(0xFF000000);
    const bool bits16 = h.RMask == 0xF800 && h.GMask == 0x7E0 && h.BMask == 0x1F && h.AMask == 0;
    if (l.Data.empty() || !(bits32 || bits16))
        return false;
    const int64_t px = int64_t{l.X} - c.startX, py = int64_t{l.Y} - c.startY;
    if (bits32 && (px < 0 || py < 0))
        return false;
    const Box box = LayerBox(l);
    const int64_t pixelBytes = bits32 ? 4 : 2;
    const int64_t left = std::max<int64_t>(px, 0), right = std::min<int64_t>(px + box.w, c.width);
    if (box.w <= 0 || box.h <= 0 || left >= right)
        return false;
    const int64_t rows = std::min<int64_t>(box.h, static_cast<int64_t>(l.Data.size()) / (box.w * pixelBytes));
    plan = {bits32, px, py, left, right, rows, box.w};
    return true;
}

// Frame type 0: raw pixels, top row first, placed row by row at the layer's place.
void DrawRaw(const Canvas& c, const GI_Header& h)
{
    RawPlan r;
    if (!PlanRaw(c, h, r))
        return;
    const int64_t pixelBytes = r.bits32 ? 4 : 2;
    const auto n = static_cast<size_t>(r.right - r.left);
    const uint8_t* data = h.Layers[0].Data.data();
    for (int64_t j = std::max<int64_t>(0, -r.py); j < r.rows && r.py + j < c.height; ++j) {
        uint8_t* d = c.px + ((c.height - 1 - (r.py + j)) * int64_t{c.width} + r.left) * 4;
        const uint8_t* s = data + (j * r.width + r.left - r.px) * pixelBytes;
        if (r.bits32)
            GiCanvas_Row32(d, s, n, c.fresh);
        else
            GiCanvas_Row565(d, s, n);
    }
}

// True when the frame writes every pixel of the canvas whatever it held.
bool CoversCanvas(const Canvas& c, const GI_Header& h)
{
    RawPlan r;
    switch (h.FrameType) {
    case 0:
        return PlanRaw(c, h, r) && r.px == 0 && r.py == 0 && r.right - r.left == c.width && r.rows >= c.height;
    case 4:
        return h.Layers[0].Data.size() >= static_cast<uint64_t>(c.width) * static_cast<uint64_t>(c.height);
    default:
        return false;
    }
}

// Clears what frame types 0 and 4 do not draw of a canvas they do not cover (their pixels
// write everything they reach on a blank canvas); all of it for the other types.
void ClearUnwritten(const Canvas& c, const GI_Header& h)
{
    const auto w = static_cast<size_t>(c.width), rows = static_cast<size_t>(c.height);
    // Per row counted from the top: the pixels [from, to) drawn, the rest cleared.
    auto clearRow = [&](size_t y, size_t from, size_t to) {
        uint8_t* row = c.px + (rows - 1 - y) * w * 4;
        if (from >= to) {
            std::memset(row, 0, w * 4);
            return;
        }
        std::memset(row, 0, from * 4);
        std::memset(row + to * 4, 0, (w - to) * 4);
    };
    RawPlan r;
    if (h.FrameType == 0 && PlanRaw(c, h, r)) {
        const int64_t top = std::max<int64_t>(r.py, 0), bottom = std::min<int64_t>(r.py + r.rows, c.height);
        for (size_t y = 0; y < rows; ++y) {
            const bool drawn = static_cast<int64_t>(y) >= top && static_cast<int64_t>(y) < bottom;
            clearRow(y, drawn ? static_cast<size_t>(r.left) : 0, drawn ? static_cast<size_t>(r.right) : 0);
        }
    } else if (h.FrameType == 4) {
        const size_t count = std::min(w * rows, h.Layers[0].Data.size());
        for (size_t y = 0; y < rows; ++y)
            clearRow(y, 0, y * w < count ? std::min(w, count - y * w) : 0);
    } else {
        std::memset(c.px, 0, c.bytes);
    }
}

// The layer streams, in the order given, straight into the canvas's row order.
void DrawLayers(const Canvas& c, const GI_Header& h, std::initializer_list<std::pair<int, GiStream>> steps)
{
    GiLayer layers[kMaxGiLayers];
    size_t count = 0;
    for (const auto& [layer, kind] : steps) {
        const GI_Layer& l = h.Layers[layer];
        if (!l.Data.empty())
            layers[count++] = {kind, Place(l.X, c.startX), Place(l.Y, c.startY), l.Data.data(), l.Data.size()};
    }
    GiCanvas_DrawLayers(c.fresh, true, c.px, c.bytes, c.width, c.height, {layers, count});
}

void DrawFrame(const Canvas& c, const GI_Header& h)
{
    switch (h.FrameType) {
    case 0:
        DrawRaw(c, h);
        break;
    case 1:
        DrawLayers(c, h, {{0, GiStream::Opaque565}});
        break;
    case 2:
        DrawLayers(c, h, {{2, GiStream::Alpha6}, {1, GiStream::Premultiplied565}, {0, GiStream::Opaque565}});
        break;
    case 3:
        DrawLayers(c, h, {{1, GiStream::IndexedAlpha}, {0, GiStream::Indexed565}});
        break;
    case 4: {
        const GI_Layer& indexes = h.Layers[0];
        const GiPalette palette = GiCanvas_Palette(h.Layers[1].Data.data(), h.Layers[1].Data.size());
        const size_t w = static_cast<size_t>(c.width), count = std::min(w * c.height, indexes.Data.size());
        for (size_t y = 0; y * w < count; ++y)
            GiCanvas_RowIndexed(c.px + (c.height - 1 - y) * w * 4, indexes.Data.data() + y * w,
                                std::min(w, count - y * w), palette, c.fresh);
        break;
    }
    default:  // 5 and 6: their streams are not known and draw nothing
        break;
    }
}

// The box of a new picture of the frame; false when it gives none or no picture holds it.
bool PictureBox(const GI_Header& h, Box& box, bool& setOrigin)
{
    return CanvasBox(h, box, setOrigin) && Dib_SizeOk(box.w, box.h);
}

// A new w x h canvas with its origin at (x, y) and the frame on it, each pixel written once
// where the frame allows: the layer frames write every pixel themselves, the others clear
// what they leave.
DibPixels NewCanvas(const GI_Header& h, int32_t w, int32_t ht, int32_t x, int32_t y)
{
    DibPixels px(static_cast<size_t>(w) * static_cast<size_t>(ht) * 4);
    AdviseHugePages(px.data(), px.size());
    const Canvas c{px.data(), px.size(), w, ht, x, y, true};
    if (h.FrameType != 1 && h.FrameType != 2 && h.FrameType != 3 && !CoversCanvas(c, h))
        ClearUnwritten(c, h);
    DrawFrame(c, h);
    return px;
}

} // namespace

void GI_Read(ImageBuf& image, const ByteBuf& buf, int32_t pos)
{
    if (Buf_ReadLong(buf, pos) != kTag)
        return;
    const GI_Header h = ReadHeader(buf, pos);
    image.FormatName = "GI";
    image.FrameType = h.FrameType;
    Box box;
    bool setOrigin = false;
    if (!CanvasBox(h, box, setOrigin))
        return;
    // An image with a width and a height is the canvas as it is; otherwise it becomes a
    // new canvas of the box.
    if (image.Width == 0 || image.Height == 0) {
        if (!Dib_SizeOk(box.w, box.h))
            return;
        image.Width = static_cast<int32_t>(box.w);
        image.Height = static_cast<int32_t>(box.h);
        if (setOrigin) {
            image.StartX = static_cast<int32_t>(box.x);
            image.StartY = static_cast<int32_t>(box.y);
        }
        image.Buf = NewCanvas(h, image.Width, image.Height, image.StartX, image.StartY);
        return;
    }
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Buf.size() < static_cast<uint64_t>(image.Width) * static_cast<uint64_t>(image.Height) * 4)
        return;
    DrawFrame({image.Buf.data(), image.Buf.size(), image.Width, image.Height, image.StartX, image.StartY, false}, h);
}

int64_t GI_ReadBytes(const ByteBuf& buf, int32_t pos)
{
    Box box;
    bool setOrigin = false;
    if (Buf_ReadLong(buf, pos) != kTag || !PictureBox(ReadHeader(buf, pos), box, setOrigin))
        return 0;
    return box.w * box.h * 4;
}

ImageBuf GI_LoadFile(const std::string& path, std::string* refusal)
{
    ImageBuf image;
    ByteBuf buf;
    int error = 0;
    std::string why;
    if (File_LoadBuf(path, buf, &error) == 0)
        why = TooLargeText(error);
    else if (ImageBuf_Fits(GI_ReadBytes(buf, 0), why))
        GI_Read(image, buf, 0);
    if (refusal)
        *refusal = why;
    return image;
}

bool GI_Opens(const ByteBuf& buf, int32_t pos) { return GI_ReadBytes(buf, pos) > 0; }

PluginData GI_ToPreview(const ByteBuf& buf, int32_t pos)
{
    PluginData record;
    if (Buf_ReadLong(buf, pos) != kTag)
        return record;
    const GI_Header h = ReadHeader(buf, pos);
    Box box;
    bool setOrigin = false;
    if (!PictureBox(h, box, setOrigin))
        return record;
    // Drawn straight into the DIB's pixels.
    const auto w = static_cast<int32_t>(box.w), ht = static_cast<int32_t>(box.h);
    const int32_t x = setOrigin ? static_cast<int32_t>(box.x) : 0, y = setOrigin ? static_cast<int32_t>(box.y) : 0;
    if (!ImageBuf_Fits(int64_t{w} * ht * 4, record.Error))
        return record;
    const HDIB dib = Dib_New(w, ht, 32, NewCanvas(h, w, ht, x, y));
    if (dib == 0)
        return record;
    record.FormatName = "GI";
    record.Info = std::to_string(h.FrameType);
    record.Count = 1;
    record.Handles = {dib};
    record.FrameTypes = {h.FrameType};
    return record;
}
