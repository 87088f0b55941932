// The packer and unpacker pages on many small entries (30 000 files of 520 bytes in 30
// folders) beside the same work without the page: the core run with no log and no yields.
// Each iteration times both in turn, so they see the same machine; page_vs_core is the
// page's time over the core's, against its limit of 1.15.
//
// Long names: the pages on 16 000 files at the bottom of 64 folders of 60-character names,
// whose log lines are some 4 KB, beside 16 000 files of short names in one folder; long_vs_short
// against its limit of 3.
//
// Offscreen unless QT_QPA_PLATFORM says otherwise (QT_QPA_PLATFORM=xcb with DISPLAY set
// runs the pages in a real X window).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "tests/bench/quiet_runs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 30;
constexpr int kFilesPerFolder = 1000;
constexpr size_t kFileBytes = 520;
constexpr double kLimit = 1.15;
constexpr int kNamedFiles = 16000;
constexpr int kLongLevels = 64;
constexpr double kLongNamesLimit = 3;

struct Fixture {
    std::string dir;

    Fixture()
    {
        std::string tmpl = (fs::temp_directory_path() / "tarnwick-bench-pages-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        for (int d = 0; d < kFolders; ++d) {
            const std::string folder = Source() + "/dir" + std::to_string(d);
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i)
                WriteText(folder + "/file" + std::to_string(i) + ".txt");
        }
    }

    // 16 000 files below 64 folders of 60-character names, or in one folder of a short name.
    void MakeNamed(bool longNames)
    {
        std::string folder = Named(longNames);
        if (fs::exists(folder))
            return;
        for (int level = 0; longNames && level < kLongLevels; ++level)
            folder += "/" + std::string(58, 'a' + level % 26) + std::to_string(10 + level);
        if (!longNames)
            folder += "/dir";
        fs::create_directories(folder);
        for (int i = 0; i < kNamedFiles; ++i)
            WriteText(folder + "/file" + std::to_string(i) + ".txt");
    }

    void WriteText(const std::string& path)
    {
        static const char* const words[] = {"ship ",  "harbour ", "drift ",   "watch ", "grey ", "stone ",
                                            "gulls ", "tide ",    "lantern ", "keel ",  "mast\n", "0.25;"};
        std::string data;
        while (data.size() < kFileBytes)
            data += words[rng() % 12];
        data.resize(kFileBytes);
        std::ofstream(path, std::ios::binary) << data;
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Source() const { return dir + "/src"; }
    std::string Archive() const { return dir + "/src.pkg"; }
    std::string Out() const { return dir + "/out"; }
    std::string Named(bool longNames) const { return dir + (longNames ? "/long" : "/short"); }
    std::string NamedArchive(bool longNames) const { return Named(longNames) + ".pkg"; }
    std::string NamedOut(bool longNames) const { return Named(longNames) + "-out"; }

    std::mt19937 rng{38};
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

std::unique_ptr<frmMain> g_window;

frmMain& Window(int page)
{
    if (!g_window) {
        g_window = BenchWindow(Data().dir);
        g_window->show();
    }
    g_window->SelectPage(page);
    QApplication::processEvents();
    return *g_window;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs a and b in turn (their order swapped every iteration) and reports both and b's time over a's.
template <class Prepare, class A, class B>
void Compare(benchmark::State& state, const std::string& aName, const std::string& bName, double limit,
             Prepare prepare, A a, B b)
{
    Clock::duration aTime{}, bTime{};
    bool aFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool runA = (k == 0) == aFirst;
            prepare();
            const auto t0 = Clock::now();
            if (runA)
                a();
            else
                b();
            (runA ? aTime : bTime) += Clock::now() - t0;
        }
        aFirst = !aFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters[aName + "_ms"] = Ms(aTime) / n;
    state.counters[bName + "_ms"] = Ms(bTime) / n;
    const double ratio = std::chrono::duration<double>(bTime) / std::chrono::duration<double>(aTime);
    state.counters[bName + "_vs_" + aName] = ratio;
    state.counters["limit"] = limit;
    state.SetLabel(ratio <= limit ? "within the limit" : "OVER THE LIMIT");
}

// The core run beside the page's.
template <class Prepare, class Core, class Page>
void PageVsCore(benchmark::State& state, Prepare prepare, Core core, Page page)
{
    Compare(state, "core", "page", kLimit, prepare, core, page);
}

void BM_PackPageVsCore(benchmark::State& state)
{
    const Fixture& d = Data();
    PackerPage& page = Window(kPagePacker).pack;
    PageVsCore(
        state, [&] { fs::remove(d.Archive()); },
        [&] {
            QuietPackHost host;
            if (Pack_Run(host, d.Archive(), d.Source()).Error != 0)
                state.SkipWithError("pack failed");
        },
        [&] { page.Pack_Run(d.Archive(), d.Source()); });
}

void BM_UnpackPageVsCore(benchmark::State& state)
{
    const Fixture& d = Data();
    if (!fs::exists(d.Archive())) {
        QuietPackHost host;
        Pack_Run(host, d.Archive(), d.Source());
    }
    UnpackerPage& page = Window(kPageUnPacker).unpack;
    UnpackJob job;
    job.fileName = d.Archive();
    job.folder = d.Out();
    PageVsCore(
        state, [&] { fs::remove_all(d.Out()); },
        [&] {
            QuietUnpackHost host;
            if (UnPack_Execute(host, job).error != 0)
                state.SkipWithError("unpack failed");
        },
        [&] { page.UnPack_Run(job); });
}

// The packer's page on short names beside long ones.
void BM_PackLongVsShortNames(benchmark::State& state)
{
    Fixture& d = Data();
    d.MakeNamed(false);
    d.MakeNamed(true);
    PackerPage& page = Window(kPagePacker).pack;
    Compare(
        state, "short", "long", kLongNamesLimit,
        [&] {
            fs::remove(d.NamedArchive(false));
            fs::remove(d.NamedArchive(true));
        },
        [&] { page.Pack_Run(d.NamedArchive(false), d.Named(false)); },
        [&] { page.Pack_Run(d.NamedArchive(true), d.Named(true)); });
}

void BM_UnpackLongVsShortNames(benchmark::State& state)
{
    Fixture& d = Data();
    UnpackJob jobs[2];
    for (bool longNames : {false, true}) {
        d.MakeNamed(longNames);
        if (!fs::exists(d.NamedArchive(longNames))) {
            QuietPackHost host;
            Pack_Run(host, d.NamedArchive(longNames), d.Named(longNames));
        }
        jobs[longNames].fileName = d.NamedArchive(longNames);
        jobs[longNames].folder = d.NamedOut(longNames);
    }
    UnpackerPage& page = Window(kPageUnPacker).unpack;
    Compare(
        state, "short", "long", kLongNamesLimit,
        [&] {
            fs::remove_all(d.NamedOut(false));
            fs::remove_all(d.NamedOut(true));
        },
        [&] { page.UnPack_Run(jobs[0]); }, [&] { page.UnPack_Run(jobs[1]); });
}

BENCHMARK(BM_PackPageVsCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UnpackPageVsCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PackLongVsShortNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_UnpackLongVsShortNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset();  // before the application goes
    return 0;
}
