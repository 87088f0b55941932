#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iterator>
#include <numbers>
#include <random>
#include <semaphore>
#include <set>
#include <thread>
#include <utility>

#include "platform/sound/vxmp.h"
#include "support/scoped_env.h"
#include "support/sound_files.h"
#include "support/spectrum.h"
#include "support/temp_dir.h"

namespace {

// The first file read made on this thread waits, once it has said so, until it is let go.
std::atomic<std::thread::id> g_holdRead;
std::binary_semaphore g_readHeld{0}, g_readLetGo{0};

} // namespace

extern "C" ssize_t pread(int fd, void* buf, size_t n, off_t offset)
{
    if (g_holdRead.load() == std::this_thread::get_id()) {
        g_holdRead = std::thread::id();
        g_readHeld.release();
        g_readLetGo.acquire();
    }
    static auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(::dlsym(RTLD_NEXT, "pread"));
    return real(fd, buf, n, offset);
}

namespace {

// The file SDL's disk driver writes while a test listens, and the device's opening of it while it is open.
std::atomic<const std::string*> g_diskFile;
std::atomic<FILE*> g_diskStream;
// Once set, the device's next write waits, once it has said so, until it is let go: the mixer is held
// (it mixes the next buffer only after this one is written), not the library's lock.
std::atomic<bool> g_holdWrite;
std::binary_semaphore g_writeHeld{0}, g_writeLetGo{0};

} // namespace

// SDL's disk driver empties its file each time the device opens, and the output closes when silent and
// opens again with the next sound: the listened file is added to instead, so it holds what every opening played.
extern "C" FILE* fopen64(const char* path, const char* mode)
{
    static auto real = reinterpret_cast<FILE* (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "fopen64"));
    const std::string* disk = g_diskFile.load();
    if (!disk || *disk != path || std::strcmp(mode, "wb") != 0)
        return real(path, mode);
    FILE* f = real(path, "ab");
    g_diskStream = f;
    return f;
}

extern "C" size_t fwrite(const void* data, size_t size, size_t n, FILE* stream)
{
    if (stream == g_diskStream.load() && g_holdWrite.exchange(false)) {
        g_writeHeld.release();
        g_writeLetGo.acquire();
    }
    static auto real = reinterpret_cast<size_t (*)(const void*, size_t, size_t, FILE*)>(::dlsym(RTLD_NEXT, "fwrite"));
    return real(data, size, n, stream);
}

extern "C" int fclose(FILE* stream)
{
    static auto real = reinterpret_cast<int (*)(FILE*)>(::dlsym(RTLD_NEXT, "fclose"));
    const int closed = real(stream);
    FILE* disk = stream;
    g_diskStream.compare_exchange_strong(disk, nullptr);
    return closed;
}

namespace {

HSTREAM FromMemory(const std::vector<uint8_t>& bytes)
{
    return VXMP_StreamCreateFile(1, bytes.data(), 0, static_cast<int64_t>(bytes.size()), 0);
}

int32_t Freq(HSTREAM s)
{
    int32_t freq = 0;
    VXMP_ChannelGetAttributes(s, &freq, nullptr, nullptr);
    return freq;
}

// The tests run with SDL's dummy driver (see tests/CMakeLists.txt), which plays in real time.
class VxmpOutput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(VXMP_Init(-1, 44100, 0, 0, nullptr)); VXMP_Start(); }
    void TearDown() override { VXMP_Free(); }
};

bool EndsWithin(HSTREAM s, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (VXMP_ChannelIsActive(s) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !VXMP_ChannelIsActive(s);
}

// One buffer of the mixer in the disk driver's file: 1024 frames of 32-bit float stereo.
constexpr size_t kBufferBytes = 1024 * 2 * sizeof(float);

// SDL's disk driver playing into `file`, `delay` ms a buffer, while the object lives.
class DiskOutput {
public:
    DiskOutput(const std::string& file, const char* delay)
        : file_(file), driver_("SDL_AUDIODRIVER", "disk"), to_("SDL_DISKAUDIOFILE", file),
          delay_("SDL_DISKAUDIODELAY", delay)
    {
        g_diskFile = &file_;
    }
    ~DiskOutput()
    {
        g_diskFile = nullptr;
        g_diskStream = nullptr;
    }
    DiskOutput(const DiskOutput&) = delete;
    DiskOutput& operator=(const DiskOutput&) = delete;

private:
    const std::string file_;
    ScopedEnv driver_, to_, delay_;
};

// The bytes in the file so far: 0 before it is made.
size_t Written(const std::string& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<size_t>(size);
}

// Waits until the disk driver has written `buffers` buffers more: a step of a script is heard, at any
// load of the machine. False if it has not within 10 s.
bool WaitBuffers(const std::string& file, size_t buffers)
{
    const size_t until = Written(file) + buffers * kBufferBytes;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Written(file) < until && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Written(file) >= until;
}

// Waits until the disk driver's file holds sound after its first `from` bytes. False if it has not within 10 s.
bool WaitSound(const std::string& file, size_t from)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<float> piece(4096);
    bool heard = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fd >= 0 && !heard && std::chrono::steady_clock::now() < limit) {
        const ssize_t n = ::pread(fd, piece.data(), piece.size() * sizeof(float), static_cast<off_t>(from));
        const size_t got = n > 0 ? static_cast<size_t>(n) / sizeof(float) : 0;
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        heard = std::any_of(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got),
                            [](float x) { return x != 0.0f; });
        from += got * sizeof(float);
    }
    if (fd >= 0)
        ::close(fd);
    return heard;
}

