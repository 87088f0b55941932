// PNG (libpng), JPEG (TurboJPEG), BMP (stb_image) and PSD files to and from DIBs.
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/fileio/read.h"
#include "platform/fileio/save.h"
#include "platform/graphics/dib.h"
#include "platform/graphics/vxgf.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace {

DibPixels PixelsFor(int64_t width, int64_t height)
{
    return DibPixels(static_cast<size_t>(width * height * 4));
}

// --- PNG ---

// Finishes a read begun by png_image_begin_read_*, which finish_read frees in any case.
HDIB FinishPng(png_image& img)
{
    if (!Dib_SizeOk(img.width, img.height)) {
        png_image_free(&img);
        return 0;
    }
    const int32_t bpp = (img.format & PNG_FORMAT_FLAG_ALPHA) ? 32 : 24;
    img.format = PNG_FORMAT_BGRA;
    auto px = PixelsFor(img.width, img.height);
    // A negative stride stores the rows bottom first.
    const png_int_32 stride = -static_cast<png_int_32>(img.width * 4);
    if (!png_image_finish_read(&img, nullptr, px.data(), stride, nullptr))
        return 0;
    return Dib_New(static_cast<int32_t>(img.width), static_cast<int32_t>(img.height), bpp, std::move(px));
}

png_image NewPngImage()
{
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    return img;
}

// --- stb_image: BMP ---

// stb_image reads zeros past the end of its input; reading through these callbacks tells a
// cut-off file from a whole one.
struct StbSource {
    const uint8_t* data;
    size_t size, pos = 0;
    bool overrun = false;

    static int Read(void* user, char* out, int n)
    {
        auto* s = static_cast<StbSource*>(user);
        const size_t k = std::min(s->size - s->pos, static_cast<size_t>(std::max(n, 0)));
        s->overrun |= k == 0 && n > 0;
        std::memcpy(out, s->data + s->pos, k);
        s->pos += k;
        return static_cast<int>(k);
    }
    static void Skip(void* user, int n)
    {
        auto* s = static_cast<StbSource*>(user);
        const int64_t to = static_cast<int64_t>(s->pos) + n;
        s->overrun |= to > static_cast<int64_t>(s->size);
        s->pos = static_cast<size_t>(std::clamp<int64_t>(to, 0, static_cast<int64_t>(s->size)));
    }
    static int Eof(void* user)
    {
        auto* s = static_cast<StbSource*>(user);
        return s->pos >= s->size;
    }
};

const stbi_io_callbacks kStbIo = {StbSource::Read, StbSource::Skip, StbSource::Eof};

// --- PSD ---

