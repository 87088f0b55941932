#include "platform/sound/vxmp.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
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
#define VXMP_SF_FUNCTIONS(X)                                                                                      \
    X(sf_open_virtual) X(sf_readf_float) X(sf_seek) X(sf_close) X(sf_get_chunk_iterator) X(sf_get_chunk_data)
VXMP_API(SfApi, Sf, "libsndfile.so.1", VXMP_SF_FUNCTIONS)

// The resampler, loaded with the first sound played at another rate than the output's. Without
// it such sounds do not play: Soxr() is null then, and every call below with a converter has it.
#define VXMP_SOXR_FUNCTIONS(X) X(soxr_create) X(soxr_set_input_fn) X(soxr_output) X(soxr_delete) X(soxr_quality_spec)
VXMP_API(SoxrApi, Soxr, "libsoxr.so.0", VXMP_SOXR_FUNCTIONS)

constexpr int kOutChannels = 2;
constexpr sf_count_t kChunkFrames = 1024;
// The frames of one call of the mixer: a change of volume moves over as many.
constexpr Uint16 kBufferFrames = 1024;
// The output closes this long after the last sound ended, and opens again with the next.
constexpr auto kIdleClose = std::chrono::seconds(3);

// A gain that moves to its target along half a cosine. Its slope is nil at both ends, so near full
// gain, where the wave's own steps are largest, it adds nothing to them: no step of the faded wave
// is larger than the wave's own.
class Ramp {
public:
    float Value() const
    {
        if (at_ >= length_)
            return to_;
        const double k = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(at_) / static_cast<double>(length_));
        return static_cast<float>(from_ + (to_ - from_) * k);
    }
    long Left() const { return length_ - at_; }
    // From where it is to `target` over `frames` frames; at once for 0.
    void MoveTo(float target, long frames)
    {
        from_ = Value();
        to_ = target;
        length_ = frames;
        at_ = 0;
    }
    // The gain of the next frame.
    float Next()
    {
        if (at_ < length_)
            ++at_;
        return Value();
    }

private:
    float from_ = 0, to_ = 0;
    long length_ = 0, at_ = 0;
};

// Where a sound's bytes are: a memory sound's own, or `size` bytes from `base` of the file it plays
// from, kept open while the stream or any reading of it lives.
struct Source {
    std::vector<uint8_t> bytes;
    int fd = -1;
    sf_count_t base = 0, size = 0;
    struct stat found{}; // the file as it was last read from its start

    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Whether its file has been written since it was last read from its start; from now on, it is read so.
    bool Rewritten()
    {
        struct stat now;
        if (fd < 0 || ::fstat(fd, &now) != 0)
            return false;
        const bool written = now.st_size != found.st_size || now.st_mtim.tv_sec != found.st_mtim.tv_sec ||
                             now.st_mtim.tv_nsec != found.st_mtim.tv_nsec;
        found = now;
        return written;
    }
};

// One reading of the sound from its first frame: libsndfile's handle on the source, sized by its own
// channels, and what it has made of it at the output's frequency.
struct Decoder {
    std::shared_ptr<const Source> source;
    sf_count_t pos = 0; // in the source
    bool cut = false; // the file ended before the sound's bytes did: it was cut short after it was opened
    SNDFILE* sf = nullptr;
    SF_INFO info{};
    int keep = 1; // the channels played: more than two keep their first two
    std::vector<float> decoded; // the piece last decoded
    sf_count_t length = -1; // the frames played: all that decode for -1
    sf_count_t at = 0; // the frames decoded since the start
    soxr_t conv = nullptr; // to the output's frequency; none at it
    std::vector<float> ahead; // made and not yet played: `keep` channels at the output's frequency
    bool ended = false; // nothing comes after `ahead`

    explicit Decoder(std::shared_ptr<const Source> from) : source(std::move(from)) {}
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder()
    {
        if (conv)
            Soxr()->soxr_delete(conv);
        if (sf)
            Sf()->sf_close(sf);
    }

    long Ahead() const { return static_cast<long>(ahead.size() / static_cast<size_t>(keep)); }
};