// What the device plays while `script` runs, caught by SDL's disk driver in `file`: 32-bit float
// stereo at 44100 Hz, a few times faster than real time.
std::vector<float> Heard(const std::string& file, const std::function<void()>& script)
{
    DiskOutput disk(file, "2");
    if (!VXMP_Init(-1, 44100, 0, 0, nullptr))
        return {};
    // The device was opened to be found: what it wrote then, and the file's last listener's, is not heard.
    ::close(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    VXMP_Start();
    script();
    VXMP_Free();
    const std::vector<uint8_t> bytes = FileBytes(file);
    std::vector<float> out(bytes.size() / sizeof(float));
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// Plays the stream to its end.
void PlayThrough(HSTREAM s)
{
    if (VXMP_ChannelPlay(s, 0))
        EndsWithin(s, std::chrono::seconds(10));
}

// What the device plays of the sound. The stream reads the sound from memory, or is made by `open`.
std::vector<float> Played(const std::vector<uint8_t>& sound, const std::string& file,
                          const std::function<HSTREAM()>& open = {})
{
    return Heard(file, [&] {
        HSTREAM s = open ? open() : FromMemory(sound);
        PlayThrough(s);
        VXMP_StreamFree(s);
    });
}

// The first and the last frame that is not silent (-1 for silence).
std::pair<int64_t, int64_t> SoundSpan(const std::vector<float>& out)
{
    int64_t first = -1, last = -1;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f) {
            if (first < 0)
                first = static_cast<int64_t>(i / 2);
            last = static_cast<int64_t>(i / 2);
        }
    return {first, last};
}

// The largest step from one frame to the next in either channel, out of the silence before and into the
// silence after the device closed included.
float LargestStep(const std::vector<float>& out)
{
    float step = 0;
    for (size_t i = 0; i < out.size() + 2; ++i)
        step = std::max(step, std::fabs((i < out.size() ? out[i] : 0.0f) - (i >= 2 ? out[i - 2] : 0.0f)));
    return step;
}

// The parts of the output that sound, [first, last) frames, parted by at least a buffer of silence.
std::vector<std::pair<size_t, size_t>> Sounding(const std::vector<float>& out)
{
    std::vector<std::pair<size_t, size_t>> parts;
    for (size_t f = 0; f < out.size() / 2; ++f)
        if (out[2 * f] != 0.0f || out[2 * f + 1] != 0.0f) {
            if (parts.empty() || f - parts.back().second >= 1024)
                parts.push_back({f, f + 1});
            parts.back().second = f + 1;
        }
    return parts;
}

float Peak(const std::vector<float>& out)
{
    float peak = 0;
    for (float x : out)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

// The text of a file of /proc: empty when its thread has ended meanwhile.
std::string ProcText(const std::string& path)
{
    std::string text(4096, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, text.data(), text.size());
    if (fd >= 0)
        ::close(fd);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// The SDL audio threads of this process: one while a device is open.
int AudioThreads()
{
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        n += ProcText(task.path() / "comm").starts_with("SDLAudio");
    return n;
}

// Waits until the device has closed and all it played is in its file. False if it has not within 10 s.
bool WaitClosed()
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((AudioThreads() > 0 || g_diskStream.load()) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return AudioThreads() == 0 && !g_diskStream.load();
}

// The threads of this process.
std::set<std::string> Tasks()
{
    std::set<std::string> tasks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        tasks.insert(task.path().filename().string());
    return tasks;
}

// How often the thread has given up its processor: waited, slept or been woken.
long Waits(const std::string& task)
{
    const std::string text = ProcText("/proc/self/task/" + task + "/status");
    const size_t at = text.find("voluntary_ctxt_switches:");
    return at == std::string::npos ? -1 : std::stol(text.substr(at + 24));
}

// The sound with its "fact" chunk saying `frames`, as a stale one does.
std::vector<uint8_t> WithFact(std::vector<uint8_t> wav, uint32_t frames)
{
    const char id[] = "fact";
    const auto at = std::search(wav.begin(), wav.end(), id, id + 4);
    if (at == wav.end() || wav.end() - at < 12)
        return {};
    for (int i = 0; i < 4; ++i)
        at[8 + i] = static_cast<uint8_t>(frames >> (8 * i));
    return wav;
}

// Where the tone plays: the first and the last frame whose left sample is above the threshold
// (-1 for silence).
std::pair<int64_t, int64_t> ToneSpan(const std::vector<float>& out)
{
    int64_t first = -1, last = -1;
    for (size_t i = 0; i < out.size(); i += 2)
        if (std::fabs(out[i]) > 0.05f) {
            if (first < 0)
                first = static_cast<int64_t>(i / 2);
            last = static_cast<int64_t>(i / 2);
        }
    return {first, last};
}

} // namespace

// The program takes the termination signals itself: the output leaves them as they were.
TEST(Vxmp, StartingTheOutputTakesNoSignal)
{
    for (int signo : {SIGINT, SIGTERM})
        ::signal(signo, SIG_DFL);
    ASSERT_TRUE(VXMP_Init(-1, 44100, 0, 0, nullptr));
    VXMP_Start();
    for (int signo : {SIGINT, SIGTERM}) {
        struct sigaction now = {};
        ASSERT_EQ(::sigaction(signo, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << signo;
    }
    VXMP_Free();
}

TEST(Vxmp, AcceptsRiffWaveAndMp3Only)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t freq; // 0: refused
    } cases[] = {
        {"WAV mono", MakeSound(kWavFormat, 22050, 1, 0.1), 22050},
        {"WAV stereo", MakeSound(kWavFormat, 48000, 2, 0.1), 48000},
        {"WAV extensible", MakeSound(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 8000, 3, 0.1), 8000},
        {"WAV at 1000 Hz", MakeSound(kWavFormat, 1000, 1, 0.1), 1000},
        {"WAV at 768000 Hz", MakeSound(kWavFormat, 768000, 1, 0.01), 768000},
        // Converting it would hold the mixer longer than the buffer it fills.
        {"WAV at 1 MHz", MakeSound(kWavFormat, 1000000, 1, 0.01), 0},
        // Playing it would make the converter take half a gigabyte.
        {"WAV at 1 Hz", MakeSound(kWavFormat, 1, 2, 1024), 0},
        {"MP3", MakeSound(kMp3Format, 22050, 1, 0.2), 22050},
        {"FLAC", MakeSound(kFlacFormat, 44100, 1, 0.1), 0},
        {"AIFF", MakeSound(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, 0.1), 0},
        {"junk", std::vector<uint8_t>(500, 0x33), 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        const std::string path = dir / "s";
        SaveBytes(path, c.bytes);
        for (HSTREAM s : {FromMemory(c.bytes), VXMP_StreamCreateFile(0, path.c_str(), 0, 0, 0)}) {
            EXPECT_EQ(s != 0, c.freq != 0) << c.name;
            EXPECT_EQ(Freq(s), c.freq) << c.name;
            EXPECT_EQ(VXMP_StreamFree(s), c.freq != 0) << c.name;
        }
    }
    EXPECT_EQ(VXMP_StreamCreateFile(0, (dir / "missing").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(VXMP_StreamCreateFile(1, nullptr, 0, 10, 0), 0u);
    EXPECT_EQ(VXMP_StreamCreateFile(2, "x", 0, 1, 0), 0u);
}

TEST(Vxmp, FileStreamsReadTheirPartOfTheFile)
{
    const auto wav = MakeSound(kWavFormat, 22050, 1, 0.05);
    // 100 bytes before the sound and 50 after it. Filled in place: GCC 12 at -O2 takes the
    // inlined appends of a vector for overruns.
    std::vector<uint8_t> file(100 + wav.size() + 50, 0x33);
    std::copy(wav.begin(), wav.end(), file.begin() + 100);
    std::fill(file.end() - 50, file.end(), 0x44);
    TempDir dir;
    const std::string path = dir / "f";
    SaveBytes(path, file);
    const auto size = static_cast<int64_t>(file.size()), n = static_cast<int64_t>(wav.size());
    struct Case {
        int64_t offset, length;
        int32_t freq; // 0: refused
    } cases[] = {
        {100, n, 22050}, {100, 0, 22050}, {100, size, 22050}, // to the file's end
        {0, 0, 0}, {101, n, 0}, {100, 20, 0}, {size, 0, 0}, {size + 1, 0, 0}, {-1, 0, 0},
    };
    for (const Case& c : cases) {
        HSTREAM s = VXMP_StreamCreateFile(0, path.c_str(), c.offset, c.length, 0);
        EXPECT_EQ(Freq(s), c.freq) << c.offset << ", " << c.length;
        VXMP_StreamFree(s);
    }
}

TEST(Vxmp, WithoutADeviceStreamsOpenButStaySilent)
{
    HSTREAM s = FromMemory(MakeSound(kWavFormat, 11025, 1, 0.1));
    ASSERT_NE(s, 0u);
    EXPECT_FALSE(VXMP_Start());
    EXPECT_FALSE(VXMP_ChannelPlay(s, 0));
    EXPECT_EQ(VXMP_ChannelIsActive(s), 0);
    EXPECT_EQ(Freq(s), 11025);
    EXPECT_FALSE(VXMP_Free());
    VXMP_StreamFree(s);
}

TEST(Vxmp, DamagedSoundsEndCleanly)
{
    const auto wav = MakeSound(kWavFormat, 22050, 1, 0.01), mp3 = MakeSound(kMp3Format, 22050, 1, 0.05);
    // With a fact chunk, which is read too.
    const auto gsm = MakeSound(SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, 0.05);
    // A damaged sound is refused, or opens as a sound of 1000 to 768000 Hz that frees.
    auto opens = [](const std::vector<uint8_t>& bytes) {
        const HSTREAM s = FromMemory(bytes);
        EXPECT_TRUE(s == 0 || (Freq(s) >= 1000 && Freq(s) <= 768000)) << Freq(s);
        EXPECT_EQ(VXMP_StreamFree(s), s != 0);
        return s != 0;
    };
    std::mt19937 rng(3);
    for (const auto& file : {wav, mp3, gsm}) {
        for (size_t n = 1; n < file.size(); n += 7) {
            const bool opened = opens(std::vector<uint8_t>(file.begin(), file.begin() + n));
            // Shorter than a RIFF header (12 bytes) or a frame of MP3: nothing to open.
            EXPECT_TRUE(n >= 12 || !opened) << n;
        }
        for (int round = 0; round < 200; ++round) {
            auto bad = file;
            bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            opens(bad);
        }
    }
}

TEST_F(VxmpOutput, PlaysToTheEndAndAgain)
{
    HSTREAM s = FromMemory(MakeSound(kMp3Format, 22050, 2, 0.2));
    ASSERT_NE(s, 0u);
    EXPECT_FALSE(VXMP_Init(-1, 44100, 0, 0, nullptr)); // once only
    ASSERT_TRUE(VXMP_ChannelPlay(s, 0));
    EXPECT_EQ(VXMP_ChannelIsActive(s), 1);
    EXPECT_TRUE(EndsWithin(s, std::chrono::seconds(5)));
    // After its end it plays again from the start.
    ASSERT_TRUE(VXMP_ChannelPlay(s, 0));
    EXPECT_EQ(VXMP_ChannelIsActive(s), 1);
    EXPECT_TRUE(VXMP_ChannelStop(s));
    EXPECT_EQ(VXMP_ChannelIsActive(s), 0);
    EXPECT_TRUE(VXMP_StreamFree(s));
    EXPECT_EQ(VXMP_ChannelIsActive(s), 0);
    EXPECT_FALSE(VXMP_ChannelPlay(s, 0));
}

TEST_F(VxmpOutput, MemoryStreamsKeepTheirOwnCopy)
{
    auto bytes = std::make_unique<std::vector<uint8_t>>(MakeSound(kWavFormat, 8000, 1, 0.2));
    HSTREAM s = FromMemory(*bytes);
    bytes.reset(); // the sanitizers catch any read of the freed bytes
    ASSERT_TRUE(VXMP_ChannelPlay(s, 0));
    EXPECT_TRUE(EndsWithin(s, std::chrono::seconds(5)));
    VXMP_StreamFree(s);
}

TEST_F(VxmpOutput, Attributes)
{
    HSTREAM s = FromMemory(MakeSound(kWavFormat, 16000, 1, 0.1));
    int32_t freq = 0, volume = 0, pan = 7;
    ASSERT_TRUE(VXMP_ChannelGetAttributes(s, &freq, &volume, &pan));
    EXPECT_EQ(freq, 16000);
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(pan, 0);
    struct Case {
        int32_t freq, volume, pan;
        bool ok;
        int32_t after;
    } cases[] = {
        {-1, 0, -101, true, 0},    {-1, 100, -101, true, 100}, {-1, 40, -101, true, 40},
        {-1, -1, -101, true, 40},  {-1, 101, -101, false, 40}, {-1, -2, -101, false, 40},
        {22050, 10, -101, false, 40}, {-1, 10, 0, false, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VXMP_ChannelSetAttributes(s, c.freq, c.volume, c.pan), c.ok) << c.volume;
        VXMP_ChannelGetAttributes(s, nullptr, &volume, nullptr);
        EXPECT_EQ(volume, c.after) << c.volume;
    }
    VXMP_StreamFree(s);
    EXPECT_FALSE(VXMP_ChannelSetAttributes(s, -1, 50, -101));
    EXPECT_FALSE(VXMP_ChannelGetAttributes(s, &freq, &volume, &pan));
}

TEST_F(VxmpOutput, StreamsFreedWhilePlaying)
{
    // Freed one by one while the audio thread goes on mixing the others.
    const auto wav = MakeSound(kWavFormat, 22050, 2, 2.0);
    std::vector<HSTREAM> streams;
    for (int i = 0; i < 16; ++i) {
        streams.push_back(FromMemory(wav));
        ASSERT_TRUE(VXMP_ChannelPlay(streams.back(), 0));
    }
    for (HSTREAM s : streams) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(VXMP_ChannelIsActive(s), 1);
        EXPECT_TRUE(VXMP_StreamFree(s));
        EXPECT_EQ(VXMP_ChannelIsActive(s), 0);
    }
    // The device closed under a playing stream leaves it silent, and it frees afterwards.
    HSTREAM s = FromMemory(wav);
    ASSERT_TRUE(VXMP_ChannelPlay(s, 0));
    EXPECT_TRUE(VXMP_Free());
    EXPECT_EQ(VXMP_ChannelIsActive(s), 0);
    EXPECT_TRUE(VXMP_StreamFree(s));
}

// Every rate and channel count plays frame for frame as long as the sound is, and keeps its band: a
// tone at 0.9 of the lower Nyquist frequency comes out at its level. Its phase puts no sample at
// zero, so that the first and last frame of the sound are not silent.
TEST(Vxmp, EveryRateAndChannelCountPlaysItsLengthAndBand)
{
    TempDir dir;
    for (int rate : {1000, 8000, 11025, 22050, 32000, 44100, 48000, 96000, 192000})
        for (int channels : {1, 2})
        for (double seconds : {0.25, 1.0}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channels, " << seconds << " s");
            const double tone = 0.9 * std::min(rate, 44100) / 2;
            const auto sound = MakeSound(kWavFormat, rate, channels, seconds, tone, std::numbers::pi / 4);
            const std::vector<float> out = Played(sound, dir / "out");
            const auto [first, last] = SoundSpan(out);
            ASSERT_GE(first, 0);
            const auto frames = static_cast<int64_t>(rate * seconds);
            EXPECT_EQ(last - first + 1, frames * 44100 / rate);
            // Both channels play it.
            EXPECT_EQ(out[2 * last], out[2 * last + 1]);
            const size_t middle = static_cast<size_t>(first + last) / 2, n = 8192;
            for (size_t channel : {0, 1}) {
                const double level = ToneLevel(out, 2 * (middle - n / 2) + channel, 2, n, 44100, tone);
                EXPECT_NEAR(20 * std::log10(level / 0.5), 0.0, 0.1) << "channel " << channel;
            }
        }
}

// At the output's own rate a sound plays as it is, sample for sample (a mono one on both channels).
TEST(Vxmp, SoundsAtTheOutputsRatePlayAsTheyAre)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
    TempDir dir;
    for (int format : {kWavFormat, SF_FORMAT_WAV | SF_FORMAT_FLOAT})
        for (int channels : {1, 2}) {
            SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << ", " << channels << " channels");
            std::vector<float> samples(static_cast<size_t>(11025 * channels));
            for (float& x : samples)
                x = noise(rng);
            samples[0] = 0.5f; // the sound's start is found by its first sample
            const auto sound = WriteSound(format, 44100, channels, samples);
            const std::vector<float> source = ReadSound(sound), out = Played(sound, dir / "out");
            const auto [first, last] = SoundSpan(out);
            ASSERT_GE(first, 0);
            const size_t frames = source.size() / static_cast<size_t>(channels), from = static_cast<size_t>(first);
            ASSERT_EQ(static_cast<size_t>(last - first + 1), frames);
            size_t differ = 0;
            for (size_t f = 0; f < frames; ++f)
                for (size_t c = 0; c < 2; ++c)
                    differ += out[2 * (from + f) + c] != source[f * static_cast<size_t>(channels) + std::min<size_t>(c, channels - 1)];
            EXPECT_EQ(differ, 0u);
        }
}

// Every form of WAV and MP3 plays, and again from its start after its end, opened anew (GSM 6.10 and
// G.721 cannot seek).
TEST(Vxmp, EveryFormPlaysAndPlaysAgain)
{
    // An ID3v2.3 tag with a title before the MP3's first frame.
    const std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 15, 'T', 'I', 'T', '2', 0, 0, 0, 5, 0, 0, 0, 'T', 'o', 'n', 'e'};
    auto tagged = [&](std::vector<uint8_t> mp3) {
        mp3.insert(mp3.begin(), tag.begin(), tag.end());
        return mp3;
    };
    // 0.3 s each; libsndfile's IMA ADPCM writer counts the padding of the last block in its fact
    // chunk (7 blocks of 1017 frames).
    struct Case {
        const char* name;
        std::vector<uint8_t> sound;
        double seconds = 0.3;
    } cases[] = {
        {"PCM", MakeSound(kWavFormat, 22050, 1, 0.3)},
        {"float", MakeSound(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2, 0.3)},
        {"u-law", MakeSound(SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 0.3)},
        {"A-law", MakeSound(SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1, 0.3)},
        // Whole frames, as PCM: a fact chunk left from a shorter sound does not cut them short.
        {"u-law, stale fact", WithFact(MakeSound(SF_FORMAT_WAV | SF_FORMAT_ULAW, 8000, 1, 0.3), 1200)},
        {"A-law, stale fact", WithFact(MakeSound(SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1, 0.3), 1200)},
        {"IMA ADPCM", MakeSound(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 22050, 1, 0.3), 7 * 1017 / 22050.0},
        {"MS ADPCM", MakeSound(SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 22050, 2, 0.3)},
        {"GSM 6.10", MakeSound(SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, 0.3)},
        {"G.721", MakeSound(SF_FORMAT_WAV | SF_FORMAT_G721_32, 8000, 1, 0.3)},
        {"MP3", MakeSound(kMp3Format, 22050, 1, 0.3)},
        {"MP3 VBR", WriteSound(kMp3Format, 22050, 1, ToneSamples(22050, 1, 0.3, 440), true)},
        {"MP3 tagged", tagged(MakeSound(kMp3Format, 22050, 1, 0.3))},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.sound.empty());
        const std::vector<float> out = Heard(dir / "out", [&] {
            HSTREAM s = FromMemory(c.sound);
            PlayThrough(s);
            WaitBuffers(dir / "out", 2); // buffers of silence between
            PlayThrough(s);
            VXMP_StreamFree(s);
        });
        // The tone at its level (the lossy forms near it), twice the same, each as long as the sound.
        EXPECT_NEAR(Peak(out), 0.5, 0.1);
        const auto parts = Sounding(out);
        ASSERT_EQ(parts.size(), 2u);
        const size_t length = parts[0].second - parts[0].first;
        EXPECT_TRUE(std::equal(out.begin() + 2 * parts[0].first, out.begin() + 2 * parts[0].second,
                               out.begin() + 2 * parts[1].first, out.begin() + 2 * parts[1].second));
        // Not what libsndfile decodes of the padding of a compressed form's last block.
        EXPECT_NEAR(static_cast<double>(length), c.seconds * 44100, 2);
    }
}

