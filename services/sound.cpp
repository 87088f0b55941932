/*
 * Opens the sound library on a background thread and passes playback calls on to it. Sound_Start
 * leaves a future in g_starting, and the next call that needs the library collects its result into
 * g_started through WaitStarted. Neither variable has a lock, so these functions belong on one
 * thread.
 */
#include "services/sound.h"

#include <future>

namespace {

// Opening the output device (or giving it up) can take a tenth of a second: it runs on a
// thread of its own while the window is built, and every call below waits for it first.
std::future<bool> g_starting;
bool g_started = false;

void WaitStarted()
{
    // get() leaves the future invalid, so the result is collected once and later calls pass
    // straight through.
    if (g_starting.valid())
        g_started = g_starting.get();
}

} // namespace

void Sound_Start(intptr_t window)
{
    // Collecting an earlier start first keeps a second call from initialising a library that is
    // already running.
    WaitStarted();
    if (g_started)
        return;
    g_starting = std::async(std::launch::async, [window] {
        if (!VXMP_Init(-1, 44100, 0, window, nullptr))
            return false;
        VXMP_Start();
        return true;
    });
}

bool Sound_Init(intptr_t window)
{
    Sound_Start(window);
    WaitStarted();
    return g_started;
}

void Sound_Free()
{
    WaitStarted();
    if (!g_started)
        return;
    // Clearing the flag lets a later Sound_Start open the device again.
    g_started = false;
    VXMP_Stop();
    VXMP_Free();
}

HSTREAM Sound_OpenFile(const std::string& path)
{
    WaitStarted();
    return VXMP_StreamCreateFile(0, path.c_str(), 0, 0, 0);
}

HSTREAM Sound_OpenBuf(const ByteBuf& buf, int32_t pos)
{
    // The subtraction is done in 64 bits, so a negative pos cannot overflow it before the check.
    const int64_t n = static_cast<int64_t>(ArraySize(buf)) - pos;
    if (pos < 0 || n <= 0)
        return 0;
    WaitStarted();
    return VXMP_StreamCreateFile(1, buf.data() + pos, 0, n, 0);
}

HSTREAM Sound_TakeBuf(ByteBuf& buf)
{
    WaitStarted();
    return VXMP_StreamTakeBytes(buf);
}

HSTREAM Sound_OpenShared(int fd, int64_t offset, int64_t length)
{
    WaitStarted();
    return VXMP_StreamCreateShared(fd, offset, length);
}

void Sound_Close(HSTREAM stream)
{
    WaitStarted();
    if (stream != 0)
        VXMP_StreamFree(stream);
}

void Sound_Play(HSTREAM stream)
{
    WaitStarted();
    VXMP_ChannelPlay(stream, 0);
}

void Sound_Stop(HSTREAM stream)
{
    WaitStarted();
    VXMP_ChannelStop(stream);
}

bool Sound_IsPlaying(HSTREAM stream)
{
    WaitStarted();
    return (VXMP_ChannelIsActive(stream) & 0xFFFF) != 0;
}

void Sound_SetVolume(HSTREAM stream, int32_t volume)
{
    WaitStarted();
    if (volume >= 0 && volume <= 100)
        VXMP_ChannelSetAttributes(stream, -1, volume, -101);
}

int32_t Sound_GetFreq(HSTREAM stream)
{
    int32_t freq = 0, volume = 0, pan = 0;
    WaitStarted();
    VXMP_ChannelGetAttributes(stream, &freq, &volume, &pan);
    return freq;
}