struct Stream {
    std::shared_ptr<Source> source = std::make_shared<Source>();
    SF_INFO info{}; // as it was opened
    std::unique_ptr<Decoder> opened; // the reading it was opened with, until it plays
    std::unique_ptr<Decoder> dec; // the reading that plays, the mixer's
    bool ready = false; // placed to play on: from the start, or from where it stopped
    int32_t volume = 100;
    bool playing = false; // as the caller sees it
    bool fresh = false; // not yet mixed since it started
    Ramp level; // the gain the mixer applies, the volume with the fades: 0 when silent

    // Still heard, or fading out.
    bool Sounding() const { return dec && (playing || level.Value() > 0); }
};

// `n` bytes of the source from `pos`, which lie within it; fewer only where its file ends sooner.
sf_count_t ReadAt(const Source& src, sf_count_t pos, void* ptr, sf_count_t n)
{
    if (src.fd < 0) {
        std::memcpy(ptr, src.bytes.data() + pos, static_cast<size_t>(n));
        return n;
    }
    sf_count_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(src.fd, static_cast<char*>(ptr) + got, static_cast<size_t>(n - got),
                                  static_cast<off_t>(src.base + pos + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += r;
    }
    return got;
}

sf_count_t VioLength(void* user) { return static_cast<Decoder*>(user)->source->size; }

sf_count_t VioSeek(sf_count_t offset, int whence, void* user)
{
    auto* d = static_cast<Decoder*>(user);
    const sf_count_t size = d->source->size;
    const sf_count_t base = whence == SEEK_CUR ? d->pos : whence == SEEK_END ? size : 0;
    if (offset < -base || offset > size - base)
        return -1;
    d->pos = base + offset;
    return d->pos;
}

sf_count_t VioRead(void* ptr, sf_count_t count, void* user)
{
    auto* d = static_cast<Decoder*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, d->source->size - d->pos);
    const sf_count_t got = ReadAt(*d->source, d->pos, ptr, n);
    // A file cut short meanwhile ends the sound there.
    d->cut |= got < n;
    d->pos += got;
    return got;
}

sf_count_t VioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t VioTell(void* user) { return static_cast<Decoder*>(user)->pos; }

SF_VIRTUAL_IO g_vio = {VioLength, VioSeek, VioRead, VioWrite, VioTell};

// The next piece of the sound, at most `frames` frames in the channels played, into d.decoded;
// 0 frames at its end.
long Decode(Decoder& d, long frames)
{
    const int ch = d.info.channels;
    d.decoded.resize(static_cast<size_t>(kChunkFrames * ch));
    sf_count_t want = std::min<sf_count_t>(frames, kChunkFrames);
    if (d.length >= 0)
        want = std::min(want, d.length - d.at);
    const sf_count_t got = want > 0 ? Sf()->sf_readf_float(d.sf, d.decoded.data(), want) : 0;
    if (got <= 0)
        return 0;
    d.at += got;
    for (sf_count_t f = 0; d.keep < ch && f < got; ++f)
        std::copy_n(&d.decoded[f * ch], d.keep, &d.decoded[f * d.keep]);
    return static_cast<long>(got);
}

// The converter's input.
size_t Feed(void* user, soxr_in_t* data, size_t requested)
{
    auto& d = *static_cast<Decoder*>(user);
    const long got = Decode(d, static_cast<long>(requested));
    *data = d.decoded.data();
    return static_cast<size_t>(got);
}

// The frames an open WAV sound holds by its "fact" chunk, as libsndfile found it; -1 without one.
sf_count_t FactFrames(SNDFILE* sf)
{
    SF_CHUNK_INFO chunk{};
    std::memcpy(chunk.id, "fact", 4);
    chunk.id_size = 4;
    uint8_t v[4] = {};
    chunk.data = v;
    chunk.datalen = sizeof v;
    SF_CHUNK_ITERATOR* it = Sf()->sf_get_chunk_iterator(sf, &chunk);
    if (!it || Sf()->sf_get_chunk_data(it, &chunk) != SF_ERR_NO_ERROR || chunk.datalen < sizeof v)
        return -1;
    return v[0] | v[1] << 8 | v[2] << 16 | static_cast<sf_count_t>(v[3]) << 24;
}

