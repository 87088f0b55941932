// Unpacking a 200 MB archive of mixed entries: the reader's own PKG_ReadData plus the
// write of every entry, the driver alone, and the real page (log, label, yields); and one
// entry of 512 MiB with the memory it takes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>

#include <filesystem>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "formats/pkg.h"
#include "formats/zlblock.h"
#include "platform/fileio/save.h"
#include "tests/bench/quiet_runs.h"
#include "tests/support/peak_memory.h"
#include "tests/support/pkg_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kTotal = size_t{200} << 20;

// Text-like or random content.
ByteBuf Content(std::mt19937& rng, size_t n)
{
    // The modulus 12 below is the length of this list and has to change with it.
    static const char* const words[] = {"the ", "ship ", "drifts ", "past ", "a ", "harbour ", "of ",
                                        "grey ", "stone, ", "while ", "gulls ", "circle\n"};
    ByteBuf v;
    v.reserve(n);
    // One draw settles the kind for the whole buffer, even when n is 0, so each call moves the
    // shared generator on and an added or dropped call alters the content of what follows.
    const bool text = rng() % 2;
    while (v.size() < n) {
        if (text) {
            const char* w = words[rng() % 12];
            v.insert(v.end(), w, w + std::char_traits<char>::length(w));
        } else {
            v.push_back(static_cast<uint8_t>(rng()));
        }
    }
    // Text grows by whole words and may pass n by up to seven bytes, as the longest word has
    // eight; this cuts it to exactly n.
    v.resize(n);
    return v;
}

// 12 folders of 3 subfolders each; files of 1 KiB to 2 MiB (log-uniform), stored and
// packed in turn, some of them empty.
struct Fixture {
    std::string dir;
    std::string pkg;
    size_t bytes = 0;
    int32_t files = 0;

    Fixture()
    {
        std::string tmpl = "/tmp/bench-unpack-XXXXXX";
        dir = ::mkdtemp(tmpl.data());
        pkg = dir + "/big.pkg";
        std::mt19937 rng(7);
        std::vector<PkgNode> root;
        // The exponent is drawn evenly, not the size: 2^10 is 1 KiB and 2^21 is 2 MiB, so each
        // doubling of the size is equally likely.
        std::uniform_real_distribution<double> logSize(10.0, 21.0);
        int n = 0;
        for (int a = 0; a < 12 && bytes < kTotal; ++a) {
            PkgNode top{"folder" + std::to_string(a), PKG_Folder, {}, {}};
            for (int b = 0; b < 3; ++b) {
                PkgNode sub{"sub" + std::to_string(b), PKG_Folder, {}, {}};
                // The target is cumulative: the first subfolder fills up to a 36th of the total,
                // 5,825,422 bytes, and the last up to the full 200 MiB. The file that crosses a
                // target may overshoot it, and the next subfolder then gets that much less.
                while (bytes < kTotal * (a * 3 + b + 1) / 36) {
                    // Files 0, 17, 34 and so on are empty. They add nothing to bytes, but the
                    // sixteen between them do, so the loop still ends.
                    const size_t size = n % 17 == 0 ? 0 : static_cast<size_t>(std::exp2(logSize(rng)));
                    sub.kids.push_back({"file" + std::to_string(n) + ".bin", n % 2 ? PKG_Packed : PKG_Stored,
                                        Content(rng, size), {}});
                    // Odd numbers are made packed above, so an empty file such as number 17 has to
                    // be switched back to stored.
                    if (size == 0)
                        sub.kids.back().type = PKG_Stored;
                    bytes += size;
                    ++files;
                    ++n;
                }
                top.kids.push_back(std::move(sub));
            }
            root.push_back(std::move(top));
        }
        WritePkgArchive(pkg, root);
    }
    ~Fixture() { fs::remove_all(dir); }

    std::string Out() const { return dir + "/out"; }
    // Removes only the output, so the archive and the window's home beside it survive between
    // iterations.
    void Clean() const { fs::remove_all(Out()); }
};

