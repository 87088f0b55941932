#include "platform/sound/vxmp.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/fileio/read.h"

namespace {

constexpr int kOutChannels = 2;
constexpr sf_count_t kChunkFrames = 1024;

struct Stream {
    std::vector<uint8_t> bytes; // the sound's own copy, read through libsndfile's virtual I/O
    sf_count_t pos = 0;
    SNDFILE* sf = nullptr;
    SF_INFO info{};
    SDL_AudioStream* conv = nullptr; // to the output's format and frequency; made on first play
    int32_t volume = 100;
    bool playing = false;
    bool drained = false; // decoding reached the end and the converter was flushed

    ~Stream()
    {
        if (conv)
            SDL_FreeAudioStream(conv);
        if (sf)
            sf_close(sf);
    }
};

sf_count_t VioLength(void* user) { return static_cast<sf_count_t>(static_cast<Stream*>(user)->bytes.size()); }

sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const auto size = static_cast<sf_count_t>(s->bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? size : 0;
    if (offset < -base || offset > size - base)
        return -1;
    s->pos = base + offset;
    return s->pos;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(s->bytes.size()) - s->pos);
    std::memcpy(ptr, s->bytes.data() + s->pos, static_cast<size_t>(n));
    s->pos += n;
    return n;
}

sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t VioTell(void* user) { return static_cast<Stream*>(user)->pos; }

SF_VIRTUAL_IO g_vio = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

struct Library {
    std::mutex m; // guards everything below; held by the audio thread while it mixes
    std::map<HSTREAM, std::unique_ptr<Stream>> streams;
    HSTREAM next = 1;
    SDL_AudioDeviceID device = 0;
    int32_t outRate = 0;
    std::vector<float> decoded, converted; // the audio thread's scratch

    ~Library() { CloseDevice(); }

    // False when no device was open. The streams stay, silent.
    bool CloseDevice()
    {
        SDL_AudioDeviceID id;
        {
            std::lock_guard lock(m);
            id = device;
            device = 0;
            for (auto& [handle, s] : streams) {
                s->playing = false;
                if (s->conv)
                    SDL_FreeAudioStream(s->conv);
                s->conv = nullptr;
            }
        }
        if (!id)
            return false;
        // Waits for the audio thread, which takes the lock.
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return true;
    }
};

Library& Lib()
{
    static Library lib;
    return lib;
}

Stream* Find(Library& lib, HSTREAM stream)
{
    auto it = lib.streams.find(stream);
    return it == lib.streams.end() ? nullptr : it->second.get();
}

// Fills lib.converted with up to `bytes` of output for the stream; returns the bytes made.
int Pull(Library& lib, Stream& s, int bytes)
{
    while (!s.drained && SDL_AudioStreamAvailable(s.conv) < bytes) {
        const int ch = s.info.channels;
        lib.decoded.resize(static_cast<size_t>(kChunkFrames * ch));
        const sf_count_t frames = sf_readf_float(s.sf, lib.decoded.data(), kChunkFrames);
        // The converter takes one or two channels: more keep their first two.
        const int keep = std::min(ch, 2);
        for (sf_count_t f = 0; keep < ch && f < frames; ++f)
            std::copy_n(&lib.decoded[f * ch], keep, &lib.decoded[f * keep]);
        if (frames <= 0 ||
            SDL_AudioStreamPut(s.conv, lib.decoded.data(), static_cast<int>(frames * keep * sizeof(float))) != 0) {
            SDL_AudioStreamFlush(s.conv);
            s.drained = true;
        }
    }
    return std::max(SDL_AudioStreamGet(s.conv, lib.converted.data(), bytes), 0);
}

// The audio thread's callback.
void Mix(void* user, Uint8* out, int len)
{
    Library& lib = *static_cast<Library*>(user);
    std::lock_guard lock(lib.m);
    auto* mix = reinterpret_cast<float*>(out);
    const size_t n = static_cast<size_t>(len) / sizeof(float);
    std::fill_n(mix, n, 0.0f);
    lib.converted.resize(n);
    for (auto& [id, s] : lib.streams) {
        if (!s->playing || !s->conv)
            continue;
        const size_t got = static_cast<size_t>(Pull(lib, *s, static_cast<int>(n * sizeof(float)))) / sizeof(float);
        const float gain = static_cast<float>(s->volume) / 100.0f;
        for (size_t i = 0; i < got; ++i)
            mix[i] += gain * lib.converted[i];
        if (got < n)
            s->playing = false;
    }
    for (size_t i = 0; i < n; ++i)
        mix[i] = std::clamp(mix[i], -1.0f, 1.0f);
}

bool ReadFile(const char* path, int64_t offset, int64_t length, std::vector<uint8_t>& bytes)
{
    return FileIO_Read(path, bytes, offset, length > 0 ? length : -1) == 0;
}

// Below this the converter buffers minutes of input and hundreds of megabytes of output.
constexpr int kMinRate = 1000;