// Whether the WAV form holds whole frames (PCM, float, u-law, A-law): any "fact" chunk of theirs may be stale.
bool Plain(int format)
{
    const int sub = format & SF_FORMAT_SUBMASK;
    return (sub >= SF_FORMAT_PCM_S8 && sub <= SF_FORMAT_DOUBLE) || sub == SF_FORMAT_ULAW || sub == SF_FORMAT_ALAW;
}

// A reading of the sound in the source from its first frame; null when libsndfile refuses it.
std::unique_ptr<Decoder> OpenDecoder(std::shared_ptr<const Source> source)
{
    auto d = std::make_unique<Decoder>(std::move(source));
    d->sf = Sf()->sf_open_virtual(&g_vio, SFM_READ, &d->info, d.get());
    if (!d->sf || d->info.channels <= 0)
        return nullptr;
    d->keep = std::min(d->info.channels, 2);
    // A compressed form pads its last block, and what libsndfile decodes of the padding is no
    // sound: GSM 6.10's can click at full scale. It plays as long as its fact chunk says.
    if (const sf_count_t fact = Plain(d->info.format) ? -1 : FactFrames(d->sf); fact >= 0 && fact < d->info.frames)
        d->length = fact;
    return d;
}

// The reading that plays the sound from its first frame, with a converter when its rate is not the
// output's: the one it was opened with, until that has played; after, the sound opened anew, which
// must still be the same form (its file may have been rewritten meanwhile). Null when there is none.
// A file is read and the converter's filters are made: never called holding the lock.
std::unique_ptr<Decoder> Place(std::unique_ptr<Decoder> d, std::shared_ptr<const Source> source,
                               const SF_INFO& info, int rate)
{
    if (!d)
        d = OpenDecoder(std::move(source));
    if (!d || d->info.format != info.format || d->info.samplerate != info.samplerate ||
        d->info.channels != info.channels)
        return nullptr;
    if (info.samplerate != rate) {
        const SoxrApi* soxr = Soxr();
        if (!soxr)
            return nullptr;
        // Flat to 97 % of the lower Nyquist frequency, and as clean as a float source.
        soxr_quality_spec_t quality = soxr->soxr_quality_spec(SOXR_VHQ, 0);
        quality.passband_end = 0.97;
        soxr_error_t error = nullptr;
        d->conv = soxr->soxr_create(info.samplerate, rate, static_cast<unsigned>(d->keep), &error, nullptr, &quality,
                                    nullptr);
        if (!d->conv || error || soxr->soxr_set_input_fn(d->conv, Feed, d.get(), kChunkFrames))
            return nullptr;
    }
    return d;
}

struct Library {
    std::mutex m; // guards everything below; held by the audio thread while it mixes
    std::map<HSTREAM, std::unique_ptr<Stream>> streams;
    std::vector<std::unique_ptr<Stream>> leaving; // freed while heard: they fade out first
    HSTREAM next = 1;
    bool initialised = false; // by VXMP_Init, which found a device
    bool started = false; // by VXMP_Start
    std::string name; // of the device; empty for the default
    SDL_AudioSpec want{};
    // The output, opened by `keeper` with the first sound and closed when nothing has sounded for
    // a while: an open device keeps SDL's audio thread, the sound server and the card awake.
    SDL_AudioDeviceID device = 0;
    std::chrono::steady_clock::time_point lastSound;
    std::thread keeper;
    std::condition_variable wake; // the keeper's
    bool quit = false;
    // The audio thread's scratch.
    std::vector<Stream*> heard;

    ~Library() { Shutdown(); }

    long FadeFrames() const { return want.freq / 200; } // 5 ms

    // Heard, or fading out (the streams freed while heard among them).
    bool AnySounding() const
    {
        return std::any_of(streams.begin(), streams.end(), [](const auto& e) { return e.second->Sounding(); }) ||
               std::any_of(leaving.begin(), leaving.end(), [](const auto& s) { return s->Sounding(); });
    }

