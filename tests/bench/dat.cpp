// Decoding and encoding a generated DAT file of about 50 MB in nested folders. The reader of
// before the one-allocation paths is kept here as the reference the decode is measured against,
// in this process (a warm allocator) and each in a new one (a cold allocator: a newly started
// program opening the file).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "formats/dat.h"

namespace {

// 50 folders of 40 folders of 60 values each; the inner folders alternate between the two block kinds.
const DAT_Tree& Tree()
{
    static const DAT_Tree tree = [] {
        DAT_Tree t;
        const std::u16string text(180, u'ж');
        using Folder = std::shared_ptr<const std::u16string>;
        auto add = [&](uint8_t type, const std::u16string& name, const Folder& folder) -> DAT_Node& {
            DAT_Node& n = t.Nodes.emplace_back();
            n.Id = static_cast<int32_t>(t.Nodes.size());
            n.Type = type;
            n.Name = name;
            n.FolderPath = folder;
            return n;
        };
        DAT_Node& root = t.Nodes.emplace_back();
        root.ChildKind = DAT_Ided;
        root.ChildCount = 50;
        for (int a = 0; a < 50; ++a) {
            DAT_Node& top = add(DAT_Folder, u"Group" + std::u16string(1, u'A' + a % 26), nullptr);
            top.ChildKind = DAT_Ided;
            top.ChildCount = 40;
            const Folder topPath = std::make_shared<std::u16string>(top.Path() + u"\\");
            for (int b = 0; b < 40; ++b) {
                DAT_Node& sub = add(DAT_Folder, u"Section" + std::u16string(1, u'0' + b % 10), topPath);
                sub.ChildKind = b % 2 ? DAT_Plain : DAT_Ided;
                sub.ChildCount = 60;
                const Folder subPath = std::make_shared<std::u16string>(sub.Path() + u"\\");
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

// The reference: a byte-pair scan for each text and every path made as prefix + name, into
// nodes that hold their own paths.
namespace before {

struct Node {
    uint8_t ChildKind = 0;
    int32_t ChildCount = 0;
    int32_t Id2 = 0;
    int32_t Id = 0;
    uint8_t Type = 0;
    std::u16string Name;
    std::u16string Value;
    std::u16string Path;
    int32_t Index = 0;
};

struct Tree {
    int32_t Count = 0;
    bool Packed = false;
    std::vector<Node> Nodes;
};

constexpr size_t kMinChild[2] = {1 + 2 + 2, 4 + 4 + 1 + 2 + 2};

struct Reader {
    const ByteBuf& bytes;
    size_t pos = 0;
    size_t Left() const { return bytes.size() - pos; }
    bool Byte(uint8_t& v) { return Left() >= 1 ? (v = bytes[pos++], true) : false; }
    bool Long(int32_t& v)
    {
        if (Left() < 4)
            return false;
        std::memcpy(&v, bytes.data() + pos, 4);
        pos += 4;
        return true;
    }
};

bool ReadString(Reader& r, std::u16string& text)
{
    for (size_t p = r.pos; p + 1 < r.bytes.size(); p += 2) {
        if (r.bytes[p] == 0 && r.bytes[p + 1] == 0) {
            text.resize((p - r.pos) / 2);
            std::memcpy(text.data(), r.bytes.data() + r.pos, p - r.pos);
            r.pos = p + 2;
            return true;
        }
    }
    return false;
}

bool ReadNode(Reader& r, Tree& tree, size_t n, const std::u16string& prefix, int depth)
{
    uint8_t kind;
    int32_t count;
    if (depth > kDatMaxDepth || !r.Byte(kind) || !r.Long(count) || kind > DAT_Ided || count < 0 ||
        static_cast<size_t>(count) > r.Left() / kMinChild[kind])
        return false;
    tree.Nodes[n].ChildKind = kind;
    tree.Nodes[n].ChildCount = count;
    for (int32_t i = 0; i < count; ++i) {
        const size_t child = tree.Nodes.size();
        Node& node = tree.Nodes.emplace_back();
        if (kind == DAT_Ided) {
            if (!r.Long(node.Id) || !r.Long(node.Id2) || !r.Byte(node.Type) || !ReadString(r, node.Name))
                return false;
            node.Path = prefix + node.Name;
            if (node.Type == DAT_Folder) {
                if (!ReadNode(r, tree, child, node.Path + u'\\', depth + 1))
                    return false;
            } else if (node.Type != DAT_Value || !ReadString(r, node.Value)) {
                return false;
            }
        } else {
            if (!r.Byte(node.Type) || !ReadString(r, node.Name) || !ReadString(r, node.Value))
                return false;
            node.Path = prefix + node.Name;
        }
    }
    return true;
}

Tree Decode(const ByteBuf& bytes)
{
    Tree tree;
    Reader reader{bytes};
    tree.Nodes.emplace_back();
    if (ReadNode(reader, tree, 0, u"", 0))
        tree.Count = static_cast<int32_t>(tree.Nodes.size());
    else
        tree = Tree{};
    return tree;
}

} // namespace before

// Decoding alone: each tree is freed outside the timing.
template <auto decode>
void DecodeOnly(benchmark::State& state)
{
    Bytes();
    for (auto _ : state) {
        auto tree = std::make_unique<decltype(decode(Bytes()))>(decode(Bytes()));
        benchmark::DoNotOptimize(tree->Count);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes().size()));
    state.counters["nodes"] = Tree().Count;
    state.counters["MB"] = static_cast<double>(Bytes().size()) / 1e6;
}

// Decoding and freeing the tree, as a file is opened and closed.
template <auto decode>
void DecodeAndFree(benchmark::State& state)
{
    Bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(Bytes()).Count);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes().size()));
}

void BM_DatDecode(benchmark::State& state) { DecodeOnly<DAT_Decode>(state); }
void BM_DatDecodeBefore(benchmark::State& state) { DecodeOnly<before::Decode>(state); }
void BM_DatDecodeAndFree(benchmark::State& state) { DecodeAndFree<DAT_Decode>(state); }
void BM_DatDecodeAndFreeBefore(benchmark::State& state) { DecodeAndFree<before::Decode>(state); }

// Both readers in turn, so both see the same machine: the counters are the reader's speed-ups
// over the former one, in decoding alone and in decoding and freeing.
void BM_DatVsBefore(benchmark::State& state)
{
    Bytes();
    using Clock = std::chrono::steady_clock;
    Clock::duration decode{}, free{}, decodeBefore{}, freeBefore{};
    // Each reader's decode and free timed; which goes first alternates, so neither always
    // finds the memory the other just gave back.
    auto time = [](auto decodeFn, Clock::duration& decoded, Clock::duration& freed) {
        const auto t0 = Clock::now();
        auto tree = std::make_unique<decltype(decodeFn(Bytes()))>(decodeFn(Bytes()));
        benchmark::DoNotOptimize(tree->Count);
        const auto t1 = Clock::now();
        tree.reset();
        const auto t2 = Clock::now();
        decoded += t1 - t0;
        freed += t2 - t1;
    };
    bool newFirst = true;
    for (auto _ : state) {
        if (newFirst)
            time(DAT_Decode, decode, free);
        time(before::Decode, decodeBefore, freeBefore);
        if (!newFirst)
            time(DAT_Decode, decode, free);
        newFirst = !newFirst;
    }
    using Ms = std::chrono::duration<double, std::milli>;
    const double n = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = Ms(decode).count() / n;
    state.counters["free_ms"] = Ms(free).count() / n;
    state.counters["before_decode_ms"] = Ms(decodeBefore).count() / n;
    state.counters["before_free_ms"] = Ms(freeBefore).count() / n;
    state.counters["decode_speedup"] = Ms(decodeBefore) / Ms(decode);
    state.counters["read_free_speedup"] = (Ms(decodeBefore) + Ms(freeBefore)) / (Ms(decode) + Ms(free));
}

// The milliseconds one reader takes on the file in a process of its own: this program run
// again with --cold (see main).
double ColdDecodeMs(const std::string& file, const char* reader)
{
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --cold " + file + " " + reader;
    std::FILE* out = ::popen(command.c_str(), "r");
    double ms = -1;
    if (out) {
        if (std::fscanf(out, "%lf", &ms) != 1)
            ms = -1;
        ::pclose(out);
    }
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Both readers, each in a newly started process, in turn: the counter is the speed-up there,
// of the medians (a new process now and then waits long on the kernel for its memory).
void BM_DatColdVsBefore(benchmark::State& state)
{
    std::string file = "/tmp/bench-dat-XXXXXX";
    const int fd = ::mkstemp(file.data());
    if (fd < 0 || ::write(fd, Bytes().data(), Bytes().size()) != static_cast<ssize_t>(Bytes().size())) {
        state.SkipWithError("no temporary file");
        return;
    }
    ::close(fd);
    std::vector<double> decode, before;
    bool newFirst = true;
    for (auto _ : state) {
        if (!newFirst)
            before.push_back(ColdDecodeMs(file, "before"));
        decode.push_back(ColdDecodeMs(file, "new"));
        if (newFirst)
            before.push_back(ColdDecodeMs(file, "before"));
        if (decode.back() < 0 || before.back() < 0)
            state.SkipWithError("the cold run failed");
        newFirst = !newFirst;
    }
    ::unlink(file.c_str());
    state.counters["cold_decode_ms"] = Median(decode);
    state.counters["cold_before_decode_ms"] = Median(before);
    state.counters["cold_decode_speedup"] = Median(before) / Median(decode);
}

void BM_DatEncode(benchmark::State& state)
{
    Bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(DAT_Encode(Tree()).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes().size()));
}

} // namespace

BENCHMARK(BM_DatVsBefore)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DatColdVsBefore)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_DatDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatDecodeBefore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatDecodeAndFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatDecodeAndFreeBefore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatEncode)->Unit(benchmark::kMillisecond);

// With --cold FILE READER: decodes the file once with the reader ("new" or "before") and
// prints the milliseconds, the allocator as a newly started program has it.
int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "--cold") {
        ByteBuf bytes;
        if (std::FILE* in = std::fopen(argv[2], "rb")) {
            bytes.resize(static_cast<size_t>(std::filesystem::file_size(argv[2])));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
            std::fclose(in);
        }
        const bool before = std::string_view(argv[3]) == "before";
        const auto t0 = std::chrono::steady_clock::now();
        // Kept, not freed: the time is the decoding's alone.
        const int32_t count = before ? (new before::Tree(before::Decode(bytes)))->Count
                                     : (new DAT_Tree(DAT_Decode(bytes)))->Count;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%f\n", count > 0 ? ms : -1.0);
        std::fflush(stdout);
        std::_Exit(0);  // the tree is left to the exit, as a program that ends
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