// A stop, a resume, a start again from the beginning, a switch to another sound, a stream freed while
// it plays, the output stopped while a sound plays and a jump of the volume fade: no step in the output
// is larger than the largest of the sounds' own, as they play uninterrupted. The tones are whole
// periods, so they start and end at a zero crossing.
TEST(Vxmp, StopsSwitchesAndVolumeChangesMakeNoStepLargerThanTheSoundsOwn)
{
    const std::vector<uint8_t> sounds[] = {
        MakeSound(kWavFormat, 44100, 2, 2.0, 441),
        MakeSound(kWavFormat, 44100, 1, 2.0, 882),
        MakeSound(kWavFormat, 48000, 1, 2.0, 600), // through the converter
    };
    TempDir dir;
    float own = 0;
    for (const auto& sound : sounds)
        own = std::max(own, LargestStep(Played(sound, dir / "own")));
    ASSERT_GT(own, 0.03f);
    // A few buffers, at any phase of the tones.
    const std::string out = dir / "out";
    std::mt19937 rng(5);
    auto pause = [&] { WaitBuffers(out, 1 + rng() % 4); };
    auto switching = [&](bool stopFirst) {
        HSTREAM s = 0;
        for (int i = 0; i < 15; ++i) {
            if (stopFirst)
                VXMP_ChannelStop(s);
            VXMP_StreamFree(s);
            s = FromMemory(sounds[i % 3]);
            VXMP_ChannelPlay(s, 0);
            pause();
        }
        VXMP_StreamFree(s);
    };
    struct Case {
        const char* name;
        std::function<void()> script;
    } cases[] = {
        {"stop and resume",
         [&] {
             for (const auto& sound : sounds) {
                 HSTREAM s = FromMemory(sound);
                 for (int i = 0; i < 5; ++i) {
                     VXMP_ChannelPlay(s, 0);
                     pause();
                     VXMP_ChannelStop(s);
                     pause();
                 }
                 VXMP_StreamFree(s);
             }
         }},
        {"played again from the start while it plays",
         [&] {
             for (const auto& sound : sounds) {
                 HSTREAM s = FromMemory(sound);
                 for (int i = 0; i < 5; ++i) {
                     VXMP_ChannelPlay(s, 1);
                     pause();
                 }
                 VXMP_StreamFree(s);
             }
         }},
        {"switch", [&] { switching(true); }},
        {"freed while playing", [&] { switching(false); }},
        {"the output stopped while a sound plays",
         [&] {
             HSTREAM s = FromMemory(sounds[1]);
             const size_t from = Written(out);
             VXMP_ChannelPlay(s, 0);
             WaitSound(out, from);
             pause();
             VXMP_Stop();
             // Freed once the output has closed: the fade heard is the stop's.
             WaitClosed();
             VXMP_StreamFree(s);
         }},
        {"volume",
         [&] {
             for (const auto& sound : sounds) {
                 HSTREAM s = FromMemory(sound);
                 VXMP_ChannelPlay(s, 0);
                 for (int volume : {0, 100, 30, 100, 0, 60}) {
                     pause();
                     VXMP_ChannelSetAttributes(s, -1, volume, -101);
                 }
                 pause();
                 VXMP_StreamFree(s);
             }
         }},
    };
    for (const Case& c : cases) {
        const std::vector<float> heard = Heard(out, c.script);
        EXPECT_GT(Peak(heard), 0.45f) << c.name;
        EXPECT_LE(LargestStep(heard), own) << c.name;
    }
}