    // Silences every stream and frees those leaving; false when the library was not started.
    bool Shutdown()
    {
        {
            std::lock_guard lock(m);
            if (!initialised)
                return false;
            quit = true;
        }
        wake.notify_all();
        keeper.join();
        std::lock_guard lock(m);
        initialised = started = quit = false;
        leaving.clear();
        for (auto& [handle, s] : streams) {
            s->playing = s->ready = false;
            s->level.MoveTo(0, 0);
            s->dec.reset();
        }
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

// Moves the stream's gain to target: over `frames` once it is heard, at once before.
void Glide(const Library& lib, Stream& s, float target, long frames)
{
    s.level.MoveTo(target, lib.device && !s.fresh ? frames : 0);
}

// Silences the stream: over a fade when it is heard, at once when it is not yet.
void Silence(const Library& lib, Stream& s)
{
    s.playing = false;
    Glide(lib, s, 0, lib.FadeFrames());
}

// What is heard of the stream fades out on its own, as a switch to another sound: the mixer frees it
// once it is silent.
void FadeAway(Library& lib, std::unique_ptr<Stream> s)
{
    if (s->Sounding()) {
        Silence(lib, *s);
        if (s->Sounding())
            lib.leaving.push_back(std::move(s));
    }
}

// Makes the reading's `ahead` hold `frames` frames, fewer only at the sound's end.
void Pull(Decoder& d, long frames)
{
    const long have = d.Ahead();
    if (have >= frames || d.ended)
        return;
    const size_t keep = static_cast<size_t>(d.keep);
    d.ahead.resize(static_cast<size_t>(frames) * keep);
    float* to = d.ahead.data() + static_cast<size_t>(have) * keep;
    long got = 0;
    if (d.conv)
        got = static_cast<long>(Soxr()->soxr_output(d.conv, to, static_cast<size_t>(frames - have)));
    else
        for (long n; have + got < frames && (n = Decode(d, frames - have - got)) > 0; got += n)
            std::copy_n(d.decoded.data(), n * d.keep, to + static_cast<size_t>(got) * keep);
    d.ahead.resize(static_cast<size_t>(have + got) * keep);
    d.ended = have + got < frames;
}

// Adds the stream's next `frames` frames to `mix`, at its level.
void MixStream(Library& lib, Stream& s, float* mix, long frames)
{
    Decoder& d = *s.dec;
    // A fade's length is made ahead of what plays: where its file was cut short, the sound fades
    // out over its last frames, as at a stop.
    const long fade = lib.FadeFrames();
    Pull(d, frames + fade);
    const long left = d.Ahead();
    long fadeAt = -1;
    if (d.ended && d.cut)
        fadeAt = s.playing ? std::max(0L, left - fade) : s.level.Left() > left ? 0 : -1;
    // A fade-out takes only what it plays, so that a resume goes on from there.
    const long wanted = s.playing ? frames : std::min(frames, s.level.Left());
    const long got = std::min(wanted, left);
    // A mono sound plays on both channels.
    const size_t keep = static_cast<size_t>(d.keep), channels = kOutChannels;
    for (size_t f = 0; f < static_cast<size_t>(got); ++f) {
        if (static_cast<long>(f) == fadeAt) {
            s.playing = s.ready = false;
            s.level.MoveTo(0, left - fadeAt);
        }
        const float gain = s.level.Next();
        for (size_t c = 0; c < channels; ++c)
            mix[f * channels + c] += gain * d.ahead[f * keep + std::min(c, keep - 1)];
    }
    d.ahead.erase(d.ahead.begin(), d.ahead.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(got) * keep));
    if (got < wanted) {
        s.playing = s.ready = false;
        s.level.MoveTo(0, 0);
    }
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
    // A device being closed plays nothing more: what starts meanwhile waits for the next one.
    if (!lib.device)
        return;
    std::vector<Stream*>& heard = lib.heard;
    heard.clear();
    for (auto& [id, s] : lib.streams)
        heard.push_back(s.get());
    for (auto& s : lib.leaving)
        heard.push_back(s.get());
    std::erase_if(heard, [](const Stream* s) { return !s->Sounding(); });
    // A sound that starts waits for those fading out: a switch never plays two at once.
    long quiet = 0;
    for (const Stream* s : heard)
        if (!s->playing && !s->fresh)
            quiet = std::max(quiet, std::min(frames, s->level.Left()));
    for (Stream* s : heard) {
        const long from = s->fresh ? quiet : 0;
        s->fresh = false;
        MixStream(lib, *s, mix + from * kOutChannels, frames - from);
    }
    // The keeper waits for the last fade to end before it closes the output.
    if (!heard.empty() && std::none_of(heard.begin(), heard.end(), [](const Stream* s) { return s->Sounding(); }))
        lib.wake.notify_all();
    std::erase_if(lib.leaving, [](const auto& s) { return !s->Sounding(); });
    for (size_t i = 0; i < n; ++i)
        mix[i] = std::clamp(mix[i], -1.0f, 1.0f);
    if (!heard.empty())
        lib.lastSound = std::chrono::steady_clock::now();
}

// SDL's audio and the device; 0 when there is none. Never called holding the lock: the device's
// calls wait for the audio thread, which takes it.
SDL_AudioDeviceID OpenOutput(const std::string& name, const SDL_AudioSpec& want)
{
    const SdlApi* sdl = Sdl();
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = sdl->SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &want, &have, 0);
    if (!id)
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return id;
}

