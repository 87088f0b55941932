#include "services/sound.h"

bool Sound_Init(intptr_t window)
{
    if (!VXMP_Init(-1, 44100, 0, window, nullptr))
        return false;
    VXMP_Start();
    return true;
}

void Sound_Free()
{
    VXMP_Stop();
    VXMP_Free();
}

HSTREAM Sound_OpenFile(const std::string& path) { return VXMP_StreamCreateFile(0, path.c_str(), 0, 0, 0); }

HSTREAM Sound_OpenBuf(const ByteBuf& buf, int32_t pos)
{
    const int64_t n = static_cast<int64_t>(ArraySize(buf)) - pos;
    if (pos < 0 || n <= 0)
        return 0;
    return VXMP_StreamCreateFile(1, buf.data() + pos, 0, n, 0);
}

void Sound_Close(HSTREAM stream)
{
    if (stream != 0)
        VXMP_StreamFree(stream);
}

void Sound_Play(HSTREAM stream) { VXMP_ChannelPlay(stream, 0); }

void Sound_Stop(HSTREAM stream) { VXMP_ChannelStop(stream); }

bool Sound_IsPlaying(HSTREAM stream) { return (VXMP_ChannelIsActive(stream) & 0xFFFF) != 0; }

void Sound_SetVolume(HSTREAM stream, int32_t volume)
{
    if (volume >= 0 && volume <= 100)
        VXMP_ChannelSetAttributes(stream, -1, volume, -101);
}

int32_t Sound_GetFreq(HSTREAM stream)
{
    int32_t freq = 0, volume = 0, pan = 0;
    VXMP_ChannelGetAttributes(stream, &freq, &volume, &pan);
    return freq;
}