// The device runs only while something plays: it opens with the first sound and closes a few
// seconds after the last has ended, and SDL's audio thread with it.
TEST(Vxmp, TheOutputRunsOnlyWhileSoundsPlay)
{
    ASSERT_TRUE(VXMP_Init(-1, 44100, 0, 0, nullptr));
    VXMP_Start();
    EXPECT_EQ(AudioThreads(), 0);
    HSTREAM s = FromMemory(MakeSound(kWavFormat, 22050, 1, 0.1));
    auto playsThrough = [&] {
        ASSERT_TRUE(VXMP_ChannelPlay(s, 0));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (AudioThreads() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(AudioThreads(), 1);
        EXPECT_TRUE(EndsWithin(s, std::chrono::seconds(2)));
    };
    playsThrough();
    const auto ended = std::chrono::steady_clock::now();
    while (AudioThreads() > 0 && std::chrono::steady_clock::now() - ended < std::chrono::seconds(6))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(AudioThreads(), 0);
    // Not at once: a sound that follows soon finds the device open.
    EXPECT_GT(std::chrono::steady_clock::now() - ended, std::chrono::seconds(2));
    // And it opens again with the next.
    playsThrough();
    VXMP_StreamFree(s);
    VXMP_Free();
    EXPECT_EQ(AudioThreads(), 0);
}

TEST(Vxmp, FileSharedAndTakenStreamsPlayWhatTheSameBytesInMemoryPlay)
{
    TempDir dir;
    for (const auto& sound : {MakeSound(kWavFormat, 22050, 2, 0.25), MakeSound(kMp3Format, 32000, 1, 0.25)}) {
        const std::string path = dir / "sound", inside = dir / "inside";
        SaveBytes(path, sound);
        // The sound between other bytes, as in an archive.
        // Sized once and filled in place: GCC 12 at -O2 takes appends to a small vector for overruns.
        std::vector<uint8_t> around(100 + sound.size() + 50, 0x33);
        std::copy(sound.begin(), sound.end(), around.begin() + 100);
        std::fill(around.end() - 50, around.end(), 0x44);
        SaveBytes(inside, around);
        const auto n = static_cast<int64_t>(sound.size());
        const std::function<HSTREAM()> ways[] = {
            [&] { return VXMP_StreamCreateFile(0, path.c_str(), 0, 0, 0); },
            // Its own descriptor: the caller's is closed before the sound plays.
            [&] {
                const int fd = ::open(inside.c_str(), O_RDONLY | O_CLOEXEC);
                const HSTREAM s = VXMP_StreamCreateShared(fd, 100, n);
                ::close(fd);
                return s;
            },
            [&] {
                std::vector<uint8_t> bytes = sound;
                const HSTREAM s = VXMP_StreamTakeBytes(bytes);
                EXPECT_TRUE(bytes.empty());
                return s;
            },
        };
        const std::vector<float> fromMemory = Played(sound, dir / "a");
        // The device started before the sound: the sounds line up from their first sample.
        auto start = [](const std::vector<float>& v) {
            return std::find_if(v.begin(), v.end(), [](float x) { return x != 0.0f; });
        };
        auto a = start(fromMemory);
        ASSERT_NE(a, fromMemory.end());
        for (const auto& open : ways) {
            const std::vector<float> other = Played(sound, dir / "b", open);
            auto b = start(other);
            ASSERT_NE(b, other.end());
            const auto played = std::min(fromMemory.end() - a, other.end() - b);
            EXPECT_TRUE(std::equal(a, a + played, b));
            EXPECT_GT(played, 0.25 * 44100);
        }
    }
}

TEST(Vxmp, SharedAndTakenStreamsRefuseWhatFileAndMemoryStreamsRefuse)
{
    TempDir dir;
    const std::string path = dir / "s";
    for (const std::vector<uint8_t>& refused :
         {MakeSound(kFlacFormat, 44100, 1, 0.1), std::vector<uint8_t>(500, 0x33)}) {
        std::vector<uint8_t> bytes = refused;
        EXPECT_EQ(VXMP_StreamTakeBytes(bytes), 0u);
        // Given back as they were.
        EXPECT_EQ(bytes, refused);
        SaveBytes(path, refused);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(VXMP_StreamCreateShared(fd, 0, 0), 0u);
        ::close(fd);
    }
    std::vector<uint8_t> none;
    EXPECT_EQ(VXMP_StreamTakeBytes(none), 0u);
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(VXMP_StreamCreateShared(folder, 0, 0), 0u);
    ::close(folder);
    EXPECT_EQ(VXMP_StreamCreateShared(-1, 0, 0), 0u);
    // Where the part lies is checked as for a file stream.
    const auto wav = MakeSound(kWavFormat, 22050, 1, 0.05);
    SaveBytes(path, wav);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const auto size = static_cast<int64_t>(wav.size());
    for (int64_t offset : {int64_t{-1}, int64_t{1}, size, size + 1})
        EXPECT_EQ(VXMP_StreamCreateShared(fd, offset, 0), 0u) << offset;
    HSTREAM s = VXMP_StreamCreateShared(fd, 0, size);
    EXPECT_EQ(Freq(s), 22050);
    VXMP_StreamFree(s);
    ::close(fd);
}

// What is heard: the tone at its own pitch, nothing else within 60 dB of it, for its whole length.
TEST(Vxmp, EveryRatePlaysItsToneClean)
{
    struct Case {
        int rate;
        double tone; // whole periods in the sound
    } cases[] = {{8000, 1000}, {22050, 5000}, {32000, 10000}, {48000, 10000}, {96000, 10000}, {192000, 10000}};
    constexpr double kSeconds = 0.5;
    constexpr size_t kWindow = 16384; // of the 22050 frames played
    TempDir dir;
    for (const Case& c : cases)
        for (int format : {kWavFormat, kMp3Format})
        for (int channels : {1, 2}) {
            // MP3 has no rate above 48 kHz.
            if (format == kMp3Format && c.rate > 48000)
                continue;
            SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << channels << " channels, "
                                            << (format == kWavFormat ? "WAV" : "MP3"));
            const std::vector<uint8_t> sound = MakeSound(format, c.rate, channels, kSeconds, c.tone);
            ASSERT_FALSE(sound.empty());
            const std::vector<float> out = Played(sound, dir / "out");
            const auto [first, last] = ToneSpan(out);
            ASSERT_GE(first, 0);
            EXPECT_NEAR((last - first + 1) / 44100.0, kSeconds, 0.0015);
            const size_t from = static_cast<size_t>(first) + (22050 - kWindow) / 2;
            ASSERT_LE(2 * (from + kWindow), out.size());
            for (size_t channel : {0, 1}) {
                const ToneMeasure m = MeasureTone(out, 2 * from + channel, 2, kWindow, 44100);
                EXPECT_NEAR(m.freq, c.tone, 2.0) << "channel " << channel;
                EXPECT_LT(m.restDb, -60.0) << "channel " << channel;
            }
        }
}

