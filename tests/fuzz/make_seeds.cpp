// Writes the fuzz targets' seed corpora with our own writers:
//   make_fuzz_seeds <folder>   makes <folder>/<target>/<seed> for every target below.
// The committed corpus in tests/fuzz/corpus/ is this program's output.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/files.h"
#include "services/options.h"

namespace {

using Seeds = std::vector<std::pair<std::string, ByteBuf>>;

ByteBuf FileBytes(const std::string& path)
{
    ByteBuf b;
    File_LoadBuf(path, b);
    return b;
}

Seeds OptionsSeeds(const std::string& scratch)
{
    OptionsData full;
    full.AutoPlayAnim = full.AltGAIMethod = full.DrawStretch = full.AssocGI = full.AssocPKG = true;
    full.BackColor1 = 0x00336699;
    full.BackColor2 = 0x00FFFFFF;
    full.AFTColor = 0x000000FF;
    full.SoundVolume = 75;
    full.JPEGQuality = 90;
    full.Dir = "/home/игрок/Driftwatch";
    full.OpenDir = "/tmp";
    full.UnPack_Folder = "/home/игрок/распаковано";
    Seeds seeds;
    for (const auto& [name, o] : {std::pair{"zero", OptionsData{}}, std::pair{"full", full}}) {
        const std::string path = scratch + "/Options.ini";
        Options_Save(path, o);
        seeds.emplace_back(name, FileBytes(path));
    }
    return seeds;
}

const std::vector<std::pair<std::string, std::function<Seeds(const std::string&)>>> kTargets = {
    {"options_load", OptionsSeeds},
};

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const fs::path scratch = fs::path(argv[1]) / ".scratch";
    fs::create_directories(scratch);
    int written = 0;
    for (const auto& [target, make] : kTargets) {
        const fs::path dir = fs::path(argv[1]) / target;
        fs::create_directories(dir);
        for (const auto& [name, bytes] : make(scratch.string())) {
            if (!File_SaveBuf((dir / name).string(), bytes)) {
                std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
                return 1;
            }
            ++written;
        }
    }
    fs::remove_all(scratch);
    std::printf("wrote %d seeds\n", written);
    return 0;
}