uint32_t BigEndian(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// One row of PackBits from src (n bytes) into exactly out.size() bytes; false when it does not fill it.
bool UnpackBits(const uint8_t* src, size_t n, std::span<uint8_t> out)
{
    size_t at = 0, o = 0;
    while (at < n && o < out.size()) {
        const int c = static_cast<int8_t>(src[at++]);
        if (c >= 0) {
            const size_t k = static_cast<size_t>(c) + 1;
            if (k > n - at || k > out.size() - o)
                return false;
            std::memcpy(out.data() + o, src + at, k);
            at += k, o += k;
        } else if (c != -128) {
            const size_t k = static_cast<size_t>(1 - c);
            if (at >= n || k > out.size() - o)
                return false;
            std::memset(out.data() + o, src[at++], k);
            o += k;
        }
    }
    return o == out.size();
}

// Photoshop mattes the merged image's colours with white where alpha is partial, so none is
// below 255 - alpha; other writers (ImageMagick) leave them as they are, which any colour
// below that shows: such a picture is taken as it stands.
bool MattedWithWhite(const DibPixels& px)
{
    for (size_t i = 0; i < px.size(); i += 4) {
        const int a = px[i + 3];
        if (a != 0 && a != 255 && std::min({px[i], px[i + 1], px[i + 2]}) < 255 - a)
            return false;
    }
    return true;
}

// The merged image of an RGB PSD of 8 or 16 bits a channel, raw or packed with RLE, read
// straight into the DIB's pixels: red, green, blue and alpha from the first four channels
// (of a 16-bit sample its high byte), a channel the file lacks 0, or 255 for alpha.
HDIB ReadPsd(const uint8_t* data, size_t length)
{
    constexpr size_t kHeader = 26;
    if (length < kHeader || BigEndian(data + 4, 2) != 1 || BigEndian(data + 24, 2) != 3)
        return 0;
    const uint32_t channels = BigEndian(data + 12, 2), h = BigEndian(data + 14, 4), w = BigEndian(data + 18, 4);
    const uint32_t depth = BigEndian(data + 22, 2);
    if (channels < 1 || channels > 16 || (depth != 8 && depth != 16) || !Dib_SizeOk(w, h))
        return 0;
    // The colour mode data, the image resources and the layers, each a length and its bytes.
    size_t at = kHeader;
    for (int section = 0; section < 3; ++section) {
        if (length - at < 4 || BigEndian(data + at, 4) > length - at - 4)
            return 0;
        at += 4 + BigEndian(data + at, 4);
    }
    if (length - at < 2 || BigEndian(data + at, 2) > 1)
        return 0;
    const bool rle = BigEndian(data + at, 2) == 1;
    at += 2;
    const size_t kept = std::min<uint32_t>(channels, 4), sample = depth / 8, rowBytes = size_t{w} * sample;
    // With RLE a 2-byte length for each row of every channel comes first. The rows read must be
    // in the file before their picture is made: PackBits makes at most 64 bytes of 1.
    const uint8_t* counts = data + at;
    if (rle) {
        if ((length - at) / 2 < size_t{channels} * h)
            return 0;
        at += size_t{channels} * h * 2;
        size_t packed = 0;
        for (size_t r = 0; r < kept * h; ++r) {
            const size_t n = BigEndian(counts + r * 2, 2);
            if (n * 64 < rowBytes)
                return 0;
            packed += n;
        }
        if (packed > length - at)
            return 0;
    } else if ((length - at) / rowBytes < kept * h) {
        return 0;
    }

    DibPixels px;
    try {
        px = PixelsFor(w, h);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return 0;
    }
    std::vector<uint8_t> unpacked(rle ? rowBytes : 0);
    constexpr int kToBGRA[] = {2, 1, 0, 3};
    for (size_t c = 0; c < 4; ++c)
        for (size_t y = 0; y < h; ++y) {
            uint8_t* d = px.data() + (h - 1 - y) * size_t{w} * 4 + kToBGRA[c];
            if (c >= kept) {
                for (size_t x = 0; x < w; ++x)
                    d[x * 4] = c == 3 ? 255 : 0;
                continue;
            }
            const uint8_t* row = data + at;
            if (rle) {
                const size_t n = BigEndian(counts + (c * h + y) * 2, 2);
                if (!UnpackBits(data + at, n, unpacked))
                    return 0;
                row = unpacked.data();
                at += n;
            } else {
                at += rowBytes;
            }
            for (size_t x = 0; x < w; ++x)
                d[x * 4] = row[x * sample];
        }
    if (kept == 4 && MattedWithWhite(px))
        for (size_t i = 0; i < px.size(); i += 4) {
            const int a = px[i + 3];
            if (a == 0 || a == 255)
                continue;
            // c = c0 * a / 255 + 255 - a, so c0 = 255 - (255 - c) * 255 / a, in 0..255.
            for (size_t k = 0; k < 3; ++k)
                px[i + k] = static_cast<uint8_t>(255 - ((255 - px[i + k]) * 255 + a - 1) / a);
        }
    return Dib_New(static_cast<int32_t>(w), static_cast<int32_t>(h), kept == 4 ? 32 : 24, std::move(px));
}

// 32 bits when the decoder reports an alpha channel, else 24.
HDIB ReadStb(const uint8_t* data, size_t length)
{
    int w = 0, h = 0, comp = 0;
    StbSource info{data, length};
    if (!stbi_info_from_callbacks(&kStbIo, &info, &w, &h, &comp) || !Dib_SizeOk(w, h))
        return 0;
    StbSource src{data, length};
    std::unique_ptr<stbi_uc, void (*)(void*)> rgba(stbi_load_from_callbacks(&kStbIo, &src, &w, &h, &comp, 4),
                                                   stbi_image_free);
    if (!rgba || src.overrun || !Dib_SizeOk(w, h))
        return 0;
    // RGBA top row first to BGRA bottom row first.
    auto px = PixelsFor(w, h);
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = rgba.get() + static_cast<size_t>(y) * stride;
        uint8_t* d = px.data() + static_cast<size_t>(h - 1 - y) * stride;
        for (size_t i = 0; i < stride; i += 4) {
            d[i] = s[i + 2];
            d[i + 1] = s[i + 1];
            d[i + 2] = s[i];
            d[i + 3] = s[i + 3];
        }
    }
    return Dib_New(w, h, comp == 4 ? 32 : 24, std::move(px));
}

