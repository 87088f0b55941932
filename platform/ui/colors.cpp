#include "platform/ui/colors.h"

#include <array>

namespace {

// System colours 0 to 30 as 0x00BBGGRR.
constexpr std::array<uint32_t, 31> kSystemColours = {
    0xC8D0D4, // scroll bar
    0x984E00, // desktop
    0xE35400, // active caption
    0xDF967A, // inactive caption
    0xFFFFFF, // menu
    0xFFFFFF, // window
    0x000000, // window frame
    0x000000, // menu text
    0x000000, // window text
    0xFFFFFF, // caption text
    0xC8D0D4, // active border
    0xC8D0D4, // inactive border
    0x808080, // application workspace
    0xC56A31, // highlight
    0xFFFFFF, // highlight text
    0xD8E9EC, // button face
    0x99A8AC, // button shadow
    0x99A8AC, // grey text
    0x000000, // button text
    0xF8E4D8, // inactive caption text
    0xFFFFFF, // button highlight
    0x646F71, // 3-D dark shadow
    0xE2EFF1, // 3-D light
    0x000000, // tool tip text
    0xE1FFFF, // tool tip background
    0xB5B5B5, // (unused)
    0x800000, // hot-tracked item
    0xFF953D, // active caption gradient
    0xEBB99D, // inactive caption gradient
    0xC56A31, // menu highlight
    0xD8E9EC, // menu bar
};

} // namespace

uint32_t TranslateColor(uint32_t colour)
{
    if ((colour & 0x80000000u) == 0)
        return colour & 0xFFFFFF;
    uint32_t index = colour & 0x7FFFFFFF;
    return index < kSystemColours.size() ? kSystemColours[index] : 0;
}

uint32_t ToQRgb(uint32_t bgr)
{
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

uint32_t FromQRgb(uint32_t argb)
{
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

QColor ToQColor(uint32_t colour) { return QColor::fromRgb(ToQRgb(TranslateColor(colour))); }
