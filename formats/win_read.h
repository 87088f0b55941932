// Plain pictures and sounds as preview records, through the graphics and sound libraries.
#pragma once

#include <string>

#include "formats/filetype.h"
#include "services/buffers.h"

// One frame, FormatName "BMP", "JPG", "PNG", "PSD" or "DDS"; Count 0 when the library refuses the bytes.
PluginData WIN_ReadBMP(const ByteBuf& buf);
PluginData WIN_ReadJPEG(const ByteBuf& buf);
PluginData WIN_ReadPNG(const ByteBuf& buf);
PluginData WIN_ReadPSD(const ByteBuf& buf);
PluginData WIN_ReadDDS(const ByteBuf& buf);

// A sound stream, "WAV" when the bytes start with "RIFF", else "MP3"; Info its frequency.
// The stream keeps its own copy of the bytes.
PluginData WIN_ReadSoundBuf(const ByteBuf& buf);
PluginData WIN_ReadSoundFile(const std::string& path);
// The same from the buffer's bytes, which the stream takes over (the buffer is left empty).
PluginData WIN_TakeSoundBuf(ByteBuf& buf);
// The same from `length` bytes at `offset` of the open file fd, read where they lie.
PluginData WIN_ReadSoundShared(int fd, int64_t offset, int64_t length);
