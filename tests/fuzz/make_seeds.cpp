// Writes the fuzz targets' seed corpora with our own writers:
//   make_fuzz_seeds <folder>   makes <folder>/<target>/<seed> for every target below.
// Their corpora in tests/fuzz/corpus/ are this program's output.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "formats/dat.h"
#include "formats/gai.h"
#include "formats/gi_encode.h"
#include "formats/hai.h"
#include "formats/pkg.h"
#include "formats/zlblock.h"
#include "services/files.h"
#include "services/options.h"
#include "support/aft_font.h"
#include "support/file_bytes.h"
#include "support/picture_files.h"
#include "support/pkg_builder.h"
#include "support/sound_files.h"
#include "support/temp_dir.h"

namespace {

using Seeds = std::vector<std::pair<std::string, ByteBuf>>;

Seeds OptionsSeeds()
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
    const TempDir dir;
    const std::string path = dir / "Options.ini";
    Seeds seeds;
    for (const auto& [name, o] : {std::pair{"zero", OptionsData{}}, std::pair{"full", full}}) {
        Options_Save(path, o);
        seeds.emplace_back(name, FileBytes(path));
    }
    return seeds;
}

ByteBuf Text(const std::string& s) { return ByteBuf(s.begin(), s.end()); }

ByteBuf Repeated(const std::string& s, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s + std::to_string(i) + "\n";
    return Text(out);
}

// A small 32-bit picture: opaque, clear and half-transparent pixels.
ImageBuf SmallPicture()
{
    ImageBuf p;
    p.Width = 12;
    p.Height = 6;
    for (int i = 0; i < p.Width * p.Height; ++i) {
        const uint8_t a = i % 5 == 0 ? 0 : i % 5 == 1 ? 128 : 255;
        p.Buf.insert(p.Buf.end(), {static_cast<uint8_t>(i * 20), 40, static_cast<uint8_t>(255 - i * 3), a});
    }
    return p;
}

ByteBuf SmallGi()
{
    ByteBuf gi;
    GI_Create(gi, SmallPicture(), 2, 2, true);
    return gi;
}

// An indexed HAI frame: index i % 7 at pixel i, a palette of varied colours and alphas.
ImageBuf HaiFrame(int32_t w, int32_t h, int shift)
{
    ImageBuf f;
    f.Width = w;
    f.Height = h;
    f.PaletteSize = 1024;
    for (int i = 0; i < w * h; ++i)
        f.Buf.push_back(static_cast<uint8_t>((i + shift) % 7));
    for (int i = 0; i < 256; ++i)
        f.Palette.insert(f.Palette.end(), {static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i),
                                           static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i % 3 ? 255 : i)});
    return f;
}

Seeds HaiSeeds()
{
    ByteBuf one, two;
    HAI_Write(one, {HaiFrame(6, 4, 0)}, 1);
    HAI_Write(two, {HaiFrame(9, 5, 0), HaiFrame(9, 5, 3)}, 2);
    return {{"one", one}, {"two", two}};
}

// A frame of the animation's box for the GAI writer.
ImageBuf GaiFrame(int32_t frameType, int32_t delay, int shift)
{
    ImageBuf f = SmallPicture();
    std::rotate(f.Buf.begin(), f.Buf.begin() + 4 * shift, f.Buf.end());
    f.StartX = -4;
    f.StartY = 2;
    f.FrameType = frameType;
    f.TransType = VXGF_DetectTransType(f.Buf.data(), f.Buf.size());
    f.Delay = delay;
    return f;
}

Seeds GaiSeeds()
{
    const std::vector<ImageBuf> frames = {GaiFrame(2, 100, 0), GaiFrame(1, 50, 5), GaiFrame(0, 0, 9)};
    Seeds seeds;
    for (const bool packed : {false, true}) {
        ByteBuf out;
        GAI_Write(out, -4, 2, 12, 6, frames, 3, !packed, packed, true);
        seeds.emplace_back(packed ? "packed" : "plain_bg", out);
    }
    return seeds;
}

// A glyph part from its bitmap, top row first: '.' is left clear; in the solid part any
// other character is painted, in the other part a digit d paints alpha 28 x d.
PartDef AftPart(int32_t x, int32_t y, const std::vector<std::string>& rows, bool alpha)
{
    std::string px;
    for (const std::string& r : rows)
        px += r;
    PartDef part{x, y, 0, static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), {}};
    for (size_t i = 0; i < px.size();) {
        size_t run = 1;
        const bool paint = px[i] != '.';
        while (i + run < px.size() && (px[i + run] != '.') == paint && run < 127)
            ++run;
        if (paint) {
            part.stream.push_back(static_cast<uint8_t>(0x80 + run));
            for (size_t k = 0; alpha && k < run; ++k, ++part.steps)
                part.stream.push_back(static_cast<uint8_t>(28 * (px[i + k] - '0')));
        } else {
            part.stream.push_back(static_cast<uint8_t>(run));
            ++part.steps;
        }
        i += run;
    }
    part.stream.push_back(0);  // a counted byte at the end, so that decoding does not stop before the last run
    ++part.steps;
    return part;
}

Seeds AftSeeds()
{
    const GlyphDef a{1, 5, 1,
                     {AftPart(0, -7, {"..#..", ".#.#.", ".#.#.", "#...#", "#####", "#...#", "#...#"}, false),
                      AftPart(0, -7, {".4.4.", "4...4", "4...4", ".....", ".....", ".....", "....."}, true)}};
    const GlyphDef space{0, 3, 0, {}};
    const GlyphDef bar{0, 1, 1, {AftPart(0, -9, std::vector<std::string>(11, "#"), false), {}}};
    return {{"none", MakeFont(7, 2, {})}, {"three", MakeFont(7, 2, {a, space, bar})}};
}

