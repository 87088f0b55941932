// Packing a 500 MB folder of mixed files (text-like, game-like binary, random, already
// compressed pictures, thousands of small files, a few large ones) with 1, 2, 4 and 8
// worker threads; every thread count must give the same archive bytes.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/bench/quiet_runs.h"
#include "tests/support/peak_memory.h"
#include "services/files.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    std::string root;
    int64_t bytes = 0;
    std::string firstArchive;  // the bytes of the first run's archive, as the reference

    Fixture()
    {
        std::string tmpl = (fs::temp_directory_path() / "tarnwick-bench-pack-XXXXXX").string();
        root = ::mkdtemp(tmpl.data());
        std::mt19937_64 rng(2026);
        static const char* const words[] = {"ship ",  "harbour ", "drift ",  "watch ", "grey ", "stone ",
                                            "gulls ", "tide ",    "lantern ", "keel ",  "mast\n", "0.25;"};
        const auto write = [&](const std::string& rel, size_t n, int kind) {
            const std::string path = root + "/src/" + rel;
            fs::create_directories(fs::path(path).parent_path());
            std::string data;
            data.reserve(n);
            if (kind == 0) {  // text
                while (data.size() < n)
                    data += words[rng() % 12];
            } else if (kind == 1) {  // binary with structure: small values, repeats
                while (data.size() < n) {
                    const uint64_t v = rng();
                    const size_t run = 1 + (v & 15);
                    data.append(run, static_cast<char>((v >> 8) & 0x3F));
                    data += static_cast<char>(v >> 16);
                }
            } else {  // random: packs above 100 %, or a picture that is stored
                while (data.size() < n) {
                    const uint64_t v = rng();
                    data.append(reinterpret_cast<const char*>(&v), 8);
                }
            }
            data.resize(n);
            std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(n));
            bytes += static_cast<int64_t>(n);
        };
        // 3000 small files of 1 to 64 KiB in 30 folders (~100 MB).
        for (int i = 0; i < 3000; ++i)
            write("small/f" + std::to_string(i % 30) + "/item" + std::to_string(i) + (i % 3 ? ".txt" : ".dat"),
                  1024 + rng() % (64 * 1024), static_cast<int>(i % 5 == 4 ? 2 : i % 2));
        // 200 medium files of 256 KiB to 2 MiB (~220 MB), pictures among them.
        for (int i = 0; i < 200; ++i) {
            const int kind = i % 10 == 9 ? 2 : i % 2;
            write("medium/m" + std::to_string(i % 8) + "/res" + std::to_string(i) + (kind == 2 ? ".png" : ".gi"),
                  256 * 1024 + rng() % (1792 * 1024), kind);
        }
        // Four large files (~180 MB).
        write("large/world.dat", 64 << 20, 1);
        write("large/text.txt", 48 << 20, 0);
        write("large/noise.bin", 32 << 20, 2);
        write("large/music.jpg", 36 << 20, 2);
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture& Folder()
{
    static Fixture fixture;
    return fixture;
}

void BM_PackFolder(benchmark::State& state)
{
    Fixture& fx = Folder();
    const int threads = static_cast<int>(state.range(0));
    const std::string archive = fx.root + "/out" + std::to_string(threads) + ".pkg";
    bool identical = true;
    int64_t peak = 0;
    for (auto _ : state) {
        fs::remove(archive);
        QuietPackHost host;
        const PeakMemory memory;
        const PackResult r = Pack_Run(host, archive, fx.root + "/src", threads);
        peak = std::max(peak, memory.GrowthMiB());
        if (r.Error != 0) {
            state.SkipWithError("pack failed");
            return;
        }
        state.PauseTiming();
        ByteBuf bytes;
        File_LoadBuf(archive, bytes);
        const std::string content(bytes.begin(), bytes.end());
        if (fx.firstArchive.empty())
            fx.firstArchive = content;
        identical = identical && content == fx.firstArchive;
        state.counters["ratio_pct"] = static_cast<double>(r.Stored) * 100.0 / static_cast<double>(r.Source);
        state.ResumeTiming();
    }
    fs::remove(archive);
    state.SetBytesProcessed(state.iterations() * fx.bytes);
    state.counters["identical"] = identical ? 1 : 0;
    // How far the process's peak rose above what it held before a run.
    state.counters["peak_MiB"] = static_cast<double>(peak);
    if (!identical)
        state.SkipWithError("archive differs from the one-thread archive");
}
BENCHMARK(BM_PackFolder)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
