#include "formats/gai.h"

#include <algorithm>
#include <string>

#include "formats/gi_decode.h"
#include "formats/gi_encode.h"
#include "formats/gi_move.h"
#include "formats/zlblock.h"
#include "platform/graphics/dib.h"
#include "services/options.h"
#include "services/work.h"

namespace {

constexpr int32_t kTag = 0x696167;  // "gai", 0
constexpr int32_t kGITag = 26983;  // "gi", 0, 0
constexpr int32_t kHeader = 48;

struct Header {
    int32_t StartX = 0, StartY = 0, Width = 0, Height = 0, FrameCount = 0, HaveBg = 0;
};

int32_t Origin(int32_t v) { return v > 0xFFFFFF ? 0 : v; }

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The box from the header's start and right and bottom edges.
void ReadBox(int32_t startX, int32_t startY, int32_t right, int32_t bottom, Header& h)
{
    h.StartX = Origin(startX);
    h.StartY = Origin(startY);
    h.Width = Wrap(int64_t{right} - h.StartX);
    h.Height = Wrap(int64_t{bottom} - h.StartY);
}

bool ReadHeader(const ByteBuf& b, int32_t pos, Header& h)
{
    if (Buf_ReadLong(b, pos) != kTag)
        return false;
    ReadBox(Buf_ReadLong(b, pos + 8), Buf_ReadLong(b, pos + 12), Buf_ReadLong(b, pos + 16), Buf_ReadLong(b, pos + 20), h);
    h.FrameCount = Buf_ReadLong(b, pos + 24);
    h.HaveBg = Buf_ReadLong(b, pos + 28);
    return true;
}

// How many frames there are to read: no more than the header names and the frame table holds.
int32_t FramesInFile(const ByteBuf& b, int32_t pos, int32_t frameCount, int64_t w, int64_t h)
{
    if (frameCount < 1 || !Dib_SizeOk(w, h))
        return 0;
    const int64_t table = (static_cast<int64_t>(b.size()) - pos - kHeader) / 8;
    return static_cast<int32_t>(std::min<int64_t>(frameCount, std::max<int64_t>(table, 0)));
}

bool IsKeptType(int32_t frameType) { return frameType == 5 || frameType == 6; }

// Where the data of frame i lies; false for an empty entry or one that leads outside the file.
bool FrameData(const ByteBuf& b, int32_t pos, int32_t i, int64_t& at, int32_t& size)
{
    const int64_t entry = int64_t{pos} + kHeader + 8 * int64_t{i};
    size = Buf_ReadLong(b, static_cast<int32_t>(entry + 4));
    at = int64_t{pos} + Buf_ReadLong(b, static_cast<int32_t>(entry));
    return size > 0 && Buf_Fits(b, at, size);
}

// Whether frame i may make a picture: its data begins with the GI tag, or is a "ZL01" block,
// which tells only once unpacked.
bool MayHaveStream(const ByteBuf& b, int32_t pos, int32_t i)
{
    int64_t at = 0;
    int32_t size = 0;
    if (!FrameData(b, pos, i, at, size))
        return false;
    const int32_t tag = Buf_ReadLong(b, static_cast<int32_t>(at));
    return tag == kGITag || tag == kZL01;
}

// The GI stream of frame i: at *at of the buffer returned, which is b or, for a "ZL01" block,
// own with the block unpacked (*packed is then set). None for an empty entry, one that leads
// outside the file, a block that does not unpack and data without the GI tag: such an entry
// gets no picture. *size is the stream's length.
const ByteBuf* FrameStream(const ByteBuf& b, int32_t pos, int32_t i, ByteBuf& own, int32_t& at, int32_t& size,
                           bool* packed)
{
    int64_t place = 0;
    if (!FrameData(b, pos, i, place, size))
        return nullptr;
    at = static_cast<int32_t>(place);
    const ByteBuf* gi = &b;
    if (Buf_ReadLong(b, at) == kZL01) {
        if (packed)
            *packed = true;
        if (!ZLib_UnPackBlock(own, b, size, at))
            return nullptr;
        gi = &own;
        at = 0;
        size = ArraySize(own);
    }
    return Buf_ReadLong(*gi, at) == kGITag ? gi : nullptr;
}

// The GAI editor's info label, then a yield.
void Label(const std::string& text)
{
    Work_Display().SetLabel(WorkLabel::GAIInfo, text);
    Work_Yield();
}

std::string Counter(const char* what, int64_t done, int64_t all)
{
    return what + std::to_string(done) + " / " + std::to_string(all);
}

} // namespace

