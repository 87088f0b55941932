// Writes the fuzz targets' seed corpora with our own writers:
//   make_fuzz_seeds <folder>   makes <folder>/<target>/<seed> for every target below.
// The committed corpus in tests/fuzz/corpus/ is this program's output.
#include <cstdint>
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

// Inputs of the GI round trip target (it reads a picture description, not a file): a run
// longer than 128 pixels, clear, partly transparent and opaque pixels side by side.
Seeds GiRoundTripSeeds(const std::string&)
{
    const int width = 140, height = 4;
    const std::vector<uint32_t> mixed = {0xFFFF0000, 0x00FF00FF, 0x80FFFFFF, 0xFF123456, 0xC8204060};
    const std::vector<uint32_t> opaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    Seeds seeds;
    const auto add = [&](const std::string& name, int type, const std::vector<uint32_t>& colours) {
        ByteBuf b = {static_cast<uint8_t>(type), 1, width - 1, 0, height - 1, static_cast<uint8_t>(-3), 7,
                     static_cast<uint8_t>(colours.size() - 1)};
        for (uint32_t c : colours)
            for (int k = 0; k < 4; ++k)
                b.push_back(static_cast<uint8_t>(c >> (8 * k)));
        for (int i = 0; i < width * height; ++i)
            b.push_back(static_cast<uint8_t>(i < 130 ? 0 : i * 7 / 3 % colours.size()));
        seeds.emplace_back(name, b);
    };
    add("type0_opaque", 0, opaque);
    for (int type = 0; type <= 4; ++type)
        add("type" + std::to_string(type), type, mixed);
    return seeds;
}

const std::vector<std::pair<std::string, std::function<Seeds(const std::string&)>>> kTargets = {
    {"gi_roundtrip", GiRoundTripSeeds},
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