Seeds ZLibSeeds()
{
    ByteBuf text, zeros, chunks;
    ZLib_PackBlock(text, Repeated("Driftwatch ", 30));
    ZLib_PackBlock(zeros, ByteBuf(4096, 0));
    ZLib_PackChunks(chunks, Repeated("chunk ", 20));
    chunks.erase(chunks.begin(), chunks.begin() + 4);  // the run's first "ZL02" block
    return {{"text", text}, {"zeros", zeros}, {"chunk", chunks}};
}

DAT_Node DatNode(uint8_t type, std::u16string name, std::u16string value, int32_t id, uint8_t childKind = 0,
                 int32_t children = 0)
{
    DAT_Node n;
    n.Type = type;
    n.Name = std::move(name);
    n.Value = std::move(value);
    n.Id = id;
    n.ChildKind = childKind;
    n.ChildCount = children;
    return n;
}

Seeds DatSeeds()
{
    DAT_Tree tree;
    tree.Nodes = {DatNode(0, u"", u"", 0, DAT_Ided, 2),
                  DatNode(DAT_Folder, u"Ships", u"", 1, DAT_Plain, 2),
                  DatNode(DAT_Value, u"Speed", u"12", 0),
                  DatNode(DAT_Value, u"Hull", u"Стальной", 0),
                  DatNode(DAT_Value, u"Name", u"Дрифт", 2)};
    tree.Count = static_cast<int32_t>(tree.Nodes.size());
    Seeds seeds = {{"plain", DAT_Encode(tree)}};
    tree.Packed = true;
    seeds.emplace_back("packed", DAT_Encode(tree));
    return seeds;
}

Seeds PkgSeeds()
{
    const std::vector<std::vector<PkgNode>> archives = {
        {{"readme.txt", PKG_Stored, Text("Driftwatch\r\n"), {}},
         {"log.txt", PKG_Packed, Repeated("line ", 40), {}},
         {"Папка", PKG_Folder, {}, {{"pic.gi", PKG_Stored, SmallGi(), {}}, {"empty.txt", PKG_Stored, {}, {}}}}},
        {},
    };
    const TempDir dir;
    const std::string path = dir / "seed.pkg";
    Seeds seeds;
    for (const auto& root : archives) {
        WritePkgArchive(path, root);
        seeds.emplace_back(root.empty() ? "empty" : "tree", FileBytes(path));
    }
    return seeds;
}

// One file of each kind that the previews open.
Seeds PluginSeeds()
{
    const ImageBuf pic = SmallPicture();
    const ByteBuf px(pic.Buf.begin(), pic.Buf.end());
    return {
        {"gi", SmallGi()},
        {"gai", GaiSeeds()[1].second},
        {"hai", HaiSeeds()[0].second},
        {"aft", AftSeeds()[1].second},
        {"png", WrittenPicture(true, pic.Width, pic.Height, px)},
        {"jpeg", WrittenPicture(false, pic.Width, pic.Height, px)},
        {"bmp", MakeBMP(pic.Width, pic.Height, 24, px)},
        {"psd", MakePSD(pic.Width, pic.Height, 4, px)},
        {"dds", MakeDDS(pic.Width, pic.Height, {0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, px)},
        {"wav", MakeSound(kWavFormat, 8000, 1, 0.02)},
        {"mp3", MakeSound(kMp3Format, 8000, 1, 0.1)},
    };
}

// Inputs of the GI round trip target (it reads a picture description, not a file): a run
// longer than 128 pixels, clear, partly transparent and opaque pixels side by side.
Seeds GiRoundTripSeeds()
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

// Inputs of the GI move target: dx and dy (64-bit) before the stream.
Seeds GiMoveSeeds()
{
    const auto moved = [](int64_t dx, int64_t dy, const ByteBuf& gi) {
        ByteBuf b;
        for (int64_t v : {dx, dy})
            for (int k = 0; k < 8; ++k)
                b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * k)));
        b.insert(b.end(), gi.begin(), gi.end());
        return b;
    };
    ByteBuf indexed;
    GI_Create(indexed, SmallPicture(), 4, 2, true);
    return {
        {"type2", moved(10, -20, SmallGi())},
        {"type4", moved(-3, 5, indexed)},
        {"far", moved(int64_t{1} << 31, -(int64_t{1} << 31), SmallGi())},
    };
}

const std::pair<const char*, Seeds (*)()> kTargets[] = {
    {"aft_decode", AftSeeds},
    {"dat_decode", DatSeeds},
    {"gai_readframes", GaiSeeds},
    {"gi_move", GiMoveSeeds},
    {"gi_roundtrip", GiRoundTripSeeds},
    {"hai_read", HaiSeeds},
    {"options_load", OptionsSeeds},
    {"pkg_read", PkgSeeds},
    {"plugin_openbuf", PluginSeeds},
    {"zlib_unpackblock", ZLibSeeds},
};

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    int written = 0;
    for (const auto& [target, make] : kTargets) {
        const fs::path dir = fs::path(argv[1]) / target;
        fs::create_directories(dir);
        for (const auto& [name, bytes] : make()) {
            // An empty seed is a writer that failed.
            if (bytes.empty() || !File_SaveBuf((dir / name).string(), bytes)) {
                std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("wrote %d seeds\n", written);
    return 0;
}
