// HAI ship animations: a 52-byte header and frames of equal size, each 8-bit
// indexes followed by a palette whose entries carry alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/imagebuf.h"
#include "services/buffers.h"

// Builds the file of the first FrameCount frames, all of the first one's size.
// False, Out untouched, when a frame differs in size from the first or lacks its bytes.
bool HAI_Write(ByteBuf& Out, const std::vector<ImageBuf>& Frames, int32_t FrameCount);
// The frames the file holds whole, as indexed images; 0 (Frames untouched) when it holds none.
int32_t HAI_Read(const ByteBuf& Buffer, std::vector<ImageBuf>& Frames);