PluginData GAI_ToPreview(const ByteBuf& Buffer, ImageBuf& Canvas, int32_t Position)
{
    PluginData pd;
    Header h;
    if (!ReadHeader(Buffer, Position, h))
        return pd;

    bool alt = false, bgOne = false;
    if (Canvas.Width == 0 || Canvas.Height == 0 || Canvas.Width < h.Width || Canvas.Height < h.Height ||
        h.HaveBg == 0) {
        Canvas = ImageBuf{};
        Canvas.StartX = h.StartX;
        Canvas.StartY = h.StartY;
        Canvas.Width = h.Width;
        Canvas.Height = h.Height;
        // Every frame shown is a picture of the canvas: one that has no room has none either.
        if (Dib_SizeOk(h.Width, h.Height)) {
            if (!ImageBuf_Fits(int64_t{h.Width} * h.Height * 4, pd.Error))
                return pd;
            Canvas.Buf.assign(static_cast<size_t>(h.Width) * h.Height * 4, 0);
        }
        alt = g_Options.AltGAIMethod;
        bgOne = h.HaveBg == 1;
    }
    const int32_t inFile = FramesInFile(Buffer, Position, h.FrameCount, Canvas.Width, Canvas.Height);
    if (inFile == 0)
        return pd;

    // The viewer shows the frames that fit; the record tells how many there are. An empty
    // entry shows the canvas as it stands, so it takes the picture made of it last (on a
    // canvas cleared for every frame, the one blank picture) and costs nothing.
    const int64_t picture = int64_t{Canvas.Width} * Canvas.Height * 4;
    const int64_t room = Memory_FramesRoom();
    const bool fresh = h.HaveBg == 0 || (bgOne && !alt);
    bool clear = fresh;  // the canvas is known to be clear (a new one is)
    HDIB shown = 0, blank = 0;  // the pictures of the canvas as it stands and of the clear canvas
    int64_t used = 0;
    if (inFile > 1)
        Work_SetMax(inFile - 1, Counter("Чтение фреймов: ", 0, inFile));
    pd.Handles.assign(static_cast<size_t>(inFile), 0);
    pd.FrameTypes.assign(static_cast<size_t>(inFile), 0);
    int32_t done = 0;
    for (; done < inFile && !g_bAbort; ++done) {
        if (fresh && !clear) {
            std::fill(Canvas.Buf.begin(), Canvas.Buf.end(), 0);
            clear = true;
            shown = blank;
        }
        ByteBuf unpacked;
        int32_t at = 0, size = 0;
        if (const ByteBuf* gi = FrameStream(Buffer, Position, done, unpacked, at, size, nullptr)) {
            GI_Read(Canvas, *gi, at);
            clear = false;
            shown = 0;
        }
        if (!shown) {
            if (used + picture > room) {
                if (done == 0)
                    ImageBuf_Fits(picture, pd.Error);
                break;
            }
            used += picture;
            shown = ImageBuf_ToDIB(Canvas);
            if (clear)
                blank = shown;
        }
        pd.Handles[done] = shown;
        pd.FrameTypes[done] = Canvas.FrameType;
        if (inFile > 1)
            Work_SetValue(done, Counter("Чтение фреймов: ", done + 1, inFile));
    }
    g_bAbort = false;
    Work_Clear();

    pd.FormatName = "GAI";
    pd.Info = std::to_string(Canvas.FrameType);
    pd.Count = done;
    pd.FramesInFile = inFile;
    return pd;
}

int32_t GAI_ReadFrames(const ByteBuf& Buffer, std::vector<ImageBuf>& Frames, int32_t& StartX, int32_t& StartY,
                       int32_t& Width, int32_t& Height, int32_t& HaveBg, bool* Packed)
{
    Header h;
    if (!ReadHeader(Buffer, 0, h))
        return 0;
    StartX = h.StartX;
    StartY = h.StartY;
    Width = h.Width;
    Height = h.Height;
    HaveBg = h.HaveBg;

    int32_t n = FramesInFile(Buffer, 0, h.FrameCount, h.Width, h.Height);
    // The editor gets all frames or none: an animation cut to what fits could be saved over the file.
    if (GAI_EditBytes(Buffer) > Memory_FramesRoom())
        n = 0;
    Frames.assign(static_cast<size_t>(n), ImageBuf{});
    bool packed = false;
    for (int32_t i = 0; i < n; ++i) {
        ImageBuf& f = Frames[i];
        if (h.FrameCount > 1) {
            const int64_t at = 70 + 8 * (int64_t{h.FrameCount} + i);
            f.Delay = Buf_Fits(Buffer, at, 4) ? Buf_ReadLong(Buffer, static_cast<int32_t>(at)) : 0;
        }
        f.StartX = h.StartX;
        f.StartY = h.StartY;
        // An empty entry is a frame without pixels, as the writer makes it again.
        ByteBuf unpacked;
        int32_t at = 0, size = 0;
        if (const ByteBuf* gi = FrameStream(Buffer, 0, i, unpacked, at, size, &packed)) {
            f.Width = h.Width;
            f.Height = h.Height;
            f.Buf.assign(static_cast<size_t>(h.Width) * h.Height * 4, 0);
            GI_Read(f, *gi, at);
            if (IsKeptType(f.FrameType))
                f.GIStream = gi == &unpacked ? std::move(unpacked) : ByteBuf(gi->begin() + at, gi->begin() + at + size);
        }
        // The stream's boxes count from the frame's place, so moving the frame moves them;
        // a stream whose boxes cannot is not kept.
        if (!f.GIStream.empty() && !GI_MoveBoxes(f.GIStream, -int64_t{f.StartX}, -int64_t{f.StartY}))
            f.GIStream.clear();
        f.TransType = VXGF_DetectTransType(f.Buf.data(), f.Buf.size());
        Label(Counter("|  Чтение фреймов: ", i + 1, n));
    }
    if (n > 0)
        Label("|");
    if (Packed)
        *Packed = packed;
    return n;
}

