/*
 * Decodes run-length coded glyph bitmaps into bottom-up 32-bit images and hands them on as DIBs.
 * AFT_ToPreview calls AFT_Decode, which reads the header and walks the glyph records in file
 * order, painting a glyph's solid part and then its alpha part into a cell. The finished cells are
 * then copied side by side into the strip. The read position passes by reference from reader to
 * reader, and one memory budget runs through the whole decode.
 */
#include "formats/aft.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/graphics/dib.h"

namespace {

constexpr int32_t kHeaderEnd = 32;  // tag and seven Longs
// Four Longs of the glyph and six for each of its two parts: (4 + 2 * 6) * 4 = 64.
constexpr int32_t kGlyphRecord = 64;
// The step count, width and height lie at offsets 0, 4 and 8 of a block; its codes start at 16.
constexpr int32_t kBlockHeader = 16;

// Width and height of a part's bitmap when it has one that a picture can hold.
bool PartSize(const AFT_GlyphPart& part, int32_t& w, int32_t& h)
{
    if (part.Data.size() < kBlockHeader)
        return false;
    w = Buf_ReadLong(part.Data, 4);
    h = Buf_ReadLong(part.Data, 8);
    return Dib_SizeOk(w, h);
}

AFT_GlyphPart ReadPart(const ByteBuf& bytes, int32_t& pos)
{
    AFT_GlyphPart p;
    // AFT_PaintGlyph refuses a negative position, so without the clamp the whole part would be
    // dropped.
    p.X = std::max(Buf_ReadLongNext(bytes, pos), 0);
    p.Y = Buf_ReadLongNext(bytes, pos);
    p.Unused1 = Buf_ReadLongNext(bytes, pos);
    p.Unused2 = Buf_ReadLongNext(bytes, pos);
    p.DataOffset = Buf_ReadLongNext(bytes, pos);
    p.DataSize = Buf_ReadLongNext(bytes, pos);
    if (p.DataSize >= kBlockHeader && Buf_Fits(bytes, p.DataOffset, p.DataSize))
        p.Data.assign(bytes.begin() + p.DataOffset, bytes.begin() + p.DataOffset + p.DataSize);
    return p;
}

// Everything a font decodes, bitmaps included, shares one picture's worth of memory.
bool Take(int64_t bytes, int64_t& budget)
{
    // A refusal leaves the budget as it was, so a smaller glyph further on can still be taken.
    if (bytes > budget)
        return false;
    budget -= bytes;
    return true;
}

// A zeroed 32-bit image of a size a picture holds.
ImageBuf NewImage(int64_t w, int64_t h)
{
    ImageBuf img;
    img.Width = static_cast<int32_t>(w);
    img.Height = static_cast<int32_t>(h);
    img.Buf.assign(static_cast<size_t>(w * h * 4), 0);
    return img;
}

} // namespace

