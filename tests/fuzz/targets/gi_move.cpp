// GI_MoveBoxes on any bytes: the first 16 give dx and dy (64-bit, little-endian), the rest
// is the stream. A refused move changes nothing; a done one changes box values only and
// is undone by the opposite move.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formats/gi_move.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 16)
        return 0;
    int64_t dx = 0, dy = 0;
    std::memcpy(&dx, data, 8);
    std::memcpy(&dy, data + 8, 8);
    const ByteBuf gi(data + 16, data + size);
    ByteBuf moved = gi;
    if (!GI_MoveBoxes(moved, dx, dy)) {
        if (moved != gi)
            std::abort();
        return 0;
    }
    if (moved.size() != gi.size())
        std::abort();
    // Only the header box (8 to 23) and the boxes of entries (8 to 23 of each 32 from 64) move,
    // of three entries at most: no frame type has more.
    for (size_t i = 0; i < gi.size(); ++i) {
        const size_t at = i < 64 ? i : (i - 64) % 32;
        if (moved[i] != gi[i] && (at < 8 || at >= 24 || i >= 64 + 3 * 32))
            std::abort();
    }
    if (dx == INT64_MIN || dy == INT64_MIN || !GI_MoveBoxes(moved, -dx, -dy) || moved != gi)
        std::abort();
    return 0;
}
