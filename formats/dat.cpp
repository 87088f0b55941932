#include "formats/dat.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "formats/zlblock.h"
#include "platform/fileio/huge_pages.h"
#include "services/files.h"
#include "services/text.h"
#include "services/work.h"

static_assert(std::endian::native == std::endian::little, "texts are copied as UTF-16LE code units");

namespace {

const std::string kReading = "Чтение данных ...";
const std::string kWriting = "Запись данных ...";

// Smallest child record of each kind: Type, Name, Value; or Id, Id2, Type, Name and a Value.
constexpr size_t kMinChild[2] = {1 + 2 + 2, 4 + 4 + 1 + 2 + 2};

struct Reader {
    const ByteBuf& bytes;
    size_t pos = 0;
    int64_t pathBytes = 0;  // what the folder paths may still take
    // Every text of the stream, one after another in one allocation: the stream holds them all.
    std::shared_ptr<char16_t[]> texts = nullptr;
    size_t textsUsed = 0;

    size_t Left() const { return bytes.size() - pos; }
    bool Byte(uint8_t& v)
    {
        if (Left() < 1)
            return false;
        v = bytes[pos++];
        return true;
    }
    bool Long(int32_t& v)
    {
        if (Left() < 4)
            return false;
        std::memcpy(&v, bytes.data() + pos, 4);
        pos += 4;
        return true;
    }
};

constexpr size_t kNoZero = SIZE_MAX;

// Offset from p of the first zero code unit among the whole units of [p, p + bytes), or kNoZero.
// Sixteen bytes at a time: most of a file's bytes are texts, and this scan is most of the reading.
size_t FindZeroUnit(const uint8_t* p, size_t bytes)
{
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
        if (mask)
            return i + static_cast<size_t>(std::countr_zero(mask));
    }
#endif
    for (; i + 1 < bytes; i += 2)
        if (p[i] == 0 && p[i + 1] == 0)
            return i;
    return kNoZero;
}

// Code units up to a zero unit, into the reader's texts; false when the data end first.
bool DAT_ReadString(Reader& r, DAT_Text& text)
{
    const size_t n = FindZeroUnit(r.bytes.data() + r.pos, r.Left());
    if (n == kNoZero)
        return false;
    if (n > 0) {
        char16_t* units = r.texts.get() + r.textsUsed;
        std::memcpy(units, r.bytes.data() + r.pos, n);
        text = DAT_Text(std::shared_ptr<const char16_t>(r.texts, units), n / 2);
        r.textsUsed += n / 2;
    }
    r.pos += n + 2;
    return true;
}

// Reads the child block of node n and, nested, everything below it; folder is n's path and "\"
// (null for the root), shared by the children. False when the block is cut short, nests too deep,
// holds a bad kind or type, or its folder paths pass what the reader allows.
bool DAT_ReadNode(Reader& r, DAT_Tree& tree, size_t n, const std::shared_ptr<const std::u16string>& folder,
                  int depth)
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
        DAT_Node& node = tree.Nodes.emplace_back();
        node.FolderPath = folder;
        if (kind == DAT_Ided) {
            if (!r.Long(node.Id) || !r.Long(node.Id2) || !r.Byte(node.Type) || !DAT_ReadString(r, node.Name))
                return false;
            if (node.Type == DAT_Folder) {
                const size_t length = (folder ? folder->size() : 0) + node.Name.size() + 1;
                r.pathBytes -= static_cast<int64_t>(2 * length);
                if (r.pathBytes < 0)
                    return false;
                auto path = std::make_shared<std::u16string>();
                path->reserve(length);
                if (folder)
                    *path += *folder;
                *path += node.Name;
                *path += u'\\';
                // The nested call appends nodes: node may move, so the child is named by its index.
                if (!DAT_ReadNode(r, tree, child, std::move(path), depth + 1))
                    return false;
            } else if (node.Type != DAT_Value || !DAT_ReadString(r, node.Value)) {
                return false;
            }
        } else {
            if (!r.Byte(node.Type) || !DAT_ReadString(r, node.Name) || !DAT_ReadString(r, node.Value))
                return false;
        }
    }
    DatWork_SetValue(static_cast<int32_t>(r.pos), kReading);
    return true;
}

