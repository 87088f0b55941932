/*
 * Opens generated sounds from memory and from a file, then checks frequency, volume and playing
 * state. A stream handle goes through open, optional volume and play, and close; 0 stands for a
 * failed open. Playback needs Sound_Init first, while opening and reading the frequency work
 * without it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services/sound.h"
#include "support/scoped_env.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

int32_t Volume(HSTREAM s)
{
    // Outside 0 to 100, so a read that fails cannot pass for a volume.
    int32_t volume = -1;
    VXMP_ChannelGetAttributes(s, nullptr, &volume, nullptr);
    return volume;
}

} // namespace

TEST(Sound, OpenBufTakesTheBytesFromPosition)
{
    const ByteBuf wav = MakeSound(kWavFormat, 22050, 1, 0.05);
    ByteBuf padded = wav;
    // Three junk bytes in front, so the sound starts at position 3.
    padded.insert(padded.begin(), 3, 0xAA);
    HSTREAM s = Sound_OpenBuf(padded, 3);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(Sound_GetFreq(s), 22050);
    Sound_Close(s);
    EXPECT_EQ(Sound_GetFreq(s), 0);
    EXPECT_EQ(Sound_OpenBuf(padded, 0), 0u); // the bytes before the sound spoil it
    // Positions at the end, past it and below zero open nothing.
    EXPECT_EQ(Sound_OpenBuf(wav, ArraySize(wav)), 0u);
    EXPECT_EQ(Sound_OpenBuf(wav, ArraySize(wav) + 1), 0u);
    EXPECT_EQ(Sound_OpenBuf(wav, -1), 0u);
    EXPECT_EQ(Sound_OpenBuf(ByteBuf{}, 0), 0u);
    Sound_Close(0);

    TempDir dir;
    SaveBytes(dir / "a.wav", wav);
    s = Sound_OpenFile(dir / "a.wav");
    EXPECT_EQ(Sound_GetFreq(s), 22050);
    Sound_Close(s);
    EXPECT_EQ(Sound_OpenFile(dir / "none.wav"), 0u);
}

TEST(Sound, SetVolumeTakesZeroToHundredOnly)
{
    HSTREAM s = Sound_OpenBuf(MakeSound(kWavFormat, 8000, 1, 0.05), 0);
    // A refused value keeps the one before: 101 and -1 leave 0, 1000 leaves 55.
    for (auto [set, after] : {std::pair{40, 40}, {100, 100}, {0, 0}, {101, 0}, {-1, 0}, {55, 55}, {1000, 55}}) {
        Sound_SetVolume(s, set);
        EXPECT_EQ(Volume(s), after) << set;
    }
    Sound_Close(s);
}

TEST(Sound, PlayingEndsAtTheSoundsEnd)
{
    ASSERT_TRUE(Sound_Init(0)); // the tests run with SDL's dummy driver
    ByteBuf mp3 = MakeSound(kMp3Format, 22050, 1, 0.2);
    HSTREAM s = Sound_OpenBuf(mp3, 0);
    mp3.assign(mp3.size(), 0); // the stream plays its own copy
    ASSERT_NE(s, 0u);
    Sound_SetVolume(s, 30);
    Sound_Play(s);
    EXPECT_TRUE(Sound_IsPlaying(s));
    // The sound lasts 0.2 s; the 5 s limit turns endless playing into a failure.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Sound_IsPlaying(s) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(Sound_IsPlaying(s));
    Sound_Play(s);
    Sound_Stop(s);
    EXPECT_FALSE(Sound_IsPlaying(s));
    Sound_Close(s);
    Sound_Free();
}

TEST(Sound, WithoutAnAudioDeviceStreamsOpenAndStaySilent)
{
    {
        ScopedEnv noDevice("SDL_AUDIODRIVER", "no-such-driver");
        EXPECT_FALSE(Sound_Init(0));
    }
    HSTREAM s = Sound_OpenBuf(MakeSound(kWavFormat, 8000, 1, 0.05), 0);
    Sound_Play(s);
    EXPECT_FALSE(Sound_IsPlaying(s));
    EXPECT_EQ(Sound_GetFreq(s), 8000);
    Sound_Close(s);
    Sound_Free();
}
