// What playing a sound costs the program: CPU time of all its threads per second of sound, for a
// 192 kHz stereo WAV (converted to the output's 44 100 Hz) beside one at 44 100 Hz (played as it
// is). It plays through SDL's disk driver, as fast as the output is written.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "platform/sound/vxmp.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

double CpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void BM_PlaySound(benchmark::State& state)
{
    constexpr double kSeconds = 10;
    const auto rate = static_cast<int>(state.range(0));
    const auto sound = MakeSound(kWavFormat, rate, 2, kSeconds, 1000);
    TempDir dir;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (!VXMP_Init(-1, 44100, 0, 0, nullptr)) {
        state.SkipWithError("no output");
        return;
    }
    VXMP_Start();
    const HSTREAM s = VXMP_StreamCreateFile(1, sound.data(), 0, static_cast<int64_t>(sound.size()), 0);
    double cpu = 0;
    for (auto _ : state) {
        const double before = CpuSeconds();
        VXMP_ChannelPlay(s, 1);
        while (VXMP_ChannelIsActive(s))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cpu += CpuSeconds() - before;
    }
    // The share of a core that one second of the sound takes.
    state.counters["core"] = cpu / (kSeconds * static_cast<double>(state.iterations()));
    VXMP_StreamFree(s);
    VXMP_Free();
}

} // namespace

BENCHMARK(BM_PlaySound)->Arg(192000)->Arg(44100)->Unit(benchmark::kMillisecond)->Iterations(3);
