// The sound library: WAV and MP3 streams decoded with libsndfile, resampled to the output
// frequency with libsoxr (a sound at that frequency plays as it is), mixed and played through
// SDL2 audio output. A stop, a start from where a sound stopped or again from its beginning, a change
// of volume and a file cut short while it plays fade over a few milliseconds. The device opens with
// the first sound played and closes a few seconds after the last one has ended.
//
// A stream handle is a non-zero id (0 is none) that also serves as its channel.
// A stream made from memory holds its own copy of the sound's bytes (or the bytes it was
// handed); one made from a file reads the file while it plays and keeps it open until freed. Without an audio device the
// streams still open and report their attributes; playing them does nothing.
#pragma once

#include <cstdint>
#include <vector>

using HSTREAM = uint32_t;

// Finds the output device (device -1 is the default) at the frequency; false when
// there is none. The window and the last argument are not used here. Any thread may
// call it, as long as no other call runs meanwhile.
bool VXMP_Init(int32_t device, int32_t frequency, int32_t flags, intptr_t window, const void* clsid);
// Starts and stops the output as a whole: started, the device runs while sounds play.
bool VXMP_Start();
bool VXMP_Stop();
// Closes the device; the streams stay open, and silent, until freed.
bool VXMP_Free();

// source 0: `file` is a path of a regular file, played from `offset` on, to its end for a length
// of 0; 1: `file` points at `length` bytes in memory, which are copied. Only RIFF/WAVE and
// MPEG layer III sounds of 1000 to 768000 Hz are accepted; anything else gives 0.
HSTREAM VXMP_StreamCreateFile(int32_t source, const void* file, int64_t offset, int64_t length, int32_t flags);
// As source 0, from the open regular file `fd`, read through a descriptor of the stream's own:
// the caller may close fd at once.
HSTREAM VXMP_StreamCreateShared(int fd, int64_t offset, int64_t length);
// As source 1, but the stream takes the bytes over instead of copying them: `bytes` is left
// empty, or as it was when the sound is refused.
HSTREAM VXMP_StreamTakeBytes(std::vector<uint8_t>& bytes);
bool VXMP_StreamFree(HSTREAM stream);

// Plays from where the stream stopped; from the start when `restart` is set, it had reached its end or
// its file has been written since. From the start the sound is read anew from its bytes, or its file:
// false when that no longer holds the same form, rate and channel count (tried again at the next call).
bool VXMP_ChannelPlay(HSTREAM stream, int32_t restart);
bool VXMP_ChannelStop(HSTREAM stream);
// 1 while the stream plays, else 0.
int32_t VXMP_ChannelIsActive(HSTREAM stream);
// Volume 0..100, or -1 to keep it. Frequency -1 and pan -101 keep those: changing them is
// not supported. Any other value makes the call fail and change nothing.
bool VXMP_ChannelSetAttributes(HSTREAM stream, int32_t frequency, int32_t volume, int32_t pan);
// The stream's sample frequency in hertz, its volume and its pan (always 0); any pointer may be null.
bool VXMP_ChannelGetAttributes(HSTREAM stream, int32_t* frequency, int32_t* volume, int32_t* pan);
