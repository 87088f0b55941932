// The program's and the file types' icons for the desktop's icon theme, as PNG bytes:
// drawn by the art generator, compiled in without any Qt module so the association
// code can install them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct DesktopIcon {
    const char* context;  // "apps" or "mimetypes"
    const char* name;     // the icon name, without extension
    int32_t size;         // width and height in pixels
    const uint8_t* png;
    size_t bytes;
};

std::span<const DesktopIcon> DesktopIcons();
