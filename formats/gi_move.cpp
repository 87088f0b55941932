#include "formats/gi_move.h"

#include <algorithm>

#include "formats/gi_encode.h"

namespace {

constexpr int32_t kTag = 26983;  // "gi", 0, 0
constexpr int64_t kHeader = 64;
constexpr int64_t kEntry = 32;

// The four values of a box from at: left, top, right, bottom.
constexpr int64_t kBoxHeader = 8;
constexpr int64_t kBoxInEntry = 8;

} // namespace

bool GI_MoveBoxes(ByteBuf& gi, int64_t dx, int64_t dy)
{
    const int64_t size = static_cast<int64_t>(gi.size());
    if (size < kBoxHeader + 16 || Buf_ReadLong(gi, 0) != kTag)
        return false;
    // Past this any 32-bit value leaves 32 bits; it also keeps the sums below inside 64.
    constexpr int64_t kFar = int64_t{1} << 32;
    if (dx < -kFar || dx > kFar || dy < -kFar || dy > kFar)
        return false;
    // The entries the frame type has, of those the header names, that the buffer holds whole
    // and 32-bit positions reach: past them lies layer data.
    const int64_t reach = std::min<int64_t>(size, INT32_MAX);
    const int64_t held = reach >= kHeader ? (reach - kHeader) / kEntry : 0;
    const int64_t entries = std::min<int64_t>(held, GI_LayerCount(Buf_ReadLong(gi, 40)));
    const int64_t layers = std::clamp<int64_t>(Buf_ReadLong(gi, 44), 0, entries);

    // Every box is checked before any is written, so a refusal leaves the stream as it was.
    const auto moved = [&](int64_t at, int k) {
        return int64_t{Buf_ReadLong(gi, static_cast<int32_t>(at))} + (k % 2 ? dy : dx);
    };
    const auto boxFits = [&](int64_t at) {
        for (int k = 0; k < 4; ++k) {
            const int64_t v = moved(at + 4 * k, k);
            if (v < INT32_MIN || v > INT32_MAX)
                return false;
        }
        return true;
    };
    const auto moveBox = [&](int64_t at) {
        for (int k = 0; k < 4; ++k)
            Buf_WriteLong(gi, static_cast<int32_t>(at + 4 * k), static_cast<int32_t>(moved(at + 4 * k, k)));
    };
    const auto entryBox = [](int64_t k) { return kHeader + kEntry * k + kBoxInEntry; };

    if (!boxFits(kBoxHeader))
        return false;
    for (int64_t k = 0; k < layers; ++k)
        if (!boxFits(entryBox(k)))
            return false;
    moveBox(kBoxHeader);
    for (int64_t k = 0; k < layers; ++k)
        moveBox(entryBox(k));
    return true;
}