// A sound plays again read anew from its file, where GSM 6.10 cannot seek, and so does one stopped
// whose file has been written over since. Rewritten in place as another sound (8 channels, another
// rate), it is refused at every play and nothing of it plays; written back, it plays again.
TEST_F(VxmpOutput, ASoundReadAnewAsAnotherIsRefused)
{
    TempDir dir;
    const std::string path = dir / "gsm";
    const auto gsm = MakeSound(SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, 1.0);
    for (bool toTheEnd : {true, false}) {
        SCOPED_TRACE(toTheEnd ? "played to its end" : "stopped");
        SaveBytes(path, gsm);
        HSTREAM s = VXMP_StreamCreateFile(0, path.c_str(), 0, 0, 0);
        ASSERT_TRUE(VXMP_ChannelPlay(s, 0));
        if (toTheEnd) {
            EndsWithin(s, std::chrono::seconds(5));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            VXMP_ChannelStop(s);
        }
        SaveBytes(path, MakeSound(kWavFormat, 22050, 8, 0.5));
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(VXMP_ChannelPlay(s, 0)) << i;
            EXPECT_EQ(VXMP_ChannelIsActive(s), 0) << i;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(Freq(s), 8000);
        SaveBytes(path, gsm);
        EXPECT_TRUE(VXMP_ChannelPlay(s, 0));
        EXPECT_EQ(VXMP_ChannelIsActive(s), 1);
        VXMP_StreamFree(s);
    }
}