bool Accepted(const Stream& s)
{
    const int type = s.info.format & SF_FORMAT_TYPEMASK, sub = s.info.format & SF_FORMAT_SUBMASK;
    const bool riff = s.bytes.size() >= 4 && std::memcmp(s.bytes.data(), "RIFF", 4) == 0;
    return s.info.channels > 0 && s.info.samplerate >= kMinRate &&
           (((type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX) && riff) ||
            (type == SF_FORMAT_MPEG && sub == SF_FORMAT_MPEG_LAYER_III));
}

// The device's calls wait for the audio thread, which takes the lock: never call them holding it.
SDL_AudioDeviceID Device()
{
    std::lock_guard lock(Lib().m);
    return Lib().device;
}

} // namespace

bool VXMP_Init(int32_t device, int32_t frequency, int32_t, intptr_t, const void*)
{
    Library& lib = Lib();
    {
        std::lock_guard lock(lib.m);
        if (lib.device || frequency < 8000 || frequency > 192000)
            return false;
    }
    // SDL's own SIGINT and SIGTERM handlers only queue a quit event nobody reads: the
    // program takes the termination signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{}, have{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = kOutChannels;
    want.samples = 1024;
    want.callback = Mix;
    want.userdata = &lib;
    // -1 is the default device; 1 and up name the devices in SDL's order.
    const char* name = device > 0 ? SDL_GetAudioDeviceName(device - 1, 0) : nullptr;
    SDL_AudioDeviceID id = (device == -1 || name) ? SDL_OpenAudioDevice(name, 0, &want, &have, 0) : 0;
    if (!id) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    std::lock_guard lock(lib.m);
    lib.device = id;
    lib.outRate = frequency;
    return true;
}

bool VXMP_Start()
{
    SDL_AudioDeviceID id = Device();
    if (id)
        SDL_PauseAudioDevice(id, 0);
    return id != 0;
}

bool VXMP_Stop()
{
    SDL_AudioDeviceID id = Device();
    if (id)
        SDL_PauseAudioDevice(id, 1);
    return id != 0;
}

bool VXMP_Free() { return Lib().CloseDevice(); }

HSTREAM VXMP_StreamCreateFile(int32_t source, const void* file, int64_t offset, int64_t length, int32_t)
{
    if (!file)
        return 0;
    auto s = std::make_unique<Stream>();
    if (source == 1) {
        if (length <= 0 || length > INT32_MAX)
            return 0;
        const auto* p = static_cast<const uint8_t*>(file);
        s->bytes.assign(p, p + length);
    } else if (source != 0 || !ReadFile(static_cast<const char*>(file), offset, length, s->bytes)) {
        return 0;
    }
    s->sf = sf_open_virtual(&g_vio, SFM_READ, &s->info, s.get());
    if (!s->sf || !Accepted(*s))
        return 0;
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    // Ids grow and are never reused, so a stale handle finds nothing.
    HSTREAM id = lib.next++;
    if (lib.next == 0)
        lib.next = 1;
    lib.streams.emplace(id, std::move(s));
    return id;
}

bool VXMP_StreamFree(HSTREAM stream)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    auto it = lib.streams.find(stream);
    if (it == lib.streams.end())
        return false;
    lib.streams.erase(it);
    return true;
}

bool VXMP_ChannelPlay(HSTREAM stream, int32_t restart)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    Stream* s = Find(lib, stream);
    if (!s || !lib.device)
        return false;
    if (!s->conv) {
        s->conv = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(std::min(s->info.channels, 2)),
                                     s->info.samplerate, AUDIO_F32SYS, kOutChannels, lib.outRate);
        if (!s->conv)
            return false;
    }
    if (restart || s->drained) {
        if (sf_seek(s->sf, 0, SEEK_SET) != 0)
            return false;
        SDL_AudioStreamClear(s->conv);
        s->drained = false;
    }
    s->playing = true;
    return true;
}

bool VXMP_ChannelStop(HSTREAM stream)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    Stream* s = Find(lib, stream);
    if (s)
        s->playing = false;
    return s != nullptr;
}

int32_t VXMP_ChannelIsActive(HSTREAM stream)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    Stream* s = Find(lib, stream);
    return s && s->playing ? 1 : 0;
}

bool VXMP_ChannelSetAttributes(HSTREAM stream, int32_t frequency, int32_t volume, int32_t pan)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    Stream* s = Find(lib, stream);
    if (!s || frequency != -1 || pan != -101 || volume < -1 || volume > 100)
        return false;
    if (volume != -1)
        s->volume = volume;
    return true;
}

bool VXMP_ChannelGetAttributes(HSTREAM stream, int32_t* frequency, int32_t* volume, int32_t* pan)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    Stream* s = Find(lib, stream);
    if (!s)
        return false;
    if (frequency)
        *frequency = s->info.samplerate;
    if (volume)
        *volume = s->volume;
    if (pan)
        *pan = 0;
    return true;
}