// All of SDL's audio goes: with it its threads (ALSA's device watch wakes ten times a second).
void CloseOutput(SDL_AudioDeviceID id)
{
    Sdl()->SDL_CloseAudioDevice(id);
    Sdl()->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Calls `call` without the lock.
template <class F>
void Unlocked(std::unique_lock<std::mutex>& lock, F&& call)
{
    lock.unlock();
    call();
    lock.lock();
}

// What still sounds fades out before the output closes: cut, it would click. The mixer plays the
// fades meanwhile and tells when they have ended; a few buffers at most are waited for.
void FadeOutAll(Library& lib, std::unique_lock<std::mutex>& lock)
{
    for (auto& [handle, s] : lib.streams)
        if (s->playing)
            Silence(lib, *s);
    lib.wake.wait_for(lock, std::chrono::milliseconds(200), [&] { return !lib.AnySounding(); });
}

// The keeper's thread: it opens the output in the background when a sound starts, runs it, and
// closes it once nothing has sounded for kIdleClose, or at once when the library stops.
void Keep(Library& lib)
{
    std::unique_lock lock(lib.m);
    while (!lib.quit) {
        const bool wanted = lib.started && lib.AnySounding();
        const auto now = std::chrono::steady_clock::now();
        if (wanted && !lib.device) {
            SDL_AudioDeviceID id = 0;
            Unlocked(lock, [&] { id = OpenOutput(lib.name, lib.want); });
            lib.device = id;
            lib.lastSound = now;
            if (id) {
                Unlocked(lock, [&] { Sdl()->SDL_PauseAudioDevice(id, 0); });
                continue;
            }
            // Gone meanwhile: what was to play ends, as at its end.
            lib.leaving.clear();
            for (auto& [handle, s] : lib.streams) {
                s->playing = false;
                s->level.MoveTo(0, 0);
            }
        } else if (lib.device && !wanted && (!lib.started || now - lib.lastSound >= kIdleClose)) {
            FadeOutAll(lib, lock);
            if (lib.started && lib.AnySounding())
                continue; // started again meanwhile
            const SDL_AudioDeviceID id = std::exchange(lib.device, 0);
            Unlocked(lock, [&] { CloseOutput(id); });
        } else if (lib.device) {
            lib.wake.wait_until(lock, lib.lastSound + kIdleClose);
        } else {
            lib.wake.wait(lock);
        }
    }
    if (lib.device)
        FadeOutAll(lib, lock);
    if (const SDL_AudioDeviceID id = std::exchange(lib.device, 0))
        Unlocked(lock, [&] { CloseOutput(id); });
    // SDL keeps an error text for each thread that had one.
    Sdl()->SDL_TLSCleanup();
}

// The file stays open while the stream lives; it plays from `offset`, to its end or for `length` bytes.
bool UseFile(int fd, int64_t offset, int64_t length, Source& src)
{
    src.fd = fd;
    if (src.fd < 0 || ::fstat(fd, &src.found) != 0 || !S_ISREG(src.found.st_mode))
        return false;
    const int64_t size = src.found.st_size;
    if (offset < 0 || offset > size)
        return false;
    src.base = offset;
    src.size = length > 0 ? std::min(length, size - offset) : size - offset;
    return true;
}

bool OpenFile(const char* path, int64_t offset, int64_t length, Source& src)
{
    int64_t size = 0;
    int err = 0;
    return UseFile(FileIO_OpenRead(path, size, err), offset, length, src);
}

// The stream's own descriptor of the same regular file.
bool ShareFile(int fd, int64_t offset, int64_t length, Source& src)
{
    return UseFile(::fcntl(fd, F_DUPFD_CLOEXEC, 0), offset, length, src);
}

// The rates played. Slower ones are no sound anyone recorded; faster ones the converter could not
// take in real time (a hostile file's 2 GHz would hold the mixer for seconds at every buffer).
constexpr int kMinRate = 1000, kMaxRate = 768000;

bool Accepted(const SF_INFO& info, bool riff)
{
    const int type = info.format & SF_FORMAT_TYPEMASK, sub = info.format & SF_FORMAT_SUBMASK;
    return info.samplerate >= kMinRate && info.samplerate <= kMaxRate &&
           (((type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX) && riff) ||
            (type == SF_FORMAT_MPEG && sub == SF_FORMAT_MPEG_LAYER_III));
}

// Opens the sound in the stream's source; false when it is refused. Every form accepted here plays,
// and again from its start (Place).
bool Open(Stream& s)
{
    char head[4] = {};
    const bool riff = s.source->size >= 4 && ReadAt(*s.source, 0, head, 4) == 4 && std::memcmp(head, "RIFF", 4) == 0;
    s.opened = OpenDecoder(s.source);
    if (!s.opened || !Accepted(s.opened->info, riff))
        return false;
    s.info = s.opened->info;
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
bool MemorySized(int64_t length, Source& src)
{
    src.size = length;
    return length > 0 && length <= INT32_MAX;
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
        if (lib.initialised || frequency < 8000 || frequency > 192000)
            return false;
    }
    // SDL's own SIGINT and SIGTERM handlers only queue a quit event nobody reads: the
    // program takes the termination signals itself.
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = AUDIO_F32SYS;
    want.channels = kOutChannels;
    want.samples = kBufferFrames;
    want.callback = Mix;
    want.userdata = &lib;
    // -1 is the default device; 1 and up name the devices in SDL's order.
    const char* found = device > 0 ? sdl->SDL_GetAudioDeviceName(device - 1, 0) : nullptr;
    const std::string name = found ? found : "";
    // Opened only to prove it is there: the keeper opens it again with the first sound.
    const SDL_AudioDeviceID id = (device == -1 || found) ? OpenOutput(name, want) : 0;
    if (id)
        CloseOutput(id);
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!id)
        return false;
    std::lock_guard lock(lib.m);
    lib.initialised = true;
    lib.name = name;
    lib.want = want;
    lib.keeper = std::thread(Keep, std::ref(lib));
    return true;
}

