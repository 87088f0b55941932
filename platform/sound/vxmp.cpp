#include "platform/sound/vxmp.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/fileio/read.h"

namespace {

// Resolves every function of a table from the library: all of them, or the table is not there.
bool LoadFunctions(const char* soname, std::initializer_list<std::pair<void**, const char*>> functions)
{
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return false;
    for (const auto& [slot, name] : functions)
        if (!(*slot = dlsym(lib, name)))
            return false;
    return true;
}

#define VXMP_API_FIELD(name) decltype(&::name) name = nullptr;
#define VXMP_API_ENTRY(name) {reinterpret_cast<void**>(&loaded.name), #name},
// The table `Api` of the library's functions, and `getter`, which loads them on its first call.
#define VXMP_API(Api, getter, soname, FUNCTIONS)                                                                  \
    struct Api {                                                                                                  \
        FUNCTIONS(VXMP_API_FIELD)                                                                                 \
    };                                                                                                            \
    const Api* getter()                                                                                           \
    {                                                                                                             \
        static Api loaded;                                                                                        \
        static const bool ok = LoadFunctions(soname, {FUNCTIONS(VXMP_API_ENTRY)});                                \
        return ok ? &loaded : nullptr;                                                                            \
    }

// SDL is loaded on first use, by the thread that starts the output: linked to the program, it and
// the libraries it pulls in (X11, Wayland, the sound servers' clients) would lengthen every start by
// milliseconds. Without it there is no output, as without a device: Sdl() is null then, and every
// call below with a device has it.
#define VXMP_SDL_FUNCTIONS(X)                                                                                     \
    X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetAudioDeviceName) X(SDL_OpenAudioDevice)                    \
    X(SDL_CloseAudioDevice) X(SDL_PauseAudioDevice) X(SDL_TLSCleanup) X(SDL_SetHint)
VXMP_API(SdlApi, Sdl, "libSDL2-2.0.so.0", VXMP_SDL_FUNCTIONS)

// libsndfile too is loaded with the first sound: the decoders it pulls in (FLAC, Vorbis, Opus,
// MPEG) would be mapped at every start. Without it no sound opens: Sf() is null then, and every
// call below with an open sound has it.
#define VXMP_SF_FUNCTIONS(X) X(sf_open_virtual) X(sf_readf_float) X(sf_seek) X(sf_close)
VXMP_API(SfApi, Sf, "libsndfile.so.1", VXMP_SF_FUNCTIONS)

// The resampler, loaded with the first sound played (SDL's own audio stream drops the fraction
// of a frame it owes at each piece it is given: the pitch drifts and the tone's phase jumps).
// Without it nothing plays: Src() is null then, and every call below with a converter has it.
#define VXMP_SRC_FUNCTIONS(X) X(src_callback_new) X(src_callback_read) X(src_delete) X(src_is_valid_ratio)
VXMP_API(SrcApi, Src, "libsamplerate.so.0", VXMP_SRC_FUNCTIONS)

constexpr int kOutChannels = 2;
constexpr sf_count_t kChunkFrames = 1024;

struct Stream {
    // The sound's bytes, read through libsndfile's virtual I/O: a memory sound's own,
    // or `size` bytes from `base` of the file it plays from.
    std::vector<uint8_t> bytes;
    int fd = -1;
    sf_count_t base = 0, size = 0;
    sf_count_t pos = 0;
    SNDFILE* sf = nullptr;
    SF_INFO info{};
    int keep = 1; // the channels played: more than two keep their first two
    std::vector<float> decoded; // the piece the converter reads
    SRC_STATE* conv = nullptr; // to the output's frequency, from the start; made on first play
    int32_t volume = 100;
    bool playing = false;
    bool decodedAll = false; // the decoder reached the end
    bool drained = false; // and all of it came out of the converter
    int64_t framesIn = 0, framesOut = 0; // decoded and played since the start

    ~Stream()
    {
        FreeConverter();
        if (sf)
            Sf()->sf_close(sf);
        if (fd >= 0)
            ::close(fd);
    }

    void FreeConverter()
    {
        if (conv)
            Src()->src_delete(conv);
        conv = nullptr;
    }
};

sf_count_t VioLength(void* user) { return static_cast<Stream*>(user)->size; }

sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const sf_count_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    if (offset < -base || offset > s->size - base)
        return -1;
    s->pos = base + offset;
    return s->pos;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user)
{
    auto* s = static_cast<Stream*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, s->size - s->pos);
    if (s->fd < 0) {
        std::memcpy(ptr, s->bytes.data() + s->pos, static_cast<size_t>(n));
        s->pos += n;
        return n;
    }
    // A file cut short meanwhile simply ends the sound.
    sf_count_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(s->fd, static_cast<char*>(ptr) + got, static_cast<size_t>(n - got),
                                  static_cast<off_t>(s->base + s->pos + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += r;
    }
    s->pos += got;
    return got;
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
    std::vector<float> converted; // the audio thread's scratch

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
                s->FreeConverter();
            }
        }
        if (!id)
            return false;
        // Waits for the audio thread, which takes the lock.
        Sdl()->SDL_CloseAudioDevice(id);
        Sdl()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

// The converter's input: the next piece of the sound, in the channels played; 0 frames at its end.
long Feed(void* user, float** data)
{
    auto& s = *static_cast<Stream*>(user);
    const int ch = s.info.channels;
    s.decoded.resize(static_cast<size_t>(kChunkFrames * ch));
    *data = s.decoded.data();
    const sf_count_t frames = s.decodedAll ? 0 : Sf()->sf_readf_float(s.sf, s.decoded.data(), kChunkFrames);
    if (frames <= 0) {
        s.decodedAll = true;
        return 0;
    }
    for (sf_count_t f = 0; s.keep < ch && f < frames; ++f)
        std::copy_n(&s.decoded[f * ch], s.keep, &s.decoded[f * s.keep]);
    s.framesIn += frames;
    return static_cast<long>(frames);
}

double Ratio(const Library& lib, const Stream& s)
{
    return static_cast<double>(lib.outRate) / static_cast<double>(s.info.samplerate);
}

// Fills lib.converted with up to `frames` frames of the stream at the output's frequency;
// returns the frames made. The sound ends at its own length: the converter's tail is cut.
long Pull(Library& lib, Stream& s, long frames)
{
    lib.converted.resize(static_cast<size_t>(frames * s.keep));
    long got = s.drained ? 0 : Src()->src_callback_read(s.conv, Ratio(lib, s), frames, lib.converted.data());
    if (got < frames)
        s.drained = true;
    if (s.decodedAll) {
        const int64_t end = (s.framesIn * lib.outRate + s.info.samplerate - 1) / s.info.samplerate;
        got = static_cast<long>(std::clamp<int64_t>(end - s.framesOut, 0, got));
    }
    s.framesOut += got;
    return got;
}

// The audio thread's callback.
void Mix(void* user, Uint8* out, int len)
{
    Library& lib = *static_cast<Library*>(user);
    std::lock_guard lock(lib.m);
    auto* mix = reinterpret_cast<float*>(out);
    const size_t n = static_cast<size_t>(len) / sizeof(float);
    const long frames = static_cast<long>(n / kOutChannels);
    std::fill_n(mix, n, 0.0f);
    for (auto& [id, s] : lib.streams) {
        if (!s->playing || !s->conv)
            continue;
        const long got = Pull(lib, *s, frames);
        const float gain = static_cast<float>(s->volume) / 100.0f;
        // A mono sound plays on both channels.
        const size_t keep = static_cast<size_t>(s->keep), channels = kOutChannels;
        for (size_t f = 0; f < static_cast<size_t>(got); ++f)
            for (size_t c = 0; c < channels; ++c)
                mix[f * channels + c] += gain * lib.converted[f * keep + std::min(c, keep - 1)];
        if (got < frames)
            s->playing = false;
    }
    for (size_t i = 0; i < n; ++i)
        mix[i] = std::clamp(mix[i], -1.0f, 1.0f);
}

// The file stays open while the stream lives; it plays from `offset`, to its end or for `length` bytes.
bool UseFile(int fd, int64_t size, int64_t offset, int64_t length, Stream& s)
{
    s.fd = fd;
    if (s.fd < 0 || offset < 0 || offset > size)
        return false;
    s.base = offset;
    s.size = length > 0 ? std::min(length, size - offset) : size - offset;
    return true;
}

bool OpenFile(const char* path, int64_t offset, int64_t length, Stream& s)
{
    int64_t size = 0;
    int err = 0;
    const int fd = FileIO_OpenRead(path, size, err);
    return UseFile(fd, size, offset, length, s);
}

// The stream's own descriptor of the same regular file.
bool ShareFile(int fd, int64_t offset, int64_t length, Stream& s)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return UseFile(::fcntl(fd, F_DUPFD_CLOEXEC, 0), st.st_size, offset, length, s);
}

// The converter raises a rate at most 256 times: from this rate on every output rate is in reach.
constexpr int kMinRate = 1000;

