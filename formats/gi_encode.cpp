/*
 * Turns a 32-bit picture into a GI stream. GI_Create checks the picture, splits it into the layers
 * of the frame type, crops them when asked and hands them to GI_Write. That lays down a zeroed
 * header and layer table before calling an encoder, because the encoders fill table entries at
 * fixed positions and put the layer data behind them. Types 0 and 4 store plain rows, while types
 * 1 to 3 pass through GI_EncodeRows and GI_EncodeRow, which pack a row into skips and runs.
 * Premultiplied colours come from a lookup table built on first use and kept for later calls.
 */
#include "formats/gi_encode.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/graphics/gi_canvas.h"
#include "platform/graphics/pixels.h"
#include "services/work.h"

namespace {

constexpr int32_t kTag = 26983;  // "gi", 0, 0
// Three layer streams of at most 4 bytes a pixel, their palettes and the tables stay within 32-bit sizes.
constexpr int64_t kMaxPixels = (std::numeric_limits<int32_t>::max() - 4096) / 12;

// Takes the value in 64 bits, so an edge past the 32-bit range is seen here instead of wrapping
// before the test.
bool Fits32(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

// Needs sizes that are not negative, since the casts would turn a negative one into a huge count;
// callers check the picture or the box first.
size_t Pixels(const ImageBuf& image) { return static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height); }

// Width and height of at least 1 and the 32-bit pixels they need.
bool HasPixels(const ImageBuf& image) { return Px_Holds(image.Buf.size(), image.Width, image.Height); }

// Lengthens but does not shorten, so the zeroed header and table survive a layer smaller than they
// are; the encoder makes the final cut itself.
void Grow(ByteBuf& out, size_t n)
{
    if (out.size() < n)
        out.resize(n);
}

// The entry holds offset, size, left, top, right and bottom, with right and bottom one past the
// last pixel. The layer must be 1 to 3, because position 0 is the header's tag. The table must
// already be in out; the last 8 of the entry's 32 bytes keep the zeros GI_Write put there.
void WriteEntry(ByteBuf& out, int32_t layer, int32_t offset, int32_t size, const ImageBuf& box)
{
    const int32_t pos = GI_LayerEntryPos(layer);
    Buf_WriteLong(out, pos, offset);
    Buf_WriteLong(out, pos + 4, size);
    Buf_WriteLong(out, pos + 8, box.StartX);
    Buf_WriteLong(out, pos + 12, box.StartY);
    Buf_WriteLong(out, pos + 16, box.StartX + box.Width);
    Buf_WriteLong(out, pos + 20, box.StartY + box.Height);
}

// Layer i of the frame type: the picture's box holding the pixels that layer takes.
ImageBuf SplitLayer(const ImageBuf& picture, int32_t frameType, int32_t transType, int32_t i)
{
    ImageBuf layer;
    layer.StartX = picture.StartX;
    layer.StartY = picture.StartY;
    layer.Width = picture.Width;
    layer.Height = picture.Height;
    const size_t bytes = Pixels(picture) * 4;
    const uint8_t* src = picture.Buf.data();
    // These types have a single picture layer, so it takes the pixels whole, whatever their alpha.
    if (frameType == 0 || frameType == 4) {
        layer.Buf.assign(src, src + bytes);
        return layer;
    }
    // The copies below write just the pixels that belong to the layer; the zeros left elsewhere
    // are what cropping and the row encoder treat as empty. With class 1 the layers after the
    // first stay wholly zero.
    layer.Buf.assign(bytes, 0);
    if (i == 0)
        VXGF_TransBuf_Copy_32(layer.Buf.data(), bytes, src, bytes);
    else if (transType == 2 && i == 1)
        VXGF_TransAlphaBuf_Copy_32(layer.Buf.data(), bytes, src, bytes);
    else if (transType == 2 && i == 2)
        VXGF_AlphaBuf_Copy_32(layer.Buf.data(), bytes, src, bytes);
    return layer;
}

// The 5:6:5 colour of a pixel premultiplied by its alpha: each channel rounded, unless the
// reader gives the channel back as it was only from another value. Dividing the alpha out
// again it caps at 255, so a bright channel at a low alpha is stored above what rounding
// gives; and a pixel the reader made is thus stored as it was read.
uint16_t Search565(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
{
    // RGBto565 returns a signed word, so the cast keeps the bit pattern: pure red comes back as
    // -2048 and becomes 0xF800.
    auto v = static_cast<uint16_t>(
        RGBto565(BlendByte(0, blue, alpha), BlendByte(0, green, alpha), BlendByte(0, red, alpha)));
    // The reader sees this 6-bit alpha and not the 8-bit one, so the search has to compare against
    // what it yields.
    const uint8_t stored = AlphaTo6(alpha);
    if (alpha == 255 || GiCanvas_PremultipliedPixel(v, stored) >> 24 == 0)
        return v;  // opaque, or nothing shows
    const int want[3] = {blue, green, red};
    constexpr int kShift[3] = {0, 5, 11}, kMax[3] = {31, 63, 31};
    for (int c = 0; c < 3; ++c) {
        // The value the canvas shows for one channel, picked out of the 32-bit pixel: blue at bit
        // 0, green at 8, red at 16.
        const auto shown = [&](uint16_t code) {
            return static_cast<int>(GiCanvas_PremultipliedPixel(code, stored) >> (8 * c) & 255);
        };
        const int got = shown(v);
        if (got == want[c])
            continue;
        // The shown value grows with the stored one: walk towards the wanted value until it is passed.
        const int step = got < want[c] ? 1 : -1;
        // Changes one channel's bits and leaves the other two. The walk ends at an exact match,
        // once the wanted value is passed, or at the end of the channel's range; without an exact
        // match v keeps the rounded code.
        for (int k = (v >> kShift[c] & kMax[c]) + step; k >= 0 && k <= kMax[c]; k += step) {
            const auto u = static_cast<uint16_t>((v & ~(kMax[c] << kShift[c])) | k << kShift[c]);
            const int s = shown(u);
            if (s == want[c])
                v = u;
            if ((s - want[c]) * step >= 0)
                break;
        }
    }
    return v;
}

// Each channel's code depends only on its own value and the alpha: found once for every pair.
uint16_t Premultiplied565(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
{
    struct Codes {
        uint8_t five[256][256], six[256][256];  // [alpha][wanted value]
    };
    // Built once, on the first call, from 2 x 65536 searches; afterwards a pixel costs three
    // lookups. The two tables take 128 KiB, so they live on the heap and not on the stack of the
    // building call.
    static const std::unique_ptr<Codes> codes = [] {
        auto t = std::make_unique<Codes>();
        for (int a = 0; a < 256; ++a) {
            for (int w = 0; w < 256; ++w) {
                const auto alpha8 = static_cast<uint8_t>(a), want = static_cast<uint8_t>(w);
                // The blue search serves red as well, since both channels have five bits and the
                // same range of codes.
                t->five[a][w] = static_cast<uint8_t>(Search565(want, 0, 0, alpha8) & 31);
                t->six[a][w] = static_cast<uint8_t>(Search565(0, want, 0, alpha8) >> 5 & 63);
            }
        }
        return t;
    }();
    return static_cast<uint16_t>(codes->five[alpha][red] << 11 | codes->six[alpha][green] << 5 |
                                 codes->five[alpha][blue]);
}

// Appends at n and moves it on by pixelBytes. The caller has already made sure of the room, so
// nothing is checked here.
void WritePixel(uint8_t* o, size_t& n, const uint8_t* p, int32_t pixelBytes, bool indexFlag)
{
    if (pixelBytes == 2) {
        const uint16_t v = Premultiplied565(p[0], p[1], p[2], p[3]);
        o[n++] = static_cast<uint8_t>(v);
        o[n++] = static_cast<uint8_t>(v >> 8);
    } else {
        // With indexFlag the alpha byte carries a palette index from GI_Quantize, which the 6-bit
        // conversion would destroy.
        o[n++] = indexFlag ? p[3] : AlphaTo6(p[3]);
    }
}

} // namespace

int16_t RGBto565(uint8_t blue, uint8_t green, uint8_t red)
{
    return static_cast<int16_t>(VXGF_Pack565(blue, green, red));
}

void Buf_WriteWord(ByteBuf& buf, int32_t pos, int16_t value)
{
    if (!Buf_Fits(buf, pos, 2))
        return;
    const auto v = static_cast<uint16_t>(value);
    buf[static_cast<size_t>(pos)] = static_cast<uint8_t>(v);
    buf[static_cast<size_t>(pos) + 1] = static_cast<uint8_t>(v >> 8);
}

// Entries follow the 64-byte header at 32-byte steps: layer 1 is at 64, layer 2 at 96, layer 3 at
// 128.
int32_t GI_LayerEntryPos(int32_t layer) { return layer >= 1 && layer <= 3 ? 32 + 32 * layer : 0; }

// Counts table entries, not pictures: type 4 has two because its palette takes the second one.
// Types 5 and 6 are known here, though GI_Create refuses them and GI_Write has no encoder for
// them.
int32_t GI_LayerCount(int32_t frameType)
{
    switch (frameType) {
    case 0:
    case 1:
    case 5:
    case 6:
        return 1;
    case 2:
        return 3;
    case 3:
    case 4:
        return 2;
    default:
        return 0;
    }
}

uint8_t BlendByte(uint8_t a, uint8_t b, uint8_t alpha)
{
    // The two ends return the input exactly, with no floating-point work. In between, a = 0, b =
    // 200 and alpha = 128 give 100.39, stored as 100.
    if (alpha == 0)
        return a;
    if (alpha == 255)
        return b;
    return static_cast<uint8_t>(RoundEven((255 - alpha) * a / 255.0 + b * alpha / 255.0));
}

// Four neighbouring alphas share a code: 252 to 255 give 0, 128 gives 63 - 32 = 31, and 0 to 3
// give 63, so an alpha of 3 is stored as fully transparent.
uint8_t AlphaTo6(uint8_t alpha) { return static_cast<uint8_t>(63 - alpha / 4); }

ImageBuf ImageBuf_Crop(const ImageBuf& picture)
{
    ImageBuf out;
    const uint8_t* px = picture.Buf.data();
    const size_t bytes = picture.Buf.size();
    // The bounds are relative to the picture, and the finish is one past the last non-empty column
    // or row. With StartX 100, a start of 5 and a finish of 25 the result has StartX 105 and Width
    // 20.
    const int32_t sx = VXGF_GetStartX_32(px, bytes, picture.Width, picture.Height);
    const int32_t sy = VXGF_GetStartY_32(px, bytes, picture.Width, picture.Height);
    const int32_t w = VXGF_GetFinishX_32(px, bytes, picture.Width, picture.Height) - sx;
    const int32_t h = VXGF_GetFinishY_32(px, bytes, picture.Width, picture.Height) - sy;
    if (w <= 0 || h <= 0)
        return out;
    out.StartX = picture.StartX + sx;
    out.StartY = picture.StartY + sy;
    out.Width = w;
    out.Height = h;
    out.Buf.resize(Pixels(out) * 4);
    VXGF_CopyClip_32(out.Buf.data(), out.Buf.size(), 0, 0, w, h, px, bytes, sx, sy, picture.Width, picture.Height);
    return out;
}

ImageBuf GI_ToIndexed8(const ImageBuf& picture)
{
    ImageBuf out;
    out.Width = picture.Width;
    out.Height = picture.Height;
    // The palette gets its full 1024 bytes even for a picture without pixels, because
    // GI_EncodeIndexed copies it and reserves room for it regardless.
    out.Palette.assign(1024, 0);
    out.PaletteSize = 1024;
    if (HasPixels(picture)) {
        out.Buf.resize(Pixels(picture));
        VXGF_RGBAtoIndexed8(out.Buf.data(), out.Buf.size(), out.Palette.data(), out.Palette.size(),
                            picture.Buf.data(), picture.Buf.size(), picture.Width, picture.Height);
    }
    return out;
}

ImageBuf GI_Quantize(const ImageBuf& layer)
{
    ImageBuf q = GI_ToIndexed8(layer);
    if (q.Buf.empty())
        return q;
    const size_t w = static_cast<size_t>(q.Width), h = static_cast<size_t>(q.Height);
    // The colour bytes stay zero, so a pixel of index 0 is zero in all four bytes and the row
    // encoder skips it like an empty one.
    DibPixels px(w * h * 4, 0);
    // Flips the rows, since GI_EncodeRows expects the bottom row first. In a picture 2 wide and 3
    // high, the index at x = 1, y = 0 lands in pixel (3 - 1 - 0) * 2 + 1 = 5, at byte 23.
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            px[((h - 1 - y) * w + x) * 4 + 3] = q.Buf[y * w + x];
    q.Buf = std::move(px);
    return q;
}

// Guards the plain 32-bit sums in GI_Write and WriteEntry. A cropped layer lies inside the
// picture's box, so checking the picture covers its layers too.
bool GI_BoxFits(const ImageBuf& picture)
{
    return Fits32(int64_t{picture.StartX} + picture.Width) && Fits32(int64_t{picture.StartY} + picture.Height);
}

int32_t GI_Create(ByteBuf& out, const ImageBuf& picture, int32_t frameType, int32_t transType, bool cropNull)
{
    // The refusals come before anything touches out, which is how a failed call leaves it
    // unchanged.
    if (frameType < 0 || frameType > 4 || transType < 0 || transType > 2)
        return 0;
    const int64_t w = picture.Width, h = picture.Height;
    if (!HasPixels(picture) || w * h > kMaxPixels || !GI_BoxFits(picture))
        return 0;
    // A layered type without a class (frames read back from a GAI carry none): the pixels
    // tell it, and an opaque picture's colour layer keeps every pixel.
    if (frameType > 0 && transType == 0)
        transType = std::max(1, VXGF_DetectTransType(picture.Buf.data(), Pixels(picture) * 4));
    // Only type 0 can keep full 32-bit pixels, and it does so when the picture has transparency
    // that 5:6:5 could not hold.
    const int32_t bytesPerPixel = frameType == 0 && transType > 0 ? 4 : 2;
    // Type 4 encodes its first layer only.
    std::vector<ImageBuf> layers(frameType == 4 ? 1 : GI_LayerCount(frameType));
    for (size_t i = 0; i < layers.size(); ++i) {
        layers[i] = SplitLayer(picture, frameType, transType, static_cast<int32_t>(i));
        // Layers are cropped one by one, so the colour and alpha layers may end up with different
        // boxes; an entirely empty one becomes an image without pixels. Type 4 keeps the full box.
        if (transType > 0 && cropNull && frameType < 4)
            layers[i] = ImageBuf_Crop(layers[i]);
        Work_Yield();
    }
    return GI_Write(out, layers, picture.StartX, picture.StartY, picture.Width, picture.Height, frameType,
                    bytesPerPixel);
}

int32_t GI_Write(ByteBuf& out, const std::vector<ImageBuf>& layers, int32_t startX, int32_t startY,
                 int32_t width, int32_t height, int32_t frameType, int32_t bytesPerPixel)
{
    // Type 1 gets a table ending at 96 and type 2 one ending at 160; the others start with 128
    // bytes, which type 0 later cuts or overwrites from 96 on.
    const int32_t count = GI_LayerCount(frameType);
    // The header and the layer table; the encoders append the layers' data as they make it.
    out.assign(frameType == 1 || frameType == 2 ? 64 + 32 * static_cast<size_t>(count) : 128, 0);
    const bool wide = bytesPerPixel == 4;
    // The four values after the box are the red, green, blue and alpha masks of the pixel format.
    // The frame type lands at byte 40 and the layer count at 44, where GI_MoveBoxes reads them.
    const int32_t header[] = {kTag,
                              1,
                              startX,
                              startY,
                              startX + width,
                              startY + height,
                              wide ? 0xFF0000 : 0xF800,
                              wide ? 0xFF00 : 0x7E0,
                              wide ? 0xFF : 0x1F,
                              wide ? static_cast<int32_t>(0xFF000000) : 0,
                              frameType,
                              count};
    for (int32_t i = 0; i < 12; ++i)
        Buf_WriteLong(out, 4 * i, header[i]);
    switch (frameType) {
    case 0:
        return GI_Encode565(out, layers[0], bytesPerPixel);
    case 1:
    case 2:
        return GI_EncodeType12(out, layers, count);
    case 3:
        return GI_EncodeType3(out, layers);
    case 4:
        return GI_EncodeIndexed(out, layers[0]);
    default:
        out.clear();
        return 0;
    }
}

int32_t GI_Encode565(ByteBuf& out, const ImageBuf& layer, int32_t bytesPerPixel)
{
    // A layer without pixels still gets its entry, with size 0, and the stream ends at byte 96.
    const size_t size = HasPixels(layer) ? Pixels(layer) * static_cast<size_t>(bytesPerPixel) : 0;
    WriteEntry(out, 1, 96, static_cast<int32_t>(size), layer);
    Grow(out, 96 + size);
    if (bytesPerPixel == 4)
        VXGF_VFlipBuf_Copy_32(out.data() + 96, size, layer.Buf.data(), layer.Buf.size(), layer.Width,
                              layer.Height);
    else
        VXGF_ConvertRGBAto565(out.data() + 96, size, layer.Buf.data(), layer.Buf.size(), layer.Width,
                              layer.Height);
    // Cuts the spare table bytes when the pixels are few: one 5:6:5 pixel leaves 98 bytes of the
    // initial 128.
    out.resize(96 + size);
    return static_cast<int32_t>(out.size());
}

int32_t GI_EncodeIndexed(ByteBuf& out, const ImageBuf& layer)
{
    const ImageBuf q = GI_ToIndexed8(layer);
    const size_t n = q.Buf.size();
    WriteEntry(out, 1, 128, static_cast<int32_t>(n), layer);
    // The palette follows the indexes directly and has no box of its own. With 100 indexes it
    // starts at 228 and the stream is 100 + 1152 = 1252 bytes long.
    WriteEntry(out, 2, static_cast<int32_t>(128 + n), 1024, ImageBuf{});
    out.resize(n + 1152);
    std::copy(q.Buf.begin(), q.Buf.end(), out.begin() + 128);
    std::copy(q.Palette.begin(), q.Palette.end(), out.begin() + 128 + static_cast<ptrdiff_t>(n));
    return static_cast<int32_t>(out.size());
}

int32_t GI_EncodeType12(ByteBuf& out, const std::vector<ImageBuf>& layers, int32_t layerCount)
{
    const size_t first = 64 + 32 * static_cast<size_t>(layerCount);
    out.resize(first);  // the header and the table, then each layer's stream as it is made
    size_t total = 0;
    ByteBuf stream;
    for (int32_t i = 0; i < layerCount; ++i) {
        const ImageBuf& layer = layers[static_cast<size_t>(i)];
        Work_Yield();
        // A skipped layer keeps the zeroed entry from GI_Write and takes no data; the later ones
        // close up behind its predecessor.
        if (!HasPixels(layer))
            continue;
        // The third layer holds just alpha, one byte a pixel; the first two hold 5:6:5 colour.
        const int32_t len = GI_EncodeRows(stream, layer.Buf, layer.Width, layer.Height, i == 2 ? 1 : 2, false);
        // Equals the current end of out, where the stream is appended. For type 2, layers of 40
        // and 30 bytes start at 160 and 200, and the third at 230.
        const size_t offset = first + total;
        total += static_cast<size_t>(len);
        WriteEntry(out, i + 1, static_cast<int32_t>(offset), len, layer);
        out.insert(out.end(), stream.begin(), stream.end());
    }
    return static_cast<int32_t>(out.size());
}

int32_t GI_EncodeType3(ByteBuf& out, const std::vector<ImageBuf>& layers)
{
    size_t total = 0;
    ByteBuf stream;
    for (int32_t i = 0; i < 2; ++i) {
        const ImageBuf& layer = layers[static_cast<size_t>(i)];
        Work_Yield();
        if (!HasPixels(layer))
            continue;
        const ImageBuf q = GI_Quantize(layer);
        const int32_t len = GI_EncodeRows(stream, q.Buf, q.Width, q.Height, 1, true);
        // 256 entries of 2 bytes for the opaque layer, 512 in all, and of 4 bytes for the alpha
        // layer, 1024 in all.
        const int32_t paletteLen = 512 * (i + 1);
        const size_t offset = 128 + total;
        total += static_cast<size_t>(len + paletteLen);
        WriteEntry(out, i + 1, static_cast<int32_t>(offset), len + paletteLen, layer);
        Grow(out, 128 + total);
        // Taken after Grow, which may move the buffer and leave an older iterator dangling.
        auto at = out.begin() + static_cast<ptrdiff_t>(offset);
        // The palette sits between the 16-byte sub-header and the rows, so the stream is copied in
        // two parts around it. The length in the sub-header still counts the rows alone, while the
        // table entry counts the palette too.
        std::copy(stream.begin(), stream.begin() + 16, at);
        std::copy(stream.begin() + 16, stream.end(), at + 16 + paletteLen);
        int32_t pos = static_cast<int32_t>(offset) + 16;
        for (size_t e = 0; e < 256; ++e) {
            const uint8_t* c = q.Palette.data() + e * 4;  // red, green, blue, alpha
            if (i == 0) {
                Buf_WriteWord(out, pos, RGBto565(c[2], c[1], c[0]));
                pos += 2;
            } else {
                // An entry is the premultiplied colour word, then the 6-bit alpha, then a zero
                // byte.
                Buf_WriteWord(out, pos, static_cast<int16_t>(Premultiplied565(c[2], c[1], c[0], c[3])));
                out[static_cast<size_t>(pos) + 2] = AlphaTo6(c[3]);
                out[static_cast<size_t>(pos) + 3] = 0;
                pos += 4;
            }
        }
    }
    out.resize(128 + total);
    return static_cast<int32_t>(out.size());
}

int32_t GI_EncodeRows(ByteBuf& stream, std::span<const uint8_t> pixels, int32_t width, int32_t height, int32_t pixelBytes,
                      bool indexFlag)
{
    // Bounds the stream: a row takes at most 3 * width + 1 bytes, and the spare byte a pixel
    // covers the row ends. Keeping it within 32 bits also keeps the row offsets below in range.
    const size_t room = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 + 1025;
    if (!Px_Holds(pixels.size(), width, height) || room > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        stream.clear();
        return 0;
    }
    // Room for the longest stream, taken only as far as the rows fill it: each row is given
    // its longest form and then cut to what it wrote.
    stream.clear();
    stream.reserve(room);
    const size_t longest = static_cast<size_t>(width) * (pixelBytes == 2 ? 3 : 2) + 1;
    int32_t pos = 16;
    // The pixels have the bottom row first and the stream the top row, so the walk runs backwards.
    for (int32_t y = height - 1; y >= 0; --y) {
        stream.resize(static_cast<size_t>(pos) + longest);
        pos += GI_EncodeRow(stream, pos, pixels, width * y * 4, width, pixelBytes, indexFlag);
    }
    // The sub-header comes last because the length of the rows is known only now; pos started at
    // 16 to leave room for it.
    Buf_WriteLong(stream, 0, pos - 16);
    Buf_WriteLong(stream, 4, width);
    Buf_WriteLong(stream, 8, height);
    Buf_WriteLong(stream, 12, 0);
    stream.resize(static_cast<size_t>(pos));
    return pos;
}

int32_t GI_EncodeRow(ByteBuf& out, int32_t position, std::span<const uint8_t> pixels, int32_t rowOffset, int32_t width,
                     int32_t pixelBytes, bool indexFlag)
{
    // Every pixel costs at most its control byte and its data; one end byte closes the row.
    const int64_t longest = static_cast<int64_t>(std::max(width, 0)) * (pixelBytes == 2 ? 3 : 2) + 1;
    if (!Buf_Fits(pixels, rowOffset, static_cast<int64_t>(std::max(width, 0)) * 4) ||
        !Buf_Fits(out, position, longest))
        return 0;
    const uint8_t* px = pixels.data() + rowOffset;
    uint8_t* o = out.data() + position;
    // A row whose alpha is zero throughout counts as empty even if colour bytes are set, and
    // becomes the single byte 0x80 without an end byte.
    bool visible = false;
    for (int32_t x = 0; x < width && !visible; ++x)
        visible = px[x * 4 + 3] != 0;
    if (!visible) {
        o[0] = 0x80;
        return 1;
    }
    constexpr size_t kNoRun = std::numeric_limits<size_t>::max();
    size_t n = 0, run = kNoRun;
    uint8_t skip = 0;
    // A control byte of 1 to 127 skips that many pixels, 0x81 to 0xFF announces 1 to 127 pixels of
    // data, and 0 ends the row. At one byte a pixel, two empty pixels, A, B and one empty pixel
    // become 02 82 A B 01 00.
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = px + x * 4;
        // Tests all four bytes, unlike the row test above: in a visible row a pixel with colour
        // but no alpha is stored as data.
        if ((p[0] | p[1] | p[2] | p[3]) == 0) {
            run = kNoRun;
            // A skip must stay below 0x80, the mark of a run, so 200 empty pixels are written as
            // 127 and 73.
            if (++skip == 127) {
                o[n++] = 127;
                skip = 0;
            }
            continue;
        }
        if (skip > 0) {
            o[n++] = skip;
            skip = 0;
        }
        if (run == kNoRun) {
            // Remembers where the run's control byte lies, so that it can be counted up as pixels
            // are added behind it.
            run = n;
            o[n++] = 0x80;
        }
        ++o[run];
        WritePixel(o, n, p, pixelBytes, indexFlag);
        // The count is full at 127 pixels; one more would wrap the byte to 0, the end of a row.
        if (o[run] == 0xFF)
            run = kNoRun;
    }
    if (skip > 0)
        o[n++] = skip;
    o[n++] = 0;
    return static_cast<int32_t>(n);
}
