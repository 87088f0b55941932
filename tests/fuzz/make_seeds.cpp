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

#include "formats/dat.h"
#include "formats/gi_encode.h"
#include "formats/pkg.h"
#include "formats/zlblock.h"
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

Seeds ZLibSeeds(const std::string&)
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

Seeds DatSeeds(const std::string&)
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

struct PkgEntry {
    std::string name;
    int32_t type = PKG_Stored;
    ByteBuf data;
    std::vector<PkgEntry> kids;
};

// Lays a folder out as the packer does: its block at pos, then each entry's record or
// sub-tree, then the block filled in. Returns the end of what was written.
int32_t WritePkgFolder(int32_t handle, int32_t pos, const std::vector<PkgEntry>& kids)
{
    const int32_t block = pos;
    pos += kPkgBlockHeader + kPkgEntryBytes * static_cast<int32_t>(kids.size());
    PKG_ItemList list;
    for (const PkgEntry& kid : kids) {
        PKG_Item item;
        item.Name = kid.name;
        item.Type = kid.type;
        item.Offset = pos;
        if (kid.type == PKG_Folder) {
            pos = WritePkgFolder(handle, pos, kid.kids);
        } else {
            item.Size = ArraySize(kid.data);
            ByteBuf body = kid.data;
            if (kid.type == PKG_Packed)
                ZLib_PackChunks(body, kid.data);
            if (!body.empty()) {
                ByteBuf record;
                int32_t p = 0;
                Buf_AddLong(record, p, ArraySize(body));
                Buf_AddBytes(record, p, body.data(), body.size());
                PKG_WriteBytes(handle, pos, record);
                item.PackedSize = ArraySize(record);
                pos += item.PackedSize;
            }
        }
        list.Items.push_back(item);
    }
    PKG_WriteDir(handle, block, list);
    return pos;
}

Seeds PkgSeeds(const std::string& scratch)
{
    const std::vector<std::vector<PkgEntry>> archives = {
        {{"readme.txt", PKG_Stored, Text("Driftwatch\r\n"), {}},
         {"log.txt", PKG_Packed, Repeated("line ", 40), {}},
         {"Папка", PKG_Folder, {}, {{"pic.gi", PKG_Stored, SmallGi(), {}}, {"empty.txt", PKG_Stored, {}, {}}}}},
        {},
    };
    Seeds seeds;
    for (const auto& root : archives) {
        const std::string path = scratch + "/seed.pkg";
        int32_t handle = PKG_Create(path);
        WritePkgFolder(handle, 4, root);
        PKG_Close(handle);
        seeds.emplace_back(root.empty() ? "empty" : "tree", FileBytes(path));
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
    {"dat_decode", DatSeeds},
    {"gi_roundtrip", GiRoundTripSeeds},
    {"options_load", OptionsSeeds},
    {"pkg_read", PkgSeeds},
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
