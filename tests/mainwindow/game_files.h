// A small folder of game files made by our own writers, for the main-window tests
// and the screenshots: a GI picture, a GAI animation and a PKG archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <algorithm>
#include <cmath>

#include "formats/gai.h"
#include "formats/gi_encode.h"
#include "formats/imagebuf.h"
#include "services/files.h"
#include "support/pkg_builder.h"

// A w x h picture: a diagonal gradient with a soft round edge (32-bit, bottom row first).
inline ImageBuf GameFiles_Picture(int32_t w, int32_t h, int32_t phase = 0)
{
    ImageBuf pic;
    pic.Width = w;
    pic.Height = h;
    pic.Buf.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = &pic.Buf[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            const double d = std::hypot(x - cx, y - cy) / r;
            p[0] = static_cast<uint8_t>((x * 255) / std::max(1, w - 1));
            p[1] = static_cast<uint8_t>(std::min(255, y * 200 / std::max(1, h - 1) + phase * 9));
            p[2] = static_cast<uint8_t>(220 - (x + y) * 120 / std::max(1, w + h));
            p[3] = d < 0.9 ? 255 : d < 1.0 ? static_cast<uint8_t>((1.0 - d) * 2550) : 0;
        }
    return pic;
}

inline bool GameFiles_WriteGI(const std::string& path, const ImageBuf& pic, int32_t frameType = 2)
{
    ByteBuf out;
    if (GI_Create(out, pic, frameType, 2, false) <= 0)
        return false;
    return File_SaveBuf(path, out);
}

inline bool GameFiles_WriteGAI(const std::string& path, int32_t frames, int32_t w, int32_t h)
{
    std::vector<ImageBuf> list;
    for (int32_t i = 0; i < frames; ++i) {
        ImageBuf pic = GameFiles_Picture(w, h, i);
        pic.FrameType = 2;
        pic.TransType = 2;
        pic.Delay = 100;
        list.push_back(pic);
    }
    ByteBuf out;
    if (!GAI_Write(out, 0, 0, w, h, list, frames, false, true, false))
        return false;
    return File_SaveBuf(path, out);
}

// Makes the folder: ship.gi, walk.gai, data.pkg (a folder maps with a GI and a text,
// and a GI) and an empty folder maps; false when a file could not be written.
inline bool GameFiles_Make(const std::string& dir)
{
    std::filesystem::create_directories(dir + "/maps");
    bool ok = GameFiles_WriteGI(dir + "/ship.gi", GameFiles_Picture(160, 120));
    ok = GameFiles_WriteGAI(dir + "/walk.gai", 6, 96, 72) && ok;
    ByteBuf gi;
    GI_Create(gi, GameFiles_Picture(64, 48), 1, 0, false);
    const std::string text = "Driftwatch";
    std::vector<PkgNode> root = {
        {"maps", PKG_Folder, {}, {{"harbour.gi", PKG_Packed, gi, {}}, {"notes.txt", PKG_Stored, ByteBuf(text.begin(), text.end()), {}}}},
        {"ship.gi", PKG_Stored, gi, {}},
    };
    ok = WritePkgArchive(dir + "/data.pkg", root) && ok;
    return ok;
}