// Built on first use, so a filtered run that needs no archive does not pay for it. As a static it
// is removed after main has returned, later than the window whose home lies in its folder.
const Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// The reader's own walk and every entry written, without a log or a yield.
void WriteTree(int32_t h, int dirfd, int32_t offset)
{
    for (const PKG_Item& item : PKG_ReadDir(h, offset).Items) {
        if (item.Type == PKG_Folder) {
            ::mkdirat(dirfd, item.Name.c_str(), 0777);
            // Entries are created relative to this descriptor, so no path is joined, and
            // O_NOFOLLOW makes the open fail on a symbolic link. One descriptor stays open per
            // level of nesting.
            const int sub = ::openat(dirfd, item.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            WriteTree(h, sub, item.Offset);
            ::close(sub);
        } else {
            FileIO_Replacement file;
            QuietUnpackHost host;
            if (file.BeginAt(dirfd, item.Name))
                UnPack_WriteEntry(host, h, item, file);
        }
    }
}

void BM_ReadDataPlusWrite(benchmark::State& state)
{
    const Fixture& d = Data();
    for (auto _ : state) {
        state.PauseTiming();
        d.Clean();
        state.ResumeTiming();
        int32_t h = PKG_Open(d.pkg, true);
        fs::create_directories(d.Out());
        const int fd = ::open(d.Out().c_str(), O_RDONLY | O_DIRECTORY);
        WriteTree(h, fd, PKG_RootOffset(h));
        ::close(fd);
        PKG_Close(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
    state.counters["entries"] = d.files;
}

void BM_UnpackDriver(benchmark::State& state)
{
    const Fixture& d = Data();
    for (auto _ : state) {
        state.PauseTiming();
        d.Clean();
        state.ResumeTiming();
        QuietUnpackHost host;
        UnpackJob job;
        job.fileName = d.pkg;
        // The path has to be absolute: QuietUnpackHost accepts only folders that begin with a
        // slash.
        job.folder = d.Out();
        UnPack_Execute(host, job);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
}

// One packed entry of 512 MiB (text-like chunks), written chunk by chunk.
struct LargeEntry {
    std::string dir, pkg;
    // 8192 chunks of 65,536 bytes make 536,870,912, which fits a 32-bit int; from 32,768 chunks on
    // the product for Size would overflow.
    static constexpr int32_t kChunks = 8192;

    LargeEntry()
    {
        std::string tmpl = "/tmp/bench-unpack-large-XXXXXX";
        dir = ::mkdtemp(tmpl.data());
        pkg = dir + "/large.pkg";
        std::mt19937 rng(11);
        // The file is laid out as 4 leading bytes, a directory block with room for one entry, then
        // the record: 4 bytes of length and the packed data, which therefore starts at records +
        // 4.
        const int32_t records = 4 + kPkgBlockHeader + kPkgEntryBytes;
        int32_t h = PKG_Create(pkg);
        int32_t pos = records + 4;
        ByteBuf chunk;
        for (int32_t i = 0; i < kChunks; ++i) {
            ZLib_PackChunks(chunk, Content(rng, 65536));
            PKG_WriteBytes(h, pos, chunk);
            pos += ArraySize(chunk);
        }
        ByteBuf length(4);
        // The length is known only after the last chunk. It counts the packed data alone, while
        // PackedSize below also covers these four bytes.
        Buf_WriteLong(length, 0, pos - records - 4);
        PKG_WriteBytes(h, records, length);
        PKG_Item item;
        item.Name = "large.bin";
        item.Type = PKG_Packed;
        item.Offset = records;
        item.Size = kChunks * 65536;
        item.PackedSize = pos - records;
        PKG_WriteDir(h, 4, PKG_ItemList{{item}});
        PKG_Close(h);
    }
    ~LargeEntry() { fs::remove_all(dir); }
};

// The driver on it; peak_MiB: how far the process's peak rose above what it held before.
void BM_UnpackLargeEntry(benchmark::State& state)
{
    static LargeEntry large;
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(large.dir + "/out");
        const PeakMemory memory;
        state.ResumeTiming();
        QuietUnpackHost host;
        UnpackJob job;
        job.fileName = large.pkg;
        job.folder = large.dir + "/out";
        UnPack_Execute(host, job);
        peak = std::max(peak, memory.GrowthMiB());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{LargeEntry::kChunks} * 65536);
    state.counters["peak_MiB"] = static_cast<double>(peak);
}

// The page in the real main window: the log list, the work label and a yield per entry.
std::unique_ptr<frmMain> g_window;

frmMain& Window()
{
    if (!g_window) {
        g_window = BenchWindow(Data().dir);
        g_window->SelectPage(kPageUnPacker);
    }
    return *g_window;
}

void BM_UnpackPage(benchmark::State& state)
{
    const Fixture& d = Data();
    frmMain& f = Window();
    // Set in each run because both runs share one window, which would otherwise keep the interval
    // of the run before.
    f.unpack.workLog.intervalMs = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        d.Clean();
        state.ResumeTiming();
        UnpackJob job;
        job.fileName = d.pkg;
        job.folder = d.Out();
        f.unpack.UnPack_Run(job);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.bytes));
}

// Real time is measured because waiting for the disk does not show up as CPU time. The fixed count
// keeps the library from choosing its own number of these long iterations.
BENCHMARK(BM_ReadDataPlusWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UnpackDriver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UnpackLargeEntry)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// 100: the page's throttled repaints; 0: the log and the label drawn after every entry.
BENCHMARK(BM_UnpackPage)->Arg(100)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which picks its platform plugin when it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset();  // before the application goes
    return 0;
}
