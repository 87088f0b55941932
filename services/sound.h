// Sound playback through the sound library: one small call each.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound/vxmp.h"
#include "services/buffers.h"

// Starts the library at 44100 Hz on the default device; false (and silence) without one.
bool Sound_Init(intptr_t window);
// The same without waiting: opening a device can take a tenth of a second, which the start of
// the window need not wait for. The calls below wait for it.
void Sound_Start(intptr_t window);
// Stops and frees what was started, when anything was.
void Sound_Free();

// Stream handles, 0 on failure.
HSTREAM Sound_OpenFile(const std::string& path);
// The bytes from pos to the end; the stream keeps its own copy of them.
HSTREAM Sound_OpenBuf(const ByteBuf& buf, int32_t pos);
// The buffer's bytes, which the stream takes over (the buffer is left empty; as it was on failure).
HSTREAM Sound_TakeBuf(ByteBuf& buf);
// `length` bytes from `offset` of the open file fd, read in place through a descriptor of the stream's own.
HSTREAM Sound_OpenShared(int fd, int64_t offset, int64_t length);
// Does nothing for 0.
void Sound_Close(HSTREAM stream);

void Sound_Play(HSTREAM stream);
void Sound_Stop(HSTREAM stream);
bool Sound_IsPlaying(HSTREAM stream);
// Volumes outside 0..100 are ignored.
void Sound_SetVolume(HSTREAM stream, int32_t volume);
// Sample frequency in hertz; 0 for no stream.
int32_t Sound_GetFreq(HSTREAM stream);
