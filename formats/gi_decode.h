// The GI image reader.
#pragma once

#include <cstdint>
#include <string>

#include "formats/filetype.h"
#include "formats/imagebuf.h"
#include "services/buffers.h"

// Draws the GI stream that starts at pos of buf into image (pos is not moved). An image
// that has a width and a height is the canvas, its StartX, StartY its origin, and keeps
// its size; otherwise the reader sizes it. The picture is composited over what the
// canvas shows. Without the GI tag at pos the image stays exactly as it was.
void GI_Read(ImageBuf& image, const ByteBuf& buf, int32_t pos);
// The bytes of the new image GI_Read makes of the stream at pos; 0 when it makes none.
int64_t GI_ReadBytes(const ByteBuf& buf, int32_t pos);

// The GI file decoded into a new image; an empty image for an empty or unreadable file, and
// for one whose file or picture is too large for the memory left (*refusal then tells so).
ImageBuf GI_LoadFile(const std::string& path, std::string* refusal = nullptr);

// Whether the reader makes a picture of the GI stream at pos: a known frame type whose box
// a picture can hold (Dib_SizeOk). The layers' data is not looked at.
bool GI_Opens(const ByteBuf& buf, int32_t pos);

// The GI stream at pos as a one-frame preview; Count 0 when it gives no picture.
PluginData GI_ToPreview(const ByteBuf& buf, int32_t pos);