bool VXMP_Start()
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    lib.started = lib.initialised;
    lib.wake.notify_all();
    return lib.initialised;
}

bool VXMP_Stop()
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    lib.started = false;
    lib.wake.notify_all();
    return lib.initialised;
}

bool VXMP_Free() { return Lib().Shutdown(); }

HSTREAM VXMP_StreamCreateFile(int32_t source, const void* file, int64_t offset, int64_t length, int32_t)
{
    if (!file || !Sf())
        return 0;
    auto s = std::make_unique<Stream>();
    if (source == 1) {
        if (!MemorySized(length, *s->source))
            return 0;
        const auto* p = static_cast<const uint8_t*>(file);
        s->source->bytes.assign(p, p + length);
    } else if (source != 0 || !OpenFile(static_cast<const char*>(file), offset, length, *s->source)) {
        return 0;
    }
    return Open(*s) ? Add(std::move(s)) : 0;
}

HSTREAM VXMP_StreamCreateShared(int fd, int64_t offset, int64_t length)
{
    auto s = std::make_unique<Stream>();
    return Sf() && ShareFile(fd, offset, length, *s->source) && Open(*s) ? Add(std::move(s)) : 0;
}

HSTREAM VXMP_StreamTakeBytes(std::vector<uint8_t>& bytes)
{
    auto s = std::make_unique<Stream>();
    if (!Sf() || !MemorySized(static_cast<int64_t>(bytes.size()), *s->source))
        return 0;
    s->source->bytes.swap(bytes);
    if (Open(*s))
        return Add(std::move(s));
    // A refused sound's bytes go back.
    s->source->bytes.swap(bytes);
    return 0;
}