// Whether folder & name equals path, without case; a null folder is the empty text.
bool PathIs(const std::u16string* folder, std::u16string_view name, std::u16string_view path)
{
    const std::u16string_view f = folder ? std::u16string_view(*folder) : std::u16string_view();
    return path.size() == f.size() + name.size() && EqualNoCase(path.substr(0, f.size()), f) &&
           EqualNoCase(path.substr(f.size()), name);
}

void DAT_WriteString(ByteBuf& bytes, int32_t& pos, std::u16string_view text)
{
    Buf_AddBytes(bytes, pos, reinterpret_cast<const uint8_t*>(text.data()), 2 * text.size());
    Buf_AddBytes(bytes, pos, reinterpret_cast<const uint8_t*>(u""), 2);
}

// Appends the child block of node index and everything below it; index ends at the last node
// written. False when the counts run past the nodes or the folders nest too deep.
bool DAT_WriteNode(ByteBuf& bytes, int32_t& pos, const DAT_Tree& tree, size_t nodes, size_t& index, int depth)
{
    if (depth > kDatMaxDepth)
        return false;
    const DAT_Node& node = tree.Nodes[index];
    Buf_AddByte(bytes, pos, node.ChildKind);
    Buf_AddLong(bytes, pos, node.ChildCount);
    if (node.ChildKind <= DAT_Ided) {
        for (int32_t i = 0; i < node.ChildCount; ++i) {
            if (++index >= nodes)
                return false;
            const DAT_Node& child = tree.Nodes[index];
            if (node.ChildKind == DAT_Ided) {
                Buf_AddLong(bytes, pos, child.Id);
                Buf_AddLong(bytes, pos, child.Id2);
                Buf_AddByte(bytes, pos, child.Type);
                DAT_WriteString(bytes, pos, child.Name);
                if (child.Type == DAT_Folder && !DAT_WriteNode(bytes, pos, tree, nodes, index, depth + 1))
                    return false;
                if (child.Type == DAT_Value)
                    DAT_WriteString(bytes, pos, child.Value);
            } else {
                Buf_AddByte(bytes, pos, child.Type);
                DAT_WriteString(bytes, pos, child.Name);
                DAT_WriteString(bytes, pos, child.Value);
            }
        }
    }
    DatWork_SetValue(static_cast<int32_t>(index), kWriting);
    return true;
}

} // namespace

void DatWork_Set(int32_t max, const std::string& text)
{
    Work_Display().SetValue(0);
    Work_Display().SetMax(max);
    Work_Display().SetLabel(WorkLabel::DatWork, text);
    Work_Yield();
}

// Called once per block: the yield is throttled so a file of many small blocks still reads quickly.
void DatWork_SetValue(int32_t value, const std::string& text)
{
    Work_Display().SetValue(value);
    Work_Display().SetLabel(WorkLabel::DatWork, text);
    Work_YieldThrottled();
}

void DatWork_Clear() { Work_Clear(WorkLabel::DatWork); }

DAT_Tree DAT_Open(const std::string& path, int* error)
{
    ByteBuf bytes;
    return File_LoadBuf(path, bytes, error) > 0 ? DAT_Decode(bytes) : DAT_Tree{};
}

DAT_Tree DAT_Decode(const ByteBuf& bytes)
{
    DAT_Tree tree;
    if (bytes.empty())
        return tree;
    const bool packed = Buf_ReadLong(bytes, 0) == kZL01;
    // A tree too large for the memory is no tree: the caller reports an invalid file.
    try {
        ByteBuf unpacked;
        if (packed) {
            DatWork_Set(ArraySize(bytes), "Распаковка данных ...");
            if (!ZLib_UnPackBlock(unpacked, bytes, -1, 0)) {
                DatWork_Clear();
                return tree;
            }
        }
        const ByteBuf& stream = packed ? unpacked : bytes;
        DatWork_Set(ArraySize(stream), "");
        Reader reader{stream};
        reader.pathBytes = kDatPathRatio * static_cast<int64_t>(stream.size()) + kDatPathSlack;
        // Room for the texts, touched only as far as they fill it: they cannot pass the stream.
        reader.texts.reset(new char16_t[stream.size() / 2 + 1]);
        AdviseHugePages(reader.texts.get(), stream.size());
        // Room for a node per 48 bytes, as many as real files have, in one allocation that is
        // only touched as far as it fills: growing by doubling would copy and fault it twice.
        constexpr size_t kMaxReserved = size_t{1} << 22;
        tree.Nodes.reserve(std::min(stream.size() / 48 + 1, kMaxReserved));
        AdviseHugePages(tree.Nodes.data(), tree.Nodes.capacity() * sizeof(DAT_Node));
        tree.Nodes.emplace_back();
        if (DAT_ReadNode(reader, tree, 0, nullptr, 0)) {
            tree.Count = static_cast<int32_t>(tree.Nodes.size());
            tree.Packed = packed;
        } else {
            tree = DAT_Tree{};
        }
    } catch (const std::bad_alloc&) {
        tree = DAT_Tree{};
    }
    DatWork_Clear();
    return tree;
}