using TjHandle = std::unique_ptr<void, decltype(&tjDestroy)>;

// A write that had no picture to write: no file error of the disk.
bool NoPicture()
{
    errno = EINVAL;
    return false;
}

} // namespace

HDIB VXGF_Read_PNG(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return 0;
    png_image img = NewPngImage();
    if (!png_image_begin_read_from_memory(&img, data, length))
        return 0;
    return FinishPng(img);
}

bool VXGF_PictureSize(const uint8_t* data, size_t length, int32_t& width, int32_t& height)
{
    if (!data || length < 4)
        return false;
    int w = 0, h = 0;
    if (std::memcmp(data, "DDS ", 4) == 0) {
        if (length < 20)
            return false;
        auto le32 = [data](size_t at) {
            return static_cast<int>(std::min<uint32_t>(
                data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24,
                INT32_MAX));
        };
        h = le32(12);
        w = le32(16);
    } else if (std::memcmp(data, "8BPS", 4) == 0) {
        if (length < 22)
            return false;
        h = static_cast<int>(std::min<uint32_t>(BigEndian(data + 14, 4), INT32_MAX));
        w = static_cast<int>(std::min<uint32_t>(BigEndian(data + 18, 4), INT32_MAX));
    } else if (png_sig_cmp(data, 0, std::min<size_t>(length, 8)) == 0) {
        png_image img = NewPngImage();
        if (!png_image_begin_read_from_memory(&img, data, length))
            return false;
        w = static_cast<int>(std::min<png_uint_32>(img.width, INT32_MAX));
        h = static_cast<int>(std::min<png_uint_32>(img.height, INT32_MAX));
        png_image_free(&img);
    } else if (data[0] == 0xFF && data[1] == 0xD8) {
        TjHandle tj(tjInitDecompress(), tjDestroy);
        int subsamp = 0, colorspace = 0;
        if (!tj || tjDecompressHeader3(tj.get(), data, length, &w, &h, &subsamp, &colorspace) != 0)
            return false;
    } else {
        int comp = 0;
        StbSource info{data, length};
        if (!stbi_info_from_callbacks(&kStbIo, &info, &w, &h, &comp))
            return false;
    }
    if (w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

HDIB VXGF_Read_PNG_File(const char* path)
{
    if (!path)
        return 0;
    std::vector<uint8_t> data;
    if (FileIO_Read(path, data) != 0)
        return 0;
    return VXGF_Read_PNG(data.data(), data.size());
}

bool VXGF_Write_PNG_File(const char* path, HDIB dib)
{
    const Dib* d = Dib_Get(dib);
    if (!path || !d)
        return NoPicture();
    png_image img = NewPngImage();
    img.width = static_cast<png_uint_32>(d->width);
    img.height = static_cast<png_uint_32>(d->height);
    img.format = PNG_FORMAT_BGRA;
    // The bound lets the picture be compressed once, straight into the buffer.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
    std::vector<uint8_t> out(size);
    const png_int_32 stride = -static_cast<png_int_32>(d->width * 4);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, d->px.data(), stride, nullptr))
        return NoPicture();
    return FileIO_SaveAtomic(path, out.data(), size);
}

