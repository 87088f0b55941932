// AFT fonts built byte by byte for the tests: the header, one 64-byte entry a glyph,
// then the bitmap blocks the entries point at.
#pragma once

#include <cstdint>
#include <vector>

#include "services/buffers.h"

struct PartDef {
    int32_t x = 0, y = 0, steps = 0, w = 0, h = 0;
    ByteBuf stream;  // no bitmap when empty
};

struct GlyphDef {
    int32_t w1 = 0, w2 = 0, w3 = 0;
    PartDef parts[2];
};

inline void AddLong(ByteBuf& b, int32_t v)
{
    int32_t pos = static_cast<int32_t>(b.size());
    Buf_AddLong(b, pos, v);
}

inline ByteBuf MakeFont(int32_t ascent, int32_t descent, const std::vector<GlyphDef>& glyphs)
{
    ByteBuf b = {'a', 'f', 't', 0};
    for (int32_t v : {0, static_cast<int32_t>(glyphs.size()), ascent, descent, 0, 0, 0})
        AddLong(b, v);
    ByteBuf blocks;
    const int32_t blocksAt = 32 + 64 * static_cast<int32_t>(glyphs.size());
    for (const GlyphDef& g : glyphs) {
        for (int32_t v : {0, g.w1, g.w2, g.w3})
            AddLong(b, v);
        for (const PartDef& p : g.parts) {
            const int32_t size = p.stream.empty() ? 0 : 16 + static_cast<int32_t>(p.stream.size());
            for (int32_t v : {p.x, p.y, 0, 0, size ? blocksAt + static_cast<int32_t>(blocks.size()) : 0, size})
                AddLong(b, v);
            if (!size)
                continue;
            for (int32_t v : {p.steps, p.w, p.h, 0})
                AddLong(blocks, v);
            blocks.insert(blocks.end(), p.stream.begin(), p.stream.end());
        }
    }
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}