// Opening a sound anew to play it again, and making its converter, run without the lock the mixer
// takes: while the file is read (held here), the mixer plays another sound to its end.
TEST_F(VxmpOutput, ASoundIsPlacedAnewWhileTheMixerGoesOn)
{
    TempDir dir;
    const std::string path = dir / "gsm";
    SaveBytes(path, MakeSound(SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 1, 0.1));
    HSTREAM s = VXMP_StreamCreateFile(0, path.c_str(), 0, 0, 0);
    HSTREAM other = FromMemory(MakeSound(kWavFormat, 44100, 1, 0.1));
    ASSERT_NE(s, 0u);
    PlayThrough(s); // the next play opens it anew
    auto played = std::async(std::launch::async, [&] {
        g_holdRead = std::this_thread::get_id();
        return VXMP_ChannelPlay(s, 0);
    });
    const bool held = g_readHeld.try_acquire_for(std::chrono::seconds(5));
    auto meanwhile = std::async(std::launch::async, [&] {
        return VXMP_ChannelPlay(other, 0) && EndsWithin(other, std::chrono::seconds(2));
    });
    const bool mixed = meanwhile.wait_for(std::chrono::seconds(4)) == std::future_status::ready && meanwhile.get();
    g_holdRead = std::thread::id();
    if (held)
        g_readLetGo.release();
    EXPECT_TRUE(held);
    EXPECT_TRUE(mixed);
    EXPECT_TRUE(played.get());
    EXPECT_TRUE(EndsWithin(s, std::chrono::seconds(5)));
    VXMP_StreamFree(s);
    VXMP_StreamFree(other);
}

