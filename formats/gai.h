// GAI animations: a header with the animation's box, a frame table, an optional
// delay table and the frames, each a GI stream, plain or in a "ZL01" block.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/filetype.h"
#include "formats/imagebuf.h"
#include "services/buffers.h"

// Decodes the frames for the viewer. Canvas is empty or the background picture; afterwards
// it holds the last frame as drawn. Stops early when g_bAbort is set, and clears it.
PluginData GAI_ToPreview(const ByteBuf& Buffer, ImageBuf& Canvas, int32_t Position);
// Reads the frames for the editor, each a picture of the animation's box (an empty entry, or
// one that holds no GI stream, a frame of no pixels at the box's start). All or none: none when their pixels pass the room
// left for frames (GAI_EditBytes, Memory_FramesRoom).
// Returns the frame count, or 0 without touching any argument when the tag does not match.
// *Packed tells whether the frames read are stored as compressed blocks (any of them).
int32_t GAI_ReadFrames(const ByteBuf& Buffer, std::vector<ImageBuf>& Frames, int32_t& StartX, int32_t& StartY,
                       int32_t& Width, int32_t& Height, int32_t& HaveBg, bool* Packed = nullptr);
// The bytes of the pixels GAI_ReadFrames makes of the file at most (a packed frame counts,
// as only its unpacking tells whether it holds a GI stream); 0 for no GAI.
int64_t GAI_EditBytes(const ByteBuf& Buffer);
// Whether a file GAI_Write makes of this box opens again: the reader takes the box back
// from the header and refuses a canvas no picture can hold (Dib_SizeOk).
bool GAI_BoxReadable(int32_t StartX, int32_t StartY, int32_t Width, int32_t Height);
// The picture cut to the box of its non-empty pixels, as ImageBuf_Crop cuts it.
ImageBuf GAI_Crop(const ImageBuf& picture);
// Builds the whole file of the first FrameCount frames in Out.
// False, Out untouched, when there are fewer frames, the file would pass 2 GiB, a
// frame's pixels cannot be encoded (its box leaves 32 bits) or a kept stream's boxes
// cannot be moved to its frame's place within 32 bits; *outOfRange then tells the last two.
bool GAI_Write(ByteBuf& Out, int32_t StartX, int32_t StartY, int32_t Width, int32_t Height,
               const std::vector<ImageBuf>& Frames, int32_t FrameCount, bool HaveBg, bool Packed, bool CropNull,
               bool* outOfRange = nullptr);