ByteBuf DAT_Encode(const DAT_Tree& tree)
{
    const size_t nodes = std::min(tree.Nodes.size(), static_cast<size_t>(std::max(tree.Count, 0)));
    // Room for every node's record and block header: one allocation, and a size that is known to fit.
    size_t room = 0;
    for (size_t i = 0; i < nodes; ++i)
        room += 4 + 4 + 1 + 5 + 2 * (tree.Nodes[i].Name.size() + tree.Nodes[i].Value.size() + 2);
    if (nodes == 0 || room > INT32_MAX)
        return {};
    DatWork_Set(tree.Count, "");
    ByteBuf stream;
    stream.reserve(room);
    int32_t pos = 0;
    size_t index = 0;
    if (!DAT_WriteNode(stream, pos, tree, nodes, index, 0))
        stream.clear();
    if (tree.Packed && !stream.empty()) {
        DatWork_SetValue(static_cast<int32_t>(index), "Сжатие данных ...");
        ByteBuf block;
        ZLib_PackBlock(block, stream);
        stream.swap(block);
    }
    DatWork_Clear();
    return stream;
}

bool DAT_Save(const std::string& path, const DAT_Tree& tree)
{
    const ByteBuf bytes = DAT_Encode(tree);
    if (bytes.empty()) {
        errno = EINVAL;
        return false;
    }
    return File_SaveBuf(path, bytes);
}

DAT_Text::DAT_Text(const std::u16string& text) : size_(text.size())
{
    if (text.empty())
        return;
    auto own = std::make_shared<const std::u16string>(text);
    data_ = std::shared_ptr<const char16_t>(own, own->data());
}

std::u16string DAT_Node::Path() const
{
    if (!FolderPath)
        return std::u16string(Name.View());
    std::u16string path;
    path.reserve(FolderPath->size() + Name.size());
    path += *FolderPath;
    path += Name.View();
    return path;
}

DAT_Tree DAT_GetChildren(const DAT_Tree& tree, const std::u16string& path, int32_t id, int32_t from)
{
    DAT_Tree list;
    const size_t nodes = std::min(tree.Nodes.size(), static_cast<size_t>(std::max(tree.Count, 0)));
    size_t found = std::min(static_cast<size_t>(std::max(from, 0)), nodes);
    while (found < nodes &&
           !(tree.Nodes[found].Id == id && PathIs(tree.Nodes[found].FolderPath.get(), tree.Nodes[found].Name, path)))
        ++found;
    if (found == nodes)
        return list;
    std::u16string prefix = path;
    if (!prefix.empty() && !prefix.ends_with(u'\\'))
        prefix += u'\\';
    // A node lies in the folder when its path is prefix & its name, so when its folder's path is
    // prefix; siblings share one folder text, compared once.
    const std::u16string* same = nullptr;
    bool matched = false;
    for (size_t i = found + 1; i < nodes; ++i) {
        const DAT_Node& node = tree.Nodes[i];
        const std::u16string* folder = node.FolderPath.get();
        if (!matched || folder != same) {
            if (!EqualNoCase(folder ? std::u16string_view(*folder) : std::u16string_view(), prefix))
                continue;
            same = folder;
            matched = true;
        }
        list.Nodes.push_back(node);
        list.Nodes.back().Index = static_cast<int32_t>(i);
    }
    list.Count = tree.Nodes[found].ChildCount;
    return list;
}
