// Decoding and encoding a generated DAT file of about 50 MB in nested folders.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/dat.h"

namespace {

// 50 folders of 40 folders of 60 values each; the inner folders alternate between the two block kinds.
const DAT_Tree& Tree()
{
    static const DAT_Tree tree = [] {
        DAT_Tree t;
        const std::u16string text(180, u'ж');
        auto add = [&](uint8_t type, const std::u16string& name, const std::u16string& prefix) -> DAT_Node& {
            DAT_Node& n = t.Nodes.emplace_back();
            n.Id = static_cast<int32_t>(t.Nodes.size());
            n.Type = type;
            n.Name = name;
            n.Path = prefix + name;
            return n;
        };
        DAT_Node& root = t.Nodes.emplace_back();
        root.ChildKind = DAT_Ided;
        root.ChildCount = 50;
        for (int a = 0; a < 50; ++a) {
            DAT_Node& top = add(DAT_Folder, u"Group" + std::u16string(1, u'A' + a % 26), u"");
            top.ChildKind = DAT_Ided;
            top.ChildCount = 40;
            const std::u16string topPath = t.Nodes.back().Path + u"\\";
            for (int b = 0; b < 40; ++b) {
                DAT_Node& sub = add(DAT_Folder, u"Section" + std::u16string(1, u'0' + b % 10), topPath);
                sub.ChildKind = b % 2 ? DAT_Plain : DAT_Ided;
                sub.ChildCount = 60;
                const std::u16string subPath = t.Nodes.back().Path + u"\\";
                for (int c = 0; c < 60; ++c)
                    add(DAT_Value, u"Parameter_" + std::u16string(1, u'a' + c % 26), subPath).Value = text;
            }
        }
        t.Count = static_cast<int32_t>(t.Nodes.size());
        return t;
    }();
    return tree;
}

const ByteBuf& Bytes()
{
    static const ByteBuf bytes = DAT_Encode(Tree());
    return bytes;
}

void BM_DatDecode(benchmark::State& state)
{
    Bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(DAT_Decode(Bytes()).Count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes().size()));
    state.counters["nodes"] = Tree().Count;
    state.counters["MB"] = static_cast<double>(Bytes().size()) / 1e6;
}

void BM_DatEncode(benchmark::State& state)
{
    Bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(DAT_Encode(Tree()).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes().size()));
}

} // namespace

BENCHMARK(BM_DatDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatEncode)->Unit(benchmark::kMillisecond);
