// The packer and unpacker pages on many small entries (30 000 files of 520 bytes in 30
// folders) beside the same work without the page: the core run with no log and no yields.
// Each iteration times both in turn, so they see the same machine; page_vs_core is the
// page's time over the core's, against its limit of 1.15.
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

struct Fixture {
    std::string dir;

    Fixture()
    {
        std::string tmpl = (fs::temp_directory_path() / "tarnwick-bench-pages-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        std::mt19937 rng(38);
        static const char* const words[] = {"ship ",  "harbour ", "drift ",   "watch ", "grey ", "stone ",
                                            "gulls ", "tide ",    "lantern ", "keel ",  "mast\n", "0.25;"};
        for (int d = 0; d < kFolders; ++d) {
            const std::string folder = Source() + "/dir" + std::to_string(d);
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                std::string data;
                while (data.size() < kFileBytes)
                    data += words[rng() % 12];
                data.resize(kFileBytes);
                std::ofstream(folder + "/file" + std::to_string(i) + ".txt", std::ios::binary) << data;
            }
        }
    }
    ~Fixture()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Source() const { return dir + "/src"; }
    std::string Archive() const { return dir + "/src.pkg"; }
    std::string Out() const { return dir + "/out"; }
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

// Runs core and page in turn (their order swapped every iteration) and reports both and their ratio.
template <class Prepare, class Core, class Page>
void PageVsCore(benchmark::State& state, Prepare prepare, Core core, Page page)
{
    Clock::duration coreTime{}, pageTime{};
    bool coreFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool runCore = (k == 0) == coreFirst;
            prepare();
            const auto t0 = Clock::now();
            if (runCore)
                core();
            else
                page();
            (runCore ? coreTime : pageTime) += Clock::now() - t0;
        }
        coreFirst = !coreFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["core_ms"] = Ms(coreTime) / n;
    state.counters["page_ms"] = Ms(pageTime) / n;
    const double ratio = std::chrono::duration<double>(pageTime) / std::chrono::duration<double>(coreTime);
    state.counters["page_vs_core"] = ratio;
    state.counters["limit"] = kLimit;
    state.SetLabel(ratio <= kLimit ? "within the limit" : "OVER THE LIMIT");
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

BENCHMARK(BM_PackPageVsCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_UnpackPageVsCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