uint8_t Long_GetByte(int32_t value, int32_t i)
{
    if (i < 0 || i > 3)
        return 0;
    // For 0x00102030, index 0 gives 0x30 (red) and index 2 gives 0x10 (blue).
    return static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// pos must stand just past the 4-byte tag; the seven reads leave it at 32, where the glyph records
// begin.
AFT_Header AFT_ReadHeader(const ByteBuf& bytes, int32_t& pos)
{
    AFT_Header h;
    h.Unused1 = Buf_ReadLongNext(bytes, pos);
    h.GlyphCount = Buf_ReadLongNext(bytes, pos);
    h.Ascent = Buf_ReadLongNext(bytes, pos);
    h.Descent = Buf_ReadLongNext(bytes, pos);
    h.Unused2 = Buf_ReadLongNext(bytes, pos);
    h.Unused3 = Buf_ReadLongNext(bytes, pos);
    h.Unused4 = Buf_ReadLongNext(bytes, pos);
    return h;
}

AFT_Glyph AFT_ReadGlyph(const ByteBuf& bytes, int32_t& pos)
{
    AFT_Glyph g;
    g.Unused = Buf_ReadLongNext(bytes, pos);
    g.Width1 = Buf_ReadLongNext(bytes, pos);
    g.Width2 = Buf_ReadLongNext(bytes, pos);
    g.Width3 = Buf_ReadLongNext(bytes, pos);
    g.Parts[0] = ReadPart(bytes, pos);
    g.Parts[1] = ReadPart(bytes, pos);
    return g;
}

ImageBuf AFT_DecodeGlyph(const AFT_GlyphPart& part, int32_t colour, int32_t opacity)
{
    ImageBuf img;
    int32_t w, h;
    if (!PartSize(part, w, h))
        return img;
    img.StartX = part.X;
    img.StartY = part.Y;
    img.Width = w;
    img.Height = h;
    img.Buf.assign(static_cast<size_t>(w) * h * 4, 0);

    const ByteBuf& d = part.Data;
    // Skip codes and alpha bytes count as steps; the code that opens a run does not.
    const int64_t steps = Buf_ReadLong(d, 0);
    const int64_t last = int64_t{w} * h;
    const uint8_t red = Long_GetByte(colour, 0), green = Long_GetByte(colour, 1), blue = Long_GetByte(colour, 2);
    int64_t cursor = 0, counted = 0;
    size_t at = kBlockHeader;
    auto paint = [&](uint8_t alpha) {
        // With w = 10 and h = 4, cursor 23 is row 1, column 3, so byte (1 * 10 + 3) * 4 = 52.
        int64_t row = h - 1 - cursor / w;  // the stream runs top row first
        uint8_t* px = img.Buf.data() + (row * w + cursor % w) * 4;
        px[0] = blue, px[1] = green, px[2] = red, px[3] = alpha;
        ++cursor;
    };
    while (at < d.size() && counted < steps && cursor < last) {
        uint8_t b = d[at++];
        if (b <= 0x80) {
            // 0x80 moves down one row in the same column; a lower code skips that many pixels.
            // Skipped pixels stay zero, which AFT_PaintGlyph leaves out.
            cursor += b == 0x80 ? w : b;
            ++counted;
            continue;
        }
        // 0x85 paints 5 pixels. A run may cross into the next row, but not past the last pixel.
        for (int n = b - 128; n > 0 && cursor < last; --n) {
            if (opacity == 0) {
                paint(255);
                continue;
            }
            // Data or steps that end inside a run give the image as painted so far.
            if (at >= d.size() || counted >= steps)
                return img;
            paint(d[at++]);
            ++counted;
        }
    }
    return img;
}

void AFT_PaintGlyph(std::span<uint8_t> dst, int32_t dstW, int32_t dstH, std::span<const uint8_t> src, int32_t x, int32_t y, int32_t srcW,
                    int32_t srcH)
{
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0 || x < 0 || y < 0)
        return;
    if (dst.size() < static_cast<uint64_t>(dstW) * dstH * 4 || src.size() < static_cast<uint64_t>(srcW) * srcH * 4)
        return;
    // A start beyond the right or bottom edge makes the extent zero or negative, and nothing is
    // copied.
    const int64_t w = std::min<int64_t>(srcW, int64_t{dstW} - x);
    const int64_t h = std::min<int64_t>(srcH, int64_t{dstH} - y);
    for (int64_t j = 0; j < h; ++j) {
        // With srcH 5, dstH 20 and y 3, the source's top row 4 lands in row 16.
        const uint8_t* s = src.data() + ((srcH - 1 - j) * int64_t{srcW}) * 4;
        uint8_t* t = dst.data() + ((dstH - 1 - (y + j)) * int64_t{dstW} + x) * 4;
        // Pixels are replaced, not blended. All four bytes are tested because opaque black ink is
        // non-zero in its alpha alone.
        for (int64_t i = 0; i < w; ++i, s += 4, t += 4)
            if (s[0] | s[1] | s[2] | s[3])
                std::memcpy(t, s, 4);
    }
}

