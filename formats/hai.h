// HAI ship animations: a 52-byte header and frames of equal size, each 8-bit
// indexes followed by a palette whose entries carry alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/filetype.h"
#include "formats/imagebuf.h"
#include "services/buffers.h"

// Builds the file of the first FrameCount frames, all of the first one's size.
// False, Out untouched, when a frame differs in size from the first or lacks its bytes.
bool HAI_Write(ByteBuf& Out, const std::vector<ImageBuf>& Frames, int32_t FrameCount);
// The frames the file holds whole, as indexed images; 0 (Frames untouched) when it holds none.
int32_t HAI_Read(const ByteBuf& Buffer, std::vector<ImageBuf>& Frames);
// The bytes of the frames HAI_Read makes of the file (pixels and palettes); 0 for no HAI.
int64_t HAI_EditBytes(const ByteBuf& Buffer);
// One DIB a frame the file holds whole, as many as fit the room left for frames (FramesInFile
// telling how many there are); an empty record when it holds none, or when none fits (Error
// telling so).
PluginData HAI_ToPreview(const ByteBuf& Buffer);
// The frame at Position as a 32-bit picture; empty when a size is below 1 or the frame
// does not lie inside the buffer. Palette entries past PaletteSize bytes are transparent.
ImageBuf HAI_FrameToImage(const ByteBuf& Buffer, int32_t Position, int32_t Width, int32_t Height,
                          int32_t PaletteSize);