int64_t GAI_EditBytes(const ByteBuf& Buffer)
{
    Header h;
    if (!ReadHeader(Buffer, 0, h))
        return 0;
    const int32_t n = FramesInFile(Buffer, 0, h.FrameCount, h.Width, h.Height);
    int64_t pictures = 0;
    for (int32_t i = 0; i < n; ++i)
        pictures += MayHaveStream(Buffer, 0, i) ? 1 : 0;
    return pictures * h.Width * h.Height * 4;
}

bool GAI_BoxReadable(int32_t StartX, int32_t StartY, int32_t Width, int32_t Height)
{
    // The edges as GAI_Write puts them in the header.
    Header h;
    ReadBox(StartX, StartY, Wrap(int64_t{StartX} + Width), Wrap(int64_t{StartY} + Height), h);
    return Dib_SizeOk(h.Width, h.Height);
}

ImageBuf GAI_Crop(const ImageBuf& picture) { return ImageBuf_Crop(picture); }

bool GAI_Write(ByteBuf& Out, int32_t StartX, int32_t StartY, int32_t Width, int32_t Height,
               const std::vector<ImageBuf>& Frames, int32_t FrameCount, bool HaveBg, bool Packed, bool CropNull,
               bool* outOfRange)
{
    bool placed = true;
    if (outOfRange)
        *outOfRange = false;
    const int64_t n = FrameCount;
    if (n < 0 || static_cast<size_t>(n) > Frames.size())
        return false;
    const int64_t delays = kHeader + 8 * n;  // the delay table's position
    const int64_t header = n > 1 ? 66 + 16 * n : delays;
    if (header > INT32_MAX)
        return false;

    ByteBuf out(static_cast<size_t>(header), 0);
    auto put = [&](int64_t pos, int64_t v) { Buf_WriteLong(out, static_cast<int32_t>(pos), Wrap(v)); };
    const int64_t fields[] = {kTag, 1, StartX, StartY, int64_t{StartX} + Width, int64_t{StartY} + Height, n,
                              HaveBg ? 1 : 0, n > 1 ? delays : 0, n > 1 ? 18 + 8 * n : 0};
    for (int32_t k = 0; k < 10; ++k)
        put(4 * k, fields[k]);
    if (n > 1) {
        put(delays, 1);
        put(delays + 4, 12);
        put(delays + 8, 14);
        put(delays + 14, n);
    }

    bool ok = true;
    for (int32_t i = 0; i < FrameCount && ok; ++i) {
        const ImageBuf& f = Frames[i];
        if (n > 1) {
            put(delays + 18 + 8 * i, i);
            put(delays + 22 + 8 * i, f.Delay);
        }
        ByteBuf gi;
        if (IsKeptType(f.FrameType) && !f.GIStream.empty()) {
            gi = f.GIStream;
            // A frame that cannot be placed is not written at another place.
            if (!GI_MoveBoxes(gi, f.StartX, f.StartY)) {
                ok = placed = false;
                continue;
            }
        } else {
            // A frame written whole is not copied first.
            const bool crop = CropNull && f.FrameType != 4;
            const ImageBuf cropped = crop ? GAI_Crop(f) : ImageBuf{};
            const ImageBuf& source = crop ? cropped : f;
            // Pixels of a type the writer encodes that give no stream (a box past 32 bits) are
            // not left out of the file: it is not written.
            const bool encoded = GI_Create(gi, source, f.FrameType, f.TransType, CropNull) > 0;
            if (!encoded && !source.Buf.empty() && f.FrameType >= 0 && f.FrameType <= 4) {
                ok = placed = false;
                continue;
            }
        }
        ByteBuf packed;
        if (Packed && !gi.empty())
            ZLib_PackBlock(packed, gi);
        const ByteBuf& data = Packed ? packed : gi;
        ok = out.size() + data.size() <= INT32_MAX;  // offsets are 32-bit
        if (ok && !data.empty()) {
            put(kHeader + 8 * i, static_cast<int64_t>(out.size()));
            put(kHeader + 8 * i + 4, static_cast<int64_t>(data.size()));
            out.insert(out.end(), data.begin(), data.end());
        }
        Label(Counter("|  Создание GI-фреймов: ", i + 1, n));
    }
    Label("|");
    if (ok)
        Out = std::move(out);
    if (outOfRange)
        *outOfRange = !placed;
    return ok;
}