// A file cut short while it plays (here once it is open, which is the same to the stream) fades out
// where it ends, as at a stop, at every play: no step is larger than the sound's own. The tone is cut
// near its peak.
TEST(Vxmp, AFileCutShortFadesOutWhereItEnds)
{
    struct Case {
        int rate, channels;
    } cases[] = {{44100, 1}, {22050, 2}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        const auto sound = MakeSound(kWavFormat, c.rate, c.channels, 1.0, 441);
        const float own = LargestStep(Played(sound, dir / "own"));
        const char id[] = "data";
        const auto data = std::search(sound.begin(), sound.end(), id, id + 4);
        ASSERT_NE(data, sound.end());
        const auto cut = static_cast<size_t>(c.rate / 2 + c.rate / 441 / 4);
        const auto cutBytes = (data - sound.begin()) + 8 + static_cast<off_t>(cut) * 2 * c.channels;
        const double heard = static_cast<double>(cut) * 44100 / c.rate;
        const std::string path = dir / "cut";
        SaveBytes(path, sound);
        const std::vector<float> out = Heard(dir / "out", [&] {
            HSTREAM s = VXMP_StreamCreateFile(0, path.c_str(), 0, 0, 0);
            ASSERT_EQ(::truncate(path.c_str(), cutBytes), 0);
            PlayThrough(s);
            WaitBuffers(dir / "out", 2);
            PlayThrough(s);
            VXMP_StreamFree(s);
        });
        const auto parts = Sounding(out);
        ASSERT_EQ(parts.size(), 2u);
        for (const auto& [first, last] : parts)
            EXPECT_NEAR(static_cast<double>(last - first), heard, 50);
        EXPECT_GT(Peak(out), 0.45f);
        EXPECT_LE(LargestStep(out), own);
    }
}