HDIB VXGF_Read_JPEG(const uint8_t* data, size_t length)
{
    if (!data || length == 0)
        return 0;
    TjHandle tj(tjInitDecompress(), tjDestroy);
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    if (!tj || tjDecompressHeader3(tj.get(), data, length, &w, &h, &subsamp, &colorspace) != 0 ||
        !Dib_SizeOk(w, h))
        return 0;
    auto px = PixelsFor(w, h);
    // A warning (a cut-off file) fails as well; LIMITSCANS stops endless progressive scans.
    if (tjDecompress2(tj.get(), data, length, px.data(), w, w * 4, h, TJPF_BGRA, TJFLAG_BOTTOMUP | TJFLAG_LIMITSCANS) != 0)
        return 0;
    return Dib_New(w, h, 24, std::move(px));
}

bool VXGF_Write_JPEG_File(const char* path, HDIB dib, int32_t quality)
{
    const Dib* d = Dib_Get(dib);
    if (!path || !d)
        return NoPicture();
    TjHandle tj(tjInitCompress(), tjDestroy);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (!tj || tjCompress2(tj.get(), d->px.data(), d->width, d->width * 4, d->height, TJPF_BGRA, &jpeg, &size,
                             TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_BOTTOMUP) != 0) {
        tjFree(jpeg);
        return NoPicture();
    }
    bool ok = FileIO_SaveAtomic(path, jpeg, size);
    tjFree(jpeg);
    return ok;
}

namespace {

// stb decodes the whole picture before it finds the file cut short: a header of a few bytes
// claiming thousands of rows would cost the memory and the time of all of them. Whether the file
// can hold the rows its header claims is known from the header.
bool BmpHoldsItsRows(const uint8_t* data, size_t length)
{
    auto le = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = v << 8 | data[at + i];
        return v;
    };
    if (length < 18)
        return false;
    const uint32_t header = le(14, 4);
    int64_t w = 0, h = 0, bpp = 0, compression = 0;
    if (header == 12) {
        if (length < 26)
            return false;
        w = le(18, 2), h = le(20, 2), bpp = le(24, 2);
    } else {
        if (length < 34)
            return false;
        w = static_cast<int32_t>(le(18, 4)), h = static_cast<int32_t>(le(22, 4)), bpp = le(28, 2);
        compression = le(30, 4);
    }
    // Packed rows (RLE) have no size to know in advance; stb takes only the plain ones anyway.
    if (compression != 0 && compression != 3)
        return true;
    h = h < 0 ? -h : h;
    if (w <= 0 || h <= 0 || bpp <= 0 || w > STBI_MAX_DIMENSIONS || h > STBI_MAX_DIMENSIONS)
        return true;  // stb refuses these itself, at no cost
    const int64_t stride = (w * bpp + 31) / 32 * 4, last = (w * bpp + 7) / 8;
    return (h - 1) * stride + last <= static_cast<int64_t>(length) - 14 - header;
}

} // namespace

HDIB VXGF_Read_BMP(const uint8_t* data, size_t length)
{
    if (!data || length < 2 || data[0] != 'B' || data[1] != 'M' || !BmpHoldsItsRows(data, length))
        return 0;
    return ReadStb(data, length);
}

HDIB VXGF_Read_PSD(const uint8_t* data, size_t length)
{
    if (!data || length < 4 || std::memcmp(data, "8BPS", 4) != 0)
        return 0;
    return ReadPsd(data, length);
}
