/*
 * Keeps pictures in one table for the whole process, keyed by integer handles. Dib_New checks the
 * size, takes over the pixels and gives out a handle; the handle-based calls find the picture
 * through Dib_Get until VXGF_DIB_Free erases it. A handle that is not in the table reads as size
 * 0. Nothing here locks the table, so callers on several threads must take turns.
 */
#include "platform/graphics/dib.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

// Ids grow and are never reused, so a stale handle finds nothing instead of another picture.
struct Table {
    std::unordered_map<HDIB, std::unique_ptr<Dib>> dibs;
    HDIB next = 1;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

bool Dib_SizeOk(int64_t width, int64_t height)
{
    // The sides are checked before the product, which then stays within 64 bits. 16384 x 4096 is
    // exactly the 256 MiB allowed.
    return width > 0 && height > 0 && width <= kDibMaxSide && height <= kDibMaxSide &&
           width * height * 4 <= kDibMaxBytes;
}

HDIB Dib_New(int32_t width, int32_t height, int32_t bpp, DibPixels&& px)
{
    if (!Dib_SizeOk(width, height) || px.size() != static_cast<size_t>(width) * height * 4)
        return 0;
    Table& t = table();
    auto d = std::make_unique<Dib>();
    d->width = width;
    d->height = height;
    d->bpp = bpp;
    d->px = std::move(px);
    HDIB id = t.next++;
    if (t.next <= 0)
        t.next = 1;
    t.dibs.emplace(id, std::move(d));
    return id;
}

// The pointer is borrowed from the table and ends with the handle's release.
const Dib* Dib_Get(HDIB dib)
{
    if (dib == 0)
        return nullptr;
    auto& dibs = table().dibs;
    auto it = dibs.find(dib);
    return it == dibs.end() ? nullptr : it->second.get();
}

void VXGF_DIB_Free(HDIB dib)
{
    if (dib != 0)
        table().dibs.erase(dib);
}

int32_t VXGF_DIB_GetWidth(HDIB dib)
{
    const Dib* d = Dib_Get(dib);
    return d ? d->width : 0;
}

int32_t VXGF_DIB_GetHeight(HDIB dib)
{
    const Dib* d = Dib_Get(dib);
    return d ? d->height : 0;
}

int32_t VXGF_DIB_GetBPP(HDIB dib)
{
    const Dib* d = Dib_Get(dib);
    return d ? d->bpp : 0;
}

int32_t VXGF_DetectTransType(const uint8_t* px, size_t bytes)
{
    bool anyClear = false;
    // Starts at the first alpha byte. One partly transparent pixel settles the answer as 2;
    // otherwise a fully clear one makes it 1.
    for (size_t i = 3; i < bytes; i += 4) {
        uint8_t a = px[i];
        if (a != 0 && a != 255)
            return 2;
        anyClear |= a == 0;
    }
    return anyClear ? 1 : 0;
}

int32_t VXGF_DIB_GetTransType(HDIB dib)
{
    const Dib* d = Dib_Get(dib);
    if (!d || d->bpp < 32)
        return 0;
    return VXGF_DetectTransType(d->px.data(), d->px.size());
}

int32_t VXGF_DIB_CopyBuf(uint8_t* dst, size_t dstBytes, HDIB dib)
{
    const Dib* d = Dib_Get(dib);
    if (!d || !dst)
        return 0;
    // A short buffer gets the start of the pixels, which is the bottom of the picture.
    size_t n = std::min(dstBytes, d->px.size());
    std::memcpy(dst, d->px.data(), n);
    return static_cast<int32_t>(n);
}

HDIB VXGF_Read_Buf(const uint8_t* src, size_t srcBytes, int32_t width, int32_t height, int32_t bpp)
{
    if (bpp != 32 || !src || !Dib_SizeOk(width, height))
        return 0;
    size_t n = static_cast<size_t>(width) * height * 4;
    // A longer source is accepted and its extra bytes are ignored.
    if (srcBytes < n)
        return 0;
    return Dib_New(width, height, 32, DibPixels(src, src + n));
}