// The output closes once the mixer has played the last fade: the keeper waits to be told, not looking
// again and again meanwhile. The mixer is held while the keeper waits for it: a keeper told by the mixer
// does not wake meanwhile, at any load of the machine, where one looking every 2 ms would wake again and again.
TEST(Vxmp, TheOutputClosesWhenTheMixerTellsTheFadesEnded)
{
    TempDir dir;
    const std::string out = dir / "out";
    DiskOutput disk(out, "2");
    const std::set<std::string> before = Tasks();
    ASSERT_TRUE(VXMP_Init(-1, 44100, 0, 0, nullptr));
    std::vector<std::string> keeper;
    std::ranges::set_difference(Tasks(), before, std::back_inserter(keeper));
    ASSERT_EQ(keeper.size(), 1u);
    HSTREAM s = FromMemory(MakeSound(kWavFormat, 44100, 1, 30.0));
    std::vector<long> waits;
    for (int round = 0; round < 5; ++round) {
        VXMP_Start();
        const size_t at = Written(out);
        ASSERT_TRUE(VXMP_ChannelPlay(s, 1));
        // Heard, so that it fades out at the stop.
        ASSERT_TRUE(WaitSound(out, at));
        g_holdWrite = true;
        const bool held = g_writeHeld.try_acquire_for(std::chrono::seconds(10));
        g_holdWrite = false;
        ASSERT_TRUE(held);
        const long from = Waits(keeper[0]);
        VXMP_Stop();
        // Shorter than the keeper waits for the fades at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        waits.push_back(Waits(keeper[0]) - from);
        g_writeLetGo.release();
        // The next round listens after all this one played.
        ASSERT_TRUE(WaitClosed());
    }
    VXMP_StreamFree(s);
    VXMP_Free();
    // Waiting for the lock the stop held and for the mixer, and, had the wait for the fades run out, for
    // SDL's audio thread to end: some 50 times for a keeper looking every 2 ms.
    for (long w : waits)
        EXPECT_LE(w, 3) << testing::PrintToString(waits);
}
