// Sounds written by libsndfile for the sound tests.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

constexpr int kWavFormat = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kMp3Format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
constexpr int kFlacFormat = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// The file's bytes of a 440 Hz tone in the format; empty when libsndfile cannot write it.
inline std::vector<uint8_t> MakeSound(int format, int rate, int channels, double seconds)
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
    const auto frames = static_cast<sf_count_t>(rate * seconds);
    std::vector<float> samples(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(static_cast<float>(i / channels) * 6.2831853f * 440.0f / rate);
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return FileBytes(path);
}