bool VXMP_StreamFree(HSTREAM stream)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    auto it = lib.streams.find(stream);
    if (it == lib.streams.end())
        return false;
    // The audio thread frees it once it has faded out.
    FadeAway(lib, std::move(it->second));
    lib.streams.erase(it);
    return true;
}

bool VXMP_ChannelPlay(HSTREAM stream, int32_t restart)
{
    Library& lib = Lib();
    std::unique_ptr<Decoder> placed, old; // freed without the lock
    std::unique_lock lock(lib.m);
    Stream* s = Find(lib, stream);
    if (!s || !lib.initialised)
        return false;
    // A file written over meanwhile is read anew: what the stream holds of it is stale.
    const bool rewritten = s->source->Rewritten();
    if (restart || !s->ready || rewritten) {
        // Meanwhile the mixer goes on: held by a slow disk, it would miss its buffers.
        const std::shared_ptr<const Source> source = s->source;
        const SF_INFO info = s->info;
        const int rate = lib.want.freq;
        placed = std::move(s->opened);
        Unlocked(lock, [&] { placed = Place(std::move(placed), source, info, rate); });
        // Freed, or the output ended or made anew, meanwhile.
        s = Find(lib, stream);
        if (!s || !lib.initialised || lib.want.freq != rate)
            return false;
        if (!s->Sounding()) {
            old = std::move(s->dec);
            s->ready = false;
        }
        // Refused, it is tried anew at the next play.
        if (!placed)
            return false;
        if (s->dec) {
            // What is heard of it fades out first.
            auto heard = std::make_unique<Stream>();
            heard->dec = std::move(s->dec);
            heard->playing = s->playing;
            heard->fresh = s->fresh;
            heard->level = s->level;
            FadeAway(lib, std::move(heard));
        }
        s->dec = std::move(placed);
        s->ready = true;
        // Its own first frame, as it is.
        s->level.MoveTo(static_cast<float>(s->volume) / 100.0f, 0);
        s->fresh = true;
    } else {
        // Resumed: it fades in, or back in from where its fade-out is.
        s->fresh = !s->Sounding();
        s->level.MoveTo(static_cast<float>(s->volume) / 100.0f, lib.FadeFrames());
    }
    s->playing = true;
    // The output opens with the first sound.
    lib.wake.notify_all();
    return true;
}

bool VXMP_ChannelStop(HSTREAM stream)
{
    Library& lib = Lib();
    std::lock_guard lock(lib.m);
    Stream* s = Find(lib, stream);
    if (s && s->playing)
        Silence(lib, *s);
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
    if (volume != -1 && volume != s->volume) {
        s->volume = volume;
        // Over one buffer while heard; a fade-out goes on to silence.
        if (s->playing)
            Glide(lib, *s, static_cast<float>(volume) / 100.0f, kBufferFrames);
    }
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