AFT_Font AFT_Decode(const ByteBuf& bytes, int32_t colour)
{
    AFT_Font font;
    int32_t pos = 4;
    const AFT_Header hdr = AFT_ReadHeader(bytes, pos);
    // Only the glyph records the file holds.
    const int64_t held = (static_cast<int64_t>(bytes.size()) - kHeaderEnd) / kGlyphRecord;
    // A file of 234 bytes holds (234 - 32) / 64 = 3 records, so a GlyphCount of 100 becomes 3.
    const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(hdr.GlyphCount, 0, std::max<int64_t>(held, 0)));
    if (count == 0)
        return font;

    int64_t budget = kDibMaxBytes;
    // Ascent 12 and descent 3 give 20 rows with the baseline at row 16; a part with Y -12 then
    // starts at row 4.
    const int64_t cellH = int64_t{hdr.Ascent} + 2 * int64_t{hdr.Descent} + 2;
    const int64_t baseline = int64_t{hdr.Ascent} + hdr.Descent + 1;
    font.Images.resize(static_cast<size_t>(count) + 1);
    int64_t stripW = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Read before any size check, so that pos reaches the next record even when this cell is
        // refused.
        const AFT_Glyph g = AFT_ReadGlyph(bytes, pos);
        ImageBuf& cell = font.Images[i + 1];
        // The cell's columns of the strip are taken with it, so the strip is never lost; it
        // ends at the widest picture there is.
        const int64_t cellW = int64_t{g.Width1} + g.Width2 + g.Width3;
        const int64_t inStrip = std::clamp<int64_t>(kDibMaxSide - stripW, 0, cellW);
        // A 10 x 20 cell wholly in the strip takes (10 + 10) * 20 * 4 = 1600 bytes. A refused
        // glyph keeps its empty slot, so later glyphs keep their index.
        if (Dib_SizeOk(cellW, cellH) && Take((cellW + inStrip) * cellH * 4, budget)) {
            cell = NewImage(cellW, cellH);
            stripW += inStrip;
        }
        for (int32_t k = 0; k < 2 && !cell.Buf.empty(); ++k) {
            int32_t w, h;
            // The part's bytes are not given back, though its image lasts for one pass only.
            if (!PartSize(g.Parts[k], w, h) || !Take(int64_t{w} * h * 4, budget))
                continue;
            const ImageBuf part = AFT_DecodeGlyph(g.Parts[k], colour, k);
            const int64_t y = part.StartY + baseline;
            if (y >= 0 && y <= INT32_MAX)
                AFT_PaintGlyph(cell.Buf, cell.Width, cell.Height, part.Buf, part.StartX, static_cast<int32_t>(y),
                               part.Width, part.Height);
        }
    }

    ImageBuf& strip = font.Images[0];
    if (stripW > 0)
        strip = NewImage(stripW, cellH);
    int32_t x = 0;
    for (int32_t i = 1; i <= count && x < strip.Width; ++i) {
        const ImageBuf& cell = font.Images[i];
        // Only the last cell copied can be wider than what is left of the strip.
        VXGF_CopyClip_32(strip.Buf.data(), strip.Buf.size(), x, 0, strip.Width, strip.Height, cell.Buf.data(),
                         cell.Buf.size(), 0, 0, cell.Width, cell.Height);
        x += cell.Width;
    }
    font.Count = count + 1;
    return font;
}

PluginData AFT_ToPreview(const ByteBuf& bytes, int32_t colour)
{
    PluginData pd;
    AFT_Font font = AFT_Decode(bytes, colour);
    if (font.Count == 0)
        return pd;
    pd.FormatName = "AFT";
    // A refused glyph gets a handle entry too, so entries and Count agree.
    pd.Count = font.Count;
    // The pixels move into the DIBs: the font is never held twice.
    for (ImageBuf& img : font.Images)
        pd.Handles.push_back(Dib_New(img.Width, img.Height, 32, std::move(img.Buf)));
    return pd;
}
