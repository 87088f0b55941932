// Sounds written by libsndfile for the sound tests.
#pragma once

#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

constexpr int kWavFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kMp3Format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
constexpr int kFlacFormat = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// The file's bytes of the interleaved samples in the format, its bit rate variable when `vbr` is
// set (MP3); empty when libsndfile cannot write it.
inline std::vector<uint8_t> WriteSound(int format, int rate, int channels, const std::vector<float>& samples,
                                       bool vbr = false)
{
    TempDir dir;
    const std::string path = dir / "sound";
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return {};
    // Compressed at the highest quality: at an MP3's lower bit rates its coding noise comes within 30 dB of a tone.
    double level = 0;
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    if (vbr) {
        int mode = SF_BITRATE_MODE_VARIABLE;
        sf_command(f, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / static_cast<size_t>(channels)));
    sf_close(f);
    return FileBytes(path);
}

// The interleaved samples of a tone of amplitude 0.5, starting at `phase`.
inline std::vector<float> ToneSamples(int rate, int channels, double seconds, double tone, double phase = 0)
{
    std::vector<float> samples(static_cast<size_t>(rate * seconds) * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i / static_cast<size_t>(channels)) / rate;
        samples[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * tone * t + phase));
    }
    return samples;
}

// The file's bytes of a tone (440 Hz unless given) in the format; empty when libsndfile cannot write it.
inline std::vector<uint8_t> MakeSound(int format, int rate, int channels, double seconds, double tone = 440,
                                      double phase = 0)
{
    return WriteSound(format, rate, channels, ToneSamples(rate, channels, seconds, tone, phase));
}

// The interleaved samples of a sound file's bytes as libsndfile decodes them; empty when it cannot.
inline std::vector<float> ReadSound(const std::vector<uint8_t>& bytes)
{
    TempDir dir;
    const std::string path = dir / "sound";
    SaveBytes(path, bytes);
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return {};
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    samples.resize(static_cast<size_t>(sf_readf_float(f, samples.data(), info.frames) * info.channels));
    sf_close(f);
    return samples;
}

// A 16-bit mono PCM WAV file of `dataBytes` bytes of silence after its 44-byte header, made
// sparse so that even gigabytes take no room; false when it cannot be made.
inline bool MakeSparseWav(const std::string& path, int rate, uint32_t dataBytes)
{
    uint8_t h[44] = {};
    auto put = [&](int at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            h[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(h, "RIFF", 4);
    put(4, 36 + dataBytes, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2);  // PCM
    put(22, 1, 2);  // mono
    put(24, static_cast<uint32_t>(rate), 4);
    put(28, static_cast<uint32_t>(rate) * 2, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    std::memcpy(h + 36, "data", 4);
    put(40, dataBytes, 4);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, h, sizeof h) == sizeof h && ::ftruncate(fd, off_t{44} + dataBytes) == 0;
    ::close(fd);
    return ok;
}