bool Accepted(const Stream& s, bool riff)
{
    const int type = s.info.format & SF_FORMAT_TYPEMASK, sub = s.info.format & SF_FORMAT_SUBMASK;
    return s.info.channels > 0 && s.info.samplerate >= kMinRate &&
           (((type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX) && riff) ||
            (type == SF_FORMAT_MPEG && sub == SF_FORMAT_MPEG_LAYER_III));
}

// Opens the sound in the stream's bytes; false when it is refused.
bool Open(Stream& s)
{
    char head[4] = {};
    const bool riff = VioRead(head, 4, &s) == 4 && std::memcmp(head, "RIFF", 4) == 0;
    s.pos = 0;
    s.sf = Sf()->sf_open_virtual(&g_vio, SFM_READ, &s.info, &s);
    if (!s.sf || !Accepted(s, riff))
        return false;
    s.keep = std::min(s.info.channels, 2);
    return true;
}

// The stream's handle, once it is open.
HSTREAM Add(std::unique_ptr<Stream> s)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    // Ids grow and are never reused, so a stale handle finds nothing.
    HSTREAM id = lib.next++;
    if (lib.next == 0)
        lib.next = 1;
    lib.streams.emplace(id, std::move(s));
    return id;
}

// A memory sound of `length` bytes; false past 2^31 - 1 bytes.
bool MemorySized(int64_t length, Stream& s)
{
    s.size = length;
    return length > 0 && length <= INT32_MAX;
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
    const SdlApi* sdl = Sdl();
    if (!sdl)
        return false;
    // SDL keeps an error text for each thread that had one: the caller's may end when this returns.
    struct ThreadData {
        const SdlApi* sdl;
        ~ThreadData() { sdl->SDL_TLSCleanup(); }
    } threadData{sdl};
    Library& lib = Lib();
    {
        std::lock_guard lock(lib.m);
        if (lib.device || frequency < 8000 || frequency > 192000)
            return false;
    }
    // SDL's own SIGINT and SIGTERM handlers only queue a quit event nobody reads: the
    // program takes the termination signals itself.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{}, have{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = kOutChannels;
    want.samples = 1024;
    want.callback = Mix;
    want.userdata = &lib;
    // -1 is the default device; 1 and up name the devices in SDL's order.
    const char* name = device > 0 ? sdl->SDL_GetAudioDeviceName(device - 1, 0) : nullptr;
    SDL_AudioDeviceID id = (device == -1 || name) ? sdl->SDL_OpenAudioDevice(name, 0, &want, &have, 0) : 0;
    if (!id) {
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
        Sdl()->SDL_PauseAudioDevice(id, 0);
    return id != 0;
}

bool VXMP_Stop()
{
    SDL_AudioDeviceID id = Device();
    if (id)
        Sdl()->SDL_PauseAudioDevice(id, 1);
    return id != 0;
}

bool VXMP_Free() { return Lib().CloseDevice(); }

HSTREAM VXMP_StreamCreateFile(int32_t source, const void* file, int64_t offset, int64_t length, int32_t)
{
    if (!file || !Sf())
        return 0;
    auto s = std::make_unique<Stream>();
    if (source == 1) {
        if (!MemorySized(length, *s))
            return 0;
        const auto* p = static_cast<const uint8_t*>(file);
        s->bytes.assign(p, p + length);
    } else if (source != 0 || !OpenFile(static_cast<const char*>(file), offset, length, *s)) {
        return 0;
    }
    return Open(*s) ? Add(std::move(s)) : 0;
}

HSTREAM VXMP_StreamCreateShared(int fd, int64_t offset, int64_t length)
{
    auto s = std::make_unique<Stream>();
    return Sf() && ShareFile(fd, offset, length, *s) && Open(*s) ? Add(std::move(s)) : 0;
}

HSTREAM VXMP_StreamTakeBytes(std::vector<uint8_t>& bytes)
{
    auto s = std::make_unique<Stream>();
    if (!Sf() || !MemorySized(static_cast<int64_t>(bytes.size()), *s))
        return 0;
    s->bytes.swap(bytes);
    if (Open(*s))
        return Add(std::move(s));
    // A refused sound's bytes go back.
    s->bytes.swap(bytes);
    return 0;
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
    // A converter goes with a position in the sound: a new one starts it from the beginning.
    if (restart || s->drained || !s->conv) {
        s->FreeConverter();
        const SrcApi* src = Src();
        int error = 0;
        if (!src || !src->src_is_valid_ratio(Ratio(lib, *s)) || Sf()->sf_seek(s->sf, 0, SEEK_SET) != 0 ||
            !(s->conv = src->src_callback_new(Feed, SRC_SINC_MEDIUM_QUALITY, s->keep, &error, s)))
            return false;
        s->decodedAll = s->drained = false;
        s->framesIn = s->framesOut = 0;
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
